/*
 * The operations window records loads, production runs and other uses, all over the data module's
 * shared document and row datasets (tabDoc, tabRighe). A mode ("C", "P" or "S") decides which pair
 * of panels is shown, and swaps the kind line of the documents statement. The date combo swaps its
 * date line, and each swap re-reads the documents and then their rows. qSaldo follows the article
 * of the current row, and keyboard, focus and lookup hooks add, post or block rows depending on
 * the mode. inFiltro_ and shownDate_ keep changes the code makes to the combo apart from the
 * user's.
 */
#include "frmCarico.h"

#include "app/frmMain.h"
#include "data/ValoriMovimenti.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ui/DBControls.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QStandardItemModel>
#include <QTableView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

const QString KindLineAll = QStringLiteral(" WHERE genere = genere");
// An always-true date line, meaning all dates. FiltroData compares the text it builds with this
// line and skips a re-read when they are equal.
const QString DateLineAll = QStringLiteral("   AND data = data");
// These are positions within tabDoc->SelectSQL that ApplicaModo and FiltroData overwrite, so that
// statement must keep its kind and date filters on exactly these lines.
constexpr int KindLine = 8;     // of the documents select
constexpr int DateLine = 9;

// Gives the group box a bold font so its title stands out. grid() sets the font of each list back
// to plain, because children inherit the box's font.
QGroupBox *panel(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

// If the box already has a layout, it is reused, so a second call on the same box stacks a second
// list in it. The later static_casts to QVBoxLayout on a panel depend on this function having
// created that layout.
ui::DataGrid *grid(db::DataSet *ds, QGroupBox *box, const QString &name, const QList<ui::GridColumn> &columns)
{
    auto *g = new ui::DataGrid(ds, box);
    g->setObjectName(name);
    g->setColumns(columns);
    g->setSortingAllowed(false);
    g->setColumnMovingAllowed(false);
    QFont plain = g->font();
    plain.setBold(false);
    g->setFont(plain);
    // A second list of the same panel (the assistant) shares its place, shown in turn.
    auto *layout = qobject_cast<QBoxLayout *>(box->layout());
    if (!layout) {
        layout = new QVBoxLayout(box);
        layout->setContentsMargins(6, 6, 6, 6);
    }
    layout->addWidget(g);
    return g;
}

// Rows with an ingredient: none in stock is yellow, less than none red.
ui::DataSetModel::CellStyle coloreGiacenza(db::DataSet *rows, int record)
{
    ui::DataSetModel::CellStyle style;
    const db::Field *article = rows->findField(QStringLiteral("ART_ID"));
    const db::Field *available = rows->findField(QStringLiteral("QTA_DISPO"));
    // If either column is missing from the dataset, no colour is applied.
    if (!article || !available)
        return style;
    const QVariant id = rows->valueAt(record, article->index());
    // A row with a null or zero article, such as a freshly appended row, stays uncoloured.
    if (id.isNull() || id.toLongLong() == 0)
        return style;
    // A stock of 0 paints the row yellow, a stock of -2.5 paints it red, and a stock of 3 leaves
    // the default background.
    const db::Decimal stock = ui::gridDecimal(rows->valueAt(record, available->index()));
    if (stock.isZero())
        style.background = QColor(255, 255, 0);
    else if (stock < db::Decimal())
        style.background = QColor(255, 0, 0);
    return style;
}

} // namespace

