// Two desktops working on the same articles at the same time, as a shop and a laboratory do: each
// posts, changes and deletes its own documents and rows in its open transaction and saves or
// cancels now and then. Nobody may be refused for touching the same articles, and after every step
// each desktop's figures must be those of the saved rows plus its own unsaved ones, and a third
// desktop's those of the saved rows alone. The desktops reach the database through a real Firebird
// server on loopback.
#include "FirebirdServer.h"
#include "StockModel.h"

#include <QRandomGenerator>
#include <set>

using namespace stockmodel;

namespace {

constexpr int kArticles = 3;

// One desktop: its transaction and the documents and rows it owns, as it sees them now.
struct Desktop {
    std::unique_ptr<db::Attachment> att;
    std::unique_ptr<db::Transaction> tr;
    std::map<int, Doc> docs;
    std::map<int, Row> rows;
    int nextDoc = 0;
    int nextRow = 0;
};

// The saved state with the desktop's own documents and rows as it sees them.
Model viewOf(const Model &saved, const Desktop &d, const std::set<int> &ownDocs, const std::set<int> &ownRows)
{
    Model m = saved;
    for (int doc : ownDocs)
        m.docs.erase(doc);
    for (int row : ownRows)
        m.rows.erase(row);
    for (const auto &[id, doc] : d.docs)
        m.docs[id] = doc;
    for (const auto &[id, row] : d.rows)
        m.rows[id] = row;
    return m;
}

} // namespace

class TstStockDesktops : public QObject {
    Q_OBJECT
    FirebirdServer server;

private slots:
    void initTestCase() { server.start(); }
    void cleanupTestCase()
    {
        db::engine::shutdown();
        server.stop();
    }

