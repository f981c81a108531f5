// The movement window on ten years of a busy workshop: the whole program (main window, data module,
// the window) on a copy of the stock data set, with a recipe of 25 components added to the copy.
// Times, each as the median of several runs beside its goal:
//
//   - the explosion of a production run: the quantity typed on a new run of the 25-component
//     recipe, up to its 25 rows shown with their availability;
//   - the availability figure of a load row while a quantity is typed into it;
//   - the window opened in each mode through the main window's commands (ten years of dates, the
//     last document and its rows);
//   - Save of a production run of 25 rows, split into the stock recomputation and the commit, with
//     the commit of one unrelated change and the same rows written without the stock triggers
//     beside it.
//
//   brivola-movement-bench [--db FILE] [--sql DIR] [--regen]
//
// The data set is the one of brivola-stock-bench (the same cached file).
#include "BenchPrompter.h"
#include "StockDataset.h"

#include "app/frmMain.h"
#include "data/ValoriMovimenti.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "stock/frmCarico.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QElapsedTimer>
#include <QFile>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

using namespace stockbench;

namespace {

constexpr int kComponents = 25;

struct Figures {
    double median = 0, min = 0, max = 0;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

double since(const QElapsedTimer &t) { return double(t.nsecsElapsed()) / 1e6; }

// Posted events (layouts, the grids' updates) and the repaint that follows, as the user would wait for.
void settle()
{
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

void print(const char *name, int runs, Figures f, double goalMs)
{
    char goal[48] = "";
    if (goalMs > 0)
        std::snprintf(goal, sizeof goal, "goal <= %g ms %s", goalMs, f.median <= goalMs ? "met" : "MISSED");
    std::printf("%-62s %4d runs  median %8.2f ms  min %8.2f  max %8.2f  %s\n", name, runs, f.median, f.min, f.max, goal);
    std::fflush(stdout);
}

void require(bool ok, const char *what)
{
    if (!ok)
        throw db::DbError(QStringLiteral("not as expected: %1").arg(QLatin1String(what)));
}

// A recipe of the first 25 ingredients (milk first), 1,250 g of finished product per 1,000 of
// milk, as the recipe window saves it. Returns its ID.
qint64 addRecipeOf25(db::Transaction &tr)
{
    const qint64 id = db::selectValue(tr, "SELECT MAX(id) FROM articoli").toLongLong() + 1;
    db::exec(tr, "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) VALUES (?, 'Gusto 25 componenti', 'KG', 'CRE', 0, 1250)",
             {id});
    for (int i = 1; i <= kComponents; ++i) {
        // Thousandths of the ingredient's unit per litre of mix: 600 of milk, 10 to 130 of the rest.
        const int perLitre = i == kMilk ? 600 : 10 + 5 * i;
        db::exec(tr,
                 "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, molt, qta_scarico, no_peso) "
                 "VALUES (?, ?, ?, ?, 0.001, ?, 0)",
                 {id, i, i, QVariant::fromValue(db::Decimal::fromRaw(int64_t(perLitre) * 10)),
                  QVariant::fromValue(db::Decimal::fromRaw(int64_t(perLitre) * 10))});
    }
    tr.commitRetaining();
    return id;
}

TfrmCarico *movementWindow(TfrmMain *main)
{
    return qobject_cast<TfrmCarico *>(main->GetMDIForm(QStringLiteral("frmCarico")));
}

// A new production run of the recipe through the window's grid, the recipe chosen and the quantity
// not yet typed.
void newRun(TfrmMain *main, TfrmCarico *w, qint64 recipe)
{
    db::DataSet *doc = dmGenerale->tabDoc;
    main->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    require(doc->state() == db::DataSetState::Insert, "a new run");
    ui::DataGrid *g = w->grdProduzione;
    require(g->model()->setData(g->indexOf(doc->recNo(), QStringLiteral("ART_ID_BASE")), recipe, Qt::EditRole), "recipe chosen");
    settle();
}

// The quantity typed on the run, as the cell editor writes it: the explosion follows.
void typeRunQuantity(TfrmCarico *w, const QString &litres)
{
    ui::DataGrid *g = w->grdProduzione;
    require(g->model()->setData(g->indexOf(dmGenerale->tabDoc->recNo(), QStringLiteral("QUANTITA")), litres, Qt::EditRole),
            "run quantity");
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
    QString file = options->file;
    const QString sqlDir = options->sqlDir;
    const bool regen = options->regen;

    try {
        file = ensureStockDataset(file, sqlDir, regen);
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
        const qint64 recipe = addRecipeOf25(tr);
        const QDate lastDay = db::selectValue(tr, "SELECT MAX(data) FROM documenti").toDate();
        // New documents are dated on the last day of the data set, as the workshop's next run would be.
        ValoriMovimenti().UltimaDataDoc = lastDay;
        std::printf("Data set: %d documents, %d rows, last day %s; recipe %lld of %d components added\n\n",
                    db::selectValue(tr, "SELECT COUNT(*) FROM documenti").toInt(),
                    db::selectValue(tr, "SELECT COUNT(*) FROM righe").toInt(), qPrintable(lastDay.toString(Qt::ISODate)),
                    recipe, kComponents);

        // --- The window opened in each mode ------------------------------------------------------
        // Each run closes the window first, so that every opening builds it and reads the dates,
        // the last document and its rows; the switch of mode on the open window is shown as well.
        const std::pair<const char *, QAction *> commands[] = {
            {"C", main->Caricomagazzino1}, {"P", main->Produzione1}, {"S", main->Altriusi1}};
        std::vector<std::pair<QString, Figures>> opened;
        for (const auto &[mode, command] : commands) {
            std::vector<double> ms;
            int dates = 0, rows = 0;
            for (int run = 0; run < 6; ++run) {
                if (TfrmCarico *old = movementWindow(main)) {
                    delete old;   // its frame goes with the deferred deletions
                    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                    settle();
                }
                QElapsedTimer t;
                t.start();
                command->trigger();
                settle();
                const double elapsed = since(t);
                TfrmCarico *w = movementWindow(main);
                require(w && w->modo() == QLatin1String(mode), "window in its mode");
                require(dmGenerale->tabDoc->recNo() == dmGenerale->tabDoc->recordCount() - 1, "last document current");
                dates = w->cmbData->count();
                rows = dmGenerale->tabRighe->recordCount();
                if (run > 0)   // the first opening also prepares the statements
                    ms.push_back(elapsed);
            }
            const QString name = QStringLiteral("Window opened in mode %1 (%2 dates, %3 documents, %4 rows)")
                                     .arg(QLatin1String(mode))
                                     .arg(dates - 1)
                                     .arg(dmGenerale->tabDoc->recordCount())
                                     .arg(rows);
            print(qPrintable(name), int(ms.size()), figures(ms), 300);
        }
        {
            // The command of another mode on the open window: documents, rows and dates of that kind.
            std::vector<double> ms;
            for (int run = 0; run < 6; ++run) {
                QAction *command = commands[run % 3].second;
                QElapsedTimer t;
                t.start();
                command->trigger();
                settle();
                ms.push_back(since(t));
            }
            print("Mode changed on the open window (C -> P -> S -> C ...)", int(ms.size()), figures(ms), 0);
        }
        std::printf("\n");

        // --- The explosion of a run of 25 components -----------------------------------------------
        main->Produzione1->trigger();
        settle();
        TfrmCarico *w = movementWindow(main);
        require(w && w->modo() == QLatin1String("P"), "production mode");
        db::DataSet *doc = dmGenerale->tabDoc;
        db::DataSet *rows = dmGenerale->tabRighe;
        {
            std::vector<double> fresh, again;
            for (int run = 0; run < 8; ++run) {
                newRun(main, w, recipe);
                QElapsedTimer t;
                t.start();
                typeRunQuantity(w, QString::number(15 + run));
                settle();
                const double first = since(t);
                require(rows->recordCount() == kComponents && doc->state() == db::DataSetState::Browse, "25 rows exploded");
                require(!w->grdSviluppo->cellText(kComponents - 1, QStringLiteral("QTA_DISPO")).isEmpty(), "availability shown");
                // The quantity changed on the stored run: its rows go and come again.
                t.restart();
                typeRunQuantity(w, QString::number(30 + run) + QStringLiteral(",5"));
                settle();
                const double second = since(t);
                require(rows->recordCount() == kComponents, "25 rows exploded again");
                if (run > 0) {
                    fresh.push_back(first);
                    again.push_back(second);
                }
                main->sbRollbackClick();
                settle();
            }
            print("Explosion: quantity typed on a new run -> 25 rows shown", int(fresh.size()), figures(fresh), 100);
            print("Explosion: quantity changed on the stored run -> 25 rows", int(again.size()), figures(again), 100);
        }

        // The explosion's parts, on one more run: the rows' statement alone, read as the grid reads it.
        {
            newRun(main, w, recipe);
            typeRunQuantity(w, QStringLiteral("20"));
            settle();
            std::vector<double> reread;
            for (int run = 0; run < 20; ++run) {
                QElapsedTimer t;
                t.start();
                rows->close();
                rows->open();
                reread.push_back(since(t));
            }
            print("  the run's 25 rows read again with their availability", int(reread.size()), figures(reread), 0);
            main->sbRollbackClick();
            settle();
        }
        std::printf("\n");

        // --- The availability figure while a quantity is typed into a load row -------------------
        main->Caricomagazzino1->trigger();
        settle();
        require(w->modo() == QLatin1String("C"), "load mode");
        require(rows->recordCount() > 0, "rows in the last load");
        rows->first();
        {
            ui::DataGrid *g = w->grdRigheCarico;
            const QString keys[] = {QStringLiteral("1"), QStringLiteral("12"), QStringLiteral("125"), QStringLiteral("125,"),
                                    QStringLiteral("125,5")};
            std::vector<double> typing;
            for (int run = 0; run < 300; ++run) {
                QElapsedTimer t;
                t.start();
                require(g->model()->setData(g->indexOf(rows->recNo(), QStringLiteral("QTA_USO")), keys[run % 5], Qt::EditRole),
                        "quantity typed");
                settle();
                typing.push_back(since(t));
            }
            // The figure follows the typed quantity: 124.50 more with "125,5" than with "1".
            const db::Field &available = rows->fieldByName(QStringLiteral("QTA_DISPO"));
            const db::Decimal with125 = available.asDecimal();
            g->model()->setData(g->indexOf(rows->recNo(), QStringLiteral("QTA_USO")), keys[0], Qt::EditRole);
            require(with125 - available.asDecimal() == *db::Decimal::parse(QStringLiteral("124.5")), "availability follows the quantity");
            print("Load row: QTA_USO typed -> availability figure shown", int(typing.size()), figures(typing), 5);
            std::vector<double> alone;
            for (int run = 0; run < 300; ++run) {
                QElapsedTimer t;
                t.start();
                dmGenerale->DisponibilitaRiga();
                alone.push_back(since(t));
            }
            print("  the row's availability statements alone", int(alone.size()), figures(alone), 0);
            main->sbRollbackClick();
            settle();
        }
        std::printf("\n");

        // --- Save of a production run of 25 rows --------------------------------------------------
        main->Produzione1->trigger();
        settle();
        {
            std::vector<double> save, recompute, commit;
            for (int run = 0; run < 12; ++run) {
                newRun(main, w, recipe);
                typeRunQuantity(w, QString::number(20 + run));
                settle();
                require(rows->recordCount() == kComponents && main->sbCommit->isEnabled(), "run pending");
                // Every other run brings the running figures up to date first, as a stock figure read
                // before Save would, so that the commit's own cost shows.
                const bool split = run % 2 == 1;
                QElapsedTimer t;
                t.start();
                if (split) {
                    db::selectValue(tr, "SELECT saldo FROM \"GetSaldo\"(1, '9999')");
                    recompute.push_back(since(t));
                    t.restart();
                }
                require(main->sbCommitClick(), "saved");
                (split ? commit : save).push_back(since(t));
                settle();
            }
            print("Save of a run of 25 rows (TfrmMain::sbCommitClick)", int(save.size()), figures(save), 0);
            print("  its stock recomputation (first figure read before Save)", int(recompute.size()), figures(recompute), 0);
            print("  Save after it: the commit with synchronous writes", int(commit.size()), figures(commit), 0);

            std::vector<double> floor;
            for (int run = 0; run < 6; ++run) {
                db::exec(tr, "UPDATE anagrafica SET ragione = ragione WHERE id = 1");
                dmGenerale->PendingChanges = true;
                QElapsedTimer t;
                t.start();
                require(main->sbCommitClick(), "saved");
                floor.push_back(since(t));
            }
            print("  Save of one unrelated changed row (synchronous commit)", int(floor.size()), figures(floor), 0);
        }
        const int nextDoc = db::selectValue(tr, "SELECT MAX(id) FROM documenti").toInt() + 1;
        const int nextRow = db::selectValue(tr, "SELECT MAX(id) FROM righe").toInt() + 1;
        delete main;

        // The same 25 rows written and committed without the stock triggers: what the database
        // would cost without the running figures.
        {
            db::Attachment a;
            a.open(work, TdmGenerale::connectParams());
            {
                db::Transaction ddl(a);
                for (const char *t : {"righe_saldo_id", "righe_saldi_ins", "righe_saldi_upd", "righe_saldi_del",
                                      "documenti_saldi", "saldi_al_commit"})
                    a.executeImmediate(ddl, QStringLiteral("ALTER TRIGGER %1 INACTIVE").arg(QLatin1String(t)));
                ddl.commit();
            }
            db::Transaction t(a);
            t.start();
            std::vector<double> write, commit;
            for (int run = 0; run < 6; ++run) {
                const int docId = nextDoc + run;
                QElapsedTimer e;
                e.start();
                db::exec(t, "INSERT INTO documenti (id, genere, data, anno, art_id_base, quantita, qta_pf) VALUES (?, 'P', ?, ?, ?, 20, 25)",
                         {docId, lastDay, lastDay.year(), recipe});
                db::Statement ins(t, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, 1, 1, 0)");
                for (int i = 1; i <= kComponents; ++i) {
                    ins.setParam(0, nextRow + run * kComponents + i);
                    ins.setParam(1, docId);
                    ins.setParam(2, i);
                    ins.execute();
                }
                write.push_back(since(e));
                e.restart();
                t.commitRetaining();
                commit.push_back(since(e));
            }
            t.commit();
            a.close();
            print("Without stock triggers: the run's document and 25 rows written", int(write.size()), figures(write), 0);
            print("Without stock triggers: their commit", int(commit.size()), figures(commit), 0);
        }
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    db::engine::shutdown();
    return 0;
}
