// Lot tracing on the ten-year data set, run by brivola-stock-bench before its own figures: the two
// tracing windows opened through the main window on a milk delivery and on a production run in the
// middle of the history (window created, both lists read, usage dates included), activated again,
// moved to the next row; and each of their four statements beside the form it was first written in
// (the procedure joined to a UNION of every row, usage dates asked one load at a time). Every figure
// is printed with its ratio to the irreducible read: the same rows read by key, nothing computed.
#include "BenchPrompter.h"
#include "StockDataset.h"

#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "stock/frmRintraccia.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace stockbench;

namespace {

// Holds the fastest and the middle time, in milliseconds, of the timed runs.
struct Timing {
    double best = 0;
    double median = 0;
};

// Calls f once untimed, then n timed times, and sorts the results. For example, with n = 21 the
// median is the eleventh fastest (ms[10]); with n = 3 it is ms[1]. n must be at least 1, since the
// front of the vector is read; callers pass 3, 9 or 21.
Timing timeMs(int n, const std::function<void()> &f)
{
    f();
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        ms.push_back(double(e.nsecsElapsed()) / 1e6);
    }
    std::sort(ms.begin(), ms.end());
    return {ms.front(), ms[ms.size() / 2]};
}

// Set by print whenever a run with a goal has its best time over that goal. It is never cleared,
// so it reports any miss in the whole run when the closing line is chosen.
bool overGoal = false;

// The ratio and the goal both use the best time, not the median. For example, a best of 12 ms on a
// base of 4 ms prints x3.00. A base of 0 prints a ratio of 0, and a goal of 0 prints no verdict
// and sets nothing.
void print(const QString &name, int rows, Timing t, double base, double goalMs = 0)
{
    std::printf("%-64s %5d rows  best %8.2f ms  median %8.2f ms  x%7.2f%s\n", qPrintable(name), rows, t.best, t.median,
                base > 0 ? t.best / base : 0.0, goalMs > 0 ? (t.best <= goalMs ? "  (goal met)" : "  (OVER GOAL)") : "");
    if (goalMs > 0 && t.best > goalMs)
        overGoal = true;
    std::fflush(stdout);
}

// Binds the same value to every named parameter. It then fetches every column of every row, so the
// cost of reading the values is counted, and returns the number of rows.
int readAll(db::Transaction &tr, const QString &sql, const QVariant &param = {})
{
    db::Statement s(tr, sql);
    for (int i = 0; i < s.paramNames().size(); ++i)
        s.setParam(i, param);
    // When the statement reports no named parameters, a valid value goes to position 0 instead;
    // the default, invalid value binds nothing.
    if (s.paramNames().isEmpty() && param.isValid())
        s.setParam(0, param);
    auto rs = s.open();
    int n = 0;
    while (rs->next()) {
        for (int c = 0; c < rs->columnCount(); ++c)
            (void)rs->value(c);
        ++n;
    }
    return n;
}

// The written forms, and the usage dates as first asked: one text statement per load record.
const char *WrittenCarico =
    "SELECT r.*, a.nome art_id_desc\n"
    "  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               CAST (t.desc_it ||' '|| COALESCE (d.numero, '') ||' - '|| a1.ragione AS VARCHAR(60)) riferimento,\n"
    "               r.quantita carico, r.saldo_id\n"
    "          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)\n"
    "               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r\n"
    "         WHERE r.doc_id = d.id\n"
    "           AND d.genere = 'C') r, articoli a\n"
    " WHERE r.id = :doc_id\n"
    "   AND a.id = r.art_id\n"
    " ORDER BY r.saldo_id";
// Shared body of the UNION of production and other-use rows. It ends open after the last WHERE, so
// each user appends the join condition, the closing parenthesis and its own outer join.
#define CONSUMI_1_13 \
    "  FROM (SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,\n" \
    "               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(60)) riferimento,\n" \
    "               r.quantita scarico, r.saldo_id\n" \
    "          FROM documenti d, righe r, articoli a2\n" \
    "         WHERE d.genere = 'P'\n" \
    "           AND r.doc_id = d.id\n" \
    "           AND a2.id = d.art_id_base\n" \
    "        UNION\n" \
    "        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,\n" \
    "               (SELECT CAST (t.desc_it AS VARCHAR(60)) FROM domini t WHERE t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso),\n" \
    "               r.quantita scarico, r.saldo_id\n" \
    "          FROM documenti d, righe r\n" \
    "         WHERE d.genere = 'S'\n"
