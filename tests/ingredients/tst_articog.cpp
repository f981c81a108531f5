// The ingredient table on the demo database: a new line opens the card instead, the composition
// rule on the edited line, the price colour, the card's name rules and limits of composition and
// price applied to the line, the delete rule shared with the card, the filters and the switch with
// the card, the printed list.
#include "CasiLimiti.h"
#include "app/AppConfig.h"
#include "app/ProgramContext.h"
#include "data/dmGenerale.h"
#include "ingredients/FiltroCategoria.h"
#include "ingredients/frmArticoG.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QMenu>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinterInfo>
#include <QPrinter>
#include <QProcess>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// Text of the information box the program shows when a filter change, an opening of the card or a
// switch is tried while the table's line has unsaved changes. The tests expect it once for each
// blocked attempt.
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");

// Each test builds its own Context, so every test works on a fresh main window (frm). It adds
// shortcuts for opening the ingredient table, pressing navigator buttons, finding the card window
// and counting ingredients through otherSees.
struct Context : ProgramContext {
    // The factory is registered only when no window named frmArtico is known, so a card registered
    // by the program is used as it is. The lambda captures this, so the TestChild it creates calls
    // back into this context's frm. Its GridProc reopens the table, which is what the card's Grid
    // command must do in switchWithTheCardOnTheSameIngredient.
    Context() : ProgramContext(true)
    {
        // The ingredient card is another window; until it is part of the program a plain record
        // window stands in for it under its name, with the card's Grid command back to the table.
        if (!frm->isChildWindowRegistered(QStringLiteral("frmArtico")))
            frm->registerChildWindow(QStringLiteral("frmArtico"), [this] {
                auto *card = new TestChild(QStringLiteral("frmArtico"));
                card->GridProc = [this] { frm->Tabellaingredienti1Click(); };
                return card;
            });
    }
    // Opens the table through its menu action, then looks it up by window name. qobject_cast gives
    // null when that window is missing or of another type, which is why callers check the result.
    TfrmArticoG *table()
    {
        frm->Tabellaingredienti1->trigger();
        return qobject_cast<TfrmArticoG *>(frm->GetMDIForm(QStringLiteral("frmArticoG")));
    }
    // Presses the navigator button, so the table reacts exactly as to a user's click on Insert or
    // Delete.
    void click(ui::DBNavigator::Button b) { frm->DBNavigator1->button(b)->click(); }
    // Null while no window named frmArtico is open; the tests use that to tell whether an action
    // really opened the card.
    TfrmMDIChild *card() const { return qobject_cast<TfrmMDIChild *>(frm->GetMDIForm(QStringLiteral("frmArtico"))); }
    // Counts articles whose category is of type 'I', the set the table should list. The where text
    // is appended after "c.tipo = 'I'", so it must start with " AND …", as in
    // filtersAndPendingChanges.
    int ingredientsInDatabase(const QString &where = QString()) const
    {
        return otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli a JOIN categorie c ON c.categoria = a.categoria "
                                        "WHERE c.tipo = 'I'") + where)
            .toInt();
    }
};

// Types text into a cell through the model, as the grid's editor does when it closes.
bool typeInCell(ui::DataGrid *grid, const QString &field, const QString &text)
{
    // Works on the dataset's current record, so callers locate the ingredient first. The result is
    // setData's: false when the model refuses the value. impossibleValuesRefusedAsTyped compares
    // that result with whether a message is expected.
    const int record = grid->dataSet()->recNo();
    return grid->model()->setData(grid->indexOf(record, field), text, Qt::EditRole);
}

// Text as the grid displays it, with a decimal comma, e.g. "3,60" for 3.6.
QString cell(ui::DataGrid *grid, const QString &field) { return grid->cellText(grid->dataSet()->recNo(), field); }

// An invalid QVariant when the role gives nothing, so a cell without colour compares equal to
// QVariant(). Otherwise only the brush's colour is returned, so the tests compare against a plain
// QColor.
QVariant colour(ui::DataGrid *grid, const QString &field, int role)
{
    const QVariant v = grid->model()->data(grid->indexOf(grid->dataSet()->recNo(), field), role);
    return v.isValid() ? QVariant(v.value<QBrush>().color()) : QVariant();
}

// Inserts one 'C' document and rows lines that all reference article. Line ids are doc * 100 + r:
// doc 1 with 3 rows gives 100, 101 and 102. deleteFollowsTheCardRule uses exactly that to get "3
// movimenti".
void addMovement(int doc, int article, int rows)
{
    db::exec(dmGenerale->ta1,
             QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id) "
                            "VALUES (?, 'C', ?, 2024, '1', 'DDT', 2)"),
             {doc, QDate(2024, 3, 1)});
    for (int r = 0; r < rows; ++r)
        db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita) VALUES (?, ?, ?, 10)"),
                 {doc * 100 + r, doc, article});
}

