// The operations summary on ten years of a busy workshop: the whole program (main window, data
// module, the summary window) on a copy of the stock data set, the period set to one year in the
// middle of the history. Times, each the median of several runs beside its goal, from the command
// to the list read into the window and repainted:
//
//   - each register and totals list of the year read again (close, open, last row);
//   - "Mostra date utilizzo" ticked on the year's loads (the register read again with the usage
//     dates of every load);
//   - "Tutti" for the year with and without "Giacenza < 0";
//   - the year's load register printed to a PDF file.
//
// Every figure is also given as a ratio to the irreducible read of the year's rows.
//
//   brivola-summary-bench [--db FILE] [--sql DIR] [--regen]
//
// The data set is the one of brivola-stock-bench (the same cached file).
#include "BenchPrompter.h"
#include "BenchRead.h"
#include "StockDataset.h"

#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "stock/frmDoc.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>
#include <QTimer>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace stockbench;

namespace {

double since(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

// The median of n timed runs after one untimed warm-up.
double medianMs(int n, const std::function<void()> &f)
{
    f();
    std::vector<double> ms;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer t;
        t.start();
        f();
        settle();
        ms.push_back(since(t));
    }
    std::sort(ms.begin(), ms.end());
    return ms[ms.size() / 2];
}

void print(const QString &name, int rows, double ms, double baseMs, double goalMs)
{
    char goal[48] = "";
    if (goalMs > 0)
        std::snprintf(goal, sizeof goal, "goal <= %g ms %s", goalMs, ms <= goalMs ? "met" : "MISSED");
    std::printf("%-58s %7d rows  median %8.2f ms  x%5.2f  %s\n", qPrintable(name), rows, ms, ms / baseMs, goal);
    std::fflush(stdout);
}

// Reads a list of the window again as a change of period does.
void reread(db::DataSet *ds)
{
    ds->close();
    ds->open();
    ds->last();
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchPrompter prompter;

    const std::optional<DatasetArgs> options = readDatasetArgs(app.arguments(), QStringLiteral(BRIVOLA_SQL_DIR));
    if (!options)
        return 2;
    try {
        const QString file = ensureStockDataset(options->file, options->sqlDir, options->regen);
        QTemporaryDir dir;
        const QString folder = dir.path() + QLatin1Char('/');
        const QString work = folder + QStringLiteral("db.fdb");
        if (!QFile::copy(file, work))
            throw db::DbError(QStringLiteral("cannot copy %1").arg(file));
        QFile::setPermissions(work, QFile::ReadOwner | QFile::WriteOwner);

        auto *main = new TfrmMain(folder);
        main->OnTerminate = [] {};
        main->show();
        main->CreateLongLivedWindows();
        main->Timer1->stop();
        main->Timer1Timer();
        db::Transaction &tr = dmGenerale->ta1;

        // The fifth year of the history, as the stock benchmark's year list.
        const QDate first = db::selectValue(tr, "SELECT MIN(data) FROM documenti").toDate();
        const QDate from(first.year() + 5, 1, 1), to(first.year() + 5, 12, 31);
        const char *yearRead = "SELECT r.* FROM righe r JOIN documenti d ON d.id = r.doc_id "
                               "WHERE d.data >= ? AND d.data <= ? ORDER BY r.saldo_id";
        const int yearRows = readAll(tr, yearRead, {from, to});
        double yearBase = 1e18;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            readAll(tr, yearRead, {from, to});
            yearBase = std::min(yearBase, since(t));
        }
        std::printf("Irreducible read: the %d rows of %d in SALDO_ID order: %.2f ms (best of 5)\n\n", yearRows, from.year(),
                    yearBase);

        main->Riepiloghi1->trigger();
        settle();
        auto *w = qobject_cast<TfrmDoc *>(main->GetMDIForm(QStringLiteral("frmDoc")));
        if (!w)
            throw db::DbError(QStringLiteral("the summary did not open"));
        {
            QElapsedTimer t;
            t.start();
            w->ImpostaPeriodo(QDateTime(from, QTime(0, 0)), QDateTime(to, QTime(23, 59, 59, 999)));
            settle();
            print(QStringLiteral("Period set to %1 (loads register and totals)").arg(from.year()), w->qCarico->recordCount(),
                  since(t), yearBase, 0);
        }

        const struct {
            const char *kind, *name;
        } kinds[] = {{"C", "loads"}, {"P", "production"}, {"S", "other uses"}};
        for (const auto &k : kinds) {
            w->ScegliGenere(QString::fromLatin1(k.kind));
            settle();
            db::DataSet *reg = w->registro(QString::fromLatin1(k.kind));
            db::DataSet *tot = w->totali(QString::fromLatin1(k.kind));
            print(QStringLiteral("Register of %1, %2").arg(QLatin1String(k.name)).arg(from.year()), reg->recordCount(),
                  medianMs(7, [&] { reread(reg); }), yearBase, 200);
            print(QStringLiteral("Totals of %1, %2").arg(QLatin1String(k.name)).arg(from.year()), tot->recordCount(),
                  medianMs(7, [&] { reread(tot); }), yearBase, 200);
        }

        w->ScegliGenere(QStringLiteral("C"));
        settle();
        {
            // Ticked after an untick that is not timed: the register read with the dates.
            std::vector<double> ms;
            for (int i = 0; i < 5; ++i) {
                w->chkDateUtilizzo->setChecked(false);
                settle();
                QElapsedTimer t;
                t.start();
                w->chkDateUtilizzo->setChecked(true);
                settle();
                ms.push_back(since(t));
            }
            std::sort(ms.begin(), ms.end());
            int dated = 0;
            for (int i = 0; i < w->qCarico->recordCount(); ++i)
                dated += w->qCarico->valueAt(i, w->qCarico->fieldByName(QStringLiteral("FINE_UTILIZZO")).index()).isNull() ? 0 : 1;
            print(QStringLiteral("Mostra date utilizzo ticked, %1 (%2 loads used up)").arg(from.year()).arg(dated), w->qCarico->recordCount(), ms[ms.size() / 2],
                  yearBase, 1000);
        }

        {
            // The year's load register printed to PDF, as the Print command lays it out.
            w->chkDateUtilizzo->setChecked(false);
            settle();
            ui::GridReport report(*w->grdCarico);
            report.orientation = QPageLayout::Landscape;
            report.headerLeft = {AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber};
            report.headerRight = {QStringLiteral("Registro di carico dal %1 al %2")
                                      .arg(from.toString(QStringLiteral("dd/MM/yyyy")), to.toString(QStringLiteral("dd/MM/yyyy")))};
            report.mergedCells = ui::GridReport::MergedCells::EveryRow;
            const QString pdf = folder + QStringLiteral("registro.pdf");
            QElapsedTimer t;
            t.start();
            QPrinter printer(QPrinter::HighResolution);
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            report.setUpPrinter(printer);
            const int pages = report.render(printer);
            const double ms = since(t);
            std::printf("%-58s %7d rows  %8.0f ms  %d pages, %.1f MB\n", "Load register of the year printed to PDF",
                        w->qCarico->recordCount(), ms, pages, double(QFileInfo(pdf).size()) / 1e6);
        }

        w->ScegliGenere(QStringLiteral("T"));
        settle();
        w->chkNegativi->setChecked(true);
        settle();
        print(QStringLiteral("Tutti, %1, Giacenza < 0").arg(from.year()), w->qTot->recordCount(),
              medianMs(5, [&] { reread(w->qTot); }), yearBase, 500);
        w->chkNegativi->setChecked(false);
        settle();
        print(QStringLiteral("Tutti, %1, every movement").arg(from.year()), w->qTot->recordCount(),
              medianMs(5, [&] { reread(w->qTot); }), yearBase, 500);

        delete main;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "error: %s\n", qPrintable(e.text()));
        return 1;
    }
    db::engine::shutdown();
    return 0;
}
