// The categories window in its two modes on a real demo database: the type filter and the boxes of
// each type, new categories and their type (never none), the balancing and certification rows
// created on the first change, the derived S.L.N.G. range shown whole, the bounds of the balancing
// cells, the allowed states pending like every change and kept across a restart only when saved,
// the read-only categories of the balancing-parameters mode and the pending changes that hold the
// filter.
#include "app/ProgramContext.h"
#include "ingredients/frmCategorie.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGroupBox>
#include <QImage>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// The text the program shows when a pending change blocks a filter change or closing; the prompter
// expects it word for word, so it must stay identical to the program's own message.
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");

// Every test builds its own Context, which starts the program on the demo database with frm as the
// main window; each test ends with prompter.verifyDone() after declaring the messages it expects.
struct Context : ProgramContext {
    Context() : ProgramContext(true) {}
    // The administrator's "Categorie" or the settings' "Parametri bilanciamento".
    TfrmCategorie *open(bool admin)
    {
        (admin ? frm->Categorie1 : frm->Parametribilanciamento1)->trigger();
        // Triggering the action opens the window or brings an existing one forward, which is then
        // found by object name; qobject_cast yields null if that form is not a TfrmCategorie,
        // which callers check with QVERIFY(w).
        return qobject_cast<TfrmCategorie *>(frm->GetMDIForm(QStringLiteral("frmCategorie")));
    }
    // Presses a button of the main window's navigator, as the user does; that navigator works on
    // the main window's current data set, which the first test checks is tabCategorie.
    void click(ui::DBNavigator::Button b) { frm->DBNavigator1->button(b)->click(); }
    // Reads through dmGenerale->ta1, the program's own transaction, so it sees changes not yet
    // saved; otherSees, by contrast, reports a newly allowed state as absent until Save.
    QVariant value(const QString &sql) const { return db::selectValue(dmGenerale->ta1, sql); }
};

// The type is matched against each item's data rather than its text, so "I" picks "Ingredienti";
// the tests pass an empty string to choose no type, after which FiltroTipo() is empty.
void chooseType(TfrmCategorie *w, const QString &tipo) { w->cbTipo->setCurrentIndex(w->cbTipo->findData(tipo)); }

// Reads every record by row index through valueAt, in the data set's own order; the ordering check
// of the first test relies on that order.
QStringList codes(db::DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, ds->fieldByName(QStringLiteral("CATEGORIA")).index()).toString();
    return out;
}

// Types into a grid cell as the user does: the editor opens, takes the text, Enter writes it and
// moves on (from the last column to the next record, which posts this one); the test stays on the
// record.
void typeIntoCell(ui::DataGrid *grid, int record, const QString &field, const QString &text)
{
    // Both the model index and the current cell are set, so the editor opens on the cell the data
    // set's record and field name point to.
    const QModelIndex index = grid->indexOf(record, field);
    grid->setCurrentCell(record, field);
    // Opens an editor only when the cell has none yet, so an editor already open is reused rather
    // than opened twice.
    if (!grid->view()->indexWidget(index))
        grid->view()->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(grid->view()->indexWidget(index));
    // On failure QVERIFY returns from this helper only; the test is already marked failed, and the
    // caller goes on.
    QVERIFY(editor);
    // Selecting everything first makes the typed text replace the cell's value instead of being
    // inserted into it.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the editor writes its text once the key is handled
    db::DataSet *ds = grid->dataSet();
    // Checked in the data set, not the grid, so it proves the text reached the record's field.
    QCOMPARE(ds->valueAt(record, ds->fieldByName(field).index()).toString(), text);
    // Enter opened the next cell's editor: leave it without writing, and go back.
    if (QWidget *next = grid->view()->indexWidget(grid->view()->currentIndex()))
        QTest::keyClick(next, Qt::Key_Escape);
    // Lets the Escape be handled before the record position is checked.
    QApplication::processEvents();
    // When Enter on the last column moved to the next record, this returns to the record, so a
    // second call for another field works on the same row.
    if (ds->recNo() != record)
        ds->setRecNo(record);
}

// Types a value into a balancing cell, replacing what it shows.
void typeIntoSpin(QDoubleSpinBox *cell, const QString &text)
{
    // Focus is given with the reason a mouse click gives; selectAll then makes the typed text
    // replace the shown value. No Enter is pressed, so the row is left in edit.
    cell->setFocus(Qt::MouseFocusReason);
    cell->selectAll();
    QTest::keyClicks(cell, text);
}

