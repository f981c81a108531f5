#include "frmCategorie.h"

#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ui/DBControls.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QComboBox>
#include <algorithm>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// Read in step with CertCaptions by index in buildCertificazione, so the two lists must keep the
// same order and length.
const QStringList CertColumns = {QStringLiteral("LATTE_DERIVATI"), QStringLiteral("TUORLO"), QStringLiteral("SLNG"),
                                 QStringLiteral("GRASSI_LATTE"), QStringLiteral("FRUTTA")};
const QStringList CertCaptions = {QStringLiteral("Latte e derivati"), QStringLiteral("Tuorlo d'uovo"),
                                  QStringLiteral("S.L.N.G."), QStringLiteral("Grassi del latte"),
                                  QStringLiteral("Frutta")};
// The columns of the balancing table, left to right; SLNG is derived.
const QStringList BilColumns = {QStringLiteral("ZUCCHERI"), QStringLiteral("GRASSI"),      QStringLiteral("PROTEINE"),
                                QStringLiteral("LATTOSIO"), QStringLiteral("SLNG"),        QStringLiteral("ALTRI_SOLIDI"),
                                QStringLiteral("SECCO")};

// A balancing cell: one decimal, steps of 0.1 (Page Up/Down: ten steps, 1.0), 0 to 100. A row
// without a value shows an empty cell rather than a 0 it does not hold.
class BilCell : public QDoubleSpinBox {
public:
    // The Italian locale gives the comma decimal separator. Keyboard tracking emits valueChanged
    // on every keystroke, so each typed digit reaches bilanciamentoChanged.
    BilCell(const QString &column, QWidget *parent) : QDoubleSpinBox(parent)
    {
        setObjectName(QStringLiteral("spin") + column);
        setProperty("column", column);
        setLocale(QLocale(QLocale::Italian, QLocale::Italy));
        setDecimals(1);
        setRange(0, 100);
        setSingleStep(0.1);
        setGroupSeparatorShown(false);
        setAlignment(Qt::AlignRight);
        setKeyboardTracking(true);
    }
    // Set by showBilanciamento when the field is null or there is no row; cleared by stepBy and by
    // bilanciamentoChanged.
    bool empty = false;

protected:
    // While empty, the cell shows blank text over the value 0 it was given.
    QString textFromValue(double v) const override { return empty ? QString() : QDoubleSpinBox::textFromValue(v); }
    void stepBy(int steps) override
    {
        // The flag is cleared before stepping, so an arrow on an empty cell starts from the 0 it
        // holds: one step up shows 0,1.
        empty = false;
        QDoubleSpinBox::stepBy(steps);
    }
};

// A null field counts as zero in the S.L.N.G. sums.
db::Decimal decimalOrZero(const db::Field &f) { return f.isNull() ? db::Decimal() : f.asDecimal(); }

// A dataset that refuses, silently, any insert, change or deletion.
void makeReadOnly(db::DataSet *ds)
{
    // An abort raised from a Before* hook cancels the operation before any edit state begins.
    const auto refuse = [](db::DataSet &) { db::abort(); };
    ds->BeforeInsert = refuse;
    ds->BeforeEdit = refuse;
    ds->BeforeDelete = refuse;
}

} // namespace

