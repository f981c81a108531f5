// The domain window on a real database: opened by the administrator's "&Parametri", its two grids,
// the navigator following the focused grid, new values of the selected domain, the server's refusal
// of a duplicate value, and the movement from cell to cell.
#include "ProgramContext.h"
#include "app/frmDomini.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QImage>
#include <QToolButton>

namespace {

// Goes through the administrator's Parametri action, as a user would, then looks up the MDI child
// registered as "frmDomini". qobject_cast yields null if that child is missing or has another
// type, so callers verify the pointer before using it.
TfrmDomini *openDomini(ProgramContext &ctx)
{
    ctx.frm->Parametri1->trigger();
    return qobject_cast<TfrmDomini *>(ctx.frm->GetMDIForm(QStringLiteral("frmDomini")));
}

// Builds one "FIELD Caption width" string per model column, in column order. For example, a column
// bound to VALORE, headed "Valore" and 120 pixels wide gives "VALORE Valore 120". Comparing whole
// lists checks the order, captions and widths in one step.
QStringList captionsAndWidths(ui::DataGrid *grid)
{
    QStringList out;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        out << QStringLiteral("%1 %2 %3")
                   .arg(grid->model()->columns()[c].field,
                        grid->model()->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString())
                   .arg(grid->view()->columnWidth(c));
    return out;
}

// Gives focus with a mouse reason, then polls until the widget really holds it, because the form
// reacts to focus changes through events and the checks that follow depend on that reaction having
// happened.
void focus(QWidget *w)
{
    w->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(w->hasFocus());
}

} // namespace

// Each slot builds its own ProgramContext and opens the window through the menu again, so no slot
// depends on the cursor positions left by another. The database engine stays up across all slots
// and is shut down once at the end.
class TestDomini : public QObject {
    Q_OBJECT
private slots:
    // Runs once after the last slot rather than after each one, so the engine outlives every
    // ProgramContext created by the slots.
    void cleanupTestCase() { db::engine::shutdown(); }

    void parametriOpensTheTwoGrids();
    void navigatorFollowsTheFocusedGrid();
    void valuesFollowTheSelectedDomain();
    void newValueTakesTheSelectedDomain();
    void duplicateValueAndUsedDomainAreRefusedInItalian();
    void tabAndEnterMoveFromCellToCell();
    void screenshot();
};

void TestDomini::parametriOpensTheTwoGrids()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    QVERIFY(frm);
    QCOMPARE(ctx.frm->ActiveChild(), frm);
    // Before any grid has focus, the window's main dataset is the upper grid's table, and the main
    // window reports that same table as current.
    QCOMPARE(frm->MainDataSet, dmGenerale->tabTDominio);
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabTDominio);
    // Both grids span the same total width: 120 + 648 = 768 above, and 120 + 324 + 324 = 768
    // below.
    QCOMPARE(captionsAndWidths(frm->grdTDominio),
             (QStringList{QStringLiteral("DOMINIO Dominio 120"), QStringLiteral("DESCRIZIONE Descrizione 648")}));
    QCOMPARE(captionsAndWidths(frm->grdDomini),
             (QStringList{QStringLiteral("VALORE Valore 120"), QStringLiteral("DESC_IT Descrizione italiana 324"),
                          QStringLiteral("DESC_TE Descrizione tedesca 324")}));
    // The user cannot sort, resize or move the columns.
    for (ui::DataGrid *grid : {frm->grdTDominio, frm->grdDomini}) {
        QHeaderView *header = grid->view()->horizontalHeader();
        QVERIFY(!header->sectionsMovable());
        QVERIFY(!header->sectionsClickable());
        for (int c = 0; c < grid->model()->columnCount(); ++c)
            QCOMPARE(header->sectionResizeMode(c), QHeaderView::Fixed);
    }
    // A second "&Parametri" brings the same window forward.
    ctx.frm->Parametri1->trigger();
    // A second trigger must reuse the open child rather than create another, so the child count
    // stays at 1.
    QCOMPARE(ctx.childCount(), 1);
    ctx.prompter.verifyDone();
}

void TestDomini::navigatorFollowsTheFocusedGrid()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    // Focusing the lower grid is what moves the window's main dataset, and the main window's
    // current dataset, over to the values table.
    focus(frm->grdDomini->view());
    QCOMPARE(frm->MainDataSet, dmGenerale->tabDomini);
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabDomini);

    // The navigator now moves among the values.
    const int domain = dmGenerale->tabTDominio->recNo();
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Next)->click();
    // recNo is zero-based here, since it is compared with grid rows elsewhere, so Next moves from
    // the first value (0) to the second (1).
    QCOMPARE(dmGenerale->tabDomini->recNo(), 1);
    QCOMPARE(dmGenerale->tabTDominio->recNo(), domain);

    // An editor open in the values grid keeps them bound.
    frm->grdDomini->view()->edit(frm->grdDomini->view()->currentIndex());
    // The editor is a child widget of the view, so focus now sits on a descendant rather than on
    // the view itself, and the binding must still hold.
    QTRY_VERIFY(frm->grdDomini->view()->isAncestorOf(QApplication::focusWidget()));
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabDomini);
    // Escape closes the editor without storing, so nothing is left pending before the focus moves
    // back.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);

    focus(frm->grdTDominio->view());
    QCOMPARE(frm->MainDataSet, dmGenerale->tabTDominio);
    QCOMPARE(ctx.frm->dsCorrente(), dmGenerale->tabTDominio);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Next)->click();
    // With the upper grid focused again, the same Next button moves the domain cursor instead, for
    // example from 3 to 4.
    QCOMPARE(dmGenerale->tabTDominio->recNo(), domain + 1);
    ctx.prompter.verifyDone();
}