TfrmCarico::TfrmCarico() : TfrmMDIChild(QStringLiteral("frmCarico"))
{
    setWindowTitle(QStringLiteral("Registrazione operazioni"));
    db::DataSet *doc = dmGenerale->tabDoc;
    db::DataSet *rows = dmGenerale->tabRighe;

    qDate = dmGenerale->CreateDataSet(QStringLiteral("qDate"), this);
    // One row per date with its document count, plus a UNION row with a NULL date whose ordering
    // key is MAX(data)+1. Under ORDER BY 2 DESC that key puts the all-dates row first, so index 0
    // of the combo always means all dates. Its count is every document of the kind.
    qDate->SelectSQL = {QStringLiteral("SELECT d.data, d.data ordine, COUNT(*) num_doc"),
                        QStringLiteral("  FROM documenti d"),
                        KindLineAll,
                        QStringLiteral(" GROUP BY d.data"),
                        QStringLiteral("UNION"),
                        QStringLiteral("SELECT CAST (NULL AS DATE), MAX (data) + 1, COUNT(*)"),
                        QStringLiteral("  FROM documenti"),
                        KindLineAll,
                        QStringLiteral(" ORDER BY 2 DESC")};
    qDate->addCalculatedField(QStringLiteral("DESCRIZIONE"), db::FieldType::String, 10);
    // The text must match the one AggiornaConteggio rebuilds, because that method finds the count
    // by comparing it with the combo's text.
    qDate->OnCalcFields = [](db::DataSet &ds) {
        const db::Field &data = ds.fieldByName(QStringLiteral("DATA"));
        ds.fieldByName(QStringLiteral("DESCRIZIONE"))
            .setValue(data.isNull() ? QStringLiteral("Tutte") : data.asDate().toString(QStringLiteral("dd/MM/yyyy")));
    };

    qSaldo = dmGenerale->CreateDataSet(QStringLiteral("qSaldo"), this);
    // The LEFT JOIN keeps an article that has no movements, and IIF turns its missing totals into
    // 0. The statement returns at most one row, for the :art_id parameter.
    qSaldo->SelectSQL = {QStringLiteral("SELECT a.id art_id, a.nome, a.um,"),
                         QStringLiteral("       IIF (c.carico IS NULL, 0, c.carico) carico,"),
                         QStringLiteral("       IIF (c.scarico IS NULL, 0, c.scarico) scarico,"),
                         QStringLiteral("       IIF (c.saldo IS NULL, 0, c.saldo) saldo"),
                         QStringLiteral("  FROM articoli a LEFT JOIN carico_scarico c ON c.art_id = a.id"),
                         QStringLiteral(" WHERE a.id = :art_id")};
    // Shows the three totals with thousands separators and two decimals.
    for (const char *name : {"CARICO", "SCARICO", "SALDO"})
        qSaldo->declareField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = QStringLiteral("#,##0.00");
    // Starts at 0, the same value AggiornaSaldo uses when there is no current row.
    qSaldo->setParam(QStringLiteral("ART_ID"), 0);

    qBasi = dmGenerale->CreateDataSet(QStringLiteral("qBasi"), this);
    // The product lookup for runs, limited to articles whose category has tipo 'R'.
    qBasi->SelectSQL = {QStringLiteral("SELECT id, nome"), QStringLiteral("  FROM articoli"),
                        QStringLiteral(" WHERE categoria IN (SELECT categoria FROM categorie WHERE tipo = 'R')"),
                        QStringLiteral(" ORDER BY nome")};
    qAltriUsi = dmGenerale->CreateDataSet(QStringLiteral("qAltriUsi"), this);
    qAltriUsi->SelectSQL = {QStringLiteral("SELECT valore, desc_it descrizione"), QStringLiteral("  FROM domini"),
                            QStringLiteral(" WHERE dominio = 'ALTRI_USI'"), QStringLiteral(" ORDER BY valore")};
    qStatiCat = dmGenerale->CreateDataSet(QStringLiteral("qStatiCat"), this);
    qStatiCat->SelectSQL = {QStringLiteral("SELECT s.stato, d.desc_it stato_desc"),
                            QStringLiteral("  FROM stati_cat s, domini d"),
                            QStringLiteral(" WHERE s.categoria = s.categoria"),
                            QStringLiteral("   AND d.dominio = 'STATI_ING'"),
                            QStringLiteral("   AND d.valore = s.stato"),
                            QStringLiteral("ORDER BY stato")};
    // The three lookup lists are read once, when the window is created.
    for (db::DataSet *list : {qBasi, qAltriUsi, qStatiCat})
        list->open();

    // Order matters here: buildHeader installs the window's QGridLayout, which buildPanels and
    // buildSide static_cast and fill in row 1.
    buildHeader();
    buildPanels();
    buildSide();

    MainDataSet = doc;
    PrintProc = nullptr;
    // The grid action of the base window opens the summary on the current document.
    GridProc = [this] { ApriRiepilogo(); };

    // The rows follow the current document (the data module re-reads them); the panel follows the
    // current row.
    connect(rows, &db::DataSet::currentChanged, this, [this] { AggiornaSaldo(); });
    connect(rows, &db::DataSet::contentReset, this, [this] { AggiornaSaldo(); });
    // The data module reports a refused document by a column caption. focusColumn looks that
    // caption up in the current mode's document list.
    connect(dmGenerale, &TdmGenerale::documentoRifiutato, this, [this](const QString &column) { focusColumn(column); });
    connect(rows, &db::DataSet::recordChanged, this, [this] { AggiornaSaldo(); });
    // Entering an empty rows list of loads or other uses starts its first row.
    connect(qApp, &QApplication::focusChanged, this, [this](QWidget *before, QWidget *now) {
        if (!now || !isAncestorOf(now))
            return;
        for (ui::DataGrid *g : {grdRigheCarico, grdElencoUsi}) {
            if (!g->isAncestorOf(now) || (before && g->isAncestorOf(before)))
                continue;
            db::DataSet *rows = dmGenerale->tabRighe;
            if (rows->active() && rows->isEmpty() && dmGenerale->tabDoc->active() && !dmGenerale->tabDoc->isEmpty())
                ui::userAction([this] { NuovaRiga(); });
        }
    });
    // A new document: the focus on the first column to fill.
    connect(doc, &db::DataSet::recordInserted, this, [this] {
        QTimer::singleShot(0, this, [this] {
            ui::DataGrid *docs = gridDocumenti();
            if (!docs || dmGenerale->tabDoc->state() != db::DataSetState::Insert)
                return;
            // The first field to fill depends on the mode: NUMERO for loads, ART_ID_BASE for runs,
            // DATA for other uses.
            const QString first = modo_ == QLatin1String("C")   ? QStringLiteral("NUMERO")
                                  : modo_ == QLatin1String("P") ? QStringLiteral("ART_ID_BASE")
                                                                : QStringLiteral("DATA");
            docs->setCurrentCell(dmGenerale->tabDoc->recNo(), first);
        });
    });

    // At creation: all dates, the documents of no kind yet (the activation applies the mode).
    doc->SelectSQL[DateLine] = DateLineAll;
    resize(DesignWidth, DesignHeight);
}