TfrmCategorie::TfrmCategorie()
    : TfrmMDIChild(QStringLiteral("frmCategorie")), Admin(frmMain && frmMain->CategorieAdmin)
{
    setWindowTitle(QStringLiteral("Categorie ingredienti / ricette"));
    const auto changed = [](db::DataSet &ds) { dmGenerale->AfterChange(&ds); };

    qTipiCat = dmGenerale->CreateDataSet(QStringLiteral("qTipiCat"), this);
    // The category types, which reloadTipi turns into the entries of cbTipo.
    qTipiCat->SelectSQL = {QStringLiteral("SELECT valore, desc_it"), QStringLiteral("  FROM domini"),
                           QStringLiteral(" WHERE dominio = 'TIPI_CAT'"), QStringLiteral(" ORDER BY valore")};

    // Line 2 is the type filter.
    tabCategorie = dmGenerale->CreateDataSet(QStringLiteral("tabCategorie"), this);
    tabCategorie->SelectSQL = {QStringLiteral("SELECT categoria, descrizione, tipo"), QStringLiteral("  FROM categorie"),
                               QStringLiteral(" WHERE tipo = tipo"), QStringLiteral(" ORDER BY categoria")};

    tabParametriCat = dmGenerale->CreateDataSet(QStringLiteral("tabParametriCat"), this);
    // At most one row per category, chosen by the :CATEGORIA parameter that setMaster fills from
    // the current category.
    tabParametriCat->SelectSQL = {QStringLiteral("SELECT categoria, latte_derivati, tuorlo, slng, grassi_latte, frutta"),
                                  QStringLiteral("  FROM parametri_cat"),
                                  QStringLiteral(" WHERE categoria = :CATEGORIA")};
    for (const QString &c : CertColumns) {
        db::Field &f = tabParametriCat->declareField(c, db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("##0.00%");
        f.editFormat = QStringLiteral("0.00");
    }

    tabParametriBil = dmGenerale->CreateDataSet(QStringLiteral("tabParametriBil"), this);
    tabParametriBil->SelectSQL = {
        QStringLiteral("SELECT categoria, min_zuccheri, max_zuccheri, min_grassi, max_grassi, min_proteine, max_proteine,"),
        QStringLiteral("       min_lattosio, max_lattosio, min_altri_solidi, max_altri_solidi, min_secco, max_secco"),
        QStringLiteral("  FROM parametri_bil"), QStringLiteral(" WHERE categoria = :CATEGORIA")};
    // Filled only by tabParametriBilCalcFields; they are not columns of parametri_bil.
    tabParametriBil->addCalculatedField(QStringLiteral("MIN_SLNG"), db::FieldType::Decimal).scale = 2;
    tabParametriBil->addCalculatedField(QStringLiteral("MAX_SLNG"), db::FieldType::Decimal).scale = 2;
    tabParametriBil->OnCalcFields = [this](db::DataSet &ds) { tabParametriBilCalcFields(ds); };

    tabStatiCat = dmGenerale->CreateDataSet(QStringLiteral("tabStatiCat"), this);
    tabStatiCat->SelectSQL = {
        QStringLiteral("SELECT s.categoria, s.stato, d.desc_it"), QStringLiteral("  FROM stati_cat s"),
        QStringLiteral("  LEFT JOIN domini d ON (d.dominio = 'STATI_ING' AND d.valore = s.stato)"),
        QStringLiteral(" WHERE s.categoria = :CATEGORIA"), QStringLiteral(" ORDER BY s.stato")};
    // The key is the category and state pair, the same pair btnAggiungiClick checks in the
    // database before appending.
    tabStatiCat->setTable(QStringLiteral("stati_cat"), {QStringLiteral("CATEGORIA"), QStringLiteral("STATO")});

    qStatiDisp = dmGenerale->CreateDataSet(QStringLiteral("qStatiDisp"), this);
    // The complement of tabStatiCat for the same category; statiChanged refreshes both lists
    // together.
    qStatiDisp->SelectSQL = {
        QStringLiteral("SELECT valore AS stato, desc_it"), QStringLiteral("  FROM domini"),
        QStringLiteral(" WHERE dominio = 'STATI_ING'"),
        QStringLiteral("   AND valore NOT IN (SELECT stato FROM stati_cat WHERE categoria = :CATEGORIA)"),
        QStringLiteral(" ORDER BY valore")};

    // Each detail takes its :CATEGORIA parameter from the master's CATEGORIA field and follows the
    // master's cursor.
    for (db::DataSet *detail : {tabParametriCat, tabParametriBil, tabStatiCat, qStatiDisp})
        detail->setMaster(tabCategorie, {{QStringLiteral("CATEGORIA"), QStringLiteral("CATEGORIA")}});

    // Parameter rows are created by the first change typed into one of their fields.
    for (db::DataSet *params : {tabParametriCat, tabParametriBil}) {
        params->BeforeInsert = [this](db::DataSet &ds) { tabParametriBeforeInsert(ds); };
        params->OnNewRecord = [this](db::DataSet &ds) { tabParametriNewRecord(ds); };
        params->AfterInsert = changed;
        params->AfterEdit = changed;
        params->AfterDelete = changed;
    }
    // The balancing table is writable in both modes; the certification table gets its table only
    // in administration mode.
    tabParametriBil->setTable(QStringLiteral("parametri_bil"), {QStringLiteral("CATEGORIA")});

    // 1. The category list is the window's main dataset.
    MainDataSet = tabCategorie;
    // In administration mode, categories can be added, renamed and deleted.
    if (Admin) {
        // 2. Administration: categories and certification values are edited too.
        tabCategorie->setTable(QStringLiteral("categorie"), {QStringLiteral("CATEGORIA")});
        tabCategorie->OnNewRecord = [this](db::DataSet &ds) { tabCategorieNewRecord(ds); };
        tabCategorie->BeforePost = [](db::DataSet &ds) {
            // The code is the key: a blank one is refused before the database sees it.
            db::Field &code = ds.fieldByName(QStringLiteral("CATEGORIA"));
            // Trimmed, so a code made only of spaces is refused as well.
            if (code.asString().trimmed().isEmpty()) {
                if (frmMain)
                    frmMain->IsRequired(code);
                db::abort();
            }
        };
        tabCategorie->AfterInsert = changed;
        tabCategorie->AfterEdit = changed;
        // AggiornaCategorie runs after each post and, together with AfterChange, after each
        // delete.
        tabCategorie->AfterPost = [](db::DataSet &) { dmGenerale->AggiornaCategorie(); };
        tabCategorie->AfterDelete = [](db::DataSet &ds) {
            dmGenerale->AfterChange(&ds);
            dmGenerale->AggiornaCategorie();
        };
        tabParametriCat->setTable(QStringLiteral("parametri_cat"), {QStringLiteral("CATEGORIA")});
    } else {
        // 3. Balancing parameters: only the balancing ranges can be changed.
        makeReadOnly(tabCategorie);
        makeReadOnly(tabParametriCat);
    }

    buildFiltro();
    grdCategorie = new ui::DataGrid(tabCategorie, this);
    grdCategorie->setObjectName(QStringLiteral("grdCategorie"));
    grdCategorie->setColumns({{QStringLiteral("CATEGORIA"), QStringLiteral("Codice"), 80},
                              {QStringLiteral("DESCRIZIONE"), QStringLiteral("Nome categoria"), 290}});
    grdCategorie->setSortingAllowed(false);
    grdCategorie->setColumnMovingAllowed(false);
    // The grid also refuses typing outside administration mode, on top of the dataset aborts.
    grdCategorie->setReadOnly(!Admin);
    QFont plain = font();
    plain.setBold(false);
    grdCategorie->setFont(plain);
    // Room for the two columns (80 + 290 = 370) plus 20 pixels for the frame and scroll bar.
    grdCategorie->setFixedWidth(390);
    buildCertificazione();
    buildBilanciamento();
    buildStati();

    auto *right = new QVBoxLayout;
    right->setSpacing(10);
    right->addWidget(pnlCertificazione);
    right->addWidget(pnlBilanciamento);
    right->addWidget(pnlStati, 1);
    right->addStretch();
    auto *body = new QHBoxLayout;
    body->setSpacing(12);
    body->addWidget(grdCategorie);
    body->addLayout(right, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 12, 12, 12);
    layout->setSpacing(10);
    layout->addWidget(pnlFiltro);
    layout->addLayout(body, 1);

    // 2./3. The filter of the mode, then 4. the lists; the details follow the current category.
    qTipiCat->open();
    filtroTipo_ = Admin ? QStringLiteral("I") : QStringLiteral("R");
    reloadTipi();
    cbTipo->setEnabled(Admin);
    // Administration starts on "I", so both panels are hidden; the other mode starts on "R" and
    // shows them.
    pnlCertificazione->setVisible(filtroTipo_ == QLatin1String("R"));
    pnlBilanciamento->setVisible(filtroTipo_ == QLatin1String("R"));
    pnlStati->setVisible(false);
    tabCategorie->setSelectLine(2, QStringLiteral(" WHERE tipo = ") + db::quoted(filtroTipo_));
    tabCategorie->open();
    for (db::DataSet *detail : {tabParametriCat, tabParametriBil, qStatiDisp, tabStatiCat})
        detail->open();
    showBilanciamento();

    // A re-read of the types rebuilds the combo, keeping the current filter selected.
    connect(qTipiCat, &db::DataSet::contentReset, this, &TfrmCategorie::reloadTipi);
    connect(cbTipo, &QComboBox::currentIndexChanged, this, &TfrmCategorie::cbTipoChange);
}

TfrmCategorie::~TfrmCategorie()
{
    // The next "Parametri bilanciamento" opens in its own mode.
    if (frmMain)
        frmMain->CategorieAdmin = false;
}

void TfrmCategorie::buildFiltro()
{
    pnlFiltro = new QGroupBox(QStringLiteral(" Filtro "), this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    auto *h = new QHBoxLayout(pnlFiltro);
    h->setContentsMargins(10, 4, 10, 6);
    cbTipo = new QComboBox(pnlFiltro);
    cbTipo->setObjectName(QStringLiteral("cbTipo"));
    cbTipo->setMinimumWidth(240);
    QFont plain = font();
    plain.setBold(false);
    cbTipo->setFont(plain);
    auto *label = new QLabel(QStringLiteral("Visualizza solo le categorie"), pnlFiltro);
    // The buddy makes the label's mnemonic, if any, move focus to the combo.
    label->setBuddy(cbTipo);
    h->addWidget(label);
    h->addWidget(cbTipo);
    h->addStretch(1);
}

void TfrmCategorie::buildCertificazione()
{
    pnlCertificazione = new QGroupBox(QStringLiteral(" Parametri certificazione "), this);
    pnlCertificazione->setObjectName(QStringLiteral("pnlCertificazione"));
    auto *grid = new QGridLayout(pnlCertificazione);
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(4);
    QFont plain = font();
    plain.setBold(false);
    for (int i = 0; i < CertColumns.size(); ++i) {
        auto *edit = new ui::DBEdit(tabParametriCat, CertColumns[i], pnlCertificazione);
        edit->setFont(plain);
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(90);
        // Disabled outside administration mode, matching the read-only certification dataset.
        edit->setEnabled(Admin);
        auto *label = new QLabel(CertCaptions[i], pnlCertificazione);
        label->setBuddy(edit);
        grid->addWidget(label, i, 0, Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(edit, i, 1, Qt::AlignLeft);
        editCertificazione << edit;
    }
    grid->setColumnStretch(2, 1);
}

void TfrmCategorie::buildBilanciamento()
{
    pnlBilanciamento = new QGroupBox(QStringLiteral(" Parametri bilanciamento "), this);
    pnlBilanciamento->setObjectName(QStringLiteral("pnlBilanciamento"));
    auto *grid = new QGridLayout(pnlBilanciamento);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    QFont plain = font();
    plain.setBold(false);
    // Captions go on row 0. Cell column c goes in grid column c + 1, so the S.L.N.G. caption spans
    // grid columns 3 to 5, over proteins, lactose and S.L.N.G.
    const auto caption = [&](const QString &text, int column, int span) {
        auto *l = new QLabel(text, pnlBilanciamento);
        l->setFont(plain);
        l->setAlignment(Qt::AlignCenter);
        grid->addWidget(l, 0, column, 1, span);
    };
    caption(QStringLiteral("Zuccheri"), 1, 1);
    caption(QStringLiteral("Grassi"), 2, 1);
    caption(QStringLiteral("Proteine+Lattosio= S.L.N.G."), 3, 3);
    caption(QStringLiteral("Alt.solidi"), 6, 1);
    caption(QStringLiteral("Tot.secco"), 7, 1);
    // The prefix plus the column name gives the field name the cell is bound to, such as
    // MIN_ZUCCHERI or MAX_SECCO: 2 rows of 7, 14 cells, 2 of them S.L.N.G.
    const QStringList rows = {QStringLiteral("MIN_"), QStringLiteral("MAX_")};
    const QStringList rowCaptions = {QStringLiteral("% min."), QStringLiteral("% Max.")};
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(new QLabel(rowCaptions[r], pnlBilanciamento), r + 1, 0, Qt::AlignRight | Qt::AlignVCenter);
        for (int c = 0; c < BilColumns.size(); ++c) {
            auto *cell = new BilCell(rows[r] + BilColumns[c], pnlBilanciamento);
            cell->setFont(plain);
            cell->setFixedWidth(64);
            if (BilColumns[c] == QLatin1String("SLNG")) {
                // Derived from proteins and lactose: shown, never typed. It is the sum of two
                // values of 0 to 100 each, and shows that sum whole (60 + 50 shows 110,0).
                cell->setRange(0, 200);
                cell->setReadOnly(true);
                cell->setButtonSymbols(QAbstractSpinBox::NoButtons);
                cell->setFocusPolicy(Qt::NoFocus);
            } else {
                // Only typed cells write back; the S.L.N.G. cells are filled by showBilanciamento
                // alone.
                connect(cell, &QDoubleSpinBox::valueChanged, this, [this, cell] { bilanciamentoChanged(cell); });
            }
            grid->addWidget(cell, r + 1, c + 1);
            spins_ << cell;
        }
    }
    grid->setColumnStretch(8, 1);
    // Every way the balancing row can change (a re-read, a move, a field change, or a state change
    // such as edit, post or cancel) repaints the cells.
    connect(tabParametriBil, &db::DataSet::contentReset, this, &TfrmCategorie::showBilanciamento);
    connect(tabParametriBil, &db::DataSet::currentChanged, this, &TfrmCategorie::showBilanciamento);
    connect(tabParametriBil, &db::DataSet::recordChanged, this, &TfrmCategorie::showBilanciamento);
    connect(tabParametriBil, &db::DataSet::stateChanged, this, &TfrmCategorie::showBilanciamento);
}

void TfrmCategorie::buildStati()
{
    pnlStati = new QGroupBox(QStringLiteral(" Stato ingredienti consentiti "), this);
    pnlStati->setObjectName(QStringLiteral("pnlStati"));
    QFont plain = font();
    plain.setBold(false);
    // The two lists are read-only grids. States move between them only through the two buttons.
    const auto list = [&](db::DataSet *ds, const QString &name, const QString &caption) {
        auto *grid = new ui::DataGrid(ds, pnlStati);
        grid->setObjectName(name);
        grid->setColumns({{QStringLiteral("DESC_IT"), caption, 215}});
        grid->setReadOnly(true);
        grid->setSortingAllowed(false);
        grid->setFont(plain);
        grid->setMinimumHeight(220);
        return grid;
    };
    grdStatiCat = list(tabStatiCat, QStringLiteral("grdStatiCat"), QStringLiteral("Stati consentiti"));
    grdStatiDisp = list(qStatiDisp, QStringLiteral("grdStatiDisp"), QStringLiteral("Stati disponibili"));
    btnAggiungi = new QPushButton(QStringLiteral("<<"), pnlStati);
    btnAggiungi->setObjectName(QStringLiteral("btnAggiungi"));
    btnRimuovi = new QPushButton(QStringLiteral("X"), pnlStati);
    btnRimuovi->setObjectName(QStringLiteral("btnRimuovi"));
    for (QPushButton *b : {btnAggiungi, btnRimuovi}) {
        b->setFixedWidth(44);
        // Adding and removing states is possible only in administration mode.
        b->setEnabled(Admin);
    }
    auto *buttons = new QVBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnAggiungi);
    buttons->addWidget(btnRimuovi);
    buttons->addStretch();
    auto *h = new QHBoxLayout(pnlStati);
    h->addWidget(grdStatiCat, 1);
    h->addLayout(buttons);
    h->addWidget(grdStatiDisp, 1);
    connect(btnAggiungi, &QPushButton::clicked, this, &TfrmCategorie::btnAggiungiClick);
    connect(btnRimuovi, &QPushButton::clicked, this, &TfrmCategorie::btnRimuoviClick);
}

QDoubleSpinBox *TfrmCategorie::spin(const QString &column) const
{
    // A linear search on the "column" property set by BilCell; it returns nullptr for a name that
    // has no cell.
    for (QDoubleSpinBox *s : spins_)
        if (s->property("column").toString() == column)
            return s;
    return nullptr;
}

bool TfrmCategorie::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // Page Up and Page Down in a balancing cell are its large step, not a move to another category
    // (which would also step the cell of the category moved to).
    if ((event->key() == Qt::Key_PageUp || event->key() == Qt::Key_PageDown) &&
        std::any_of(spins_.begin(), spins_.end(), [target](QDoubleSpinBox *s) { return s == target || s->isAncestorOf(target); }))
        return false;
    // Down on the last category appends a new one at the end of the grid.
    if (Admin && event->key() == Qt::Key_Down && !(event->modifiers() & ~Qt::KeypadModifier) &&
        target == grdCategorie->view() && tabCategorie->state() == db::DataSetState::Browse &&
        tabCategorie->recNo() == tabCategorie->recordCount() - 1) {
        ui::userAction([this] { tabCategorie->append(); });
        return true;
    }
    return TfrmMDIChild::FormKeyDown(target, event);
}

