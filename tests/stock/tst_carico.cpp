// The movement window on a real demo database, offscreen: the three modes with their panels and
// columns, the date selector, the road of a production run from the command to the saved stock,
// the colours of the rows and the way in on a given document.
#include "app/ProgramContext.h"
#include "data/ValoriMovimenti.h"
#include "stock/frmCarico.h"
#include "data/frmListaDlg.h"
#include "ingredients/frmArtico.h"
#include "suppliers/frmFornitori.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QFontInfo>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

// Returns the column headers in the grid's own column order, so a comparison also catches columns
// that are present but out of order.
QStringList captions(ui::DataGrid *g)
{
    QStringList out;
    for (const ui::GridColumn &c : g->columns())
        out << c.caption;
    return out;
}

// Dereferences the parse result without a check, so callers pass only literal numbers written with
// a point, such as "3" or "-0.5".
db::Decimal dec(const char *text) { return *db::Decimal::parse(QString::fromLatin1(text)); }

// Recipe 9100 of 0.125 of milk 9001 (2 in stock) and 1 of sugar 9002 (none) per litre, 1250 g per
// 1000 of milk; a load of milk on 9 January 2024.
void fixture()
{
    // The numbers trace through the tests. A run of 20 litres gives 20 × 1250 / 1000 = 25 of
    // finished weight. It uses 20 × 0.125 = 2.50 of milk, leaving 2 − 2.50 = −0.50, and 20 × 1 =
    // 20 of sugar, leaving 0 − 20 = −20.
    const QStringList sql{
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9001, 'Latte prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9002, 'Zucchero prova', 'KG', '03', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) VALUES (9100, 'Crema prova', 'KG', 'CRE', 1, 1250)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, qta_scarico, no_peso) VALUES (9100, 9001, 1, 125, 0.125, 0)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, qta_scarico, no_peso) VALUES (9100, 9002, 2, 1000, 1, 0)",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (8001, 'C', DATE '2024-01-09', 'Z1', 'DDT', 1)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80011, 8001, 9001, 2, 2, 0)",
    };
    for (const QString &s : sql)
        db::exec(dmGenerale->ta1, s);
    // commitRetaining makes the rows visible to the second connection behind ctx.otherSees while
    // ta1 stays open for the window that is opened next.
    dmGenerale->ta1.commitRetaining();
}

// The window is reached only through its menu command, as a user would reach it. qobject_cast
// returns null if the MDI child found under that name is not a TfrmCarico.
TfrmCarico *open(ProgramContext &ctx, QAction *command)
{
    command->trigger();
    return qobject_cast<TfrmCarico *>(ctx.frm->GetMDIForm(QStringLiteral("frmCarico")));
}