// isHidden, unlike isVisible, does not depend on the parents being on screen, so a panel counts as
// shown when it has not been hidden itself.
bool shown(QWidget *w) { return !w->isHidden(); }

// The program closed as the user closes it ("Termina programma"), then started again on the same
// database file, as ProgramContext starts it. False when the program refused to close.
bool closeAndRestart(ProgramContext &ctx)
{
    bool terminated = false;
    // The hook runs only when the main window really ends; the flag tells a refused close, as with
    // pending changes, from a real one.
    ctx.frm->OnTerminate = [&terminated] { terminated = true; };
    ctx.frm->Termina1->trigger();
    if (!terminated)
        return false;
    // The old main window goes first, and deferred deletions are flushed, so none of its child
    // windows outlive it into the new program.
    ctx.frm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The new main window is opened on the same database folder, so only what was committed there
    // can be seen by it.
    ctx.frm = std::make_unique<TfrmMain>(ctx.database.folder());
    ctx.frm->OnTerminate = [] {};
    ctx.frm->show();
    // A window that is never exposed only warns; the restart still goes on.
    if (!QTest::qWaitForWindowExposed(ctx.frm.get()))
        qWarning("main window not exposed");
    ctx.frm->CreateLongLivedWindows();
    // The timer is stopped and its handler called directly, so the start-up work it does happens
    // now and only once.
    ctx.frm->Timer1->stop();
    ctx.frm->Timer1Timer();
    // The administrator's menu must be shown for open(true) to reach the "Categorie" action.
    ctx.frm->ShowAdminMenu();
    return true;
}

// Like codes, but collects the STATO field, to tell which states each of the two state lists
// holds.
QStringList states(db::DataSet *ds)
{
    QStringList out;
    for (int r = 0; r < ds->recordCount(); ++r)
        out << ds->valueAt(r, ds->fieldByName(QStringLiteral("STATO")).index()).toString();
    return out;
}

} // namespace

// Each slot builds a fresh Context; slots with a _data companion run once for every row it adds.
class TestCategorie : public QObject {
    Q_OBJECT
private slots:
    // Runs once after every slot, so the database engine stays up across tests and is ended at the
    // very end.
    void cleanupTestCase() { db::engine::shutdown(); }

    void adminModeOpensOnIngredientCategoriesAndShowsTheBoxesOfEachType();
    void balancingModeChangesOnlyTheRanges();
    void slngRangeFollowsThePostedRow();
    void slngRangeShowsTheWholeSum_data();
    void slngRangeShowsTheWholeSum();
    void balancingCellsStayWithinBounds();
    void parameterRowsAreCreatedForTheCurrentCategory();
    void newCategoryTakesTheFilterType();
    void newCategoryAlwaysHasAType_data();
    void newCategoryAlwaysHasAType();
    void blankCodeIsRefused();
    void pendingChangesHoldTheFilter();
    void allowedStatesMoveBetweenTheLists();
    void allowedStateChangesArePendingAndSurviveARestartOnlyWhenSaved_data();
    void allowedStateChangesArePendingAndSurviveARestartOnlyWhenSaved();
    void stateAllowedTwiceIsRefused();
    void destroyingTheWindowEndsAdministrationMode();
    void screenshots();
    void screenshotsOfTheMends();
};

void TestCategorie::adminModeOpensOnIngredientCategoriesAndShowsTheBoxesOfEachType()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    QVERIFY(w);
    QVERIFY(w->Admin);
    QCOMPARE(w->windowTitle(), QStringLiteral("Categorie ingredienti / ricette"));
    // The main window's navigator and Save act on the category table while the window is active.
    QCOMPARE(ctx.frm->dsCorrente(), w->tabCategorie);
    // Opened by the administrator, the window starts on ingredient categories with the type box
    // enabled.
    QCOMPARE(w->FiltroTipo(), QStringLiteral("I"));
    QCOMPARE(w->cbTipo->currentText(), QStringLiteral("Ingredienti"));
    QVERIFY(w->cbTipo->isEnabled());
    const QStringList ingredients = codes(w->tabCategorie);
    // Ingredient codes come sorted, "00" first; recipe codes such as CRE are left out.
    QCOMPARE(ingredients.first(), QStringLiteral("00"));
    QVERIFY(ingredients.contains(QStringLiteral("30")));
    QVERIFY(!ingredients.contains(QStringLiteral("CRE")));
    QStringList sorted = ingredients;
    sorted.sort();
    QCOMPARE(ingredients, sorted);

    // For each type: which of the three panels is shown, a code that must be listed and one that
    // must not; an empty stranger skips the second check.
    struct Case {
        QString tipo;
        bool cert, bil, stati;
        QString member, stranger;
    };
    const QList<Case> cases = {
        {QStringLiteral("I"), false, false, false, QStringLiteral("01"), QStringLiteral("S01")},
        {QStringLiteral("R"), true, true, false, QStringLiteral("CRE"), QStringLiteral("01")},
        {QStringLiteral("S"), false, false, true, QStringLiteral("S01"), QStringLiteral("CRE")},
        {QString(), false, false, false, QStringLiteral("S01"), QString()},
    };
    for (const Case &c : cases) {
        chooseType(w, c.tipo);
        QCOMPARE(w->FiltroTipo(), c.tipo);
        QCOMPARE(shown(w->pnlCertificazione), c.cert);
        QCOMPARE(shown(w->pnlBilanciamento), c.bil);
        QCOMPARE(shown(w->pnlStati), c.stati);
        QVERIFY(codes(w->tabCategorie).contains(c.member));
        if (!c.stranger.isEmpty())
            QVERIFY(!codes(w->tabCategorie).contains(c.stranger));
    }
    // No type chosen: every category that has a type.
    QCOMPARE(w->tabCategorie->recordCount(), ctx.value(QStringLiteral("SELECT COUNT(*) FROM categorie")).toInt());
    ctx.prompter.verifyDone();
}