void TestDomini::valuesFollowTheSelectedDomain()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    db::DataSet *domains = dmGenerale->tabTDominio;
    db::DataSet *values = dmGenerale->tabDomini;
    // QMap iterates in key order, so the domains are visited as ALTRI_USI, then TIPI_DOC, then
    // UNITA_MIS.
    const QMap<QString, QString> firstValue{{QStringLiteral("ALTRI_USI"), QStringLiteral("DEG")},
                                            {QStringLiteral("TIPI_DOC"), QStringLiteral("DDT")},
                                            {QStringLiteral("UNITA_MIS"), QStringLiteral("CF")}};
    for (auto it = firstValue.cbegin(); it != firstValue.cend(); ++it) {
        QVERIFY(domains->locate(QStringLiteral("DOMINIO"), it.key()));
        // The upper grid shows the domain, the lower one only its values.
        QCOMPARE(frm->grdTDominio->view()->currentIndex().row(), domains->recNo());
        // Requiring at least one value keeps the per-row loop below from passing when the set is
        // empty.
        QVERIFY(values->recordCount() > 0);
        QCOMPARE(frm->grdDomini->model()->rowCount(), values->recordCount());
        for (int r = 0; r < values->recordCount(); ++r)
            QCOMPARE(values->valueAt(r, values->fieldByName(QStringLiteral("DOMINIO")).index()).toString(), it.key());
        QCOMPARE(frm->grdDomini->model()->index(0, 0).data().toString(), it.value());
    }
    ctx.prompter.verifyDone();
}

void TestDomini::newValueTakesTheSelectedDomain()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    QVERIFY(dmGenerale->tabTDominio->locate(QStringLiteral("DOMINIO"), QStringLiteral("TIPI_DOC")));
    focus(frm->grdDomini->view());
    // The current cell is placed at row 1, column 2, so the insert has to move it back to column 0
    // of the new record.
    frm->grdDomini->view()->setCurrentIndex(frm->grdDomini->model()->index(1, 2));

    // The lower grid has focus, so the navigator's Insert acts on the values table and not on the
    // domains.
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    db::DataSet *values = dmGenerale->tabDomini;
    QCOMPARE(values->state(), db::DataSetState::Insert);
    // The new record's DOMINIO is filled from the selected domain without any typing.
    QCOMPARE(values->fieldByName(QStringLiteral("DOMINIO")).asString(), QStringLiteral("TIPI_DOC"));
    // The new record's first cell has the focus.
    QCOMPARE(frm->grdDomini->view()->currentIndex().row(), values->recNo());
    QCOMPARE(frm->grdDomini->view()->currentIndex().column(), 0);
    QVERIFY(ctx.frm->sbCommit->isEnabled());

    // Typed into the grid and saved: another desktop sees it under the domain.
    QVERIFY(frm->grdDomini->model()->setData(frm->grdDomini->model()->index(values->recNo(), 0), QStringLiteral("NC"), Qt::EditRole));
    QVERIFY(frm->grdDomini->model()->setData(frm->grdDomini->model()->index(values->recNo(), 1),
                                              QStringLiteral("Nota di credito"), Qt::EditRole));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // The row is read back through ctx.otherSees, so it must have been committed to the server,
    // not just posted locally.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT dominio FROM domini WHERE valore = 'NC'")).toString(),
             QStringLiteral("TIPI_DOC"));
}

