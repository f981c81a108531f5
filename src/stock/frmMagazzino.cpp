/*
 * Shows each ingredient of the categories whose tipo is 'I' with its loaded, used and remaining
 * quantity as of the date in the box, and the money value of each quantity at the ingredient's
 * price. The statement lives in tabArticoli->SelectSQL as sixteen lines; the date box, the
 * category filter, the preferred filter and the "<> 0" box each replace one numbered line, or
 * append a seventeenth, and the list is read again. IMP_CARICO, IMP_SCARICO and IMP_SALDO are not
 * in the statement: tabArticoliCalcFields computes them for each record. The category and
 * preferred choices are kept in frmMain and put back on each activation, and
 * frmMain->ArticoloDaMostrare carries an ingredient ID into this list and out to the ingredient
 * card.
 */
#include "stock/frmMagazzino.h"

#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ingredients/FiltroCategoria.h"
#include "ui/DBControls.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QScopeGuard>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

const QString Lavoro = QStringLiteral("Lista degli ingredienti");
const QString FormatoData = QStringLiteral("dd/MM/yyyy");

// Stock below zero on light red, stock at zero on yellow.
const QColor SottoZero(255, 96, 96);
const QColor AZero(255, 255, 0);

// A date as the user may type it in the date box.
QDate leggiData(const QString &text)
{
    // Dots and dashes count as slashes, so day.month.year and day-month-year text is read the same
    // way as day/month/year.
    QString t = text.trimmed();
    t.replace(QLatin1Char('.'), QLatin1Char('/')).replace(QLatin1Char('-'), QLatin1Char('/'));
    // Four-digit years are tried before two-digit ones, and two-digit days and months before
    // one-digit ones; the first format that gives a valid date wins.
    for (const char *format : {"dd/MM/yyyy", "d/M/yyyy", "dd/MM/yy", "d/M/yy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(format));
        // A two-digit year is put into 2000-2099 whatever century the parse gave it; day and month
        // are kept.
        if (d.isValid())
            return QLatin1String(format).endsWith(QLatin1String("/yy")) ? QDate(2000 + d.year() % 100, d.month(), d.day())
                                                                         : d;
    }
    // Text matching none of the four formats gives an invalid date, which DataChange rejects and
    // Data reports as no date.
    return QDate();
}

} // namespace

QStringList TfrmMagazzino::MagazzinoSQL()
{
    return {QStringLiteral("SELECT a.categoria, a.nome, a.id, a.um, a.preferito, a.prezzo,"),
            QStringLiteral("       SUM (c.carico) carico, SUM (c.scarico) scarico, SUM (c.saldo) saldo"),
            QStringLiteral("  FROM (SELECT m.art_id,"),
            QStringLiteral("               m.carico,"),
            QStringLiteral("               m.scarico,"),
            QStringLiteral("               m.saldo"),
            QStringLiteral("          FROM \"GetMagazzino\" ("),
            QStringLiteral("               (SELECT MAX (d.data) FROM documenti d WHERE d.data IS NOT NULL"),
            TutteLeDate,
            QStringLiteral("               )) m"),
            QStringLiteral("       ) c, articoli a"),
            TutteLeCategorie,
            QStringLiteral("   AND c.art_id = a.id"),
            QStringLiteral("   AND a.categoria IN (SELECT categoria FROM categorie WHERE tipo = 'I')"),
            SoloPreferiti,
            QStringLiteral(" GROUP BY a.categoria, a.nome, a.id, a.um, a.preferito, a.prezzo")};
}

QString TfrmMagazzino::DataLine(const QString &shownDate)
{
    QString line = QStringLiteral("           AND d.data ");
    if (shownDate.trimmed().isEmpty())
        return line + QStringLiteral("= d.data");
    QString date = shownDate;
    // The shown day/month/year text, its slashes turned into dots, becomes the upper bound, so the
    // procedure runs at the last document date on or before it.
    date.replace(QLatin1Char('/'), QLatin1Char('.'));
    return line + QStringLiteral("<= '") + date + QLatin1Char('\'');
}

