// The categories window in its two modes on a real demo database: the type filter and the boxes of
// each type, new categories and their type, the balancing and certification rows created on the
// first change, the derived S.L.N.G. range, the bounds of the balancing cells, the allowed states,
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

const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");

struct Context : ProgramContext {
    Context() : ProgramContext(true) {}
    // The administrator's "Categorie" or the settings' "Parametri bilanciamento".
    TfrmCategorie *open(bool admin)
    {
        (admin ? frm->Categorie1 : frm->Parametribilanciamento1)->trigger();
        return qobject_cast<TfrmCategorie *>(frm->GetMDIForm(QStringLiteral("frmCategorie")));
    }
    void click(ui::DBNavigator::Button b) { frm->DBNavigator1->button(b)->click(); }
    QVariant value(const QString &sql) const { return db::selectValue(dmGenerale->ta1, sql); }
};

void chooseType(TfrmCategorie *w, const QString &tipo) { w->cbTipo->setCurrentIndex(w->cbTipo->findData(tipo)); }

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
    const QModelIndex index = grid->indexOf(record, field);
    grid->setCurrentCell(record, field);
    if (!grid->view()->indexWidget(index))
        grid->view()->edit(index);
    auto *editor = qobject_cast<QLineEdit *>(grid->view()->indexWidget(index));
    QVERIFY(editor);
    editor->selectAll();
    QTest::keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Return);
    QApplication::processEvents();   // the editor writes its text once the key is handled
    db::DataSet *ds = grid->dataSet();
    QCOMPARE(ds->valueAt(record, ds->fieldByName(field).index()).toString(), text);
    // Enter opened the next cell's editor: leave it without writing, and go back.
    if (QWidget *next = grid->view()->indexWidget(grid->view()->currentIndex()))
        QTest::keyClick(next, Qt::Key_Escape);
    QApplication::processEvents();
    if (ds->recNo() != record)
        ds->setRecNo(record);
}

// Types a value into a balancing cell, replacing what it shows.
void typeIntoSpin(QDoubleSpinBox *cell, const QString &text)
{
    cell->setFocus(Qt::MouseFocusReason);
    cell->selectAll();
    QTest::keyClicks(cell, text);
}

bool shown(QWidget *w) { return !w->isHidden(); }

} // namespace

class TestCategorie : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void adminModeOpensOnIngredientCategoriesAndShowsTheBoxesOfEachType();
    void balancingModeChangesOnlyTheRanges();
    void slngRangeFollowsThePostedRow();
    void balancingCellsStayWithinBounds();
    void parameterRowsAreCreatedForTheCurrentCategory();
    void newCategoryTakesTheFilterType();
    void categoryWithoutTypeLeavesEveryList();
    void blankCodeIsRefused();
    void pendingChangesHoldTheFilter();
    void allowedStatesMoveBetweenTheLists();
    void stateAllowedTwiceIsRefused();
    void destroyingTheWindowEndsAdministrationMode();
    void screenshots();
};

void TestCategorie::adminModeOpensOnIngredientCategoriesAndShowsTheBoxesOfEachType()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    QVERIFY(w);
    QVERIFY(w->Admin);
    QCOMPARE(w->windowTitle(), QStringLiteral("Categorie ingredienti / ricette"));
    QCOMPARE(ctx.frm->dsCorrente(), w->tabCategorie);
    QCOMPARE(w->FiltroTipo(), QStringLiteral("I"));
    QCOMPARE(w->cbTipo->currentText(), QStringLiteral("Ingredienti"));
    QVERIFY(w->cbTipo->isEnabled());
    const QStringList ingredients = codes(w->tabCategorie);
    QCOMPARE(ingredients.first(), QStringLiteral("00"));
    QVERIFY(ingredients.contains(QStringLiteral("30")));
    QVERIFY(!ingredients.contains(QStringLiteral("CRE")));
    QStringList sorted = ingredients;
    sorted.sort();
    QCOMPARE(ingredients, sorted);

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
    QVERIFY(!ui::userAction([&] { w->tabCategorie->edit(); }));
    QVERIFY(!ui::userAction([&] { w->tabParametriCat->edit(); }));
    QVERIFY(!ctx.frm->sbCommit->isEnabled());

    // Every minimum and maximum can be changed and saved through the main window's Save.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("SOR")));
    typeIntoSpin(w->spin(QStringLiteral("MIN_ZUCCHERI")), QStringLiteral("24,5"));
    w->spin(QStringLiteral("MAX_SECCO"))->setFocus();
    QTest::keyClick(w->spin(QStringLiteral("MAX_SECCO")), Qt::Key_Up);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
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
    typeIntoSpin(w->spin(QStringLiteral("MIN_PROTEINE")), QStringLiteral("3,5"));
    typeIntoSpin(w->spin(QStringLiteral("MIN_LATTOSIO")), QStringLiteral("5"));
    // Not on each keystroke: the row is still in edit.
    QCOMPARE(w->spin(QStringLiteral("MIN_SLNG"))->text(), QStringLiteral("7,5"));
    w->tabParametriBil->post();
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MIN_SLNG")).asDecimal(), db::Decimal::fromRaw(85000));
    QCOMPARE(w->spin(QStringLiteral("MIN_SLNG"))->text(), QStringLiteral("8,5"));
    QCOMPARE(w->spin(QStringLiteral("MAX_SLNG"))->text(), QStringLiteral("11,0"));
    ctx.prompter.verifyDone();
}

