// The recipe table on the demo database: the line values (stored composition with its totals, the
// calories from the rows as read, the cost with the average waste, the red costs of unpriced
// recipes), only the name and the preferred flag saved, under the recipe window's name rules, the
// delete checks, a new line and the switch going to the recipe window, the category filter, the
// printed list.
#include "app/AppConfig.h"
#include "app/ProgramContext.h"
#include "app/frmPassword.h"
#include "data/dmGenerale.h"
#include "ingredients/FiltroCategoria.h"
#include "recipes/frmRicette.h"
#include "recipes/frmRicetteG.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Compared word for word with the text the program shows, so it must stay exactly as written. The
// table shows it when a category change or a switch to the recipe window is tried while an edited
// line is still unsaved.
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");

// A recipe of three components with the values a recipe window stores for it: 1000 g of whole
// milk, 180 g of sugar, 100 g of cream (1280 g, 1.78 euro a batch, 1725 kcal), and a recipe
// without components. Keys clear of the demonstration's.
constexpr qint64 FiorDiLatte = 900;
// The recipe with no components. It is in category 'SOR' with a stored batch weight of 0, and it
// serves as the no-rows case, the recipe deleted without production runs, the only fixture recipe
// of its category, and the recipe handed to the recipe window.
constexpr qint64 Vuota = 905;

void addRecipes()
{
    const QStringList sql{
        "INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio, "
        "altri_solidi, acqua) VALUES (901, 'Latte di prova', 'LT', '01', 1, 1.20, 0, 3.5, 3.3, 4.8, 0.7, 87.7)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio, "
        "altri_solidi, acqua) VALUES (902, 'Zucchero di prova', 'KG', '03', 1, 1.00, 100, 0, 0, 0, 0, 0)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio, "
        "altri_solidi, acqua) VALUES (903, 'Panna di prova', 'LT', '01', 1, 4.00, 0, 35, 2.2, 3.0, 0.5, 59.3)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, cdate, mdate, qta_pf, prezzo, zuccheri, grassi, "
        "proteine, lattosio, altri_solidi, acqua) VALUES (900, 'Fior di latte di prova', 'KG', 'CRE', 0, "
        "DATE '2024-01-02', DATE '2024-02-03', 1280, 1.39, 14.06, 5.47, 2.75, 3.98, 0.59, 73.15)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, molt, qta_scarico, no_peso) "
        "VALUES (900, 901, 1, 1000, 0.001, 1, 0)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, molt, qta_scarico, no_peso) "
        "VALUES (900, 902, 2, 180, 0.001, 0.18, 0)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, molt, qta_scarico, no_peso) "
        "VALUES (900, 903, 3, 100, 0.001, 0.1, 0)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) "
        "VALUES (905, 'Ricetta vuota', 'KG', 'SOR', 0, 0)"};
    // Each statement runs on its own, in order. The rows of sottoarticoli come after the articles
    // 900 to 903 they refer to.
    for (const QString &s : sql)
        db::exec(dmGenerale->ta1, s);
}

// A production run of the recipe; with waste, a row of the milk with that waste in 100.
void addProductionRun(int doc, qint64 recipe, int waste = -1)
{
    // doc serves as the document id, its number and its day. doc % 28 + 1 keeps the day between 1
    // and 28, which is always valid in April. The quantity is 5 batches giving 6.4.
    db::exec(dmGenerale->ta1,
             QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, art_id_base, quantita, qta_pf) "
                            "VALUES (?, 'P', ?, 2024, ?, ?, 5, 6.4)"),
             {doc, QDate(2024, 4, doc % 28 + 1), QString::number(doc), recipe});
    // Without a waste argument (-1) the run has no rows. With one, a single row of the milk (901)
    // splits 100 into used and wasted, so waste 10 gives qta_uso 90 and qta_scarto 10. Its id, doc
    // * 100, stays distinct for each document.
    if (waste >= 0)
        db::exec(dmGenerale->ta1,
                 QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) "
                                "VALUES (?, ?, 901, 100, ?, ?)"),
                 {doc * 100, doc, 100 - waste, waste});
}

