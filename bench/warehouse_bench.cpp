// The warehouse at a date on the ten-year data set: the window's statement (the kept figures of the
// date's month and that month's rows, through "GetMagazzino") and, for comparison, the statement that
// sums every row up to the date, at several dates and with every filter, beside the irreducible read
// of the rows that the date admits. Also the same after a row posted five years back and not saved,
// which makes the article's months from then on read from the rows, and the record set of the window
// (its amounts computed) opened on the statement.
#include "BenchRead.h"
#include "StockDataset.h"

#include "db/DataSet.h"
#include "db/Firebird.h"
#include "stock/frmMagazzino.h"

#include <QElapsedTimer>
#include <algorithm>
#include <cstdio>
#include <functional>

using stockbench::readAll;
using stockbench::timeMs;

namespace {

// The statement as first written: every row up to the date summed.
QStringList summingEveryRow()
{
    QStringList l = TfrmMagazzino::MagazzinoSQL();
    const QStringList written{QStringLiteral("  FROM (SELECT r.art_id,"),
                              QStringLiteral("               IIF (d.genere = 'C', r.quantita, 0) carico,"),
                              QStringLiteral("               IIF (d.genere = 'C', 0, r.quantita) scarico,"),
                              QStringLiteral("               IIF (d.genere = 'C', r.quantita, -r.quantita) saldo"),
                              QStringLiteral("          FROM righe r, documenti d"),
                              QStringLiteral("         WHERE r.doc_id = d.id")};
    for (int i = 0; i < written.size(); ++i)
        l[2 + i] = written[i];
    l[9] = QStringLiteral("        UNION ALL");
    l[10] = QStringLiteral("        SELECT id, 0, 0, 0 FROM articoli) c, articoli a");
    return l;
}

struct Filter {
    const char *name;
    QString category;
    bool preferred;
    bool nonZero;
};

QString statement(QStringList l, const QDate &date, const Filter &f)
{
    l[TfrmMagazzino::LineaData] =
        TfrmMagazzino::DataLine(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    l[TfrmMagazzino::LineaCategoria] =
        f.category.isEmpty() ? TfrmMagazzino::TutteLeCategorie : QStringLiteral(" WHERE categoria = '") + f.category + "'";
    l[TfrmMagazzino::LineaPreferiti] = f.preferred ? TfrmMagazzino::SoloPreferiti : QString();
    if (f.nonZero)
        l << TfrmMagazzino::NonZero;
    return l.join(QLatin1Char('\n'));
}

} // namespace

// Returns the worst time of the window's statement over the dates and filters, in ms.
double warehouseBench(db::Transaction &tr)
{
    const QDate first = db::selectValue(tr, "SELECT MIN(data) FROM documenti").toDate();
    const QDate last = db::selectValue(tr, "SELECT MAX(data) FROM documenti").toDate();
    const QString category =
        db::selectValue(tr, "SELECT categoria FROM articoli WHERE id = ?", {stockbench::kMilk}).toString();
    const std::pair<const char *, QDate> dates[] = {{"empty date box (every document)", QDate()},
                                                    {"last day", last},
                                                    {"middle of a month, five years back", QDate(last.year() - 5, 6, 15)},
                                                    {"end of the first month", QDate(first.year(), first.month(), 1).addMonths(1).addDays(-1)},
                                                    {"a month's first day", QDate(last.year() - 2, 3, 1)}};
    const Filter filters[] = {{"all", QString(), false, false},
                              {"preferred, <> 0", QString(), true, true},
                              {"milk's category", category, false, false},
                              {"milk's category, preferred, <> 0", category, true, true}};

    std::printf("\nThe warehouse at a date (the window's statement; its ratio to the irreducible read of the rows\n"
                "up to the date, SELECT r.* FROM righe r JOIN documenti d ... WHERE d.data <= date):\n");
    double worst = 0;
    const auto run = [&](const char *label) {
        for (const auto &[name, date] : dates) {
            const QString rowsRead = date.isValid()
                                         ? QStringLiteral("SELECT r.* FROM righe r JOIN documenti d ON d.id = r.doc_id WHERE d.data <= ?")
                                         : QStringLiteral("SELECT r.* FROM righe r JOIN documenti d ON d.id = r.doc_id WHERE d.data = d.data");
            const QVariantList params = date.isValid() ? QVariantList{date} : QVariantList{};
            const int baseRows = readAll(tr, rowsRead, params);
            const double base = timeMs(3, [&] { readAll(tr, rowsRead, params); });
            std::printf("  %s, %s: irreducible read %d rows %.1f ms\n", label, name, baseRows, base);
            for (const Filter &f : filters) {
                const QString fast = statement(TfrmMagazzino::MagazzinoSQL(), date, f);
                const int n = readAll(tr, fast);
                const double ms = timeMs(5, [&] { readAll(tr, fast); });
                worst = std::max(worst, ms);
                std::printf("    %-36s %4d rows %8.2f ms  x%6.3f\n", f.name, n, ms, ms / base);
            }
            const QString slow = statement(summingEveryRow(), date, filters[0]);
            const int n = readAll(tr, slow);
            const double ms = timeMs(2, [&] { readAll(tr, slow); });
            std::printf("    %-36s %4d rows %8.2f ms  x%6.3f\n", "(summing every row, all)", n, ms, ms / base);
        }
    };
    run("saved");

    // The window's record set on the last day, every ingredient, its amounts computed.
    {
        db::DataSet ds(tr, QStringLiteral("tabArticoli"));
        ds.SelectSQL = TfrmMagazzino::MagazzinoSQL();
        ds.SelectSQL[TfrmMagazzino::LineaPreferiti] = QString();
        for (const char *f : {"IMP_CARICO", "IMP_SCARICO", "IMP_SALDO"})
            ds.addCalculatedField(QString::fromLatin1(f), db::FieldType::Decimal).scale = 2;
        ds.OnCalcFields = [](db::DataSet &d) {
            const db::Decimal p = d.fieldByName(QStringLiteral("PREZZO")).asDecimal();
            d.fieldByName(QStringLiteral("IMP_CARICO")).setValue(QVariant::fromValue(p * d.fieldByName(QStringLiteral("CARICO")).asDecimal()));
            d.fieldByName(QStringLiteral("IMP_SCARICO")).setValue(QVariant::fromValue(p * d.fieldByName(QStringLiteral("SCARICO")).asDecimal()));
            d.fieldByName(QStringLiteral("IMP_SALDO")).setValue(QVariant::fromValue(p * d.fieldByName(QStringLiteral("SALDO")).asDecimal()));
        };
        ds.SelectSQL[TfrmMagazzino::LineaData] = TfrmMagazzino::DataLine(last.toString(QStringLiteral("dd/MM/yyyy")));
        const double ms = timeMs(5, [&] {
            ds.close();
            ds.open();
        });
        worst = std::max(worst, ms);
        std::printf("  the window's record set opened, last day, every ingredient: %d rows %.2f ms\n", ds.recordCount(), ms);
    }

    // A milk row posted five years back and not saved: milk's months from then on come from its rows.
    const int doc = db::selectValue(tr, "SELECT MAX(id) FROM documenti").toInt() + 1;
    const int row = db::selectValue(tr, "SELECT MAX(id) FROM righe").toInt() + 1;
    db::exec(tr, "INSERT INTO documenti (id, genere, data) VALUES (?, 'S', ?)", {doc, QDate(last.year() - 5, 1, 10)});
    db::exec(tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, 1, 1, 0)",
             {row, doc, stockbench::kMilk});
    run("unsaved milk row five years back");
    tr.rollbackRetaining();

    std::printf("  worst of the window's statement: %.2f ms (goal: at most 250 ms)\n", worst);
    return worst;
}
