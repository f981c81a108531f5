// The recipe window on a small workshop: the layout and the values of the worked example with their
// colours, the lock and the password, new recipes and their checks, component rows (lookup, the
// same component twice, empty rows, the preferred question, the unloaded quantity and the batch
// weight while typing), deletion, normalisation, the table switch and the printed recipe sheet.
// Then the faults found by a gelato maker: the totals of a dropped row, the same component twice,
// a recipe changed elsewhere, a normalisation whose Save fails, the shares while composing and the
// totals following each keystroke.
#include "app/AppConfig.h"
#include "app/Cipher.h"
#include "app/ProgramContext.h"
#include "app/frmPassword.h"
#include "data/frmListaDlg.h"
#include "ingredients/FiltroCategoria.h"
#include "recipes/CalcoliRicetta.h"
#include "recipes/frmRicette.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAbstractItemView>
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>

namespace {

const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");
const QString EmptyPasswordQuestion = QStringLiteral("La password per le ricette è vuota, si vuole impostarne una ora?");
// Colours that the window's value boxes and grid cells are compared against. colourName turns the
// first three into words, and the grid checks use the green tint and Yellow directly.
const QColor LightRed(0xFF, 0x40, 0x40), Red(0xFF, 0, 0), Green(0, 0xFF, 0), Yellow(0xFF, 0xFF, 0);

// Ingredients of the worked example and a few more; recipes:
//  100 "Fior di latte" (CRE): milk 1000, sugar 180, cream 100 - already normalised
//  101 "Base bianca" (CRE): milk 1250, sugar 200, dextrose 33
//  102 "Vuota" (CRE): no rows
//  103 "Sorbetto" (SOR): water 1000.5, sugar 200, lemons 150 (unpriced)
// Cream and lemons are not preferred.
struct Context : ProgramContext {
    // Builds the workshop inside the main transaction ta1. Each recipe's stored totals are
    // recomputed from its rows before anything is committed, so the window opens on consistent
    // QTA_PF and percentages, including the empty recipe 102.
    Context()
    {
        db::Transaction &tr = dmGenerale->ta1;
        const auto exec = [&](const QString &sql) { db::exec(tr, sql); };
        // The %1 takes the whole value list, so each ingredient line below gives id, name, unit,
        // category, preferred flag, price and the six composition percentages in column order.
        const QString article = QStringLiteral(
            "INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio,"
            " altri_solidi, acqua) VALUES (%1)");
        exec(article.arg("1, 'Latte intero', 'LT', '01', 1, 1.20, 0, 3.5, 3.3, 4.8, 0.7, 87.7"));
        exec(article.arg("2, 'Zucchero', 'KG', '03', 1, 1.00, 100, 0, 0, 0, 0, 0"));
        exec(article.arg("3, 'Panna', 'LT', '01', 0, 4.00, 0, 35, 2.2, 3.0, 0.5, 59.3"));
        exec(article.arg("4, 'Destrosio', 'KG', '03', 1, 1.60, 91.5, 0, 0, 0, 0, 8.5"));
        exec(article.arg("5, 'Acqua', 'LT', '00', 1, 0.01, 0, 0, 0, 0, 0, 100"));
        // A NULL price leaves the lemons unpriced, which later drives the red row and the blinking
        // indicator on recipe 103.
        exec(article.arg("6, 'Limoni', 'KG', '12', 0, NULL, 2.5, 0.3, 1.1, 0, 7.1, 89"));
        const QString recipe =
            QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (%1, '%2', 'KG', '%3', 0)");
        exec(recipe.arg(100).arg("Fior di latte", "CRE"));
        exec(recipe.arg(101).arg("Base bianca", "CRE"));
        exec(recipe.arg(102).arg("Vuota", "CRE"));
        exec(recipe.arg(103).arg("Sorbetto", "SOR"));
        addRows(100, {{1, "1000"}, {2, "180"}, {3, "100"}});
        addRows(101, {{1, "1250"}, {2, "200"}, {4, "33"}});
        addRows(103, {{5, "1000.5"}, {2, "200"}, {6, "150"}});
        for (int id : {100, 101, 102, 103})
            ricette::RicalcolaRicettaSalvata(tr, id);
        // Setting the key generator to 1000 makes the first new article take ID 1001, as
        // newRecipeNeedsCategoryAndUniqueName expects.
        exec(QStringLiteral("UPDATE keygen SET articoli = 1000"));
        // commitRetaining keeps ta1 open for the window while making the rows visible to other
        // connections. The calorie table is refreshed afterwards so it reads the committed data.
        tr.commitRetaining();
        dmGenerale->tabCalorie->refresh();
    }
    // Inserts a recipe's rows in the given order. PROGR starts at 1, with molt fixed at 0.001 and
    // no_peso at 0. qta_scarico comes from ricette::QtaScarico, so 1000 g becomes 1.000 and 180 g
    // becomes 0.180, matching what rows() later reads back.
    void addRows(int recipe, const QList<QPair<int, const char *>> &rows)
    {
        // Pre-incremented in the loop, so the first row gets position 1.
        int progr = 0;
        for (const auto &[component, quantity] : rows)
            db::exec(dmGenerale->ta1,
                     QStringLiteral("INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, no_peso, molt,"
                                    " qta_scarico) VALUES (?, ?, ?, ?, 0, 0.001, ?)"),
                     {recipe, component, ++progr, QString::fromLatin1(quantity),
                      QVariant::fromValue(ricette::QtaScarico(*db::Decimal::parse(QString::fromLatin1(quantity)),
                                                              *db::Decimal::parse(QStringLiteral("0.001"))))});
    }
    // Opens the recipe window; with no recipe password set it asks whether to set one (No).
    TfrmRicette *open(bool askPassword = true)
    {
        // The expectation must be registered before the menu action fires, because the question is
        // asked while the window opens. Tests that set a password pass false.
        if (askPassword)
            prompter.expectAsk(EmptyPasswordQuestion, false);
        frm->GestionesistemaRizododo1->trigger();
        prompter.verifyDone();
        // The window is looked up by its object name after the trigger; the cast yields nullptr if
        // no recipe window is found, which callers check with QVERIFY.
        return qobject_cast<TfrmRicette *>(frm->GetMDIForm(QStringLiteral("frmRicette")));
    }
    // The unlock button, answered with a password.
    void unlock(TfrmRicette *w, const QString &password = QString())
    {
        // The default empty password matches the empty stored password, so unlock(w) alone unlocks
        // in every test that sets none.
        prompter.expectDialog(QStringLiteral("Inserire password ricette"), [password](QDialog *d) {
            auto *dlg = qobject_cast<TfrmPassword *>(d);
            dlg->editPassword->setText(password);
            dlg->btnOK->click();
            return dlg->result();
        });
        w->btnSblocca->click();
        prompter.verifyDone();
    }
    void click(ui::DBNavigator::Button b) { frm->DBNavigator1->button(b)->click(); }
    // Reads a recipe's rows in PROGR order as "component:quantity:unloaded" triples joined by
    // spaces, through the other connection, so only committed rows are seen. For recipe 100 this
    // yields "1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100".
    QString rows(int recipe) const
    {
        return otherSees(QStringLiteral("SELECT LIST (art_id_ingr || ':' || quantita || ':' || qta_scarico, ' ')"
                                        " FROM (SELECT * FROM sottoarticoli WHERE art_id_base = %1 ORDER BY progr)")
                             .arg(recipe))
            .toString();
    }
};

// Types into the named field of the dataset's current record through the model's EditRole. The
// boolean is setData's own answer, so false means the window refused the value (a duplicate
// component or a cancelled lookup).
bool typeInCell(ui::DataGrid *grid, const QString &field, const QString &text)
{
    return grid->model()->setData(grid->indexOf(grid->dataSet()->recNo(), field), text, Qt::EditRole);
}

QString cell(ui::DataGrid *grid, const QString &field) { return grid->cellText(grid->dataSet()->recNo(), field); }

QString text(TfrmRicette *w, const QString &box) { return w->valore(box) ? w->valore(box)->text() : QStringLiteral("<none>"); }

// An empty optional means no colour is applied; unknown colours fall back to their hex name so a
// mismatch still shows what was painted.
QString colourName(const std::optional<QColor> &c)
{
    if (!c)
        return QStringLiteral("neutral");
    if (*c == LightRed)
        return QStringLiteral("light red");
    if (*c == Red)
        return QStringLiteral("red");
    if (*c == Green)
        return QStringLiteral("green");
    return c->name();
}

// The title of the last message with this text.
QString titleOf(const ScriptedPrompter &p, const QString &text)
{
    // Walks the prompter's log from the newest entry, so when the same text appears twice the
    // latest title wins.
    for (auto it = p.messages().crbegin(); it != p.messages().crend(); ++it)
        if (it->text == text)
            return it->title;
    return QStringLiteral("<not shown>");
}

// The stored totals of a recipe (QTA_PF, the six percentages, PREZZO; "-" for empty), and the same
// values as the arithmetic of its stored rows, both as another desktop reads them.
const QString StoredTotals = QStringLiteral(
    "SELECT qta_pf || ' ' || COALESCE (zuccheri, '-') || ' ' || COALESCE (grassi, '-') || ' ' ||"
    " COALESCE (proteine, '-') || ' ' || COALESCE (lattosio, '-') || ' ' || COALESCE (altri_solidi, '-') || ' ' ||"
    " COALESCE (acqua, '-') || ' ' || COALESCE (prezzo, '-') FROM articoli WHERE id = %1");

// Recomputes a recipe's totals from its committed rows on a fresh attachment and transaction. It
// formats them like StoredTotals (whole-gram batch, two decimals, "-" for an empty value) so the
// two strings can be compared directly.
QString rowsArithmetic(const ProgramContext &ctx, int recipe)
{
    db::Attachment att;
    att.open(ctx.database.file(), TdmGenerale::connectParams());
    db::Transaction tr(att);
    tr.start();
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(tr, recipe));
    tr.commit();
    // toString(0) gives the whole-gram batch, e.g. "1280" for recipe 100.
    QStringList out{t.qtaPf.toString(0)};
    for (const ricette::Valore &p : t.percentuali)
        out << (p ? p->toString(2) : QStringLiteral("-"));
    out << (t.prezzo ? t.prezzo->toString(2) : QStringLiteral("-"));
    return out.join(QLatin1Char(' '));
}

