// The record set on a real database: events and their order, refusals, server errors, refresh,
// filtered statements, master-detail, calculated fields, and the Italian formats.
#include "db/DataSet.h"
#include "db/Format.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

using namespace db;

namespace {
ConnectParams params() { return ConnectParams{"sysdba", "x", "UTF8"}; }
} // namespace

// Each test works on its own copy of a database built once in initTestCase, so no test sees
// another's writes; att and trn are rebuilt for every test and log collects the names written by
// the event handlers of logEvents.
class TstDataSet : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    // Path of the template database, filled once and then copied by init for each test.
    QString templ;
    // Replaced in init and released in cleanup after trn, because the transaction is built on this
    // attachment.
    std::unique_ptr<Attachment> att;
    std::unique_ptr<Transaction> trn;
    // Cleared in init, so each test compares only the events it caused itself.
    QStringList log;

    std::unique_ptr<DataSet> makeArticoli()
    {
        auto ds = std::make_unique<DataSet>(*trn, "tabArticoli");
        ds->SelectSQL = {"SELECT a.id, a.nome, a.prezzo, a.cat", "  FROM articoli a", " WHERE cat = cat", " ORDER BY a.id"};
        ds->setTable("articoli", {"ID"});
        return ds;
    }
    void logEvents(DataSet &ds)
    {
        // Returns a factory: each call gives a handler that appends its own name to log. n points
        // to a string literal, so it stays valid for as long as the data set keeps the handler.
        auto h = [this](const char *n) { return [this, n](DataSet &) { log << n; }; };
        ds.BeforeInsert = h("BeforeInsert");
        ds.OnNewRecord = h("OnNewRecord");
        ds.AfterInsert = h("AfterInsert");
        ds.BeforeEdit = h("BeforeEdit");
        ds.AfterEdit = h("AfterEdit");
        ds.BeforePost = h("BeforePost");
        ds.AfterPost = h("AfterPost");
        ds.BeforeCancel = h("BeforeCancel");
        ds.AfterCancel = h("AfterCancel");
        ds.BeforeDelete = h("BeforeDelete");
        ds.AfterDelete = h("AfterDelete");
        ds.AfterScroll = h("AfterScroll");
    }