    void bothDesktopsWorkAndSeeTheRightFigures_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 7") << 7u;
        QTest::newRow("seed 8") << 8u;
    }

    void bothDesktopsWorkAndSeeTheRightFigures()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        StockDb s(server.prefix());
        for (int a = 1; a <= kArticles; ++a)
            s.article(a);
        s.tr.commitRetaining();

        Desktop desk[2];
        for (int i = 0; i < 2; ++i) {
            desk[i].att = s.openOther();
            desk[i].tr = std::make_unique<db::Transaction>(*desk[i].att);
            desk[i].tr->start();
            desk[i].nextDoc = 1000 * (i + 1);
            desk[i].nextRow = 1000 * (i + 1);
        }
        Model saved;
        // What each desktop owns, saved or not: ids below 2000 are the first desktop's.
        auto owns = [](int i, int id) { return (id < 2000) == (i == 0); };
        auto ownIds = [&](int i, const auto &map) {
            std::set<int> ids;
            for (const auto &[id, x] : map)
                if (owns(i, id))
                    ids.insert(id);
            return ids;
        };
        auto view = [&](int i) {
            std::set<int> docs = ownIds(i, saved.docs), rows = ownIds(i, saved.rows);
            return viewOf(saved, desk[i], docs, rows);
        };

        auto randomDate = [&] { return QDate(2024, 1, 10).addDays(rng.bounded(90)); };
        auto randomQty = [&]() -> Cents { return rng.bounded(100) < 5 ? 0 : Cents(rng.bounded(1, 1500)); };
        auto exec = [&](int i, const char *sql, const QVariantList &params) {
            try {
                db::exec(*desk[i].tr, sql, params);
            } catch (const db::DbError &e) {
                QFAIL(qPrintable(QStringLiteral("desktop %1 refused: %2").arg(i + 1).arg(e.text())));
            }
        };
        auto qty = [](Cents c) { return QVariant::fromValue(db::Decimal::fromRaw(c * 100)); };

        for (int step = 0; step < 160; ++step) {
            const int i = rng.bounded(2);
            Desktop &d = desk[i];
            const int what = rng.bounded(100);
            if (what < 12 || d.docs.empty()) { // a new document
                const char kinds[] = {'C', 'C', 'P', 'S'};
                const Doc doc{kinds[rng.bounded(4)], randomDate()};
                const int id = ++d.nextDoc;
                exec(i, "INSERT INTO documenti (id, genere, data) VALUES (?, ?, ?)",
                     {id, QString(QLatin1Char(doc.kind)), doc.date});
                d.docs[id] = doc;
            } else if (what < 55) { // a row on one of its documents
                auto it = d.docs.begin();
                std::advance(it, rng.bounded(int(d.docs.size())));
                const Row r{it->first, 1 + int(rng.bounded(kArticles)), randomQty()};
                const int id = ++d.nextRow;
                exec(i, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, ?, ?, 0)",
                     {id, r.doc, r.art, qty(r.qty), qty(r.qty)});
                d.rows[id] = r;
            } else if (what < 68 && !d.rows.empty()) { // a row's quantity or article changed
                auto it = d.rows.begin();
                std::advance(it, rng.bounded(int(d.rows.size())));
                if (rng.bounded(2)) {
                    it->second.qty = randomQty();
                    exec(i, "UPDATE righe SET quantita = ?, qta_uso = ? WHERE id = ?", {qty(it->second.qty), qty(it->second.qty), it->first});
                } else {
                    it->second.art = 1 + int(rng.bounded(kArticles));
                    exec(i, "UPDATE righe SET art_id = ? WHERE id = ?", {it->second.art, it->first});
                }
            } else if (what < 74 && !d.rows.empty()) { // a row deleted
                auto it = d.rows.begin();
                std::advance(it, rng.bounded(int(d.rows.size())));
                exec(i, "DELETE FROM righe WHERE id = ?", {it->first});
                d.rows.erase(it);
            } else if (what < 80) { // a document moved to another date
                auto it = d.docs.begin();
                std::advance(it, rng.bounded(int(d.docs.size())));
                it->second.date = randomDate();
                exec(i, "UPDATE documenti SET data = ? WHERE id = ?", {it->second.date, it->first});
            } else if (what < 83 && d.docs.size() > 3) { // a document deleted with its rows
                auto it = d.docs.begin();
                std::advance(it, rng.bounded(int(d.docs.size())));
                exec(i, "DELETE FROM documenti WHERE id = ?", {it->first});
                for (auto r = d.rows.begin(); r != d.rows.end();)
                    r = r->second.doc == it->first ? d.rows.erase(r) : std::next(r);
                d.docs.erase(it);
            } else if (what < 95) { // Save
                d.tr->commitRetaining();
                for (int id : ownIds(i, saved.docs))
                    saved.docs.erase(id);
                for (int id : ownIds(i, saved.rows))
                    saved.rows.erase(id);
                for (const auto &[id, doc] : d.docs)
                    saved.docs[id] = doc;
                for (const auto &[id, row] : d.rows)
                    saved.rows[id] = row;
            } else { // Cancel: back to what it saved
                d.tr->rollbackRetaining();
                d.docs.clear();
                d.rows.clear();
                for (const auto &[id, doc] : saved.docs)
                    if (owns(i, id))
                        d.docs[id] = doc;
                for (const auto &[id, row] : saved.rows)
                    if (owns(i, id))
                        d.rows[id] = row;
            }
            if (QTest::currentTestFailed())
                return;
            if (step % 16 == 15) {
                const QByteArray when = "step " + QByteArray::number(step);
                checkStock(s, *desk[0].tr, view(0), kArticles, (when + ", first desktop").constData());
                checkStock(s, *desk[1].tr, view(1), kArticles, (when + ", second desktop").constData());
                auto thirdDesk = s.openOther();
                db::Transaction third(*thirdDesk);
                checkStock(s, third, saved, kArticles, (when + ", a third desktop").constData());
                if (QTest::currentTestFailed())
                    return;
            }
        }

        // Both save: a third desktop reads everything, folded into the kept figures by the saves.
        for (int i = 0; i < 2; ++i) {
            desk[i].tr->commit();
            for (const auto &[id, doc] : desk[i].docs)
                saved.docs[id] = doc;
            for (const auto &[id, row] : desk[i].rows)
                saved.rows[id] = row;
        }
        auto thirdDesk = s.openOther();
        db::Transaction third(*thirdDesk);
        checkStock(s, third, saved, kArticles, "both saved, a third desktop");
        QCOMPARE(db::selectValue(third, "SELECT COUNT(*) FROM saldi_delta").toInt(), 0);
    }
};

QTEST_GUILESS_MAIN(TstStockDesktops)
#include "tst_stockdesktops.moc"
