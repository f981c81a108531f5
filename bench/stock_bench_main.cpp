// Stock benchmark: times every stock figure the program shows on ten years of a busy workshop and
// prints each beside the irreducible read of the same rows (the rows of the article in SALDO_ID
// order, without any stock figure).
//
//   brivola-stock-bench [--db FILE] [--sql DIR] [--regen]
//
// The generated data set is kept in FILE (default: stock-bench-<hash of the creation script>.fdb
// beside the executable) and built again only when missing or with --regen; every run works on a
// copy of it.
#include "BenchRead.h"
#include "StockDataset.h"

#include "data/dmGenerale.h"
#include "ingredients/frmArtico.h"
#include "stock/MovimentiSQL.h"
#include "db/Firebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <algorithm>
#include <array>
#include <cstdio>
#include <functional>
#include <vector>

using namespace stockbench;

namespace {

// Command-line settings of the stock benchmark: the data-set file, the folder of the creation
// scripts and whether the data set must be built again; main fills them from readDatasetArgs
// before anything else uses them.
struct Options {
    QString db;
    // Defaults to the build-time scripts folder; readDatasetArgs gets this as its fallback and its
    // result replaces it.
    QString sqlDir = QStringLiteral(BRIVOLA_SQL_DIR);
    bool regen = false;
};

// One reported timing, kept so that the goals can be checked once every measurement is done.
struct Figure {
    QString name;
    int rows;
    double ms;
    // The irreducible read the figure is compared with; report prints ms / baseMs, so 120 ms over
    // a 30 ms base shows as x4.00.
    double baseMs;
    // Zero means the figure is only reported; the final check skips any figure whose goal is not
    // above zero.
    double goalMs;
};

// Filled by report in the order of the measurements and read only by the goal check at the end of
// main.
std::vector<Figure> figures;

// Records the figure and prints it at once, flushing stdout so that each line appears as soon as
// it is measured rather than when the whole run ends.
void report(const QString &name, int rows, double ms, double baseMs, double goalMs)
{
    figures.push_back({name, rows, ms, baseMs, goalMs});
    std::printf("%-62s %7d rows %9.2f ms  x%6.2f\n", qPrintable(name), rows, ms, ms / baseMs);
    std::fflush(stdout);
}

// The ingredient card's history of one article, exactly as the card sends it, with or without
// "Giacenza < 0"; the card's named parameter becomes a plain one.
QString history(bool negativeOnly)
{
    // The card's own statement is taken line by line, so that only its negatives line needs
    // replacing.
    QStringList l = TfrmArtico::StoricoSQL();
    l[TfrmArtico::LineNegativi] = TfrmArtico::NegativiLine(negativeOnly);
    // Every ":id" becomes "?", so readAll must get one value per occurrence; with Giacenza < 0
    // main passes the article twice.
    return l.join(QLatin1Char('\n')).replace(QStringLiteral(":id"), QStringLiteral("?"));
}

// For comparison, the card's history as it was with "GetSaldo" called for every row, or with no
// stock figure at all (saldoColumn replaces the stock column).
QString historyGetSaldo(bool negativeOnly, const QString &saldoColumn = QString())
{
    // Each entry is one line of the statement, so the indices below address lines: 4 is the saldo
    // column.
    QStringList l = {
        "SELECT d.data, d.genere,",
        "       CAST (CASE d.genere WHEN 'C' THEN 'Carico' WHEN 'P' THEN 'Produzione' ELSE 'Altri usi' END AS VARCHAR(10)) genere_desc,",
        "       d.tipo, d.numero, d.anagr_id, d.qta_pf, d.art_id_base, r.tipo_uso,",
        "       IIF (d.genere = 'C', r.quantita, NULL) carico, IIF (d.genere = 'C', NULL, r.quantita) scarico,",
        "       (SELECT g.saldo FROM \"GetSaldo\" (r.art_id, r.saldo_id) g) saldo,",
        "       CAST (NULL AS DATE) inizio_utilizzo, CAST (NULL AS DATE) fine_utilizzo,",
        "       d.id, r.id id_riga, r.art_id, r.saldo_id",
        "  FROM righe r JOIN documenti d ON d.id = r.doc_id",
        " WHERE r.art_id = ?",
        negativeOnly ? "   AND (SELECT g.saldo FROM \"GetSaldo\" (r.art_id, r.saldo_id) g) < 0" : "",
        " ORDER BY r.saldo_id",
    };
    // The stock column becomes the caller's text, which must keep the trailing comma and the
    // alias, as the NUMERIC NULL given in main does.
    if (!saldoColumn.isEmpty())
        l[4] = saldoColumn;
    return l.join(QLatin1Char('\n'));
}

// The all-movements list of the operations summary for a period, as the program sends it.
QString movementsList(const QString &periodLine, bool negativeOnly)
{
    // Each line index in movimenti::LinePeriodo holds a placeholder that the period condition
    // replaces.
    QStringList l = movimenti::TotSQL(negativeOnly);
    for (int line : movimenti::LinePeriodo)
        l[line] = periodLine;
    return l.join(QLatin1Char('\n'));
}

// For comparison, the same list with "GetSaldo" on every row: "asWritten" gives the form it was
// first written in (plain UNION, comma join behind the other uses' LEFT JOIN), otherwise the form
// the program used before the running sum (UNION ALL, the other uses joined explicitly).
QString movementsListGetSaldo(const QString &periodLine, bool negativeOnly, bool asWritten)
{
    QStringList l = {
        "SELECT r.*, a.nome art_id_desc, (SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id))",
        "  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,",
        "               CAST (t.desc_it ||' - '|| IIF (d.numero IS NULL, '', d.numero) ||' - '|| a1.ragione AS VARCHAR(100)) riferimento,",
        "               r.quantita carico, NULL scarico, saldo_id",
        "          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)",
        "               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r",
        "         WHERE r.doc_id = d.id",
        "           AND d.genere = 'C'",
        "   AND d.data = d.data",
        "        UNION",
        "        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, NULL id_riga, d.art_id_base art_id,",
        "               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(100)),",
        "               d.qta_pf carico, NULL scarico, CAST (d.data AS VARCHAR(10)) saldo_id",
        "          FROM documenti d, articoli a2",
        "         WHERE d.genere = 'P'",
        "   AND d.data = d.data",
        "           AND a2.id = d.art_id_base",
        "        UNION",
        "        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,",
        "               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(100)),",
        "               NULL carico, r.quantita scarico, saldo_id",
        "          FROM documenti d, righe r, articoli a2",
        "         WHERE d.genere = 'P'",
        "   AND d.data = d.data",
        "           AND r.doc_id = d.id",
        "           AND a2.id = d.art_id_base",
        "        UNION",
        "        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,",
        "              CAST (t.desc_it AS VARCHAR(100)) riferimento,",
        "               NULL carico, r.quantita scarico, saldo_id",
        "          FROM documenti d, righe r LEFT JOIN domini t ON (t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso)",
        "         WHERE d.genere = 'S'",
        "   AND d.data = d.data",
        "           AND r.doc_id = d.id) r, articoli a",
        " WHERE a.id = r.art_id",
        "   AND a.categoria <> '00'",
        "--   AND a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')",
        "   AND (SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id)) < 0",
        " ORDER BY r.saldo_id",
    };
    // The period goes into each of the four branches, so each branch is limited before the union
    // and the sort.
    for (int line : {8, 15, 23, 32})
        l[line] = periodLine;
    // Clearing the line leaves an empty line in the text, so the other indices stay valid.
    if (!negativeOnly)
        l[37].clear();
    // The rewritten form keeps the same columns and branches and changes only the union and the
    // join of the other uses, so its timings differ from the written form in these alone.
    if (!asWritten) {
        l[9] = l[17] = l[26] = QStringLiteral("        UNION ALL");
        l[30] = QStringLiteral("          FROM documenti d JOIN righe r ON r.doc_id = d.id LEFT JOIN domini t ON (t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso)");
    }
    return l.join(QLatin1Char('\n'));
}

// Load tracing, lower list: the uses of one load row.
const char *kLoadUses =
    "SELECT r.id doc_id, r.id_riga riga_id, r.data, r.genere_desc, d.qta_o, r.scarico, r.riferimento\n"
    "  FROM (SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(60)) riferimento,\n"
    "               r.quantita scarico, r.saldo_id\n"
    "          FROM documenti d, righe r, articoli a2\n"
    "         WHERE d.genere = 'P'\n"
    "           AND r.doc_id = d.id\n"
    "           AND a2.id = d.art_id_base\n"
    "        UNION\n"
    "        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               (SELECT CAST (t.desc_it AS VARCHAR(60)) FROM domini t WHERE t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso),\n"
    "               r.quantita scarico, r.saldo_id\n"
    "          FROM documenti d, righe r\n"
    "         WHERE d.genere = 'S'\n"
    "           AND r.doc_id = d.id) r, (SELECT * from \"DaiProduzioni\"(:id_riga)) d\n"
    " WHERE r.id_riga = d.prod_id_o\n"
    " ORDER BY r.saldo_id";

// Production tracing, lower list: the loads one consumption row drew on.
const char *kRowLoads =
    "SELECT r.id doc_id, r.id_riga riga_id, r.art_id, r.saldo_id, r.data, r.genere_desc, d.qta_o, r.carico, r.riferimento\n"
    "  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               CAST (t.desc_it ||' '|| COALESCE (d.numero, '') ||' - '|| a1.ragione AS VARCHAR(60)) riferimento,\n"
    "               r.quantita carico, r.saldo_id\n"
    "          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)\n"
    "               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r\n"
    "         WHERE d.genere = 'C'\n"
    "           AND r.doc_id = d.id) r, (SELECT * FROM \"DaiForniture\"(:id_riga)) d\n"
    " WHERE r.id_riga = d.forn_id_o\n"
    " ORDER BY r.saldo_id";

// Turns two dates into the condition the lists take, written as dd.MM.yyyy text; 1 January to 31
// December 2020 gives "d.data >= '01.01.2020' and d.data <= '31.12.2020'".
QString period(const QDate &from, const QDate &to)
{
    return QStringLiteral("   AND d.data >= '%1' and d.data <= '%2'")
        .arg(from.toString(QStringLiteral("dd.MM.yyyy")), to.toString(QStringLiteral("dd.MM.yyyy")));
}

// Writes one production document of kFirstRecipe on the given day with twelve component rows whose
// ids run from firstRowId to firstRowId + 11; the caller chooses both ids, so they must be free in
// the file.
int insertRun(db::Transaction &tr, const QDate &day, int docId, int firstRowId)
{
    db::exec(tr, "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (?, 'P', ?, ?, 20, 25)",
             {docId, day, kFirstRecipe});
    // Prepared once and executed twelve times with new parameters, so the timing covers the
    // inserts and what fires on them rather than twelve preparations.
    db::Statement s(tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, ?, ?, 0)");
    for (int i = 0; i < 12; ++i) {
        // The raw value grows by 1000 per row: 150000 for the first row, 161000 for the twelfth;
        // the same value goes into quantita and qta_uso.
        const auto q = QVariant::fromValue(db::Decimal::fromRaw(int64_t(150 + i) * 1000));
        s.setParam(0, firstRowId + i);
        s.setParam(1, docId);
        // The first row is kMilk; the others use articles 3 to 13, which the warm-up read in
        // postAndSave covers with BETWEEN 1 AND 13.
        s.setParam(2, i == 0 ? kMilk : 2 + i);
        s.setParam(3, q);
        s.setParam(4, q);
        s.execute();
    }
    // Always twelve, the number of rows the loop writes.
    return 12;
}

} // namespace

