/*
 * Lists the ingredients whose category has type "I", one per grid line, edited in place, with a
 * category filter and a preferred-only filter. The filters rewrite fixed lines of the select and
 * store their values on frmMain (FiltroCategoriaIngredienti, UsaIngredientiPreferiti), which
 * FormActivate reads back each time the window comes forward. Dataset events pass their side
 * effects to dmGenerale and to the ingredienti helpers. New records, double-clicks and Grid all
 * lead to the ingredient card: the ID travels in frmMain->ArticoloDaMostrare, and FormActivate
 * here locates whatever ID is left there, then clears it.
 */
#include "ingredients/frmArticoG.h"

#include "app/StampaTabella.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ingredients/FiltroCategoria.h"
#include "ingredients/RegoleIngrediente.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// Lines of the select that the filters replace, and their placeholders (always true).
constexpr int LineaCategoria = 3;
constexpr int LineaPreferiti = 4;
// A condition that every row passing the WHERE already meets, so the line stays in place and its
// index does not move.
const QString TutteLeCategorie = QStringLiteral("   AND a.categoria = a.categoria");
const QString TuttiGliArticoli = QStringLiteral("   AND 0 = 0");

const QString Titolo = QStringLiteral("Lista degli ingredienti");

} // namespace

TfrmArticoG::TfrmArticoG() : TfrmMDIChild(QStringLiteral("frmArticoG"))
{
    setWindowTitle(QStringLiteral("Tabella ingredienti"));

    tabArticoli = dmGenerale->CreateDataSet(QStringLiteral("tabArticoli"), this);
    // The placeholders sit at indexes 3 and 4, and the setSelectLine calls below replace exactly
    // those two lines.
    tabArticoli->SelectSQL = {QStringLiteral("SELECT a.*"),
                              QStringLiteral("  FROM articoli a"),
                              QStringLiteral(" WHERE a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')"),
                              TutteLeCategorie,
                              TuttiGliArticoli,
                              QStringLiteral(" ORDER BY a.categoria, a.nome")};
    // Gives the dataset the table and key column its changes are written to, which makes the
    // in-place editing possible.
    tabArticoli->setTable(QStringLiteral("articoli"), {QStringLiteral("ID")});
    for (const char *name : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI", "ACQUA"}) {
        db::Field &f = tabArticoli->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("##0.00");
        f.editFormat = QStringLiteral("0.00");
    }
    // Water is typed freely; any other composition value puts it back to 100 - total solids.
    for (const char *name : ingredienti::CampiComposizione)
        tabArticoli->declareField(QString::fromLatin1(name), db::FieldType::Decimal).OnChange = [](db::Field &f) {
            ingredienti::ComposizioneChange(f.dataSet());
        };
    for (const char *name : {"SLNG", "SECCO", "TOTALE"}) {
        // Calculated fields, not read from the table: OnCalcFields fills them through
        // dmGenerale->CalcolaTotali.
        db::Field &f = tabArticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.scale = 2;
        f.displayFormat = QStringLiteral("##0.00");
    }
    db::Field &prezzo = tabArticoli->declareField(QStringLiteral("PREZZO"), db::FieldType::Decimal);
    prezzo.displayFormat = QStringLiteral("#,##0.00");
    prezzo.editFormat = QStringLiteral("0.00");
    // Impossible percentages and prices are refused as they are typed, as on the card.
    ingredienti::ImpostaLimiti(*tabArticoli);

    // Every insert, edit and delete is reported to dmGenerale->AfterChange, the same call the
    // other windows make.
    const auto changed = [](db::DataSet &ds) { dmGenerale->AfterChange(&ds); };
    tabArticoli->OnCalcFields = [](db::DataSet &ds) { dmGenerale->CalcolaTotali(ds); };
    // Never completes: tabArticoliBeforeInsert always ends in db::abort.
    tabArticoli->BeforeInsert = [this](db::DataSet &ds) { tabArticoliBeforeInsert(ds); };
    tabArticoli->AfterInsert = changed;
    tabArticoli->AfterEdit = changed;
    tabArticoli->AfterDelete = changed;
    tabArticoli->BeforePost = [this](db::DataSet &ds) { tabArticoliBeforePost(ds); };
    tabArticoli->AfterPost = [this](db::DataSet &ds) { tabArticoliAfterPost(ds); };
    // Deletion uses the shared ingredienti rules, the same ones the card relies on.
    tabArticoli->BeforeDelete = [](db::DataSet &ds) { ingredienti::BeforeDelete(ds); };

    pnlFiltro = new TFiltroCategoria(QStringLiteral("Visualizza solo categoria"), dmGenerale->qCatIngrF, true, this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    // The filter changes only when frmMain->CanClose() agrees, so pending changes are not re-read
    // away by a filter switch.
    pnlFiltro->CanChange = [] { return frmMain->CanClose(); };
    connect(pnlFiltro, &TFiltroCategoria::categoryChanged, this, &TfrmArticoG::FiltroCategoriaChange);
    connect(pnlFiltro, &TFiltroCategoria::preferitiChanged, this, &TfrmArticoG::SoloPreferitiChange);

    grdArticoli = new ui::DataGrid(tabArticoli, this);
    grdArticoli->setObjectName(QStringLiteral("grdArticoli"));
    AttachXlsPopUp(grdArticoli);
    QList<ui::GridColumn> columns{
        {QStringLiteral("CATEGORIA"), QStringLiteral("Categoria"), 125},
        {QStringLiteral("NOME"), QStringLiteral("Ingrediente"), 185},
        {QStringLiteral("UM"), QStringLiteral("U.m."), 62},
        {QStringLiteral("PREFERITO"), QStringLiteral("P."), 24},
        {QStringLiteral("ZUCCHERI"), QStringLiteral("Zuccheri"), 60},
        {QStringLiteral("GRASSI"), QStringLiteral("Grassi"), 60},
        {QStringLiteral("PROTEINE"), QStringLiteral("Proteine"), 60},
        {QStringLiteral("LATTOSIO"), QStringLiteral("Lattosio"), 60},
        {QStringLiteral("SLNG"), QStringLiteral("S.L.N.G."), 60},
        {QStringLiteral("ALTRI_SOLIDI"), QStringLiteral("Altri solidi"), 70},
        {QStringLiteral("SECCO"), QStringLiteral("T. secco"), 60},
        {QStringLiteral("ACQUA"), QStringLiteral("Acqua"), 60},
        {QStringLiteral("TOTALE"), QStringLiteral("Totale"), 60},
        {QStringLiteral("PREZZO"), QStringLiteral("Prezzo €"), 66},
        {QStringLiteral("CDATE"), QStringLiteral("CDATE"), 80},
        {QStringLiteral("MDATE"), QStringLiteral("MDATE"), 80}};
    // PREFERITO is shown as a centred check box; the three calculated columns cannot be typed
    // into, and TOTALE is also hidden.
    for (ui::GridColumn &c : columns) {
        if (c.field == QLatin1String("PREFERITO")) {
            c.checkBox = true;
            c.alignment = Qt::AlignCenter;
        }
        if (c.field == QLatin1String("SLNG") || c.field == QLatin1String("SECCO") || c.field == QLatin1String("TOTALE"))
            c.readOnly = true;
        if (c.field == QLatin1String("TOTALE"))
            c.visible = false;
    }
    grdArticoli->setColumns(columns);
    // Band widths add up to the 16 columns above: 4 ingredient columns, 10 composition columns
    // (ZUCCHERI through TOTALE) and 2 data columns (PREZZO is counted with the composition band,
    // CDATE and MDATE are the last two).
    grdArticoli->setBands({{QStringLiteral("Ingredienti"), 4},
                           {QStringLiteral("Titolazione"), 10},
                           {QStringLiteral("Dati"), 2, false}});
    grdArticoli->setLookup(QStringLiteral("CATEGORIA"), dmGenerale->qCatIngr, QStringLiteral("CATEGORIA"),
                           QStringLiteral("DESCRIZIONE"));
    grdArticoli->setLookup(QStringLiteral("UM"), dmGenerale->qUnitaMis, QStringLiteral("VALORE"),
                           QStringLiteral("DESCRIZIONE"));
    // Non-fat milk solids grey, total solids red, water blue; a price that is missing or 0 on red.
    grdArticoli->setCellStyle([this](int record, const QString &field) {
        ui::DataSetModel::CellStyle style;
        if (field == QLatin1String("SLNG"))
            style.foreground = QColor(0x80, 0x80, 0x80);
        else if (field == QLatin1String("SECCO"))
            style.foreground = QColor(0xFF, 0, 0);
        else if (field == QLatin1String("ACQUA"))
            style.foreground = QColor(0, 0, 0xFF);
        else if (field == QLatin1String("PREZZO")) {
            // Reads the raw stored value of this record, not the formatted text, so that an empty
            // price and a price of 0 both compare equal to the default Decimal.
            const QVariant v = tabArticoli->valueAt(record, tabArticoli->fieldByName(field).index());
            if (ui::gridDecimal(v) == db::Decimal())
                style.background = QColor(0xFF, 0, 0);
        }
        return style;
    });
    // A double-click opens the card; editing starts by typing, F2 or a click on the current cell.
    grdArticoli->view()->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                         QAbstractItemView::AnyKeyPressed);
    // Thirteen columns side by side: a slightly smaller plain face lets them fit the window.
    QFont cells = font();
    // The filter panel gets the plain face at its normal size; the pixel size is set afterwards,
    // so only the grid is made smaller.
    cells.setBold(false);
    pnlFiltro->setFont(cells);
    cells.setPixelSize(13);
    grdArticoli->setFont(cells);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(pnlFiltro);
    layout->addWidget(grdArticoli, 1);

    // A double-click while something is pending does nothing; otherwise userAction runs
    // ApriScheda.
    connect(grdArticoli->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (frmMain->CanClose())
            ui::userAction([this] { ApriScheda(); });
    });

    // The filters kept on the main window are applied before the first open.
    pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    tabArticoli->open();

    // These hand the dataset and the Print and Grid actions to the main window's generic commands.
    MainDataSet = tabArticoli;
    PrintProc = [this] { Stampa(); };
    GridProc = [this] { ApriScheda(); };
}