private slots:
    // Worked data the tests rely on: prezzo is id times 1.5 (1.5, 3, 4.5, 6, 7.5), ids 1, 3 and 5
    // get category A and 2 and 4 get B, and righe has two rows for article 1, one for article 2
    // and none for the others.
    void initTestCase()
    {
        templ = dir.filePath("template.fdb");
        Attachment a;
        a.create(templ, params());
        Transaction t(a);
        a.executeImmediate(t, "CREATE TABLE articoli (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40) NOT NULL, "
                              "prezzo NUMERIC(9,2), cat VARCHAR(3))");
        a.executeImmediate(t, "CREATE TABLE righe (id INTEGER NOT NULL PRIMARY KEY, art_id INTEGER, qta NUMERIC(9,2))");
        // Commits the CREATE TABLE statements but keeps t usable, so the inserts below can use the
        // new tables in the same transaction.
        t.commitRetaining();
        for (int i = 1; i <= 5; ++i)
            exec(t, "INSERT INTO articoli VALUES (?, ?, ?, ?)", {i, QString("Articolo %1").arg(i), i * 1.5, i % 2 ? "A" : "B"});
        exec(t, "INSERT INTO righe VALUES (1, 1, 10)");
        exec(t, "INSERT INTO righe VALUES (2, 1, 20)");
        exec(t, "INSERT INTO righe VALUES (3, 2, 30)");
        t.commit();
    }
    void init()
    {
        // The counter gives each test a new file name; QFile::copy does not overwrite, so reusing
        // a name would make the QVERIFY fail.
        static int n = 0;
        const QString f = dir.filePath(QString("t%1.fdb").arg(++n));
        QVERIFY(QFile::copy(templ, f));
        att = std::make_unique<Attachment>();
        att->open(f, params());
        trn = std::make_unique<Transaction>(*att);
        log.clear();
    }
    void cleanup()
    {
        // The transaction goes first because it was built on *att.
        trn.reset();
        att.reset();
    }
    // Runs once, after every test has released its attachment in cleanup.
    void cleanupTestCase() { engine::shutdown(); }

    // NOME has size 40 and is required because of VARCHAR(40) NOT NULL; field lookup ignores case
    // ("prezzo"), and row 1 holds 1.5. After last() the data set reports eof while the fields
    // still show id 5.
    void opensWithTypedFields()
    {
        auto ds = makeArticoli();
        ds->open();
        QCOMPARE(ds->recordCount(), 5);
        QCOMPARE(ds->fieldByName("NOME").size, 40);
        QVERIFY(ds->fieldByName("NOME").required);
        QCOMPARE(ds->fieldByName("PREZZO").type(), FieldType::Decimal);
        QCOMPARE(ds->fieldByName("prezzo").asDecimal(), *Decimal::parse("1.5"));
        QCOMPARE(ds->fieldByName("ID").origin, QString("ARTICOLI.ID"));
        ds->last();
        QVERIFY(ds->eof());
        QCOMPARE(ds->fieldByName("ID").asInteger(), 5);
    }

    // Expected order: append fires BeforeInsert, OnNewRecord, AfterInsert and then AfterScroll for
    // the move to the new row, post fires BeforePost and AfterPost, cancel restores the posted
    // name, and remove scrolls once after AfterDelete.
    void eventsFireOnceInOrder()
    {
        auto ds = makeArticoli();
        ds->open();
        logEvents(*ds);
        ds->append();
        ds->fieldByName("ID").setValue(10);
        ds->fieldByName("NOME").setValue("Nuovo");
        ds->post();
        QCOMPARE(log, QStringList({"BeforeInsert", "OnNewRecord", "AfterInsert", "AfterScroll", "BeforePost", "AfterPost"}));
        log.clear();
        ds->edit();
        ds->fieldByName("NOME").setValue("Cambiato");
        ds->cancel();
        QCOMPARE(log, QStringList({"BeforeEdit", "AfterEdit", "BeforeCancel", "AfterCancel"}));
        QCOMPARE(ds->fieldByName("NOME").asString(), QString("Nuovo"));
        log.clear();
        ds->remove();
        QCOMPARE(log, QStringList({"BeforeDelete", "AfterDelete", "AfterScroll"}));
        // The record posted and then removed above is no longer in the table.
        QCOMPARE(selectValue(*trn, "SELECT COUNT(*) FROM articoli WHERE id = 10").toInt(), 0);
    }

    // OnValidate runs before a typed value is kept and OnChange after it. An Abort from OnValidate
    // keeps the last good value, and text that cannot be read as a number throws DbError before
    // any handler runs, so seen has no entry for "abc". setAsString reads a comma as the decimal
    // mark.
    void fieldValidationAndChange()
    {
        auto ds = makeArticoli();
        ds->open();
        Field &prezzo = ds->fieldByName("PREZZO");
        QStringList seen;
        prezzo.OnValidate = [&](Field &f) {
            seen << "validate " + f.asString();
            if (f.asDecimal() < Decimal(0))
                throw Abort();
        };
        prezzo.OnChange = [&](Field &f) { seen << "change " + f.asString(); };
        ds->edit();
        prezzo.setAsString("2,25");
        QVERIFY_THROWS_EXCEPTION(Abort, prezzo.setAsString("-1"));
        QCOMPARE(prezzo.asString(), QString("2,25")); // the refused value is gone, the last good one stays
        QCOMPARE(seen, QStringList({"validate 2,25", "change 2,25", "validate -1"}));
        QVERIFY_THROWS_EXCEPTION(DbError, prezzo.setAsString("abc"));
        ds->post();
        // The value posted to the server is 2.25, written with a dot on the SQL side.
        QCOMPARE(selectValue(*trn, "SELECT prezzo FROM articoli WHERE id = 1").value<Decimal>(), *Decimal::parse("2.25"));
    }

    // An Abort thrown from a Before event or from OnNewRecord leaves the state, the fields and the
    // row count as they were before the call.
    void abortInABeforeEventLeavesTheStateAlone()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->BeforeInsert = [](DataSet &) { throw Abort(); };
        QVERIFY_THROWS_EXCEPTION(Abort, ds->append());
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(ds->recordCount(), 5);

        ds->BeforePost = [](DataSet &) { throw Abort(); };
        ds->edit();
        ds->fieldByName("NOME").setValue("Mai salvato");
        QVERIFY_THROWS_EXCEPTION(Abort, ds->post());
        QCOMPARE(ds->state(), DataSetState::Edit);
        QCOMPARE(ds->fieldByName("NOME").asString(), QString("Mai salvato"));
        QCOMPARE(selectValue(*trn, "SELECT nome FROM articoli WHERE id = 1").toString(), QString("Articolo 1"));

        // a refused new record (no key) abandons the insertion
        ds->cancel();
        // Cleared so that append gets past BeforeInsert; this time the Abort comes from
        // OnNewRecord, after the new record has been set up.
        ds->BeforeInsert = nullptr;
        ds->OnNewRecord = [](DataSet &) { throw Abort(); };
        QVERIFY_THROWS_EXCEPTION(Abort, ds->append());
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(ds->recordCount(), 5);
    }

    // Each row names the server refusal it causes, the existing id 3 or an empty NOME, together
    // with the error code that hasCode must find in the DbError.
    void serverRefusalKeepsTheRecordInEdit_data()
    {
        QTest::addColumn<int>("id");
        QTest::addColumn<QString>("nome");
        QTest::addColumn<qint64>("code");
        QTest::newRow("duplicate key") << 3 << "Doppio" << qint64(335544665);
        QTest::newRow("not null") << 11 << QString() << qint64(335544347);
    }
    void serverRefusalKeepsTheRecordInEdit()
    {
        QFETCH(int, id);
        QFETCH(QString, nome);
        QFETCH(qint64, code);
        auto ds = makeArticoli();
        ds->open();
        ds->append();
        ds->fieldByName("ID").setValue(id);
        ds->fieldByName("NOME").setAsString(nome);
        try {
            ds->post();
            QFAIL("posted");
        } catch (const DbError &e) {
            QVERIFY2(e.hasCode(code), qPrintable(e.text()));
        }
        QCOMPARE(ds->state(), DataSetState::Insert);
        QCOMPARE(ds->fieldByName("ID").asInteger(), qint64(id));
        ds->cancel();
        QCOMPARE(ds->recordCount(), 5); // cancel of an insert leaves nothing
    }

    // Two desktops edit the same record: the second to post meets the first's lock and keeps its
    // edit; once the first has saved, the second's post takes the saved change into the fields it
    // did not touch and asks to look first, and its next post keeps both changes.
    void sameRecordEditedOnTwoDesktops()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->edit();
        ds->fieldByName("PREZZO").setAsString("9,99");

        // A second attachment to the same file plays the other desktop.
        Attachment other;
        other.open(att->database(), params());
        Transaction otr(other);
        // otr stays uncommitted, so row 1 is locked and the first post below meets a lock
        // conflict.
        exec(otr, "UPDATE articoli SET nome = 'Rinominato' WHERE id = 1");
        try {
            ds->post();
            QFAIL("posted over a record held by another desktop");
        } catch (const DbError &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
        QCOMPARE(ds->state(), DataSetState::Edit);
        QCOMPARE(ds->fieldByName("PREZZO").asString(), QString("9,99"));

        // Once the change is committed, post no longer meets a lock; it reports
        // ChangedElsewhereMessage, takes the new NOME into the fields and keeps the typed PREZZO.
        otr.commit();
        try {
            ds->post();
            QFAIL("posted without showing the other desktop's change");
        } catch (const DbError &e) {
            QCOMPARE(e.text(), DataSet::ChangedElsewhereMessage);
        }
        QCOMPARE(ds->state(), DataSetState::Edit);
        QCOMPARE(ds->fieldByName("NOME").asString(), QString("Rinominato"));
        QCOMPARE(ds->fieldByName("PREZZO").asString(), QString("9,99"));
        ds->post();
        trn->commit();
        // A new transaction on the other attachment sees what trn committed; the server
        // concatenates the price with a dot, giving "9.99".
        Transaction check(other);
        QCOMPARE(selectValue(check, "SELECT nome || ' ' || prezzo FROM articoli WHERE id = 1").toString(),
                 QString("Rinominato 9.99"));
    }

    // A value set in OnNewRecord does not make the record modified; only a value set after append
    // does.
    void newRecordIsNotModifiedUntilTyped()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->OnNewRecord = [](DataSet &d) { d.fieldByName("ID").setValue(99); };
        ds->append();
        QVERIFY(!ds->modified());
        ds->fieldByName("NOME").setValue("x");
        QVERIFY(ds->modified());
        ds->cancel();
    }

    // next() while editing posts the change, and first() after an append with nothing typed drops
    // the empty record, so the count stays 5.
    void movingWhileEditingPostsOrCancels()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->edit();
        ds->fieldByName("NOME").setValue("Spostato");
        ds->next();
        QCOMPARE(ds->state(), DataSetState::Browse);
        QCOMPARE(selectValue(*trn, "SELECT nome FROM articoli WHERE id = 1").toString(), QString("Spostato"));
        ds->append(); // untouched new record: moving away drops it
        ds->first();
        QCOMPARE(ds->recordCount(), 5);
    }

    // recNo counts from zero, so record 3 is id 4, the row changed below through the same
    // transaction that the refresh reads with.
    void refreshKeepsThePositionAndSeesNewData()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->setRecNo(3);
        exec(*trn, "UPDATE articoli SET nome = 'Fuori' WHERE id = 4");
        ds->refresh();
        QCOMPARE(ds->recNo(), 3);
        QCOMPARE(ds->fieldByName("NOME").asString(), QString("Fuori"));
    }

    void refreshComesBackToTheSameRecord()
    {
        auto ds = makeArticoli();
        ds->open();
        // A new record posted at the end sorts first once re-read: the refresh follows its key.
        ds->append();
        ds->fieldByName("ID").setValue(0);
        ds->fieldByName("NOME").setValue("Nuovo");
        ds->fieldByName("CAT").setValue("A");
        ds->post();
        // Six rows now, the new one last at index 5; ORDER BY a.id puts id 0 first after the
        // refresh, so it is found at index 0.
        QCOMPARE(ds->recNo(), 5);
        ds->refresh();
        QCOMPARE(ds->recNo(), 0);
        QCOMPARE(ds->fieldByName("NOME").asString(), QString("Nuovo"));
        // A record deleted elsewhere: its neighbour takes its place.
        QVERIFY(ds->locate("ID", 3));
        exec(*trn, "DELETE FROM articoli WHERE id = 3");
        ds->refresh();
        QCOMPARE(ds->fieldByName("ID").asInteger(), 4);
        // The last record gone: the new last one.
        ds->last();
        exec(*trn, "DELETE FROM articoli WHERE id = 5");
        ds->refresh();
        QCOMPARE(ds->fieldByName("ID").asInteger(), 4);
    }

    // setSelectLine returns true only when the line text changes, and only then is the statement
    // reopened, which openCount shows. Category A keeps ids 1, 3 and 5, which gives 3 rows.
    void changedLineReopensUnchangedDoesNot()
    {
        auto ds = makeArticoli();
        ds->open();
        const int opens = ds->openCount();
        QVERIFY(!ds->setSelectLine(2, " WHERE cat = cat"));
        QCOMPARE(ds->openCount(), opens);
        QVERIFY(ds->setSelectLine(2, " WHERE cat = " + quoted("A")));
        QCOMPARE(ds->openCount(), opens + 1);
        QCOMPARE(ds->recordCount(), 3);
        QVERIFY(!ds->setSelectLine(2, " WHERE cat = " + quoted("A")));
        QCOMPARE(ds->openCount(), opens + 1);
        // an apostrophe in a spliced value cannot change the statement
        QVERIFY(ds->setSelectLine(2, " WHERE cat = " + quoted("A' OR 'x'='x")));
        QCOMPARE(ds->recordCount(), 0);
    }

    // With the third argument true, "TUORLO D'UOVO" finds the stored "Tuorlo d'uovo", and the
    // fourth argument lets a leading part match; without the third argument the lower-case part is
    // not found.
    void apostropheIsStoredAndFound()
    {
        auto ds = makeArticoli();
        ds->open();
        ds->append();
        ds->fieldByName("ID").setValue(20);
        ds->fieldByName("NOME").setValue("Tuorlo d'uovo");
        ds->fieldByName("CAT").setValue("B");
        ds->post();
        ds->refresh();
        QVERIFY(ds->locate("NOME", "TUORLO D'UOVO", true));
        QCOMPARE(ds->fieldByName("ID").asInteger(), 20);
        QVERIFY(ds->locate("NOME", "tuorlo d", true, true));
        QVERIFY(!ds->locate("NOME", "tuorlo d", false, true));
    }

    // :ART takes the master's current ID. Article 1 has 2 rows, article 2 one row with qta 30, and
    // article 3 none; each move to a new key reopens the detail once, giving opens + 2.
    void detailFollowsTheMaster()
    {
        auto master = makeArticoli();
        DataSet detail(*trn, "tabRighe");
        detail.SelectSQL = {"SELECT id, art_id, qta FROM righe WHERE art_id = :ART", "ORDER BY id"};
        detail.setMaster(master.get(), {{"ART", "ID"}});
        master->open();
        detail.open();
        QCOMPARE(detail.recordCount(), 2);
        const int opens = detail.openCount();
        master->next();
        QCOMPARE(detail.recordCount(), 1);
        QCOMPARE(detail.fieldByName("QTA").asDecimal(), Decimal(30));
        master->next();
        QCOMPARE(detail.recordCount(), 0);
        QCOMPARE(detail.openCount(), opens + 2);
        master->refresh(); // same master record: the detail re-reads only if the key changed
        QCOMPARE(detail.openCount(), opens + 2);
    }

    // DOPPIO is PREZZO times 2. Record 1 is id 2 with prezzo 3, so DOPPIO is 6; setting PREZZO to
    // 5 while editing recalculates it to 10 at once.
    void calculatedFields()
    {
        auto ds = makeArticoli();
        ds->addCalculatedField("DOPPIO", FieldType::Decimal);
        ds->OnCalcFields = [](DataSet &d) {
            d.fieldByName("DOPPIO").setValue(QVariant::fromValue(d.fieldByName("PREZZO").asDecimal() * Decimal(2)));
        };
        ds->open();
        ds->setRecNo(1);
        QCOMPARE(ds->fieldByName("DOPPIO").asDecimal(), Decimal(6));
        ds->edit();
        ds->fieldByName("PREZZO").setValue(5);
        QCOMPARE(ds->fieldByName("DOPPIO").asDecimal(), Decimal(10));
        ds->post(); // the calculated column is not written
        QCOMPARE(selectValue(*trn, "SELECT prezzo FROM articoli WHERE id = 2").value<Decimal>(), Decimal(5));
    }

    // While controls are disabled, moves send no currentChanged; enableControls sends one
    // contentReset and one currentChanged, however many moves there were.
    void suspendedDisplaySendsNothingUntilResumed()
    {
        auto ds = makeArticoli();
        ds->open();
        QSignalSpy moved(ds.get(), &DataSet::currentChanged);
        QSignalSpy reset(ds.get(), &DataSet::contentReset);
        ds->disableControls();
        ds->next();
        ds->next();
        QCOMPARE(moved.count(), 0);
        ds->enableControls();
        QCOMPARE(reset.count(), 1);
        QCOMPARE(moved.count(), 1);
    }

    // A comma in the format means thousands, shown as a dot, and the point means decimals, shown
    // as a comma. Halves round away from zero (3.25 gives 3,3 and -2.125 gives -2,13), "%" is
    // printed as it is without scaling, and a result of zero has no minus sign.
    void italianFormats_data()
    {
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("format");
        QTest::addColumn<QString>("text");
        QTest::newRow("thousands and two places") << "1234.56" << "#,##0.00" << "1.234,56";
        QTest::newRow("millions") << "1234567.5" << "#,##0.00" << "1.234.567,50";
        QTest::newRow("negative") << "-1234.5" << "#,##0.00" << "-1.234,50";
        QTest::newRow("small") << "0.5" << "#,##0.00" << "0,50";
        QTest::newRow("percent is literal") << "12.5" << "##0.00%" << "12,50%";
        QTest::newRow("optional places") << "1234.5" << "#,##0.###" << "1.234,5";
        QTest::newRow("optional places all, half away from zero") << "1.2345" << "#,##0.###" << "1,235";
        QTest::newRow("integer shown without comma") << "7" << "#,##0.###" << "7";
        QTest::newRow("one place, half away from zero") << "3.25" << "0.0" << "3,3";
        QTest::newRow("one place up") << "3.35" << "0.0" << "3,4";
        QTest::newRow("a share of the batch") << "78.125" << "##0.00%" << "78,13%";
        QTest::newRow("negative half away from zero") << "-2.125" << "#,##0.00" << "-2,13";
        QTest::newRow("edit format") << "1234.5" << "0.00" << "1234,50";
        QTest::newRow("rounded to zero is not negative") << "-0.001" << "0.00" << "0,00";
    }
    void italianFormats()
    {
        QFETCH(QString, value);
        QFETCH(QString, format);
        QFETCH(QString, text);
        QCOMPARE(formatNumber(*Decimal::parse(value), format), text);
    }
    // Dates are shown as dd/mm/yyyy. Parsing takes one-digit day and month, reads the two-digit
    // year 26 as 2026, and gives an invalid QDate for a day that does not exist.
    void dates()
    {
        QCOMPARE(formatDate(QDate(2026, 3, 5)), QString("05/03/2026"));
        QCOMPARE(parseDate("5/3/2026"), QDate(2026, 3, 5));
        QCOMPARE(parseDate("05/03/26"), QDate(2026, 3, 5));
        QVERIFY(!parseDate("31/02/2026").isValid());
    }
};

// A QCoreApplication without a GUI runs the slots; the moc include is needed because the class
// with Q_OBJECT is declared in this .cpp file.
QTEST_GUILESS_MAIN(TstDataSet)
#include "tst_dataset.moc"