// Events are flushed even when no directory is set, so callers can rely on the layout being
// settled after the call whether or not a picture is saved.
void grab(QWidget *w, const QString &name)
{
    // An empty or unset variable means no file is written.
    const QByteArray dir = qgetenv("BRIVOLA_SCREENSHOTS");
    QCoreApplication::sendPostedEvents();   // the layout of the mode just applied
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

// Each slot builds its own ProgramContext(true), so one test's dataset state, filters and pending
// edits do not carry over to the next.
class TestCarico : public QObject {
    Q_OBJECT
private slots:
    // Runs once after the last slot, after every ProgramContext has gone out of scope.
    void cleanupTestCase() { db::engine::shutdown(); }
    void threeModes();
    void dateSelector();
    void productionRunFromCommandToStock();
    void openedOnADocumentOfAnotherDate();
    void tabFromTheSupplierAndTheFirstRow();
    void statesOfTheIngredientOnly();
    void newSupplierThroughTheLookupComesBackIntoTheLoad();
    void nothingTypedIsLostOnTheWay();
    void rowsFromTheKeyboard();
    void tabWithTheFinalWeightStillInItsEditor();
    void colours_data();
    void colours();
    void quantityBeyondItsColumn();
    void rintracciaAndGridHandTheirValues();
};

void TestCarico::threeModes()
{
    // The first command opens the window in load mode, "C". The later mode switches reuse this
    // same window instead of opening another one.
    ProgramContext ctx(true);
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    QVERIFY(w);
    QCOMPARE(w->modo(), QStringLiteral("C"));
    QVERIFY(w->pnlDocCarico->isVisible() && w->pnlRigheCarico->isVisible());
    QVERIFY(!w->pnlProduzione->isVisible() && !w->pnlAltriUsi->isVisible() && !w->btnAssistente->isVisible());
    QCOMPARE(w->pnlDocCarico->title(), QStringLiteral(" Documenti di carico "));
    QCOMPARE(w->pnlRigheCarico->title(), QStringLiteral(" Corpo del documento "));
    QCOMPARE(captions(w->grdDocCarico), (QStringList{"Data arrivo", "Num. doc.", "Tipo doc.", "Fornitore"}));
    QCOMPARE(captions(w->grdRigheCarico), (QStringList{"Ingrediente", "Stato", "U.m.", "Q.ta", "Giacenza"}));
    QCOMPARE(dmGenerale->tabDoc->SelectSQL[8], QStringLiteral(" WHERE genere = 'C'"));
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabDoc);
    // The filter must hold for every fetched record, not only the current one, so each row of the
    // dataset is read by index.
    for (int i = 0; i < dmGenerale->tabDoc->recordCount(); ++i)
        QCOMPARE(dmGenerale->tabDoc->valueAt(i, dmGenerale->tabDoc->fieldByName("GENERE").index()).toString(), QStringLiteral("C"));
    grab(w, QStringLiteral("frmCarico_carico"));

    // Triggering the menu command again on an open window switches its mode rather than opening a
    // second window.
    ctx.frm->Produzione1->trigger();
    QCOMPARE(w->modo(), QStringLiteral("P"));
    QVERIFY(w->pnlProduzione->isVisible() && w->pnlSviluppo->isVisible() && w->btnAssistente->isVisible());
    QVERIFY(!w->pnlDocCarico->isVisible());
    QCOMPARE(w->pnlProduzione->title(), QStringLiteral(" Produzione "));
    QCOMPARE(captions(w->grdProduzione),
             (QStringList{"Data", "Prodotto", "Calcolo su acqua/latte", "Calcolo su peso finale", "Costo prodotto"}));
    QCOMPARE(captions(w->grdSviluppo), (QStringList{"Ingrediente", "U.m.", "Q.tà", "Scarto", "Giacenza"}));
    QCOMPARE(dmGenerale->tabDoc->SelectSQL[8], QStringLiteral(" WHERE genere = 'P'"));
    grab(w, QStringLiteral("frmCarico_produzione"));
    // The assistant: the same rows, large; F2 goes back.
    w->btnAssistente->click();
    QVERIFY(w->grdAssistente->isVisible() && !w->grdSviluppo->isVisible());
    QCOMPARE(captions(w->grdAssistente), (QStringList{"Ingrediente", "Kg. / Lt.", "Giacenza"}));
    QCoreApplication::processEvents();
    // It takes the place of the rows list, not a corner of the panel.
    QVERIFY(w->grdAssistente->height() > w->pnlSviluppo->height() / 2);
    QVERIFY(QFontInfo(w->grdAssistente->view()->font()).pixelSize() > QFontInfo(w->grdSviluppo->view()->font()).pixelSize());
    grab(w, QStringLiteral("frmCarico_assistente"));
    QTest::keyClick(w->grdAssistente->view(), Qt::Key_F2);
    QVERIFY(!w->grdAssistente->isVisible() && w->grdSviluppo->isVisible());

    w->btnAltriUsi->click();
    // The other-uses mode is reported through MovementKind "S", not through modo().
    QCOMPARE(ctx.frm->MovementKind, QStringLiteral("S"));
    QVERIFY(w->pnlAltriUsi->isVisible() && w->pnlElencoUsi->isVisible() && !w->btnAssistente->isVisible());
    QCOMPARE(captions(w->grdAltriUsi), QStringList{"Data uso"});
    QCOMPARE(captions(w->grdElencoUsi), (QStringList{"Ingrediente", "Tipo uso", "U.m.", "Q.ta", "Giacenza"}));
    QCOMPARE(w->lblNotaUsi->text(), QStringLiteral("\nRegistrare gli ingredienti utilizzati per scopi diversi \ndalla produzione"));
    grab(w, QStringLiteral("frmCarico_altri_usi"));
    ctx.prompter.verifyDone();
}