TfrmCarico::~TfrmCarico() = default;

void TfrmCarico::buildHeader()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlTestata"));
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("Data"), strip));
    cmbData = new QComboBox(strip);
    cmbData->setObjectName(QStringLiteral("cmbData"));
    cmbData->setMaxVisibleItems(20);
    cmbData->setMinimumWidth(110);
    // Each date with the number of its documents beside it.
    auto *dates = new QStandardItemModel(0, 2, cmbData);
    cmbData->setModel(dates);
    cmbData->setModelColumn(0);
    auto *list = new QTableView(cmbData);
    list->horizontalHeader()->hide();
    list->verticalHeader()->hide();
    list->setShowGrid(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    list->verticalHeader()->setDefaultSectionSize(list->fontMetrics().height() + 4);
    cmbData->setView(list);
    list->setMinimumWidth(170);
    h->addWidget(cmbData);
    edtNumDoc = new QLineEdit(strip);
    edtNumDoc->setObjectName(QStringLiteral("edtNumDoc"));
    edtNumDoc->setReadOnly(true);
    edtNumDoc->setFocusPolicy(Qt::NoFocus);
    edtNumDoc->setMaximumWidth(60);
    edtNumDoc->setAlignment(Qt::AlignRight);
    h->addWidget(edtNumDoc);
    h->addSpacing(24);
    h->addWidget(new QLabel(QStringLiteral("Operazioni"), strip));
    btnCarico = new QPushButton(QStringLiteral("Carico"), strip);
    btnProduzione = new QPushButton(QStringLiteral("Produzione"), strip);
    btnAltriUsi = new QPushButton(QStringLiteral("Altri usi"), strip);
    // Each button is checkable, so a click toggles its own check mark. ApplicaModo always sets the
    // checks again, so clicking the button that is already checked leaves it checked.
    for (auto [b, name, mode] : {std::tuple{btnCarico, "btnCarico", "C"}, std::tuple{btnProduzione, "btnProduzione", "P"},
                                 std::tuple{btnAltriUsi, "btnAltriUsi", "S"}}) {
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
        const QString m = QString::fromLatin1(mode);
        connect(b, &QPushButton::clicked, this, [this, m] {
            ui::userAction([this, m] {
                // When the main window refuses (CanClose is false), the current mode is applied
                // again only to restore the checks the click changed. It re-reads nothing, since
                // the mode is unchanged and the documents are open.
                if (frmMain && !frmMain->CanClose()) {
                    ApplicaModo(modo_);   // the buttons show the mode in force
                    return;
                }
                ApplicaModo(m);
            });
        });
    }
    h->addSpacing(24);
    chkPreferiti = new QCheckBox(QStringLiteral("Usa ingredienti preferiti"), strip);
    chkPreferiti->setObjectName(QStringLiteral("chkPreferiti"));
    chkPreferiti->setChecked(ValoriMovimenti().UsaIngredientiPreferiti);
    connect(chkPreferiti, &QCheckBox::toggled, this, [](bool on) { ValoriMovimenti().UsaIngredientiPreferiti = on; });
    h->addWidget(chkPreferiti);
    h->addStretch();

    // Changes the code makes to the combo (with inFiltro_ set) only refresh the count. A user
    // change is either accepted, and recorded in shownDate_, or reverted to shownDate_ under the
    // same guard so the revert does not re-enter this handler.
    connect(cmbData, &QComboBox::currentIndexChanged, this, [this](int index) {
        if (inFiltro_) {
            AggiornaConteggio();
            return;
        }
        // Another date reads the documents again: not while something typed is pending.
        if (frmMain && !frmMain->CanClose()) {
            inFiltro_ = true;
            cmbData->setCurrentIndex(shownDate_);
            inFiltro_ = false;
            return;
        }
        shownDate_ = index;
        AggiornaConteggio();
        ui::userAction([this] { FiltroData(); });
    });
    // Row 0 holds the header strip across both columns. Row 1 gets the panels in column 0 and the
    // side column in column 1.
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->addWidget(strip, 0, 0, 1, 2);
}