void TestCategorie::balancingCellsStayWithinBounds()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("SEM")));
    QDoubleSpinBox *max = w->spin(QStringLiteral("MAX_SECCO"));
    typeIntoSpin(max, QStringLiteral("150"));
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MAX_SECCO")).asDecimal(), db::Decimal(15));
    max->setValue(99.8);
    max->setFocus();
    QTest::keyClick(max, Qt::Key_PageUp);   // the large step, clamped at 100
    QCOMPARE(w->tabParametriBil->fieldByName(QStringLiteral("MAX_SECCO")).asDecimal(), db::Decimal(100));
    QCOMPARE(w->tabCategorie->fieldByName(QStringLiteral("CATEGORIA")).asString(), QStringLiteral("SEM"));
    QDoubleSpinBox *min = w->spin(QStringLiteral("MIN_GRASSI"));
    typeIntoSpin(min, QStringLiteral("-5"));
    min->setValue(-3);
    QCOMPARE(min->value(), 0.0);
    QVERIFY(w->tabParametriBil->fieldByName(QStringLiteral("MIN_GRASSI")).asDecimal() >= db::Decimal(0));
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
    QVERIFY(w->tabParametriBil->isEmpty());
    QVERIFY(w->tabParametriCat->isEmpty());
    QVERIFY(w->spin(QStringLiteral("MIN_ZUCCHERI"))->text().isEmpty());

    w->spin(QStringLiteral("MAX_GRASSI"))->setFocus();
    QTest::keyClick(w->spin(QStringLiteral("MAX_GRASSI")), Qt::Key_Up);
    ui::DBEdit *frutta = w->editCertificazione[4];
    frutta->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(frutta, QStringLiteral("12,5"));
    frutta->commit();
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    ctx.frm->sbCommit->click();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT max_grassi FROM parametri_bil WHERE categoria = 'YOG'")).value<db::Decimal>().toString(2),
             QStringLiteral("0.10"));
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
    w->tabCategorie->post();
    QVERIFY(dmGenerale->qCatIngr->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(dmGenerale->qCatIngrF->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(!dmGenerale->qCatRic->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    ctx.frm->sbCommit->click();

    // Deleted through the navigator: confirmed, committed at once, gone from the shared lists.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    ctx.prompter.expectAsk(QStringLiteral("Confermi la cancellazione?"), true);
    ctx.click(ui::DBNavigator::Delete);
    QVERIFY(!dmGenerale->qCatIngr->locate(QStringLiteral("CATEGORIA"), QStringLiteral("40")));
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = '40'")).toInt(), 0);

    // A category still used by articles: the database refuses, nothing is deleted.
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("01")));
    ctx.prompter.expectAsk(QStringLiteral("Confermi la cancellazione?"), true);
    ctx.prompter.expectError(QStringLiteral("FK_ARTICOLI_CATEGORIA"));
    ctx.click(ui::DBNavigator::Delete);
    QVERIFY(codes(w->tabCategorie).contains(QStringLiteral("01")));
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = '01'")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestCategorie::categoryWithoutTypeLeavesEveryList()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QString());
    // Down on the last line of the grid appends the new category at the end.
    w->tabCategorie->last();
    const int count = w->tabCategorie->recordCount();
    QTest::keyClick(w->grdCategorie->view(), Qt::Key_Down);
    QCOMPARE(w->tabCategorie->state(), db::DataSetState::Insert);
    QCOMPARE(w->tabCategorie->recNo(), count);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("CATEGORIA"), QStringLiteral("ZZ"));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Senza tipo"));
    ctx.frm->sbCommit->click();
    QVERIFY(ctx.otherSees(QStringLiteral("SELECT tipo FROM categorie WHERE categoria = 'ZZ'")).isNull());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM categorie WHERE categoria = 'ZZ'")).toInt(), 1);
    // Still shown until the list is read again; then neither here nor in any shared list.
    ctx.frm->sbRefresh->click();
    QVERIFY(!codes(w->tabCategorie).contains(QStringLiteral("ZZ")));
    for (db::DataSet *list : {dmGenerale->qCatIngr, dmGenerale->qCatRic, dmGenerale->qCatStato, dmGenerale->qCatIngrF,
                              dmGenerale->qCatRicF})
        QVERIFY2(!codes(list).contains(QStringLiteral("ZZ")), qPrintable(list->name()));
    ctx.prompter.verifyDone();
}