void TestCarico::dateSelector()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    QCOMPARE(w->cmbData->itemText(0), QStringLiteral("Tutte"));
    // The list shows each date with its number of documents.
    QCOMPARE(w->cmbData->model()->index(0, 1).data().toString(), QString::number(dmGenerale->tabDoc->recordCount()));
    const int all = dmGenerale->tabDoc->recordCount();
    QCOMPARE(w->edtNumDoc->text(), QString::number(all));
    // Index 0 is "Tutte", so a real date is found only at an index above zero.
    const int day = w->cmbData->findText(QStringLiteral("09/01/2024"));
    QVERIFY(day > 0);
    w->cmbData->setCurrentIndex(day);
    // Element 9 of the documents' SELECT holds the date condition, with the date written as
    // dd.mm.yyyy.
    QCOMPARE(dmGenerale->tabDoc->SelectSQL[9], QStringLiteral("   AND data = '09.01.2024'"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName("ID").asInteger(), qint64(8001));
    QCOMPARE(w->edtNumDoc->text(), QStringLiteral("1"));
    // Its rows, read with the key behind a zero.
    QCOMPARE(dmGenerale->tabRighe->SelectSQL[2], QStringLiteral(" WHERE r.doc_id = 08001"));
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 1);
    // No production on that date: switching to production shows every date again.
    w->btnProduzione->click();
    QCOMPARE(w->cmbData->currentText(), QStringLiteral("Tutte"));
    // "data = data" is the always-true form of the condition, which the selector uses when it
    // shows every date.
    QCOMPARE(dmGenerale->tabDoc->SelectSQL[9], QStringLiteral("   AND data = data"));
    ctx.prompter.verifyDone();
}

void TestCarico::productionRunFromCommandToStock()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Produzione1);
    db::DataSet *doc = dmGenerale->tabDoc;
    db::DataSet *rows = dmGenerale->tabRighe;
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    // The document kind is filled in from the current mode as soon as the insert starts.
    QCOMPARE(doc->state(), db::DataSetState::Insert);
    QCOMPARE(doc->fieldByName("GENERE").asString(), QStringLiteral("P"));
    // The recipe from the product list, then the litres, typed in their cells.
    ui::DataGrid *g = w->grdProduzione;
    // Values go through the grid model's setData with EditRole, taking the same path as a cell
    // edited by hand. That is why the product description and the derived weight show up in the
    // other cells.
    QVERIFY(g->model()->setData(g->indexOf(doc->recNo(), "ART_ID_BASE"), 9100, Qt::EditRole));
    QCOMPARE(g->cellText(doc->recNo(), "ART_ID_BASE"), QStringLiteral("Crema prova"));
    QVERIFY(g->model()->setData(g->indexOf(doc->recNo(), "QUANTITA"), QStringLiteral("20"), Qt::EditRole));
    // Entering the litres posts the document, and that post is what explodes the recipe into the
    // two rows checked next.
    QCOMPARE(doc->state(), db::DataSetState::Browse);
    QCOMPARE(g->cellText(doc->recNo(), "QTA_PF"), QStringLiteral("25,00"));
    // The rows exploded, with the stock they leave: milk 2 - 2.50, sugar 0 - 20, both red.
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(w->grdSviluppo->cellText(0, "ART_ID_DESC"), QStringLiteral("Latte prova"));
    QCOMPARE(w->grdSviluppo->cellText(0, "QTA_USO"), QStringLiteral("2,50"));
    QCOMPARE(w->grdSviluppo->cellText(0, "QTA_DISPO"), QStringLiteral("-0,50"));
    QCOMPARE(w->grdSviluppo->cellText(1, "QTA_DISPO"), QStringLiteral("-20,00"));
    // Red marks a row whose remaining stock falls below zero, as the colours test checks for mode
    // "S".
    const QVariant red = w->grdSviluppo->model()->data(w->grdSviluppo->indexOf(0, "QTA_DISPO"), Qt::BackgroundRole);
    QCOMPARE(red.value<QBrush>().color(), QColor(255, 0, 0));
    // The availability panel on the current row.
    rows->first();
    QCOMPARE(w->lblArticolo->text(), QStringLiteral("Latte prova"));
    QCOMPARE(w->edtSaldo->text(), QStringLiteral("-0,50"));
    grab(w, QStringLiteral("frmCarico_produzione_esplosa"));

    // Saved: another desktop sees the run, its rows and the stock they took.
    QVERIFY(ctx.frm->sbCommitClick());
    const qint64 id = doc->fieldByName("ID").asInteger();
    // otherSees reads through a separate connection, so these counts prove the data was committed,
    // not just posted in ta1.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM righe WHERE doc_id = %1").arg(id)).toInt(), 2);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT qta_dispo FROM disponibilita WHERE art_id = 9001")).value<db::Decimal>(),
             dec("-0.5"));
    // Production rows are neither added nor deleted by hand.
    w->grdSviluppo->view()->setFocus();
    QTest::keyClick(w->grdSviluppo->view(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(rows->recordCount(), 2);
    ctx.prompter.verifyDone();
}

void TestCarico::openedOnADocumentOfAnotherDate()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    // The date filter is changed first so that document 8001 is hidden when the command asks for
    // it.
    w->cmbData->setCurrentIndex(1);   // the latest date
    // Set before the command fires. The checks after it show the window clearing the date filter,
    // locating that document and resetting the request to zero.
    ctx.frm->DocDaMostrare = 8001;
    ctx.frm->Caricomagazzino1->trigger();
    QCOMPARE(w->cmbData->currentText(), QStringLiteral("Tutte"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName("ID").asInteger(), qint64(8001));
    QCOMPARE(ctx.frm->DocDaMostrare, qint64(0));
    // The rows follow the located document: the fixture gives 8001 exactly one row.
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 1);
    ctx.prompter.verifyDone();
}

