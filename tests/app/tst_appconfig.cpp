// The configuration files as the main window reads them at start, and the update-check switch
// that writes Brivola.ini back.
#include "AppFixture.h"
#include "support/ScriptedPrompter.h"
#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"

#include <QAction>
#include <QTest>

// Each case writes configuration files into a fresh temporary program folder and builds the main
// window on it, whose constructor reads them, then checks what AppConfig() holds. The scripted
// prompter's verifyDone() checks that no unexpected message was shown.
class TestAppConfig : public QObject {
    Q_OBJECT
private slots:
    void startupReadsConfiguration_data();
    void startupReadsConfiguration();
    void updateUrlFromBrivolaIni_data();
    void updateUrlFromBrivolaIni();
    void serverAccountFromFirebirdIni_data();
    void serverAccountFromFirebirdIni();
    void toggleRewritesControlloAgg_data();
    void toggleRewritesControlloAgg();
    void toggleWithoutBrivolaIniCreatesNoFile();
    void toggleReportsUnreadableBrivolaIni();
    void installedProgramNamesItsFolder();
};

namespace {
// Markers of the table: the file is absent, or a folder stands where the file should be.
const QByteArray Missing;
// Missing is a null array, so it differs from QByteArray(""), which stands for an empty but
// existing file; Folder is recognised by its content.
const QByteArray Folder = "<folder>";

void place(const TempProgramFolder &folder, const QString &name, const QByteArray &content)
{
    // Only a null array means the file is absent: the "empty Brivola.ini" row passes
    // QByteArray("") and gets a zero-byte file.
    if (content.isNull())
        return;
    // A directory under the file's name exists but cannot be read as a file, which is how the
    // "unreadable" rows are made.
    if (content == Folder)
        QDir().mkpath(folder.file(name));
    else
        folder.write(name, content);
}
} // namespace

void TestAppConfig::startupReadsConfiguration_data()
{
    QTest::addColumn<QByteArray>("brivolaIni");
    QTest::addColumn<QByteArray>("firebirdIni");
    QTest::addColumn<QString>("assistTel");   // "<default>": the built-in number
    QTest::addColumn<bool>("controlloAgg");
    QTest::addColumn<bool>("autoBackup");
    QTest::addColumn<QString>("dbPath");      // "<program>": the program folder

    const QString def = QStringLiteral("<default>");
    const QString prog = QStringLiteral("<program>");
    // With no Brivola.ini the built-in number is used and both switches are on.
    QTest::newRow("no configuration files") << Missing << Missing << def << true << true << prog;
    // Once Brivola.ini exists, a missing AssistTel key gives an empty number rather than the
    // built-in one.
    QTest::newRow("only ControlloAgg=0") << QByteArray("ControlloAgg=0\n") << Missing << QString("") << false << true
                                         << prog;
    // Values are compared untrimmed, so " 0" and "0 " are not "0", and both switches stay on.
    QTest::newRow("a blank before 0 counts as on")
        << QByteArray("ControlloAgg= 0\nAutoBackup=0 \n") << Missing << QString("") << true << true << prog;
    QTest::newRow("keys in any case") << QByteArray("controlloagg=0\nAUTOBACKUP=0\nassisttel=051 22\n") << Missing
                                      << QString("051 22") << false << false << prog;
    // Later lines with a key already seen are ignored: AssistTel stays 111 and ControlloAgg stays
    // on.
    QTest::newRow("first line with the key wins")
        << QByteArray("AssistTel=111\nControlloAgg=1\nAssistTel=222\nControlloAgg=0\n") << Missing << QString("111")
        << true << true << prog;
    QTest::newRow("value untrimmed") << QByteArray("AssistTel= 0521 99 \n") << Missing << QString(" 0521 99 ") << true
                                     << true << prog;
    // Only the first equals sign splits the key from the value.
    QTest::newRow("value keeps later equals signs")
        << QByteArray("AssistTel=tel=0521\n") << Missing << QString("tel=0521") << true << true << prog;
    // " ControlloAgg" does not match ControlloAgg, so the switch keeps its default.
    QTest::newRow("a blank before the key is another key")
        << QByteArray(" ControlloAgg=0\n") << Missing << QString("") << true << true << prog;
    QTest::newRow("lines without an equals sign ignored")
        << QByteArray("[Main]\nControlloAgg\nAutoBackup 0\nAssistTel=345\n") << Missing << QString("345") << true
        << true << prog;
    // The CR before each LF is dropped from the value.
    QTest::newRow("CR LF line breaks") << QByteArray("AssistTel=0521 1\r\nAutoBackup=0\r\n") << Missing
                                       << QString("0521 1") << true << false << prog;
    QTest::newRow("last line without a line break")
        << QByteArray("ControlloAgg=1\nAutoBackup=0") << Missing << QString("") << true << false << prog;
    QTest::newRow("empty Brivola.ini") << QByteArray("") << Missing << QString("") << true << true << prog;
    // A Brivola.ini that cannot be read is treated as absent, so the built-in number comes back.
    QTest::newRow("unreadable Brivola.ini") << Folder << Missing << def << true << true << prog;
    // DBPath is used as written, server prefix included.
    QTest::newRow("DBPath from firebird.ini")
        << Missing << QByteArray("DBPath=server:/dati/brivola/\n") << def << true << true
        << QString("server:/dati/brivola/");
    // An empty or missing DBPath falls back to the program folder.
    QTest::newRow("DBPath empty") << Missing << QByteArray("DBPath=\n") << def << true << true << prog;
    QTest::newRow("DBPath missing") << Missing << QByteArray("AssistTel=1\n") << def << true << true << prog;
    QTest::newRow("unreadable firebird.ini") << Missing << Folder << def << true << true << prog;
}