// Extracts the PDF's text with pdftotext, keeping the layout and writing to standard output ("-").
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    // After 30 seconds without finishing, or if the tool cannot start, the result is empty, so the
    // contains checks that follow fail instead of hanging.
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}


// Grabs a widget into dir/name when a folder for screenshots is given (BRIVOLA_SCREENSHOTS).
void grabTo(QWidget *w, const QString &name)
{
    // Lets pending paints and layouts run, so the grab shows the window's current state.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    // Checked even when no folder is given, so the grab itself is exercised on every run.
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(name)));
}

// The information box the program shows for a message (built as the Qt prompter builds it), grabbed.
void grabMessage(const QString &text, const QString &name)
{
    // Shown with show() rather than exec(), so the box is on screen without a modal loop and can
    // be grabbed at once.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brivola"), text, QMessageBox::Ok);
    box.show();
    grabTo(&box, name);
}

} // namespace

// Each private slot runs as a test case; the _data slots feed rows to the slot of the same name.
class TestArticoG : public QObject {
    Q_OBJECT
private slots:
    // Runs once after the last test case, shutting the database engine down.
    void cleanupTestCase() { db::engine::shutdown(); }

    void layoutOfTheTable();
    void newLineOpensTheCardInInsertMode_data();
    void newLineOpensTheCardInInsertMode();
    void compositionChangeSetsWaterOnTheSameLine();
    void priceCellRedWhenEmptyOrZero();
    void nameSavedAndCountsRefreshed();
    void nameRulesOfTheCard_data();
    void nameRulesOfTheCard();
    // The rows come from casi_limiti::dati(); the test fetches campo, testo, messaggio and salvato
    // from them.
    void impossibleValuesRefusedAsTyped_data() { casi_limiti::dati(); }
    void impossibleValuesRefusedAsTyped();
    void deleteFollowsTheCardRule();
    void filtersAndPendingChanges();
    void switchWithTheCardOnTheSameIngredient();
    void printedList();
    void printingWithAndWithoutTheDialog();
    void screenshot();
    void screenshotsOfTheMends();
};

void TestArticoG::layoutOfTheTable()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    QVERIFY(table);
    ui::DataGrid *grid = table->grdArticoli;
    // Captions of the visible columns, in the order the grid setup lists them.
    QStringList shown;
    for (const ui::GridColumn &c : grid->setup().columns)
        if (grid->isColumnVisible(c.field))
            shown << c.caption;
    QCOMPARE(shown, (QStringList{"Categoria", "Ingrediente", "U.m.", "P.", "Zuccheri", "Grassi", "Proteine", "Lattosio",
                                 "S.L.N.G.", "Altri solidi", "T. secco", "Acqua", "Prezzo €"}));
    // Three bands. Only the first two captions are checked; "Titolazione" is also absent from the
    // printed list in printedList.
    QCOMPARE(grid->bands().size(), 3);
    QCOMPARE(grid->bands()[0].caption, QStringLiteral("Ingredienti"));
    QCOMPARE(grid->bands()[1].caption, QStringLiteral("Titolazione"));
    // CDATE exists in the setup but is never shown.
    QVERIFY(!grid->setup().isShown(grid->columnOf(QStringLiteral("CDATE"))));
    // Opening the table makes its dataset the current one, which is what the toolbar's Print and
    // Grid act on.
    QCOMPARE(ctx.frm->dsCorrente(), table->tabArticoli);
    QVERIFY(ctx.frm->sbPrint->isEnabled());
    QVERIFY(ctx.frm->sbGrid->isEnabled());

    // Every ingredient, by category then name, with descriptions in the coded columns; recipes and
    // other articles are not listed.
    QCOMPARE(table->tabArticoli->recordCount(), ctx.ingredientsInDatabase());
    // ID 2 is whole fresh milk, used again for the composition checks below.
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 2));
    QCOMPARE(cell(grid, "NOME"), QStringLiteral("Latte intero fresco"));
    QCOMPARE(cell(grid, "CATEGORIA"),
             ctx.otherSees(QStringLiteral("SELECT descrizione FROM categorie WHERE categoria = '01'")).toString());
    QCOMPARE(cell(grid, "UM"),
             ctx.otherSees(QStringLiteral("SELECT desc_it FROM domini WHERE dominio = 'UNITA_MIS' AND valore = 'LT'")).toString());
    // PREFERITO is shown as a check box, so its value is read through CheckStateRole rather than
    // as text.
    QCOMPARE(grid->model()->data(grid->indexOf(table->tabArticoli->recNo(), "PREFERITO"), Qt::CheckStateRole).toInt(),
             int(Qt::Checked));
    // Composition without percent sign, totals computed on reading, price with thousands.
    QCOMPARE(cell(grid, "GRASSI"), QStringLiteral("3,60"));
    QCOMPARE(cell(grid, "SLNG"), QStringLiteral("8,20"));
    QCOMPARE(cell(grid, "SECCO"), QStringLiteral("12,50"));
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 27));
    QCOMPARE(cell(grid, "PREZZO"), QStringLiteral("420,00"));
    // Builds one "field value|name" key per row in dataset order. Sorting a copy with std::sort
    // and comparing it with the original proves the rows already come in that order.
    QStringList order;
    for (int r = 0; r < table->tabArticoli->recordCount(); ++r)
        order << table->tabArticoli->valueAt(r, table->tabArticoli->fieldByName("CATEGORIA").index()).toString() +
                     QLatin1Char('|') + table->tabArticoli->valueAt(r, table->tabArticoli->fieldByName("NOME").index()).toString();
    QStringList sorted = order;
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(order, sorted);

    // Totals are not typed; the rest of the line is.
    const auto editable = [&](const char *field) {
        // Uses row 0's flags. A check box column counts as editable through ItemIsUserCheckable,
        // which covers PREFERITO.
        return bool(grid->model()->flags(grid->indexOf(0, field)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable));
    };
    QVERIFY(!editable("SLNG"));
    QVERIFY(!editable("SECCO"));
    for (const char *field : {"CATEGORIA", "NOME", "UM", "PREFERITO", "ZUCCHERI", "ACQUA", "PREZZO"})
        QVERIFY2(editable(field), field);
    ctx.prompter.verifyDone();
}