// Every test builds its own Context, so each one starts from a fresh program with the fixture
// recipes added and still uncommitted.
struct Context : ProgramContext {
    Context() : ProgramContext(true) { addRecipes(); }
    // The recipe window, when it opens on an installation without recipe password, offers to set
    // one: declined.
    void expectRecipeWindowOpens()
    {
        // The question is expected only when no recipe password is configured. When a password
        // exists, nothing is expected, and any prompt would not match.
        if (AppConfig().RecipePassword.isEmpty())
            prompter.expectAsk(QStringLiteral("La password per le ricette è vuota, si vuole impostarne una ora?"), false);
    }
    // Opens the recipe table through its menu action, or brings it forward when it is already
    // open. It returns null when no MDI child of that name exists, which is why the tests check
    // it.
    TfrmRicetteG *table()
    {
        frm->Tabellaricette1->trigger();
        return qobject_cast<TfrmRicetteG *>(frm->GetMDIForm(QStringLiteral("frmRicetteG")));
    }
    // Looks the recipe window up by name without opening it, so it is null until something in the
    // table has opened it.
    TfrmRicette *recipeWindow() const
    {
        return qobject_cast<TfrmRicette *>(frm->GetMDIForm(QStringLiteral("frmRicette")));
    }
    // Counts recipes as categories of type 'R' through the other connection, so the two
    // uncommitted fixture recipes are left out. That is why the tests add 2, or 1 when filtering a
    // single category. `where` is appended as is, so it must start with " AND".
    int recipesInDatabase(const QString &where = QString()) const
    {
        return otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli a JOIN categorie c ON c.categoria = a.categoria "
                                        "WHERE c.tipo = 'R'") + where)
            .toInt();
    }
};

bool typeInCell(ui::DataGrid *grid, const QString &field, const QString &text)
{
    // Edits the current record's field through the model, as typing into the cell would. The
    // result is setData's, so a refused edit returns false.
    return grid->model()->setData(grid->indexOf(grid->dataSet()->recNo(), field), text, Qt::EditRole);
}

// The text as displayed, with decimal comma and thousands dot (1280 shows as "1.280"). It is not
// the stored value.
QString cell(ui::DataGrid *grid, const QString &field) { return grid->cellText(grid->dataSet()->recNo(), field); }

QVariant textColour(ui::DataGrid *grid, const QString &field)
{
    // The foreground colour the grid gives the cell.
    const QVariant v = grid->model()->data(grid->indexOf(grid->dataSet()->recNo(), field), Qt::ForegroundRole);
    // An invalid QVariant means the cell has no colour of its own. Otherwise only the brush's
    // colour is returned, so the tests can compare against a QColor.
    return v.isValid() ? QVariant(v.value<QBrush>().color()) : QVariant();
}

QString pdfText(const QString &pdf)
{
    QProcess p;
    // -layout keeps the printed columns on their lines, and "-" sends the text to standard output.
    // The pdftotext tool must be on the PATH.
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // When the tool does not finish within 30 s the text is empty, and every contains() check on
    // it then fails.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestRicetteG : public QObject {
    Q_OBJECT
private slots:
    // Shuts the database engine down once, after every test's Context has been destroyed.
    void cleanupTestCase() { db::engine::shutdown(); }

    void layoutAndLineValues();
    void recipeWithoutRowsAndUnpricedComponents();
    void onlyNameAndPreferredAreSaved();
    void aLineChangedElsewhereIsNotWrittenBack();
    // Supplies the rows of nameRulesOfTheRecipeWindow: each case once refused by Save and once by
    // moving to another line.
    void nameRulesOfTheRecipeWindow_data();
    void nameRulesOfTheRecipeWindow();
    void deleteChecks();
    void newLineOpensTheRecipeWindow();
    void categoryFilterAndPendingChanges();
    void switchWithTheRecipeWindow();
    void printedList();
    void screenshot();
};