void TestAppConfig::startupReadsConfiguration()
{
    QFETCH(QByteArray, brivolaIni);
    QFETCH(QByteArray, firebirdIni);
    QFETCH(QString, assistTel);
    QFETCH(bool, controlloAgg);
    QFETCH(bool, autoBackup);
    QFETCH(QString, dbPath);

    TempProgramFolder folder;
    place(folder, QStringLiteral("Brivola.ini"), brivolaIni);
    place(folder, QStringLiteral("firebird.ini"), firebirdIni);
    // The markers are resolved here because the folder's path is known only once the folder
    // exists.
    if (assistTel == QLatin1String("<default>"))
        assistTel = DefaultAssistTel;
    if (dbPath == QLatin1String("<program>"))
        dbPath = folder.path();

    ScriptedPrompter prompter;   // nothing may be shown
    TfrmMain frm(folder.path());

    const AppConfigData &config = AppConfig();
    QCOMPARE(config.ProgramFolder, folder.path());
    // Building the main window also makes the program folder the current directory.
    QCOMPARE(QDir::current(), QDir(folder.path()));
    QCOMPARE(config.AssistTel, assistTel);
    QCOMPARE(config.ControlloAgg, controlloAgg);
    // The menu item's check mark follows the setting read at start.
    QCOMPARE(frm.ControllaAggAutomat1->isChecked(), controlloAgg);
    QCOMPARE(config.AutoBackup, autoBackup);
    QCOMPARE(config.DBPath, dbPath);
    prompter.verifyDone();
}

void TestAppConfig::updateUrlFromBrivolaIni_data()
{
    QTest::addColumn<QByteArray>("brivolaIni");
    QTest::addColumn<QString>("base");   // empty: no update check
    // An empty base means the update check is off.
    QTest::newRow("no Brivola.ini") << Missing << "";
    QTest::newRow("no UpdateUrl key") << QByteArray("ControlloAgg=1\n") << "";
    QTest::newRow("empty value") << QByteArray("UpdateUrl=\n") << "";
    // Only http and https with a host and no query are accepted, and a missing trailing slash is
    // added.
    QTest::newRow("https, trailing slash added")
        << QByteArray("UpdateUrl=https://aggiornamenti.example.it/brivola\n") << "https://aggiornamenti.example.it/brivola/";
    QTest::newRow("http with port and slash, key in any case")
        << QByteArray("updateurl=http://10.0.0.5:8080/upd/\n") << "http://10.0.0.5:8080/upd/";
    // Unlike AssistTel, this value is trimmed of the blanks and CR around it before it is checked.
    QTest::newRow("blanks around the value") << QByteArray("UpdateUrl=  https://example.it \r\n") << "https://example.it/";
    QTest::newRow("other scheme refused") << QByteArray("UpdateUrl=ftp://example.it/brivola/\n") << "";
    QTest::newRow("file scheme refused") << QByteArray("UpdateUrl=file:///tmp/brivola/\n") << "";
    QTest::newRow("no scheme refused") << QByteArray("UpdateUrl=example.it/brivola/\n") << "";
    QTest::newRow("no host refused") << QByteArray("UpdateUrl=https:///brivola/\n") << "";
    QTest::newRow("query refused") << QByteArray("UpdateUrl=https://example.it/?x=1\n") << "";
    QTest::newRow("unreadable Brivola.ini") << Folder << "";
}

void TestAppConfig::updateUrlFromBrivolaIni()
{
    QFETCH(QByteArray, brivolaIni);
    QFETCH(QString, base);
    TempProgramFolder folder;
    place(folder, QStringLiteral("Brivola.ini"), brivolaIni);
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());
    QCOMPARE(AppConfig().UpdateBaseUrl, base);
    prompter.verifyDone();
}