// Another desktop on the same database: its own connection and transaction, committed only when
// asked (a row it updates stays locked until then).
struct OtherDesktop {
    db::Attachment att;
    std::unique_ptr<db::Transaction> tr;
    // The transaction is started here, so exec can run at once; commit and rollback below restart
    // it for the same reason.
    explicit OtherDesktop(const ProgramContext &ctx)
    {
        att.open(ctx.database.file(), TdmGenerale::connectParams());
        tr = std::make_unique<db::Transaction>(att);
        tr->start();
    }
    // Rolls back anything still open, then drops the transaction before closing the attachment it
    // belongs to.
    ~OtherDesktop()
    {
        if (tr->isActive())
            tr->rollback();
        tr.reset();
        att.close();
    }
    void exec(const QString &sql) { db::exec(*tr, sql); }
    void commit()
    {
        tr->commit();
        tr->start();
    }
    // Undoing a held update also releases the row lock the window was waiting on.
    void rollback()
    {
        tr->rollback();
        tr->start();
    }
};

// The "% Bil." (or another column) of every row, in the order shown.
QStringList column(ui::DataGrid *grid, const QString &field)
{
    QStringList out;
    // displayedRecords gives the grid's order, which can differ from the dataset's record numbers.
    for (int record : grid->displayedRecords())
        out << grid->cellText(record, field);
    return out;
}

// Saves the window's grab when screenshots are asked for (BRIVOLA_SCREENSHOTS).
void shot(const ProgramContext &ctx, const QString &name)
{
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    // Lets pending paints run so the grab shows the latest values.
    QApplication::processEvents();
    QString tag = QString::fromUtf8(QTest::currentDataTag());
    // Runs of characters other than letters and digits become one underscore, so the data tag "new
    // row, Esc" names the file "..._new_row_Esc.png".
    tag.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("_"));
    const QString file = tag.isEmpty() ? name : name + QLatin1Char('_') + tag;
    QVERIFY(ctx.frm->grab().toImage().save(dir + QLatin1Char('/') + file + QStringLiteral(".png")));
}

const QString DuplicateMilk =
    QStringLiteral("L'ingrediente \"Latte intero\" è già presente in questa ricetta! Modificare la quantità nella sua riga.");

// Extracts a PDF's text with the external pdftotext tool, keeping the layout and writing to
// standard output ("-"). A run that does not finish within 30 s returns an empty string, so the
// callers' contains checks then fail.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace

class TestRicette : public QObject {
    Q_OBJECT
private slots:
    // Shuts the database engine down once, after the last test.
    void cleanupTestCase() { db::engine::shutdown(); }

    void layoutValuesAndColours();
    void lockedWindow();
    void passwordAndLockAfterReopening();
    void newRecipeNeedsCategoryAndUniqueName();
    void sameComponentTwiceRefused_data();
    void sameComponentTwiceRefused();
    void droppedRowLeavesStoredTotals_data();
    void droppedRowLeavesStoredTotals();
    void recipeChangedElsewhereNotOverwritten_data();
    void recipeChangedElsewhereNotOverwritten();
    void recipeDeletedElsewhereRefused();
    void failedNormalisationSaveNotAnnounced_data();
    void failedNormalisationSaveNotAnnounced();
    void sharesFollowBatchWhileComposing_data();
    void sharesFollowBatchWhileComposing();
    void totalsFollowEachKeystroke_data();
    void totalsFollowEachKeystroke();
    void emptyNewRowIsDropped();
    void rowsDeletedWithoutQuestion();
    void preferredComponentsAndQuestion();
    void typedQuantityUpdatesBatchBeforePost();
    void extraRowAndUnpricedIndicator();
    void deletion();
    void normalisation_data();
    void normalisation();
    void normalisationWaitsForPendingChanges();
    void tableSwitchAndSearch();
    void printedSheet();
    void screenshot();
    void demonstrationRecipes();
};

void TestRicette::layoutValuesAndColours()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    QVERIFY(w);
    QCOMPARE(w->windowTitle(), QStringLiteral("Gestione ricette"));
    // The main window's current dataset is the recipe list, which is what its print and grid
    // buttons act on.
    QCOMPARE(ctx.frm->dsCorrente(), w->tabRicette);
    QVERIFY(ctx.frm->sbPrint->isEnabled());
    QVERIFY(ctx.frm->sbGrid->isEnabled());
    QCOMPARE(w->pnlDati->title(), QStringLiteral(" Dati della ricetta "));
    QCOMPARE(w->pnlProdotte->title(), QStringLiteral(" Quantità prodotte "));
    QCOMPARE(w->pnlIngredienti->title(), QStringLiteral(" Ingredienti "));
    QCOMPARE(w->pnlCertificazione->title(), QStringLiteral(" Parametri qualitativi   Nevaro   "));
    QCOMPARE(w->pnlBilanciamento->title(), QStringLiteral(" Parametri bilanciamento "));
    QCOMPARE(w->pnlCalorie->title(), QStringLiteral(" Valore nutrizionale "));
    QCOMPARE(w->pnlCosti->title(), QStringLiteral(" Costi di produzione "));
    QCOMPARE(w->pnlCertificazione->palette().color(QPalette::Window), QColor(0xDD, 0xFB, 0xE1));
    QCOMPARE(w->pnlBilanciamento->palette().color(QPalette::Window), QColor(0xED, 0xF1, 0xFB));
    QCOMPARE(w->btnCerca->toolTip(), QStringLiteral("Cerca ricetta [F3]"));
    QCOMPARE(w->lblNoPrezzo->toolTip(), QStringLiteral("Gli ingredienti in rosso non sono prezzati"));
    QStringList shown;
    // Only visible columns are collected, so hidden grid fields stay out of the comparison.
    for (const ui::GridColumn &c : w->grdRighe->setup().columns)
        if (w->grdRighe->isColumnVisible(c.field))
            shown << c.caption;
    QCOMPARE(shown, (QStringList{"Pr.", "Ingrediente", "Extra", "Q.tà uso", "% NV.", "% Bil.", "Zuccheri", "Grassi",
                                 "Proteine", "Lattosio", "S.L.N.G.", "Alt.solidi", "Secco", "Acqua"}));
    QStringList hints;
    for (int b = 0; b < ui::DBNavigator::ButtonCount; ++b)
        hints << w->navRighe->button(ui::DBNavigator::Button(b))->toolTip();
    QCOMPARE(hints, (QStringList{"Prima riga", "Riga precedente", "Riga successiva", "Ultima riga",
                                 "Inserisci riga ingrediente", "Cancella riga ingrediente"}));

    // The recipes by category then name.
    QCOMPARE(w->tabRicette->recordCount(), 4);
    // Four recipes, CRE before SOR; within CRE "Base bianca" sorts before "Fior di latte" and
    // "Vuota", so it is the first record.
    QCOMPARE(w->tabRicette->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Base bianca"));

    // The worked example.
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
    // Batch 1000 + 180 + 100 = 1280, shown with the Italian thousands separator.
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));
    const QStringList grams{"ZUCCHERI_QTA", "GRASSI_QTA", "PROTEINE_QTA", "LATTOSIO_QTA", "SLNG_QTA", "ALTRI_SOLIDI_QTA",
                            "SECCO_QTA", "ACQUA_QTA"};
    QStringList values;
    for (const QString &g : grams)
        values << text(w, g);
    // Grams from the article percentages: fats 1000 × 3.5 % + 100 × 35 % = 70, proteins 33 + 2.2 ≈
    // 35, water 877 + 59.3 ≈ 936, and dry matter 180 + 70 + 35.2 + 51 + 7.5 ≈ 344.
    QCOMPARE(values, (QStringList{"180", "70", "35", "51", "86", "8", "344", "936"}));
    values.clear();
    for (const char *p : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "SLNG", "ALTRI_SOLIDI", "SECCO", "ACQUA"})
        values << text(w, QString::fromLatin1(p));
    // Each value divided by the 1280 g batch, e.g. sugars 180 / 1280 = 14,06 % and water 936.3 /
    // 1280 = 73,15 %.
    QCOMPARE(values, (QStringList{"14,06", "5,47", "2,75", "3,98", "6,73", "0,59", "26,85", "73,15"}));
    QCOMPARE(text(w, "MIN_ZUCCHERI"), QStringLiteral("16,0"));
    QCOMPARE(text(w, "MAX_SLNG"), QStringLiteral("11,0"));
    QCOMPARE(text(w, "CALORIE_ETTO"), QStringLiteral("135"));
    // Price uses quantity × 0.001 × unit price: 1.20 + 0.18 + 0.40 = 1,78, and 1,78 / 1,28 kg
    // gives 1,39 per kg.
    QCOMPARE(text(w, "PREZZO_TOT"), QStringLiteral("1,78"));
    QCOMPARE(text(w, "PREZZO_KG"), QStringLiteral("1,39"));
    QCOMPARE(text(w, "QTA_NV"), QStringLiteral("1.280"));
    // Milk and cream together, (1000 + 100) / 1280 = 85,94 %.
    QCOMPARE(text(w, "CERT_LATTE_DERIVATI"), QStringLiteral("85,94%"));
    QCOMPARE(text(w, "CERT_SLNG"), QStringLiteral("6,73%"));
    QCOMPARE(text(w, "CERT_GRASSI_LATTE"), QStringLiteral("5,47%"));
    QCOMPARE(text(w, "CERT_TUORLO"), QStringLiteral("0,00%"));
    QCOMPARE(text(w, "PAR_LATTE_DERIVATI"), QStringLiteral("60,00%"));
    QCOMPARE(text(w, "PROD_LITRI"), QString());

    // Colours against the cream category (sugars 16-22, fats 6-10, proteins 3-4.5, lactose 4.5-6.5,
    // other solids 0.3-3, total solids 36-42) and its certification parameters.
    QStringList colours;
    for (const char *p : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "SLNG", "ALTRI_SOLIDI", "SECCO", "ACQUA"})
        colours << colourName(w->colore(QString::fromLatin1(p)));
    // Against the listed ranges, only other solids (0,59 in 0.3-3) falls inside and is green. The
    // values below their minimum (sugars, fats, proteins, lactose and dry matter) and SLNG are
    // light red, and water has no colour.
    QCOMPARE(colours, (QStringList{"light red", "light red", "light red", "light red", "light red", "green", "light red",
                                   "neutral"}));
    colours.clear();
    for (const char *p : {"LATTE_DERIVATI", "TUORLO", "SLNG", "GRASSI_LATTE", "FRUTTA"})
        colours << colourName(w->colore(QStringLiteral("CERT_") + QString::fromLatin1(p)));
    QCOMPARE(colours, (QStringList{"green", "neutral", "red", "green", "neutral"}));

    // The rows: the milk's grams and shares.
    ui::DataGrid *grid = w->grdRighe;
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 1));
    QCOMPARE(cell(grid, "ART_ID_INGR_DESC"), QStringLiteral("Latte intero"));
    // The milk row: fats 1000 × 3.5 % = 35, no sugar so an empty cell, and dry matter 1000 × (3.5
    // + 3.3 + 4.8 + 0.7) % = 123.
    QCOMPARE(cell(grid, "QUANTITA"), QStringLiteral("1.000"));
    QCOMPARE(cell(grid, "ZUCCHERI_QTA"), QString());
    QCOMPARE(cell(grid, "GRASSI_QTA"), QStringLiteral("35"));
    QCOMPARE(cell(grid, "SECCO_QTA"), QStringLiteral("123"));
    // PERC is 1000 / 1280 = 78.125; with no Extra row PERC_NV is the same.
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("PERC")).asDecimal(), *db::Decimal::parse("78.125"));
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("PERC_NV")).asDecimal(), *db::Decimal::parse("78.125"));
    QCOMPARE(grid->model()->data(grid->indexOf(w->tabSottoarticoli->recNo(), "PERC_NV"), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(0xDD, 0xFB, 0xE1));
    // The computed columns take no typing.
    QVERIFY(!(grid->model()->flags(grid->indexOf(0, "PERC")) & Qt::ItemIsEditable));
    QVERIFY(grid->model()->flags(grid->indexOf(0, "QUANTITA")) & Qt::ItemIsEditable);

    // Another category brings its own parameters and colours.
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 103));
    // The sorbet's category supplies its own minimum sugar and fruit parameter, replacing the
    // cream values shown before.
    QCOMPARE(text(w, "MIN_ZUCCHERI"), QStringLiteral("25,0"));
    QCOMPARE(text(w, "PAR_FRUTTA"), QStringLiteral("40,00%"));
    QCOMPARE(text(w, "CERT_FRUTTA"), QStringLiteral("11,11%"));   // 150 / 1350.5
    QCOMPARE(colourName(w->colore(QStringLiteral("CERT_FRUTTA"))), QStringLiteral("red"));
    QCOMPARE(colourName(w->colore(QStringLiteral("CERT_LATTE_DERIVATI"))), QStringLiteral("neutral"));
    QCOMPARE(colourName(w->colore(QStringLiteral("GRASSI"))), QStringLiteral("green"));   // 0.00 in 0-1
    ctx.prompter.verifyDone();
}