// The fixture's run wastes 10 % of the milk, so the milk costs 1.20 * 1.10 = 1.32. The batch cost
// shown is then 1.32 + 0.18 + 0.40 = 1.90, while the stored 1.39 per kilogram is unchanged.
void TestRicetteG::layoutAndLineValues()
{
    Context ctx;
    addProductionRun(1, FiorDiLatte, 10); // the milk's average waste becomes 10 %
    TfrmRicetteG *table = ctx.table();
    QVERIFY(table);
    ui::DataGrid *grid = table->grdRicette;
    // Captions of the visible columns only, in column order. The category column is hidden and so
    // is left out.
    QStringList shown;
    for (const ui::GridColumn &c : grid->setup().columns)
        if (grid->isColumnVisible(c.field))
            shown << c.caption;
    QCOMPARE(shown, (QStringList{"Nome", "Ing.", "Zuccheri", "Grassi", "Proteine", "Lattosio", "S.L.N.G.",
                                 "Altri solidi", "T. secco", "Acqua", "Gr. P.F.", "Kcal", "€ Tot.", "€ / Kg."}));
    QStringList bands;
    for (const ui::GridBand &b : grid->bands())
        bands << b.caption;
    QCOMPARE(bands, (QStringList{"Ricetta", "Titolazione (%)", "Dati"}));
    QCOMPARE(table->pnlFiltro->lblCategoria->text().trimmed(), QStringLiteral("Visualizza solo ricette della categoria"));
    // The recipe filter panel has no favourites check box, so its pointer is null.
    QVERIFY(!table->pnlFiltro->cbPreferiti);
    // The table's dataset becomes the current one, so the main window's navigator, print and grid
    // commands act on it.
    QCOMPARE(ctx.frm->dsCorrente(), table->tabRicette);
    QVERIFY(ctx.frm->sbPrint->isEnabled());
    QVERIFY(ctx.frm->sbGrid->isEnabled());

    // Every recipe and nothing else, by category then name.
    db::DataSet *list = table->tabRicette;
    // Everything the other connection counts, plus the two uncommitted fixture recipes.
    QCOMPARE(list->recordCount(), ctx.recipesInDatabase() + 2);
    // Builds "category|name" keys in list order. Sorting them as strings and comparing with the
    // original order checks the sort by category first, then by name.
    QStringList order;
    for (int r = 0; r < list->recordCount(); ++r)
        order << list->valueAt(r, list->fieldByName("CATEGORIA").index()).toString() + QLatin1Char('|') +
                     list->valueAt(r, list->fieldByName("NOME").index()).toString();
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);

    // The stored percentages with their totals, the batch weight, the calories per 100 g of the
    // rows, the cost of a batch with the milk's waste, the stored cost per kilogram.
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    // SLNG is proteins plus lactose, 2.75 + 3.98 = 6.73. Total solids are the five components,
    // 14.06 + 5.47 + 2.75 + 3.98 + 0.59 = 26.85, which with 73.15 water makes 100. Calories per
    // 100 g are 1725 * 100 / 1280 = 134.8, shown as 135.
    const QList<QPair<const char *, QString>> expected{
        {"NOME", "Fior di latte di prova"}, {"ZUCCHERI", "14,06"}, {"GRASSI", "5,47"}, {"PROTEINE", "2,75"},
        {"LATTOSIO", "3,98"}, {"SLNG", "6,73"}, {"ALTRI_SOLIDI", "0,59"}, {"SECCO", "26,85"}, {"ACQUA", "73,15"},
        {"QTA_PF", "1.280"}, {"CALORIE_ETTO", "135"}, {"PREZZO_TOT", "1,90"}, {"PREZZO", "1,39"}};
    // On failure, the message names the field and the text actually shown.
    for (const auto &[field, text] : expected)
        QVERIFY2(cell(grid, field) == text, qPrintable(QStringLiteral("%1: %2").arg(field, cell(grid, field))));
    // 1725 kcal for the batch: (180 + 51) * 4 + 70 * 9 + (7.5 + 35.2) * 4 = 1724.8, rounded.
    QCOMPARE(list->fieldByName(QStringLiteral("CALORIE")).asInteger(), qint64(1725));
    QCOMPARE(grid->model()->data(grid->indexOf(list->recNo(), "PREFERITO"), Qt::CheckStateRole).toInt(),
             int(Qt::Unchecked));
    // Only these three computed columns carry a colour on a priced recipe. The price columns have
    // none, unlike the red of the unpriced cases.
    QCOMPARE(textColour(grid, "SLNG"), QVariant(QColor(0x80, 0x80, 0x80)));
    QCOMPARE(textColour(grid, "SECCO"), QVariant(QColor(Qt::red)));
    QCOMPARE(textColour(grid, "ACQUA"), QVariant(QColor(Qt::blue)));
    QCOMPARE(textColour(grid, "PREZZO_TOT"), QVariant());
    QCOMPARE(textColour(grid, "PREZZO"), QVariant());

    // The calories are per 100 g of the rows as read, whatever the stored batch weight says; and
    // they follow the energy factors of the data module.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET qta_pf = 1000 WHERE id = 900"));
    // Changes the fats energy factor. The data module's calorie table must be read again before
    // the refresh, or the old factor would still apply.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE calorie SET grassi = 9.5"));
    dmGenerale->tabCalorie->refresh();
    ctx.frm->sbRefresh->click();
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QCOMPARE(cell(grid, "QTA_PF"), QStringLiteral("1.000"));
    // (180 + 51) * 4 + 70 * 9.5 + (7.5 + 35.2) * 4 = 1759.8 -> 1760 kcal; 1760 * 100 / 1280 = 137.5 -> 138
    QCOMPARE(list->fieldByName(QStringLiteral("CALORIE")).asInteger(), qint64(1760));
    // The division uses 1280, the sum of the rows, not the stored 1000 just written.
    QCOMPARE(cell(grid, "CALORIE_ETTO"), QStringLiteral("138"));

    // Nothing computed here can be typed into.
    const auto editable = [&](const char *field) {
        // A cell counts as editable when it can be typed into or toggled as a check box.
        return bool(grid->model()->flags(grid->indexOf(list->recNo(), field)) &
                    (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    };
    // The derived columns: solids-not-fat, total solids, calories per 100 g and batch cost.
    for (const char *field : {"SLNG", "SECCO", "CALORIE_ETTO", "PREZZO_TOT"})
        QVERIFY2(!editable(field), field);
    // Sugar and water can be typed into, but onlyNameAndPreferredAreSaved shows that such values
    // are never written.
    for (const char *field : {"NOME", "PREFERITO", "ZUCCHERI", "ACQUA"})
        QVERIFY2(editable(field), field);
    // Fails if any expected prompt was not shown.
    ctx.prompter.verifyDone();
}

void TestRicetteG::recipeWithoutRowsAndUnpricedComponents()
{
    Context ctx;
    TfrmRicetteG *table = ctx.table();
    ui::DataGrid *grid = table->grdRicette;
    db::DataSet *list = table->tabRicette;
    // The same colour as Qt::red, written as components.
    const QVariant red = QVariant(QColor(0xFF, 0, 0));

    // No rows: no weight to divide by, no cost, and counted as unpriced.
    QVERIFY(list->locate(QStringLiteral("ID"), Vuota));
    // With no rows the weight is zero, so there is nothing to divide by and the cell is empty
    // rather than 0.
    QCOMPARE(cell(grid, "CALORIE_ETTO"), QString());
    QVERIFY(list->fieldByName(QStringLiteral("CALORIE")).isNull());
    QCOMPARE(cell(grid, "PREZZO_TOT"), QString());
    // A recipe with no components still counts one unpriced item, which turns both price columns
    // red.
    QCOMPARE(list->fieldByName(QStringLiteral("NO_PREZZO")).asInteger(), qint64(1));
    QCOMPARE(textColour(grid, "PREZZO_TOT"), red);
    QCOMPARE(textColour(grid, "PREZZO"), red);
    // The name keeps its default colour. Only the price columns mark an unpriced recipe.
    QCOMPARE(textColour(grid, "NOME"), QVariant());

    // A component without price, another with price 0: both counted, the rest of the cost stays.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET prezzo = NULL WHERE id = 902"));
    // A price of 0 counts as unpriced just as NULL does, so NO_PREZZO becomes 2.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET prezzo = 0 WHERE id = 903"));
    ctx.frm->sbRefresh->click();
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QCOMPARE(list->fieldByName(QStringLiteral("NO_PREZZO")).asInteger(), qint64(2));
    // Only the milk is priced, and with no production run there is no waste, so the cost is 1.20.
    QCOMPARE(cell(grid, "PREZZO_TOT"), QStringLiteral("1,20"));
    QCOMPARE(textColour(grid, "PREZZO_TOT"), red);
    QCOMPARE(textColour(grid, "PREZZO"), red);
    // The calories do not depend on prices.
    QCOMPARE(cell(grid, "CALORIE_ETTO"), QStringLiteral("135"));
    ctx.prompter.verifyDone();
}

void TestRicetteG::onlyNameAndPreferredAreSaved()
{
    Context ctx;
    // Commits the fixture so the other connection can read and compare recipe 900 after the table
    // saves it.
    dmGenerale->ta1.commitRetaining(); // the fixture's recipes, saved
    TfrmRicetteG *table = ctx.table();
    ui::DataGrid *grid = table->grdRicette;
    db::DataSet *list = table->tabRicette;
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    const int line = list->recNo();

    // A name of its own, with an apostrophe.
    QVERIFY(typeInCell(grid, "NOME", QStringLiteral("Fior d'Alpe")));
    // The favourite flag is set through the check-state role, as a click on the check box would.
    QVERIFY(grid->model()->setData(grid->indexOf(line, "PREFERITO"), int(Qt::Checked), Qt::CheckStateRole));
    // A typed sugar value shows, with its totals, until the list is read again.
    QVERIFY(typeInCell(grid, "ZUCCHERI", QStringLiteral("30")));
    // A typed batch weight is accepted in the grid but, like the sugar, is never saved.
    QVERIFY(typeInCell(grid, "QTA_PF", QStringLiteral("5")));
    QCOMPARE(list->recNo(), line);
    QCOMPARE(cell(grid, "ZUCCHERI"), QStringLiteral("30,00"));
    // The total solids follow the typed sugar: 30 + 5.47 + 2.75 + 3.98 + 0.59 = 42.79.
    QCOMPARE(cell(grid, "SECCO"), QStringLiteral("42,79"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // After the save the line is back in browse state, yet it still shows the typed 30 until the
    // list is read again.
    QCOMPARE(list->state(), db::DataSetState::Browse);
    QCOMPARE(cell(grid, "ZUCCHERI"), QStringLiteral("30,00"));

    // Saved: the name and the flag; the stored values, and the dates the table never reads, as
    // they were.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome || ' ' || preferito || ' ' || zuccheri || ' ' || qta_pf || ' ' || "
                                          "cdate || ' ' || mdate FROM articoli WHERE id = 900"))
                 .toString(),
             QStringLiteral("Fior d'Alpe 1 14.06 1280 2024-01-02 2024-02-03"));

    // Read again: the stored values are back.
    ctx.frm->sbRefresh->click();
    // The refresh rereads the list, so the line has to be found again by id.
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QCOMPARE(cell(grid, "ZUCCHERI"), QStringLiteral("14,06"));
    QCOMPARE(cell(grid, "SECCO"), QStringLiteral("26,85"));
    QCOMPARE(cell(grid, "QTA_PF"), QStringLiteral("1.280"));
    QCOMPARE(cell(grid, "NOME"), QStringLiteral("Fior d'Alpe"));

    // Cancel takes a typed value back at once.
    QVERIFY(typeInCell(grid, "ACQUA", QStringLiteral("50")));
    // Cancel drops the edit and restores the value as read, without asking anything.
    ctx.frm->sbRollback->click();
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("73,15"));
    ctx.prompter.verifyDone();
}