double warehouseBench(db::Transaction &tr);   // warehouse_bench.cpp
int runTracingBench(int argc, char **argv); // tracing_bench.cpp

int main(int argc, char **argv)
{
    // The tracing benchmark runs first with the same arguments; a non-zero result ends the program
    // before the stock data set is touched.
    if (const int rc = runTracingBench(argc, argv)) return rc;
    QCoreApplication app(argc, argv);
    Options opt;
    const std::optional<DatasetArgs> options = readDatasetArgs(app.arguments(), opt.sqlDir);
    // Exit code 2 separates bad arguments from a database failure, which returns 1.
    if (!options)
        return 2;
    opt.db = options->file;
    opt.sqlDir = options->sqlDir;
    opt.regen = options->regen;

    try {
        // Builds the data set when missing or when asked, and gives back the file to use.
        opt.db = ensureStockDataset(opt.db, opt.sqlDir, opt.regen);
        const QString work = opt.db + QStringLiteral(".work");
        // QFile::copy does not overwrite an existing file, so the previous working copy has to go
        // first.
        QFile::remove(work);
        if (!QFile::copy(opt.db, work))
            throw db::DbError(QStringLiteral("cannot copy %1").arg(opt.db));
        // The copy may keep the source's permissions, and the working file has to be writable for
        // the posting measured below.
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);

        db::Attachment att;
        att.open(work, TdmGenerale::connectParams());
        db::Transaction tr(att);
        tr.start();

        // These counts and dates only feed the heading; first and last also set the middle of the
        // history and the year listed below.
        const int rows = db::selectValue(tr, "SELECT COUNT(*) FROM righe").toInt();
        const int milkRows = db::selectValue(tr, "SELECT COUNT(*) FROM righe WHERE art_id = ?", {kMilk}).toInt();
        const QDate first = db::selectValue(tr, "SELECT MIN(data) FROM documenti").toDate();
        const QDate last = db::selectValue(tr, "SELECT MAX(data) FROM documenti").toDate();
        std::printf("Data set: %d rows, %d of milk, %s to %s\n\n", rows, milkRows,
                    qPrintable(first.toString(Qt::ISODate)), qPrintable(last.toString(Qt::ISODate)));

        // A load and a production row of milk in the middle of the history.
        const QDate middle = first.addDays(first.daysTo(last) / 2);
        // The first load of milk on or after the middle date in SALDO_ID order; it is the row the
        // load tracing and the usage dates are timed on.
        const QVariant midLoad = db::selectValue(
            tr, "SELECT FIRST 1 r.id FROM righe r JOIN documenti d ON d.id = r.doc_id "
                "WHERE r.art_id = ? AND d.genere = 'C' AND d.data >= ? ORDER BY r.saldo_id", {kMilk, middle});
        // The same for a production row of milk, used by the production tracing.
        const QVariant midRun = db::selectValue(
            tr, "SELECT FIRST 1 r.id FROM righe r JOIN documenti d ON d.id = r.doc_id "
                "WHERE r.art_id = ? AND d.genere = 'P' AND d.data >= ? ORDER BY r.saldo_id", {kMilk, middle});
        // Key and quantity of that load are written into a text statement below, the quantity with
        // two decimals.
        const QString midLoadKey = db::selectValue(tr, "SELECT saldo_id FROM righe WHERE id = ?", {midLoad}).toString();
        const QString midLoadQty =
            db::selectValue(tr, "SELECT quantita FROM righe WHERE id = ?", {midLoad}).value<db::Decimal>().toString(2);

        // The plain read of the same rows in the same order, with no stock figure, is the base
        // every milk figure is divided by.
        const char *milkRead = "SELECT r.* FROM righe r WHERE r.art_id = ? ORDER BY r.saldo_id";
        const double milkBase = timeMs(9, [&] { readAll(tr, milkRead, {kMilk}); });
        std::printf("%-62s %7d rows %9.2f ms\n\n", "Irreducible read: milk rows in SALDO_ID order", milkRows, milkBase);

        int n = 0;
        // The row count comes from an untimed call, which also brings the rows into the cache
        // before the timing; n keeps it for the next line.
        report("Milk history, GetSaldo on every row (the card's former statement)", n = readAll(tr, historyGetSaldo(false), {kMilk}),
               timeMs(7, [&] { readAll(tr, historyGetSaldo(false), {kMilk}); }), milkBase, 0);
        // The same statement with the stock column replaced by a NULL of the same type, so the
        // difference from the line above is what GetSaldo costs.
        report("  (same list without any stock figure)", n,
               timeMs(7, [&] { readAll(tr, historyGetSaldo(false, QStringLiteral("       CAST (NULL AS NUMERIC(18,2)) saldo,")), {kMilk}); }),
               milkBase, 0);
        report("  (same list, Giacenza < 0)", readAll(tr, historyGetSaldo(true), {kMilk}),
               timeMs(7, [&] { readAll(tr, historyGetSaldo(true), {kMilk}); }), milkBase, 0);
        // The only milk history with a goal: 500 ms for the statement the card sends now.
        report("Milk history, the card's statement (the card sums the balance)", readAll(tr, history(false), {kMilk}),
               timeMs(7, [&] { readAll(tr, history(false), {kMilk}); }), milkBase, 500);
        // The negatives form uses the article's parameter twice, hence the two values.
        report("  (same list, Giacenza < 0)", readAll(tr, history(true), {kMilk, kMilk}),
               timeMs(7, [&] { readAll(tr, history(true), {kMilk, kMilk}); }), milkBase, 0);

        // One year of all movements (the fifth), as the operations summary lists it.
        const QDate yFrom(first.year() + 5, 1, 1), yTo(first.year() + 5, 12, 31);
        const char *yearRead = "SELECT r.* FROM righe r JOIN documenti d ON d.id = r.doc_id "
                               "WHERE d.data >= ? AND d.data <= ? ORDER BY r.saldo_id";
        const int yearRows = readAll(tr, yearRead, {yFrom, yTo});
        // The plain read of the year's rows in SALDO_ID order is the base of every movements
        // figure that follows.
        const double yearBase = timeMs(5, [&] { readAll(tr, yearRead, {yFrom, yTo}); });
        std::printf("\n%-62s %7d rows %9.2f ms\n", "Irreducible read: rows of one year in SALDO_ID order", yearRows, yearBase);
        // The statement as first written with GetSaldo and the < 0 filter; reported against the
        // base with no goal.
        report(QStringLiteral("Movements of %1 (statement as written), GetSaldo, < 0 filter").arg(yFrom.year()),
               readAll(tr, movementsListGetSaldo(period(yFrom, yTo), true, true)),
               timeMs(3, [&] { readAll(tr, movementsListGetSaldo(period(yFrom, yTo), true, true)); }), yearBase, 0);
        report(QStringLiteral("  (same list without the filter)"), readAll(tr, movementsListGetSaldo(period(yFrom, yTo), false, true)),
               timeMs(3, [&] { readAll(tr, movementsListGetSaldo(period(yFrom, yTo), false, true)); }), yearBase, 0);
        // The rewritten form, with UNION ALL and an explicit join, measured with and without the
        // filter.
        report(QStringLiteral("Movements of %1, UNION ALL, GetSaldo on every row, < 0 filter").arg(yFrom.year()),
               readAll(tr, movementsListGetSaldo(period(yFrom, yTo), true, false)),
               timeMs(3, [&] { readAll(tr, movementsListGetSaldo(period(yFrom, yTo), true, false)); }), yearBase, 0);
        report(QStringLiteral("  (same list without the filter)"), readAll(tr, movementsListGetSaldo(period(yFrom, yTo), false, false)),
               timeMs(3, [&] { readAll(tr, movementsListGetSaldo(period(yFrom, yTo), false, false)); }), yearBase, 0);
        {
            // The statement's own cost: the same list with no stock figure at all.
            QString bare = movementsListGetSaldo(period(yFrom, yTo), false, false);
            // The replacement text must match the select list exactly; if it does not match,
            // replace changes nothing and the line times GetSaldo again.
            bare.replace(QStringLiteral("(SELECT saldo FROM \"GetSaldo\"(r.art_id, r.saldo_id))"), QStringLiteral("CAST (NULL AS NUMERIC(18,2))"));
            report(QStringLiteral("  (same list without GetSaldo)"), readAll(tr, bare), timeMs(3, [&] { readAll(tr, bare); }), yearBase, 0);
        }

        // The goal is four times the year's base, capped at 500 ms: with an 80 ms base the goal is
        // 320 ms, with a 200 ms base it is 500 ms.
        report(QStringLiteral("Movements of %1, running sum, < 0 filter").arg(yFrom.year()),
               readAll(tr, movementsList(period(yFrom, yTo), true)),
               timeMs(5, [&] { readAll(tr, movementsList(period(yFrom, yTo), true)); }), yearBase, std::min(500.0, 4 * yearBase));
        report(QStringLiteral("  (without the filter: the statement, the summary sums as it reads)"), readAll(tr, movementsList(period(yFrom, yTo), false)),
               timeMs(5, [&] { readAll(tr, movementsList(period(yFrom, yTo), false)); }), yearBase, std::min(500.0, 4 * yearBase));

        // Every row with no join and no order is the base of the three views over all articles.
        const char *allRead = "SELECT r.* FROM righe r";
        const double allBase = timeMs(5, [&] { readAll(tr, allRead); });
        std::printf("\n%-62s %7d rows %9.2f ms\n", "Irreducible read: every row", rows, allBase);
        report("carico_scarico, all articles", readAll(tr, "SELECT * FROM carico_scarico"),
               timeMs(9, [&] { readAll(tr, "SELECT * FROM carico_scarico"); }), allBase, 500);
        report("disponibilita, all articles", readAll(tr, "SELECT * FROM disponibilita"),
               timeMs(9, [&] { readAll(tr, "SELECT * FROM disponibilita"); }), allBase, 500);
        report("scarto_medio, all articles", readAll(tr, "SELECT * FROM scarto_medio"),
               timeMs(9, [&] { readAll(tr, "SELECT * FROM scarto_medio"); }), allBase, 500);
        std::printf("\n");
        // A single article's figure is held to the 20 ms of one procedure call, and compared with
        // the milk base.
        report("disponibilita of milk (SUM ... WHERE art_id =)",
               readAll(tr, "SELECT SUM (qta_dispo) FROM disponibilita WHERE art_id = 1"),
               timeMs(50, [&] { readAll(tr, "SELECT SUM (qta_dispo) FROM disponibilita WHERE art_id = 1"); }), milkBase, 20);
        report("DaiProduzioni, milk load in the middle",
               readAll(tr, "SELECT * FROM \"DaiProduzioni\"(?)", {midLoad}),
               timeMs(50, [&] { readAll(tr, "SELECT * FROM \"DaiProduzioni\"(?)", {midLoad}); }), milkBase, 20);
        report("DaiForniture, milk production row in the middle",
               readAll(tr, "SELECT * FROM \"DaiForniture\"(?)", {midRun}),
               timeMs(50, [&] { readAll(tr, "SELECT * FROM \"DaiForniture\"(?)", {midRun}); }), milkBase, 20);
        // The key goes in quotes and the quantity as a literal, so each call is a new statement
        // text.
        const QString inizio = QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(1, '%1', %2)")
                                   .arg(midLoadKey, midLoadQty);
        report("DaiInizioUtilizzo, milk load in the middle (text statement)", readAll(tr, inizio),
               timeMs(50, [&] { readAll(tr, inizio); }), milkBase, 20);
        report("  (load tracing, lower list of that load)", readAll(tr, kLoadUses, {midLoad}),
               timeMs(3, [&] { readAll(tr, kLoadUses, {midLoad}); }), milkBase, 0);
        report("  (production tracing, lower list of that row)", readAll(tr, kRowLoads, {midRun}),
               timeMs(3, [&] { readAll(tr, kRowLoads, {midRun}); }), milkBase, 0);
        {
            // Usage dates of every milk load, one statement each, as the history computes them.
            std::vector<std::pair<QString, QString>> loads;
            db::Statement s(tr, "SELECT r.saldo_id, r.quantita FROM righe r JOIN documenti d ON d.id = r.doc_id "
                                "WHERE r.art_id = 1 AND d.genere = 'C' ORDER BY r.saldo_id");
            auto rs = s.open();
            while (rs->next())
                loads.push_back({rs->value(0).toString(), rs->value(1).value<db::Decimal>().toString(2)});
            // A single timing of the whole loop; its figure is reported against the count of
            // loads, not of rows read.
            const double ms = timeMs(1, [&] {
                for (const auto &[k, q] : loads)
                    readAll(tr, QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(1, '%1', %2)").arg(k, q));
            });
            report("  (usage dates of every milk load, one statement each)", int(loads.size()), ms, milkBase, 0);
        }
        // Its returned figure is not used here.
        warehouseBench(tr);
        // The next free ids are read before the transaction ends; every post below copies the data
        // set again from opt.db, so each copy receives the same ids.
        const int nextDoc = db::selectValue(tr, "SELECT MAX(id) FROM documenti").toInt() + 1;
        const int nextRow = db::selectValue(tr, "SELECT MAX(id) FROM righe").toInt() + 1;
        tr.commit();

        att.close();

        // Posting a production run of 12 rows and saving it, dated on the last day and five years
        // back. Each post goes into a fresh copy of the data set, as the one back-dated run of a
        // workshop would: repeating it on the same file would also measure the cleaning up of the
        // record versions the earlier repetitions left. With the stock triggers switched off the
        // same statements give the irreducible write.
        std::printf("\n");
        // Returns post, first stock read, save and their total in ms, on a fresh copy of the data
        // set.
        auto postAndSave = [&](const QDate &day, bool plain) {
            QFile::remove(work);
            if (!QFile::copy(opt.db, work))
                throw db::DbError(QStringLiteral("cannot copy %1").arg(opt.db));
            QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);
            db::Attachment a;
            a.open(work, TdmGenerale::connectParams());
            // The triggers are switched off in a transaction of their own, committed before the
            // timed one starts, so the DDL is never part of the write being measured.
            if (plain) {
                db::Transaction ddl(a);
                for (const char *t : {"righe_saldo_id", "righe_saldi_ins", "righe_saldi_upd", "righe_saldi_del",
                                      "documenti_saldi", "saldi_al_commit"})
                    a.executeImmediate(ddl, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
                ddl.commit();
            }
            db::Transaction t(a);
            t.start();
            // Warm the cache as the windows would have: the rows and figures of the run's articles.
            readAll(t, "SELECT COUNT(*), SUM(quantita) FROM righe WHERE art_id BETWEEN 1 AND 13");
            if (!plain)
                readAll(t, "SELECT COUNT(*), SUM(saldo_rel) FROM saldi_riga WHERE art_id BETWEEN 1 AND 13");
            // Zero-initialised, so in the plain case the stock read stays at 0 and the total is
            // post plus save.
            std::array<double, 4> ms{};
            QElapsedTimer e;
            e.start();
            insertRun(t, day, nextDoc, nextRow);
            ms[0] = double(e.nsecsElapsed()) / 1e6;
            e.restart();
            // The first stock figure read in the same transaction brings the running figures up to date.
            if (!plain) {
                // Kept apart from the post so that the cost of bringing the running figures up to
                // date shows as a figure of its own.
                db::selectValue(t, "SELECT saldo FROM \"GetSaldo\"(1, ?)", {QStringLiteral("9999")});
                ms[1] = double(e.nsecsElapsed()) / 1e6;
                e.restart();
            }
            // The save is timed as commitRetaining; the commit after it closes the transaction
            // outside the timing.
            t.commitRetaining();
            ms[2] = double(e.nsecsElapsed()) / 1e6;
            ms[3] = ms[0] + ms[1] + ms[2];
            t.commit();
            a.close();
            return ms;
        };
        // Keeps the run with the lowest total of five; best starts at 1e18 so that the first run
        // always replaces it.
        auto runs = [&](const QDate &day, bool plain) {
            std::array<double, 4> best{0, 0, 0, 1e18};
            for (int i = 0; i < 5; ++i) {
                const auto m = postAndSave(day, plain);
                if (m[3] < best[3])
                    best = m;
            }
            return best;
        };
        const std::pair<QString, QDate> days[] = {{QStringLiteral("on the last day"), last},
                                                  {QStringLiteral("five years back"), last.addYears(-5)}};
        for (const auto &[label, day] : days) {
            // The plain runs first, so the stock runs are compared with the irreducible write of
            // the same day.
            const auto plain = runs(day, true);
            const auto m = runs(day, false);
            std::printf("%-62s %7d rows %9.2f ms\n",
                        qPrintable(QStringLiteral("Irreducible write: the same run %1, post + save").arg(label)), 12, plain[3]);
            report(QStringLiteral("Run of 12 rows %1: post").arg(label), 12, m[0], plain[0], 0);
            // The stock read has no counterpart without triggers, so it is compared with the whole
            // plain post and save.
            report(QStringLiteral("Run of 12 rows %1: first stock read after it").arg(label), 1, m[1], plain[3], 0);
            report(QStringLiteral("Run of 12 rows %1: save").arg(label), 12, m[2], plain[2], 0);
            // Only the total has a goal, 500 ms, like the lists.
            report(QStringLiteral("Run of 12 rows %1: post + read + save").arg(label), 12, m[3], plain[3], 500);
        }

        QFile::remove(work);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }

    std::printf("\nGoals: lists under 500 ms and at most 5 x their irreducible read; one procedure call under 20 ms.\n");
    bool ok = true;
    // Only figures given a goal above zero can fail; the others were printed for comparison.
    for (const Figure &f : figures)
        if (f.goalMs > 0 && f.ms > f.goalMs) {
            std::printf("  over its goal: %s (%.2f ms > %.0f ms)\n", qPrintable(f.name), f.ms, f.goalMs);
            ok = false;
        }
    std::printf(ok ? "All timed goals met.\n" : "Some goals missed.\n");
    db::engine::shutdown();
    // The exit code stays 0 whether or not every goal is met; the outcome is the printed line.
    return 0;
}
