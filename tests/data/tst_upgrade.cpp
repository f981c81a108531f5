// Schema check and upgrade at start: synthetic upgrade scripts in a temporary program folder,
// run against a real database set back to an older version.
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "data/dmGenerale.h"

#include <QDir>
#include <QFile>
#include <QTest>

namespace {

// Truncates any existing file, so writing a script a second time replaces it. The lines are joined
// with '\n' and written as UTF-8.
void writeFile(const QString &name, const QStringList &lines)
{
    QFile f(name);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n').toUtf8());
}

// Opens its own attachment with the program's connect parameters, apart from dm's, and reads the
// version text from dummy.
QString versionOf(const QString &file)
{
    db::Attachment att;
    att.open(file, TdmGenerale::connectParams());
    db::Transaction tr(att);
    return db::selectValue(tr, "SELECT version FROM dummy").toString();
}

// Runs any single statement and commits it. Besides setting the version, the tests use it to
// delete the dummy row or drop the table.
void setVersion(const QString &file, const QString &sql)
{
    db::Attachment att;
    att.open(file, TdmGenerale::connectParams());
    db::Transaction tr(att);
    att.executeImmediate(tr, sql);
    tr.commit();
}

// The info messages expected after the 1.12 and 1.13 scripts succeed.
const QString Upgrade112Ok = "Aggiornamento del database alla versione 1.12 riuscito!";
const QString Upgrade113Ok = "Aggiornamento del database alla versione 1.13 riuscito!";

} // namespace

// Every test gets a new TestDatabase and TdmGenerale. The config points both the program and
// database folders at the test folder, whose Sql subfolder holds the scripts written by each test.
class TstUpgrade : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TdmGenerale> dm;

    // The messages expect scripts at exactly this folder followed by "DB_v_<version>.sql".
    QString sqlFolder() const { return database->folder() + "Sql/"; }

