#pragma once
// A plain model of the stock, kept beside the database in the tests that post random movements: the
// stock rule (loads add, everything else subtracts) and the allocation of consumption to lots,
// oldest first, where a consumption draws only on the lots that arrived before it and rows without
// a positive quantity take no part. checkStock compares every figure the database computes with it.
#include "StockFixture.h"

#include <QTest>
#include <algorithm>
#include <deque>
#include <map>

namespace stockmodel {

using Cents = qint64;

inline QString money(Cents c)
{
    const QString sign = c < 0 ? QStringLiteral("-") : QString();
    c = std::abs(c);
    return QStringLiteral("%1%2.%3").arg(sign).arg(c / 100).arg(c % 100, 2, 10, QLatin1Char('0'));
}

struct Doc {
    char kind;
    QDate date;
};
struct Row {
    int doc;
    int art;
    Cents qty;
};

// What the database should show, computed the simple way.
struct Model {
    std::map<int, Doc> docs;
    std::map<int, Row> rows;

    QString key(int id) const
    {
        const Doc &d = docs.at(rows.at(id).doc);
        return d.date.toString(Qt::ISODate) + (d.kind == 'C' ? QLatin1Char('0') : QLatin1Char('1'))
               + QString::number(id).rightJustified(20, QLatin1Char('0'));
    }
    bool isLoad(int id) const { return docs.at(rows.at(id).doc).kind == 'C'; }
    QDate date(int id) const { return docs.at(rows.at(id).doc).date; }

    // An article's rows in time order.
    std::vector<int> history(int art) const
    {
        std::vector<int> ids;
        for (const auto &[id, r] : rows)
            if (r.art == art)
                ids.push_back(id);
        std::sort(ids.begin(), ids.end(), [&](int a, int b) { return key(a) < key(b); });
        return ids;
    }

    Cents balanceUpTo(int art, const QString &k) const
    {
        Cents b = 0;
        for (int id : history(art))
            if (key(id) <= k)
                b += isLoad(id) ? rows.at(id).qty : -rows.at(id).qty;
        return b;
    }