TfrmMagazzino::TfrmMagazzino() : TfrmMDIChild(QStringLiteral("frmMagazzino"))
{
    setWindowTitle(QStringLiteral("Visualizza magazzino"));
    const AppConfigData &cfg = AppConfig();
    // Read once here, so printed headings keep the company data from when the window was opened.
    intestazione_ = cfg.CompanyName + QStringLiteral(" - P.IVA ") + cfg.VatNumber;

    tabArticoli = dmGenerale->CreateDataSet(QStringLiteral("tabArticoli"), this);
    tabArticoli->SelectSQL = MagazzinoSQL();
    tabArticoli->setKeyFields({QStringLiteral("ID")});
    db::Field &prezzo = tabArticoli->declareField(QStringLiteral("PREZZO"), db::FieldType::Decimal);
    prezzo.displayFormat = QStringLiteral("#,##0.00");
    // The quantities come from the statement and can't be edited; they show with two decimals and
    // thousands separators.
    for (const char *name : {"CARICO", "SCARICO", "SALDO"}) {
        db::Field &f = tabArticoli->declareField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.displayFormat = QStringLiteral("#,##0.00");
        f.readOnly = true;
    }
    // These three amounts have no column in the statement; OnCalcFields fills them for each
    // record.
    for (const char *name : {"IMP_CARICO", "IMP_SCARICO", "IMP_SALDO"}) {
        db::Field &f = tabArticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        f.scale = 2;
        f.displayFormat = QStringLiteral("#,##0.00");
    }
    tabArticoli->OnCalcFields = [this](db::DataSet &ds) { tabArticoliCalcFields(ds); };

    pnlFiltro = new TFiltroCategoria(QStringLiteral("Visualizza solo categoria"), dmGenerale->qCatIngrF, true, this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));
    // A change of category or of the preferred choice goes ahead only when frmMain->CanClose()
    // agrees.
    pnlFiltro->CanChange = [] { return frmMain->CanClose(); };
    pnlFiltro->cbCategoria->setMaxVisibleItems(20);
    lblAl = new QLabel(QStringLiteral("Al"), pnlFiltro);
    editAl = new QLineEdit(pnlFiltro);
    editAl->setObjectName(QStringLiteral("editAl"));
    editAl->setFixedWidth(110);
    cbNonZero = new QCheckBox(QStringLiteral("<> 0"), pnlFiltro);
    cbNonZero->setObjectName(QStringLiteral("cbNonZero"));
    // Between the category and "Solo preferiti".
    if (auto *strip = qobject_cast<QBoxLayout *>(pnlFiltro->layout())) {
        // The new items go just before cbPreferiti, or before the strip's last item when there is
        // no such box. The five insertions use consecutive positions, so cbPreferiti moves five
        // places to the right and stays after them.
        const int at = pnlFiltro->cbPreferiti ? strip->indexOf(pnlFiltro->cbPreferiti) : strip->count() - 1;
        strip->insertWidget(at, lblAl);
        strip->insertWidget(at + 1, editAl);
        strip->insertSpacing(at + 2, 24);
        strip->insertWidget(at + 3, cbNonZero);
        strip->insertSpacing(at + 4, 24);
    }
    connect(pnlFiltro, &TFiltroCategoria::categoryChanged, this, &TfrmMagazzino::FiltroCategoriaChange);
    connect(pnlFiltro, &TFiltroCategoria::preferitiChanged, this, &TfrmMagazzino::SoloPreferitiChange);
    // The list is read again only when editing ends, not on each keystroke.
    connect(editAl, &QLineEdit::editingFinished, this, [this] { ui::userAction([this] { DataChange(); }); });
    connect(cbNonZero, &QCheckBox::clicked, this, [this](bool on) { ui::userAction([this, on] { NonZeroClick(on); }); });

    grdArticoli = new ui::DataGrid(tabArticoli, this);
    grdArticoli->setObjectName(QStringLiteral("grdArticoli"));
    AttachXlsPopUp(grdArticoli);
    // Eleven columns that fit the window's width side by side.
    QList<ui::GridColumn> columns{{QStringLiteral("CATEGORIA"), QStringLiteral("Categoria"), 150},
                                  {QStringLiteral("NOME"), QStringLiteral("Ingrediente"), 175},
                                  {QStringLiteral("UM"), QStringLiteral("U.m."), 80},
                                  {QStringLiteral("PREFERITO"), QStringLiteral("P."), 24},
                                  {QStringLiteral("CARICO"), QStringLiteral("Carico"), 72},
                                  {QStringLiteral("SCARICO"), QStringLiteral("Scarico"), 72},
                                  {QStringLiteral("SALDO"), QStringLiteral("Giacenza"), 76},
                                  {QStringLiteral("PREZZO"), QStringLiteral("€/U.m."), 62},
                                  {QStringLiteral("IMP_CARICO"), QStringLiteral("€ +"), 78},
                                  {QStringLiteral("IMP_SCARICO"), QStringLiteral("€ -"), 78},
                                  {QStringLiteral("IMP_SALDO"), QStringLiteral("€ ="), 80}};
    for (ui::GridColumn &c : columns) {
        c.readOnly = true;
        if (c.field == QLatin1String("PREFERITO")) {
            c.checkBox = true;
            c.alignment = Qt::AlignCenter;
        }
    }
    grdArticoli->setColumns(columns);
    // The band widths 2, 5 and 4 cover the eleven columns in order: category and name; unit,
    // preferred and the three quantities; price and the three amounts.
    grdArticoli->setBands({{QStringLiteral("Ingrediente"), 2},
                           {QStringLiteral("Dati"), 5},
                           {QStringLiteral("Importi"), 4},
                           {QStringLiteral("Titolazione"), 0, false}});
    grdArticoli->setLookup(QStringLiteral("CATEGORIA"), dmGenerale->qCatIngr, QStringLiteral("CATEGORIA"),
                           QStringLiteral("DESCRIZIONE"));
    grdArticoli->setLookup(QStringLiteral("UM"), dmGenerale->qUnitaMis, QStringLiteral("VALORE"),
                           QStringLiteral("DESCRIZIONE"));
    grdArticoli->setHeaderBold({QStringLiteral("SALDO"), QStringLiteral("IMP_SALDO")});
    grdArticoli->setReadOnly(true);
    // The colour depends only on the record's SALDO and not on the column asked for, so the whole
    // row is tinted.
    grdArticoli->setCellStyle([this](int record, const QString &) {
        ui::DataSetModel::CellStyle style;
        const db::Field *saldo = tabArticoli->findField(QStringLiteral("SALDO"));
        // Without a SALDO field, for instance before the first open, rows keep the default look.
        if (!saldo)
            return style;
        const db::Decimal giacenza = ui::gridDecimal(tabArticoli->valueAt(record, saldo->index()));
        if (giacenza < db::Decimal())
            style.background = SottoZero;
        else if (giacenza == db::Decimal())
            style.background = AZero;
        return style;
    });
    // The filter strip and the grid drop the window's bold; the grid's cells also get a fixed
    // 13-pixel size.
    QFont cells = font();
    cells.setBold(false);
    pnlFiltro->setFont(cells);
    cells.setPixelSize(13);
    grdArticoli->setFont(cells);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(pnlFiltro);
    layout->addWidget(grdArticoli, 1);

    connect(grdArticoli->view(), &QAbstractItemView::doubleClicked, this, [this] {
        ui::userAction([this] { ApriScheda(); });
    });

    pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    // Today's date opens the list for the first time.
    editAl->setText(QDate::currentDate().toString(FormatoData));
    shownDate_ = editAl->text();
    tabArticoli->SelectSQL[LineaData] = DataLine(shownDate_);
    tabArticoli->open();

    // The list is the window's main data set and can't be edited; the Print and Grid commands run
    // Stampa and ApriScheda.
    MainDataSet = tabArticoli;
    ListOnly = true;
    PrintProc = [this] { Stampa(); };
    GridProc = [this] { ApriScheda(); };
}