TfrmArticoG::~TfrmArticoG() = default;

void TfrmArticoG::FiltroCategoriaChange(const QString &code)
{
    // Stored on the main window so that the card and the next activation use the same category; an
    // empty code restores the always-true placeholder.
    frmMain->FiltroCategoriaIngredienti = code;
    QString line = TutteLeCategorie;
    if (!code.isEmpty())
        line = QStringLiteral("   AND a.categoria = ") + db::quoted(code);
    tabArticoli->setSelectLine(LineaCategoria, line);
}

void TfrmArticoG::SoloPreferitiChange(bool on)
{
    frmMain->UsaIngredientiPreferiti = on;
    tabArticoli->setSelectLine(LineaPreferiti, on ? QStringLiteral("   AND a.preferito = 1") : TuttiGliArticoli);
}

void TfrmArticoG::FormActivate()
{
    // Reassigned on every activation, so Grid from this window always opens the card.
    GridProc = [this] { ApriScheda(); };
    pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    // Zero means no ingredient is waiting. Controls stay disabled while the cursor moves, and the
    // scope guard clears the ID and re-enables them even if locate or refresh throws.
    if (frmMain->ArticoloDaMostrare != 0) {
        tabArticoli->disableControls();
        const auto resume = qScopeGuard([this] {
            frmMain->ArticoloDaMostrare = 0;
            tabArticoli->enableControls();
        });
        // An ingredient saved on the card after the list was read (a new one) is read in, so that
        // the table comes back on it; nothing is pending when a window is activated.
        if (!tabArticoli->locate(QStringLiteral("ID"), frmMain->ArticoloDaMostrare)) {
            // If the second locate also fails, the cursor stays where the refresh left it, and the
            // guard still clears the ID.
            tabArticoli->refresh();
            tabArticoli->locate(QStringLiteral("ID"), frmMain->ArticoloDaMostrare);
        }
    }
    TfrmMDIChild::FormActivate();
}

