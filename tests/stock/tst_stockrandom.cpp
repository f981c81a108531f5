// A few hundred random movements of several articles, changed at random afterwards, and every stock
// figure the database computes compared with a plain model kept here: the stock rule (loads add,
// everything else subtracts) and the allocation of consumption to lots, oldest first, where a
// consumption draws only on the lots that arrived before it and rows without a positive quantity
// take no part. Checked in the writing transaction before saving and by another desktop after.
#include "StockModel.h"

#include <QRandomGenerator>

using namespace stockmodel;

namespace {
constexpr int kArticles = 4;
} // namespace

class TstStockRandom : public QObject {
    Q_OBJECT

private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void figuresMatchTheModel_data()
    {
        QTest::addColumn<quint32>("seed");
        QTest::newRow("seed 1") << 1u;
        QTest::newRow("seed 2") << 2u;
        QTest::newRow("seed 3") << 3u;
    }

    void figuresMatchTheModel()
    {
        QFETCH(quint32, seed);
        QRandomGenerator rng(seed);
        StockDb s;
        Model m;
        for (int a = 1; a <= kArticles; ++a)
            s.article(a);

        auto randomDate = [&] { return QDate(2023, 11, 15).addDays(rng.bounded(120)); };
        auto randomQty = [&]() -> Cents {
            const int r = rng.bounded(100);
            if (r < 3)
                return 0;
            if (r < 6)
                return -Cents(rng.bounded(1, 500));
            return Cents(rng.bounded(1, 2000));
        };
        auto addRow = [&](int id, int doc) {
            const Row r{doc, 1 + int(rng.bounded(kArticles)), randomQty()};
            db::exec(s.tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, ?, ?, 0)",
                     {id, doc, r.art, QVariant::fromValue(db::Decimal::fromRaw(r.qty * 100)),
                      QVariant::fromValue(db::Decimal::fromRaw(r.qty * 100))});
            m.rows[id] = r;
        };

        // A few hundred movements: loads a little bigger than uses so that stock comes and goes.
        int rowId = 0;
        for (int doc = 1; doc <= 150; ++doc) {
            const int k = rng.bounded(100);
            const char kind = k < 40 ? 'C' : k < 80 ? 'P' : 'S';
            const Doc d{kind, randomDate()};
            s.document(doc, kind == 'C' ? "C" : kind == 'P' ? "P" : "S", d.date);
            m.docs[doc] = d;
            const int n = 1 + rng.bounded(3);
            for (int i = 0; i < n; ++i)
                addRow(++rowId, doc);
        }
        checkStock(s, s.tr, m, kArticles, "posted");
        s.tr.commitRetaining();

        auto other = s.openOther();
        db::Transaction otr(*other);
        checkStock(s, otr, m, kArticles, "saved, other desktop");
        otr.commit();

        // Changes of every kind the program makes.
        for (int step = 0; step < 60; ++step) {
            const int what = rng.bounded(7);
            auto anyRow = [&] { auto it = m.rows.begin(); std::advance(it, rng.bounded(int(m.rows.size()))); return it->first; };
            auto anyDoc = [&] { auto it = m.docs.begin(); std::advance(it, rng.bounded(int(m.docs.size()))); return it->first; };
            if (what == 0 && !m.docs.empty()) { // a document moved to another date
                const int doc = anyDoc();
                m.docs[doc].date = randomDate();
                db::exec(s.tr, "UPDATE documenti SET data = ? WHERE id = ?", {m.docs[doc].date, doc});
            } else if (what == 1 && m.docs.size() > 10) { // a document deleted with its rows
                const int doc = anyDoc();
                db::exec(s.tr, "DELETE FROM documenti WHERE id = ?", {doc});
                m.docs.erase(doc);
                for (auto it = m.rows.begin(); it != m.rows.end();)
                    it = it->second.doc == doc ? m.rows.erase(it) : std::next(it);
            } else if (what == 2 && m.rows.size() > 10) { // a row deleted
                const int id = anyRow();
                db::exec(s.tr, "DELETE FROM righe WHERE id = ?", {id});
                m.rows.erase(id);
            } else if (what == 3 && !m.rows.empty()) { // a row's article changed
                const int id = anyRow();
                m.rows[id].art = 1 + int(rng.bounded(kArticles));
                db::exec(s.tr, "UPDATE righe SET art_id = ? WHERE id = ?", {m.rows[id].art, id});
            } else if (what == 4 && !m.rows.empty()) { // a row's quantity changed
                const int id = anyRow();
                m.rows[id].qty = randomQty();
                const auto q = QVariant::fromValue(db::Decimal::fromRaw(m.rows[id].qty * 100));
                db::exec(s.tr, "UPDATE righe SET quantita = ?, qta_uso = ? WHERE id = ?", {q, q, id});
            } else if (what == 5 && !m.docs.empty()) { // a document's kind changed
                const int doc = anyDoc();
                const char kinds[] = {'C', 'P', 'S'};
                m.docs[doc].kind = kinds[rng.bounded(3)];
                db::exec(s.tr, "UPDATE documenti SET genere = ? WHERE id = ?", {QString(QLatin1Char(m.docs[doc].kind)), doc});
            } else if (!m.docs.empty()) { // a row added to an existing document
                addRow(++rowId, anyDoc());
            }
            // The last changes are saved without being read first: the save brings the figures up to date.
            if (step % 20 == 9)
                checkStock(s, s.tr, m, kArticles, "changed, not saved");
        }
        s.tr.commitRetaining();
        db::Transaction otr2(*other);
        checkStock(s, otr2, m, kArticles, "changed and saved, other desktop");
        // The save folded every change into the kept figures.
        QCOMPARE(db::selectValue(otr2, "SELECT COUNT(*) FROM saldi_delta").toInt(), 0);
        otr2.commit();
    }
};

QTEST_GUILESS_MAIN(TstStockRandom)
#include "tst_stockrandom.moc"