void TestArticoG::newLineOpensTheCardInInsertMode_data()
{
    // how selects the way the new line is asked for: 0 is the Insert key, 1 is Ctrl+Insert, 2 is
    // the navigator's Insert button.
    QTest::addColumn<int>("how");
    QTest::newRow("insert key in the grid") << 0;
    QTest::newRow("ctrl+ins") << 1;
    QTest::newRow("navigator new") << 2;
}

void TestArticoG::newLineOpensTheCardInInsertMode()
{
    QFETCH(int, how);
    Context ctx;
    TfrmArticoG *table = ctx.table();
    db::DataSet *list = table->tabArticoli;
    // Taken before the request, so the checks below can show that no line was added.
    const int count = list->recordCount();
    QVERIFY(list->locate(QStringLiteral("ID"), 12));
    QWidget *view = table->grdArticoli->view();
    // Key clicks go to the focused widget; QTRY_VERIFY waits until the focus has really arrived.
    view->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(view->hasFocus());
    if (how == 0)
        QTest::keyClick(view, Qt::Key_Insert);
    else if (how == 1)
        QTest::keyClick(view, Qt::Key_Insert, Qt::ControlModifier);
    else
        ctx.click(ui::DBNavigator::Insert);
    ctx.prompter.verifyDone();

    TfrmMDIChild *card = ctx.card();
    QVERIFY(card);
    QCOMPARE(ctx.frm->ActiveChild(), card);
    // The card opens with a new record in insert and becomes the current dataset, so Save and
    // Cancel act on it.
    QCOMPARE(card->MainDataSet->state(), db::DataSetState::Insert);
    QCOMPARE(ctx.frm->dsCorrente(), card->MainDataSet);
    // The table is as it was: no line added, still on the same ingredient, nothing pending there.
    QCOMPARE(list->state(), db::DataSetState::Browse);
    QCOMPARE(list->recordCount(), count);
    QCOMPARE(table->grdArticoli->model()->rowCount(), count);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), qint64(12));
}

