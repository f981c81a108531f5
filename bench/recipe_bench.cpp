// The recipe window while the user types: a recipe of 25 components on a demo database, and the time
// from a quantity typed into the component grid to the recipe's totals, percentages and colours on
// screen (the recomputation with the row in edit and the certification values read again). Prints
// the median and the extremes of many runs, and the same for the posting of the row.
#include "BenchPrompter.h"
#include "app/frmMain.h"
#include "recipes/CreaDatabase.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "recipes/CalcoliRicetta.h"
#include "recipes/frmRicette.h"
#include "ui/DataGrid.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTimer>
#include <QTextStream>
#include <algorithm>

namespace {

struct Figures {
    double median, min, max;
};

Figures figures(std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front(), ms.back()};
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    BenchPrompter prompter;
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ricette::CreaDatabase(folder + "db.fdb", BRIVOLA_SQL_DIR, true);
    QTextStream out(stdout);

    auto *w = new TfrmMain(folder);
    w->show();
    w->CreateLongLivedWindows();
    w->Timer1->stop();
    w->Timer1Timer();

    // A recipe of the first 25 ingredients, 40 g to 1,000 g each.
    const int recipe = 5000;
    db::Transaction &tr = dmGenerale->ta1;
    db::exec(tr, "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (5000, 'Banco di prova', 'KG', 'CRE', 0)");
    QList<qint64> components;
    {
        db::Statement st(tr, "SELECT FIRST 25 a.id FROM articoli a JOIN categorie c ON c.categoria = a.categoria "
                             "WHERE c.tipo = 'I' ORDER BY a.id");
        auto rs = st.open();
        while (rs->next())
            components << rs->value(0).toLongLong();
    }
    for (int i = 0; i < components.size(); ++i)
        db::exec(tr,
                 "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, no_peso, molt, qta_scarico) "
                 "VALUES (?, ?, ?, ?, 0, 0.001, 0)",
                 {recipe, components[i], i + 1, i == 0 ? 1000 : 40 + 10 * i});
    ricette::RicalcolaRicettaSalvata(tr, recipe);
    tr.commitRetaining();

    w->GestionesistemaRizododo1Click();
    auto *window = qobject_cast<TfrmRicette *>(w->GetMDIForm("frmRicette"));
    if (!window || !window->tabRicette->locate("ID", recipe) || window->tabSottoarticoli->recordCount() != components.size()) {
        QTextStream(stderr) << "recipe window not ready\n";
        return 1;
    }
    ui::DataGrid *grid = window->grdRighe;
    db::DataSet *rows = window->tabSottoarticoli;
    QLineEdit *sugar = window->valore("ZUCCHERI");
    const int runs = 300;

    // Typing: one quantity after another into the same row (the row stays in edit).
    rows->setRecNo(12);
    std::vector<double> typing;
    for (int run = 0; run < runs; ++run) {
        const QString text = QString::number(100 + run % 50) + ",5";
        QElapsedTimer t;
        t.start();
        grid->model()->setData(grid->indexOf(rows->recNo(), "QUANTITA"), text, Qt::EditRole);
        typing.push_back(double(t.nsecsElapsed()) / 1e6);
    }
    const QString shown = sugar->text();

    // Posting: the row left for the next one (post, recomputation without a row in edit, the
    // preferred check, every row's shares computed again), then a quantity typed there.
    std::vector<double> posting;
    for (int run = 0; run < 60; ++run) {
        const int next = 1 + run % (components.size() - 1);
        QElapsedTimer t;
        t.start();
        rows->setRecNo(next);
        app.processEvents();
        posting.push_back(double(t.nsecsElapsed()) / 1e6);
        grid->model()->setData(grid->indexOf(rows->recNo(), "QUANTITA"), QString::number(50 + run) + ",25", Qt::EditRole);
    }

    // The aggregate read alone, for comparison.
    std::vector<double> read;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        ricette::LeggiSomme(tr, recipe, components[12]);
        read.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    std::vector<double> certification;
    for (int run = 0; run < runs; ++run) {
        QElapsedTimer t;
        t.start();
        ricette::LeggiCertificazione(tr, recipe);
        certification.push_back(double(t.nsecsElapsed()) / 1e6);
    }

    const Figures a = figures(typing), b = figures(posting), c = figures(read), d = figures(certification);
    out << QString("recipe of %1 components, %2 runs\n").arg(components.size()).arg(runs);
    out << QString("quantity typed -> totals, percentages and colours shown: median %1 ms, min %2 ms, max %3 ms\n")
               .arg(a.median, 0, 'f', 2).arg(a.min, 0, 'f', 2).arg(a.max, 0, 'f', 2);
    out << QString("row left -> posted, recomputed, rows' shares updated: median %1 ms, min %2 ms, max %3 ms\n")
               .arg(b.median, 0, 'f', 2).arg(b.min, 0, 'f', 2).arg(b.max, 0, 'f', 2);
    out << QString("aggregate read of the other rows alone: median %1 ms, min %2 ms, max %3 ms\n")
               .arg(c.median, 0, 'f', 2).arg(c.min, 0, 'f', 2).arg(c.max, 0, 'f', 2);
    out << QString("certification values alone: median %1 ms, min %2 ms, max %3 ms\n")
               .arg(d.median, 0, 'f', 2).arg(d.min, 0, 'f', 2).arg(d.max, 0, 'f', 2);
    out << "sugars shown: " << shown << " %\n";
    w->sbRollbackClick();
    delete w;
    db::engine::shutdown();
    return 0;
}