// The procedure's rows for :id_riga are joined to the UNION of every consumption row and matched
// on prod_id_o, so the whole UNION is built before the match.
const char *WrittenUtilizzi =
    "SELECT r.id doc_id, r.id_riga riga_id, r.data, r.genere_desc, d.qta_o, r.scarico, r.riferimento\n"
    CONSUMI_1_13
    "           AND r.doc_id = d.id) r, (SELECT * from \"DaiProduzioni\"(:id_riga)) d\n"
    " WHERE r.id_riga = d.prod_id_o\n"
    " ORDER BY r.saldo_id";
// The UNION of every consumption row, narrowed to one document only by the outer WHERE on :doc_id.
const char *WrittenScarico =
    "SELECT r.*, a.nome art_id_desc\n"
    CONSUMI_1_13
    "           AND r.doc_id = d.id) r, articoli a\n"
    " WHERE r.id = :doc_id\n"
    "   AND a.id = r.art_id\n"
    " ORDER BY r.saldo_id";
// Every load row with its description, joined to the rows DaiForniture gives for :id_riga and
// matched on forn_id_o.
const char *WrittenForniture =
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

// A written list of loads with the usage dates of each record asked as first written.
int readWithDates(db::Transaction &tr, const char *sql, const QVariant &param)
{
    db::Statement s(tr, QString::fromLatin1(sql));
    for (int i = 0; i < s.paramNames().size(); ++i)
        s.setParam(i, param);
    auto rs = s.open();
    // Finds the article, key and quantity columns by alias (or by name when there is none),
    // comparing in upper case. Any column not found keeps -1.
    int art = -1, key = -1, qty = -1;
    for (int c = 0; c < int(rs->columns().size()); ++c) {
        const db::ColumnInfo &col = rs->columns()[size_t(c)];
        const QString n = (col.alias.isEmpty() ? col.name : col.alias).toUpper();
        if (n == QLatin1String("ART_ID"))
            art = c;
        else if (n == QLatin1String("SALDO_ID"))
            key = c;
        else if (n == QLatin1String("CARICO"))
            qty = c;
    }
    int n = 0;
    while (rs->next()) {
        for (int c = 0; c < rs->columnCount(); ++c)
            (void)rs->value(c);
        // For each row, a separate text statement is built and run with the values written in. For
        // example, article 7, key A12 and quantity 3.5 give ("DaiInizioUtilizzo"(7, 'A12', 3.50)).
        // The count of rows it returns is dropped.
        readAll(tr, QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(%1, '%2', %3)")
                        .arg(rs->value(art).toInt())
                        .arg(rs->value(key).toString(), rs->value(qty).value<db::Decimal>().toString(2)));
        ++n;
    }
    return n;
}

// Returns the first column of every row the procedure gives for one row, joined with commas (for
// example "12,15"). When there are none it returns "0", so the IN list built from it is never
// empty.
QString idList(db::Transaction &tr, const char *procedure, const QVariant &row)
{
    db::Statement s(tr, QStringLiteral("SELECT * FROM \"%1\"(?)").arg(QLatin1String(procedure)));
    s.setParam(0, row);
    auto rs = s.open();
    QStringList ids;
    while (rs->next())
        ids << rs->value(0).toString();
    return ids.isEmpty() ? QStringLiteral("0") : ids.join(QLatin1Char(','));
}

// The irreducible read of a tracing window: the document's rows, and the rows the allocation gives
// for the traced row with their documents, read by key (their ids known beforehand).
double irreducible(db::Transaction &tr, const QVariant &doc, const QString &ids, int *rows)
{
    // All rows of the document, in SALDO_ID order.
    const QString docRows = QStringLiteral("SELECT r.* FROM righe r WHERE r.doc_id = ? ORDER BY r.saldo_id");
    // The listed rows with their documents, found by primary key; ids is pasted into the text as
    // given.
    const QString byKey = QStringLiteral("SELECT r.*, d.* FROM righe r JOIN documenti d ON d.id = r.doc_id "
                                         "WHERE r.id IN (%1) ORDER BY r.saldo_id").arg(ids);
    *rows = readAll(tr, docRows, doc) + readAll(tr, byKey);
    // The best of 21 runs of both reads, after one warm-up, becomes the base for the ratios.
    return timeMs(21, [&] {
               readAll(tr, docRows, doc);
               readAll(tr, byKey);
           }).best;
}

} // namespace

