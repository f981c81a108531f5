// Two desktops sharing one database through a real Firebird server on loopback, as a shop and a
// laboratory do: keys taken in turns, movements saved on one and seen on the other after Refresh,
// the same document changed on both without losing either change.
#include "FirebirdServer.h"
#include "app/ProgramContext.h"
#include "data/KeyGenerator.h"
#include "stock/frmCarico.h"

#include <QAction>
#include <QSet>
#include <QToolButton>

namespace {

// Another desktop: its own connection through the server and its open transaction.
struct OtherDesktop {
    OtherDesktop(const QString &via, const QString &file)
    {
        att.open(via + file, TdmGenerale::connectParams());
        tr.start();
    }
    db::Attachment att;
    db::Transaction tr{att};
};

TfrmCarico *openLoads(ProgramContext &ctx)
{
    ctx.frm->Caricomagazzino1->trigger();
    return qobject_cast<TfrmCarico *>(ctx.frm->GetMDIForm(QStringLiteral("frmCarico")));
}

} // namespace

class TestDuePostazioni : public QObject {
    Q_OBJECT
    FirebirdServer server;

private slots:
    void initTestCase() { server.start(); }
    void cleanupTestCase()
    {
        db::engine::shutdown();
        server.stop();
    }

    // Two desktops take 10,000 document keys in turns: every key once, one after the other.
    void keysTakenInTurnsNeverRepeat()
    {
        TestDatabase files;
        db::Attachment a, b;
        a.open(server.prefix() + files.file(), TdmGenerale::connectParams());
        b.open(server.prefix() + files.file(), TdmGenerale::connectParams());
        db::Transaction ta(a), tb(b);
        const qint64 before = db::selectValue(ta, "SELECT COALESCE(documenti, 0) FROM keygen").toLongLong();
        ta.commit();
        QSet<qint64> keys;
        auto never = [] { return false; };
        for (int i = 0; i < 10000; ++i)
            keys.insert(takeNewKey(i % 2 ? tb : ta, QStringLiteral("DOCUMENTI"), never));
        QCOMPARE(keys.size(), 10000);
        QCOMPARE(*std::min_element(keys.begin(), keys.end()), before + 1);
        QCOMPARE(*std::max_element(keys.begin(), keys.end()), before + 10000);
        db::Transaction check(a);
        QCOMPARE(db::selectValue(check, "SELECT documenti FROM keygen").toLongLong(), before + 10000);
    }

    // A load saved on the other desktop appears on this one at Refresh, with its row and the
    // stock it brings; before the other saves, nothing of it shows.
    void savedMovementsAppearAfterRefresh()
    {
        ProgramContext ctx(true, server.prefix());
        TfrmCarico *w = openLoads(ctx);
        QVERIFY(w);
        db::DataSet *doc = dmGenerale->tabDoc;
        const int before = doc->recordCount();
        const QString dispo = QStringLiteral("SELECT qta_dispo FROM disponibilita WHERE art_id = 1");
        const db::Decimal stock = db::selectValue(dmGenerale->ta1, dispo).value<db::Decimal>();

        OtherDesktop other(server.prefix(), ctx.database.file());
        db::exec(other.tr, "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) "
                           "VALUES (9901, 'C', CURRENT_DATE, 'ALTRA-1', 'DDT', 1)");
        db::exec(other.tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (99011, 9901, 1, 25, 25, 0)");
        ctx.frm->sbRefreshClick();
        QVERIFY(!doc->locate(QStringLiteral("ID"), 9901));

        other.tr.commit();
        ctx.frm->sbRefreshClick();
        QCOMPARE(doc->recordCount(), before + 1);
        QVERIFY(doc->locate(QStringLiteral("ID"), 9901));
        QCOMPARE(doc->fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("ALTRA-1"));
        QCOMPARE(dmGenerale->tabRighe->recordCount(), 1);
        QCOMPARE(dmGenerale->tabRighe->fieldByName(QStringLiteral("QTA_USO")).asDecimal(), *db::Decimal::parse(QStringLiteral("25")));
        QCOMPARE(db::selectValue(dmGenerale->ta1, dispo).value<db::Decimal>(), stock + *db::Decimal::parse(QStringLiteral("25")));
        ctx.prompter.verifyDone();
    }

    // Both desktops change the same load: the one that saves second meets the first's lock and keeps
    // its change pending; once the first has saved, its Save shows the first's change beside its
    // own and asks to look, and the next Save stores both.
    void sameDocumentChangedOnBoth()
    {
        ProgramContext ctx(true, server.prefix());
        TfrmCarico *w = openLoads(ctx);
        QVERIFY(w);
        db::DataSet *doc = dmGenerale->tabDoc;
        const qint64 id = doc->fieldByName(QStringLiteral("ID")).asInteger();
        const qint64 supplier = doc->fieldByName(QStringLiteral("ANAGR_ID")).asInteger();
        const qint64 otherSupplier = db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT MIN(id) FROM anagrafica WHERE id <> %1").arg(supplier)).toLongLong();
        QVERIFY(otherSupplier > 0);

        OtherDesktop other(server.prefix(), ctx.database.file());
        db::exec(other.tr, QStringLiteral("UPDATE documenti SET anagr_id = %1 WHERE id = %2").arg(otherSupplier).arg(id));

        doc->edit();
        doc->fieldByName(QStringLiteral("NUMERO")).setAsString(QStringLiteral("N-2"));
        ctx.prompter.expectError(QStringLiteral("update conflicts with concurrent update"));
        QVERIFY(!ctx.frm->sbCommitClick());
        ctx.prompter.verifyDone();
        QCOMPARE(doc->state(), db::DataSetState::Edit);
        QCOMPARE(doc->fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("N-2"));
        QVERIFY(ctx.frm->sbCommit->isEnabled());

        other.tr.commit();
        ctx.prompter.expectError(db::DataSet::ChangedElsewhereMessage);
        QVERIFY(!ctx.frm->sbCommitClick());
        ctx.prompter.verifyDone();
        QCOMPARE(doc->fieldByName(QStringLiteral("ANAGR_ID")).asInteger(), otherSupplier);
        QCOMPARE(doc->fieldByName(QStringLiteral("NUMERO")).asString(), QStringLiteral("N-2"));

        QVERIFY(ctx.frm->sbCommitClick());
        ctx.prompter.verifyDone();
        QCOMPARE(ctx.otherSees(QStringLiteral("SELECT numero || ' ' || anagr_id FROM documenti WHERE id = %1").arg(id)).toString(),
                 QStringLiteral("N-2 %1").arg(otherSupplier));
    }
};

QTEST_MAIN(TestDuePostazioni)
#include "tst_duepostazioni.moc"