void TestArticoG::compositionChangeSetsWaterOnTheSameLine()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    db::DataSet *list = table->tabArticoli;
    // Latte intero fresco: 0 / 3,60 / 3,30 / 4,90 / 0,70, water 87,50.
    QVERIFY(list->locate(QStringLiteral("ID"), 2));
    const int line = list->recNo();
    // Traced from the expected cells: SLNG is proteins plus lactose, 3,30 + 4,90 = 8,20. Dry
    // matter is 0 + 10 + 8,20 + 0,70 = 18,90, and water becomes 100 − 18,90 = 81,10. The line
    // stays on the same record while still being edited.
    QVERIFY(typeInCell(grid, "GRASSI", QStringLiteral("10")));
    QCOMPARE(list->recNo(), line);
    QCOMPARE(cell(grid, "GRASSI"), QStringLiteral("10,00"));
    QCOMPARE(cell(grid, "SLNG"), QStringLiteral("8,20"));
    QCOMPARE(cell(grid, "SECCO"), QStringLiteral("18,90"));
    QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("81,10"));
    // With water computed by the program, the total is exactly 100.
    QCOMPARE(list->fieldByName(QStringLiteral("TOTALE")).asString(), QStringLiteral("100"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());

    // Water typed by hand stays, the total shows the difference; the next change puts it back.
    QVERIFY(typeInCell(grid, "ACQUA", QStringLiteral("55")));
    QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("55,00"));
    QCOMPARE(list->fieldByName(QStringLiteral("TOTALE")).asDecimal(), db::Decimal::parse("73,9").value());
    // A new composition value recomputes the water. SLNG becomes 4,30 + 4,90 = 9,20, dry matter 0
    // + 10 + 9,20 + 0,70 = 19,90, and water 80,10, replacing the 55.
    QVERIFY(typeInCell(grid, "PROTEINE", QStringLiteral("4,3")));
    QCOMPARE(cell(grid, "SLNG"), QStringLiteral("9,20"));
    QCOMPARE(cell(grid, "SECCO"), QStringLiteral("19,90"));
    QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("80,10"));

    // Emptied values count as 0 and stay empty, not 0.
    QVERIFY(typeInCell(grid, "ALTRI_SOLIDI", QString()));
    QCOMPARE(cell(grid, "ALTRI_SOLIDI"), QString());
    QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("80,80"));

    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(list->state(), db::DataSetState::Browse);
    // Concatenates the stored values; COALESCE turns a NULL into the word null. This proves the
    // emptied field is stored as NULL, not 0.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT grassi || ' ' || proteine || ' ' || acqua || ' ' || "
                                          "COALESCE(altri_solidi, 'null') FROM articoli WHERE id = 2"))
                 .toString(),
             QStringLiteral("10.00 4.30 80.80 null"));

    // The colours of the totals and of water.
    QCOMPARE(colour(grid, "SLNG", Qt::ForegroundRole), QVariant(QColor(0x80, 0x80, 0x80)));
    QCOMPARE(colour(grid, "SECCO", Qt::ForegroundRole), QVariant(QColor(Qt::red)));
    QCOMPARE(colour(grid, "ACQUA", Qt::ForegroundRole), QVariant(QColor(Qt::blue)));
}

void TestArticoG::priceCellRedWhenEmptyOrZero()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 12));
    // ID 12 starts with a price, so its cell has no background.
    QCOMPARE(colour(grid, "PREZZO", Qt::BackgroundRole), QVariant());
    const QVariant red = QVariant(QColor(0xFF, 0, 0));
    QVERIFY(typeInCell(grid, "PREZZO", QStringLiteral("0")));
    QCOMPARE(colour(grid, "PREZZO", Qt::BackgroundRole), red);
    // An empty price is stored as NULL and is red, just as 0 is.
    QVERIFY(typeInCell(grid, "PREZZO", QString()));
    QVERIFY(table->tabArticoli->fieldByName(QStringLiteral("PREZZO")).isNull());
    QCOMPARE(colour(grid, "PREZZO", Qt::BackgroundRole), red);
    // 0,01 is positive, so the red goes away: only an empty or zero price is red.
    QVERIFY(typeInCell(grid, "PREZZO", QStringLiteral("0,01")));
    QCOMPARE(colour(grid, "PREZZO", Qt::BackgroundRole), QVariant());
    // Only the price cell.
    QVERIFY(typeInCell(grid, "PREZZO", QStringLiteral("0")));
    QCOMPARE(colour(grid, "NOME", Qt::BackgroundRole), QVariant());
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // Still red after saving, so the colour follows the stored value, not whether the line is
    // being edited.
    QCOMPARE(colour(grid, "PREZZO", Qt::BackgroundRole), red);
}

void TestArticoG::nameSavedAndCountsRefreshed()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    // Preferred articles over all articles, recipes included (most recipes are not preferred).
    const int all = ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli")).toInt();
    const int preferred = ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE preferito = 1")).toInt();
    QVERIFY(preferred > 1 && preferred <= all);
    const QString before = QStringLiteral("Solo preferiti %1 su %2").arg(preferred).arg(all);
    QCOMPARE(table->pnlFiltro->cbPreferiti->text(), before);

    // A name of its own, with an apostrophe; its own name in another case is no duplicate.
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 13));
    // The same name in upper case is accepted, because the duplicate check does not compare the
    // record with itself.
    QVERIFY(typeInCell(grid, "NOME", QStringLiteral("DESTROSIO MONOIDRATO")));
    table->tabArticoli->post();
    QVERIFY(typeInCell(grid, "NOME", QStringLiteral("Destrosio d'amido")));
    // No longer preferred: the counts follow once the line is posted.
    QVERIFY(grid->model()->setData(grid->indexOf(table->tabArticoli->recNo(), "PREFERITO"), int(Qt::Unchecked),
                                   Qt::CheckStateRole));
    // The label is unchanged until the line is posted.
    QCOMPARE(table->pnlFiltro->cbPreferiti->text(), before);
    table->tabArticoli->post();
    // After the post the preferred count drops by one while the total stays the same.
    QCOMPARE(table->pnlFiltro->cbPreferiti->text(), QStringLiteral("Solo preferiti %1 su %2").arg(preferred - 1).arg(all));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome FROM articoli WHERE id = 13")).toString(), QStringLiteral("Destrosio d'amido"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT preferito FROM articoli WHERE id = 13")).toInt(), 0);
}

