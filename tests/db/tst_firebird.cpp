/*
 * Runs the db layer against a scratch Firebird database file made once in a temporary folder.
 * initTestCase creates the file and table t. Every later test opens its own Attachment on that
 * file, works inside a Transaction, and then rolls back or deletes what it wrote, so each test
 * finds the table as the previous one left it. The tests cover value round trips, named and
 * repeated parameters, server error codes, lock conflicts between two attachments, retaining
 * commits and rollbacks, refusal of files that are not databases, and range checks on statement
 * parameters and dataset fields. cleanupTestCase shuts the engine down once all tests have run.
 */
#include "db/DataSet.h"
#include "db/Firebird.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

namespace {
// Connection parameters shared by every attachment in these tests; the UTF8 value is what lets the
// accented text in valuesRoundTrip come back unchanged.
ConnectParams params() { return ConnectParams{QStringLiteral("sysdba"), QStringLiteral("x"), QStringLiteral("UTF8")}; }
// Wraps Decimal::parse for fixed literals. The parse result is dereferenced directly, so only text
// that parses belongs here.
QVariant dec2(const char *t) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(t))); }
} // namespace

class TstFirebird : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the database created in initTestCase; it lives inside dir, which QTemporaryDir
    // removes when the test object is destroyed.
    QString file;

