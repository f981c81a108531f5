// The movement window on a real demo database, offscreen: the three modes with their panels and
// columns, the date selector, the road of a production run from the command to the saved stock,
// the colours of the rows and the way in on a given document.
#include "app/ProgramContext.h"
#include "data/ValoriMovimenti.h"
#include "stock/frmCarico.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

QStringList captions(ui::DataGrid *g)
{
    QStringList out;
    for (const ui::GridColumn &c : g->columns())
        out << c.caption;
    return out;
}

db::Decimal dec(const char *text) { return *db::Decimal::parse(QString::fromLatin1(text)); }

// Recipe 9100 of 0.125 of milk 9001 (2 in stock) and 1 of sugar 9002 (none) per litre, 1250 g per
// 1000 of milk; a load of milk on 9 January 2024.
void fixture()
{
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
    dmGenerale->ta1.commitRetaining();
}

TfrmCarico *open(ProgramContext &ctx, QAction *command)
{
    command->trigger();
    return qobject_cast<TfrmCarico *>(ctx.frm->GetMDIForm(QStringLiteral("frmCarico")));
}

void grab(QWidget *w, const QString &name)
{
    const QByteArray dir = qgetenv("BRIVOLA_SCREENSHOTS");
    QCoreApplication::sendPostedEvents();   // the layout of the mode just applied
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

} // namespace

class TestCarico : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void threeModes();
    void dateSelector();
    void productionRunFromCommandToStock();
    void openedOnADocumentOfAnotherDate();
};

void TestCarico::threeModes()
{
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
    for (int i = 0; i < dmGenerale->tabDoc->recordCount(); ++i)
        QCOMPARE(dmGenerale->tabDoc->valueAt(i, dmGenerale->tabDoc->fieldByName("GENERE").index()).toString(), QStringLiteral("C"));
    grab(w, QStringLiteral("frmCarico_carico"));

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
    grab(w, QStringLiteral("frmCarico_assistente"));
    QTest::keyClick(w->grdAssistente->view(), Qt::Key_F2);
    QVERIFY(!w->grdAssistente->isVisible() && w->grdSviluppo->isVisible());

    w->btnAltriUsi->click();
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
    const int all = dmGenerale->tabDoc->recordCount();
    QCOMPARE(w->edtNumDoc->text(), QString::number(all));
    const int day = w->cmbData->findText(QStringLiteral("09/01/2024"));
    QVERIFY(day > 0);
    w->cmbData->setCurrentIndex(day);
    QCOMPARE(dmGenerale->tabDoc->SelectSQL[9], QStringLiteral("   AND data = '09.01.2024'"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName("ID").asInteger(), qint64(8001));
    QCOMPARE(w->edtNumDoc->text(), QStringLiteral("1"));
    // Its rows, read with the key behind a zero.
    QCOMPARE(dmGenerale->tabRighe->SelectSQL[2], QStringLiteral(" WHERE r.doc_id = 08001"));
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 1);
    // No production on that date: switching to production shows every date again.
    w->btnProduzione->click();
    QCOMPARE(w->cmbData->currentText(), QStringLiteral("Tutte"));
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
    QCOMPARE(doc->state(), db::DataSetState::Insert);
    QCOMPARE(doc->fieldByName("GENERE").asString(), QStringLiteral("P"));
    // The recipe from the product list, then the litres, typed in their cells.
    ui::DataGrid *g = w->grdProduzione;
    QVERIFY(g->model()->setData(g->indexOf(doc->recNo(), "ART_ID_BASE"), 9100, Qt::EditRole));
    QCOMPARE(g->cellText(doc->recNo(), "ART_ID_BASE"), QStringLiteral("Crema prova"));
    QVERIFY(g->model()->setData(g->indexOf(doc->recNo(), "QUANTITA"), QStringLiteral("20"), Qt::EditRole));
    QCOMPARE(doc->state(), db::DataSetState::Browse);
    QCOMPARE(g->cellText(doc->recNo(), "QTA_PF"), QStringLiteral("25,00"));
    // The rows exploded, with the stock they leave: milk 2 - 2.50, sugar 0 - 20, both red.
    QCOMPARE(rows->recordCount(), 2);
    QCOMPARE(w->grdSviluppo->cellText(0, "ART_ID_DESC"), QStringLiteral("Latte prova"));
    QCOMPARE(w->grdSviluppo->cellText(0, "QTA_USO"), QStringLiteral("2,50"));
    QCOMPARE(w->grdSviluppo->cellText(0, "QTA_DISPO"), QStringLiteral("-0,50"));
    QCOMPARE(w->grdSviluppo->cellText(1, "QTA_DISPO"), QStringLiteral("-20,00"));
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
    w->cmbData->setCurrentIndex(1);   // the latest date
    ctx.frm->DocDaMostrare = 8001;
    ctx.frm->Caricomagazzino1->trigger();
    QCOMPARE(w->cmbData->currentText(), QStringLiteral("Tutte"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName("ID").asInteger(), qint64(8001));
    QCOMPARE(ctx.frm->DocDaMostrare, qint64(0));
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 1);
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestCarico)
#include "tst_carico.moc"