void TfrmCategorie::reloadTipi()
{
    // The blocker keeps clear and addItem from calling cbTipoChange while the list is rebuilt.
    QSignalBlocker block(cbTipo);
    cbTipo->clear();
    // No type chosen lists every category that has one.
    if (Admin)
        cbTipo->addItem(QString(), QString());
    if (qTipiCat->active()) {
        const int value = qTipiCat->fieldByName(QStringLiteral("VALORE")).index();
        const int desc = qTipiCat->fieldByName(QStringLiteral("DESC_IT")).index();
        for (int i = 0; i < qTipiCat->recordCount(); ++i) {
            const QString v = qTipiCat->valueAt(i, value).toString();
            // Outside administration mode only the recipe type is offered, so the filter cannot
            // leave "R".
            if (Admin || v == QLatin1String("R"))
                cbTipo->addItem(qTipiCat->valueAt(i, desc).toString(), v);
        }
    }
    // If filtroTipo_ is not among the entries, findData returns -1 and nothing is selected.
    cbTipo->setCurrentIndex(cbTipo->findData(filtroTipo_));
}

void TfrmCategorie::cbTipoChange()
{
    // No selection is treated like the empty entry, that is, no type chosen.
    const QString value = cbTipo->currentIndex() < 0 ? QString() : cbTipo->currentData().toString();
    if (value == filtroTipo_)
        return;
    // Refused while changes are pending: the previous entry is put back without emitting the
    // signal again.
    if (frmMain && !frmMain->CanClose()) {
        QSignalBlocker block(cbTipo);
        cbTipo->setCurrentIndex(cbTipo->findData(filtroTipo_));
        return;
    }
    filtroTipo_ = value;
    // "R" shows certification and balancing, "S" shows the allowed states, and "I" or no type
    // shows neither.
    pnlCertificazione->setVisible(value == QLatin1String("R"));
    pnlBilanciamento->setVisible(value == QLatin1String("R"));
    pnlStati->setVisible(value == QLatin1String("S"));
    // The empty type restores the placeholder; any other type filters on its quoted value.
    const QString line = value.isEmpty() ? QStringLiteral(" WHERE tipo = tipo") : QStringLiteral(" WHERE tipo = ") + db::quoted(value);
    ui::userAction([&] { tabCategorie->setSelectLine(2, line); });
}