void TestCategorie::balancingModeChangesOnlyTheRanges()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(false);
    QVERIFY(w);
    QVERIFY(!w->Admin);
    // Balancing mode is fixed to recipe categories: the combo holds one item and is disabled.
    QCOMPARE(w->FiltroTipo(), QStringLiteral("R"));
    QCOMPARE(w->cbTipo->count(), 1);
    QVERIFY(!w->cbTipo->isEnabled());
    QVERIFY(shown(w->pnlCertificazione) && shown(w->pnlBilanciamento) && !shown(w->pnlStati));
    QVERIFY(w->grdCategorie->isReadOnly());
    for (ui::DBEdit *e : w->editCertificazione)
        QVERIFY(!e->isEnabled());
    const int categories = w->tabCategorie->recordCount();

    // No category can be added, changed or deleted; no certification value changed.
    ctx.click(ui::DBNavigator::Insert);
    ctx.click(ui::DBNavigator::Delete);
    QTest::keyClick(w->grdCategorie->view(), Qt::Key_Delete, Qt::ControlModifier);
    QVERIFY(!w->tabCategorie->isEditing());
    QCOMPARE(w->tabCategorie->recordCount(), categories);
    // userAction is expected to report false for both tables: editing a category or its
    // certification values is refused in this mode.
    QVERIFY(!ui::userAction([&] { w->tabCategorie->edit(); }));
    QVERIFY(!ui::userAction([&] { w->tabParametriCat->edit(); }));
    // Save stays disabled, so none of the attempts above left anything pending.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());

    // Every minimum and maximum can be changed and saved through the main window's Save.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("SOR")));
    // Decimals are typed with a comma, as the spin boxes show them; the database returns the same
    // value with a dot, "24.50".
    typeIntoSpin(w->spin(QStringLiteral("MIN_ZUCCHERI")), QStringLiteral("24,5"));
    w->spin(QStringLiteral("MAX_SECCO"))->setFocus();
    // One Up step on MAX_SECCO; the saved 35.10 is the read value plus that single step.
    QTest::keyClick(w->spin(QStringLiteral("MAX_SECCO")), Qt::Key_Up);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // Save commits the balancing row and disables itself again.
    ctx.frm->sbCommit->click();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT min_zuccheri FROM parametri_bil WHERE categoria = 'SOR'")).value<db::Decimal>().toString(2),
             QStringLiteral("24.50"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT max_secco FROM parametri_bil WHERE categoria = 'SOR'")).value<db::Decimal>().toString(2),
             QStringLiteral("35.10"));
    ctx.prompter.verifyDone();
}