void TestCategorie::blankCodeIsRefused()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    ctx.click(ui::DBNavigator::Insert);
    // Refused when Enter leaves the record, and again by Save.
    ctx.prompter.expectInfo(QStringLiteral("Attenzione! Questo campo è obbligatorio!"));
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Senza codice"));
    ctx.prompter.expectInfo(QStringLiteral("Attenzione! Questo campo è obbligatorio!"));
    ctx.frm->sbCommit->click();
    QCOMPARE(w->tabCategorie->state(), db::DataSetState::Insert);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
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
    const int openings = w->tabCategorie->openCount();
    ctx.prompter.expectInfo(Pending);
    chooseType(w, QStringLiteral("R"));
    QCOMPARE(w->FiltroTipo(), QStringLiteral("I"));
    QCOMPARE(w->cbTipo->currentData().toString(), QStringLiteral("I"));
    QVERIFY(!shown(w->pnlBilanciamento));
    QCOMPARE(w->tabCategorie->openCount(), openings);
    QCOMPARE(w->tabCategorie->fieldByName(QStringLiteral("DESCRIZIONE")).asString(), QStringLiteral("Uova"));
    ctx.prompter.verifyDone();
}

void TestCategorie::allowedStatesMoveBetweenTheLists()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S02")));
    QVERIFY(!w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    const int allowed = w->tabStatiCat->recordCount();
    w->btnAggiungi->click();
    QCOMPARE(w->tabStatiCat->recordCount(), allowed + 1);
    QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    QCOMPARE(w->grdStatiCat->cellText(w->tabStatiCat->recNo(), QStringLiteral("DESC_IT")), QStringLiteral("Liquido"));
    QVERIFY(!w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("LIQ")));
    // Written in the transaction, nothing pending.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'LIQ'")).toInt(), 1);

    QVERIFY(w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    w->btnRimuovi->click();
    QVERIFY(!w->tabStatiCat->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("FRE")));
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S02' AND stato = 'FRE'")).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestCategorie::stateAllowedTwiceIsRefused()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    chooseType(w, QStringLiteral("S"));
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("S03")));
    // A pending change: the state is written, but the Refresh after it is refused, so the state
    // stays among the available ones.
    typeIntoCell(w->grdCategorie, w->tabCategorie->recNo(), QStringLiteral("DESCRIZIONE"), QStringLiteral("Frutta"));
    ctx.prompter.expectInfo(Pending);
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("SCI")));
    w->btnAggiungi->click();
    QVERIFY(w->qStatiDisp->locate(QStringLiteral("STATO"), QStringLiteral("SCI")));
    ctx.prompter.expectInfo(QStringLiteral("Lo stato Sciroppato è già tra quelli consentiti per la categoria Frutta"));
    w->btnAggiungi->click();
    QCOMPARE(ctx.value(QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = 'S03' AND stato = 'SCI'")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestCategorie::destroyingTheWindowEndsAdministrationMode()
{
    Context ctx;
    TfrmCategorie *w = ctx.open(true);
    QVERIFY(ctx.frm->CategorieAdmin);
    // "Parametri bilanciamento" brings the same window forward, still in administration mode.
    QCOMPARE(ctx.open(false), w);
    QVERIFY(w->Admin);
    QCOMPARE(ctx.childCount(), 1);
    ctx.frm->sbExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!ctx.frm->GetMDIForm(QStringLiteral("frmCategorie")));
    QVERIFY(!ctx.frm->CategorieAdmin);
    TfrmCategorie *again = ctx.open(false);
    QVERIFY(again);
    QVERIFY(!again->Admin);
    ctx.prompter.verifyDone();
}

void TestCategorie::screenshots()
{
    Context ctx;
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
    ctx.frm->sbExit->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = ctx.open(false);
    QVERIFY(w->tabCategorie->locate(QStringLiteral("CATEGORIA"), QStringLiteral("CRE")));
    QApplication::processEvents();
    if (!dir.isEmpty())
        QVERIFY(ctx.frm->grab().toImage().save(dir + QStringLiteral("/frmCategorie_bilanciamento.png")));
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestCategorie)
#include "tst_categorie.moc"