void TestRicette::lockedWindow()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    QVERIFY(w->bloccata());
    QVERIFY(w->btnSblocca->isVisible());
    QVERIFY(!w->btnBlocca->isVisible());
    QCOMPARE(w->btnSblocca->toolTip(), QStringLiteral("Abilita modifica ricette"));
    QCOMPARE(w->btnBlocca->toolTip(), QStringLiteral("Blocca ricette"));
    QVERIFY(!w->btnNormalizza->isEnabled());
    QVERIFY(w->editNOME->isReadOnly());
    QVERIFY(!w->cbPREFERITO->isEnabled());
    QVERIFY(w->grdRighe->isReadOnly());
    QVERIFY(!w->navRighe->button(ui::DBNavigator::Insert)->isEnabled());
    QVERIFY(!w->navRighe->button(ui::DBNavigator::Delete)->isEnabled());

    // New recipes and deletions are refused without a word; no row can be typed or added.
    const int count = w->tabRicette->recordCount();
    ctx.click(ui::DBNavigator::Insert);
    QCOMPARE(w->tabRicette->state(), db::DataSetState::Browse);
    ctx.click(ui::DBNavigator::Delete);
    QCOMPARE(w->tabRicette->recordCount(), count);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    w->grdRighe->view()->setFocus(Qt::MouseFocusReason);
    // The grid's Insert key is also ignored while locked.
    QTest::keyClick(w->grdRighe->view(), Qt::Key_Insert);
    QApplication::processEvents();
    QCOMPARE(w->tabSottoarticoli->state(), db::DataSetState::Browse);
    ctx.prompter.verifyDone();
    // Still six ingredients plus four recipes in the database.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli")).toInt(), 10);
}

void TestRicette::passwordAndLockAfterReopening()
{
    Context ctx;
    // The stored password is enciphered with the VAT number; the window compares the typed
    // password against this value.
    const QString stored = EncipherPassword(QStringLiteral("Fragola1"), AppConfig().VatNumber);
    AppConfig().RecipePassword = stored;
    // The guard clears the shared configuration on every exit, so later tests open with no
    // password and get the question again.
    auto clear = qScopeGuard([] { AppConfig().RecipePassword.clear(); });
    TfrmRicette *w = ctx.open(false);   // a password is set: no question

    // A wrong password keeps the window locked.
    ctx.prompter.expectDialog(QStringLiteral("Inserire password ricette"), [](QDialog *d) {
        auto *dlg = qobject_cast<TfrmPassword *>(d);
        // Differs from the stored password only in case, and the window treats it as wrong.
        dlg->editPassword->setText(QStringLiteral("fragola1"));
        dlg->btnOK->click();
        dlg->btnChiudi->click();
        return dlg->result();
    });
    ctx.prompter.expectInfo(QStringLiteral("Password errata!"));
    w->btnSblocca->click();
    ctx.prompter.verifyDone();
    QVERIFY(w->bloccata());
    QVERIFY(!w->btnNormalizza->isEnabled());

    ctx.unlock(w, QStringLiteral("Fragola1"));
    QVERIFY(!w->bloccata());
    QVERIFY(w->btnBlocca->isVisible());
    QVERIFY(!w->btnSblocca->isVisible());
    QVERIFY(w->btnNormalizza->isEnabled());
    QVERIFY(!w->editNOME->isReadOnly());
    QVERIFY(!w->grdRighe->isReadOnly());
    QVERIFY(w->cbPREFERITO->isEnabled());

    // The lock button locks again; closing and reopening the window locks it too.
    w->btnBlocca->click();
    QVERIFY(w->bloccata());
    QVERIFY(w->grdRighe->isReadOnly());
    ctx.unlock(w, QStringLiteral("Fragola1"));
    // Closing must succeed before reopening, otherwise open would return the same, still unlocked
    // window.
    QVERIFY(ctx.frm->CloseMDI(QStringLiteral("frmRicette")));
    QApplication::processEvents();
    w = ctx.open(false);
    QVERIFY(w->bloccata());
    QVERIFY(w->btnSblocca->isVisible());
    ctx.prompter.verifyDone();

    // With no password set the opening offers to set one: Yes opens the change dialog.
    AppConfig().RecipePassword.clear();
    QVERIFY(ctx.frm->CloseMDI(QStringLiteral("frmRicette")));
    ctx.prompter.expectAsk(EmptyPasswordQuestion, true);
    ctx.prompter.expectDialog(QStringLiteral("Modifica password"), ScriptedPrompter::rejectDialog);
    ctx.frm->GestionesistemaRizododo1->trigger();
    ctx.prompter.verifyDone();
    // The question is checked by its title as well as its text.
    QCOMPARE(titleOf(ctx.prompter, EmptyPasswordQuestion), QStringLiteral("Password ricette"));
}

