// The manual backup from "Backup archivi": the program folder copied to <drive>/Brivola with the
// database closed meanwhile, one log line per item, and the messages when something fails.
#include "AppFixture.h"
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "app/frmBackup.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

// Each case builds a program folder and a temporary drive presented as a volume labelled BRIVOLA.
// It then runs the backup through the menu and checks the log, the messages and what landed under
// Brivola on the drive.
class TestBackup : public QObject {
    Q_OBJECT
private slots:
    // Runs once, after the last case.
    void cleanupTestCase() { db::engine::shutdown(); }

    void copiesTheProgramFolderWithTheDatabaseClosed();
    void folderThatCannotBeCreatedCountsItsFiles();
    void backupFolderCannotBeCreated();
    void fileThatCannotBeReplacedIsLoggedAndTheDatabaseReopens();

private:
    // Runs "Backup archivi" and presses "Backup" in the window; returns the log.
    static QStringList runBackup(TfrmMain &frm, ScriptedPrompter &prompter, const QStringList &messages);
};

QStringList TestBackup::runBackup(TfrmMain &frm, ScriptedPrompter &prompter, const QStringList &messages)
{
    QStringList log;
    // The backup window is driven inside the prompter's dialog callback. The log is read right
    // after the click, so the copy has finished by the time click() returns.
    prompter.expectDialog(QStringLiteral("Backup"), [&log](QDialog *d) {
        d->findChild<QPushButton *>(QStringLiteral("Button1"))->click();
        log = d->findChild<QPlainTextEdit *>(QStringLiteral("Memo1"))->toPlainText().split(QLatin1Char('\n'));
        // When BRIVOLA_SCREENSHOTS names a folder, a picture of the window is also saved there.
        const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
        if (!dir.isEmpty()) {
            d->show();
            QApplication::processEvents();
            d->grab().save(dir + QStringLiteral("/frmBackup.png"));
        }
        // Rejected closes the window, as a user closing it would.
        return int(QDialog::Rejected);
    });
    // Each message the backup ends with must arrive as an information message.
    for (const QString &m : messages)
        prompter.expectInfo(m);
    frm.AbilitaMenu();
    frm.Backuparchivi1->trigger();
    prompter.verifyDone();
    return log;
}

void TestBackup::copiesTheProgramFolderWithTheDatabaseClosed()
{
    TestDatabase database(true);
    const QString folder = database.folder();
    // Missing parent folders are created, so a nested file such as Sql/vecchi/a.sql is written in
    // one call.
    auto write = [&folder](const QString &name, const QByteArray &content) {
        QDir().mkpath(QFileInfo(folder + name).absolutePath());
        QFile f(folder + name);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(content);
    };
    write(QStringLiteral("Brivola.ini"), "AssistTel=1\n");
    write(QStringLiteral(".nascosto"), "hidden file");
    write(QStringLiteral("Sql/DB_v_1.13.sql"), "script");
    write(QStringLiteral("Sql/vecchi/a.sql"), "old script");
    // .git is expected to be left out of the copy, while the other hidden file is copied.
    write(QStringLiteral(".git/config"), "left out");
    TempProgramFolder drive;
    // An older copy on the drive is overwritten, and a file that only the drive has is kept.
    drive.write(QStringLiteral("Brivola/Brivola.ini"), "old copy");
    drive.write(QStringLiteral("Brivola/extra.txt"), "stays");
    FakeVolumes volumes({{drive.path(), QStringLiteral("BRIVOLA")}});

    ScriptedPrompter prompter;
    TfrmMain frm(folder);
    frm.CreateLongLivedWindows();
    QVERIFY(dmGenerale->isDatabaseOpen());

    const QStringList log = runBackup(frm, prompter, {QStringLiteral("Backup effettuato correttamente!")});

    // Entries come in case-insensitive name order, each folder before its contents: ".nascosto",
    // "Brivola.ini", "db.fdb", "Sql".
    QCOMPARE(log, QStringList({".nascosto => OK", "Brivola.ini => OK", "db.fdb => OK", "Sql => OK",
                               "Sql/DB_v_1.13.sql => OK", "Sql/vecchi => OK", "Sql/vecchi/a.sql => OK"}));
    QCOMPARE(drive.read(QStringLiteral("Brivola/Brivola.ini")), QByteArray("AssistTel=1\n"));
    QCOMPARE(drive.read(QStringLiteral("Brivola/Sql/vecchi/a.sql")), QByteArray("old script"));
    QCOMPARE(drive.read(QStringLiteral("Brivola/extra.txt")), QByteArray("stays"));
    QVERIFY(!QFileInfo::exists(drive.file(QStringLiteral("Brivola/.git"))));
    // The database is closed only while it is being copied.
    QVERIFY(dmGenerale->isDatabaseOpen());   // opened again after the copy

    // The copy is a database that opens and holds the same rows.
    const QString rows = QStringLiteral(
        "SELECT (SELECT COUNT(*) FROM articoli) || '/' || (SELECT COUNT(*) FROM documenti) || '/' ||"
        "       (SELECT COUNT(*) FROM righe) || '/' || (SELECT SUM(quantita) FROM righe) || '/' ||"
        "       (SELECT version FROM dummy) FROM rdb$database");
    const QString original = db::selectValue(dmGenerale->ta1, rows).toString();
    // The article count is not 0, so equal strings show that real rows were copied.
    QVERIFY(!original.startsWith(QLatin1String("0/")));
    db::Attachment att;
    // The copy is opened on an attachment of its own, while the original stays open.
    att.open(drive.file(QStringLiteral("Brivola/db.fdb")), TdmGenerale::connectParams());
    db::Transaction tr(att);
    QCOMPARE(db::selectValue(tr, rows).toString(), original);
    // The string ends with the schema version, so the copy also carries the required version.
    QVERIFY(original.endsWith(TdmGenerale::RequiredVersion));
}