void TestArticoG::nameRulesOfTheCard_data()
{
    QTest::addColumn<QString>("nome");
    // Each case below runs twice: once refused by Save, once by moving to another line.
    QTest::addColumn<bool>("spostando");   // refused when the user moves to another line, or by Save
    QTest::addColumn<QString>("messaggio");
    const struct {
        const char *riga, *nome;
        QString messaggio;
    } casi[] = {
        {"empty", "", TdmGenerale::MsgNomeMancante},
        {"blanks only", "   ", TdmGenerale::MsgNomeMancante},
        {"another ingredient in upper case", "SACCAROSIO", TdmGenerale::MsgNomeDuplicato},
        {"a recipe in lower case", "fior di latte", TdmGenerale::MsgNomeDuplicato},
        {"apostrophe, other case", "TUORLO D'UOVO", TdmGenerale::MsgNomeDuplicato},
    };
    // The row names join the case with how it is refused, e.g. "empty, Save" and "empty, other
    // line".
    for (const auto &c : casi) {
        QTest::newRow(qPrintable(QStringLiteral("%1, Save").arg(QLatin1String(c.riga))))
            << QString::fromUtf8(c.nome) << false << c.messaggio;
        QTest::newRow(qPrintable(QStringLiteral("%1, other line").arg(QLatin1String(c.riga))))
            << QString::fromUtf8(c.nome) << true << c.messaggio;
    }
}