void TestCarico::tabFromTheSupplierAndTheFirstRow()
{
    ProgramContext ctx(true);
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    ui::DataGrid *docs = w->grdDocCarico;
    docs->setCurrentCell(dmGenerale->tabDoc->recNo(), QStringLiteral("ANAGR_ID_DESC"));
    docs->view()->setFocus(Qt::OtherFocusReason);
    // Tab from "Fornitore" without a document number: its message, the focus on "Num. doc.".
    ctx.prompter.expectInfo(QStringLiteral("Inserire il numero documento prima di continuare!"));
    QTest::keyClick(docs->view(), Qt::Key_Tab);
    ctx.prompter.verifyDone();
    // The cursor is moved back to the missing field and the document stays in Insert, so nothing
    // was posted.
    QCOMPARE(docs->currentField(), QStringLiteral("NUMERO"));
    QVERIFY(docs->view()->hasFocus());
    QCOMPARE(dmGenerale->tabDoc->state(), db::DataSetState::Insert);

    // Complete: Tab goes on into the empty rows list, which starts the first row on "Ingrediente".
    db::DataSet *doc = dmGenerale->tabDoc;
    doc->fieldByName(QStringLiteral("NUMERO")).setValue(QStringLiteral("77"));
    doc->fieldByName(QStringLiteral("TIPO")).setValue(QStringLiteral("DDT"));
    doc->fieldByName(QStringLiteral("ANAGR_ID")).setValue(1);
    // The cursor goes back to the supplier cell because Tab is handled from the last document
    // column.
    docs->setCurrentCell(doc->recNo(), QStringLiteral("ANAGR_ID_DESC"));
    QTest::keyClick(docs->view(), Qt::Key_Tab);
    QCOMPARE(doc->state(), db::DataSetState::Browse);
    QVERIFY(w->grdRigheCarico->view()->hasFocus());
    QCOMPARE(dmGenerale->tabRighe->state(), db::DataSetState::Insert);
    QCOMPARE(w->grdRigheCarico->currentField(), QStringLiteral("ART_ID_DESC"));
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabDoc);   // the toolbar stays on the documents
    // The document was posted in ta1, not committed. Rolling back takes the test document away
    // again.
    ctx.frm->sbRollbackClick();
    ctx.prompter.verifyDone();
}