void TestRicetteG::aLineChangedElsewhereIsNotWrittenBack()
{
    Context ctx;
    // Commits the fixture so the other connection below can see recipe 900 and update it.
    dmGenerale->ta1.commitRetaining(); // the fixture's recipes, saved
    TfrmRicetteG *table = ctx.table();
    ui::DataGrid *grid = table->grdRicette;
    db::DataSet *list = table->tabRicette;
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    // Another desktop makes the recipe a favourite after the table read it.
    {
        // The block closes the other connection once its change is committed, before the table
        // saves.
        db::Attachment att;
        att.open(ctx.database.file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        tr.start();
        db::exec(tr, QStringLiteral("UPDATE articoli SET preferito = 1 WHERE id = %1").arg(FiorDiLatte));
        tr.commit();
    }
    // Only the name is edited. Since the other connection's favourite flag of 1 survives the save,
    // the flag is not written back from the line's stale value of 0.
    QVERIFY(typeInCell(grid, "NOME", QStringLiteral("Fior di panna")));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome || ' ' || preferito FROM articoli WHERE id = %1").arg(FiorDiLatte))
                 .toString(),
             QStringLiteral("Fior di panna 1"));
}

void TestRicetteG::nameRulesOfTheRecipeWindow_data()
{
    QTest::addColumn<QString>("nome");
    QTest::addColumn<bool>("spostando");   // refused when the user moves to another line, or by Save
    QTest::addColumn<QString>("messaggio");
    // The two "Nome duplicato" cases expect the check to ignore case and to cover ingredients as
    // well as recipes. The apostrophe case expects the name to be matched as a value.
    const struct {
        const char *riga, *nome;
        QString messaggio;
    } casi[] = {
        {"empty", "", TdmGenerale::MsgNomeMancante},
        {"blanks only", "  ", TdmGenerale::MsgNomeMancante},
        {"an ingredient in upper case", "SACCAROSIO", TdmGenerale::MsgNomeDuplicato},
        {"another recipe in lower case", "ricetta vuota", TdmGenerale::MsgNomeDuplicato},
        {"apostrophe, other case", "TUORLO D'UOVO", TdmGenerale::MsgNomeDuplicato},
    };
    // Each case becomes two rows: one refused by Save, one refused by moving to another line.
    for (const auto &c : casi) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Save").arg(QLatin1String(c.riga))))
            << QString::fromUtf8(c.nome) << false << c.messaggio;
        QTest::newRow(qPrintable(QStringLiteral("%1, other line").arg(QLatin1String(c.riga))))
            << QString::fromUtf8(c.nome) << true << c.messaggio;
    }
}