private slots:
    void initTestCase()
    {
        file = dir.filePath("t.fdb");
        Attachment att;
        // The DDL runs in its own transaction and is committed, so the attachments each test opens
        // later can see table t.
        att.create(file, params());
        Transaction tr(att);
        // One column per kind under test: variable and fixed text, two NUMERIC scales, date,
        // SMALLINT, BIGINT and double.
        att.executeImmediate(tr, "CREATE TABLE t (id INTEGER NOT NULL PRIMARY KEY, s VARCHAR(20), c CHAR(3), "
                                 "n NUMERIC(9,2), q NUMERIC(9,3), d DATE, sm SMALLINT, big BIGINT, f DOUBLE PRECISION)");
        tr.commit();
    }
    void cleanupTestCase() { engine::shutdown(); }

    void valuesRoundTrip()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        // Named placeholders; paramCount counts one per placeholder, here 9.
        Statement ins(tr, "INSERT INTO t (id, s, c, n, q, d, sm, big, f) VALUES (:ID, :S, :C, :N, :Q, :D, :SM, :BIG, :F)");
        QCOMPARE(ins.paramCount(), 9);
        ins.setParam("ID", 1);
        ins.setParam("S", QStringLiteral("Caffè d'orzo"));
        ins.setParam("C", "P");
        // Three decimals go into NUMERIC(9,2), so the value is rounded half to even: 1234.56|5
        // keeps the 6 because it is even, which gives the 1234.56 checked below.
        ins.setParam("N", QVariant::fromValue(*Decimal::parse("1234,565")));
        // Text with a comma as the decimal separator is accepted for a NUMERIC parameter and
        // converted by the statement.
        ins.setParam("Q", "0,001");
        ins.setParam("D", QDate(2026, 12, 11));
        ins.setParam("SM", 1);
        // 2^40 does not fit in 32 bits, so reading it back unchanged shows BIGINT is not
        // truncated.
        ins.setParam("BIG", qlonglong(1) << 40);
        ins.setParam("F", 0.5);
        ins.execute();
        QCOMPARE(ins.affectedRows(), 1);

        // Positional placeholder, and a column order different from the INSERT, so the indexes
        // below do not line up with the insert order.
        Statement sel(tr, "SELECT s, c, n, q, d, sm, big, f, id FROM t WHERE id = ?");
        sel.setParam(0, 1);
        auto rs = sel.open();
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toString(), QStringLiteral("Caffè d'orzo"));
        QCOMPARE(rs->value(1).toString(), QStringLiteral("P")); // CHAR padding removed
        QCOMPARE(rs->value(2).value<Decimal>().toString(2), QStringLiteral("1234.56")); // half to even
        QCOMPARE(rs->value(3).value<Decimal>().toString(3), QStringLiteral("0.001"));
        QCOMPARE(rs->value(4).toDate(), QDate(2026, 12, 11));
        QCOMPARE(rs->value(5).toLongLong(), 1LL);
        QCOMPARE(rs->value(6).toLongLong(), 1LL << 40);
        QCOMPARE(rs->value(7).toDouble(), 0.5);
        // Column metadata: the kind, the scale, the length in characters, and the relation name in
        // upper case, as Firebird stores unquoted identifiers.
        QCOMPARE(rs->columns()[2].kind, ColumnKind::Decimal);
        QCOMPARE(rs->columns()[2].scale, 2);
        QCOMPARE(rs->columns()[0].length, 20);
        QCOMPARE(rs->columns()[0].relation, QStringLiteral("T"));
        QVERIFY(!rs->next());
        // Rolling back removes row 1 so later tests start from an empty table.
        tr.rollback();
    }

    void nullsAndNamedParameterReuse()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        exec(tr, "INSERT INTO t (id) VALUES (2)");
        // :K appears twice; paramNames lists each occurrence, and the single setParam below fills
        // both.
        Statement sel(tr, "SELECT COUNT(*) FROM t WHERE id = :K OR (s IS NULL AND id = :K)");
        QCOMPARE(sel.paramNames(), QStringList({"K", "K"}));
        // Lower-case "k" still binds :K, so name matching is case-insensitive.
        sel.setParam("k", 2);
        auto rs = sel.open();
        QVERIFY(rs->next());
        // Row 2 satisfies both branches of the OR but is counted once.
        QCOMPARE(rs->value(0).toInt(), 1);
        // A column never given a value reads back as a null QVariant.
        QVERIFY(selectValue(tr, "SELECT s FROM t WHERE id = 2").isNull());
        tr.rollback();
    }

    void parameterParsingLeavesQuotesAndCommentsAlone()
    {
        QStringList names;
        // Colons inside single quotes, double-quoted identifiers, line comments and block comments
        // are left alone. Only :A and :B_2 become "?", and names may contain digits and
        // underscores.
        const QString out = parseNamedParams("SELECT ':X' FROM t -- :Y\n WHERE a = :A /* :Z */ AND \"b:c\" = :B_2", &names);
        QCOMPARE(names, QStringList({"A", "B_2"}));
        QCOMPARE(out, QStringLiteral("SELECT ':X' FROM t -- :Y\n WHERE a = ? /* :Z */ AND \"b:c\" = ?"));
        // quoted doubles each embedded single quote and wraps the result in single quotes.
        QCOMPARE(quoted("d'orzo"), QStringLiteral("'d''orzo'"));
    }

    void serverErrorsCarryCodesAndText()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        // Row 3 is inserted first so the next identical insert hits the primary key.
        exec(tr, "INSERT INTO t (id) VALUES (3)");
        try {
            exec(tr, "INSERT INTO t (id) VALUES (3)");
            QFAIL("duplicate key accepted");
        } catch (const DbError &e) {
            QVERIFY(e.hasCode(335544665)); // unique key violation
            QVERIFY(e.text().contains("PRIMARY", Qt::CaseInsensitive) || e.text().contains("unique", Qt::CaseInsensitive));
            QVERIFY(!e.isLockConflict());
        }
        try {
            exec(tr, "INSERT INTO t (s) VALUES ('x')");
            QFAIL("null key accepted");
        } catch (const DbError &e) {
            QVERIFY(e.hasCode(335544347)); // validation error (NOT NULL)
        }
        // the transaction is still usable after failed statements
        QCOMPARE(selectValue(tr, "SELECT COUNT(*) FROM t WHERE id = 3").toInt(), 1);
        // The rollback discards row 3.
        tr.rollback();
    }

    void nowaitUpdateOfAHeldRowIsALockConflict()
    {
        // Two attachments stand for two users of the same file.
        Attachment a, b;
        a.open(file, params());
        b.open(file, params());
        Transaction ta(a), tb(b);
        exec(ta, "INSERT INTO t (id, s) VALUES (10, 'a')");
        // commitRetaining makes row 10 committed and visible to b while ta stays open for the next
        // statement.
        ta.commitRetaining();
        // ta now holds an uncommitted update on row 10.
        exec(ta, "UPDATE t SET s = 'held' WHERE id = 10");
        try {
            // tb's update of the same row fails at once instead of waiting for ta, which is why
            // the test expects a lock conflict here.
            exec(tb, "UPDATE t SET s = 'other' WHERE id = 10");
            QFAIL("no conflict");
        } catch (const DbError &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
        // read committed, record version: b sees the last committed value without waiting
        QCOMPARE(selectValue(tb, "SELECT s FROM t WHERE id = 10").toString(), QStringLiteral("a"));
        // Publishing 'held' makes it visible to tb's next read without tb restarting its
        // transaction.
        ta.commitRetaining();
        QCOMPARE(selectValue(tb, "SELECT s FROM t WHERE id = 10").toString(), QStringLiteral("held"));
        exec(ta, "DELETE FROM t WHERE id = 10");
        // Deleting row 10 and committing restores the table.
        ta.commit();
    }

    void retainingKeepsTheTransactionOpen()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        exec(tr, "INSERT INTO t (id) VALUES (20)");
        // rollbackRetaining discards row 20 but leaves tr active for further statements.
        tr.rollbackRetaining();
        QVERIFY(tr.isActive());
        QVERIFY(selectValue(tr, "SELECT id FROM t WHERE id = 20").isNull());
        exec(tr, "INSERT INTO t (id) VALUES (21)");
        // Row 21 is committed here, so it survives the close below.
        tr.commitRetaining();
        QVERIFY(tr.isActive());
        // closing the connection with an active transaction is allowed and rolls it back
        exec(tr, "INSERT INTO t (id) VALUES (22)");
        // Closing the attachment ends tr and loses the uncommitted row 22; after reopening, the
        // count of rows 21 and 22 is 1.
        att.close();
        QVERIFY(!tr.isActive());
        // The test goes on using tr after the reopen, relying on it starting again on the same
        // Attachment object.
        att.open(file, params());
        QCOMPARE(selectValue(tr, "SELECT COUNT(*) FROM t WHERE id IN (21, 22)").toInt(), 1);
        exec(tr, "DELETE FROM t WHERE id = 21");
        // Row 21 is removed and committed, so the table is back as it was.
        tr.commit();
    }

    void openingWhatIsNotADatabaseFails()
    {
        Attachment att;
        // A missing file throws, and the attachment is left closed.
        QVERIFY_THROWS_EXCEPTION(DbError, att.open(dir.filePath("missing.fdb"), params()));
        QVERIFY(!att.isOpen());
        QFile junk(dir.filePath("junk.fdb"));
        QVERIFY(junk.open(QIODevice::WriteOnly));
        // 20000 bytes of 'x' make a file that is not a database; only a non-empty message is
        // checked, since the wording comes from the server.
        junk.write(QByteArray(20000, 'x'));
        junk.close();
        try {
            att.open(junk.fileName(), params());
            QFAIL("junk opened");
        } catch (const DbError &e) {
            QVERIFY(!e.text().isEmpty());
        }
    }

    // A value that does not fit its parameter is refused before the statement runs, with a message
    // that names the parameter (the column, for a dataset) and the value as typed.
    void outOfRangeNamesTheParameterAndTheValue_data()
    {
        QTest::addColumn<QString>("sql");
        QTest::addColumn<int>("index");
        QTest::addColumn<QVariant>("value");
        QTest::addColumn<QString>("message");
        // Parameter positions: 0 is ID, 1 is N, 2 is SM, 3 is C.
        const QString named = "INSERT INTO t (id, n, sm, c) VALUES (:ID, :N, :SM, :C)";
        const auto dec = [](const char *t) { return QVariant::fromValue(*Decimal::parse(QString::fromLatin1(t))); };
        // A NUMERIC(9,2) holds a 32-bit integer scaled by 100, so it ranges from -21474836.48 to
        // 21474836.47. The rows below probe just past both ends, and the message quotes the value
        // with a comma as typed.
        QTest::newRow("decimal into NUMERIC(9,2)") << named << 1 << dec("123456789012")
                                                   << "Valore fuori intervallo per N: 123456789012";
        QTest::newRow("text into NUMERIC(9,2)") << named << 1 << QVariant("123456789012")
                                                << "Valore fuori intervallo per N: 123456789012";
        QTest::newRow("just above the column") << named << 1 << dec("21474836.48")
                                               << "Valore fuori intervallo per N: 21474836,48";
        QTest::newRow("just below the column") << named << 1 << dec("-21474836.49")
                                               << "Valore fuori intervallo per N: -21474836,49";
        QTest::newRow("integer into SMALLINT") << named << 2 << QVariant(40000) << "Valore fuori intervallo per SM: 40000";
        // A double out of range is quoted in exponent form, "1e+20".
        QTest::newRow("double beyond a decimal") << named << 1 << QVariant(1e20) << "Valore fuori intervallo per N: 1e+20";
        // Without a name, the message falls back to the parameter's 1-based position: index 1 is
        // "parametro 2".
        QTest::newRow("unnamed parameter") << "INSERT INTO t (id, n) VALUES (?, ?)" << 1 << dec("123456789012")
                                           << "Valore fuori intervallo per il parametro 2: 123456789012";
        // Too-long text is refused with the server's truncation text, followed by the parameter
        // name and the value.
        QTest::newRow("text too long") << named << 3 << QVariant(QString(40, 'x'))
                                       << "-string right truncation\n-C: " + QString(40, 'x');
    }

    void outOfRangeNamesTheParameterAndTheValue()
    {
        QFETCH(QString, sql);
        QFETCH(int, index);
        QFETCH(QVariant, value);
        QFETCH(QString, message);
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        Statement st(tr, sql);
        // ID is set first so the fitting value set later can actually be inserted and counted.
        st.setParam(0, 40);
        try {
            // The refusal comes from setParam itself, before the statement runs.
            st.setParam(index, value);
            QFAIL("value accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.text().endsWith(message), qPrintable(e.text()));
        }
        // The value that fits goes in.
        st.setParam(index, index == 3 ? QVariant("abc") : index == 2 ? QVariant(32767) : dec2("21474836.47"));
        st.execute();
        // A count of 1 shows that the earlier refusal left the statement usable.
        QCOMPARE(selectValue(tr, "SELECT COUNT(*) FROM t WHERE id = 40").toInt(), 1);
        tr.rollback();
    }

    // Through a dataset the message names the field being posted.
    void datasetPostNamesTheField()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        DataSet ds(tr, "tabT");
        ds.SelectSQL = {"SELECT id, n FROM t"};
        // setTable gives the dataset the table to post into and ID as its key column.
        ds.setTable("t", {"ID"});
        ds.open();
        ds.append();
        ds["ID"].setValue(41);
        // setAsString stores the text without a range check; the range check happens only at post.
        ds["N"].setAsString("123456789012");
        try {
            ds.post();
            QFAIL("value accepted");
        } catch (const DbError &e) {
            // Through a dataset the whole message is compared: it names the field N and the text
            // as typed.
            QCOMPARE(e.text(), QStringLiteral("Valore fuori intervallo per N: 123456789012"));
        }
        // A failed post keeps the record in Insert, so the user can correct it; cancel then drops
        // it.
        QCOMPARE(ds.state(), DataSetState::Insert);
        ds.cancel();
        tr.rollback();
    }

    void stringTooLongIsRefused()
    {
        Attachment att;
        att.open(file, params());
        Transaction tr(att);
        // 21 characters into VARCHAR(20), passed through the positional parameter list of exec.
        QVERIFY_THROWS_EXCEPTION(DbError, exec(tr, "INSERT INTO t (id, s) VALUES (?, ?)", {30, QString(21, 'x')}));
        tr.rollback();
    }
};

QTEST_GUILESS_MAIN(TstFirebird)
#include "tst_firebird.moc"