void TestCarico::statesOfTheIngredientOnly()
{
    ProgramContext ctx(true);
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    db::DataSet *rows = dmGenerale->tabRighe;
    QVERIFY(rows->recordCount() > 0);
    ui::DataGrid *g = w->grdRigheCarico;
    // Opens the editor of the state cell on the given record. It returns null when that cell gets
    // no combo box, which is the case for an ingredient without a state category.
    auto editorOf = [&](int record) {
        g->setCurrentCell(record, QStringLiteral("STATO"));
        g->view()->edit(g->indexOf(record, QStringLiteral("STATO")));
        return qobject_cast<QComboBox *>(g->view()->indexWidget(g->indexOf(record, QStringLiteral("STATO"))));
    };
    // Whole milk (state category S01): its own states only, and every state described again after.
    rows->edit();
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(2);
    QCOMPARE(rows->fieldByName(QStringLiteral("CAT_STATO")).asString(), QStringLiteral("S01"));
    QComboBox *combo = editorOf(rows->recNo());
    QVERIFY(combo);
    QStringList offered;
    for (int i = 0; i < combo->count(); ++i)
        offered << combo->itemData(i).toString();
    // Item data includes an empty entry besides the state codes, so the empty entry is dropped
    // before the list is compared.
    offered.removeAll(QString());
    QCOMPARE(offered, (QStringList{"CON", "FRE", "PST", "REF", "UHT"}));   // not the powders' "POL"
    g->view()->closePersistentEditor(g->indexOf(rows->recNo(), QStringLiteral("STATO")));
    // Escape on the combo, followed by flushing deferred deletes, lets the editor be torn down
    // before the state query is inspected.
    QTest::keyClick(combo, Qt::Key_Escape);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Once the editor is gone, the category filter goes back to its always-true form, so the state
    // lookup describes states of every category again.
    QCOMPARE(w->qStatiCat->SelectSQL[2], QStringLiteral(" WHERE s.categoria = s.categoria"));
    // Water has no state category: no list at all.
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(1);
    QVERIFY(!editorOf(rows->recNo()));
    // cancel drops the ingredient changes made to the existing row. The rollback below leaves the
    // database as it was.
    rows->cancel();
    ctx.frm->sbRollbackClick();
    ctx.prompter.verifyDone();
}

void TestCarico::newSupplierThroughTheLookupComesBackIntoTheLoad()
{
    ProgramContext ctx(true);
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    db::DataSet *doc = dmGenerale->tabDoc;
    const qint64 id = doc->fieldByName(QStringLiteral("ID")).asInteger();
    doc->fieldByName(QStringLiteral("NUMERO")).setValue(QStringLiteral("N-1"));
    doc->fieldByName(QStringLiteral("TIPO")).setValue(QStringLiteral("DDT"));
    // A name no supplier has: the list offers "Nuovo", which opens the supplier card on a new one.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *d) {
        auto *dlg = static_cast<TfrmListaDlg *>(d);
        [&] { QVERIFY(dlg->btnNuovo->isEnabled()); }();
        dlg->btnNuovo->click();
        return dlg->result();
    });
    ui::DataGrid *docs = w->grdDocCarico;
    // Typing a supplier name that does not match opens the "Lista" dialog handled by the callback
    // above.
    docs->model()->setData(docs->indexOf(doc->recNo(), QStringLiteral("ANAGR_ID_DESC")), QStringLiteral("Caseificio Nuovo"),
                           Qt::EditRole);
    ctx.prompter.verifyDone();
    auto *card = qobject_cast<TfrmFornitori *>(ctx.frm->ActiveChild());
    QVERIFY(card);
    // InsertDaLista records that the supplier card was opened from a lookup, which is what sends
    // the save back to the load.
    QVERIFY(ctx.frm->InsertDaLista);
    const qint64 supplier = dmGenerale->tabAnag->fieldByName(QStringLiteral("ID")).asInteger();
    dmGenerale->tabAnag->fieldByName(QStringLiteral("RAGIONE")).setValue(QStringLiteral("Caseificio Nuovo s.r.l."));
    // Saving the card is what hands the new supplier's ID and name back to the document still
    // being edited.
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // Back in the load: the new supplier, the load still being typed.
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(doc->fieldByName(QStringLiteral("ID")).asInteger(), id);
    QCOMPARE(doc->fieldByName(QStringLiteral("ANAGR_ID")).asInteger(), supplier);
    QCOMPARE(doc->fieldByName(QStringLiteral("ANAGR_ID_DESC")).asString(), QStringLiteral("Caseificio Nuovo s.r.l."));
    QVERIFY(doc->isEditing());
    // Cancel takes both away.
    ctx.frm->sbRollbackClick();
    // The supplier and the document were both written in ta1, so one rollback removes both.
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM anagrafica WHERE id = %1").arg(supplier)).toInt(), 0);
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM documenti WHERE id = %1").arg(id)).toInt(), 0);
    ctx.prompter.verifyDone();
}