void TestBackup::fileThatCannotBeReplacedIsLoggedAndTheDatabaseReopens()
{
    TestDatabase database;
    TempProgramFolder drive;
    // Something in the way of the database's copy, as a drive that went away would leave it.
    drive.write(QStringLiteral("Brivola/db.fdb/x"), "in the way");
    FakeVolumes volumes({{drive.path(), QStringLiteral("BRIVOLA")}});
    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());
    frm.CreateLongLivedWindows();

    // A failed copy brings the count of errors first, then the general failure message.
    const QStringList log = runBackup(frm, prompter,
                                      {QStringLiteral("ATTENZIONE! 1 errori di copiatura file!"),
                                       QStringLiteral("Errore nell'esecuzione del backup!")});
    // On failure the message shows the whole log joined with bars.
    QVERIFY2(log.contains(QStringLiteral("db.fdb => ERRORE *************")), qPrintable(log.join(QLatin1Char('|'))));
    // The database opens again even after a failed copy.
    QVERIFY(dmGenerale->isDatabaseOpen());
    QCOMPARE(drive.read(QStringLiteral("Brivola/db.fdb/x")), QByteArray("in the way"));
}

void TestBackup::folderThatCannotBeCreatedCountsItsFiles()
{
    TempProgramFolder program;
    program.write(QStringLiteral("Brivola.ini"), "AssistTel=1\n");
    program.write(QStringLiteral("Sql/a.sql"), "a");
    program.write(QStringLiteral("Sql/b.sql"), "b");
    program.write(QStringLiteral("Zeta/z.txt"), "z");
    TempProgramFolder drive;
    // A file named Sql stands where the folder should be, so the folder and each of its two files
    // are logged as errors: 1 + 2 = 3.
    drive.write(QStringLiteral("Brivola/Sql"), "a file where the folder should be");
    FakeVolumes volumes({{drive.path(), QStringLiteral("BRIVOLA")}});
    ScriptedPrompter prompter;
    TfrmMain frm(program.path());

    const QStringList log = runBackup(frm, prompter,
                                      {QStringLiteral("ATTENZIONE! 3 errori di copiatura file!"),
                                       QStringLiteral("Errore nell'esecuzione del backup!")});

    // The copy goes on after the failure, and Zeta and its file are still copied.
    QCOMPARE(log, QStringList({"Brivola.ini => OK", "Sql => ERRORE *************", "Sql/a.sql => ERRORE *************",
                               "Sql/b.sql => ERRORE *************", "Zeta => OK", "Zeta/z.txt => OK"}));
    QCOMPARE(drive.read(QStringLiteral("Brivola/Zeta/z.txt")), QByteArray("z"));
}

void TestBackup::backupFolderCannotBeCreated()
{
    TempProgramFolder program;
    program.write(QStringLiteral("Brivola.ini"), "AssistTel=1\n");
    TempProgramFolder drive;
    // A file named Brivola stands where the backup folder itself should be.
    drive.write(QStringLiteral("Brivola"), "a file where the folder should be");
    FakeVolumes volumes({{drive.path(), QStringLiteral("BRIVOLA")}});
    ScriptedPrompter prompter;
    TfrmMain frm(program.path());

    const QStringList log = runBackup(frm, prompter,
                                      {QStringLiteral("ATTENZIONE! Errore nel creare la directory di backup!"),
                                       QStringLiteral("Errore nell'esecuzione del backup!")});
    // Nothing is copied: the empty log split on line breaks gives one empty string.
    QCOMPARE(log, QStringList({QString()}));
}

QTEST_MAIN(TestBackup)
#include "tst_backup.moc"
