#include "recipes/frmRicetteG.h"

#include "app/StampaTabella.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ingredients/FiltroCategoria.h"
#include "recipes/CalcoliRicetta.h"
#include "recipes/CancellaRicetta.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QKeyEvent>
#include <QScopeGuard>
#include <QVBoxLayout>

namespace {

// The placeholder of the category filter's line (always true).
const QString TutteLeCategorie = QStringLiteral("   AND a.categoria = a.categoria");

const QString Titolo = QStringLiteral("Elenco ricette");
// The print job keeps the name of the ingredient list, whose report this one shares.
const QString NomeLavoro = QStringLiteral("Lista degli ingredienti");

} // namespace

TfrmRicetteG::TfrmRicetteG() : TfrmMDIChild(QStringLiteral("frmRicetteG"))
{
    setWindowTitle(QStringLiteral("Tabella ricette"));

    // Each recipe with the sums over its rows joined to their components (a recipe without rows
    // has empty sums and counts as unpriced), with 2 decimals and the cost with 4. Each sum of
    // products is exact and divided once, then rounded by its cast.
    tabRicette = dmGenerale->CreateDataSet(QStringLiteral("tabRicette"), this);
    QStringList sql{QStringLiteral("SELECT a.id, a.nome, a.categoria, a.um, a.qta_pf, a.preferito,"),
                    QStringLiteral("       a.zuccheri, a.grassi, a.proteine, a.lattosio, a.altri_solidi, a.acqua, a.prezzo,"),
                    QStringLiteral("       CAST(SUM(s.quantita) AS NUMERIC(18,2)) AS qta_totale,")};
    for (const char *name : ricette::CampiNutrienti)
        sql << QStringLiteral("       CAST(SUM(i.%1 * s.quantita) / 100 AS NUMERIC(18,2)) AS %1_qta,")
                   .arg(QString::fromLatin1(name).toLower());
    sql << QStringLiteral("       COUNT(CASE WHEN i.prezzo = 0 THEN 1 END) + COUNT(CASE WHEN i.prezzo IS NULL THEN 1 END)"
                          " AS no_prezzo,")
        << QStringLiteral("       CAST(SUM(i.prezzo * s.quantita * (100 + COALESCE(sm.perc_scarto, 0))) / 100000"
                          " AS NUMERIC(18,4)) AS prezzo_tot")
        << QStringLiteral("  FROM articoli a")
        << QStringLiteral("  LEFT JOIN sottoarticoli s ON s.art_id_base = a.id")
        << QStringLiteral("  LEFT JOIN articoli i ON i.id = s.art_id_ingr")
        << QStringLiteral("  LEFT JOIN scarto_medio sm ON sm.art_id = s.art_id_ingr")
        << QStringLiteral(" WHERE a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'R')");
    lineaCategoria_ = int(sql.size());
    sql << TutteLeCategorie
        << QStringLiteral(" GROUP BY a.id, a.nome, a.categoria, a.um, a.qta_pf, a.preferito, a.zuccheri, a.grassi,")
        << QStringLiteral("          a.proteine, a.lattosio, a.altri_solidi, a.acqua, a.prezzo")
        << QStringLiteral(" ORDER BY a.categoria, a.nome");
    tabRicette->SelectSQL = sql;
    // Only the name and the preferred flag are written; whatever else is typed into a line stays
    // on screen until the list is read again. New recipes are made in the recipe window.
    tabRicette->ModifySQL = {QStringLiteral("UPDATE articoli SET nome = :NOME, preferito = :PREFERITO"),
                             QStringLiteral(" WHERE id = :OLD_ID")};
    tabRicette->DeleteSQL = {QStringLiteral("DELETE FROM articoli WHERE id = :OLD_ID")};
    // What the update writes is read again before a line is edited: a name or flag changed
    // meanwhile by the recipe window or another desktop is not written back with its old value.
    tabRicette->RefreshSQL = {QStringLiteral("SELECT a.id, a.nome, a.preferito FROM articoli a WHERE a.id = :ID")};

    for (const char *name : ricette::CampiNutrienti) {
        db::Field &f = tabRicette->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("0.00");
        f.editFormat = QStringLiteral("0.00");
    }
    for (const char *name : {"SLNG", "SECCO", "TOTALE"}) {
        db::Field &f = tabRicette->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.scale = 2;
        f.displayFormat = QStringLiteral("0.00");
    }
    db::Field &qtaPf = tabRicette->declareField(QStringLiteral("QTA_PF"), db::FieldType::Integer);
    qtaPf.displayFormat = QStringLiteral("#,##0");
    tabRicette->addCalculatedField(QStringLiteral("CALORIE"), db::FieldType::Integer);
    tabRicette->addCalculatedField(QStringLiteral("CALORIE_ETTO"), db::FieldType::Integer);
    for (const char *name : {"PREZZO", "PREZZO_TOT"}) {
        db::Field &f = tabRicette->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("#,##0.00");
        f.editFormat = QStringLiteral("0.00");
    }

    const auto changed = [](db::DataSet &ds) { dmGenerale->AfterChange(&ds); };
    tabRicette->OnCalcFields = [this](db::DataSet &ds) { tabRicetteCalcFields(ds); };
    tabRicette->BeforeInsert = [this](db::DataSet &ds) { tabRicetteBeforeInsert(ds); };
    tabRicette->BeforePost = [this](db::DataSet &ds) { tabRicetteBeforePost(ds); };
    tabRicette->AfterEdit = changed;
    tabRicette->AfterDelete = changed;
    tabRicette->BeforeDelete = [this](db::DataSet &ds) { tabRicetteBeforeDelete(ds); };

    pnlFiltro = new TFiltroCategoria(QStringLiteral("Visualizza solo ricette della categoria "), dmGenerale->qCatRicF,
                                     false, this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    pnlFiltro->CanChange = [] { return frmMain->CanClose(); };
    connect(pnlFiltro, &TFiltroCategoria::categoryChanged, this, &TfrmRicetteG::FiltroCategoriaChange);

    grdRicette = new ui::DataGrid(tabRicette, this);
    grdRicette->setObjectName(QStringLiteral("grdRicette"));
    AttachXlsPopUp(grdRicette);
    QList<ui::GridColumn> columns{
        {QStringLiteral("NOME"), QStringLiteral("Nome"), 215},
        {QStringLiteral("PREFERITO"), QStringLiteral("Ing."), 30},
        {QStringLiteral("CATEGORIA"), QStringLiteral("Categoria"), 120},
        {QStringLiteral("ZUCCHERI"), QStringLiteral("Zuccheri"), 60},
        {QStringLiteral("GRASSI"), QStringLiteral("Grassi"), 60},
        {QStringLiteral("PROTEINE"), QStringLiteral("Proteine"), 60},
        {QStringLiteral("LATTOSIO"), QStringLiteral("Lattosio"), 60},
        {QStringLiteral("SLNG"), QStringLiteral("S.L.N.G."), 60},
        {QStringLiteral("ALTRI_SOLIDI"), QStringLiteral("Altri solidi"), 70},
        {QStringLiteral("SECCO"), QStringLiteral("T. secco"), 60},
        {QStringLiteral("ACQUA"), QStringLiteral("Acqua"), 60},
        {QStringLiteral("QTA_PF"), QStringLiteral("Gr. P.F."), 62},
        {QStringLiteral("CALORIE_ETTO"), QStringLiteral("Kcal"), 45},
        {QStringLiteral("PREZZO_TOT"), QStringLiteral("€ Tot."), 62},
        {QStringLiteral("PREZZO"), QStringLiteral("€ / Kg."), 62}};
    for (ui::GridColumn &c : columns) {
        if (c.field == QLatin1String("PREFERITO")) {
            c.checkBox = true;
            c.alignment = Qt::AlignCenter;
        }
        if (c.field == QLatin1String("SLNG") || c.field == QLatin1String("SECCO") ||
            c.field == QLatin1String("PREZZO_TOT"))
            c.readOnly = true;
        if (c.field == QLatin1String("CATEGORIA"))
            c.visible = false;
    }
    grdRicette->setColumns(columns);
    grdRicette->setBands({{QStringLiteral("Ricetta"), 3},
                          {QStringLiteral("Titolazione (%)"), 8},
                          {QStringLiteral("Dati"), 4}});
    grdRicette->setLookup(QStringLiteral("CATEGORIA"), dmGenerale->qCatRic, QStringLiteral("CATEGORIA"),
                          QStringLiteral("DESCRIZIONE"));
    // Non-fat milk solids grey, total solids red, water blue; the costs red while some component
    // of the recipe has no price.
    grdRicette->setCellStyle([this](int record, const QString &field) {
        ui::DataSetModel::CellStyle style;
        if (field == QLatin1String("SLNG"))
            style.foreground = QColor(0x80, 0x80, 0x80);
        else if (field == QLatin1String("SECCO"))
            style.foreground = QColor(0xFF, 0, 0);
        else if (field == QLatin1String("ACQUA"))
            style.foreground = QColor(0, 0, 0xFF);
        else if (field == QLatin1String("PREZZO_TOT") || field == QLatin1String("PREZZO")) {
            const QVariant v = tabRicette->valueAt(record, tabRicette->fieldByName(QStringLiteral("NO_PREZZO")).index());
            if (v.toLongLong() > 0)
                style.foreground = QColor(0xFF, 0, 0);
        }
        return style;
    });
    // A double-click opens the recipe window; editing starts by typing, F2 or a click on the
    // current cell.
    grdRicette->view()->setEditTriggers(QAbstractItemView::SelectedClicked | QAbstractItemView::EditKeyPressed |
                                        QAbstractItemView::AnyKeyPressed);
    QFont cells = font();
    cells.setBold(false);
    pnlFiltro->setFont(cells);
    cells.setPixelSize(13);
    grdRicette->setFont(cells);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(pnlFiltro);
    layout->addWidget(grdRicette, 1);

    connect(grdRicette->view(), &QAbstractItemView::doubleClicked, this, [this] {
        if (frmMain->CanClose())
            ui::userAction([this] { ApriRicetta(); });
    });

    pnlFiltro->setCategory(frmMain->FiltroCategoriaRicette);
    tabRicette->open();

    MainDataSet = tabRicette;
    PrintProc = [this] { Stampa(); };
    GridProc = [this] { ApriRicetta(); };
}

TfrmRicetteG::~TfrmRicetteG() = default;

void TfrmRicetteG::tabRicetteCalcFields(db::DataSet &ds)
{
    dmGenerale->CalcolaTotali(ds);
    // Calories from the grams of the rows as read, per 100 g of their whole weight (not of the
    // stored batch weight): no weight, no calories.
    const db::Field &totale = ds.fieldByName(QStringLiteral("QTA_TOTALE"));
    const db::Decimal peso = totale.isNull() ? db::Decimal() : totale.asDecimal().round(0);
    ricette::Nutrienti qta;
    for (int i = 0; i < ricette::NumNutrienti; ++i)
        qta[i] = composition::valueOf(ds.fieldByName(QString::fromLatin1(ricette::CampiQta[i])).value());
    const ricette::ValoriVisualizzati valori = ricette::CalcolaValoriVisualizzati(
        {}, qta, peso, std::nullopt, ricette::LeggiFattoriCalorie(*dmGenerale->tabCalorie));
    db::Field &calorie = ds.fieldByName(QStringLiteral("CALORIE"));
    db::Field &etto = ds.fieldByName(QStringLiteral("CALORIE_ETTO"));
    calorie.setValue(valori.calorie ? QVariant(*valori.calorie) : QVariant());
    etto.setValue(valori.calorieEtto ? QVariant(*valori.calorieEtto) : QVariant());
}

void TfrmRicetteG::FiltroCategoriaChange(const QString &code)
{
    frmMain->FiltroCategoriaRicette = code;
    QString line = TutteLeCategorie;
    if (!code.isEmpty())
        line = QStringLiteral("   AND a.categoria = ") + db::quoted(code);
    tabRicette->setSelectLine(lineaCategoria_, line);
}

void TfrmRicetteG::FormActivate()
{
    GridProc = [this] { ApriRicetta(); };
    pnlFiltro->setCategory(frmMain->FiltroCategoriaRicette);
    if (frmMain->ArticoloDaMostrare != 0) {
        tabRicette->disableControls();
        const auto resume = qScopeGuard([this] {
            frmMain->ArticoloDaMostrare = 0;
            tabRicette->enableControls();
        });
        // Coming back from the recipe window: its saved values (and a recipe it has just made)
        // are read in, so that the line shows what the recipe window stored.
        if (!appenaLetta_ && !dmGenerale->PendingChanges && tabRicette->active())
            tabRicette->refresh();
        tabRicette->locate(QStringLiteral("ID"), frmMain->ArticoloDaMostrare);
    }
    appenaLetta_ = false;
    TfrmMDIChild::FormActivate();
}

bool TfrmRicetteG::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // The grid's own insert key asks for a new line, which opens the recipe window instead.
    if (event->key() == Qt::Key_Insert && !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::ShiftModifier))) {
        ui::userAction([] { frmMain->NavigatorAction(ui::DBNavigator::Insert); });
        return true;
    }
    return TfrmMDIChild::FormKeyDown(target, event);
}