private slots:
    void init()
    {
        database = std::make_unique<TestDatabase>();
        AppConfig().ProgramFolder = database->folder();
        AppConfig().DBPath = database->folder();
        QDir().mkpath(sqlFolder());
        // dm is built last, after the config and the Sql folder are in place.
        dm = std::make_unique<TdmGenerale>();
    }
    void cleanup()
    {
        // The data module is released before the test database it used.
        dm.reset();
        database.reset();
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    // The major is the text before the point, and the minor is at most two digits after it. So
    // "1.05" and "1.5" both give minor 5, and "1.145" gives 14. Without a point, both numbers come
    // from the first two characters, so "12" gives 12 and 12.
    void versionNumbers_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<int>("major");
        QTest::addColumn<int>("minor");
        QTest::newRow("1.13") << "1.13" << 1 << 13;
        QTest::newRow("1.5") << "1.5" << 1 << 5;
        QTest::newRow("0") << "0" << 0 << 0;
        QTest::newRow("0.99") << "0.99" << 0 << 99;
        QTest::newRow("1.05") << "1.05" << 1 << 5;
        QTest::newRow("1.145 reads two digits") << "1.145" << 1 << 14;
        QTest::newRow("no point, two first characters") << "12" << 12 << 12;
    }
    void versionNumbers()
    {
        QFETCH(QString, text);
        QFETCH(int, major);
        QFETCH(int, minor);
        const auto n = TdmGenerale::ParseVersion(text);
        QCOMPARE(n.major, major);
        QCOMPARE(n.minor, minor);
    }
    // A non-digit part, an empty string or nothing after the point throws db::DbError.
    void versionNumbersThatAreNotNumbers()
    {
        for (const char *bad : {"x.1", "1.x", "", "1."})
            QVERIFY_THROWS_EXCEPTION(db::DbError, TdmGenerale::ParseVersion(QString::fromLatin1(bad)));
    }

    // No message is expected, so opening the database as TestDatabase leaves it must show none.
    void currentVersionOpensWithoutMessages()
    {
        ScriptedPrompter p;
        dm->OpenDB0();
        QCOMPARE(dm->codici().identificativo, QString());
        dm->CloseDB0();
        p.verifyDone();
    }

    // From 1.11 both scripts must run, 1.12 before 1.13. The 1.13 block reads the single 12 and
    // inserts 12 + 1, so the sum is 12 + 13 = 25 only in that order.
    void twoScriptsRunInOrder()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.11'");
        writeFile(sqlFolder() + "DB_v_1.12.sql", {"CREATE TABLE prova (a INTEGER);", "COMMIT;",
                                                  "INSERT INTO prova VALUES (12);",
                                                  "UPDATE dummy SET version = '1.12';"});
        writeFile(sqlFolder() + "DB_v_1.13.sql", {"SET TERM ^ ;", "EXECUTE BLOCK AS", "DECLARE VARIABLE n INTEGER;",
                                                  "BEGIN", "  SELECT a FROM prova INTO :n;",
                                                  "  INSERT INTO prova VALUES (:n + 1);", "END^", "SET TERM ; ^",
                                                  "UPDATE dummy SET version = '1.13';"});
        ScriptedPrompter p;
        p.expectInfo(Upgrade112Ok);
        p.expectInfo(Upgrade113Ok);
        dm->OpenDB0();
        dm->CloseDB0();
        p.verifyDone();
        QCOMPARE(versionOf(database->file()), QString("1.13"));
        db::Attachment att;
        att.open(database->file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        QCOMPARE(db::selectValue(tr, "SELECT SUM(a) FROM prova").toInt(), 25);
    }

    // The 1.13 script is there, but the missing 1.12 one aborts the start. No version is skipped,
    // and the version stays 1.11. CloseDB0 is still called after the failed open.
    void missingScriptStopsTheStart()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.11'");
        writeFile(sqlFolder() + "DB_v_1.13.sql", {"UPDATE dummy SET version = '1.13';"});
        ScriptedPrompter p;
        p.expectInfo("Non trovo il file " + sqlFolder() + "DB_v_1.12.sql, aggiornare il database GENERALE alla "
                     "versione 1.12 manualmente prima di continuare!");
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->OpenDB0());
        dm->CloseDB0();
        p.verifyDone();
        QCOMPARE(versionOf(database->file()), QString("1.11"));
    }

    // The error comes after the script's own version update. The version staying 1.11 and
    // identificativo being unchanged show that the whole script is undone, not only the failing
    // statement.
    void failingStatementLeavesNothingOfItsScript()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.11'");
        writeFile(sqlFolder() + "DB_v_1.12.sql",
                  {"UPDATE codici SET identificativo = 'mezzo aggiornamento';", "UPDATE dummy SET version = '1.12';",
                   "INSERT INTO tabella_che_non_esiste VALUES (1);"});
        ScriptedPrompter p;
        p.expectInfo("Errore nell'aggiornamento del database GENERALE alla versione 1.12! Aggiornare manualmente "
                     "prima di continuare!");
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->OpenDB0());
        dm->CloseDB0();
        p.verifyDone();
        QCOMPARE(versionOf(database->file()), QString("1.11"));
        db::Attachment att;
        att.open(database->file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        QVERIFY(db::selectValue(tr, "SELECT identificativo FROM codici").toString() != "mezzo aggiornamento");
    }

    // The script raises no error, yet not reaching 1.13 counts as a failure.
    void scriptThatDoesNotSetItsVersionFails()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.12'");
        // the version is set by a last statement without terminator, which never runs
        writeFile(sqlFolder() + "DB_v_1.13.sql", {"CREATE TABLE prova (a INTEGER);", "UPDATE dummy SET version = '1.13'"});
        ScriptedPrompter p;
        p.expectInfo("Errore nell'aggiornamento del database GENERALE alla versione 1.13! Aggiornare manualmente "
                     "prima di continuare!");
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->OpenDB0());
        dm->CloseDB0();
        p.verifyDone();
        QCOMPARE(versionOf(database->file()), QString("1.12"));
        // Nothing of it stays: the table it created is gone, so once the script is mended it runs whole.
        {
            db::Attachment att;
            att.open(database->file(), TdmGenerale::connectParams());
            db::Transaction tr(att);
            // Unquoted names are stored in upper case, hence 'PROVA'.
            QCOMPARE(db::selectValue(tr, "SELECT COUNT(*) FROM rdb$relations WHERE rdb$relation_name = 'PROVA'").toInt(), 0);
        }
        // The same prompter takes a new expectation after verifyDone, for a second open in the
        // same test.
        writeFile(sqlFolder() + "DB_v_1.13.sql", {"CREATE TABLE prova (a INTEGER);", "UPDATE dummy SET version = '1.13';"});
        p.expectInfo(Upgrade113Ok);
        dm->OpenDB0();
        dm->CloseDB0();
        p.verifyDone();
        QCOMPARE(versionOf(database->file()), QString("1.13"));
    }

    void windows1252ScriptRuns()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.12'");
        QFile f(sqlFolder() + "DB_v_1.13.sql");
        QVERIFY(f.open(QIODevice::WriteOnly));
        // Windows-1252 bytes with CRLF endings. The stored value must come back as the Unicode
        // string below.
        f.write("UPDATE codici SET identificativo = 'Qualit\xE0 \x80';\r\nUPDATE dummy SET version = '1.13';\r\n");
        f.close();
        ScriptedPrompter p;
        p.expectInfo(Upgrade113Ok);
        dm->OpenDB0();
        dm->CloseDB0();
        p.verifyDone();
        db::Attachment att;
        att.open(database->file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        QCOMPARE(db::selectValue(tr, "SELECT identificativo FROM codici").toString(), QStringLiteral("Qualità €"));
    }

    void versionsThatNeedNoScript_data()
    {
        QTest::addColumn<QString>("statement");
        QTest::addColumn<QString>("message");
        // With no script in the Sql folder, 1.14 opens with no message.
        QTest::newRow("1.14 passes") << "UPDATE dummy SET version = '1.14'" << QString();
        QTest::newRow("0.99 needs major version")
            << "UPDATE dummy SET version = '0.99'" << "Aggiornare il database alla versione 1.00 prima di continuare!";
        // A missing dummy row or table is read as version 0, like "0.99", and asks for 1.00 first.
        QTest::newRow("no dummy row reads as 0")
            << "DELETE FROM dummy" << "Aggiornare il database alla versione 1.00 prima di continuare!";
        QTest::newRow("no dummy table reads as 0")
            << "DROP TABLE dummy" << "Aggiornare il database alla versione 1.00 prima di continuare!";
    }
    void versionsThatNeedNoScript()
    {
        QFETCH(QString, statement);
        QFETCH(QString, message);
        setVersion(database->file(), statement);
        ScriptedPrompter p;
        // An empty message means the open must succeed without any prompt.
        if (message.isEmpty()) {
            dm->OpenDB0();
        } else {
            p.expectInfo(message);
            QVERIFY_THROWS_EXCEPTION(db::Abort, dm->OpenDB0());
        }
        dm->CloseDB0();
        p.verifyDone();
    }

    // An unreadable version is not turned into db::Abort. Its DbError, quoting the bad part 'x',
    // comes out of OpenDB0 with no message shown.
    void unreadableVersionNumberStopsWithItsError()
    {
        setVersion(database->file(), "UPDATE dummy SET version = 'x.1'");
        ScriptedPrompter p;
        try {
            dm->OpenDB0();
            QFAIL("opened");
        } catch (const db::DbError &e) {
            QVERIFY(e.text().contains("'x'"));
        }
        dm->CloseDB0();
        p.verifyDone();
    }

    // "1.5" is major 1, minor 5, so the next script looked for is 1.06, with the minor written in
    // two digits.
    void version15StartsFromTheNextScript()
    {
        setVersion(database->file(), "UPDATE dummy SET version = '1.5'");
        ScriptedPrompter p;
        p.expectInfo("Non trovo il file " + sqlFolder() + "DB_v_1.06.sql, aggiornare il database GENERALE alla "
                     "versione 1.06 manualmente prima di continuare!");
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->OpenDB0());
        dm->CloseDB0();
        p.verifyDone();
    }

    // Calling OpenDatabase again while it is open must reset PendingChanges to false, and
    // CloseDatabase must leave it closed.
    void workingConnectionReopens()
    {
        ScriptedPrompter p;
        dm->OpenDatabase();
        QVERIFY(dm->isDatabaseOpen());
        dm->PendingChanges = true;
        dm->OpenDatabase();
        QVERIFY(!dm->PendingChanges);
        dm->CloseDatabase();
        QVERIFY(!dm->isDatabaseOpen());
        p.verifyDone();
    }
};

QTEST_MAIN(TstUpgrade)
#include "tst_upgrade.moc"