void TestCategorie::slngRangeFollowsThePostedRow()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("R"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    // As read: 3 + 4.5 and 4.5 + 6.5.
    QCOMPARE(w->spin(QStringLiteral("MIN_SLNG"))->text(), QStringLiteral("7,5"));
    QCOMPARE(w->spin(QStringLiteral("MAX_SLNG"))->text(), QStringLiteral("11,0"));
    // New minima 3.5 and 5 give a minimum of 3.5 + 5 = 8.5 once the row is posted; the maxima are
    // untouched.
    typeIntoSpin(w->spin(QStringLiteral("MIN_PROTEINE")), QStringLiteral("3,5"));
    typeIntoSpin(w->spin(QStringLiteral("MIN_LATTOSIO")), QStringLiteral("5"));
    // Not on each keystroke: the row is still in edit.
    QCOMPARE(w->spin(QStringLiteral("MIN_SLNG"))->text(), QStringLiteral("7,5"));
    // Posting is what recomputes the derived range; the field and the spin box then both show it.
    w->tabParametriBil->post();
    // fromRaw(85000) stands for 8.5, the raw value being the number times 10000.
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MIN_SLNG")).asDecimal(), db::Decimal::fromRaw(85000));
    QCOMPARE(w->spin(QStringLiteral("MIN_SLNG"))->text(), QStringLiteral("8,5"));
    // The maximum stays 4.5 + 6.5 = 11.0, as only minima changed.
    QCOMPARE(w->spin(QStringLiteral("MAX_SLNG"))->text(), QStringLiteral("11,0"));
    ctx.prompter.verifyDone();
}

void TestCategorie::slngRangeShowsTheWholeSum_data()
{
    QTest::addColumn<QString>("proteine");
    QTest::addColumn<QString>("lattosio");
    QTest::addColumn<QString>("slng");
    // Sums above 100 (110, 200), one with decimals (99.9 + 0.2 = 100.1) and one exactly at 100.
    QTest::newRow("60 + 50") << QStringLiteral("60") << QStringLiteral("50") << QStringLiteral("110,0");
    QTest::newRow("100 + 100") << QStringLiteral("100") << QStringLiteral("100") << QStringLiteral("200,0");
    QTest::newRow("99,9 + 0,2") << QStringLiteral("99,9") << QStringLiteral("0,2") << QStringLiteral("100,1");
    QTest::newRow("40 + 60") << QStringLiteral("40") << QStringLiteral("60") << QStringLiteral("100,0");
}

void TestCategorie::slngRangeShowsTheWholeSum()
{
    QFETCH(QString, proteine);
    QFETCH(QString, lattosio);
    QFETCH(QString, slng);
    Context ctx;
    TfrmCategorie *w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    // The same pair is typed into both the MIN_ and MAX_ rows, so both derived cells must show the
    // same sum.
    for (const QString row : {QStringLiteral("MIN_"), QStringLiteral("MAX_")}) {
        typeIntoSpin(w->spin(row + QStringLiteral("PROTEINE")), proteine);
        typeIntoSpin(w->spin(row + QStringLiteral("LATTOSIO")), lattosio);
    }
    // Save posts the row, which recomputes the derived cells before they are read.
    ctx.frm->sbCommit->click();
    // The derived value as computed, not capped at the 100 of the cells it is made of.
    for (const QString row : {QStringLiteral("MIN_"), QStringLiteral("MAX_")})
        QCOMPARE(w->spin(row + QStringLiteral("SLNG"))->text(), slng);
    // The stored field must equal the shown text; parse reads the same comma-separated text, and
    // its result is dereferenced.
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MAX_SLNG")).asDecimal(), *db::Decimal::parse(slng));
    ctx.prompter.verifyDone();
}

void TestCategorie::balancingCellsStayWithinBounds()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("SEM")));
    QDoubleSpinBox *max = w->spin(QStringLiteral("MAX_SECCO"));
    // Typing "150" into a cell bounded at 100 keeps only "15": the last digit would exceed the
    // maximum and is not taken.
    typeIntoSpin(max, QStringLiteral("150"));
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MAX_SECCO")).asDecimal(), db::Decimal(15));
    max->setValue(99.8);
    max->setFocus();
    // From 99.8, PageUp would pass 100, so the value stops at 100 exactly.
    QTest::keyClick(max, Qt::Key_PageUp);   // the large step, clamped at 100
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MAX_SECCO")).asDecimal(), db::Decimal(100));
    // The keys change the cell only; the current category stays SEM.
    QCOMPARE(w->tabCategorie->fieldByName(QStringLiteral("CATEGORIA")).asString(), QStringLiteral("SEM"));
    QDoubleSpinBox *min = w->spin(QStringLiteral("MIN_GRASSI"));
    // Typing "-5" and then setValue(-3) both meet the lower bound of 0, so the cell reads 0 and
    // the field is never negative.
    typeIntoSpin(min, QStringLiteral("-5"));
    min->setValue(-3);
    QCOMPARE(min->value(), 0.0);
    QVERIFY(w->tabParametriBil->fieldByName(QStringLiteral("MIN_GRASSI")).asDecimal() >= db::Decimal(0));
    // Saving stores the clamped values: 100.00 and 0.00.
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT max_secco FROM parametri_bil WHERE categoria = 'SEM'")).value<db::Decimal>().toString(2),
             QStringLiteral("100.00"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT min_grassi FROM parametri_bil WHERE categoria = 'SEM'")).value<db::Decimal>().toString(2),
             QStringLiteral("0.00"));
    ctx.prompter.verifyDone();
}