void TestRicette::newRecipeNeedsCategoryAndUniqueName()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    db::DataSet *list = w->tabRicette;
    ctx.click(ui::DBNavigator::Insert);
    QCOMPARE(list->state(), db::DataSetState::Insert);
    // From the key generator set to 1000 in Context.
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), qint64(1001));
    QCOMPARE(list->fieldByName(QStringLiteral("UM")).asString(), QStringLiteral("KG"));
    QCOMPARE(list->fieldByName(QStringLiteral("PREFERITO")).asInteger(), qint64(0));
    QVERIFY(w->cmbCATEGORIA->isEnabled());
    // The indicator blinks because the new recipe has no rows, which counts as unpriced.
    QVERIFY(w->indicatoreLampeggia());

    // No component before a category and a unique name: each failed check stops the row.
    ctx.prompter.expectInfo(QStringLiteral("Inserire la categoria dell'ingrediente prima di continuare!"));
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QVERIFY(w->tabSottoarticoli->isEmpty());
    QCOMPARE(list->state(), db::DataSetState::Insert);

    w->cmbCATEGORIA->setCurrentIndex(w->cmbCATEGORIA->findData(QStringLiteral("CRE")));
    // setCurrentIndex alone does not emit activated, which Qt sends only for a user choice, so it
    // is emitted by hand to reach the window's handler.
    emit w->cmbCATEGORIA->activated(w->cmbCATEGORIA->currentIndex());
    QCOMPARE(list->fieldByName(QStringLiteral("CATEGORIA")).asString(), QStringLiteral("CRE"));
    QCOMPARE(w->valore(QStringLiteral("MIN_ZUCCHERI"))->text(), QStringLiteral("16,0"));   // its parameters already
    ctx.prompter.expectInfo(QStringLiteral("Inserire il nome della ricetta prima di continuare!"));
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QVERIFY(w->tabSottoarticoli->isEmpty());
    // Blanks alone are no name either, as in the tables.
    list->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("   "));
    ctx.prompter.expectInfo(QStringLiteral("Inserire il nome della ricetta prima di continuare!"));
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QVERIFY(w->tabSottoarticoli->isEmpty());

    // Differs from recipe 100's name only in case, so the uniqueness check ignores case.
    list->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("FIOR DI LATTE"));
    ctx.prompter.expectInfo(
        QStringLiteral("Esiste già una ricetta o un ingrediente con questo nome. Cambiarlo prima di continuare!"));
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QVERIFY(w->tabSottoarticoli->isEmpty());
    QCOMPARE(list->state(), db::DataSetState::Insert);

    list->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Crema all'uovo"));
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    // Starting the first row posts the recipe record and locks the category for the rest of its
    // life in the window.
    QCOMPARE(list->state(), db::DataSetState::Browse);
    QCOMPARE(w->tabSottoarticoli->state(), db::DataSetState::Insert);
    QVERIFY(!w->cmbCATEGORIA->isEnabled());
    QCOMPARE(w->grdRighe->currentField(), QStringLiteral("ART_ID_INGR_DESC"));
    db::DataSet *rows = w->tabSottoarticoli;
    QCOMPARE(rows->fieldByName(QStringLiteral("ART_ID_BASE")).asInteger(), qint64(1001));
    QCOMPARE(rows->fieldByName(QStringLiteral("PROGR")).asInteger(), qint64(1));
    // The multiplier shown with the Italian decimal comma.
    QCOMPARE(rows->fieldByName(QStringLiteral("MOLT")).asString(), QStringLiteral("0,001"));
    QCOMPARE(rows->fieldByName(QStringLiteral("QTA_SCARICO")).asString(), QStringLiteral("0"));
    QCOMPARE(rows->fieldByName(QStringLiteral("NO_PESO")).asInteger(), qint64(0));

    QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Latte intero")));
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("1000")));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome || ' ' || categoria || ' ' || um || ' ' || qta_pf FROM articoli WHERE id = 1001"))
                 .toString(),
             QStringLiteral("Crema all'uovo CRE KG 1000"));
    // 1000 × 0.001 gives the unloaded 1.000.
    QCOMPARE(ctx.rows(1001), QStringLiteral("1:1000.000:1.000"));
    // The next row takes the next position.
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    QCOMPARE(rows->fieldByName(QStringLiteral("PROGR")).asInteger(), qint64(2));
    // Cancel discards the second, empty row that was just begun.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicette::sameComponentTwiceRefused_data()
{
    QTest::addColumn<int>("row");              // the row typed into: a stored component, or 0 for a new row
    QTest::addColumn<QStringList>("names");    // the components typed, in order
    QTest::addColumn<QStringList>("messages"); // the refusals shown, in order
    QTest::addColumn<QString>("quantity");     // then typed as the row's quantity
    QTest::addColumn<QString>("batch");        // the batch shown before the row is posted
    QTest::addColumn<QString>("rows");         // the stored rows after Save
    // Recipe 100: milk 1000, sugar 180, cream 100.
    QTest::newRow("new row, component already there")
        << 0 << QStringList{"Latte intero"} << QStringList{DuplicateMilk} << "50" << "1.330"
        << "1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100";
    // Recipe 100's batch is 1280: the row above adds 50 for 1330. Here milk is refused, dextrose
    // is accepted and 33 is added for 1313, and the dextrose row is stored as component 4 at
    // position 4.
    QTest::newRow("new row, then another component")
        << 0 << QStringList{"Latte intero", "Destrosio"} << QStringList{DuplicateMilk} << "33" << "1.313"
        << "1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100 4:33.000:0.033";
    // The sugar row (component 2) cannot take milk; it keeps sugar, and its quantity 200 makes
    // 1000 + 200 + 100 = 1300.
    QTest::newRow("stored row changed to another row's component")
        << 2 << QStringList{"Latte intero"} << QStringList{DuplicateMilk} << "200" << "1.300"
        << "1:1000.000:1.000 2:200.000:0.200 3:100.000:0.100";
    // No refusal: dextrose is free, and switching back to sugar is its own component, not a
    // duplicate.
    QTest::newRow("stored row back to its own component")
        << 2 << QStringList{"Destrosio", "Zucchero"} << QStringList{} << "200" << "1.300"
        << "1:1000.000:1.000 2:200.000:0.200 3:100.000:0.100";
}

void TestRicette::sameComponentTwiceRefused()
{
    QFETCH(int, row);
    QFETCH(QStringList, names);
    QFETCH(QStringList, messages);
    QFETCH(QString, quantity);
    QFETCH(QString, batch);
    QFETCH(QString, rows);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    if (row == 0)
        w->navRighe->button(ui::DBNavigator::Insert)->click();
    else
        QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), row));
    const QVariant before = w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).value();
    // The refusal comes as the component is chosen, in Italian, naming it; the row keeps its component.
    for (const QString &name : names) {
        // Milk is stored as row 1 of recipe 100, so in every data row it is the only name refused.
        const bool refused = name == QLatin1String("Latte intero");
        if (refused)
            ctx.prompter.expectInfo(messages.takeFirst());
        QCOMPARE(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", name), !refused);
        ctx.prompter.verifyDone();
        if (refused) {
            QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).value(), before);
            // A refused new row stays without a component, while the stored sugar row keeps
            // showing its name.
            QCOMPARE(cell(w->grdRighe, "ART_ID_INGR_DESC"), row == 0 ? QString() : QStringLiteral("Zucchero"));
        }
    }
    QVERIFY(messages.isEmpty());
    // The stored milk row stays in the sums while the row is typed.
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", quantity));
    QCOMPARE(text(w, "QTA_PF"), batch);
    shot(ctx, QStringLiteral("frmRicette_doppio"));
    // Save: no database error; a new row left without component is dropped, and the stored totals
    // are those of the stored rows.
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.rows(100), rows);
    // The stored totals must equal what the stored rows add up to, whatever was typed before Save.
    QCOMPARE(ctx.otherSees(StoredTotals.arg(100)).toString(), rowsArithmetic(ctx, 100));
}

void TestRicette::droppedRowLeavesStoredTotals_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("left without component") << "leave";
    QTest::newRow("saved without component") << "save";
    QTest::newRow("lookup cancelled, then left") << "lookup";
    QTest::newRow("deleted from the row navigator") << "delete";
}

void TestRicette::droppedRowLeavesStoredTotals()
{
    QFETCH(QString, how);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    // A quantity typed into a new row moves the totals at once.
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    // 1280 + 500 = 1780, both in the box and in the recipe record's QTA_PF.
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("500")));
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.780"));
    QCOMPARE(w->tabRicette->fieldByName(QStringLiteral("QTA_PF")).asInteger(), qint64(1780));
    if (how == QLatin1String("lookup")) {
        ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *d) {
            auto *list = qobject_cast<TfrmListaDlg *>(d);
            list->btnAnnulla->click();
            return list->result();
        });
        // "Xyz" matches nothing, so the lookup list opens; cancelling it leaves the component NULL
        // and setData returns false.
        QVERIFY(!typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Xyz")));
        ctx.prompter.verifyDone();
        QVERIFY(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).isNull());
    }
    // Delete removes the new row, and moving to the first row leaves it. The "save" case goes
    // straight to Save, which drops it too.
    if (how == QLatin1String("delete"))
        w->navRighe->button(ui::DBNavigator::Delete)->click();
    else if (how != QLatin1String("save"))
        w->navRighe->button(ui::DBNavigator::First)->click();
    if (how != QLatin1String("save")) {
        // Dropped: the totals are those of the stored rows again, before any Save.
        QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
        QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));
        QCOMPARE(text(w, "ZUCCHERI"), QStringLiteral("14,06"));
        QCOMPARE(text(w, "PREZZO_KG"), QStringLiteral("1,39"));
    }
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
    QCOMPARE(ctx.rows(100), QStringLiteral("1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100"));
    // The explicit values for recipe 100 in StoredTotals' order: batch, the six percentages,
    // price.
    QCOMPARE(ctx.otherSees(StoredTotals.arg(100)).toString(), QStringLiteral("1280 14.06 5.47 2.75 3.98 0.59 73.15 1.39"));
    QCOMPARE(ctx.otherSees(StoredTotals.arg(100)).toString(), rowsArithmetic(ctx, 100));
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));
}

void TestRicette::recipeChangedElsewhereNotOverwritten_data()
{
    QTest::addColumn<QString>("where");
    QTest::addColumn<QString>("stored");   // name, preferred flag and batch after the window's Save
    // Renamed and saved from the recipe table, then the recipe window is brought back on the same
    // record.
    QTest::newRow("renamed in the recipe table") << "table" << "Fior di latte classico 0 1300";
    QTest::newRow("renamed by another desktop") << "desktop" << "Fior di latte classico 0 1300";
    // Recipe 100 is added as a component of recipe 101 and the preferred question answered Yes;
    // then back on 100 the sugar change gives 1300.
    QTest::newRow("made preferred as a component") << "preferred" << "Fior di latte 1 1300";
    // Recipe 100 added to itself with 100 g: 1280 + 100, plus sugar 180 to 200, stores 1400.
    QTest::newRow("made preferred as its own component") << "self" << "Fior di latte 1 1400";
}