void TestRicetteG::nameRulesOfTheRecipeWindow()
{
    QFETCH(QString, nome);
    QFETCH(bool, spostando);
    QFETCH(QString, messaggio);
    Context ctx;
    dmGenerale->ta1.commitRetaining(); // the fixture's recipes, saved
    TfrmRicetteG *table = ctx.table();
    ui::DataGrid *grid = table->grdRicette;
    db::DataSet *list = table->tabRicette;
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    const int line = list->recNo();
    QVERIFY(typeInCell(grid, "NOME", nome));
    // Moving to another field of the same line happens before the message is expected, so the name
    // check must not fire here.
    grid->setCurrentCell(line, QStringLiteral("ZUCCHERI"));
    ctx.prompter.expectInfo(messaggio);
    // The other line is row 1 when recipe 900 is on row 0, and row 0 otherwise, so the cursor
    // always changes line.
    if (spostando)
        grid->setCurrentCell(line == 0 ? 1 : 0, QStringLiteral("ZUCCHERI"));
    else
        ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // Refused as in the recipe window: the line stays in edit, the cursor on the name, nothing saved.
    QCOMPARE(list->state(), db::DataSetState::Edit);
    // After the refusal the cursor stays on the same line, not on the one it tried to reach.
    QCOMPARE(list->recNo(), line);
    QCOMPARE(grid->currentField(), QStringLiteral("NOME"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome FROM articoli WHERE id = %1").arg(FiorDiLatte)).toString(),
             QStringLiteral("Fior di latte di prova"));
    // Cancelling discards the refused name, and the stored one shows again.
    ctx.frm->sbRollback->click();
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QCOMPARE(cell(grid, "NOME"), QStringLiteral("Fior di latte di prova"));
    ctx.prompter.verifyDone();
}

void TestRicetteG::deleteChecks()
{
    Context ctx;
    // Two production runs without waste rows, so the recipe is used in 2 movements.
    addProductionRun(1, FiorDiLatte);
    addProductionRun(2, FiorDiLatte);
    TfrmRicetteG *table = ctx.table();
    db::DataSet *list = table->tabRicette;
    const int count = list->recordCount();

    // Production runs keep the recipe, with their count.
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    // The refusal names the recipe and the number of runs using it. Nothing is asked and nothing
    // is deleted.
    ctx.prompter.expectInfo(QStringLiteral(
        "Impossibile cancellare la ricetta \"Fior di latte di prova\", perchè è utilizzata in 2 movimenti!"));
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Delete)->click();
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), count);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), FiorDiLatte);

    // Without runs the user is asked once: No keeps it, Yes deletes it and it is saved at once.
    const QString question = QStringLiteral("Cancellare l'intera ricetta?");
    // Recipe 905 has no production runs, so deleting it only needs a confirmation.
    QVERIFY(list->locate(QStringLiteral("ID"), Vuota));
    ctx.prompter.expectAsk(question, false);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Delete)->click();
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), count);
    // The confirmation carries its own dialog title.
    QCOMPARE(ctx.prompter.messages().last().title, QStringLiteral("Conferma cancellazione"));

    ctx.prompter.expectAsk(question, true);
    // Ctrl+Delete in the grid takes the same path as the navigator's Delete button, including the
    // question.
    QTest::keyClick(table->grdRicette->view(), Qt::Key_Delete, Qt::ControlModifier);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), count - 1);
    QVERIFY(!list->locate(QStringLiteral("ID"), Vuota));
    // The deletion is already saved, so there is nothing left to commit, and the other connection
    // no longer finds the row.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE id = 905")).toInt(), 0);
    // Three messages in all: the refusal, the declined question and the accepted one.
    QCOMPARE(ctx.prompter.messages().size(), 3);
}

