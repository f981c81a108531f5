/*
 * A read-only list window over dmGenerale's tabAnag: a grid with seven visible columns and four
 * hidden ones, whose double click and the base window's grid procedure both call frmMain's
 * Anagrafica1Click. F3 runs CercaFornitore as a user action, and printing goes through a landscape
 * GridReport preview of the grid. The base window receives the dataset, the list-only flag and the
 * grid and print procedures as lambdas in the constructor, so they are set before the window is
 * used.
 */
#include "frmAnagraf.h"

#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "frmFornitori.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

TfrmAnagraf::TfrmAnagraf() : TfrmMDIChild(QStringLiteral("frmAnagraf"))
{
    setWindowTitle(QStringLiteral("Anagrafica clienti"));
    grdAnag = new ui::DataGrid(dmGenerale->tabAnag, this);
    grdAnag->setObjectName(QStringLiteral("grdAnag"));
    QList<ui::GridColumn> columns{{QStringLiteral("RAGIONE"), QStringLiteral("Ragione sociale"), 270},
                                  {QStringLiteral("INDIRIZZO"), QStringLiteral("Indirizzo"), 200},
                                  {QStringLiteral("CAP"), QStringLiteral("CAP"), 60},
                                  {QStringLiteral("LUOGO"), QStringLiteral("Luogo (prov)"), 135},
                                  {QStringLiteral("TEL1"), QStringLiteral("Telefono"), 100},
                                  {QStringLiteral("TEL2"), QStringLiteral("Cell."), 100},
                                  {QStringLiteral("FAX"), QStringLiteral("Fax"), 100},
                                  {QStringLiteral("EMAIL"), QStringLiteral("E-mail"), 200},
                                  {QStringLiteral("PART_IVA"), QStringLiteral("Partita IVA"), 100},
                                  {QStringLiteral("COD_FISC"), QStringLiteral("Cod. fiscale"), 130},
                                  {QStringLiteral("WEB"), QStringLiteral("Sito internet"), 200}};
    // Indexes 7 to 10 are EMAIL, PART_IVA, COD_FISC and WEB: they stay in the grid's setup, so
    // they can be shown by field name later, but start hidden.
    for (int c = 7; c < columns.size(); ++c)
        columns[c].visible = false;
    grdAnag->setColumns(columns);
    grdAnag->setReadOnly(true);
    grdAnag->setColumnMovingAllowed(false);
    // The cells take the window's own font with bold switched off, whatever weight the window font
    // carries.
    QFont cells = font();
    cells.setBold(false);
    grdAnag->setFont(cells);

    // The grid fills the window inside a 12-pixel margin on every side.
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->addWidget(grdAnag);

    connect(grdAnag->view(), &QAbstractItemView::doubleClicked, this, [this] { ApriScheda(); });

    MainDataSet = dmGenerale->tabAnag;
    ListOnly = true;   // suppliers are added and deleted on their card
    GridProc = [this] { ApriScheda(); };
    PrintProc = [this] { Stampa(); };
}

TfrmAnagraf::~TfrmAnagraf() = default;

bool TfrmAnagraf::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // Only a plain F3, or F3 with Shift, is taken here; with Ctrl or Alt it goes to the base
    // window like every other key.
    if (event->key() == Qt::Key_F3 && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        // Any database error or exception from the search is shown as a message by userAction
        // instead of leaving the key handler.
        ui::userAction([] { CercaFornitore(); });
        return true;
    }
    return TfrmMDIChild::FormKeyDown(target, event);
}

void TfrmAnagraf::ApriScheda()
{
    // Reached from the double click and from GridProc alike, so both gestures do the same thing.
    frmMain->Anagrafica1Click();
}

void TfrmAnagraf::SetUpReport(ui::GridReport &report) const
{
    // The report prints no band row and no footer; its page header carries only the centred title.
    report.orientation = QPageLayout::Landscape;
    report.margins = {12.5, 15, 12.5, 15};
    report.headerDistance = 8;
    report.footerDistance = 7;
    report.headerCentre = {QStringLiteral("Lista fornitori")};
    report.jobName = QStringLiteral("Lista fornitori");
    report.printBands = false;
    report.printFooter = false;
}

void TfrmAnagraf::Stampa()
{
    // The addresses are printed, not shown in the window: hidden again whatever the preview did.
    grdAnag->setColumnVisible(QStringLiteral("EMAIL"), true);
    // Only EMAIL is brought in; PART_IVA, COD_FISC and WEB stay hidden, so the report shows the
    // seven listed columns plus the address. The guard also runs when the preview throws.
    const auto hide = qScopeGuard([this] { grdAnag->setColumnVisible(QStringLiteral("EMAIL"), false); });
    ui::GridReport report(*grdAnag);
    SetUpReport(report);
    report.preview();
}