TfrmMagazzino::~TfrmMagazzino() = default;

void TfrmMagazzino::tabArticoliCalcFields(db::DataSet &ds)
{
    // Exact products of decimals with four places; an ingredient without a price is worth 0.
    const db::Decimal prezzo = ds.fieldByName(QStringLiteral("PREZZO")).asDecimal();
    // Each amount is PREZZO times a quantity: a price of 2.50 and a SALDO of 4 give IMP_SALDO
    // 10.00.
    const auto importo = [&](const char *quantita, const char *campo) {
        const db::Decimal q = ds.fieldByName(QString::fromLatin1(quantita)).asDecimal();
        ds.fieldByName(QString::fromLatin1(campo)).setValue(QVariant::fromValue(prezzo * q));
    };
    importo("CARICO", "IMP_CARICO");
    importo("SCARICO", "IMP_SCARICO");
    importo("SALDO", "IMP_SALDO");
}

QDate TfrmMagazzino::Data() const { return leggiData(shownDate_); }

void TfrmMagazzino::DataChange()
{
    // A date that cannot be read brings the last one back; an emptied box counts every document.
    QString text = editAl->text().trimmed();
    if (!text.isEmpty()) {
        const QDate d = leggiData(text);
        if (!d.isValid()) {
            // The last accepted text comes back and the list stays as it was.
            editAl->setText(shownDate_);
            return;
        }
        // Any accepted form is shown again as dd/MM/yyyy, so a two-digit year is written with four
        // digits.
        text = d.toString(FormatoData);
    }
    if (editAl->text() != text)
        editAl->setText(text);
    shownDate_ = text;
    const QString line = DataLine(text);
    // The same date, written in any form, gives the same line, and the list is not read again.
    if (tabArticoli->SelectSQL.value(LineaData) == line)
        return;
    tabArticoli->close();
    // SelectSQL is changed only while the data set is closed, and the new statement takes effect
    // at open.
    tabArticoli->SelectSQL[LineaData] = line;
    tabArticoli->open();
}