void TestArticoG::nameRulesOfTheCard()
{
    QFETCH(QString, nome);
    QFETCH(bool, spostando);
    QFETCH(QString, messaggio);
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    db::DataSet *list = table->tabArticoli;
    QVERIFY(list->locate(QStringLiteral("ID"), 13));
    const int line = list->recNo();
    QVERIFY(typeInCell(grid, "NOME", nome));
    // The cursor is put on the price of the same line first, so the check below shows that the
    // refusal moves it back to the name.
    grid->setCurrentCell(line, QStringLiteral("PREZZO"));
    ctx.prompter.expectInfo(messaggio);
    if (spostando)
        grid->setCurrentCell(line == 0 ? 1 : 0, QStringLiteral("PREZZO"));
    else
        ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // Refused as on the card: the line stays in edit with what was typed, the cursor on the name,
    // nothing saved, Save and Cancel still there.
    QCOMPARE(list->state(), db::DataSetState::Edit);
    QCOMPARE(list->recNo(), line);
    QCOMPARE(grid->currentField(), QStringLiteral("NOME"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // The database still has the old name, so nothing was written.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome FROM articoli WHERE id = 13")).toString(),
             QStringLiteral("Destrosio monoidrato"));
    // Cancel brings back the name as stored.
    ctx.frm->sbRollback->click();
    QVERIFY(list->locate(QStringLiteral("ID"), 13));
    QCOMPARE(cell(grid, "NOME"), QStringLiteral("Destrosio monoidrato"));
    // Checks the whole table: no article at all has an empty or blank name.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE TRIM(COALESCE(nome, '')) = ''")).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestArticoG::impossibleValuesRefusedAsTyped()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    QFETCH(QString, salvato);
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    db::DataSet *list = table->tabArticoli;
    QVERIFY(list->locate(QStringLiteral("ID"), casi_limiti::Ingrediente));
    // The cell's text before typing, to compare with after a refusal.
    const QString prima = cell(grid, campo);
    if (!messaggio.isEmpty())
        ctx.prompter.expectInfo(messaggio);
    // setData must succeed exactly when no message is expected, and fail when one is.
    QCOMPARE(typeInCell(grid, campo, testo), messaggio.isEmpty());
    ctx.prompter.verifyDone();
    if (!messaggio.isEmpty()) {
        // Refused as typed: the cell keeps its value, and so do the water and the totals.
        QCOMPARE(cell(grid, campo), prima);
        // Water and dry matter keep the ingredient's starting values, so a refused value changes
        // no derived cell.
        QCOMPARE(cell(grid, "ACQUA"), QStringLiteral("87,50"));
        QCOMPARE(cell(grid, "SECCO"), QStringLiteral("12,50"));
    }
    // Whether or not the value was accepted, water is never negative on the line.
    QVERIFY(list->fieldByName(QStringLiteral("ACQUA")).asDecimal() >= db::Decimal(0));
    // Saved without any message: what is stored is the accepted value, or the old one.
    if (list->isEditing())
        ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    const QVariant stored = ctx.otherSees(QStringLiteral("SELECT %1 FROM articoli WHERE id = %2").arg(campo).arg(casi_limiti::Ingrediente));
    // Compares the stored value with salvato: "empty" for NULL, otherwise the value with two
    // decimals.
    QCOMPARE(stored.isNull() ? QStringLiteral("empty") : stored.value<db::Decimal>().toString(2), salvato);
    QVERIFY(ctx.otherSees(QStringLiteral("SELECT acqua FROM articoli WHERE id = %1").arg(casi_limiti::Ingrediente))
                .value<db::Decimal>() >= db::Decimal(0));
}

void TestArticoG::deleteFollowsTheCardRule()
{
    Context ctx;
    // Ingredients the demonstration's own loads and uses leave alone.
    addMovement(1, 4, 3);
    TfrmArticoG *table = ctx.table();
    db::DataSet *list = table->tabArticoli;
    const int count = list->recordCount();

    QVERIFY(list->locate(QStringLiteral("ID"), 4));
    ctx.prompter.expectInfo(QStringLiteral(
        "Impossibile cancellare l'ingrediente \"Latte intero in polvere\", perchè è utilizzato in 3 movimenti!"));
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    // After the refusal, the row count and the current ingredient are unchanged.
    QCOMPARE(list->recordCount(), count);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), qint64(4));

    // Unused: the user confirms, No keeps it.
    const QString question = QStringLiteral("Vuoi cancellare definitivamente l'ingrediente selezionato?");
    QVERIFY(list->locate(QStringLiteral("ID"), 24));
    // false answers the question with No, so the ingredient stays.
    ctx.prompter.expectAsk(question, false);
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), count);
    // The title of the last message asked, checked alongside its text.
    QCOMPARE(ctx.prompter.messages().last().title, QStringLiteral("Conferma cancellazione"));

    ctx.prompter.expectAsk(question, true);
    // Ctrl+Delete in the grid asks the same question as the navigator's Delete; this time the
    // answer is Yes.
    QTest::keyClick(table->grdArticoli->view(), Qt::Key_Delete, Qt::ControlModifier);
    ctx.prompter.verifyDone();
    QCOMPARE(list->recordCount(), count - 1);
    QVERIFY(!list->locate(QStringLiteral("ID"), 24));
    // Deleted and saved at once.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE id = 24")).toInt(), 0);
}

void TestArticoG::filtersAndPendingChanges()
{
    Context ctx;
    // The shared category filter is set before the table opens, so the table starts on category
    // 03, with the preferred box on.
    ctx.frm->FiltroCategoriaIngredienti = QStringLiteral("03");
    TfrmArticoG *table = ctx.table();
    db::DataSet *list = table->tabArticoli;
    QCOMPARE(table->pnlFiltro->category(), QStringLiteral("03"));
    QVERIFY(table->pnlFiltro->preferiti());
    QCOMPARE(list->recordCount(), ctx.ingredientsInDatabase(QStringLiteral(" AND a.categoria = '03'")));

    // The user's choice becomes the shared value; "<Tutti>" lists every category.
    QComboBox *box = table->pnlFiltro->cbCategoria;
    // Items are found by their category code (the item data), not by their description.
    box->setCurrentIndex(box->findData(QStringLiteral("06")));
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QStringLiteral("06"));
    // Category 06 has three ingredients in this database.
    QCOMPARE(list->recordCount(), 3);
    // Index 0 is "<Tutti>". It maps to an empty shared value and lists every category.
    box->setCurrentIndex(0);
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QString());
    const int all = ctx.ingredientsInDatabase();
    QCOMPARE(list->recordCount(), all);

    // Only the preferred ones, while the box is on.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET preferito = 0 WHERE id IN (12, 13)"));
    ctx.frm->sbRefresh->click();
    QCOMPARE(list->recordCount(), all - 2);
    // Unchecking the box also clears the shared UsaIngredientiPreferiti, and the full list comes
    // back.
    table->pnlFiltro->cbPreferiti->setChecked(false);
    QVERIFY(!ctx.frm->UsaIngredientiPreferiti);
    QCOMPARE(list->recordCount(), all);

    // A pending change blocks both boxes, which go back.
    QVERIFY(list->locate(QStringLiteral("ID"), 2));
    QVERIFY(typeInCell(table->grdArticoli, "NOME", QStringLiteral("Latte fresco")));
    // Two messages are expected, one for each box the user tries to change.
    ctx.prompter.expectInfo(Pending);
    ctx.prompter.expectInfo(Pending);
    box->setCurrentIndex(box->findData(QStringLiteral("01")));
    table->pnlFiltro->cbPreferiti->setChecked(true);
    ctx.prompter.verifyDone();
    // Both boxes go back to their previous state and the shared values stay as they were. The
    // typed name is still on the line, and Cancel then discards it.
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(!table->pnlFiltro->cbPreferiti->isChecked());
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QString());
    QVERIFY(!ctx.frm->UsaIngredientiPreferiti);
    QCOMPARE(list->recordCount(), all);
    QCOMPARE(list->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Latte fresco"));
    ctx.frm->sbRollback->click();

    // A category code with an apostrophe is taken as a value.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO categorie (categoria, descrizione, tipo) VALUES ('X''', 'Prova', 'I')"));
    dmGenerale->AggiornaCategorie();
    box->setCurrentIndex(box->findData(QStringLiteral("X'")));
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QStringLiteral("X'"));
    // The dataset stays open with no rows: the quote is taken as part of the code rather than
    // breaking the query.
    QVERIFY(list->active());
    QCOMPARE(list->recordCount(), 0);
    ctx.prompter.verifyDone();
}