QString TfrmCategorie::TipoInVigore() const
{
    // With no type chosen, this is the mode's starting type: "I" in administration mode, "R"
    // otherwise.
    if (!filtroTipo_.isEmpty())
        return filtroTipo_;
    return Admin ? QStringLiteral("I") : QStringLiteral("R");
}

void TfrmCategorie::tabCategorieNewRecord(db::DataSet &ds)
{
    // A new category has the type in force: the one being viewed, or, with no type chosen, the one
    // the window's mode opens on. A category without a type would be listed nowhere, here or in
    // any other window, and could never be changed or deleted.
    ds.fieldByName(QStringLiteral("TIPO")).setValue(TipoInVigore());
}

void TfrmCategorie::tabParametriBeforeInsert(db::DataSet &)
{
    // Parameters belong to a category with a code: nothing to attach them to otherwise.
    if (!tabCategorie->active() || tabCategorie->isEmpty() ||
        tabCategorie->fieldByName(QStringLiteral("CATEGORIA")).asString().trimmed().isEmpty())
        db::abort();
}

void TfrmCategorie::tabParametriNewRecord(db::DataSet &ds)
{
    // Copies the master's code into the new parameter row, which is how the row is linked to its
    // category.
    ds.fieldByName(QStringLiteral("CATEGORIA")).setValue(tabCategorie->fieldByName(QStringLiteral("CATEGORIA")).value());
}