void TestRicetteG::newLineOpensTheRecipeWindow()
{
    Context ctx;
    TfrmRicetteG *table = ctx.table();
    db::DataSet *list = table->tabRicette;
    const int count = list->recordCount();
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QWidget *view = table->grdRicette->view();
    // The grid view needs focus for the Insert key to reach it.
    view->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(view->hasFocus());
    const auto unchanged = [&] {
        QCOMPARE(list->state(), db::DataSetState::Browse);
        QCOMPARE(list->recordCount(), count);
        QCOMPARE(table->grdRicette->model()->rowCount(), count);
        QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), FiorDiLatte);
    };

    // The recipe window opens locked, and refuses the new recipe without a word.
    ctx.expectRecipeWindowOpens();
    // Insert in the table does not add a line. It opens the recipe window, which refuses the new
    // recipe silently while locked.
    QTest::keyClick(view, Qt::Key_Insert);
    ctx.prompter.verifyDone();
    TfrmRicette *recipe = ctx.recipeWindow();
    QVERIFY(recipe);
    QCOMPARE(ctx.frm->ActiveChild(), recipe);
    QCOMPARE(ctx.frm->dsCorrente(), recipe->MainDataSet);
    QCOMPARE(recipe->MainDataSet->state(), db::DataSetState::Browse);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    unchanged();

    // Unlocked, it starts the new recipe there; the table still has no new line.
    ctx.prompter.expectDialog(QStringLiteral("Inserire password ricette"), [](QDialog *d) {
        // Accepts the password dialog as it stands and returns its result to the prompter.
        auto *dlg = qobject_cast<TfrmPassword *>(d);
        dlg->btnOK->click();
        return dlg->result();
    });
    recipe->btnSblocca->click();
    ctx.prompter.verifyDone();
    // Brings the already open table forward again, so that Insert is issued from the table and not
    // from the recipe window.
    ctx.frm->Tabellaricette1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ActiveChild(), recipe);
    QCOMPARE(recipe->MainDataSet->state(), db::DataSetState::Insert);
    // The recipe window's new recipe starts in kilograms.
    QCOMPARE(recipe->MainDataSet->fieldByName(QStringLiteral("UM")).asString(), QStringLiteral("KG"));
    unchanged();
    // Discards the new recipe in the recipe window.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicetteG::categoryFilterAndPendingChanges()
{
    Context ctx;
    // The filter is set before the table opens, and the table picks it up.
    ctx.frm->FiltroCategoriaRicette = QStringLiteral("SOR");
    TfrmRicetteG *table = ctx.table();
    db::DataSet *list = table->tabRicette;
    QCOMPARE(table->pnlFiltro->category(), QStringLiteral("SOR"));
    // The fixture adds one uncommitted recipe to 'SOR' (905) and one to 'CRE' (900), hence the +
    // 1.
    QCOMPARE(list->recordCount(), ctx.recipesInDatabase(QStringLiteral(" AND a.categoria = 'SOR'")) + 1);

    QComboBox *box = table->pnlFiltro->cbCategoria;
    box->setCurrentIndex(box->findData(QStringLiteral("CRE")));
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QStringLiteral("CRE"));
    QCOMPARE(list->recordCount(), ctx.recipesInDatabase(QStringLiteral(" AND a.categoria = 'CRE'")) + 1);
    // Index 0 stands for all categories and clears the stored filter.
    box->setCurrentIndex(0);
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QString());
    const int all = list->recordCount();
    QCOMPARE(all, ctx.recipesInDatabase() + 2);

    // A pending change blocks the filter, which goes back.
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    QVERIFY(typeInCell(table->grdRicette, "NOME", QStringLiteral("Fior di latte")));
    ctx.prompter.expectInfo(Pending);
    // With the name edit pending, the change is refused and the box returns to its previous entry.
    // Neither the stored filter nor the list changes.
    box->setCurrentIndex(box->findData(QStringLiteral("SOR")));
    ctx.prompter.verifyDone();
    QCOMPARE(box->currentIndex(), 0);
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QString());
    QCOMPARE(list->recordCount(), all);
    ctx.frm->sbRollback->click();

    // A category code with an apostrophe is taken as a value.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO categorie (categoria, descrizione, tipo) VALUES ('X''', 'Prova', 'R')"));
    // The combo box only offers categories known to the data module, so they are read again after
    // the insert.
    dmGenerale->AggiornaCategorie();
    box->setCurrentIndex(box->findData(QStringLiteral("X'")));
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QStringLiteral("X'"));
    QVERIFY(list->active());
    // The code X' is used as a value: the list stays open and is merely empty, since no recipe has
    // that category.
    QCOMPARE(list->recordCount(), 0);
    ctx.prompter.verifyDone();
}