void TfrmCarico::buildPanels()
{
    db::DataSet *doc = dmGenerale->tabDoc;
    db::DataSet *rows = dmGenerale->tabRighe;
    auto *layout = static_cast<QGridLayout *>(this->layout());
    auto *left = new QWidget(this);
    auto *v = new QVBoxLayout(left);
    v->setContentsMargins(0, 0, 0, 0);

    // Every mode's panels are built now and share tabDoc and tabRighe. ApplicaModo only shows the
    // pair for the current mode, and the layout gives no room to hidden panels.
    pnlDocCarico = panel(QStringLiteral(" Documenti di carico "), left);
    grdDocCarico = grid(doc, pnlDocCarico, QStringLiteral("grdDocCarico"),
                        {{QStringLiteral("DATA"), QStringLiteral("Data arrivo"), 100},
                         {QStringLiteral("NUMERO"), QStringLiteral("Num. doc."), 90},
                         {QStringLiteral("TIPO"), QStringLiteral("Tipo doc."), 170},
                         {QStringLiteral("ANAGR_ID_DESC"), QStringLiteral("Fornitore"), 320}});
    grdDocCarico->setLookup(QStringLiteral("TIPO"), dmGenerale->qTipiDoc, QStringLiteral("VALORE"), QStringLiteral("DESCRIZIONE"));
    pnlRigheCarico = panel(QStringLiteral(" Corpo del documento "), left);
    grdRigheCarico = grid(rows, pnlRigheCarico, QStringLiteral("grdRigheCarico"),
                          {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 250},
                           {QStringLiteral("STATO"), QStringLiteral("Stato"), 120},
                           {QStringLiteral("UM"), QStringLiteral("U.m."), 50, true},
                           {QStringLiteral("QTA_USO"), QStringLiteral("Q.ta"), 80},
                           {QStringLiteral("QTA_DISPO"), QStringLiteral("Giacenza"), 90, true}});
    grdRigheCarico->setLookup(QStringLiteral("STATO"), qStatiCat, QStringLiteral("STATO"), QStringLiteral("STATO_DESC"));
    // The states offered are those allowed for the ingredient's state category; none: no list.
    grdRigheCarico->setLookupHooks(
        QStringLiteral("STATO"),
        [this] {
            const QString category = dmGenerale->tabRighe->fieldByName(QStringLiteral("CAT_STATO")).asString();
            qStatiCat->close();
            // db::quoted wraps the category as a literal before it is spliced into the statement.
            qStatiCat->SelectSQL[2] = QStringLiteral(" WHERE s.categoria = ") + db::quoted(category);
            qStatiCat->open();
            if (!category.isEmpty() && !qStatiCat->isEmpty())
                return true;
            qStatiCat->close();
            qStatiCat->SelectSQL[2] = QStringLiteral(" WHERE s.categoria = s.categoria");
            qStatiCat->open();
            return false;
        },
        [this] {
            // After the choice, all states are read back, so the lookup can again describe states
            // of other categories.
            qStatiCat->close();
            qStatiCat->SelectSQL[2] = QStringLiteral(" WHERE s.categoria = s.categoria");
            qStatiCat->open();
        });

    pnlProduzione = panel(QStringLiteral(" Produzione "), left);
    grdProduzione = grid(doc, pnlProduzione, QStringLiteral("grdProduzione"),
                         {{QStringLiteral("DATA"), QStringLiteral("Data"), 100},
                          {QStringLiteral("ART_ID_BASE"), QStringLiteral("Prodotto"), 140},
                          {QStringLiteral("QUANTITA"), QStringLiteral("Calcolo su acqua/latte"), 160},
                          {QStringLiteral("QTA_PF"), QStringLiteral("Calcolo su peso finale"), 160},
                          {QStringLiteral("PREZZO"), QStringLiteral("Costo prodotto"), 110, true}});
    grdProduzione->setLookup(QStringLiteral("ART_ID_BASE"), qBasi, QStringLiteral("ID"), QStringLiteral("NOME"));
    pnlSviluppo = panel(QStringLiteral(" Sviluppo ricetta "), left);
    grdSviluppo = grid(rows, pnlSviluppo, QStringLiteral("grdSviluppo"),
                       {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 250, true},
                        {QStringLiteral("UM"), QStringLiteral("U.m."), 50, true},
                        {QStringLiteral("QTA_USO"), QStringLiteral("Q.tà"), 90, true},
                        {QStringLiteral("QTA_SCARTO"), QStringLiteral("Scarto"), 90},
                        {QStringLiteral("QTA_DISPO"), QStringLiteral("Giacenza"), 90, true}});
    // The assistant is created in the same panel as grdSviluppo, so grid() stacks it in that box.
    // It starts hidden, and Assistente shows one of the two at a time.
    grdAssistente = grid(rows, pnlSviluppo, QStringLiteral("grdAssistente"),
                         {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 420},
                          {QStringLiteral("QTA_USO"), QStringLiteral("Kg. / Lt."), 130},
                          {QStringLiteral("QTA_DISPO"), QStringLiteral("Giacenza"), 130}});
    grdAssistente->setReadOnly(true);
    QFont large = grdAssistente->font();
    // pointSizeF() is -1 when the font was set in pixels, and the pixel size is scaled instead.
    // For example, a 9-point font becomes 14.4 points.
    if (large.pointSizeF() > 0)
        large.setPointSizeF(large.pointSizeF() * 1.6);
    else
        large.setPixelSize(int(QFontInfo(large).pixelSize() * 1.6));
    large.setBold(true);
    grdAssistente->setFont(large);
    // The view gets the font as well as the grid widget.
    grdAssistente->view()->setFont(large);
    grdAssistente->hide();

    pnlAltriUsi = panel(QStringLiteral(" Altri usi "), left);
    grdAltriUsi = grid(doc, pnlAltriUsi, QStringLiteral("grdAltriUsi"), {{QStringLiteral("DATA"), QStringLiteral("Data uso"), 100}});
    lblNotaUsi = new QLabel(QStringLiteral("\nRegistrare gli ingredienti utilizzati per scopi diversi \ndalla produzione"),
                            pnlAltriUsi);
    lblNotaUsi->setAlignment(Qt::AlignCenter);
    // The layout was made by grid(); turning it left-to-right puts the note beside the narrow date
    // list instead of below it.
    static_cast<QVBoxLayout *>(pnlAltriUsi->layout())->setDirection(QBoxLayout::LeftToRight);
    pnlAltriUsi->layout()->addWidget(lblNotaUsi);
    grdAltriUsi->setMaximumWidth(160);
    pnlElencoUsi = panel(QStringLiteral(" Elenco usi "), left);
    grdElencoUsi = grid(rows, pnlElencoUsi, QStringLiteral("grdElencoUsi"),
                        {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 250},
                         {QStringLiteral("TIPO_USO"), QStringLiteral("Tipo uso"), 200},
                         {QStringLiteral("UM"), QStringLiteral("U.m."), 50, true},
                         {QStringLiteral("QTA_USO"), QStringLiteral("Q.ta"), 80},
                         {QStringLiteral("QTA_DISPO"), QStringLiteral("Giacenza"), 90, true}});
    grdElencoUsi->setLookup(QStringLiteral("TIPO_USO"), qAltriUsi, QStringLiteral("VALORE"), QStringLiteral("DESCRIZIONE"));
    // A kind of use chosen is posted at once; so is a product chosen for a run that has its quantity
    // (without one, the quantity's message would only interrupt the user on the way to typing it).
    grdElencoUsi->setLookupHooks(QStringLiteral("TIPO_USO"), [] { return true; }, [rows] {
        if (rows->isEditing())
            ui::userAction([rows] { rows->post(); });
    });
    // A run is posted on choosing a product only if QUANTITA is not zero.
    grdProduzione->setLookupHooks(QStringLiteral("ART_ID_BASE"), [] { return true; }, [doc] {
        if (doc->isEditing() && !doc->fieldByName(QStringLiteral("QUANTITA")).asDecimal().isZero())
            ui::userAction([doc] { doc->post(); });
    });

    // Only these three lists are coloured by stock; the load rows list is not.
    for (ui::DataGrid *g : {grdSviluppo, grdAssistente, grdElencoUsi})
        g->setCellStyle([rows](int record, const QString &) { return coloreGiacenza(rows, record); });

    // Row lists get stretch 3 and document lists get stretch 2, giving the rows the larger share
    // of height.
    for (QGroupBox *box : {pnlDocCarico, pnlRigheCarico, pnlProduzione, pnlSviluppo, pnlAltriUsi, pnlElencoUsi})
        v->addWidget(box, box == pnlRigheCarico || box == pnlSviluppo || box == pnlElencoUsi ? 3 : 2);
    layout->addWidget(left, 1, 0);
}