void TfrmCategorie::tabParametriBilCalcFields(db::DataSet &ds)
{
    // The S.L.N.G. range follows the row as read or posted, not each keystroke.
    if (ds.state() == db::DataSetState::Browse) {
        minSlng_ = QVariant::fromValue(decimalOrZero(ds[QStringLiteral("MIN_PROTEINE")]) +
                                       decimalOrZero(ds[QStringLiteral("MIN_LATTOSIO")]));
        maxSlng_ = QVariant::fromValue(decimalOrZero(ds[QStringLiteral("MAX_PROTEINE")]) +
                                       decimalOrZero(ds[QStringLiteral("MAX_LATTOSIO")]));
    } else if (ds.state() == db::DataSetState::Insert) {
        // A new row has no S.L.N.G. values yet, so they are null and the cells show empty.
        minSlng_ = maxSlng_ = QVariant();
    }
    ds[QStringLiteral("MIN_SLNG")].setValue(minSlng_);
    ds[QStringLiteral("MAX_SLNG")].setValue(maxSlng_);
}

void TfrmCategorie::showBilanciamento()
{
    // hasRow decides whether there are values to show; hasCategory decides whether the cells can
    // be typed into at all.
    const bool hasRow = tabParametriBil->active() && !tabParametriBil->isEmpty();
    const bool hasCategory = tabCategorie->active() && !tabCategorie->isEmpty();
    for (QDoubleSpinBox *s : spins_) {
        auto *cell = static_cast<BilCell *>(s);
        if (cell->property("writing").toBool())
            continue;   // its own change coming back: the text being typed stays
        // findField looks the cell's field up by name, and no row counts like a null field.
        const db::Field *f = hasRow ? tabParametriBil->findField(cell->property("column").toString()) : nullptr;
        // The blocker stops setValue from reaching bilanciamentoChanged, which would otherwise
        // write the displayed value back.
        QSignalBlocker block(cell);
        cell->empty = !f || f->isNull();
        cell->setValue(cell->empty ? 0.0 : f->asDecimal().toDouble());
        cell->setEnabled(hasCategory);
    }
}