    // The lots: a queue of loads with what is left of each; a consumption takes from the oldest.
    struct Allocation {
        std::map<int, std::vector<std::pair<int, Cents>>> byLoad, byUse;
        std::map<int, QDate> first, usedUp;
    };
    Allocation allocate(int art) const
    {
        Allocation a;
        std::deque<std::pair<int, Cents>> lots;
        for (int id : history(art)) {
            const Cents q = rows.at(id).qty;
            if (q <= 0)
                continue;
            if (isLoad(id)) {
                lots.push_back({id, q});
                continue;
            }
            Cents need = q;
            while (need > 0 && !lots.empty()) {
                auto &[load, left] = lots.front();
                const Cents take = std::min(need, left);
                a.byLoad[load].push_back({id, take});
                a.byUse[id].push_back({load, take});
                if (!a.first.count(load))
                    a.first[load] = date(id);
                need -= take;
                left -= take;
                if (left == 0) {
                    a.usedUp[load] = date(id);
                    lots.pop_front();
                }
            }
        }
        return a;
    }
};

inline QString pairs(const std::vector<std::pair<int, Cents>> &v)
{
    QStringList out;
    for (const auto &[id, q] : v)
        out << QStringLiteral("%1:%2").arg(id).arg(money(q));
    return out.join(QLatin1Char(' '));
}



// Every figure of articles 1..articles and of every row, read through tr, against the model.
// Check QTest::currentTestFailed() after the call.
inline void checkStock(StockDb &s, db::Transaction &tr, const Model &m, int articles, const char *when)
{
    const QString ctx = QString::fromLatin1(when);
    for (int art = 1; art <= articles; ++art) {
        Cents in = 0, out = 0;
        for (const auto &[id, r] : m.rows)
            if (r.art == art)
                (m.isLoad(id) ? in : out) += r.qty;
        const QString totals =
            StockDb::num(db::selectValue(tr, "SELECT carico FROM carico_scarico WHERE art_id = ?", {art})) + QLatin1Char(' ')
            + StockDb::num(db::selectValue(tr, "SELECT scarico FROM carico_scarico WHERE art_id = ?", {art})) + QLatin1Char(' ')
            + StockDb::num(db::selectValue(tr, "SELECT saldo FROM carico_scarico WHERE art_id = ?", {art})) + QLatin1Char(' ')
            + StockDb::num(db::selectValue(tr, "SELECT qta_dispo FROM disponibilita WHERE art_id = ?", {art}));
        QCOMPARE(totals, QStringLiteral("%1 %2 %3 %3").arg(money(in), money(out), money(in - out)));

        // The running balance after each movement, as the history and the register read it.
        db::Statement hist(tr, "SELECT r.id, r.saldo_id, (SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id)) "
                               "FROM righe r WHERE r.art_id = ? ORDER BY r.saldo_id");
        hist.setParam(0, art);
        auto rs = hist.open();
        std::vector<int> order;
        Cents running = 0;
        while (rs->next()) {
            const int id = rs->value(0).toInt();
            order.push_back(id);
            QVERIFY2(rs->value(1).toString() == m.key(id), qPrintable(ctx + QStringLiteral(" key of row %1").arg(id)));
            running += m.isLoad(id) ? m.rows.at(id).qty : -m.rows.at(id).qty;
            QVERIFY2(StockDb::num(rs->value(2)) == money(running),
                     qPrintable(ctx + QStringLiteral(" balance after row %1: %2, expected %3")
                                          .arg(id).arg(StockDb::num(rs->value(2)), money(running))));
        }
        QVERIFY2(order == m.history(art), qPrintable(ctx + QStringLiteral(" order of article %1").arg(art)));
        // Dates alone, as the register keys a production head.
        for (int d = 0; d <= 120; d += 11) {
            const QString k = QDate(2023, 11, 15).addDays(d).toString(Qt::ISODate);
            QCOMPARE(StockDb::num(db::selectValue(tr, "SELECT saldo FROM \"GetSaldo\"(?, ?)", {art, k})),
                     money(m.balanceUpTo(art, k)));
        }

        const Model::Allocation a = m.allocate(art);
        for (int id : m.history(art)) {
            if (m.isLoad(id)) {
                const QString got = s.allocation("DaiProduzioni", id, &tr);
                QVERIFY2(got == pairs(a.byLoad.count(id) ? a.byLoad.at(id) : std::vector<std::pair<int, Cents>>{}),
                         qPrintable(ctx + QStringLiteral(" uses of load %1: %2").arg(id).arg(got)));
                const QString sql = QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(%1, '%2', %3)")
                                        .arg(art).arg(m.key(id), money(m.rows.at(id).qty));
                db::Statement q(tr, sql);
                auto r = q.open();
                QVERIFY(r->next());
                auto d = [](const std::map<int, QDate> &dates, int load) {
                    return dates.count(load) ? dates.at(load).toString(Qt::ISODate) : QStringLiteral("NULL");
                };
                auto v = [](const QVariant &x) { return x.isNull() ? QStringLiteral("NULL") : x.toDate().toString(Qt::ISODate); };
                QVERIFY2(v(r->value(0)) + QLatin1Char(' ') + v(r->value(1)) == d(a.first, id) + QLatin1Char(' ') + d(a.usedUp, id),
                         qPrintable(ctx + QStringLiteral(" usage dates of load %1").arg(id)));
            } else {
                const QString got = s.allocation("DaiForniture", id, &tr);
                QVERIFY2(got == pairs(a.byUse.count(id) ? a.byUse.at(id) : std::vector<std::pair<int, Cents>>{}),
                         qPrintable(ctx + QStringLiteral(" lots of row %1: %2").arg(id).arg(got)));
            }
        }
    }
}

} // namespace stockmodel