void TestRicette::recipeChangedElsewhereNotOverwritten()
{
    QFETCH(QString, where);
    QFETCH(QString, stored);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    if (where == QLatin1String("table")) {
        // The recipe table renames it and saves; the recipe window comes back on it.
        ctx.frm->sbGrid->click();
        db::DataSet *table = ctx.frm->dsCorrente();
        QVERIFY(table && table != w->tabRicette);
        QCOMPARE(table->fieldByName(QStringLiteral("ID")).asInteger(), qint64(100));
        table->edit();
        table->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Fior di latte classico"));
        ctx.frm->sbCommit->click();
        ctx.prompter.verifyDone();
        ctx.frm->GestionesistemaRizododo1->trigger();
        QCOMPARE(ctx.frm->ActiveChild(), w);
    } else if (where == QLatin1String("desktop")) {
        OtherDesktop other(ctx);
        other.exec(QStringLiteral("UPDATE articoli SET nome = 'Fior di latte classico' WHERE id = 100"));
        other.commit();
    } else {
        // Recipe 100 becomes a component of recipe 101 (or of itself); Yes makes it preferred.
        w->pnlFiltro->cbPreferiti->setChecked(false);
        if (where == QLatin1String("preferred"))
            QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 101));
        w->navRighe->button(ui::DBNavigator::Insert)->click();
        QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Fior di latte")));
        QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("100")));
        ctx.prompter.expectAsk(QStringLiteral("Inserisco l'ingrediente Fior di latte tra quelli preferiti?"), true);
        ctx.frm->sbCommit->click();
        ctx.prompter.verifyDone();
        QCOMPARE(ctx.otherSees(QStringLiteral("SELECT preferito FROM articoli WHERE id = 100")).toInt(), 1);
        QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    }
    // The window changes the recipe's rows: its totals go into the recipe record, which Save posts.
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 2));
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("200")));
    // Changing a row writes the new totals into the recipe record, putting it into Edit; Save then
    // posts that record.
    QCOMPARE(w->tabRicette->state(), db::DataSetState::Edit);
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // What the window did not change keeps the newer stored value.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome || ' ' || preferito || ' ' || qta_pf FROM articoli WHERE id = 100"))
                 .toString(),
             stored);
    // section(' ', 0, -3) drops the last two words (flag and batch), leaving the name the window
    // must now show.
    QCOMPARE(w->editNOME->text(), stored.section(QLatin1Char(' '), 0, -3));
}

void TestRicette::recipeDeletedElsewhereRefused()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 102));
    {
        OtherDesktop other(ctx);
        other.exec(QStringLiteral("DELETE FROM articoli WHERE id = 102"));
        other.commit();
    }
    // Changing it refuses clearly instead of writing into nothing.
    ctx.prompter.expectError(QStringLiteral("Il record non esiste più"));
    // Clicking the preferred box tries to edit the deleted record; the error leaves it unchecked
    // and nothing pending.
    w->cbPREFERITO->click();
    ctx.prompter.verifyDone();
    QCOMPARE(w->tabRicette->state(), db::DataSetState::Browse);
    QVERIFY(!w->cbPREFERITO->isChecked());
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    // The main window's Refresh shows what is stored.
    ctx.frm->sbRefresh->click();
    ctx.prompter.verifyDone();
    // Refresh rereads the list: three recipes remain and 102 can no longer be found.
    QCOMPARE(w->tabRicette->recordCount(), 3);
    QVERIFY(!w->tabRicette->locate(QStringLiteral("ID"), 102));
}

void TestRicette::failedNormalisationSaveNotAnnounced_data()
{
    QTest::addColumn<QString>("otherSql");   // what another desktop does first
    QTest::addColumn<bool>("otherCommits");  // committed, or held (the row stays locked)
    QTest::addColumn<QString>("undoSql");    // the other desktop's way out afterwards (when committed)
    QTest::addColumn<QString>("error");      // the database's refusal (contains), or empty
    QTest::addColumn<QString>("info");       // the rule's refusal, or empty
    // The other desktop updates recipe 101 without committing, holding its row lock; the window's
    // Save fails with an error containing "concurrent".
    QTest::newRow("lock held by another desktop")
        << "UPDATE articoli SET prezzo = 9 WHERE id = 101" << false << QString() << "concurrent" << QString();
    // Dextrose renamed to 101's name in other letter case and committed; the window's name check
    // then refuses the Save with its own message. The undo restores the name.
    QTest::newRow("duplicate name")
        << "UPDATE articoli SET nome = 'BASE BIANCA' WHERE id = 4" << true
        << "UPDATE articoli SET nome = 'Destrosio' WHERE id = 4" << QString()
        << "Esiste già una ricetta o un ingrediente con questo nome. Cambiarlo prima di continuare!";
}

void TestRicette::failedNormalisationSaveNotAnnounced()
{
    QFETCH(QString, otherSql);
    QFETCH(bool, otherCommits);
    QFETCH(QString, undoSql);
    QFETCH(QString, error);
    QFETCH(QString, info);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 101));
    OtherDesktop other(ctx);
    other.exec(otherSql);
    if (otherCommits)
        other.commit();

    // The Save that normalisation runs fails: its reason is shown, and no success follows.
    ctx.prompter.expectAsk(QStringLiteral("Normalizzo la ricetta a 1.000 g. di Latte intero?"), true);
    if (!error.isEmpty())
        ctx.prompter.expectError(error);
    else
        ctx.prompter.expectInfo(info);
    w->btnNormalizza->click();
    ctx.prompter.verifyDone();
    const QString before = QStringLiteral("1:1250.000:1.250 2:200.000:0.200 4:33.000:0.033");
    const QString after = QStringLiteral("1:1000.000:1.000 2:160.000:0.160 4:26.000:0.026");
    QCOMPARE(ctx.rows(101), before);
    // 1250 + 200 + 33 = 1483 is still what is stored.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = 101")).toInt(), 1483);
    // Nothing is lost: the normalisation is pending, shown, and saved once the cause is gone.
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // The normalised rows stay pending in the window: 1000 + 160 + 26 = 1186.
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.186"));
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("PROGR"), 1));
    QCOMPARE(cell(w->grdRighe, "QUANTITA"), QStringLiteral("1.000"));
    if (otherCommits) {
        other.exec(undoSql);
        other.commit();
    } else {
        // Rolling back releases the held lock so the second Save can go through.
        other.rollback();
    }
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.rows(101), after);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = 101")).toInt(), 1186);
}

void TestRicette::sharesFollowBatchWhileComposing_data()
{
    QTest::addColumn<int>("row");          // the row changed: a stored component, or 0 for a new dextrose row
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QStringList>("perc"); // "% Bil." of every row, in the order shown, before any post
    QTest::addColumn<QStringList>("percNv");
    // Recipe 100: milk 1000, sugar 180, cream 100 (78,13 %, 14,06 %, 7,81 %).
    QTest::newRow("new row added") << 0 << "QUANTITA" << "320" << QStringList{"62,50%", "11,25%", "6,25%", "20,00%"}
                                   << QStringList{"62,50%", "11,25%", "6,25%", "20,00%"};
    // Sugar raised from 180 to 500 also makes 1600: milk 62,50 %, sugar 31,25 %, cream 6,25 %.
    QTest::newRow("stored quantity changed") << 2 << "QUANTITA" << "500" << QStringList{"62,50%", "31,25%", "6,25%"}
                                             << QStringList{"62,50%", "31,25%", "6,25%"};
    // The cream made Extra keeps the 1280 batch for "% Bil." but leaves it out of "% NV.": 1000 /
    // 1180 = 84,75 %, 180 / 1180 = 15,25 %, cream 0.
    QTest::newRow("row made Extra") << 3 << "NO_PESO" << "1" << QStringList{"78,13%", "14,06%", "7,81%"}
                                    << QStringList{"84,75%", "15,25%", "0,00%"};
}

void TestRicette::sharesFollowBatchWhileComposing()
{
    QFETCH(int, row);
    QFETCH(QString, field);
    QFETCH(QString, value);
    QFETCH(QStringList, perc);
    QFETCH(QStringList, percNv);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    ui::DataGrid *grid = w->grdRighe;
    if (row == 0) {
        w->navRighe->button(ui::DBNavigator::Insert)->click();
        QVERIFY(typeInCell(grid, "ART_ID_INGR_DESC", QStringLiteral("Destrosio")));
    } else {
        QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), row));
    }
    if (field == QLatin1String("NO_PESO"))
        QVERIFY(grid->model()->setData(grid->indexOf(w->tabSottoarticoli->recNo(), field), int(Qt::Checked), Qt::CheckStateRole));
    else
        QVERIFY(typeInCell(grid, qPrintable(field), value));
    QVERIFY(w->tabSottoarticoli->isEditing());
    QCOMPARE(column(grid, QStringLiteral("PERC")), perc);
    QCOMPARE(column(grid, QStringLiteral("PERC_NV")), percNv);
    shot(ctx, QStringLiteral("frmRicette_quote"));
    // Posted, they stay so.
    if (w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).asInteger() == 3)
        ctx.prompter.expectAsk(QStringLiteral("Inserisco l'ingrediente Panna tra quelli preferiti?"), false);
    w->tabSottoarticoli->post();
    ctx.prompter.verifyDone();
    // The shares may refresh after the post rather than inside it, so the comparison is retried
    // until it matches or times out.
    QTRY_COMPARE(column(grid, QStringLiteral("PERC")), perc);
    QCOMPARE(column(grid, QStringLiteral("PERC_NV")), percNv);
    // Cancel leaves the database as Context built it.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicette::totalsFollowEachKeystroke_data()
{
    QTest::addColumn<int>("row");             // a stored component, or 0 for a new dextrose row
    QTest::addColumn<QString>("keys");        // typed one by one into the "Q.tà uso" cell
    QTest::addColumn<QStringList>("batches"); // the batch shown after each key
    QTest::addColumn<QString>("finish");      // "" (the cell stays open) or "Escape"
    QTest::addColumn<QString>("batch");       // the batch shown afterwards
    QTest::addColumn<QString>("milkShare");   // "% Bil." of the milk row afterwards
    // The sugar row's 180 is replaced key by key: 1280 − 180 + 2 = 1102, then + 25 = 1125, then +
    // 250 = 1350; milk becomes 1000 / 1350 = 74,07 %.
    QTest::newRow("stored row") << 2 << "250" << QStringList{"1.102", "1.125", "1.350"} << QString() << "1.350"
                                << "74,07%";
    // Escape restores 180, so the batch returns to 1280 and milk to 78,13 %.
    QTest::newRow("stored row, Esc") << 2 << "250" << QStringList{"1.102", "1.125", "1.350"} << "Escape" << "1.280"
                                     << "78,13%";
    // A new dextrose row: "2" gives 1282, "20" 1300, the comma alone changes nothing, and "20,7"
    // and "20,75" both round to 1301. The milk share uses that shown batch: 1000 / 1301 = 76,86 %.
    QTest::newRow("new row, decimal comma") << 0 << "20,75" << QStringList{"1.282", "1.300", "1.300", "1.301", "1.301"}
                                            << QString() << "1.301" << "76,86%";
    // 1280 + 3, + 33, + 330 gives 1283, 1313, 1610; Escape drops the new row and the batch returns
    // to 1280.
    QTest::newRow("new row, Esc") << 0 << "330" << QStringList{"1.283", "1.313", "1.610"} << "Escape" << "1.280"
                                  << "78,13%";
}