void TestAppConfig::serverAccountFromFirebirdIni_data()
{
    QTest::addColumn<QByteArray>("firebirdIni");
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("password");
    // Without usable User and Password keys the program's own account is used.
    QTest::newRow("no firebird.ini: the program's own") << Missing << "sysdba" << "frostvane";
    QTest::newRow("only DBPath: the program's own") << QByteArray("DBPath=srv:/d/\n") << "sysdba" << "frostvane";
    // The password keeps its blank and its trailing equals sign, since only the first equals sign
    // splits the line.
    QTest::newRow("User and Password") << QByteArray("DBPath=srv:/d/\nUser=brivola\nPassword=Gelato 7=\n")
                                       << "brivola" << "Gelato 7=";
    QTest::newRow("keys in any case") << QByteArray("user=brivola\nPASSWORD=x\n") << "brivola" << "x";
    // Empty values count as missing.
    QTest::newRow("empty values: the program's own") << QByteArray("User=\nPassword=\n") << "sysdba" << "frostvane";
    QTest::newRow("unreadable firebird.ini") << Folder << "sysdba" << "frostvane";
}

void TestAppConfig::serverAccountFromFirebirdIni()
{
    QFETCH(QByteArray, firebirdIni);
    QFETCH(QString, user);
    QFETCH(QString, password);
    TempProgramFolder folder;
    place(folder, QStringLiteral("firebird.ini"), firebirdIni);
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());
    // The parameters are read after the main window was built, so they reflect the firebird.ini
    // just placed.
    const db::ConnectParams p = TdmGenerale::connectParams();
    QCOMPARE(p.user, user);
    QCOMPARE(p.password, password);
    prompter.verifyDone();
}

void TestAppConfig::toggleRewritesControlloAgg_data()
{
    QTest::addColumn<QByteArray>("before");
    QTest::addColumn<bool>("nowOn");
    QTest::addColumn<QByteArray>("after");

    // Only the first line whose key matches in any case is rewritten, with the key spelt
    // ControlloAgg; the later duplicate stays.
    QTest::newRow("first line with the key replaced")
        << QByteArray("AssistTel=1\ncontrolloagg=1\nControlloAgg=1\nAutoBackup=0\n") << false
        << QByteArray("AssistTel=1\nControlloAgg=0\nControlloAgg=1\nAutoBackup=0\n");
    QTest::newRow("switched back on") << QByteArray("ControlloAgg=0\n") << true << QByteArray("ControlloAgg=1\n");
    QTest::newRow("appended when missing")
        << QByteArray("AssistTel=1\n") << false << QByteArray("AssistTel=1\nControlloAgg=0\n");
    // A line break is added before the appended line so that it does not join the last one.
    QTest::newRow("appended after a last line without a line break")
        << QByteArray("AutoBackup=1") << false << QByteArray("AutoBackup=1\nControlloAgg=0\n");
    QTest::newRow("CR LF kept") << QByteArray("AssistTel=1\r\nControlloAgg=1\r\n") << false
                                << QByteArray("AssistTel=1\r\nControlloAgg=0\r\n");
    // The file is changed byte for byte: a leading byte order mark and the bytes of other lines
    // come back unchanged.
    QTest::newRow("byte order mark kept")
        << QByteArray("\xEF\xBB\xBF" "AssistTel=1\nControlloAgg=1\n") << false
        << QByteArray("\xEF\xBB\xBF" "AssistTel=1\nControlloAgg=0\n");
    QTest::newRow("Windows code page kept")
        << QByteArray("AssistTel=Assistenza Societ\xE0\nControlloAgg=1\n") << false
        << QByteArray("AssistTel=Assistenza Societ\xE0\nControlloAgg=0\n");
    // Comments, blank lines and untrimmed values are kept, and a value that is neither 0 nor 1 is
    // replaced all the same.
    QTest::newRow("other lines kept as they are")
        << QByteArray("; note\n\nAssistTel= 0521 \nControlloAgg=x\n") << false
        << QByteArray("; note\n\nAssistTel= 0521 \nControlloAgg=0\n");
}