void TestArticoG::switchWithTheCardOnTheSameIngredient()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    db::DataSet *list = table->tabArticoli;
    QVERIFY(list->locate(QStringLiteral("ID"), 21));
    const QModelIndex index = table->grdArticoli->indexOf(list->recNo(), QStringLiteral("NOME"));
    // Emits the view's double-click on the name cell, as a user's double-click would.
    emit table->grdArticoli->view()->doubleClicked(index);
    TfrmMDIChild *card = ctx.card();
    QVERIFY(card);
    QCOMPARE(ctx.frm->ActiveChild(), card);
    ctx.prompter.verifyDone();

    // Back from the card (its Grid command) on the ingredient it hands over.
    list->first();
    // ArticoloDaMostrare carries the ingredient between the windows; after use it is reset to 0.
    ctx.frm->ArticoloDaMostrare = 21;
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), qint64(21));
    QCOMPARE(table->grdArticoli->view()->currentIndex().row(), list->recNo());
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    // Still two child windows, the table and the card: switching reuses windows rather than
    // opening new ones.
    QCOMPARE(ctx.childCount(), 2);

    // The table's Grid command hands its ingredient to the card.
    QVERIFY(list->locate(QStringLiteral("ID"), 5));
    ctx.frm->ArticoloDaMostrare = 0;
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), card);
    if (dynamic_cast<TestChild *>(card)) {
        // The stand-in leaves the value for the test to read.
        QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(5));
    } else {
        // A card that reads the value positions itself on ingredient 5 and clears the shared
        // value.
        QCOMPARE(card->MainDataSet->fieldByName(QStringLiteral("ID")).asInteger(), qint64(5));
        QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    }
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), table);

    // An ingredient saved after the table read its list (a new one from the card) is found too.
    ctx.frm->sbGrid->click();
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito) "
                                             "VALUES (900, 'Zenzero', 'KG', '09', 1)"));
    ctx.frm->ArticoloDaMostrare = 900;
    // The menu action reopens the table, which must reread its list to find ingredient 900.
    ctx.frm->Tabellaingredienti1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    QCOMPARE(list->fieldByName(QStringLiteral("NOME")).asString(), QStringLiteral("Zenzero"));
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));

    // Not while a change is pending.
    QVERIFY(typeInCell(table->grdArticoli, "PREZZO", QStringLiteral("3")));
    ctx.prompter.expectInfo(Pending);
    emit table->grdArticoli->view()->doubleClicked(index);
    ctx.prompter.expectInfo(Pending);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ActiveChild(), table);
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestArticoG::printedList()
{
    Context ctx;
    QVERIFY(ctx.table());
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    // The PDF goes to the screenshot folder when one is given, otherwise to the temporary
    // directory.
    const QString pdf = shots.isEmpty() ? dir.filePath(QStringLiteral("lista.pdf"))
                                        : shots + QStringLiteral("/lista_ingredienti.pdf");
    QPageLayout layout;
    QString jobName;
    // The preview of the print menu, printed from it to a file.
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
    // The print menu shown is the main window's pmStampa.
    QMenu *menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, ctx.frm->pmStampa);
    ctx.frm->pmStampaAnteprima->trigger();
    // Triggering an action does not close a menu shown from code, so it is hidden by hand.
    menu->hide();
    ctx.prompter.verifyDone();
    // Landscape A4, with margins of 12,5 mm left and right and 15 mm top and bottom.
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.5, 15, 12.5, 15));
    QCOMPARE(jobName, QStringLiteral("Lista degli ingredienti"));

    const QString text = pdfText(pdf);
    // The header line is the configured company name, then " - P.IVA " and the VAT number.
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    QVERIFY(AppConfig().CompanyName.startsWith(QStringLiteral("Gelateria La Pergola")));
    QVERIFY2(text.contains(company), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Lista degli ingredienti")));
    QVERIFY(text.contains(QStringLiteral("Tuorlo d'uovo")));
    QVERIFY(text.contains(QStringLiteral("Bacche di vaniglia Bourbon")));
    QVERIFY(text.contains(QStringLiteral("Prezzo €")));
    // The footer carries today's date as dd/MM/yyyy and a page count starting with "Pag. 1/".
    QVERIFY(text.contains(QStringLiteral("Stampato il ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    QVERIFY(text.contains(QStringLiteral("Pag. 1/")));
    // Hidden columns, bands and footers are left out.
    QVERIFY(!text.contains(QStringLiteral("Totale")));
    QVERIFY(!text.contains(QStringLiteral("Titolazione")));
    QVERIFY(!text.contains(QStringLiteral("CDATE")));
}

void TestArticoG::printingWithAndWithoutTheDialog()
{
    Context ctx;
    QVERIFY(ctx.table());
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("stampa.pdf"));
    // "Stampa" of the print menu asks for the printer.
    ctx.prompter.expectDialog(QStringLiteral("Stampa"), [&](QDialog *d) {
        auto *dialog = qobject_cast<QPrintDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf);
        return int(QDialog::Accepted);
    });
    QMenu *menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    ctx.frm->pmStampaStampa->trigger();
    menu->hide();
    ctx.prompter.verifyDone();
    QVERIFY(pdfText(pdf).contains(QStringLiteral("Lista degli ingredienti")));

    // The Print button prints at once: no print dialog
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // (here, without a printer, the save dialog of the PDF, cancelled)
        ctx.prompter.expectSaveFileName(QString());
        // An empty name answers the save dialog, cancelling the export.
        ctx.frm->sbPrint->click();
        ctx.prompter.verifyDone();
    }
}