void TestRicette::totalsFollowEachKeystroke()
{
    QFETCH(int, row);
    QFETCH(QString, keys);
    QFETCH(QStringList, batches);
    QFETCH(QString, finish);
    QFETCH(QString, batch);
    QFETCH(QString, milkShare);
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    ui::DataGrid *grid = w->grdRighe;
    db::DataSet *rows = w->tabSottoarticoli;
    if (row == 0) {
        w->navRighe->button(ui::DBNavigator::Insert)->click();
        QVERIFY(typeInCell(grid, "ART_ID_INGR_DESC", QStringLiteral("Destrosio")));
    } else {
        QVERIFY(rows->locate(QStringLiteral("ART_ID_INGR"), row));
    }
    const int record = rows->recNo();
    // Milk is row 1 of recipe 100 and the first displayed record.
    const int milk = 0;
    QCOMPARE(grid->cellText(milk, QStringLiteral("ART_ID_INGR_DESC")), QStringLiteral("Latte intero"));
    // The cell editor, as a click or a key opens it.
    QAbstractItemView *view = grid->view();
    view->setFocus(Qt::MouseFocusReason);
    const QModelIndex index = grid->indexOf(record, QStringLiteral("QUANTITA"));
    view->setCurrentIndex(index);
    view->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(view->indexWidget(index));
    QVERIFY(editor);
    // Selecting all makes the first key replace the old quantity, as in the sums above.
    editor->selectAll();
    for (int i = 0; i < keys.size(); ++i) {
        QTest::keyClick(editor, keys.at(i).toLatin1());
        QCOMPARE(editor->text(), keys.left(i + 1));
        QCOMPARE(text(w, "QTA_PF"), batches.at(i));
    }
    // Typing posts nothing: the row is still being edited, the stored row unchanged.
    QVERIFY(rows->isEditing());
    QCOMPARE(view->indexWidget(index), editor);
    // Queried on the window's own transaction: the stored sugar row still holds 180 in both cases,
    // so nothing has been posted.
    QCOMPARE(db::selectValue(dmGenerale->ta1,
                             QStringLiteral("SELECT COUNT(*) FROM sottoarticoli WHERE art_id_base = 100 AND art_id_ingr = %1"
                                            " AND quantita = 180")
                                 .arg(row == 0 ? 2 : row))
                 .toInt(),
             1);
    shot(ctx, QStringLiteral("frmRicette_digitazione"));
    if (finish == QLatin1String("Escape")) {
        QTest::keyClick(editor, Qt::Key_Escape);
        QVERIFY(!view->indexWidget(index));
    }
    QCOMPARE(text(w, "QTA_PF"), batch);
    QCOMPARE(grid->cellText(milk, QStringLiteral("PERC")), milkShare);
    if (finish == QLatin1String("Escape") && row != 0) {
        QCOMPARE(rows->state(), db::DataSetState::Browse);
        QCOMPARE(cell(grid, "QUANTITA"), QStringLiteral("180"));
    }
    if (finish.isEmpty() && row == 0) {
        // Saved as typed.
        ctx.frm->sbCommit->click();
        ctx.prompter.verifyDone();
        // 20.750 × 0.001 = 0.02075, stored to three decimals as 0.021.
        QCOMPARE(ctx.otherSees(QStringLiteral("SELECT quantita || ' ' || qta_scarico FROM sottoarticoli"
                                              " WHERE art_id_base = 100 AND art_id_ingr = 4"))
                     .toString(),
                 QStringLiteral("20.750 0.021"));
        QCOMPARE(ctx.otherSees(StoredTotals.arg(100)).toString(), rowsArithmetic(ctx, 100));
        // The stored batch is the stored rows' sum truncated to whole grams, where the row
        // being typed counted rounded.
        QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = 100")).toInt(), 1300);
    }
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicette::emptyNewRowIsDropped()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    // Down on the last row starts a new one; leaving it empty drops it without a word.
    w->grdRighe->view()->setFocus(Qt::MouseFocusReason);
    w->tabSottoarticoli->last();
    // Down on the last row appends a fourth, empty row in Insert state.
    QTest::keyClick(w->grdRighe->view(), Qt::Key_Down);
    QCOMPARE(w->tabSottoarticoli->state(), db::DataSetState::Insert);
    QCOMPARE(w->tabSottoarticoli->recordCount(), 4);
    w->navRighe->button(ui::DBNavigator::First)->click();
    QCOMPARE(w->tabSottoarticoli->state(), db::DataSetState::Browse);
    QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
    // Leaving the empty row drops it, and the first row becomes current.
    QCOMPARE(w->tabSottoarticoli->recNo(), 0);
    // The same when Save posts it: the save goes on.
    w->navRighe->button(ui::DBNavigator::Insert)->click();
    ctx.frm->sbCommit->click();
    QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    // A stored row whose component is cleared is deleted, and the totals follow.
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 3));
    // Clearing the text sets the component to NULL on a stored cream row; leaving it deletes the
    // row, and 1280 − 100 = 1180.
    QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QString()));
    QVERIFY(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).isNull());
    w->navRighe->button(ui::DBNavigator::First)->click();
    QCOMPARE(w->tabSottoarticoli->recordCount(), 2);
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.180"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.rows(100), QStringLiteral("1:1000.000:1.000 2:180.000:0.180"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = 100")).toInt(), 1180);
}

void TestRicette::rowsDeletedWithoutQuestion()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    db::DataSet *rows = w->tabSottoarticoli;
    QVERIFY(rows->locate(QStringLiteral("ART_ID_INGR"), 3));
    w->grdRighe->view()->setFocus(Qt::MouseFocusReason);
    // Ctrl+Delete in the grid removes the cream row without a question; only the rows change, the
    // recipe count stays 4.
    QTest::keyClick(w->grdRighe->view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.180"));
    QCOMPARE(w->tabRicette->recordCount(), 4);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    QVERIFY(rows->locate(QStringLiteral("ART_ID_INGR"), 2));
    w->navRighe->button(ui::DBNavigator::Delete)->click();
    QCOMPARE(rows->recordCount(), 1);
    // With only milk left the batch is 1000 and milk derivatives are 100 %.
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.000"));
    QCOMPARE(text(w, "CERT_LATTE_DERIVATI"), QStringLiteral("100,00%"));
    ctx.prompter.verifyDone();
    // Nothing is saved until Save: Cancel brings the rows back.
    QCOMPARE(ctx.rows(100), QStringLiteral("1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100"));
    ctx.frm->sbRollback->click();
    QCOMPARE(rows->recordCount(), 3);
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));
    ctx.prompter.verifyDone();
}

void TestRicette::preferredComponentsAndQuestion()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    // Milk, sugar, dextrose and water are the preferred articles, out of six ingredients and four
    // recipes.
    QCOMPARE(w->pnlFiltro->cbPreferiti->text(), QStringLiteral("Solo preferiti 4 su 10"));
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 102));
    w->navRighe->button(ui::DBNavigator::Insert)->click();

    // Only preferred articles are offered: the cream is not, and the list shown is cancelled.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *d) {
        auto *list = qobject_cast<TfrmListaDlg *>(d);
        // -1 when the dialog has no list. The callback returns the dialog's own result only for an
        // empty list, so any offered article gives -1 instead.
        const int n = list->qLista() ? list->qLista()->recordCount() : -1;
        list->btnAnnulla->click();
        return n == 0 ? list->result() : -1;
    });
    QVERIFY(!typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Panna")));
    ctx.prompter.verifyDone();
    QVERIFY(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).isNull());
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR_DESC")).asString(), QString());

    // Without the preferred filter every article is offered, recipes too; the box changes even with
    // changes pending.
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    w->pnlFiltro->cbPreferiti->setChecked(false);
    // The box writes the main window's shared flag, which the lookup reads.
    QVERIFY(!ctx.frm->UsaIngredientiPreferiti);
    QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Base bianca")));
    // A recipe (Base bianca, ID 101) is now accepted as a component.
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).asInteger(), qint64(101));
    QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("Panna")));
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR")).asInteger(), qint64(3));
    // Typing the component fills the row's composition from the article, here the cream's 35 %
    // fats.
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("GRASSI")).asString(), QStringLiteral("35"));
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("100")));

    // Posted (here by Save): the question once, Yes, and the count rises.
    ctx.prompter.expectAsk(QStringLiteral("Inserisco l'ingrediente Panna tra quelli preferiti?"), true);
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(titleOf(ctx.prompter, QStringLiteral("Inserisco l'ingrediente Panna tra quelli preferiti?")),
             QStringLiteral("Ingrediente preferito"));
    // The cream is now preferred, so the count goes from 4 to 5.
    QCOMPARE(w->pnlFiltro->cbPreferiti->text(), QStringLiteral("Solo preferiti 5 su 10"));
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("120")));
    // A second post of the same row asks nothing: no expectation is registered before verifyDone.
    w->tabSottoarticoli->post();
    ctx.prompter.verifyDone();
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT preferito FROM articoli WHERE id = 3")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestRicette::typedQuantityUpdatesBatchBeforePost()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 102));
    QVERIFY(w->tabSottoarticoli->isEmpty());
    // Entering the grid of a recipe without rows starts its first row, on the component.
    w->grdRighe->view()->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(w->tabSottoarticoli->state(), db::DataSetState::Insert);
    QCOMPARE(w->grdRighe->currentField(), QStringLiteral("ART_ID_INGR_DESC"));
    // A partial lowercase name still resolves to Latte intero.
    QVERIFY(typeInCell(w->grdRighe, "ART_ID_INGR_DESC", QStringLiteral("latte int")));
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("1000")));
    QCOMPARE(w->tabSottoarticoli->state(), db::DataSetState::Insert);
    // 1000 × 0.001 = 1 unloaded litre.
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("QTA_SCARICO")).asDecimal(), db::Decimal(1));
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.000"));
    QCOMPARE(text(w, "GRASSI_QTA"), QStringLiteral("35"));
    QCOMPARE(text(w, "GRASSI"), QStringLiteral("3,50"));
    QCOMPARE(text(w, "PREZZO_TOT"), QStringLiteral("1,20"));
    QCOMPARE(cell(w->grdRighe, "PERC"), QStringLiteral("100,00%"));
    QCOMPARE(w->tabRicette->state(), db::DataSetState::Edit);
    // A new multiplier changes the unloaded quantity only.
    QVERIFY(typeInCell(w->grdRighe, "MOLT", QStringLiteral("0,5")));
    // Multiplier 0,5: 1000 × 0.5 = 500, while the quantity and the batch stay 1000.
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("QTA_SCARICO")).asDecimal(), db::Decimal(500));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.rows(102), QStringLiteral("1:1000.000:500.000"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf || ' ' || grassi || ' ' || prezzo FROM articoli WHERE id = 102"))
                 .toString(),
             QStringLiteral("1000 3.50 1.20"));
}

