// The all-movements list of the operations summary: the program's statement returns exactly the
// rows of the plain-UNION form it was first written in, for a period, for everything, with and
// without water and the negative-stock filter.
#include "StockFixture.h"
#include "stock/MovimentiSQL.h"

#include <QObject>
#include <QTest>
#include <algorithm>

namespace {

QStringList rows(db::Transaction &tr, const QStringList &sql)
{
    db::Statement s(tr, sql.join(QLatin1Char('\n')));
    auto rs = s.open();
    QStringList out;
    while (rs->next()) {
        QStringList cells;
        for (int c = 0; c < rs->columnCount(); ++c) {
            const QVariant v = rs->value(c);
            cells << (v.isNull() ? QStringLiteral("NULL")
                                 : v.canConvert<db::Decimal>() && v.userType() == qMetaTypeId<db::Decimal>()
                                       ? v.value<db::Decimal>().toString(2)
                                       : v.toString());
        }
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QStringList asWritten(QStringList l)
{
    l[9] = l[17] = l[26] = QStringLiteral("        UNION");
    l[30] = QStringLiteral("          FROM documenti d, righe r LEFT JOIN domini t ON (t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso)");
    return l;
}

} // namespace

class TestMovimentiSQL : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void sameRowsAsThePlainUnion_data();
    void sameRowsAsThePlainUnion();
};

void TestMovimentiSQL::sameRowsAsThePlainUnion_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<bool>("water");
    QTest::addColumn<bool>("negative");
    const QString march = QStringLiteral("   AND d.data >= '01.03.2024' and d.data <= '31.03.2024'");
    QTest::newRow("everything") << QStringLiteral("   AND d.data = d.data") << true << false;
    QTest::newRow("without water") << QStringLiteral("   AND d.data = d.data") << false << false;
    QTest::newRow("negative stock only") << QStringLiteral("   AND d.data = d.data") << true << true;
    QTest::newRow("one month") << march << false << false;
    QTest::newRow("one month, negative only") << march << true << true;
}

void TestMovimentiSQL::sameRowsAsThePlainUnion()
{
    QFETCH(QString, period);
    QFETCH(bool, water);
    QFETCH(bool, negative);

    StockDb s;
    s.article(1);                             // milk
    s.article(2, QStringLiteral("00"));       // water
    s.article(3, QStringLiteral("10"));       // fruit
    s.article(50, QStringLiteral("CRE"));
    db::exec(s.tr, "UPDATE articoli SET nome = 'Fior di latte' WHERE id = 50");
    const QDate d0(2024, 2, 28);
    s.document(1, "C", d0);
    s.row(1, 1, 1, QStringLiteral("30"));
    s.row(2, 1, 3, QStringLiteral("5"));
    // Two runs of the same recipe on the same day with the same weight: their heads differ only
    // by the document.
    for (int doc : {2, 3}) {
        s.document(doc, "P", d0.addDays(2));
        db::exec(s.tr, "UPDATE documenti SET art_id_base = 50, qta_pf = 12.5 WHERE id = ?", {doc});
        s.row(doc * 10, doc, 1, QStringLiteral("10"), QStringLiteral("0.5"));
        s.row(doc * 10 + 1, doc, 2, QStringLiteral("8"));
    }
    // Other uses with and without a kind of use; one takes milk below zero.
    s.document(4, "S", d0.addDays(3));
    s.row(40, 4, 1, QStringLiteral("12"));
    db::exec(s.tr, "UPDATE righe SET tipo_uso = 'DEG' WHERE id = 40");
    s.row(41, 4, 3, QStringLiteral("1"));
    s.document(5, "S", d0.addDays(40));
    s.row(50, 5, 3, QStringLiteral("2"));

    QStringList sql = movimenti::TotSQL();
    for (int line : movimenti::LinePeriodo)
        sql[line] = period;
    sql[movimenti::LineAcqua] = movimenti::AcquaLine(water);
    sql[movimenti::LineNegativi] = movimenti::NegativiLine(negative);

    const QStringList got = rows(s.tr, sql);
    QStringList expected = rows(s.tr, asWritten(sql));
    QVERIFY(!got.isEmpty());
    // Both are in stock order; rows of equal key (the two run heads of a day) may come in either order.
    QStringList a = got, b = expected;
    std::sort(a.begin(), a.end());
    std::sort(b.begin(), b.end());
    QCOMPARE(a, b);
    QCOMPARE(got.size(), expected.size());
    if (!negative && period.contains(QLatin1String("d.data = d.data")))
        QCOMPARE(got.size(), water ? 11 : 9);   // 7 rows without water's 2 + 2 run heads
}

QTEST_MAIN(TestMovimentiSQL)
#include "tst_movimentisql.moc"