void TfrmCategorie::bilanciamentoChanged(QDoubleSpinBox *cell)
{
    // Typing into an empty cell makes it show its value from now on.
    static_cast<BilCell *>(cell)->empty = false;
    const QString column = cell->property("column").toString();
    // While the write runs, the signals it causes reach showBilanciamento, which skips this cell
    // so the text being typed is not replaced.
    cell->setProperty("writing", true);
    const bool ok = ui::userAction([&] {
        db::DataSet &ds = *tabParametriBil;
        // The first change of a category without balancing row creates it (edit appends then).
        if (!ds.isEditing())
            ds.edit();
        // Rounded to the cell's single decimal before it is stored.
        ds[column].setValue(QVariant::fromValue(db::Decimal::fromDouble(cell->value()).round(1)));
    });
    // The flag is reset before the repaint below, so that after a failure this cell, too, shows
    // the dataset's value again.
    cell->setProperty("writing", false);
    if (!ok)
        showBilanciamento();
}

void TfrmCategorie::btnAggiungiClick()
{
    // Needs both a current category and a selected available state.
    if (!tabCategorie->active() || tabCategorie->isEmpty() || !qStatiDisp->active() || qStatiDisp->isEmpty())
        return;
    const QString categoria = tabCategorie->fieldByName(QStringLiteral("CATEGORIA")).asString();
    const QString stato = qStatiDisp->fieldByName(QStringLiteral("STATO")).asString();
    const QString descrizione = qStatiDisp->fieldByName(QStringLiteral("DESC_IT")).asString();
    ui::userAction([&] {
        // The lists may be older than the database (a refresh refused while changes are pending).
        const QVariant found =
            db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM stati_cat WHERE categoria = ? AND stato = ?"),
                            {categoria, stato});
        if (found.toLongLong() > 0) {
            ui::prompter().info(QStringLiteral("Lo stato ") + descrizione +
                                QStringLiteral(" è già tra quelli consentiti per la categoria ") +
                                tabCategorie->fieldByName(QStringLiteral("DESCRIZIONE")).asString());
            return;
        }
        tabStatiCat->append();
        // If any step after the append throws, the new row is cancelled and the error is passed on
        // to userAction.
        try {
            tabStatiCat->fieldByName(QStringLiteral("CATEGORIA")).setValue(categoria);
            tabStatiCat->fieldByName(QStringLiteral("STATO")).setValue(stato);
            // DESC_IT is not a column of stati_cat; it is set so that the new row shows its
            // description until statiChanged re-reads the list.
            tabStatiCat->fieldByName(QStringLiteral("DESC_IT")).setValue(descrizione);
            tabStatiCat->post();
        } catch (...) {
            tabStatiCat->cancel();
            throw;
        }
        statiChanged();
    });
}

void TfrmCategorie::btnRimuoviClick()
{
    if (!tabStatiCat->active() || tabStatiCat->isEmpty())
        return;
    ui::userAction([&] {
        // Removes the current allowed state; statiChanged then moves it back to the available
        // list.
        tabStatiCat->remove();
        statiChanged();
    });
}

void TfrmCategorie::statiChanged()
{
    // Written in the open transaction, and pending like every other change: Save keeps it, Cancel
    // takes it back, and the program does not close over it without a word. The two lists are read
    // again here (the main window's Refresh would be refused now that something is pending), so the
    // state moves from one list to the other at once.
    dmGenerale->AfterChange(tabStatiCat);
    // The current state's code is kept so that the cursor can return to it after the refresh.
    // After a removal, it is the row that became current.
    const QString stato = tabStatiCat->active() && !tabStatiCat->isEmpty()
                              ? tabStatiCat->fieldByName(QStringLiteral("STATO")).asString()
                              : QString();
    tabStatiCat->refresh();
    qStatiDisp->refresh();
    // With no row left, the cursor stays where the refresh put it.
    if (!stato.isEmpty())
        tabStatiCat->locate(QStringLiteral("STATO"), stato);
}
