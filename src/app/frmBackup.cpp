/*
 * A modal dialog that copies the whole program folder, subfolders included, into <drive>/Brivola/
 * and logs each entry with its outcome in a read-only text box. AutoBackup copies only the .fdb
 * files at the top of the program folder into a given folder. Button1Click closes the database
 * through dmGenerale, runs Backup and reopens the database whether Backup returns or throws. Every
 * file copy goes through copyReplacing.
 */
#include "frmBackup.h"

#include "AppConfig.h"
#include "data/dmGenerale.h"
#include "db/DbError.h"
#include "ui/Prompter.h"

#include <QApplication>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <filesystem>

// Points at the first instance constructed and is cleared only when that same instance is
// destroyed.
TfrmBackup *frmBackup = nullptr;

namespace {

// Copies from over to, replacing it only once the new copy is complete: a drive that fills up or
// goes away during the copy leaves the previous copy as it was, and no half-written file.
bool copyReplacing(const QString &from, const QString &to)
{
    // Example: to "E:/Brivola/x.fdb" is first copied to "E:/Brivola/x.fdb.part".
    const QString part = to + QStringLiteral(".part");
    // QFile::copy refuses an existing destination, so a leftover from an interrupted copy is
    // removed first.
    QFile::remove(part);
    if (!QFile::copy(from, part)) {
        QFile::remove(part);
        return false;
    }
    std::error_code error;
    // Unlike QFile::rename, std::filesystem::rename replaces an existing target, and the
    // error_code overload reports failure instead of throwing.
    std::filesystem::rename(QFile::encodeName(part).constData(), QFile::encodeName(to).constData(), error);
    if (error) {
        QFile::remove(part);
        return false;
    }
    return true;
}

} // namespace

TfrmBackup::TfrmBackup(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmBackup"));
    setWindowTitle(QStringLiteral("Backup"));
    setModal(true);
    resize(361, 321);

    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setReadOnly(true);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);

    Button1 = new QPushButton(QStringLiteral("Backup"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setAutoDefault(false);
    // Exceptions must not leave a Qt slot, so each one becomes a message here. db::Abort ends the
    // click silently.
    connect(Button1, &QPushButton::clicked, this, [this] {
        try {
            Button1Click();
        } catch (const db::Abort &) {
        } catch (const db::DbError &e) {
            ui::prompter().error(e.text());
        } catch (const std::exception &e) {
            ui::prompter().error(QString::fromUtf8(e.what()));
        }
    });

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(Button1);
    buttons->addStretch();
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Memo1);
    layout->addLayout(buttons);

    if (!frmBackup)
        frmBackup = this;
}

TfrmBackup::~TfrmBackup()
{
    if (frmBackup == this)
        frmBackup = nullptr;
}

void TfrmBackup::showEvent(QShowEvent *event)
{
    // The dialog is re-centred on the primary screen's free area every time it is shown; nothing
    // is moved when there is no screen.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}

void TfrmBackup::AutoBackup(const QString &folder)
{
    // mkpath also succeeds when the folder already exists.
    if (!QDir().mkpath(folder)) {
        ui::prompter().info(QStringLiteral("ATTENZIONE! Errore nella creazione della cartella di autobackup!"));
        return;
    }
    const QDir target(folder);
    const QDir source(AppConfig().ProgramFolder);
    // The search is not recursive and includes hidden and system files. A failed file is reported
    // on its own and the loop goes on with the rest.
    const QStringList files =
        source.entryList({QStringLiteral("*.fdb")}, QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    for (const QString &name : files) {
        if (!copyReplacing(source.filePath(name), target.filePath(name)))
            ui::prompter().info(QStringLiteral("ATTENZIONE! Errore nel backup automatico del file: ") + name);
    }
}

void TfrmBackup::Button1Click()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The destructor restores the cursor on a normal return and on a rethrow alike.
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restoreCursor;

    // The database file must not be in use while it is copied; it is opened again however the copy
    // ends.
    if (dmGenerale)
        dmGenerale->CloseDatabase();
    try {
        if (Backup(AppConfig().BackupDrive))
            ui::prompter().info(QStringLiteral("Backup effettuato correttamente!"));
        else
            ui::prompter().info(QStringLiteral("Errore nell'esecuzione del backup!"));
    } catch (...) {
        // The database is reopened before rethrowing, so the click handler's message appears with
        // the database available again.
        if (dmGenerale)
            dmGenerale->OpenDatabase();
        throw;
    }
    if (dmGenerale)
        dmGenerale->OpenDatabase();
}

bool TfrmBackup::Backup(const QString &drive)
{
    Memo1->clear();
    int errors = 0;
    // The trailing slash matters because copyFolder appends relative names directly, e.g. drive
    // "E:" plus "sql/a.sql" gives "E:/Brivola/sql/a.sql".
    const QString target = drive + QStringLiteral("/Brivola/");
    if (!QDir().mkpath(target)) {
        ui::prompter().info(QStringLiteral("ATTENZIONE! Errore nel creare la directory di backup!"));
        return false;
    }
    // An empty relative path means the top of the program folder. errors accumulates across the
    // whole recursion.
    copyFolder(target, QString(), errors);
    if (errors > 0) {
        ui::prompter().info(QStringLiteral("ATTENZIONE! %1 errori di copiatura file!").arg(errors));
        return false;
    }
    return true;
}

void TfrmBackup::copyFolder(const QString &target, const QString &relative, int &errors)
{
    const QString ok = QStringLiteral(" => OK");
    const QString failed = QStringLiteral(" => ERRORE *************");
    // The target already exists because Backup created it, so its canonical path can be compared
    // with each subfolder. This stops a backup drive that lies inside the program folder from
    // being copied into itself.
    const QString targetRoot = QFileInfo(target).canonicalFilePath();
    const QDir source(AppConfig().ProgramFolder + relative);
    const QFileInfoList entries = source.entryInfoList(
        QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name | QDir::IgnoreCase);
    for (const QFileInfo &entry : entries) {
        const QString name = relative + entry.fileName();
        if (entry.isDir()) {
            // Folders starting with "." are left out, and so is the backup itself when the drive
            // lies inside the program folder.
            if (entry.fileName().startsWith(QLatin1Char('.')) || entry.canonicalFilePath() == targetRoot)
                continue;
            if (QDir().mkpath(target + name)) {
                Memo1->appendPlainText(name + ok);
            } else {
                Memo1->appendPlainText(name + failed);
                ++errors;
            }
            // The files of a folder that could not be created are counted one by one.
            if (!entry.isSymLink())
                copyFolder(target, name + QLatin1Char('/'), errors);
            continue;
        }
        if (copyReplacing(entry.filePath(), target + name)) {
            Memo1->appendPlainText(name + ok);
        } else {
            Memo1->appendPlainText(name + failed);
            ++errors;
        }
    }
}
