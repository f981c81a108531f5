// The script runner's line rules, checked on the statements it makes and on a real database.
#include "data/ScriptRunner.h"
#include "db/Firebird.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

// Each data row is checked against scriptStatements or readScriptFile alone, and one test runs a
// whole script through runScriptLines on a database file created in a temporary folder.
class TstScriptRunner : public QObject {
    Q_OBJECT
private slots:
    // Runs once after every test of the class has finished, so the engine stays up across the
    // tests.
    void cleanupTestCase() { db::engine::shutdown(); }

    void statementsFromLines_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<QStringList>("statements");
        // Under the default semicolon, each line is trimmed at both ends and the lines of one
        // statement are joined with newlines. The terminator is dropped from the text, and an
        // empty line between statements adds nothing.
        QTest::newRow("trimmed and joined")
            << QStringList{"  SELECT 1  ", "\tFROM rdb$database;  ", "", "UPDATE x SET a = 1;"}
            << QStringList{"SELECT 1\nFROM rdb$database", "UPDATE x SET a = 1"};
        // Between the two SET TERM lines the caret ends statements, so the semicolons in the body
        // stay in the text. The SET TERM lines give no statement of their own.
        QTest::newRow("caret and back")
            << QStringList{"SET TERM ^ ;", "CREATE PROCEDURE p AS", "BEGIN", "  x = 1;", "END^", "SET TERM ; ^",
                           "SELECT 2 FROM rdb$database;"}
            << QStringList{"CREATE PROCEDURE p AS\nBEGIN\n  x = 1;\nEND", "SELECT 2 FROM rdb$database"};
        // With the caret, a line ends a statement only when the caret is its very last character.
        // "rdb$database^ " stays open, and the lone "^" closes it, so the blank and a newline
        // before the dropped caret remain.
        QTest::newRow("under the caret a trailing blank keeps the statement open")
            << QStringList{"SET TERM ^ ;", "SELECT 1 FROM rdb$database^ ", "^", "SET TERM ; ^"}
            << QStringList{"SELECT 1 FROM rdb$database^ \n"};
        // The new terminator is the ninth character of the line, whether or not a space follows
        // TERM. In "SET TERM!" that is "!", and in lowercase "set term;!" it is ";" again.
        QTest::newRow("terminator from the ninth character")
            << QStringList{"SET TERM!", "A!", "set term;!", "B;"} << QStringList{"A", "B"};
        // Here the ninth character is a blank, and the terminator stays the semicolon, so "A;"
        // still gives "A".
        QTest::newRow("both blanks keep the terminator")
            << QStringList{"SET TERM  ", "A;"} << QStringList{"A"};
        // Text after the last terminator is not returned, so an unterminated closing update never
        // runs.
        QTest::newRow("last statement without terminator is dropped")
            << QStringList{"A;", "UPDATE dummy SET version = '1.12'"} << QStringList{"A"};
    }
    void statementsFromLines()
    {
        QFETCH(QStringList, lines);
        QFETCH(QStringList, statements);
        QCOMPARE(scriptStatements(lines), statements);
    }

    void scriptFileEncodings_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        QTest::addColumn<QString>("line");
        // Each row gives the same text as UTF-8 bytes and as Windows-1252 bytes, and both must
        // read back as the same line. The CRLF or LF ending is removed.
        QTest::newRow("UTF-8") << QByteArray("UPDATE t SET d = 'Qualit\xC3\xA0 \xE2\x82\xAC';\r\n")
                               << QStringLiteral("UPDATE t SET d = 'Qualità €';");
        QTest::newRow("Windows-1252") << QByteArray("UPDATE t SET d = 'Qualit\xE0 \x80 \x93';\r\n")
                                      << QStringLiteral("UPDATE t SET d = 'Qualità € “';");
        QTest::newRow("plain ASCII") << QByteArray("COMMIT;\n") << QStringLiteral("COMMIT;");
    }

    void scriptFileEncodings()
    {
        QFETCH(QByteArray, bytes);
        QFETCH(QString, line);
        QTemporaryDir dir;
        // The file sits in the temporary folder, which QTemporaryDir removes when the test
        // returns.
        QFile f(dir.filePath("DB_v_1.14.sql"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        QCOMPARE(readScriptFile(f.fileName()), QStringList{line});
    }

    void runsOnTheServerWithColonsAndCommit()
    {
        QTemporaryDir dir;
        db::Attachment att;
        att.create(dir.filePath("s.fdb"), {QStringLiteral("sysdba"), QStringLiteral("x"), QStringLiteral("UTF8")});
        db::Transaction tr(att);
        // The script mixes a COMMIT, a caret block whose body uses colon variables, and an
        // unterminated final insert.
        const QStringList script{
            "CREATE TABLE t (a INTEGER);",
            "COMMIT;",
            "SET TERM ^ ;",
            "CREATE PROCEDURE twice (x INTEGER) RETURNS (y INTEGER) AS",
            "DECLARE VARIABLE z INTEGER;",
            "BEGIN",
            "  z = :x * 2;",
            "  y = :z;",
            "  SUSPEND;",
            "END^",
            "SET TERM ; ^",
            "INSERT INTO t (a) VALUES (7);",
            "INSERT INTO t (a) VALUES (8)",
        };
        runScriptLines(tr, script);
        // 21 doubled through z gives 42 only if the whole block, with its :x and :z references,
        // reached the server as written.
        QCOMPARE(db::selectValue(tr, "SELECT y FROM twice(21)").toInt(), 42);
        QCOMPARE(db::selectValue(tr, "SELECT COUNT(*) FROM t").toInt(), 1); // the unterminated insert never ran

        try {
            // The middle statement fails, so ScriptFailure must carry that statement without its
            // semicolon, together with the server error naming the table.
            runScriptLines(tr, {"INSERT INTO t (a) VALUES (9);", "INSERT INTO nowhere VALUES (1);", "INSERT INTO t VALUES (10);"});
            QFAIL("a failing statement did not stop the script");
        } catch (const ScriptFailure &f) {
            QCOMPARE(f.statement, QStringLiteral("INSERT INTO nowhere VALUES (1)"));
            QVERIFY(f.error.text().contains("NOWHERE", Qt::CaseInsensitive));
        }
        // No row with 10 shows that the statement after the failure never ran.
        QCOMPARE(db::selectValue(tr, "SELECT COUNT(*) FROM t WHERE a = 10").toInt(), 0);
        tr.commit();
    }
};

QTEST_GUILESS_MAIN(TstScriptRunner)
#include "tst_scriptrunner.moc"