void TestCategorie::parameterRowsAreCreatedForTheCurrentCategory()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("R"));
    // A recipe category without any parameters.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO categorie (categoria, descrizione, tipo) VALUES ('YOG', 'Yogurt', 'R')"));
    ctx.frm->sbRefresh->click();
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("YOG")));
    // YOG has no balancing row and no certification row, and the spin boxes show empty text rather
    // than zero.
    QVERIFY(w->tabParametriBil->isEmpty());
    QVERIFY(w->tabParametriCat->isEmpty());
    QVERIFY(w->spin(QStringLiteral("MIN_ZUCCHERI"))->text().isEmpty());

    w->spin(QStringLiteral("MAX_GRASSI"))->setFocus();
    // Up on an empty cell creates the balancing row with one step, 0.10, in MAX_GRASSI.
    QTest::keyClick(w->spin(QStringLiteral("MAX_GRASSI")), Qt::Key_Up);
    // Index 4 of editCertificazione is used as the FRUTTA box, whose value is checked in
    // parametri_cat below.
    ui::DBEdit *frutta = w->editCertificazione[4];
    frutta->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(frutta, QStringLiteral("12,5"));
    // commit writes the box's text into its field, which creates the certification row and enables
    // Save.
    frutta->commit();
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT max_grassi FROM parametri_bil WHERE categoria = 'YOG'")).value<db::Decimal>().toString(2),
             QStringLiteral("0.10"));
    // Only the changed cell gets a value; the other balancing columns of the new row stay NULL,
    // not zero.
    QVERIFY(ctx.otherSees(QStringLiteral("SELECT min_zuccheri FROM parametri_bil WHERE categoria = 'YOG'")).isNull());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT frutta FROM parametri_cat WHERE categoria = 'YOG'")).value<db::Decimal>().toString(2),
             QStringLiteral("12.50"));
    // Shown as a percentage once the box is left.
    w->editCertificazione[0]->setFocus(Qt::MouseFocusReason);
    QCOMPARE(frutta->text(), QStringLiteral("12,50%"));
    ctx.prompter.verifyDone();
}