void TestArticoG::screenshot()
{
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    Context ctx;
    TfrmArticoG *table = ctx.table();
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 2));
    // A line without price, shown away from the selection so that its red cell shows.
    table->tabArticoli->edit();
    table->tabArticoli->fieldByName(QStringLiteral("PREZZO")).clear();
    table->tabArticoli->post();
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 10));
    QApplication::processEvents();
    const QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/frmArticoG.png")));
    // Cancel discards the cleared price after the grab.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestArticoG::screenshotsOfTheMends()
{
    Context ctx;
    TfrmArticoG *table = ctx.table();
    ui::DataGrid *grid = table->grdArticoli;
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 13));
    // "SACCAROSIO" on Destrosio refused by Save: the line stays in edit, the cursor on the name.
    QVERIFY(typeInCell(grid, "NOME", QStringLiteral("SACCAROSIO")));
    // The message is expected before the click, since it is shown during Save.
    ctx.prompter.expectInfo(TdmGenerale::MsgNomeDuplicato);
    ctx.frm->sbCommit->click();
    grabTo(ctx.frm.get(), QStringLiteral("mend_frmArticoG_nome_duplicato.png"));
    grabMessage(TdmGenerale::MsgNomeDuplicato, QStringLiteral("mend_msg_nome_duplicato.png"));
    ctx.frm->sbRollback->click();
    // 123456789012 in a percentage refused as typed.
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), casi_limiti::Ingrediente));
    // The message of the third case in casi_limiti::Casi, the one expected for this oversized
    // value.
    const QString big = QString::fromUtf8(casi_limiti::Casi[2].messaggio);
    ctx.prompter.expectInfo(big);
    // typeInCell returns false because the value is refused as typed.
    QVERIFY(!typeInCell(grid, "PROTEINE", QStringLiteral("123456789012")));
    grabTo(ctx.frm.get(), QStringLiteral("mend_frmArticoG_proteine_enormi.png"));
    grabMessage(big, QStringLiteral("mend_msg_proteine_enormi.png"));
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

// QTEST_MAIN creates the application object and runs every private slot of TestArticoG.
QTEST_MAIN(TestArticoG)
#include "tst_articog.moc"