void TfrmCarico::buildSide()
{
    auto *layout = static_cast<QGridLayout *>(this->layout());
    auto *side = new QWidget(this);
    auto *v = new QVBoxLayout(side);
    v->setContentsMargins(0, 0, 0, 0);
    pnlDisponibilita = panel(QStringLiteral(" Disponibilità ingrediente "), side);
    auto *g = new QGridLayout(pnlDisponibilita);
    lblArticolo = new QLabel(pnlDisponibilita);
    lblArticolo->setObjectName(QStringLiteral("lblArticolo"));
    lblArticolo->setWordWrap(true);
    btnVaiArticolo = new QToolButton(pnlDisponibilita);
    btnVaiArticolo->setObjectName(QStringLiteral("btnVaiArticolo"));
    btnVaiArticolo->setText(QStringLiteral("..."));
    btnVaiArticolo->setToolTip(QStringLiteral("Vai all'articolo"));
    btnVaiArticolo->setFocusPolicy(Qt::NoFocus);
    g->addWidget(lblArticolo, 0, 0, 1, 2);
    g->addWidget(btnVaiArticolo, 0, 2);
    int row = 1;
    // Each tuple gives the address of the member to fill, the qSaldo field and the caption. Object
    // names come out as "edt" plus the lowercased field name.
    for (auto [edit, field, caption] : {std::tuple{&edtCarico, "CARICO", "Totale carico"},
                                        std::tuple{&edtScarico, "SCARICO", "Totale scarico"},
                                        std::tuple{&edtSaldo, "SALDO", "Disponibilità"}}) {
        *edit = new ui::DBEdit(qSaldo, QString::fromLatin1(field), pnlDisponibilita);
        (*edit)->setObjectName(QStringLiteral("edt") + QString::fromLatin1(field).toLower());
        (*edit)->setReadOnly(true);
        (*edit)->setFocusPolicy(Qt::NoFocus);
        (*edit)->setAlignment(Qt::AlignRight);
        g->addWidget(new QLabel(QString::fromUtf8(caption), pnlDisponibilita), row, 0);
        g->addWidget(*edit, row, 1, 1, 2);
        ++row;
    }
    v->addWidget(pnlDisponibilita);
    btnRintraccia = new QPushButton(QStringLiteral("Rintraccia"), side);
    btnRintraccia->setObjectName(QStringLiteral("btnRintraccia"));
    btnAssistente = new QPushButton(QStringLiteral("Assistente [F2]"), side);
    btnAssistente->setObjectName(QStringLiteral("btnAssistente"));
    for (QPushButton *b : {btnRintraccia, btnAssistente}) {
        b->setAutoDefault(false);
        b->setFocusPolicy(Qt::NoFocus);
        v->addWidget(b);
    }
    imgModo = new QLabel(side);
    imgModo->setObjectName(QStringLiteral("imgModo"));
    imgModo->setAlignment(Qt::AlignCenter);
    v->addWidget(imgModo, 1);
    layout->addWidget(side, 1, 1);
    layout->setColumnStretch(0, 3);
    layout->setColumnStretch(1, 1);
    layout->setRowStretch(1, 1);   // the lists take the height, the header strip keeps its own

    connect(btnRintraccia, &QPushButton::clicked, this, [this] { ui::userAction([this] { Rintraccia(); }); });
    connect(btnAssistente, &QPushButton::clicked, this, [this] { ui::userAction([this] { Assistente(); }); });
    // Without an open qSaldo row there is no article to show. Otherwise the article id is handed
    // to the main window before its action is triggered.
    connect(btnVaiArticolo, &QToolButton::clicked, this, [this] {
        ui::userAction([this] {
            if (!qSaldo->active() || qSaldo->isEmpty() || !frmMain)
                return;
            frmMain->ArticoloDaMostrare = qSaldo->fieldByName(QStringLiteral("ART_ID")).asInteger();
            frmMain->Titolazioneingrediente1->trigger();
        });
    });
}