void TestCategorie::newCategoryTakesTheFilterType()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    // With the state filter on, a new category is stored with type S without the user choosing
    // one.
    chooseType(w, QStringLiteral("S"));
    ctx.click(ui::DBNavigator::Insert);
    QCOMPARE(w->tabCategorie->state(), db::DataSetState::Insert);
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("CATEGORIA"), QStringLiteral("S09"));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Canditi"));
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT tipo FROM categorie WHERE categoria = 'S09'")).toString(),
             QStringLiteral("S"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT descrizione FROM categorie WHERE categoria = 'S09'")).toString(),
             QStringLiteral("Canditi"));

    // A new ingredient category reaches the shared ingredient lists at once.
    chooseType(w, QStringLiteral("I"));
    ctx.click(ui::DBNavigator::Insert);
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("CATEGORIA"), QStringLiteral("40"));
    // Posting alone, before Save, already updates the shared ingredient lists, but not the recipe
    // list.
    w->tabCategorie->post();
    QVERIFY(dmGenerale->qCatIngr->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(dmGenerale->qCatIngrF->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(!dmGenerale->qCatRic->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    ctx.frm->sbCommit->click();

    // Deleted through the navigator: confirmed, committed at once, gone from the shared lists.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    ctx.prompter.expectAsk(QStringLiteral("Confermi la cancellazione?"), true);
    // After the confirmation the delete is committed at once: Save stays disabled, and another
    // connection no longer sees the row.
    ctx.click(ui::DBNavigator::Delete);
    QVERIFY(!dmGenerale->qCatIngr->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = '40'")).toInt(), 0);

    // A category still used by articles: the database refuses, nothing is deleted.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("01")));
    ctx.prompter.expectAsk(QStringLiteral("Confermi la cancellazione?"), true);
    // Category 01 is still used by articles; the error names the foreign key, and the prompter
    // expects both messages in order.
    ctx.prompter.expectError(QStringLiteral("FK_ARTICOLI_CATEGORIA"));
    ctx.click(ui::DBNavigator::Delete);
    QVERIFY(codes(w->tabCategorie).contains(QStringLiteral("01")));
    // Counted through the program's own transaction: the refused delete left the row in place.
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = '01'")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestCategorie::newCategoryAlwaysHasAType_data()
{
    QTest::addColumn<QString>("filtro");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<QString>("lista");   // the shared picker that offers it
    // With no type chosen, a new category takes the type TipoInVigore() reports, "I", and appears
    // in the ingredient picker.
    QTest::newRow("no type chosen: the administration's type") << QString() << QStringLiteral("I") << QStringLiteral("qCatIngr");
    QTest::newRow("ingredients") << QStringLiteral("I") << QStringLiteral("I") << QStringLiteral("qCatIngr");
    QTest::newRow("recipes") << QStringLiteral("R") << QStringLiteral("R") << QStringLiteral("qCatRic");
    QTest::newRow("states") << QStringLiteral("S") << QStringLiteral("S") << QStringLiteral("qCatStato");
}

void TestCategorie::newCategoryAlwaysHasAType()
{
    QFETCH(QString, filtro);
    QFETCH(QString, tipo);
    QFETCH(QString, lista);
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, filtro);
    QCOMPARE(w->FiltroTipo(), filtro);
    QCOMPARE(w->TipoInVigore(), tipo);
    // Down on the last line of the grid appends the new category at the end.
    w->tabCategorie->last();
    const int count = w->tabCategorie->recordCount();
    QTest::keyClick(w->grdCategorie->view(), Qt::Key_Down);
    QCOMPARE(w->tabCategorie->state(), db::DataSetState::Insert);
    QCOMPARE(w->tabCategorie->recNo(), count);
    // A record being inserted already counts as pending, so Save is enabled before anything is
    // typed.
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("CATEGORIA"), QStringLiteral("ZZ"));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Nuova"));
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT tipo FROM categorie WHERE categoria = 'ZZ'")).toString(), tipo);
    // Read again, it is still here, and the pickers of its type offer it: it can be changed and
    // deleted.
    ctx.frm->sbRefresh->click();
    QVERIFY(codes(w->tabCategorie).contains(QStringLiteral("ZZ")));
    ctx.frm->sbRefresh->click();
    // The data row names the picker by name; anything other than the two ingredient or recipe
    // names means qCatStato.
    db::DataSet *picker = lista == QLatin1String("qCatIngr")  ? dmGenerale->qCatIngr
                          : lista == QLatin1String("qCatRic") ? dmGenerale->qCatRic
                                                              : dmGenerale->qCatStato;
    // On failure the picker's name is printed with the message.
    QVERIFY2(codes(picker).contains(QStringLiteral("ZZ")), qPrintable(lista));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("ZZ")));
    ctx.prompter.expectAsk(QStringLiteral("Confermi la cancellazione?"), true);
    // Deleting confirms and removes it, proving the new category is deletable like any other.
    ctx.click(ui::DBNavigator::Delete);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = 'ZZ'")).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestCategorie::blankCodeIsRefused()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    ctx.click(ui::DBNavigator::Insert);
    // Refused when Enter leaves the record, and again by Save.
    ctx.prompter.expectInfo(QStringLiteral("Attenzione! Questo campo è obbligatorio!"));
    // The row has a description but no code: leaving it with Enter shows the message once, Save
    // shows it again.
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Senza codice"));
    ctx.prompter.expectInfo(QStringLiteral("Attenzione! Questo campo è obbligatorio!"));
    ctx.frm->sbCommit->click();
    // After both refusals the record is still being inserted and Save is still enabled.
    QCOMPARE(w->tabCategorie->state(), db::DataSetState::Insert);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // Cancel discards the insert, so the database never holds the row.
    ctx.frm->sbRollback->click();
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE descrizione = 'Senza codice'")).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestCategorie::pendingChangesHoldTheFilter()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("02")));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Uova"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // The open count shows below that the table was not reopened by the refused filter change.
    const int openings = w->tabCategorie->openCount();
    ctx.prompter.expectInfo(Pending);
    // A type change while the description edit is pending is refused with the message, and the
    // combo returns to "I".
    chooseType(w, QStringLiteral("R"));
    QCOMPARE(w->FiltroTipo(), QStringLiteral("I"));
    QCOMPARE(w->cbTipo->currentData().toString(), QStringLiteral("I"));
    QVERIFY(!shown(w->pnlBilanciamento));
    QCOMPARE(w->tabCategorie->openCount(), openings);
    // The pending description is still in the record, ready to be saved or cancelled.
    QCOMPARE(w->tabCategorie->fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Uova"));
    ctx.prompter.verifyDone();
}

void TestCategorie::allowedStatesMoveBetweenTheLists()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S02")));
    // LIQ starts among the available states of S02, not among the allowed ones.
    QVERIFY(!w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    const int allowed = w->tabStatiCat->recordCount();
    // "<<" moves the selected available state into the allowed list: one more allowed record, and
    // it leaves the available list.
    w->btnAggiungi->click();
    QCOMPARE(w->tabStatiCat->recordCount(), allowed + 1);
    QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    // The allowed grid shows the state's description, not only its code.
    QCOMPARE(w->grdStatiCat->cellText(w->tabStatiCat->recNo(), QStringLiteral("DESC_IT")), QStringLiteral("Liquido"));
    QVERIFY(!w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    // Written in the transaction and pending, like every change, until Save or Cancel.
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    QVERIFY(ctx.frm->sbRollback->isEnabled());
    // The row is written in the program's transaction: counted there it is present, by another
    // connection it is not yet.
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'LIQ'")).toInt(), 1);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'LIQ'")).toInt(), 0);

    QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    // "X" removes the current allowed state; it goes back to the available list and its row is
    // deleted in the transaction at once.
    w->btnRimuovi->click();
    QVERIFY(!w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'FRE'")).toInt(), 0);
    // Saving commits both moves, which another connection then sees.
    ctx.frm->sbCommit->click();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'LIQ'")).toInt(), 1);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'FRE'")).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestCategorie::allowedStateChangesArePendingAndSurviveARestartOnlyWhenSaved_data()
{
    // Four runs: add or remove, each followed by Save or Cancel.
    QTest::addColumn<bool>("aggiungi");   // "<<" adds LIQ; "X" removes FRE
    QTest::addColumn<bool>("salva");      // Save, or Cancel
    QTest::newRow("<< then Save") << true << true;
    QTest::newRow("<< then Cancel") << true << false;
    QTest::newRow("X then Save") << false << true;
    QTest::newRow("X then Cancel") << false << false;
}