bool TfrmArticoG::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // The grid's own insert key asks for a new line, which opens the card instead.
    if (event->key() == Qt::Key_Insert && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        // Goes through the navigator, which leads to tabArticoliBeforeInsert and so to the card.
        ui::userAction([] { frmMain->NavigatorAction(ui::DBNavigator::Insert); });
        return true;
    }
    return TfrmMDIChild::FormKeyDown(target, event);
}

void TfrmArticoG::tabArticoliBeforeInsert(db::DataSet &)
{
    // New ingredients are entered on the card, with its checks: the card comes forward and starts
    // the new record there; the table's own insertion is dropped without a message.
    if (!openingCard_) {
        openingCard_ = true;
        const auto done = qScopeGuard([this] { openingCard_ = false; });
        frmMain->Titolazioneingrediente1Click();
        TfrmMDIChild *card = frmMain->ActiveChild();
        if (card && card != this && card->objectName() == QLatin1String("frmArtico"))
            frmMain->NavigatorAction(ui::DBNavigator::Insert);
    }
    // Reached on every path, including the first call, so no empty line is ever left in the table.
    db::abort();
}

void TfrmArticoG::tabArticoliBeforePost(db::DataSet &ds)
{
    // An empty result from ControllaNomeArticolo means the name is accepted; any other text is the
    // message that is shown.
    const QString rifiuto = dmGenerale->ControllaNomeArticolo(ds.fieldByName(QStringLiteral("NOME")).asString(),
                                                              ds.fieldByName(QStringLiteral("ID")).value());
    if (rifiuto.isEmpty())
        return;
    grdArticoli->setCurrentCell(ds.recNo(), QStringLiteral("NOME"));
    ui::prompter().info(rifiuto);
    db::abort();
}

void TfrmArticoG::tabArticoliAfterPost(db::DataSet &)
{
    // The PREFERITO flag may have changed, so the filter panel's preferred caption is refreshed
    // after each post.
    pnlFiltro->refreshPreferitiCaption();
}

void TfrmArticoG::ApriScheda()
{
    // With no current ingredient there is nothing to show, and the card is not opened.
    if (!tabArticoli->active() || tabArticoli->isEmpty())
        return;
    // The same field FormActivate reads, so the choice of ingredient crosses between the two
    // windows through frmMain.
    frmMain->ArticoloDaMostrare = tabArticoli->fieldByName(QStringLiteral("ID")).asInteger();
    frmMain->Titolazioneingrediente1Click();
}

// The same title is passed for both title arguments.
void TfrmArticoG::Stampa() { StampaTabella(*grdArticoli, Titolo, Titolo); }

void TfrmArticoG::Anteprima_stampa(bool preview, bool dialog) { AnteprimaTabella(*grdArticoli, Titolo, Titolo, preview, dialog); }
