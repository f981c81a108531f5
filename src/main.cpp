// Brivola: the program. It takes no arguments; everything it needs lies in its own folder.
#include "app/AppConfig.h"
#include "app/IstanzaUnica.h"
#include "app/frmMain.h"
#include "db/Firebird.h"
#include "services/FrmWebUpdates.h"
#include "ui/Italiano.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QFileInfo>
#include <QProcess>
#include <optional>

int main(int argc, char *argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Brivola"));
    ui::InstallaItaliano(app);
    // The main window refuses to close until its shutdown has run; the shutdown ends the loop.
    QApplication::setQuitOnLastWindowClosed(false);

    auto *mainWindow = new TfrmMain;
    // A second start of the same installation says so and ends, before it touches the database.
    std::optional<IstanzaUnica> instance(std::in_place, AppConfig().ProgramFolder);
    if (!instance->acquired()) {
        ui::prompter().info(IstanzaUnica::AlreadyRunningMessage);
        delete mainWindow;
        return 0;
    }
    mainWindow->show();
    mainWindow->CreateLongLivedWindows();
    const int rc = app.exec();

    delete mainWindow;   // detaches from the database before the engine stops
    db::engine::shutdown();
    // The restart after an update comes last, once this run has let go of its folder: started any
    // earlier, the new run would find the installation still open and refuse to start.
    instance.reset();
    const QString restart = ProgramToStartAtExit();
    if (!restart.isEmpty())
        QProcess::startDetached(restart, {}, QFileInfo(restart).absolutePath());
    return rc;
}