// Runs the lot-tracing figures on the data set of the stock benchmark (its own QApplication, gone
// when it returns); 0 when they ran, whatever the figures.
int runTracingBench(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    const std::optional<DatasetArgs> options = readDatasetArgs(app.arguments(), QStringLiteral(BRIVOLA_SQL_DIR));
    // Arguments that readDatasetArgs refuses end the run with 2, before anything is opened.
    if (!options)
        return 2;
    BenchPrompter prompter;
    try {
        const QString file = ensureStockDataset(options->file, options->sqlDir, options->regen);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        // The cached data set is copied into a temporary folder, so the windows work on a copy
        // that goes with the folder. Owner read and write are then set on the copy.
        if (!QFile::copy(file, folder + QStringLiteral("db.fdb")))
            throw db::DbError(QStringLiteral("cannot copy %1").arg(file));
        QFile::setPermissions(folder + QStringLiteral("db.fdb"), QFile::ReadOwner | QFile::WriteOwner);

        auto *main = new TfrmMain(folder);
        main->OnTerminate = [] {};
        main->show();
        main->CreateLongLivedWindows();
        // The timer is stopped and its handler run once directly. Its work is then done before any
        // timing, and it cannot fire during the timings.
        main->Timer1->stop();
        main->Timer1Timer();
        db::Transaction &tr = dmGenerale->ta1;

        // A milk delivery and a production run with milk in the middle of the history.
        const QDate first = db::selectValue(tr, "SELECT MIN(data) FROM documenti").toDate();
        const QDate last = db::selectValue(tr, "SELECT MAX(data) FROM documenti").toDate();
        // Halfway between the first and last document date, rounded down. For example, from
        // 2010-01-01 to 2019-12-31 there are 3651 days, so 1825 days on gives 2014-12-31.
        const QDate middle = first.addDays(first.daysTo(last) / 2);
        // The first milk row of a load document dated on or after the middle, in SALDO_ID order;
        // 447 does the same for a production document.
        const QVariant load = db::selectValue(
            tr, "SELECT FIRST 1 r.id FROM righe r JOIN documenti d ON d.id = r.doc_id "
                "WHERE r.art_id = ? AND d.genere = 'C' AND d.data >= ? ORDER BY r.saldo_id", {kMilk, middle});
        const QVariant run = db::selectValue(
            tr, "SELECT FIRST 1 r.id FROM righe r JOIN documenti d ON d.id = r.doc_id "
                "WHERE r.art_id = ? AND d.genere = 'P' AND d.data >= ? ORDER BY r.saldo_id", {kMilk, middle});
        const QVariant loadDoc = db::selectValue(tr, "SELECT doc_id FROM righe WHERE id = ?", {load});
        const QVariant runDoc = db::selectValue(tr, "SELECT doc_id FROM righe WHERE id = ?", {run});
        std::printf("Lot tracing: milk load row %d (delivery %d) and milk row %d of run %d, around %s\n\n",
                    load.toInt(), loadDoc.toInt(), run.toInt(), runDoc.toInt(), qPrintable(middle.toString(Qt::ISODate)));

        int rows = 0;
        // The base for the load window: the delivery's rows, and the rows DaiProduzioni gives for
        // the load row, read by key.
        const double loadBase = irreducible(tr, loadDoc, idList(tr, "DaiProduzioni", load), &rows);
        std::printf("%-64s %5d rows  best %8.2f ms\n", "Irreducible read: the delivery's rows, the uses by key", rows, loadBase);
        // Times one of the window's own statements: rows counted once, then 21 timed runs, with no
        // goal.
        const auto stmt = [&](const QString &name, const QString &sql, const QVariant &p, double base) {
            print(name, readAll(tr, sql, p), timeMs(21, [&] { readAll(tr, sql, p); }), base);
        };
        // Times a written form with only 3 timed runs. When dates is true, it also asks the usage
        // dates one statement per row.
        const auto written = [&](const QString &name, const char *sql, const QVariant &p, bool dates, double base) {
            const auto read = [&] { return dates ? readWithDates(tr, sql, p) : readAll(tr, QString::fromLatin1(sql), p); };
            print(name, read(), timeMs(3, [&] { read(); }), base);
        };
        // The window's statement, as a list of lines joined by newlines.
        stmt(QStringLiteral("  load tracing, upper list with usage dates"), TfrmRintraccia::CaricoSQL().join(QLatin1Char('\n')), loadDoc, loadBase);
        written(QStringLiteral("    (as written, dates one statement per load)"), WrittenCarico, loadDoc, true, loadBase);
        stmt(QStringLiteral("  load tracing, lower list (uses of the milk load)"), TfrmRintraccia::UtilizziSQL().join(QLatin1Char('\n')), load, loadBase);
        written(QStringLiteral("    (as written, DaiProduzioni joined to the UNION)"), WrittenUtilizzi, load, false, loadBase);

        // The same counter is reused; it now holds the run's rows plus the rows of the loads found
        // by DaiForniture.
        const double runBase = irreducible(tr, runDoc, idList(tr, "DaiForniture", run), &rows);
        std::printf("%-64s %5d rows  best %8.2f ms\n", "Irreducible read: the run's rows, the loads by key", rows, runBase);
        stmt(QStringLiteral("  production tracing, upper list"), TfrmRintracciaP::ScaricoSQL().join(QLatin1Char('\n')), runDoc, runBase);
        written(QStringLiteral("    (as written, filtered UNION of every row)"), WrittenScarico, runDoc, false, runBase);
        stmt(QStringLiteral("  production tracing, lower list with usage dates"), TfrmRintracciaP::FornitureSQL().join(QLatin1Char('\n')), run, runBase);
        written(QStringLiteral("    (as written, DaiForniture joined to the UNION, dates apart)"), WrittenForniture, run, true, runBase);

        // The windows through the main window, as the movement window's "Rintraccia" opens them.
        std::printf("\n");
        struct Case {
            const char *label;
            const char *name;
            QVariant doc, row;
            double base;
            bool load;
        };
        for (const Case &c : {Case{"Load tracing on the milk delivery", "frmRintraccia", loadDoc, load, loadBase, true},
                              Case{"Production tracing on the run's milk row", "frmRintracciaP", runDoc, run, runBase, false}}) {
            const QString name = QString::fromLatin1(c.name);
            // Sets the document and row to trace on the main window, then calls the matching
            // command. The command must leave as the active child a window with the expected
            // object name and a non-empty lower list; otherwise the throw ends the whole run with
            // 1.
            const auto open = [&] {
                main->DocDaRintracciare = c.doc.toLongLong();
                main->RigaDaRintracciare = c.row.toLongLong();
                if (c.load)
                    main->RintracciaCarico();
                else
                    main->RintracciaScarico();
                auto *w = qobject_cast<TfrmRintracciaBase *>(main->ActiveChild());
                if (!w || w->objectName() != name || w->grdSotto->dataSet()->isEmpty())
                    throw db::DbError(QStringLiteral("%1 did not open on the row").arg(name));
                return w;
            };
            // The first open is timed once by itself, outside timeMs, with no warm-up.
            QElapsedTimer cold;
            cold.start();
            TfrmRintracciaBase *w = open();
            const double coldMs = double(cold.nsecsElapsed()) / 1e6;
            const int listed = w->grdSopra->dataSet()->recordCount() + w->grdSotto->dataSet()->recordCount();
            std::printf("%-64s %5d rows  %13.2f ms (first open, cold statements)\n", c.label, listed, coldMs);
            // Each timed run closes the window by name and opens it again; timeMs adds one more
            // untimed open as warm-up.
            print(QStringLiteral("  window opened, both lists read, dates included"), listed, timeMs(9, [&] {
                      main->CloseMDI(name);
                      open();
                  }),
                  c.base, 100);
            // The window open now is the one left by the last timed run, not the one first
            // returned, so the active child is taken again.
            w = qobject_cast<TfrmRintracciaBase *>(main->ActiveChild());
            print(QStringLiteral("  activated again (both lists read again)"), listed, timeMs(9, [&] { w->FormActivate(); }), c.base, 100);
            db::DataSet *upper = w->grdSopra->dataSet();
            // Only with more than one upper row. Each step moves on one row and wraps to the first
            // at the end: with 3 rows at recNo 2, the test 3 < 3 fails, so it goes to the first
            // row.
            if (upper->recordCount() > 1)
                print(QStringLiteral("  next row of the upper list (the lower list read again)"), w->grdSotto->dataSet()->recordCount(),
                      timeMs(9, [&] {
                          if (upper->recNo() + 1 < upper->recordCount())
                              upper->next();
                          else
                              upper->first();
                      }),
                      c.base, 100);
            // Closes this window before the next case opens its own.
            main->CloseMDI(name);
        }
        // The verdict covers every print that had a goal, which here is only the window figures at
        // 100 ms.
        std::printf(overGoal ? "Lot tracing: some window figures over 100 ms.\n\n" : "Lot tracing: every window figure within 100 ms.\n\n");
        delete main;
    } catch (const db::DbError &e) {
        // A database error at any step prints its text and ends the run with 1.
        std::fprintf(stderr, "lot tracing: %s\n", e.what());
        return 1;
    }
    return 0;
}