void TestDomini::duplicateValueAndUsedDomainAreRefusedInItalian()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    QVERIFY(dmGenerale->tabTDominio->locate(QStringLiteral("DOMINIO"), QStringLiteral("UNITA_MIS")));
    focus(frm->grdDomini->view());
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    db::DataSet *values = dmGenerale->tabDomini;
    // The test relies on "KG" already existing under UNITA_MIS in the database, which is what
    // makes the commit fail.
    values->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("KG"));
    values->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Doppione"));

    // The expected message is registered before the click, because the refusal is shown while the
    // click is being handled.
    ctx.prompter.expectInfo(QStringLiteral("Il valore \"KG\" esiste già nel dominio \"UNITA_MIS\"!"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // After the refusal, the record stays in insert mode with its typed text and Save stays
    // enabled, so the user can correct the value and retry.
    QCOMPARE(values->state(), db::DataSetState::Insert);
    QCOMPARE(values->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("Doppione"));
    QVERIFY(ctx.frm->sbCommit->isEnabled());

    // Cancel drops it.
    ctx.frm->sbRollback->click();
    QCOMPARE(values->state(), db::DataSetState::Browse);
    // A count of zero from the other connection shows the refused row never reached the server.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM domini WHERE desc_it = 'Doppione'")).toInt(), 0);
    ctx.prompter.verifyDone();

    // A domain that still has values is not deleted; a new domain named like another is refused.
    focus(frm->grdTDominio->view());
    // The count is read from the database, so the expected text matches whatever number of values
    // UNITA_MIS has; for example, 5 gives "perchè ha 5 valori!".
    const int count = ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM domini WHERE dominio = 'UNITA_MIS'")).toInt();
    ctx.prompter.expectInfo(QStringLiteral("Impossibile cancellare il dominio \"UNITA_MIS\", perchè ha %1 valori! "
                                           "Cancellare prima i suoi valori.")
                                .arg(count));
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Delete)->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM tipi_dominio WHERE dominio = 'UNITA_MIS'")).toInt(), 1);
    // With the upper grid focused, Insert adds a domain, and reusing the name UNITA_MIS brings the
    // duplicate-domain message on commit.
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DOMINIO")).setValue(QStringLiteral("UNITA_MIS"));
    ctx.prompter.expectInfo(QStringLiteral("Il dominio \"UNITA_MIS\" esiste già!"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // The refused domain is still being inserted, so it is cancelled with no further prompt
    // expected.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestDomini::tabAndEnterMoveFromCellToCell()
{
    ProgramContext ctx;
    TfrmDomini *frm = openDomini(ctx);
    QVERIFY(dmGenerale->tabTDominio->locate(QStringLiteral("DOMINIO"), QStringLiteral("UNITA_MIS")));
    ui::DBGrid *grid = frm->grdDomini->view();
    focus(grid);
    grid->setCurrentIndex(grid->model()->index(0, 0));
    // Packs the current cell as QPoint(row, column), so x holds the row and y the column.
    const auto cell = [grid] { return QPoint(grid->currentIndex().row(), grid->currentIndex().column()); };

    // Tab and Return both advance one column: from (0,0) to (0,1), then to (0,2).
    QTest::keyClick(grid, Qt::Key_Tab);
    QCOMPARE(cell(), QPoint(0, 1));
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(cell(), QPoint(0, 2));
    // From the last cell of a record to the first of the next, which becomes current.
    QTest::keyClick(grid, Qt::Key_Tab);
    // Column 2 is the last of the three columns, so Tab wraps to column 0 of row 1, and the values
    // cursor follows to record 1.
    QCOMPARE(cell(), QPoint(1, 0));
    QCOMPARE(dmGenerale->tabDomini->recNo(), 1);
    // Shift+Tab crosses the record boundary backwards, and focus stays in the grid instead of
    // moving to the previous widget.
    QTest::keyClick(grid, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(cell(), QPoint(0, 2));
    QVERIFY(grid->hasFocus());

    // In an editor, Enter stores the text and moves on.
    grid->setCurrentIndex(grid->model()->index(0, 1));
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget *editor = QApplication::focusWidget();
    QVERIFY(editor && grid->isAncestorOf(editor));
    // End followed by typing appends to the existing text, which is why the stored value is
    // expected as "Confezioni (conf.)".
    QTest::keyClick(editor, Qt::Key_End);
    QTest::keyClicks(editor, QStringLiteral(" (conf.)"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The store and the move happen through events after Return, so the check polls until the cell
    // changes.
    QTRY_COMPARE(cell(), QPoint(0, 2));
    QCOMPARE(dmGenerale->tabDomini->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("Confezioni (conf.)"));
    ctx.prompter.verifyDone();
}

void TestDomini::screenshot()
{
    ProgramContext ctx(true);
    TfrmDomini *frm = openDomini(ctx);
    QVERIFY(dmGenerale->tabTDominio->locate(QStringLiteral("DOMINIO"), QStringLiteral("UNITA_MIS")));
    focus(frm->grdDomini->view());
    // Lets pending layout and paint events run, so the grab below captures the finished window.
    QApplication::processEvents();
    const QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    // The child area is covered by the window's light blue page.
    const QPoint inside = frm->mapTo(ctx.frm.get(), QPoint(frm->width() - 5, frm->height() - 5));
    QCOMPARE(image.pixelColor(inside * image.devicePixelRatio()), QColor(237, 241, 251));
    // The image is saved only when the variable is set; otherwise the test just checks the colour.
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(image.save(dir + QStringLiteral("/frmDomini.png")));
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestDomini)
#include "tst_domini.moc"
