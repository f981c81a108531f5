// Brivola: the program. Everything it needs lies in its program folder (the executable's own, or
// the one an installed program names in installazione.ini).
//
// "Brivola --verifica" checks an installation without anybody at the screen: it starts as usual
// (creating an empty database when there is none), waits until the program is ready, shuts down
// and ends with 0; every message goes to the standard error, and a message of error, or a start
// that does not complete within a minute, ends it with 1.
#include "app/AppConfig.h"
#include "app/IstanzaUnica.h"
#include "app/frmMain.h"
#include "db/Firebird.h"
#include "services/FrmWebUpdates.h"
#include "ui/Italiano.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTextStream>
#include <QTimer>
#include <optional>

namespace {

// The answers of the installation check: every message written out, each question answered with
// its default button, no dialog shown.
class ConsolePrompter : public ui::Prompter {
public:
    int errors = 0;
    void info(const QString &text, const QString &) override { write(QStringLiteral("Messaggio"), text); }
    void error(const QString &text) override
    {
        ++errors;
        write(QStringLiteral("Errore"), text);
    }
    bool ask(const QString &text, const QString &, ui::Icon, bool defaultYes) override
    {
        write(QStringLiteral("Domanda"), text + (defaultYes ? QStringLiteral(" -> Sì") : QStringLiteral(" -> No")));
        return defaultYes;
    }
    QString saveFileName(const QString &, const QString &, const QString &) override { return QString(); }
    int exec(QDialog *dialog) override
    {
        write(QStringLiteral("Finestra"), dialog ? dialog->windowTitle() : QString());
        return QDialog::Rejected;
    }

private:
    static void write(const QString &kind, const QString &text)
    {
        QTextStream(stderr) << kind << ": " << text << Qt::endl;
    }
};

} // namespace

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    db::engine::useUserLockFolder();
    QApplication::setApplicationName(QStringLiteral("Brivola"));
    ui::InstallaItaliano(app);
    // The main window refuses to close until its shutdown has run; the shutdown ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);

    const bool verifica = app.arguments().contains(QStringLiteral("--verifica"));
    ConsolePrompter console;
    if (verifica)
        ui::Prompter::install(&console);

    auto *mainWindow = new TfrmMain;
    // A second start of the same installation says so and ends, before it touches the database.
    std::optional<IstanzaUnica> instance(std::in_place, AppConfig().ProgramFolder);
    if (!instance->acquired()) {
        ui::prompter().info(IstanzaUnica::AlreadyRunningMessage);
        delete mainWindow;
        return verifica ? 1 : 0;
    }
    mainWindow->show();
    mainWindow->CreateLongLivedWindows();

    int rc = 0;
    QTimer check;
    QElapsedTimer elapsed;
    if (verifica) {
        elapsed.start();
        QObject::connect(&check, &QTimer::timeout, &app, [&] {
            const bool ready = mainWindow->Termina1->isEnabled();
            if (!ready && console.errors == 0 && elapsed.elapsed() < 60000)
                return;
            check.stop();
            if (ready && console.errors == 0)
                QTextStream(stdout) << "Brivola pronto: " << AppConfig().ProgramFolder << Qt::endl;
            else
                rc = 1;
            if (ready)
                mainWindow->TerminaExecute();
            else
                QCoreApplication::exit(1);
        });
        check.start(100);
    }
    const int loop = app.exec();

    delete mainWindow;   // detaches from the database before the engine stops
    db::engine::shutdown();
    if (verifica)
        ui::Prompter::install(nullptr);
    // The restart after an update comes last, once this run has let go of its folder: started any
    // earlier, the new run would find the installation still open and refuse to start.
    instance.reset();
    const QString restart = ProgramToStartAtExit();
    if (!restart.isEmpty())
        QProcess::startDetached(restart, {}, QFileInfo(restart).absolutePath());
    return rc != 0 ? rc : loop;
}