void TestCarico::nothingTypedIsLostOnTheWay()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    db::DataSet *doc = dmGenerale->tabDoc;
    db::DataSet *rows = dmGenerale->tabRighe;
    QVERIFY(doc->locate(QStringLiteral("ID"), 8001));
    // A row being typed is stored when another document becomes current.
    rows->append();
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(9002);
    rows->fieldByName(QStringLiteral("QTA_USO")).setValue(QVariant::fromValue(dec("3")));
    const qint64 row = rows->fieldByName(QStringLiteral("ID")).asInteger();
    doc->last();
    // Read through ta1 itself: leaving the document posted the row in the current transaction, and
    // the row keeps 8001 as its owner.
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT doc_id FROM righe WHERE id = %1").arg(row)).toLongLong(),
             qint64(8001));
    // With that pending, another date is refused and the selector stays.
    const QString shown = w->cmbData->currentText();
    ctx.prompter.expectInfo(QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare."));
    // The posted row is still uncommitted, so the date change is refused with the message and the
    // selector goes back to its previous text.
    w->cmbData->setCurrentIndex(w->cmbData->findText(QStringLiteral("09/01/2024")));
    ctx.prompter.verifyDone();
    QCOMPARE(w->cmbData->currentText(), shown);
    QCOMPARE(doc->SelectSQL[9], QStringLiteral("   AND data = data"));
    // A new document given up: the rows shown are those of the document current again.
    QVERIFY(ctx.frm->sbCommitClick());
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    // A fresh document has no rows, so the rows list shows none.
    QCOMPARE(rows->recordCount(), 0);
    doc->cancel();
    QCOMPARE(rows->SelectSQL[2], QStringLiteral(" WHERE r.doc_id = 0") + doc->fieldByName(QStringLiteral("ID")).asString());
    ctx.frm->sbRollbackClick();
    ctx.prompter.verifyDone();
}

void TestCarico::rowsFromTheKeyboard()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Altriusi1);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    db::DataSet *rows = dmGenerale->tabRighe;
    // Giving focus to the empty list is enough to start the first row in Insert.
    w->grdElencoUsi->view()->setFocus(Qt::TabFocusReason);   // the first row starts by itself
    QCOMPARE(rows->state(), db::DataSetState::Insert);
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(9001);
    rows->fieldByName(QStringLiteral("QTA_USO")).setValue(QVariant::fromValue(dec("1")));
    // A second and a third row, with the changes of the first still pending.
    QTest::keyClick(w->grdElencoUsi->view(), Qt::Key_Insert, Qt::ControlModifier);
    QCOMPARE(rows->recordCount(), 2);
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(9002);
    rows->fieldByName(QStringLiteral("QTA_USO")).setValue(QVariant::fromValue(dec("2")));
    // Down on the last row appends a third row, with the cursor back on the ingredient column.
    QTest::keyClick(w->grdElencoUsi->view(), Qt::Key_Down);
    QCOMPARE(rows->recordCount(), 3);
    QCOMPARE(w->grdElencoUsi->currentField(), QStringLiteral("ART_ID_DESC"));
    // The empty one goes; deleting a row asks nothing.
    rows->cancel();
    QCOMPARE(rows->recordCount(), 2);
    // No prompter expectation is registered before Ctrl+Delete, so the row goes without a
    // question. verifyDone at the end covers this.
    QTest::keyClick(w->grdElencoUsi->view(), Qt::Key_Delete, Qt::ControlModifier);
    QCOMPARE(rows->recordCount(), 1);
    QVERIFY(ctx.frm->sbCommitClick());
    // Of the two rows, one was deleted, so exactly one reaches the database.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM righe WHERE doc_id = %1")
                               .arg(dmGenerale->tabDoc->fieldByName(QStringLiteral("ID")).asString()))
                 .toInt(),
             1);
    ctx.prompter.verifyDone();
}