void TestRicette::extraRowAndUnpricedIndicator()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    // Priced: the indicator is hidden and still.
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    QVERIFY(!w->indicatoreLampeggia());
    QVERIFY(!w->lblNoPrezzo->isVisible());

    // The cream made "Extra": the batch stays, the certification quantity drops.
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 3));
    ui::DataGrid *grid = w->grdRighe;
    QVERIFY(grid->model()->setData(grid->indexOf(w->tabSottoarticoli->recNo(), "NO_PESO"), int(Qt::Checked), Qt::CheckStateRole));
    // An Extra row stays in the batch, 1280, but leaves the certification quantity: 1280 − 100 =
    // 1180.
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));
    QCOMPARE(text(w, "QTA_NV"), QStringLiteral("1.180"));
    QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("PERC_NV")).asDecimal(), db::Decimal());
    QCOMPARE(grid->model()->data(grid->indexOf(w->tabSottoarticoli->recNo(), "QUANTITA"), Qt::BackgroundRole).value<QBrush>().color(),
             Yellow);
    ctx.prompter.expectAsk(QStringLiteral("Inserisco l'ingrediente Panna tra quelli preferiti?"), false);
    w->tabSottoarticoli->post();
    ctx.prompter.verifyDone();
    // Milk and cream derivatives now count only milk: 1000 / 1180 = 84,75 %.
    QCOMPARE(text(w, "CERT_LATTE_DERIVATI"), QStringLiteral("84,75%"));
    // The other rows' shares follow the new totals once the row is posted.
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 1));
    // PERC_NV kept with four decimals in the field, 1000 / 1180 = 84,7458.
    QTRY_COMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("PERC_NV")).asString(), QStringLiteral("84,7458"));

    // A recipe with an unpriced component: its row in red, the indicator blinking every 500 ms.
    ctx.frm->sbCommit->click();
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 103));
    QVERIFY(w->indicatoreLampeggia());
    QCOMPARE(w->tmrNoPrezzo->interval(), 500);
    QVERIFY(w->lblNoPrezzo->isVisible());
    // One timer tick hides the label, as the blinking does every 500 ms.
    QMetaObject::invokeMethod(w->tmrNoPrezzo, "timeout");
    QVERIFY(!w->lblNoPrezzo->isVisible());
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 6));
    QCOMPARE(grid->model()->data(grid->indexOf(w->tabSottoarticoli->recNo(), "QUANTITA"), Qt::ForegroundRole).value<QBrush>().color(),
             Red);
    QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("ART_ID_INGR"), 2));
    // Priced rows get no foreground colour at all.
    QCOMPARE(grid->model()->data(grid->indexOf(w->tabSottoarticoli->recNo(), "QUANTITA"), Qt::ForegroundRole), QVariant());
    // A recipe without rows counts as unpriced.
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 102));
    QVERIFY(w->indicatoreLampeggia());
    // No rows: the calories box is empty and the batch is 0.
    QCOMPARE(text(w, "CALORIE_ETTO"), QString());
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("0"));
    ctx.prompter.verifyDone();
}

void TestRicette::deletion()
{
    Context ctx;
    // Two production movements on recipe 100, kept only to make it undeletable.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf)"
                                             " VALUES (1, 'P', DATE '2025-05-02', 100, 10, 12.8)"));
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf)"
                                             " VALUES (2, 'P', DATE '2025-05-03', 100, 5, 6.4)"));
    dmGenerale->ta1.commitRetaining();
    TfrmRicette *w = ctx.open();
    db::DataSet *list = w->tabRicette;

    // Locked: refused without a word.
    QVERIFY(list->locate(QStringLiteral("ID"), 101));
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), 4);

    ctx.unlock(w);
    // Production runs keep the recipe.
    QVERIFY(list->locate(QStringLiteral("ID"), 100));
    // The movements' quantities add up, 10 + 5 = 15 litres and 12.8 + 6.4 = 19,20 kg.
    QCOMPARE(text(w, "PROD_LITRI"), QStringLiteral("15,00"));
    QCOMPARE(text(w, "PROD_KG"), QStringLiteral("19,20"));
    ctx.prompter.expectInfo(
        QStringLiteral("Impossibile cancellare la ricetta \"Fior di latte\", perchè è utilizzata in 2 movimenti!"));
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), 4);

    // Otherwise one question; No keeps it, Yes deletes it with its rows, saved at once.
    QVERIFY(list->locate(QStringLiteral("ID"), 101));
    ctx.prompter.expectAsk(QStringLiteral("Cancellare l'intera ricetta?"), false);
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), 4);
    // The question's title is checked on the last message logged.
    QCOMPARE(ctx.prompter.messages().last().title, QStringLiteral("Conferma cancellazione"));
    ctx.prompter.expectAsk(QStringLiteral("Cancellare l'intera ricetta?"), true);
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), 3);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE id = 101")).toInt(), 0);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM sottoarticoli WHERE art_id_base = 101")).toInt(), 0);
    // The rows shown are those of the recipe now current.
    QCOMPARE(w->tabSottoarticoli->param(QStringLiteral("ID")).toLongLong(), list->fieldByName(QStringLiteral("ID")).asInteger());
}

void TestRicette::normalisation_data()
{
    QTest::addColumn<int>("recipe");
    QTest::addColumn<QString>("extraSql");   // run first, then saved
    QTest::addColumn<QString>("message");    // the information shown instead of the question
    QTest::addColumn<QString>("question");
    QTest::addColumn<bool>("answer");
    QTest::addColumn<QString>("rows");       // the stored rows afterwards
    QTest::addColumn<int>("batch");
    // Largest row is milk 1250, factor 1000 / 1250: sugar 160, dextrose 33 × 0.8 = 26.4 → 26,
    // batch 1186.
    QTest::newRow("1250/200/33") << 101 << QString() << QString()
                                 << "Normalizzo la ricetta a 1.000 g. di Latte intero?" << true
                                 << "1:1000.000:1.000 2:160.000:0.160 4:26.000:0.026" << 1186;
    QTest::newRow("answer no") << 101 << QString() << QString() << "Normalizzo la ricetta a 1.000 g. di Latte intero?"
                               << false << "1:1250.000:1.250 2:200.000:0.200 4:33.000:0.033" << 1483;
    // The largest row is already 1000 g, so an information replaces the question and nothing
    // changes.
    QTest::newRow("already at 1000") << 100 << QString() << "La ricetta è già normalizzata a 1.000 g. di Latte intero"
                                     << QString() << false << "1:1000.000:1.000 2:180.000:0.180 3:100.000:0.100" << 1280;
    // Water 1000.5 is the largest row; scaled to 1000, sugar 199.9 and lemons 149.925 round back
    // to 200 and 150, so the batch is 1350.
    QTest::newRow("1000.5") << 103 << QString() << QString() << "Normalizzo la ricetta a 1.000 g. di Acqua?" << true
                            << "5:1000.000:1.000 2:200.000:0.200 6:150.000:0.150" << 1350;
    // 30.625 x 1000 / 1250 = 24.5: half a gram goes up.
    QTest::newRow("half a gram") << 101 << "UPDATE sottoarticoli SET quantita = 30.625 WHERE art_id_base = 101 AND art_id_ingr = 4"
                                 << QString() << "Normalizzo la ricetta a 1.000 g. di Latte intero?" << true
                                 << "1:1000.000:1.000 2:160.000:0.160 4:25.000:0.025" << 1185;
    // No stored rows give an empty row list and a batch of 0, with the refusal instead of the
    // question.
    QTest::newRow("no rows") << 102 << QString()
                             << "Impossibile normalizzare la ricetta: non ha ingredienti con una quantità maggiore di zero!"
                             << QString() << false << QString() << 0;
    // The only row has quantity 0, so there is no positive largest quantity to scale from.
    QTest::newRow("largest quantity 0") << 102 << "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita,"
                                                  " no_peso, molt, qta_scarico) VALUES (102, 1, 1, 0, 0, 0.001, 0)"
                                        << "Impossibile normalizzare la ricetta: non ha ingredienti con una quantità maggiore di zero!"
                                        << QString() << false << "1:0.000:0.000" << 0;
}