// "P" and "S" have their own lists; any other mode, including an empty one, falls back to the load
// documents.
ui::DataGrid *TfrmCarico::gridDocumenti() const
{
    return modo_ == QLatin1String("P") ? grdProduzione : modo_ == QLatin1String("S") ? grdAltriUsi : grdDocCarico;
}

ui::DataGrid *TfrmCarico::gridRighe() const
{
    // In production the rows list is whichever of the two stacked lists is visible at the moment.
    if (modo_ == QLatin1String("P"))
        return grdAssistente->isVisible() ? grdAssistente : grdSviluppo;
    return modo_ == QLatin1String("S") ? grdElencoUsi : grdRigheCarico;
}

// Applies the mode to the panels, the buttons, the image and the stored setting, then reads the
// documents of that kind. Calling it again with the same mode while tabDoc is open only refreshes
// the widgets.
void TfrmCarico::ApplicaModo(const QString &mode)
{
    const bool changed = mode != modo_;
    modo_ = mode;
    ValoriMovimenti().MovementKind = mode;
    if (changed)
        grdAssistente->hide();
    const bool load = mode == QLatin1String("C"), run = mode == QLatin1String("P"), use = mode == QLatin1String("S");
    pnlDocCarico->setVisible(load);
    pnlRigheCarico->setVisible(load);
    pnlProduzione->setVisible(run);
    pnlSviluppo->setVisible(run);
    // isVisibleTo() checks only the assistant's own flag, so an unchanged production mode keeps
    // whichever list was shown.
    grdSviluppo->setVisible(run && !grdAssistente->isVisibleTo(pnlSviluppo));
    btnAssistente->setVisible(run);
    pnlAltriUsi->setVisible(use);
    pnlElencoUsi->setVisible(use);
    btnCarico->setChecked(load);
    btnProduzione->setChecked(run);
    btnAltriUsi->setChecked(use);
    imgModo->setPixmap(QPixmap(load ? QStringLiteral(":/images/lista.png")
                                    : run ? QStringLiteral(":/images/operazioni.png") : QStringLiteral(":/images/grid.png"))
                           .scaled(96, 96, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    if (!changed && dmGenerale->tabDoc->active())
        return;

    // An empty mode yields the all-kinds line. Otherwise the kind is quoted, so "P" gives " WHERE
    // genere = 'P'".
    const QString kindLine = mode.isEmpty() ? KindLineAll : QStringLiteral(" WHERE genere = '%1'").arg(mode);
    db::DataSet *doc = dmGenerale->tabDoc;
    doc->close();
    doc->SelectSQL[KindLine] = kindLine;
    doc->open();
    // Moving to the last document before RileggiRighe makes the rows list show that document's
    // rows.
    doc->last();
    dmGenerale->RileggiRighe();
    // The dates are re-read only when their kind line differs or qDate is closed. Both UNION
    // branches get the same line, so the counts match the kind.
    if (qDate->SelectSQL[2] != kindLine || !qDate->active()) {
        qDate->close();
        qDate->SelectSQL[2] = kindLine;
        qDate->SelectSQL[7] = kindLine;
        RileggiDate();
        // A date without documents of this kind shows nothing: back to all dates.
        if (doc->isEmpty() && cmbData->currentIndex() > 0) {
            inFiltro_ = true;
            cmbData->setCurrentIndex(0);
            shownDate_ = 0;
            inFiltro_ = false;
            AggiornaConteggio();
            FiltroData();
        }
    }
}

void TfrmCarico::RileggiDate()
{
    // Compares by text because the item indices change after the refill.
    const QString shown = cmbData->currentText();
    qDate->close();
    qDate->open();
    // clear() and addItem() fire currentIndexChanged; the guard keeps those signals from
    // re-reading the documents or asking CanClose.
    inFiltro_ = true;
    cmbData->clear();
    for (int i = 0; i < qDate->recordCount(); ++i) {
        // setRecNo moves qDate's current record, and that is what OnCalcFields' DESCRIZIONE
        // follows.
        qDate->setRecNo(i);
        cmbData->addItem(qDate->fieldByName(QStringLiteral("DESCRIZIONE")).asString(),
                         qDate->fieldByName(QStringLiteral("DATA")).value());
        auto *count = new QStandardItem(qDate->fieldByName(QStringLiteral("NUM_DOC")).asString());
        count->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The count goes into column 1 of the row addItem has just made, shown by the table view
        // next to the date.
        static_cast<QStandardItemModel *>(cmbData->model())->setItem(cmbData->count() - 1, 1, count);
    }
    const int again = cmbData->findText(shown);
    // The date shown before stays when this kind has it; otherwise all dates.
    cmbData->setCurrentIndex(again > 0 ? again : 0);
    shownDate_ = cmbData->currentIndex();
    inFiltro_ = false;
    FiltroData();
    AggiornaConteggio();
}

void TfrmCarico::FiltroData()
{
    // The all-dates item carries a NULL date, and a cleared combo has no data; both keep the
    // all-dates line.
    const QVariant date = cmbData->currentData();
    QString line = DateLineAll;
    if (date.isValid() && !date.isNull() && !cmbData->currentText().isEmpty())
        line = QStringLiteral("   AND data = '%1'").arg(date.toDate().toString(QStringLiteral("dd.MM.yyyy")));
    db::DataSet *doc = dmGenerale->tabDoc;
    // If the line is unchanged, the documents are not reopened, so the current document and its
    // rows stay as they are.
    if (doc->SelectSQL[DateLine] == line)
        return;
    doc->close();
    doc->SelectSQL[DateLine] = line;
    doc->open();
    doc->last();
    dmGenerale->RileggiRighe();
}

void TfrmCarico::AggiornaConteggio()
{
    const QString text = cmbData->currentText();
    QString count;
    if (qDate->active()) {
        // Reads with valueAt, so qDate's current record does not move. With duplicate texts the
        // last match wins, and with no match or a closed qDate the count is empty.
        for (int i = 0; i < qDate->recordCount(); ++i) {
            const QVariant data = qDate->valueAt(i, qDate->fieldByName(QStringLiteral("DATA")).index());
            const QString desc = data.isNull() ? QStringLiteral("Tutte") : data.toDate().toString(QStringLiteral("dd/MM/yyyy"));
            if (desc == text)
                count = qDate->valueAt(i, qDate->fieldByName(QStringLiteral("NUM_DOC")).index()).toString();
        }
    }
    edtNumDoc->setText(count);
}

void TfrmCarico::AggiornaSaldo()
{
    db::DataSet *rows = dmGenerale->tabRighe;
    qint64 article = 0;
    // With no rows, the article is 0 and the statement returns no row, which blanks the name.
    if (rows->active() && !rows->isEmpty())
        article = rows->fieldByName(QStringLiteral("ART_ID")).asInteger();
    // Skips the re-query when the parameter already holds the same article.
    if (qSaldo->active() && qSaldo->param(QStringLiteral("ART_ID")).toLongLong() == article)
        return;
    qSaldo->close();
    qSaldo->setParam(QStringLiteral("ART_ID"), article);
    qSaldo->open();
    lblArticolo->setText(qSaldo->isEmpty() ? QString() : qSaldo->fieldByName(QStringLiteral("NOME")).asString());
}

void TfrmCarico::FormActivate()
{
    // The mode stored in the settings wins, and when none is stored the window opens on loads.
    const QString wanted = ValoriMovimenti().MovementKind.isEmpty() ? QStringLiteral("C") : ValoriMovimenti().MovementKind;
    ApplicaModo(wanted);
    TfrmMDIChild::FormActivate();
    if (frmMain && frmMain->DocDaMostrare != 0) {
        // std::exchange clears the request, so a document is shown only once per request.
        const qint64 id = std::exchange(frmMain->DocDaMostrare, 0);
        db::DataSet *doc = dmGenerale->tabDoc;
        // A document that is not among the filtered date's documents is searched again after
        // switching to all dates. When all dates were already shown, no second search is made.
        if (!doc->locate(QStringLiteral("ID"), id) && cmbData->currentIndex() != 0) {
            inFiltro_ = true;
            cmbData->setCurrentIndex(0);   // all dates
            shownDate_ = 0;
            inFiltro_ = false;
            AggiornaConteggio();
            FiltroData();
            doc->locate(QStringLiteral("ID"), id);
        }
        // Rows are re-read because locate may have moved the current document.
        dmGenerale->RileggiRighe();
    }
}

bool TfrmCarico::VaiAlleRighe()
{
    db::DataSet *doc = dmGenerale->tabDoc;
    // A pending document must be posted before its rows are entered. An Abort is silent, and a
    // database error is shown to the user; either way focus stays on the document, and the method
    // returns false.
    if (doc->isEditing()) {
        try {
            doc->post();
        } catch (const db::Abort &) {
        } catch (const db::DbError &e) {
            ui::prompter().error(e.text());
        }
        if (doc->isEditing())
            return false;
    }
    if (ui::DataGrid *g = gridRighe())
        g->view()->setFocus(Qt::TabFocusReason);
    return true;
}

bool TfrmCarico::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // Only Shift, Ctrl and Alt are compared, so keypad and other modifiers do not block the
    // shortcuts.
    const Qt::KeyboardModifiers mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    // The assistant button is visible only in production, so F2 works only there.
    if (event->key() == Qt::Key_F2 && mods == Qt::NoModifier && btnAssistente->isVisible()) {
        ui::userAction([this] { Assistente(); });
        return true;
    }
    // Production rows are made by the recipe: none is added or deleted by hand.
    if ((grdSviluppo->isAncestorOf(target) || grdAssistente->isAncestorOf(target)) && mods == Qt::ControlModifier &&
        (event->key() == Qt::Key_Insert || event->key() == Qt::Key_Delete))
        return true;
    // Load and other-use rows are added from the keyboard (Ctrl+Ins, or Down on the last row) and
    // deleted without a question (Ctrl+Canc); the toolbar's navigator stays on the documents.
    if (grdRigheCarico->isAncestorOf(target) || grdElencoUsi->isAncestorOf(target)) {
        db::DataSet *rows = dmGenerale->tabRighe;
        // An empty list counts as being on the last row.
        const bool last = rows->active() && (rows->isEmpty() || rows->recNo() == rows->recordCount() - 1);
        if ((mods == Qt::ControlModifier && event->key() == Qt::Key_Insert) ||
            (mods == Qt::NoModifier && event->key() == Qt::Key_Down && last &&
             !(rows->state() == db::DataSetState::Insert && !rows->modified()))) {
            ui::userAction([this] { NuovaRiga(); });
            return true;
        }
        if (mods == Qt::ControlModifier && event->key() == Qt::Key_Delete) {
            // Runs as a user action, so an empty or closed list is ignored.
            ui::userAction([rows] {
                if (rows->active() && !rows->isEmpty())
                    rows->remove();
            });
            return true;
        }
    }
    if (event->key() == Qt::Key_Tab && mods == Qt::NoModifier) {
        ui::DataGrid *docs = gridDocumenti();
        const QString field = docs->currentField();
        // Tab leaves the document list from its last column: ANAGR_ID_DESC for loads, QTA_PF for
        // runs, and any column for other uses, whose list has only DATA. The key is consumed even
        // when the post fails.
        const bool leave = (modo_ == QLatin1String("C") && field == QLatin1String("ANAGR_ID_DESC")) ||
                           (modo_ == QLatin1String("P") && field == QLatin1String("QTA_PF")) ||
                           modo_ == QLatin1String("S");
        if (leave && docs->isAncestorOf(target)) {
            ui::userAction([this] { VaiAlleRighe(); });
            return true;
        }
    }
    // All other keys fall through to the base window's handling.
    return TfrmMDIChild::FormKeyDown(target, event);
}

void TfrmCarico::NuovaRiga()
{
    db::DataSet *rows = dmGenerale->tabRighe;
    // The new row becomes current, and the rows list of the mode gets focus on the ingredient
    // column.
    rows->append();
    if (ui::DataGrid *g = gridRighe()) {
        g->setCurrentCell(rows->recNo(), QStringLiteral("ART_ID_DESC"));
        g->view()->setFocus(Qt::OtherFocusReason);
    }
}

void TfrmCarico::focusColumn(const QString &caption)
{
    ui::DataGrid *docs = gridDocumenti();
    // A caption that no column of the current document list carries is ignored, and so is a hidden
    // window.
    if (!docs || !isVisible())
        return;
    for (const ui::GridColumn &c : docs->columns()) {
        if (c.caption == caption) {
            docs->setCurrentCell(dmGenerale->tabDoc->recNo(), c.field);
            docs->view()->setFocus(Qt::OtherFocusReason);
            return;
        }
    }
}

void TfrmCarico::Rintraccia()
{
    db::DataSet *rows = dmGenerale->tabRighe;
    if (!frmMain || !rows->active() || rows->isEmpty())
        return;
    // The main window receives the document and row of the current row. Loads are traced as loads,
    // while runs and other uses are traced as unloads.
    frmMain->DocDaRintracciare = rows->fieldByName(QStringLiteral("DOC_ID")).asInteger();
    frmMain->RigaDaRintracciare = rows->fieldByName(QStringLiteral("ID")).asInteger();
    if (modo_ == QLatin1String("C"))
        frmMain->RintracciaCarico();
    else
        frmMain->RintracciaScarico();
}

void TfrmCarico::Assistente()
{
    // The two lists share pnlSviluppo and the same rows. Toggling shows one, hides the other and
    // focuses the one shown.
    const bool show = !grdAssistente->isVisible();
    grdAssistente->setVisible(show);
    grdSviluppo->setVisible(!show);
    (show ? grdAssistente : grdSviluppo)->view()->setFocus(Qt::OtherFocusReason);
}

void TfrmCarico::ApriRiepilogo()
{
    // Nothing opens while the main window refuses to close the pending edit.
    if (!frmMain || !frmMain->CanClose())
        return;
    db::DataSet *doc = dmGenerale->tabDoc;
    if (doc->active() && !doc->isEmpty()) {
        // The current document and its kind are passed along so the summary can open on it. With
        // no document, the summary opens without one.
        frmMain->DocDaMostrare = doc->fieldByName(QStringLiteral("ID")).asInteger();
        frmMain->GenereDaMostrare = doc->fieldByName(QStringLiteral("GENERE")).asString();
    }
    frmMain->Riepiloghi1->trigger();
}