void TfrmMagazzino::FiltroCategoriaChange(const QString &code)
{
    // Stored in frmMain so that FormActivate here, and any other reader of that field, use the
    // same category.
    frmMain->FiltroCategoriaIngredienti = code;
    // An empty code means every category, through the condition that is always true.
    const QString line = code.isEmpty() ? TutteLeCategorie : QStringLiteral(" WHERE categoria = ") + db::quoted(code);
    tabArticoli->setSelectLine(LineaCategoria, line);
}

void TfrmMagazzino::SoloPreferitiChange(bool on)
{
    frmMain->UsaIngredientiPreferiti = on;
    tabArticoli->setSelectLine(LineaPreferiti, on ? SoloPreferiti : QString());
}

void TfrmMagazzino::NonZeroClick(bool on)
{
    // When changes are pending the box goes back to its previous state; the blocker keeps that
    // setChecked from reaching any slot.
    if (!frmMain->CanClose()) {
        QSignalBlocker block(cbNonZero);
        cbNonZero->setChecked(!on);
        return;
    }
    QStringList &sql = tabArticoli->SelectSQL;
    // Sixteen lines mean no HAVING yet and seventeen mean one is there; in any other case the list
    // is not read again.
    if (sql.size() == 16 && on) {
        tabArticoli->close();
        sql.append(NonZero);
    } else if (sql.size() == 17 && !on) {
        tabArticoli->close();
        sql.removeLast();
    } else
        return;
    tabArticoli->open();
}

void TfrmMagazzino::FormActivate()
{
    // Each activation sets Grid back to the ingredient card and puts the shared filter choices
    // back.
    GridProc = [this] { ApriScheda(); };
    pnlFiltro->setCategory(frmMain->FiltroCategoriaIngredienti);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    TfrmMDIChild::FormActivate();
    // A nonzero ArticoloDaMostrare asks this list to move to that ingredient.
    if (frmMain->ArticoloDaMostrare != 0) {
        tabArticoli->disableControls();
        // The guard resets the request to 0 and turns the controls back on even when locate leaves
        // early, so a request is served only once.
        const auto resume = qScopeGuard([this] {
            frmMain->ArticoloDaMostrare = 0;
            tabArticoli->enableControls();
        });
        tabArticoli->locate(QStringLiteral("ID"), frmMain->ArticoloDaMostrare);
    }
}

void TfrmMagazzino::ApriScheda()
{
    if (!frmMain->CanClose())
        return;
    // A closed or empty list has no current ingredient to open.
    if (!tabArticoli->active() || tabArticoli->isEmpty())
        return;
    // The ID goes out through frmMain->ArticoloDaMostrare, the same field FormActivate reads and
    // resets to 0.
    frmMain->ArticoloDaMostrare = tabArticoli->fieldByName(QStringLiteral("ID")).asInteger();
    frmMain->Titolazioneingrediente1Click();
}

ui::GridReport TfrmMagazzino::Report() const
{
    // Built from the grid, so it prints the rows, columns and filters shown at that moment.
    ui::GridReport r(*grdArticoli);
    r.orientation = QPageLayout::Landscape;
    r.margins = {12.5, 15, 12.5, 15};
    r.headerDistance = 8;
    r.footerDistance = 7;
    // The company at the left and the title in the centre (the report puts the title a line lower
    // when a long company name would run into it). Without a date the list counts every document:
    // the title names no date then.
    r.headerLeft = {intestazione_};
    // Data reads the last accepted text, not the box, so text still being typed never reaches the
    // title.
    const QDate al = Data();
    r.headerCentre = {al.isValid() ? QStringLiteral("Situazione magazzino al ") + al.toString(FormatoData)
                              : QStringLiteral("Situazione magazzino")};
    r.jobName = Lavoro;
    r.printBands = false;
    r.printFooter = false;
    return r;
}

// Print goes straight to the printer without asking.
void TfrmMagazzino::Stampa() { Report().print(false); }

void TfrmMagazzino::Anteprima_stampa(bool preview, bool dialog)
{
    ui::GridReport r = Report();
    if (preview)
        r.preview();
    else
        r.print(dialog);
}