void TestCategorie::allowedStateChangesArePendingAndSurviveARestartOnlyWhenSaved()
{
    QFETCH(bool, aggiungi);
    QFETCH(bool, salva);
    Context ctx;
    const QString stato = aggiungi ? QStringLiteral("LIQ") : QStringLiteral("FRE");
    const QString stored =
        QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = '%1'").arg(stato);
    // In the demo data LIQ is not allowed for S02 and FRE is.
    const int before = aggiungi ? 0 : 1;
    QCOMPARE(ctx.otherSees(stored).toInt(), before);

    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S02")));
    if (aggiungi) {
        QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), stato));
        w->btnAggiungi->click();
    } else {
        QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), stato));
        w->btnRimuovi->click();
    }
    // Shown moved at once, and pending.
    QCOMPARE(states(w->tabStatiCat).contains(stato), aggiungi);
    QCOMPARE(states(w->qStatiDisp).contains(stato), !aggiungi);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    QVERIFY(ctx.frm->sbRollback->isEnabled());
    QVERIFY(dmGenerale->PendingChanges);

    // The program does not close over it without a word.
    ctx.prompter.expectInfo(Pending);
    // Closing is refused while the move is pending, so the helper reports false and the window is
    // still the only child.
    QVERIFY(!closeAndRestart(ctx));
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.childCount(), 1);

    (salva ? ctx.frm->sbCommit : ctx.frm->sbRollback)->click();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    // Present after Save for an addition, after Cancel for a removal: add+Save and remove+Cancel
    // give present, the other two give absent.
    const bool present = salva ? aggiungi : !aggiungi;
    QCOMPARE(states(w->tabStatiCat).contains(stato), present);
    QCOMPARE(states(w->qStatiDisp).contains(stato), !present);

    // Closed and started again on the same database file: what was saved is there, what was
    // cancelled is not.
    QVERIFY(closeAndRestart(ctx));
    // Checked from outside the program first, then in the reopened window, which is a new object
    // after the restart.
    QCOMPARE(ctx.otherSees(stored).toInt(), present ? 1 : 0);
    w = ctx.open(true);
    QVERIFY(w);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S02")));
    QCOMPARE(states(w->tabStatiCat).contains(stato), present);
    QCOMPARE(states(w->qStatiDisp).contains(stato), !present);
    ctx.prompter.verifyDone();
}