void TestCarico::tabWithTheFinalWeightStillInItsEditor()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Produzione1);
    QVERIFY(QTest::qWaitForWindowExposed(w));
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    db::DataSet *doc = dmGenerale->tabDoc;
    // Setting the fields directly puts in 20 litres of recipe 9100, which gives 25 of finished
    // weight before the edit.
    doc->fieldByName(QStringLiteral("ART_ID_BASE")).setValue(9100);
    doc->fieldByName(QStringLiteral("QUANTITA")).setValue(QVariant::fromValue(dec("20")));
    ui::DataGrid *g = w->grdProduzione;
    const QModelIndex cell = g->indexOf(doc->recNo(), QStringLiteral("QTA_PF"));
    g->view()->setFocus(Qt::OtherFocusReason);
    g->setCurrentCell(doc->recNo(), QStringLiteral("QTA_PF"));
    g->view()->edit(cell);
    auto *editor = qobject_cast<QLineEdit *>(g->view()->indexWidget(cell));
    QVERIFY(editor);
    editor->selectAll();
    // Typing 30 into the open editor and leaving with Tab must commit the editor's text before the
    // focus moves. So 30 × 1000 / 1250 = 24 litres, and milk becomes 24 × 0.125 = 3,00.
    QTest::keyClicks(editor, QStringLiteral("30"));
    QTest::keyClick(editor, Qt::Key_Tab);
    // The typed weight counted: 24 litres, exploded, and the focus in the rows.
    QCOMPARE(doc->fieldByName(QStringLiteral("QUANTITA")).asDecimal(), dec("24"));
    QCOMPARE(doc->state(), db::DataSetState::Browse);
    QVERIFY(w->grdSviluppo->view()->hasFocus());
    QCOMPARE(w->grdSviluppo->cellText(0, QStringLiteral("QTA_USO")), QStringLiteral("3,00"));
    ctx.frm->sbRollbackClick();
    ctx.prompter.verifyDone();
}

void TestCarico::colours_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<QString>("stock");    // the row's "Giacenza"; empty: a row without ingredient
    QTest::addColumn<QString>("colour");   // its background; empty: none
    // In other uses, zero stock gives a yellow background and stock below zero gives a red one.
    // Stock above zero, or a row with no ingredient, gets no colour.
    QTest::newRow("other use, none left") << "S" << "0" << "#ffff00";
    QTest::newRow("other use, below none") << "S" << "-6" << "#ff0000";
    QTest::newRow("other use, some left") << "S" << "4" << "";
    QTest::newRow("other use, no ingredient") << "S" << "" << "";
    // Production colours zero stock as other uses does. Load rows get no colour even below zero.
    QTest::newRow("production, none left") << "P" << "0" << "#ffff00";
    QTest::newRow("load, below none") << "C" << "-6" << "";
    QTest::newRow("load, none left") << "C" << "0" << "";
}

