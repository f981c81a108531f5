// Ingredient card benchmark: the whole program on a copy of the ten-year stock data set, the
// ingredient card opened on milk (about 25,000 movements), and the time the card takes to show
// the history with its running balance, against the irreducible read of the same rows.
//
//   brivola-history-bench [--db FILE] [--sql DIR] [--regen]
//
// The data set is the one of brivola-stock-bench (the same cached file).
#include "BenchPrompter.h"
#include "StockDataset.h"

#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "ingredients/frmArtico.h"

#include <QApplication>
#include <QCheckBox>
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

struct Timing {
    double best = 0;
    double median = 0;
};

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

void print(const char *name, int rows, Timing t, double base)
{
    std::printf("%-58s %7d rows  best %8.1f ms  median %8.1f ms  x%5.2f\n", name, rows, t.best, t.median,
                base > 0 ? t.best / base : 0.0);
    std::fflush(stdout);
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
        if (!QFile::copy(file, folder + QStringLiteral("db.fdb")))
            throw db::DbError(QStringLiteral("cannot copy %1").arg(file));
        QFile::setPermissions(folder + QStringLiteral("db.fdb"), QFile::ReadOwner | QFile::WriteOwner);

        auto *main = new TfrmMain(folder);
        main->OnTerminate = [] {};
        main->show();
        main->CreateLongLivedWindows();
        main->Timer1->stop();
        main->Timer1Timer();

        // The irreducible read: the rows of milk in stock order, nothing computed, every column read.
        db::Transaction &tr = dmGenerale->ta1;
        int milkRows = 0;
        const Timing base = timeMs(9, [&] {
            db::Statement s(tr, "SELECT r.* FROM righe r WHERE r.art_id = ? ORDER BY r.saldo_id");
            s.setParam(0, kMilk);
            auto rs = s.open();
            milkRows = 0;
            while (rs->next()) {
                for (int c = 0; c < rs->columnCount(); ++c)
                    (void)rs->value(c);
                ++milkRows;
            }
        });
        print("Irreducible read: milk rows in SALDO_ID order", milkRows, base, 0);

        // Opening the card on milk: the window, its ingredient list and the history of milk.
        QElapsedTimer open;
        open.start();
        main->ArticoloDaMostrare = kMilk;
        main->Titolazioneingrediente1->trigger();
        auto *card = qobject_cast<TfrmArtico *>(main->GetMDIForm(QStringLiteral("frmArtico")));
        if (!card || card->tabArticoli->fieldByName(QStringLiteral("ID")).asInteger() != kMilk)
            throw db::DbError(QStringLiteral("the ingredient card did not open on milk"));
        const double openMs = double(open.nsecsElapsed()) / 1e6;
        std::printf("%-58s %7d rows  %13.1f ms (first open, cold statements)\n",
                    "Ingredient card opened on milk", card->qStorico->recordCount(), openMs);

        // The history of milk read again by the card, as after a Save or a move back to milk.
        const Timing history = timeMs(7, [&] { card->CaricaStorico(true); });
        print("Card history of milk (running balance)", card->qStorico->recordCount(), history, base.best);

        // "Giacenza < 0" ticked (milk never goes below zero, so every row is read and none is
        // kept); unticking it, untimed, reads the whole history again.
        std::vector<double> ms;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer e;
            e.start();
            card->cbNegativi->setChecked(true);
            ms.push_back(double(e.nsecsElapsed()) / 1e6);
            card->cbNegativi->setChecked(false);
        }
        std::sort(ms.begin(), ms.end());
        card->cbNegativi->setChecked(true);
        print("Card history of milk, Giacenza < 0", card->qStorico->recordCount(), {ms.front(), ms[ms.size() / 2]},
              base.best);

        std::printf("\nGoal: the history under 500 ms and at most 2.5 x the irreducible read.\n");
        delete main;
    } catch (const db::DbError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    db::engine::shutdown();
    return 0;
}