void TestCategorie::stateAllowedTwiceIsRefused()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S03")));
    // With another change pending the state is added, and both lists show it at once.
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Frutta"));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("SCI")));
    w->btnAggiungi->click();
    QVERIFY(!w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("SCI")));
    QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("SCI")));
    // A list older than the database (the pair written meanwhile by another way): refused.
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("SEC")));
    // Written straight into the transaction, so the available list, read before, still offers SEC.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO stati_cat (categoria, stato) VALUES ('S03', 'SEC')"));
    // The message names the state and the category by their descriptions, the category's being the
    // one just typed.
    ctx.prompter.expectInfo(QStringLiteral("Lo stato Secco è già tra quelli consentiti per la categoria Frutta"));
    w->btnAggiungi->click();
    // The refusal leaves SCI as it was and SEC stored once only.
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S03' AND stato = 'SCI'")).toInt(), 1);
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S03' AND stato = 'SEC'")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestCategorie::destroyingTheWindowEndsAdministrationMode()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    // The main window records that the categories window is open in administration mode.
    QVERIFY(ctx.frm->CategorieAdmin);
    // "Parametri bilanciamento" brings the same window forward, still in administration mode.
    QCOMPARE(ctx.open(false), w);
    QVERIFY(w->Admin);
    QCOMPARE(ctx.childCount(), 1);
    // Exit closes the window; flushing deferred deletions destroys it now, which clears the flag.
    ctx.frm->sbExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ctx.frm->GetMDIForm(QStringLiteral("frmCategorie")));
    QVERIFY(!ctx.frm->CategorieAdmin);
    TfrmCategorie *again = ctx.open(false);
    QVERIFY(again);
    // Opened again from the balancing menu, the window is in balancing mode.
    QVERIFY(!again->Admin);
    ctx.prompter.verifyDone();
}

void TestCategorie::screenshots()
{
    Context ctx;
    // Without the variable the images are still grabbed, but none is saved.
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S01")));
    QApplication::processEvents();
    QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/frmCategorie_admin_stati.png")));
    chooseType(w, QStringLiteral("I"));
    QApplication::processEvents();
    if (!dir.isEmpty())
        QVERIFY(ctx.frm->grab().toImage().save(dir + QStringLiteral("/frmCategorie_admin.png")));
    // The admin window is closed first, otherwise the balancing menu would only bring it forward.
    ctx.frm->sbExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    QApplication::processEvents();
    if (!dir.isEmpty())
        QVERIFY(ctx.frm->grab().toImage().save(dir + QStringLiteral("/frmCategorie_bilanciamento.png")));
    ctx.prompter.verifyDone();
}

void TestCategorie::screenshotsOfTheMends()
{
    Context ctx;
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    // A failing QVERIFY inside this lambda returns from the lambda only; the slot goes on to its
    // next steps.
    const auto grab = [&](const QString &name) {
        QApplication::processEvents();
        const QImage image = ctx.frm->grab().toImage();
        QVERIFY(!image.isNull());
        if (!dir.isEmpty())
            QVERIFY(image.save(dir + QLatin1Char('/') + name));
    };
    // S.L.N.G. 60 + 50 shows 110,0.
    TfrmCategorie *w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    typeIntoSpin(w->spin(QStringLiteral("MAX_PROTEINE")), QStringLiteral("60"));
    typeIntoSpin(w->spin(QStringLiteral("MAX_LATTOSIO")), QStringLiteral("50"));
    // Saving posts the row, so the grab shows the derived 110,0 beside the cells it is made of.
    ctx.frm->sbCommit->click();
    grab(QStringLiteral("mend_frmCategorie_slng_110.png"));
    // Closed before reopening in administration mode, since an open balancing window would be
    // brought forward instead.
    ctx.frm->sbExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // A state allowed with "<<": on the left at once, Save and Cancel enabled.
    w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S02")));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    w->btnAggiungi->click();
    grab(QStringLiteral("mend_frmCategorie_stato_in_sospeso.png"));
    // Cancel clears the pending state, so the filter change below is not refused.
    ctx.frm->sbRollback->click();
    // A new category with no type chosen: it takes "Ingredienti".
    chooseType(w, QString());
    ctx.click(ui::DBNavigator::Insert);
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("CATEGORIA"), QStringLiteral("ZZ"));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Nuova senza filtro"));
    ctx.frm->sbCommit->click();
    // The new category took type I, so it is listed under the ingredient filter.
    chooseType(w, QStringLiteral("I"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("ZZ")));
    grab(QStringLiteral("mend_frmCategorie_nuova_senza_filtro.png"));
    ctx.prompter.verifyDone();
}

// Creates the QApplication the widgets need and runs every private slot in declaration order.
QTEST_MAIN(TestCategorie)
#include "tst_categorie.moc"