void TestAppConfig::toggleRewritesControlloAgg()
{
    QFETCH(QByteArray, before);
    QFETCH(bool, nowOn);
    QFETCH(QByteArray, after);

    TempProgramFolder folder;
    folder.write(QStringLiteral("Brivola.ini"), before);
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());
    // Each row starts from the opposite of nowOn, so one trigger flips it.
    QCOMPARE(AppConfig().ControlloAgg, !nowOn);
    // The menus are enabled first, since a disabled action ignores trigger().
    frm.AbilitaMenu();

    frm.ControllaAggAutomat1->trigger();

    QCOMPARE(frm.ControllaAggAutomat1->isChecked(), nowOn);
    QCOMPARE(AppConfig().ControlloAgg, nowOn);
    QCOMPARE(folder.read(QStringLiteral("Brivola.ini")), after);
    prompter.verifyDone();

    // The next start reads the new setting.
    TfrmMain next(folder.path());
    // A second main window reads Brivola.ini afresh, which shows the change was written to the
    // file and not only held in memory.
    QCOMPARE(AppConfig().ControlloAgg, nowOn);
}

// Without Brivola.ini the switch changes for the session only.
void TestAppConfig::toggleWithoutBrivolaIniCreatesNoFile()
{
    TempProgramFolder folder;
    ScriptedPrompter prompter;
    {
        TfrmMain frm(folder.path());
        frm.AbilitaMenu();
        frm.ControllaAggAutomat1->trigger();
        QVERIFY(!frm.ControllaAggAutomat1->isChecked());
        QVERIFY(!AppConfig().ControlloAgg);
        // No file is created to hold the change.
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("Brivola.ini"))));
    }
    TfrmMain next(folder.path());
    // The next start is therefore back on the default, which is on.
    QVERIFY(AppConfig().ControlloAgg);
    QVERIFY(next.ControllaAggAutomat1->isChecked());
    prompter.verifyDone();
}

void TestAppConfig::toggleReportsUnreadableBrivolaIni()
{
    TempProgramFolder folder;
    // A directory named Brivola.ini makes the file unreadable, both at start and when the setting
    // is written back.
    QDir().mkpath(folder.file(QStringLiteral("Brivola.ini")));
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());
    frm.AbilitaMenu();
    // An unreadable file counts as absent at start, so the switch is on by default.
    QVERIFY(frm.ControllaAggAutomat1->isChecked());

    // The error's text is expected to mention Brivola.ini.
    prompter.expectError(QStringLiteral("Brivola.ini"));
    frm.ControllaAggAutomat1->trigger();

    prompter.verifyDone();
    // The setting still changes in memory, although it could not be saved.
    QVERIFY(!frm.ControllaAggAutomat1->isChecked());
    QVERIFY(!AppConfig().ControlloAgg);
}

// An installed program's folder is named beside its executable; a developer's build uses its own.
void TestAppConfig::installedProgramNamesItsFolder()
{
    TempProgramFolder exe;
    // The result ends with a separator: the path given without its trailing slash resolves to the
    // same folder.
    QCOMPARE(ResolveProgramFolder(exe.path()), exe.path());
    QCOMPARE(ResolveProgramFolder(exe.path().chopped(1)), exe.path());

    TempProgramFolder home;
    const QByteArray oldHome = qgetenv("HOME");
    // HOME is set without its trailing slash, and "~" in installazione.ini expands to it.
    qputenv("HOME", home.path().chopped(1).toUtf8());
    exe.write(QStringLiteral("installazione.ini"), "ProgramFolder=~/.local/share/Brivola\n");
    const QString resolved = ResolveProgramFolder(exe.path());
    // HOME is restored before comparing, so a failed comparison cannot leave it changed for later
    // cases.
    qputenv("HOME", oldHome);
    QCOMPARE(resolved, home.path() + QStringLiteral(".local/share/Brivola/"));
    // The named folder is created when it is missing.
    QVERIFY(QFileInfo(resolved).isDir());

    // An absolute folder, and an empty key (the executable's folder).
    exe.write(QStringLiteral("installazione.ini"), "ProgramFolder=" + home.path().toUtf8() + "condivisa\n");
    // An absolute folder is taken as given, with a trailing slash added.
    QCOMPARE(ResolveProgramFolder(exe.path()), home.path() + QStringLiteral("condivisa/"));
    exe.write(QStringLiteral("installazione.ini"), "ProgramFolder=\n");
    // An empty value falls back to the executable's folder.
    QCOMPARE(ResolveProgramFolder(exe.path()), exe.path());

    // The scripts: the program folder's own Sql/ when it has one, else those beside the executable.
    AppConfig().ProgramFolder = home.path();
    // home has no Sql/ yet, so the scripts beside the executable are chosen.
    QCOMPARE(SqlFolder(), QCoreApplication::applicationDirPath() + QStringLiteral("/Sql/"));
    // Writing one empty script creates Sql/, and that is enough for the folder to be chosen.
    home.write(QStringLiteral("Sql/DB_v_1.14.sql"), "");
    QCOMPARE(SqlFolder(), home.path() + QStringLiteral("Sql/"));
}

QTEST_MAIN(TestAppConfig)
#include "tst_appconfig.moc"
