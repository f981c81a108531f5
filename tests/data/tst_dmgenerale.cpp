// The data module's shared rules on a real database: keys from the counters (also with a second
// desktop holding the counter row), pending changes, assign-only-when-different, the shared lists
// and the domain datasets.
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "data/KeyGenerator.h"
#include "data/dmGenerale.h"

#include <QSet>
#include <QSignalSpy>
#include <QTest>
#include <thread>

namespace {
// Reads one counter column of the single keygen row through the given transaction, so the value is
// what that transaction can see. The name is spliced into the statement as a column name, so it
// must be one of keygen's columns.
qint64 counter(db::Transaction &tr, const QString &name)
{
    return db::selectValue(tr, QString("SELECT %1 FROM keygen").arg(name)).toLongLong();
}
} // namespace

// Each test gets a fresh database, a data module opened on it and a small documents dataset whose
// new records draw their key from the DOCUMENTI counter.
class TstDmGenerale : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> database;
    std::unique_ptr<TdmGenerale> dm;
    // Works through dm->ta1, so it must be destroyed before dm.
    std::unique_ptr<db::DataSet> docs;

private slots:
    void init()
    {
        // Both configured folders point at this test's database folder before the data module is
        // created and opened.
        database = std::make_unique<TestDatabase>();
        AppConfig().ProgramFolder = database->folder();
        AppConfig().DBPath = database->folder();
        dm = std::make_unique<TdmGenerale>();
        dm->OpenDatabase();
        docs = std::make_unique<db::DataSet>(dm->ta1, "tabDocProva");
        docs->SelectSQL = {"SELECT id, genere, data FROM documenti ORDER BY id"};
        docs->setTable("documenti", {"ID"});
        // Every append runs this hook. It takes the next DOCUMENTI key and presets GENERE to "C",
        // so the key tests need no code of their own to draw keys.
        docs->OnNewRecord = [this](db::DataSet &ds) {
            dm->GetNewKey(ds, "ID", "DOCUMENTI");
            ds.fieldByName("GENERE").setValue("C");
        };
        docs->open();
    }
    void cleanup()
    {
        // The reverse order of creation: docs uses dm's transaction, and dm uses the database.
        docs.reset();
        dm.reset();
        database.reset();
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    void keysAreConsecutiveAndOnlyTheirCounterMoves()
    {
        // A second connection with its own transaction plays another desktop; it sees only what dm
        // has committed.
        db::Attachment other;
        other.open(database->file(), TdmGenerale::connectParams());
        db::Transaction otr(other);
        // Three other counters are read first, to prove below that drawing a document key moves no
        // other counter.
        const qint64 art = counter(otr, "ARTICOLI"), righe = counter(otr, "RIGHE"), anag = counter(otr, "ANAGRAFICA");
        const qint64 before = counter(otr, "DOCUMENTI");
        // The append fires OnNewRecord, which draws a key at once, before any post.
        docs->append();
        const qint64 first = docs->fieldByName("ID").asInteger();
        QCOMPARE(first, before + 1);
        docs->cancel(); // the key is gone for good: a gap
        docs->append();
        // The cancel did not give the key back: the second append gets before + 2, not before + 1.
        QCOMPARE(docs->fieldByName("ID").asInteger(), before + 2);
        docs->post();
        // committed at once, visible to another desktop before any Save
        QCOMPARE(counter(otr, "DOCUMENTI"), before + 2);
        // Only the DOCUMENTI counter moved.
        QCOMPARE(counter(otr, "ARTICOLI"), art);
        QCOMPARE(counter(otr, "RIGHE"), righe);
        QCOMPARE(counter(otr, "ANAGRAFICA"), anag);
        QCOMPARE(db::selectValue(otr, "SELECT COUNT(*) FROM documenti").toInt(), 0); // the record itself is not saved
    }

    void heldCounterAsksAndNoAbandonsTheInsertion()
    {
        db::Attachment other;
        other.open(database->file(), TdmGenerale::connectParams());
        db::Transaction hold(other);
        // A no-op update locks the keygen row in this open transaction, so dm cannot update the
        // counter until this transaction ends.
        db::exec(hold, "UPDATE keygen SET documenti = documenti"); // another desktop holds the row
        ScriptedPrompter p;
        // The scripted answer is "no", which must abandon the append instead of retrying again.
        p.expectAsk("Impossibile creare nuovo record! Premere si per riprovare, no per annullare!", false);
        QVERIFY_THROWS_EXCEPTION(db::Abort, docs->append());
        p.verifyDone();
        // After the abort the dataset is back in Browse with no half-made record.
        QCOMPARE(docs->state(), db::DataSetState::Browse);
        QCOMPARE(docs->recordCount(), 0);
        hold.rollback();
    }

    void yesTriesThreeMoreTimes()
    {
        db::Attachment other;
        other.open(database->file(), TdmGenerale::connectParams());
        db::Transaction hold(other);
        db::exec(hold, "UPDATE keygen SET documenti = documenti");
        int asked = 0;
        // The callback stands in for the question and always answers yes; on its second call it
        // releases the lock, so the retry after it succeeds and no third question comes.
        dm->AskKeyRetry = [&] {
            if (++asked == 2)
                hold.rollback(); // the other desktop lets go during the second round
            return true;
        };
        docs->append();
        QCOMPARE(asked, 2);
        // The append completed: the dataset is inserting with a positive key.
        QCOMPARE(docs->state(), db::DataSetState::Insert);
        QVERIFY(docs->fieldByName("ID").asInteger() > 0);
        docs->cancel();
    }

    void twoDesktopsNeverGetTheSameKey()
    {
        db::Attachment a, b;
        a.open(database->file(), TdmGenerale::connectParams());
        b.open(database->file(), TdmGenerale::connectParams());
        db::Transaction ta(a), tb(b);
        QSet<qint64> seen;
        // Always asks for another retry, so a key is never abandoned while the other connection
        // holds the row.
        auto always = [] { return true; };
        // First the two connections alternate, so each key is checked against every earlier one
        // from both sides.
        for (int i = 0; i < 1000; ++i) { // in turns
            const qint64 ka = takeNewKey(ta, "RIGHE", always);
            QVERIFY(!seen.contains(ka));
            seen << ka;
            const qint64 kb = takeNewKey(tb, "RIGHE", always);
            QVERIFY(!seen.contains(kb));
            seen << kb;
        }
        seen.clear();
        // at the same time, from two threads with their own connections
        std::vector<qint64> ka, kb;
        // Each thread writes only its own vector and uses only its own transaction; both vectors
        // are read only after both joins.
        std::thread t1([&] {
            for (int i = 0; i < 1000; ++i)
                ka.push_back(takeNewKey(ta, "RIGHE", always));
        });
        std::thread t2([&] {
            for (int i = 0; i < 1000; ++i)
                kb.push_back(takeNewKey(tb, "RIGHE", always));
        });
        t1.join();
        t2.join();
        for (qint64 k : ka)
            seen << k;
        for (qint64 k : kb)
            seen << k;
        // 2000 distinct keys out of 2000 draws: no key repeats, within a thread or across the two.
        QCOMPARE(seen.size(), 2000);
    }

    void assigningTheSameValueStartsNoEdit()
    {
        dm->tabCalorie->first();
        db::Field &grassi = dm->tabCalorie->fieldByName("GRASSI");
        // Writing back the value the field already holds must leave the dataset in Browse and
        // raise no pending-changes flag.
        TdmGenerale::AssignDecimal(grassi, grassi.asDecimal());
        QCOMPARE(dm->tabCalorie->state(), db::DataSetState::Browse);
        QVERIFY(!dm->PendingChanges);
        // A different value puts the dataset into Edit.
        TdmGenerale::AssignDecimal(grassi, db::Decimal(8));
        QCOMPARE(dm->tabCalorie->state(), db::DataSetState::Edit);
        QVERIFY(dm->PendingChanges); // the edit itself reports the change
        dm->tabCalorie->post();
        // Reading the value back through a single-row query works because calorie holds one row,
        // as the next test checks.
        QCOMPARE(db::selectValue(dm->ta1, "SELECT grassi FROM calorie").value<db::Decimal>(), db::Decimal(8));
    }

    void energyFactorsAreNeverAddedNorDeleted()
    {
        dm->tabCalorie->first();
        // Both removing and appending a row are refused with Abort, and the dataset stays in
        // Browse.
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->tabCalorie->remove());
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->tabCalorie->append());
        QCOMPARE(dm->tabCalorie->state(), db::DataSetState::Browse);
        QCOMPARE(dm->tabCalorie->recordCount(), 1);
        QCOMPARE(db::selectValue(dm->ta1, "SELECT COUNT(*) FROM calorie").toInt(), 1);
        QVERIFY(!dm->PendingChanges);
    }

    void announcesWhatTheMainWindowShows()
    {
        // Without any window: the start announces the settings row and the ready database, an edit
        // announces pending changes.
        TdmGenerale other;
        // The spies are attached before DataModuleCreate, so they catch the announcements made
        // while it starts.
        QSignalSpy company(&other, &TdmGenerale::companyDataRead);
        QSignalSpy ready(&other, &TdmGenerale::dataReady);
        QSignalSpy pending(&other, &TdmGenerale::changesPending);
        db::exec(dm->ta1, "UPDATE codici SET identificativo = 'Gelateria Prova', codice_cert = 'C-7'");
        // Committing with retaining makes the new settings row visible to the other module's
        // connection while ta1 stays open.
        dm->ta1.commitRetaining();
        other.DataModuleCreate();
        QCOMPARE(company.count(), 1);
        // The first argument of companyDataRead carries the identifier and the third carries the
        // certificate code.
        QCOMPARE(company.at(0).at(0).toString(), QString("Gelateria Prova"));
        QCOMPARE(company.at(0).at(2).toString(), QString("C-7"));
        QCOMPARE(ready.count(), 1);
        // Starting up announces no pending changes; only the later edit does, exactly once.
        QCOMPARE(pending.count(), 0);
        other.tabCalorie->first();
        TdmGenerale::AssignDecimal(other.tabCalorie->fieldByName("GRASSI"), db::Decimal(8));
        QCOMPARE(pending.count(), 1);
        QVERIFY(other.PendingChanges);
        // The edit is cancelled before closing, so nothing is left pending at close.
        other.tabCalorie->cancel();
        other.CloseDatabase();
    }

    void sharedListsOfferAllOnceAndFirst()
    {
        QVERIFY(dm->qCatIngrF->active());
        dm->qCatIngrF->first();
        // The filter lists start with a "<Tutti>" row whose category is empty, so they hold one
        // row more than the plain lists.
        QCOMPARE(dm->qCatIngrF->fieldByName("DESCRIZIONE").asString(), QString("<Tutti>"));
        QCOMPARE(dm->qCatIngrF->fieldByName("CATEGORIA").asString(), QString());
        QCOMPARE(dm->qCatIngrF->recordCount(), dm->qCatIngr->recordCount() + 1);
        QCOMPARE(dm->qCatRicF->recordCount(), dm->qCatRic->recordCount() + 1);
        QVERIFY(dm->qUnitaMis->locate("VALORE", "KG"));
        // The expected text on the test database.
        QCOMPARE(dm->DaiPreferiti(), QString("0 su 0"));
        db::exec(dm->ta1, "INSERT INTO categorie (categoria, descrizione, tipo) VALUES ('Z9', 'Nuova', 'I')");
        // A row inserted directly is not in the already opened list until AggiornaCategorie
        // reloads it.
        QVERIFY(!dm->qCatIngr->locate("CATEGORIA", "Z9"));
        dm->AggiornaCategorie();
        QVERIFY(dm->qCatIngr->locate("CATEGORIA", "Z9"));
    }

    void domainValuesFollowTheirDomain()
    {
        QVERIFY(dm->tabTDominio->locate("DOMINIO", "UNITA_MIS"));
        // tabDomini shows only the values of the domain that tabTDominio is on.
        const int units = dm->tabDomini->recordCount();
        QVERIFY(units > 0);
        dm->tabDomini->append();
        // A new value takes its domain from tabTDominio's current row, and the append alone sets
        // PendingChanges.
        QCOMPARE(dm->tabDomini->fieldByName("DOMINIO").asString(), QString("UNITA_MIS"));
        QVERIFY(dm->PendingChanges);
        dm->tabDomini->fieldByName("VALORE").setValue("QL");
        dm->tabDomini->fieldByName("DESC_IT").setValue("Quintali d'uva");
        dm->tabDomini->post();
        QVERIFY(dm->tabTDominio->locate("DOMINIO", "TIPI_DOC"));
        // After moving tabTDominio to another domain, the new UNITA_MIS value is no longer listed;
        // moving back shows it again.
        QVERIFY(!dm->tabDomini->locate("VALORE", "QL"));
        QVERIFY(dm->tabTDominio->locate("DOMINIO", "UNITA_MIS"));
        QCOMPARE(dm->tabDomini->recordCount(), units + 1);
        // The true flag lets the lower-case text find "Quintali d'uva".
        QVERIFY(dm->tabDomini->locate("DESC_IT", "quintali d'uva", true));
        // the same value again in the same domain is refused, in words, before the database would
        ScriptedPrompter p;
        p.expectInfo("Il valore \"QL\" esiste già nel dominio \"UNITA_MIS\"!");
        dm->tabDomini->append();
        dm->tabDomini->fieldByName("VALORE").setValue("QL");
        // The duplicate post is aborted after the message; the record stays in Insert so the user
        // can change the value or cancel it.
        QVERIFY_THROWS_EXCEPTION(db::Abort, dm->tabDomini->post());
        p.verifyDone();
        QCOMPARE(dm->tabDomini->state(), db::DataSetState::Insert);
        dm->tabDomini->cancel();
    }
};

QTEST_MAIN(TstDmGenerale)
#include "tst_dmgenerale.moc"