void TestRicette::normalisation()
{
    QFETCH(int, recipe);
    QFETCH(QString, extraSql);
    QFETCH(QString, message);
    QFETCH(QString, question);
    QFETCH(bool, answer);
    QFETCH(QString, rows);
    QFETCH(int, batch);
    Context ctx;
    // Extra rows are written into ta1 and committed before the window opens, so it reads them.
    if (!extraSql.isEmpty()) {
        db::exec(dmGenerale->ta1, extraSql);
        dmGenerale->ta1.commitRetaining();
    }
    TfrmRicette *w = ctx.open();
    // Locked: the button does nothing.
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), recipe));
    // Called directly while locked, the handler shows nothing, as verifyDone checks with no
    // expectation set.
    w->btnNormalizzaClick();
    ctx.prompter.verifyDone();
    ctx.unlock(w);
    if (!message.isEmpty())
        ctx.prompter.expectInfo(message);
    if (!question.isEmpty())
        ctx.prompter.expectAsk(question, answer);
    // Only a Yes leads to the success message.
    if (answer)
        ctx.prompter.expectInfo(QStringLiteral("Ricetta normalizzata!"));
    w->btnNormalizza->click();
    ctx.prompter.verifyDone();
    if (!question.isEmpty())
        QCOMPARE(titleOf(ctx.prompter, question), QStringLiteral("Normalizzazione ricetta"));
    // Saved at once: another desktop sees it, nothing is pending.
    QCOMPARE(ctx.rows(recipe), rows);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_pf FROM articoli WHERE id = %1").arg(recipe)).toInt(), batch);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(w->tabRicette->state(), db::DataSetState::Browse);
    if (answer) {
        // Italian formatting puts the thousands dot in, 1186 → "1.186".
        QCOMPARE(text(w, "QTA_PF"), QLocale(QLocale::Italian).toString(batch));
        QVERIFY(w->tabSottoarticoli->locate(QStringLiteral("PROGR"), 1));
        QCOMPARE(cell(w->grdRighe, "QUANTITA"), QStringLiteral("1.000"));
        QCOMPARE(w->tabSottoarticoli->fieldByName(QStringLiteral("QTA_SCARICO")).asDecimal(), db::Decimal(1));
    }
}

void TestRicette::normalisationWaitsForPendingChanges()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    ctx.unlock(w);
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 101));
    // Milk at 1300 leaves the row pending, so normalisation is refused with the pending message.
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("1300")));
    ctx.prompter.expectInfo(Pending);
    w->btnNormalizza->click();
    ctx.prompter.verifyDone();
    ctx.frm->sbRollback->click();
    QCOMPARE(ctx.rows(101), QStringLiteral("1:1250.000:1.250 2:200.000:0.200 4:33.000:0.033"));
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.483"));
    ctx.prompter.verifyDone();
}

void TestRicette::tableSwitchAndSearch()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    // F3 in the name: the recipes listed, the window moves to the chosen one.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *d) {
        auto *list = qobject_cast<TfrmListaDlg *>(d);
        // Recipes only.
        if (!list->qLista() || list->qLista()->recordCount() != 4 || !list->qLista()->locate("CODICE", "103"))
            return int(QDialog::Rejected);
        list->btnOK->click();
        return list->result();
    });
    w->editNOME->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(w->editNOME, Qt::Key_F3);
    ctx.prompter.verifyDone();
    QCOMPARE(w->tabRicette->fieldByName(QStringLiteral("ID")).asInteger(), qint64(103));
    QCOMPARE(w->tabSottoarticoli->recordCount(), 3);
    QCOMPARE(text(w, "MIN_ZUCCHERI"), QStringLiteral("25,0"));

    // Grid: the recipe table on the same recipe, and back.
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QWidget *table = ctx.frm->GetMDIForm(QStringLiteral("frmRicetteG"));
    QVERIFY(table);
    QCOMPARE(ctx.frm->ActiveChild(), table);
    // The table is opened on the current recipe without a pending article to show.
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    QCOMPARE(ctx.frm->dsCorrente()->fieldByName(QStringLiteral("ID")).asInteger(), qint64(103));
    // Setting the article to show before reopening moves the recipe window to recipe 100.
    ctx.frm->ArticoloDaMostrare = 100;
    ctx.frm->GestionesistemaRizododo1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(w->tabRicette->fieldByName(QStringLiteral("ID")).asInteger(), qint64(100));
    QCOMPARE(w->tabSottoarticoli->param(QStringLiteral("ID")).toLongLong(), qint64(100));
    QCOMPARE(text(w, "QTA_PF"), QStringLiteral("1.280"));

    // The category filter is shared with the table and waits for pending changes.
    QComboBox *box = w->pnlFiltro->cbCategoria;
    box->setCurrentIndex(box->findData(QStringLiteral("SOR")));
    // The category filter is stored on the main window, where the recipe table reads it too.
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QStringLiteral("SOR"));
    QCOMPARE(w->tabRicette->recordCount(), 1);
    QCOMPARE(w->tabSottoarticoli->param(QStringLiteral("ID")).toLongLong(), qint64(103));
    ctx.unlock(w);
    QVERIFY(typeInCell(w->grdRighe, "QUANTITA", QStringLiteral("210")));
    ctx.prompter.expectInfo(Pending);
    // With a row pending, choosing another category is refused with the pending message, and box
    // and filter stay on SOR.
    box->setCurrentIndex(0);
    ctx.prompter.verifyDone();
    QCOMPARE(box->currentData().toString(), QStringLiteral("SOR"));
    QCOMPARE(ctx.frm->FiltroCategoriaRicette, QStringLiteral("SOR"));
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestRicette::printedSheet()
{
    Context ctx;
    TfrmRicette *w = ctx.open();
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 100));
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    // The PDF goes to the screenshots directory when one is given, otherwise into a temporary
    // directory removed at the end.
    const QString pdf = shots.isEmpty() ? dir.filePath(QStringLiteral("ricetta.pdf")) : shots + QStringLiteral("/ricetta.pdf");
    QPageLayout layout;
    bool hiddenMeanwhile = false;
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), [&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter *printer = preview->printer();
        layout = printer->pageLayout();
        // Captured while the preview is open: the quantities and costs panels are hidden for
        // printing, the balance panel stays shown.
        hiddenMeanwhile = !w->pnlProdotte->isVisible() && !w->pnlCosti->isVisible() && w->pnlBilanciamento->isVisible();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // Painting into a PDF printer writes the sheet without a real printer.
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    ctx.frm->sbPrint->click();
    ctx.prompter.verifyDone();
    QVERIFY(hiddenMeanwhile);
    // Both panels are shown again once the preview closes.
    QVERIFY(w->pnlProdotte->isVisible());
    QVERIFY(w->pnlCosti->isVisible());
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.5, 15, 12.5, 15));
    const QString sheet = pdfText(pdf);
    QVERIFY2(sheet.contains(QStringLiteral("Parametri bilanciamento")), qPrintable(sheet));
    QVERIFY(sheet.contains(QStringLiteral("Fior di latte")));
    QVERIFY(sheet.contains(QStringLiteral("Latte intero")));
    QVERIFY(sheet.contains(QStringLiteral("Nevaro")));
    // The hidden panels' titles and the per-kilo price label do not appear on the sheet.
    QVERIFY(!sheet.contains(QStringLiteral("Quantità prodotte")));
    QVERIFY(!sheet.contains(QStringLiteral("Costi di produzione")));
    QVERIFY(!sheet.contains(QStringLiteral("Al Kg.")));
}

void TestRicette::screenshot()
{
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    Context ctx;
    TfrmRicette *w = ctx.open();
    QVERIFY(w->tabRicette->locate(QStringLiteral("ID"), 103));
    QApplication::processEvents();
    // The grab is taken even without a directory, so the window must at least render.
    const QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/frmRicette.png")));
    ctx.prompter.verifyDone();
}

void TestRicette::demonstrationRecipes()
{
    // The demonstration workshop: every recipe shows the batch of its rows, and moving through them
    // leaves nothing pending.
    ProgramContext ctx(true);
    // The question comes only when no recipe password is configured.
    if (AppConfig().RecipePassword.isEmpty())
        ctx.prompter.expectAsk(EmptyPasswordQuestion, false);
    ctx.frm->GestionesistemaRizododo1->trigger();
    auto *w = qobject_cast<TfrmRicette *>(ctx.frm->GetMDIForm(QStringLiteral("frmRicette")));
    QVERIFY(w);
    QVERIFY(w->tabRicette->recordCount() > 0);
    for (w->tabRicette->first(); !w->tabRicette->eof(); w->tabRicette->next()) {
        const qint64 id = w->tabRicette->fieldByName(QStringLiteral("ID")).asInteger();
        // The rows' sum as an integer from the database; a recipe without rows gives 0, matching
        // the "0" shown.
        const int batch =
            ctx.otherSees(QStringLiteral("SELECT CAST (SUM (quantita) AS INTEGER) FROM sottoarticoli WHERE art_id_base = %1").arg(id))
                .toInt();
        QCOMPARE(w->tabSottoarticoli->recordCount(),
                 ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM sottoarticoli WHERE art_id_base = %1").arg(id)).toInt());
        // Each recipe's shown batch must match its stored rows, with Italian thousands formatting.
        QCOMPARE(text(w, "QTA_PF"), QLocale(QLocale::Italian).toString(batch));
        QVERIFY(!text(w, "CALORIE_ETTO").isEmpty());
    }
    // Moving through every recipe must leave nothing to save.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    // Ends on a cream recipe for the optional screenshot.
    QVERIFY(w->tabRicette->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    QApplication::processEvents();
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(ctx.frm->grab().toImage().save(dir + QStringLiteral("/frmRicette_demo.png")));
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestRicette)
#include "tst_ricette.moc"
