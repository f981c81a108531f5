// The all-movements list of the operations summary: the program's statement (running stock in the
// same read) returns exactly the rows and figures of the form it was first written in (one
// "GetSaldo" call per row), for every period, with and without water and the negative-stock filter,
// on a data set with every kind of movement.
#include "StockFixture.h"
#include "db/DataSet.h"
#include "stock/MovimentiSQL.h"

#include <QObject>
#include <QTest>
#include <algorithm>

namespace {

// The statement as it was first written, word for word: plain UNION, a comma join behind the other
// uses' LEFT JOIN, "GetSaldo" for every listed row and again in the negative-stock condition.
// Period at lines 8, 15, 23 and 32, water at 35, negative stock at 37.
const QStringList kAsWritten = {
    QStringLiteral("SELECT r.*, a.nome art_id_desc, (SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id))"),
    QStringLiteral("  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,"),
    QStringLiteral("               CAST (t.desc_it ||' - '|| IIF (d.numero IS NULL, '', d.numero) ||' - '|| a1.ragione AS VARCHAR(100)) riferimento,"),
    QStringLiteral("               r.quantita carico, NULL scarico, saldo_id"),
    QStringLiteral("          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)"),
    QStringLiteral("               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r"),
    QStringLiteral("         WHERE r.doc_id = d.id"),
    QStringLiteral("           AND d.genere = 'C'"),
    QStringLiteral("   AND d.data = d.data"),
    QStringLiteral("        UNION"),
    QStringLiteral("        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, NULL id_riga, d.art_id_base art_id,"),
    QStringLiteral("               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(100)),"),
    QStringLiteral("               d.qta_pf carico, NULL scarico, CAST (d.data AS VARCHAR(10)) saldo_id"),
    QStringLiteral("          FROM documenti d, articoli a2"),
    QStringLiteral("         WHERE d.genere = 'P'"),
    QStringLiteral("   AND d.data = d.data"),
    QStringLiteral("           AND a2.id = d.art_id_base"),
    QStringLiteral("        UNION"),
    QStringLiteral("        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,"),
    QStringLiteral("               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(100)),"),
    QStringLiteral("               NULL carico, r.quantita scarico, saldo_id"),
    QStringLiteral("          FROM documenti d, righe r, articoli a2"),
    QStringLiteral("         WHERE d.genere = 'P'"),
    QStringLiteral("   AND d.data = d.data"),
    QStringLiteral("           AND r.doc_id = d.id"),
    QStringLiteral("           AND a2.id = d.art_id_base"),
    QStringLiteral("        UNION"),
    QStringLiteral("        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,"),
    QStringLiteral("              CAST (t.desc_it AS VARCHAR(100)) riferimento,"),
    QStringLiteral("               NULL carico, r.quantita scarico, saldo_id"),
    QStringLiteral("          FROM documenti d, righe r LEFT JOIN domini t ON (t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso)"),
    QStringLiteral("         WHERE d.genere = 'S'"),
    QStringLiteral("   AND d.data = d.data"),
    QStringLiteral("           AND r.doc_id = d.id) r, articoli a"),
    QStringLiteral(" WHERE a.id = r.art_id"),
    QStringLiteral("   AND a.categoria <> '00'"),
    QStringLiteral("--   AND a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')"),
    QStringLiteral("   AND (SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id)) < 0"),
    QStringLiteral(" ORDER BY r.saldo_id"),
};

QStringList asWritten(const QString &period, bool water, bool negative)
{
    QStringList l = kAsWritten;
    for (int line : {8, 15, 23, 32})
        l[line] = period;
    l[35] = water ? QStringLiteral("   AND a.categoria = a.categoria") : QStringLiteral("   AND a.categoria <> '00'");
    if (!negative)
        l[37].clear();
    return l;
}

QStringList program(const QString &period, bool water, bool negative)
{
    QStringList l = movimenti::TotSQL(negative);
    for (int line : movimenti::LinePeriodo)
        l[line] = period;
    l[movimenti::LineAcqua] = movimenti::AcquaLine(water);
    return l;
}

struct Result {
    QStringList names;
    QStringList rows;
};

Result read(db::Transaction &tr, const QStringList &sql)
{
    db::Statement s(tr, sql.join(QLatin1Char('\n')));
    Result out;
    for (const db::ColumnInfo &c : s.columns())
        out.names << c.alias;
    auto rs = s.open();
    while (rs->next()) {
        QStringList cells;
        for (int c = 0; c < rs->columnCount(); ++c) {
            const QVariant v = rs->value(c);
            cells << (v.isNull() ? QStringLiteral("NULL")
                      : v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString(2)
                                                                     : v.toString());
        }
        out.rows << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The program's list as the summary reads it (its running stock counted as the rows arrive, or
// from the statement with "Giacenza < 0"), the columns named as the written form names them.
Result readList(db::Transaction &tr, const QStringList &sql, const QStringList &names)
{
    db::DataSet ds(tr, QStringLiteral("qTot"));
    ds.SelectSQL = sql;
    movimenti::SaldiTot(ds);
    ds.open();
    Result out;
    out.names = names;
    for (int r = 0; r < ds.recordCount(); ++r) {
        QStringList cells;
        for (const QString &n : names) {
            const QVariant v = ds.valueAt(r, ds.fieldByName(n).index());
            cells << (v.isNull() ? QStringLiteral("NULL")
                      : v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString(2)
                                                                     : v.toString());
        }
        out.rows << cells.join(QStringLiteral(" | "));
    }
    return out;
}

QString period(const char *from, const char *to)
{
    return QStringLiteral("   AND d.data >= '%1' and d.data <= '%2'").arg(QLatin1String(from), QLatin1String(to));
}

} // namespace

class TestMovimentiSQL : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void sameRowsAndFiguresAsTheGetSaldoForm();
};

void TestMovimentiSQL::sameRowsAndFiguresAsTheGetSaldoForm()
{
    StockDb s;
    s.article(1);                             // milk
    s.article(2, QStringLiteral("00"));       // water
    s.article(3, QStringLiteral("10"));       // fruit
    s.article(4);                             // sugar, only before the later periods
    s.article(50, QStringLiteral("CRE"));
    s.article(51, QStringLiteral("CRE"));
    db::exec(s.tr, "UPDATE articoli SET nome = 'Fior di latte' WHERE id = 50");
    db::exec(s.tr, "INSERT INTO anagrafica (id, ragione) VALUES (7, 'Latteria Sociale')");
    auto load = [&](int doc, const QDate &day, const char *tipo, const QVariant &numero) {
        s.document(doc, "C", day);
        db::exec(s.tr, "UPDATE documenti SET tipo = ?, numero = ?, anagr_id = 7 WHERE id = ?",
                 {tipo ? QVariant(QString::fromLatin1(tipo)) : QVariant(), numero, doc});
    };
    auto run = [&](int doc, const QDate &day, const QVariant &recipe, const char *kg) {
        s.document(doc, "P", day);
        db::exec(s.tr, "UPDATE documenti SET art_id_base = ?, qta_pf = ? WHERE id = ?",
                 {recipe, QVariant::fromValue(*db::Decimal::parse(QString::fromLatin1(kg))), doc});
    };
    auto use = [&](int id, int doc, int art, const char *qty, const char *kind) {
        s.row(id, doc, art, QString::fromLatin1(qty));
        if (kind)
            db::exec(s.tr, "UPDATE righe SET tipo_uso = ? WHERE id = ?", {QString::fromLatin1(kind), id});
    };

    // 2023: the first loads and a run.
    load(1, QDate(2023, 11, 20), "DDT", QStringLiteral("A-1"));
    s.row(1, 1, 1, QStringLiteral("30"));
    s.row(2, 1, 3, QStringLiteral("5"));
    s.row(3, 1, 4, QStringLiteral("9"));
    run(2, QDate(2023, 12, 15), 50, "12.5");
    s.row(20, 2, 1, QStringLiteral("10"), QStringLiteral("0.5"));
    s.row(21, 2, 2, QStringLiteral("8"));
    s.row(22, 2, 4, QStringLiteral("9"));
    // The recipe itself loaded once, so that the runs' heads show a stock other than zero.
    load(3, QDate(2024, 1, 5), nullptr, QVariant());
    s.row(30, 3, 50, QStringLiteral("3"));
    // 10 January: a load and two runs of the same recipe with the same weight (their heads differ
    // only by the document), the load first in stock order.
    for (int doc : {4, 5}) {
        run(doc, QDate(2024, 1, 10), 50, "12.5");
        s.row(doc * 10, doc, 1, QStringLiteral("10"), QStringLiteral("0.5"));
        s.row(doc * 10 + 1, doc, 2, QStringLiteral("8"));
    }
    load(6, QDate(2024, 1, 10), "FT", QVariant());
    s.row(60, 6, 1, QStringLiteral("5"));
    // February: other uses taking milk below zero, two on the same day.
    s.document(7, "S", QDate(2024, 2, 5));
    use(70, 7, 1, "12", "DEG");
    use(71, 7, 3, "1", nullptr);
    s.document(8, "S", QDate(2024, 2, 5));
    use(80, 8, 1, "4", "INT");
    // March: a load back above zero, a run of another recipe.
    load(9, QDate(2024, 3, 1), "FA", QStringLiteral("77"));
    s.row(90, 9, 1, QStringLiteral("50"));
    run(10, QDate(2024, 3, 15), 51, "20");
    s.row(100, 10, 1, QStringLiteral("15"));
    s.row(101, 10, 3, QStringLiteral("3.25"));
    // A run without its recipe is not listed, but its rows count for the stock.
    run(11, QDate(2024, 7, 1), QVariant(), "5");
    s.row(110, 11, 1, QStringLiteral("6"));
    s.document(12, "S", QDate(2024, 6, 30));
    use(120, 12, 3, "2", "OMA");
    // 2025: water loaded, a run.
    load(13, QDate(2025, 1, 5), "DDT", QStringLiteral("B-9"));
    s.row(130, 13, 2, QStringLiteral("20"));
    run(14, QDate(2025, 1, 6), 50, "30");
    s.row(140, 14, 1, QStringLiteral("25"));
    s.row(141, 14, 2, QStringLiteral("18"));
    // A document without a date: in no period, after every dated row.
    load(15, QDate(), "DDT", QVariant());
    s.row(150, 15, 1, QStringLiteral("100"));
    s.tr.commitRetaining();

    // Saved while another desktop holds fruit's figures: its marks stay, not consolidated.
    {
        auto other = s.openOther();
        db::Transaction busy(*other);
        db::exec(busy, "UPDATE saldi_articolo SET carico = carico WHERE art_id = 3");
        s.document(16, "S", QDate(2024, 2, 20));
        use(160, 16, 3, "0.75", "DEG");
        db::exec(s.tr, "UPDATE righe SET quantita = 4 WHERE id = 2");
        s.tr.commitRetaining();
        busy.rollback();
    }
    QVERIFY(db::selectValue(s.tr, "SELECT COUNT(*) FROM saldi_delta WHERE art_id = 3").toInt() > 0);
    // Not saved yet: a use of milk in February and a change of a March row, seen by this transaction.
    s.document(17, "S", QDate(2024, 2, 20));
    use(170, 17, 1, "2", nullptr);
    db::exec(s.tr, "UPDATE righe SET quantita = 14 WHERE id = 100");

    struct Period {
        const char *name;
        QString line;
        int rows;   // all rows without water's
    };
    const Period periods[] = {
        {"all dated documents", QStringLiteral("   AND d.data = d.data"), 24},
        {"2024", period("01.01.2024", "31.12.2024"), 16},
        {"February 2024", period("01.02.2024", "29.02.2024"), 5},
        {"from the day of two runs on", period("10.01.2024", "31.12.2025"), 17},
    };
    for (const Period &p : periods)
        for (bool water : {false, true})
            for (bool negative : {false, true}) {
                const QString name = QStringLiteral("%1, water %2, negative only %3")
                                         .arg(QLatin1String(p.name)).arg(water).arg(negative);
                const Result expected = read(s.tr, asWritten(p.line, water, negative));
                const Result got = readList(s.tr, program(p.line, water, negative), expected.names);
                // Both are in stock order; rows of equal key (the run heads of a day) may come in
                // either order.
                QStringList a = got.rows, b = expected.rows;
                std::sort(a.begin(), a.end());
                std::sort(b.begin(), b.end());
                QVERIFY2(a == b, qPrintable(name + QStringLiteral("\nprogram:\n") + got.rows.join(QLatin1Char('\n')) +
                                            QStringLiteral("\nas written:\n") + expected.rows.join(QLatin1Char('\n'))));
                const int key = got.names.indexOf(QStringLiteral("SALDO_ID"));
                for (int i = 1; i < got.rows.size(); ++i)
                    QVERIFY2(got.rows[i - 1].split(QStringLiteral(" | "))[key] <= got.rows[i].split(QStringLiteral(" | "))[key],
                             qPrintable(name));
                if (!negative && !water)
                    QVERIFY2(got.rows.size() == p.rows, qPrintable(name + QStringLiteral(": %1 rows").arg(got.rows.size())));
                if (negative)
                    QVERIFY2(!got.rows.isEmpty(), qPrintable(name));
            }
}

QTEST_MAIN(TestMovimentiSQL)
#include "tst_movimentisql.moc"