void TestCarico::colours()
{
    QFETCH(QString, mode);
    QFETCH(QString, stock);
    QFETCH(QString, colour);
    ProgramContext ctx(true);
    // Picks the command that opens the window in the mode under test.
    TfrmCarico *w = open(ctx, mode == "C" ? ctx.frm->Caricomagazzino1 : mode == "P" ? ctx.frm->Produzione1 : ctx.frm->Altriusi1);
    db::DataSet *rows = dmGenerale->tabRighe;
    QVERIFY(rows->recordCount() > 0);
    rows->first();
    rows->edit();
    // An empty stock stands for a row with no ingredient, so the ingredient is cleared as well as
    // the stock.
    if (stock.isEmpty())
        rows->fieldByName(QStringLiteral("ART_ID")).clear();
    // The stock value is set directly on the row, so the colour can be checked for any value
    // without moving real stock.
    rows->fieldByName(QStringLiteral("QTA_DISPO")).setValue(stock.isEmpty() ? QVariant() : QVariant::fromValue(dec(qPrintable(stock))));
    // gridRighe returns the rows grid of the current mode, one call for all three modes.
    ui::DataGrid *g = w->gridRighe();
    const QVariant bg = g->model()->data(g->indexOf(rows->recNo(), QStringLiteral("QTA_DISPO")), Qt::BackgroundRole);
    QCOMPARE(bg.isValid() ? bg.value<QBrush>().color().name() : QString(), colour);
    // The assistant list is coloured as the production rows.
    if (mode == "P") {
        w->btnAssistente->click();
        const QVariant big = w->grdAssistente->model()->data(w->grdAssistente->indexOf(rows->recNo(), QStringLiteral("QTA_DISPO")),
                                                             Qt::BackgroundRole);
        QCOMPARE(big.isValid() ? big.value<QBrush>().color().name() : QString(), colour);
    }
    // The edit was never posted, so cancelling leaves the database as it was.
    rows->cancel();
    ctx.prompter.verifyDone();
}

void TestCarico::quantityBeyondItsColumn()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Altriusi1);
    Q_UNUSED(w);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    db::DataSet *rows = dmGenerale->tabRighe;
    rows->append();
    rows->fieldByName(QStringLiteral("ART_ID")).setValue(9001);
    // Twelve integer digits are more than QUANTITA can hold. The fixture computes QUANTITA from
    // QTA_USO plus scrap, and the error names QUANTITA.
    rows->fieldByName(QStringLiteral("QTA_USO")).setValue(QVariant::fromValue(dec("123456789012")));
    // Save names the field and the value; nothing is stored and the row waits to be corrected.
    ctx.prompter.expectError(QStringLiteral("Valore fuori intervallo per QUANTITA: 123456789012"));
    // The save fails, the error names the field and the value, and the row stays in Insert so it
    // can be corrected.
    QVERIFY(!ctx.frm->sbCommitClick());
    ctx.prompter.verifyDone();
    QCOMPARE(rows->state(), db::DataSetState::Insert);
    // Only the fixture's load row 80011 of milk is visible to the other connection.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM righe WHERE art_id = 9001")).toInt(), 1);
    ctx.frm->sbRollbackClick();
    ctx.prompter.verifyDone();
}

void TestCarico::rintracciaAndGridHandTheirValues()
{
    ProgramContext ctx(true);
    fixture();
    TfrmCarico *w = open(ctx, ctx.frm->Caricomagazzino1);
    QVERIFY(dmGenerale->tabDoc->locate(QStringLiteral("ID"), 8001));
    // Lot tracing of the load opens on the row handed over.
    w->btnRintraccia->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->DocDaRintracciare, qint64(8001));
    QCOMPARE(ctx.frm->RigaDaRintracciare, qint64(80011));
    QCOMPARE(ctx.frm->ActiveChild()->objectName(), QStringLiteral("frmRintraccia"));
    // ActivateMDI returns whether the named window was found and brought forward. Each jump below
    // starts again from the load window.
    QVERIFY(ctx.frm->ActivateMDI(QStringLiteral("frmCarico")));
    // Grid: the operations summary, handed the document and its kind.
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ActiveChild()->objectName(), QStringLiteral("frmDoc"));
    QCOMPARE(ctx.frm->GenereDaMostrare, QStringLiteral("C"));
    QVERIFY(ctx.frm->ActivateMDI(QStringLiteral("frmCarico")));
    // The "..." of the availability panel: the ingredient's card on that ingredient.
    w->btnVaiArticolo->click();
    auto *card = qobject_cast<TfrmArtico *>(ctx.frm->ActiveChild());
    QVERIFY(card);
    QCOMPARE(card->tabArticoli->fieldByName(QStringLiteral("ID")).asInteger(), qint64(9001));
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    ctx.prompter.verifyDone();
}

// QTEST_MAIN provides main(). The moc include is needed because the Q_OBJECT class is declared in
// this source file.
QTEST_MAIN(TestCarico)
#include "tst_carico.moc"