void TestRicetteG::switchWithTheRecipeWindow()
{
    Context ctx;
    TfrmRicetteG *table = ctx.table();
    db::DataSet *list = table->tabRicette;
    QVERIFY(list->locate(QStringLiteral("ID"), FiorDiLatte));
    const QModelIndex index = table->grdRicette->indexOf(list->recNo(), QStringLiteral("NOME"));
    ctx.expectRecipeWindowOpens();
    // A double click on the line opens the recipe window on that line's recipe.
    emit table->grdRicette->view()->doubleClicked(index);
    TfrmRicette *recipe = ctx.recipeWindow();
    QVERIFY(recipe);
    QCOMPARE(ctx.frm->ActiveChild(), recipe);
    QCOMPARE(recipe->MainDataSet->fieldByName(QStringLiteral("ID")).asInteger(), FiorDiLatte);
    // The id handed to the recipe window is cleared once the window shows it.
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    ctx.prompter.verifyDone();

    // Back (the recipe window's Grid command) on its recipe, with the values stored meanwhile.
    list->first();
    // Moving the table to its first line first means the return must find recipe 900 again. The
    // values are changed through the program's transaction so the reread list shows them.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET qta_pf = 1300, zuccheri = 15 WHERE id = 900"));
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), FiorDiLatte);
    QCOMPARE(table->grdRicette->view()->currentIndex().row(), list->recNo());
    QCOMPARE(cell(table->grdRicette, "QTA_PF"), QStringLiteral("1.300"));
    QCOMPARE(cell(table->grdRicette, "ZUCCHERI"), QStringLiteral("15,00"));
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    // Switching back and forth reuses the two windows and never opens a third.
    QCOMPARE(ctx.childCount(), 2);

    // The table's Grid command hands its recipe over.
    QVERIFY(list->locate(QStringLiteral("ID"), Vuota));
    // The Grid command of the table hands the current recipe, 905, to the already open recipe
    // window.
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), recipe);
    QCOMPARE(recipe->MainDataSet->fieldByName(QStringLiteral("ID")).asInteger(), Vuota);
    // Moves the table away again, so returning must follow the recipe window's current recipe.
    list->first();
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), Vuota);

    // Not while a change is pending.
    QVERIFY(typeInCell(table->grdRicette, "NOME", QStringLiteral("Sorbetto")));
    // Both the double click and the Grid command are refused with the same message while the name
    // edit is pending.
    ctx.prompter.expectInfo(Pending);
    emit table->grdRicette->view()->doubleClicked(index);
    ctx.prompter.expectInfo(Pending);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicetteG::printedList()
{
    Context ctx;
    QVERIFY(ctx.table());
    QTemporaryDir dir;
    // When this variable is set, the PDF is kept in that directory. Otherwise it goes to a
    // temporary directory that is removed at the end of the test.
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    const QString pdf = shots.isEmpty() ? dir.filePath(QStringLiteral("elenco.pdf"))
                                        : shots + QStringLiteral("/elenco_ricette.pdf");
    QPageLayout layout;
    QString jobName;
    // Stands in for the preview dialog. It records the page layout and job name the program set,
    // redirects the printer to the PDF file, and renders the pages by emitting paintRequested.
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), [&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter *printer = preview->printer();
        layout = printer->pageLayout();
        jobName = printer->docName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    // The print menu shown for the current dataset is the main window's print menu.
    QMenu *menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, ctx.frm->pmStampa);
    ctx.frm->pmStampaAnteprima->trigger();
    // Hides the menu left open by ShowPrintMenu after its preview action has run.
    menu->hide();
    ctx.prompter.verifyDone();
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.5, 15, 12.5, 15));
    // The job name is set, yet it must not appear in the printed text checked below.
    QCOMPARE(jobName, QStringLiteral("Lista degli ingredienti"));

    const QString text = pdfText(pdf);
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    // The configured company name must be the demonstration's for the header check to mean
    // anything.
    QVERIFY(AppConfig().CompanyName.startsWith(QStringLiteral("Gelateria La Pergola")));
    QVERIFY2(text.contains(company), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Elenco ricette")));
    QVERIFY(text.contains(QStringLiteral("Fior di latte di prova")));
    QVERIFY(text.contains(QStringLiteral("€ / Kg.")));
    QVERIFY(text.contains(QStringLiteral("Pag. 1/")));
    // The hidden category, the bands and the list's own title are left out.
    QVERIFY(!text.contains(QStringLiteral("Categoria")));
    // Neither the band captions nor the job name's title appear in the print.
    QVERIFY(!text.contains(QStringLiteral("Titolazione")));
    QVERIFY(!text.contains(QStringLiteral("Lista degli ingredienti")));
}

void TestRicetteG::screenshot()
{
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    Context ctx;
    TfrmRicetteG *table = ctx.table();
    QVERIFY(table->tabRicette->locate(QStringLiteral("ID"), FiorDiLatte));
    // Processes pending events so the windows are laid out and painted before the grab.
    QApplication::processEvents();
    const QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    // The image is saved only when a screenshot directory is given.
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/frmRicetteG.png")));
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestRicetteG)
#include "tst_ricetteg.moc"