void TfrmRicetteG::tabRicetteBeforeInsert(db::DataSet &)
{
    // New recipes are composed in the recipe window: it comes forward and starts the new recipe
    // there (which it refuses while it is locked); the table's own insertion is dropped without a
    // message.
    if (!openingRecipe_) {
        openingRecipe_ = true;
        const auto done = qScopeGuard([this] { openingRecipe_ = false; });
        frmMain->GestionesistemaRizododo1Click();
        TfrmMDIChild *recipe = frmMain->ActiveChild();
        if (recipe && recipe != this && recipe->objectName() == QLatin1String("frmRicette"))
            frmMain->NavigatorAction(ui::DBNavigator::Insert);
    }
    db::abort();
}

void TfrmRicetteG::tabRicetteBeforePost(db::DataSet &ds)
{
    const QString rifiuto = dmGenerale->ControllaNomeArticolo(ds.fieldByName(QStringLiteral("NOME")).asString(),
                                                              ds.fieldByName(QStringLiteral("ID")).value());
    if (rifiuto.isEmpty())
        return;
    grdRicette->setCurrentCell(ds.recNo(), QStringLiteral("NOME"));
    ui::prompter().info(rifiuto);
    db::abort();
}

void TfrmRicetteG::tabRicetteBeforeDelete(db::DataSet &ds)
{
    ricette::ConfermaCancellazioneRicetta(ds.fieldByName(QStringLiteral("ID")).asInteger(),
                                          ds.fieldByName(QStringLiteral("NOME")).asString());
}

void TfrmRicetteG::ApriRicetta()
{
    if (!tabRicette->active() || tabRicette->isEmpty())
        return;
    frmMain->ArticoloDaMostrare = tabRicette->fieldByName(QStringLiteral("ID")).asInteger();
    frmMain->GestionesistemaRizododo1Click();
}

void TfrmRicetteG::Stampa() { StampaTabella(*grdRicette, Titolo, NomeLavoro); }

void TfrmRicetteG::Anteprima_stampa(bool preview, bool dialog) { AnteprimaTabella(*grdRicette, Titolo, NomeLavoro, preview, dialog); }
