/*
 * Builds the summary window that lists, for a chosen period, the loads ("C"), the production runs
 * ("P"), the other uses ("S") or all movements ("T"), one kind at a time. Each kind has a register
 * list and, except "T", a totals list, each fed by a dataset whose statement is a list of lines;
 * the period and the usage-date columns are changed by rewriting lines at fixed indices. The kind
 * in force lives in frmMain->SummaryKind. applicaGenere opens the kind's lists before switching
 * the title, main dataset and visibility. ApriDocumento hands a document to frmMain and triggers
 * that kind's menu action, and printing runs a register and then its totals.
 */
#include "stock/frmDoc.h"

#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "app/frmWait.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "stock/MovimentiSQL.h"
#include "stock/frmPeriodo.h"
#include "ui/DBControls.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"
#include "ui/Prompter.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// A condition that filters nothing (rows with a null date aside). Every statement starts with it
// on its period lines, and PeriodoLine returns it for the span from January 1 to today.
// AggiornaPeriodo compares these lines as text to skip lists whose period has not changed.
const QString PeriodoTutto = QStringLiteral("   AND d.data = d.data");
// Display formats for the quantities: two decimals everywhere, one decimal for the loads.
const QString Qta = QStringLiteral("#,##0.00");
const QString QtaCarico = QStringLiteral("#,##0.0");

// The lines of each list that hold the period.
constexpr int LineaCarico = 8;
// Indices into each SelectSQL list, counted from 0. In CaricoTSQL, for example, SELECT, FROM and
// WHERE come first, so the period sits at 3; inserting a line before it in a statement shifts the
// index.
constexpr int LineaCaricoT = 3;
constexpr int LineaProd = 3;
constexpr int LineaProdT = 3;
constexpr int LineaScarico = 4;
// The other-uses totals are a union, so the period appears in each half: entries 6 and 16 of
// ScaricoTSQL.
constexpr int LineeScaricoT[2] = {6, 16};
// The loads register's lines that the usage dates change.
constexpr int LineaColonneCarico = 5;
// Entries 5 and 6 of CaricoSQL, the columns line and the FROM line, which MostraDateUtilizzo swaps
// as a pair.
constexpr int LineaFromCarico = 6;

// Kind letters by index. The same index picks the button in buildHeader, the selector item, the
// title, the print styles and the cases of gridRegistro and gridTotali.
const char *const Generi = "CPST";
const char *const Titoli[4] = {"CARICHI", "PRODUZIONI", "ALTRI USI", "TUTTI"};

int indiceGenere(const QString &kind)
{
    // Only the first character counts: "P" and "Prod" both give 1, while an empty kind or an
    // unknown letter such as "X" gives 0, the loads.
    const int i = kind.isEmpty() ? -1 : int(QByteArray(Generi).indexOf(kind.at(0).toLatin1()));
    return i < 0 ? 0 : i;
}

// Finds the period lines by comparing the dataset pointer with each list's member. Any other
// dataset, qTot in this window, gets the movement module's LinePeriodo.
QList<int> lineePeriodo(const db::DataSet *ds, const TfrmDoc *w)
{
    if (ds == w->qCarico)
        return {LineaCarico};
    if (ds == w->qCaricoT)
        return {LineaCaricoT};
    if (ds == w->qProd)
        return {LineaProd};
    if (ds == w->qProdT)
        return {LineaProdT};
    if (ds == w->qScarico)
        return {LineaScarico};
    if (ds == w->qScaricoT)
        return {LineeScaricoT[0], LineeScaricoT[1]};
    QList<int> lines;
    for (int l : movimenti::LinePeriodo)
        lines << l;
    return lines;
}

void decimali(db::DataSet *ds, std::initializer_list<const char *> names, const QString &format)
{
    // Each name becomes a Decimal field with the given display format, declared before the dataset
    // opens.
    for (const char *name : names)
        ds->declareField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = format;
}

ui::DataGrid *lista(db::DataSet *ds, QWidget *parent, const QString &name, const QList<ui::GridColumn> &columns)
{
    // Every list here is read-only, keeps the statement's order (no sorting by header) and uses a
    // non-bold font.
    auto *g = new ui::DataGrid(ds, parent);
    g->setObjectName(name);
    g->setColumns(columns);
    g->setReadOnly(true);
    g->setSortingAllowed(false);
    QFont plain = g->font();
    plain.setBold(false);
    g->setFont(plain);
    return g;
}

// The period button's picture: a calendar leaf.
QIcon iconaCalendario()
{
    // A 32×32 transparent picture: a white rounded leaf with a red band across the top.
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(60, 60, 60), 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(3, 5, 26, 24), 3, 3);
    p.setBrush(QColor(200, 40, 40));
    p.drawRect(QRectF(3, 5, 26, 7));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(90, 90, 90));
    // Three rows of four small day squares under the band, 5.5 px apart across and 4.5 px down.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 4; ++c)
            p.drawRect(QRectF(7 + c * 5.5, 15 + r * 4.5, 3, 3));
    p.end();
    return QIcon(pm);
}

} // namespace

// --- statements -----------------------------------------------------------------------------------

QStringList TfrmDoc::CaricoSQL()
{
    // One row per document line of the loads, with the document's type, supplier and the line's
    // state looked up by subselect. Entries 5 and 6 start in their dateless form.
    return {QStringLiteral("SELECT d.id doc_id, d.genere, d.data, d.anno, d.numero,"),
            QStringLiteral("       (SELECT desc_it FROM domini WHERE dominio = 'TIPI_DOC' AND valore = d.tipo) tipo,"),
            QStringLiteral("       (SELECT ragione FROM anagrafica WHERE id = d.anagr_id) anagr_id_desc,"),
            QStringLiteral("       r.id riga_id, r.art_id, a.nome art_id_desc,"),
            QStringLiteral("       (SELECT desc_it FROM domini WHERE dominio = 'STATI_ING' AND valore = r.stato) stato,"),
            CaricoColonneLine(false),
            CaricoFromLine(false),
            QStringLiteral(" WHERE d.genere = 'C'"),
            PeriodoTutto,
            QStringLiteral("   AND r.doc_id = d.id"),
            QStringLiteral("   AND a.id = r.art_id"),
            QStringLiteral(" ORDER BY d.data, d.id, r.id")};
}

// Returns entry 5 of the loads statement. Both forms give the same five columns, the plain one
// with typed nulls for the dates, so the grid's INIZIO_UTILIZZO and FINE_UTILIZZO columns find
// their fields either way.
QString TfrmDoc::CaricoColonneLine(bool date)
{
    // The usage dates of each load come from the procedure in the same statement: asked row by
    // row, a year of loads would cost a statement per row.
    return date ? QStringLiteral("       a.um, r.quantita quantita_riga, r.saldo_id, u.inizio_utilizzo, u.fine_utilizzo")
                : QStringLiteral("       a.um, r.quantita quantita_riga, r.saldo_id,"
                                 " CAST (NULL AS DATE) inizio_utilizzo, CAST (NULL AS DATE) fine_utilizzo");
}

QString TfrmDoc::CaricoFromLine(bool date)
{
    // With dates, the tables are joined explicitly and the procedure runs for each line. LEFT JOIN
    // … ON 1 = 1 keeps a line even when the procedure returns no row. Without dates, the plain
    // table list leaves the joins to the WHERE.
    return date ? QStringLiteral("  FROM righe r JOIN documenti d ON d.id = r.doc_id JOIN articoli a ON a.id = r.art_id"
                                 " LEFT JOIN \"DaiInizioUtilizzo\" (r.art_id, r.saldo_id, r.quantita) u ON 1 = 1")
                : QStringLiteral("  FROM righe r, documenti d, articoli a");
}

QStringList TfrmDoc::CaricoTSQL()
{
    // Sums the loaded quantity per ingredient and unit. Grouping also by category keeps two
    // same-named articles of different categories on separate rows.
    return {QStringLiteral("SELECT a.nome art_id_desc, a.um, SUM (r.quantita) quantita"),
            QStringLiteral("  FROM righe r, documenti d, articoli a"),
            QStringLiteral(" WHERE d.genere = 'C'"),
            PeriodoTutto,
            QStringLiteral("   AND r.doc_id = d.id"),
            QStringLiteral("   AND a.id = r.art_id"),
            QStringLiteral(" GROUP BY a.categoria, a.nome, a.um")};
}

QStringList TfrmDoc::ProdSQL()
{
    // One row per production document, named after its base article (art_id_base). quantita and
    // qta_pf are summed in the grid footers.
    return {QStringLiteral("SELECT d.id, d.data, d.quantita, d.qta_pf, a.nome"),
            QStringLiteral("  FROM articoli a, documenti d"),
            QStringLiteral(" WHERE d.genere = 'P'"),
            PeriodoTutto,
            QStringLiteral("   AND a.id = d.art_id_base"),
            QStringLiteral(" ORDER BY d.data, d.id")};
}

QStringList TfrmDoc::ProdTSQL()
{
    // Production totals per base article, with the same footer sums as the register.
    return {QStringLiteral("SELECT a.nome, SUM (d.quantita) quantita, SUM (d.qta_pf) qta_pf"),
            QStringLiteral("  FROM articoli a, documenti d"),
            QStringLiteral(" WHERE d.genere = 'P'"),
            PeriodoTutto,
            QStringLiteral("   AND a.id = d.art_id_base"),
            QStringLiteral(" GROUP BY a.categoria, a.nome")};
}

QStringList TfrmDoc::ScaricoSQL()
{
    // tipo_uso stays a code here; the grid shows its description through the qAltriUsi lookup.
    return {QStringLiteral("SELECT d.id doc_id, d.genere, d.data, d.anno,"),
            QStringLiteral("       r.id riga_id, r.art_id, a.nome art_id_desc, a.um, r.tipo_uso, r.quantita quantita_riga"),
            QStringLiteral("  FROM righe r, documenti d, articoli a"),
            QStringLiteral(" WHERE d.genere = 'S'"),
            PeriodoTutto,
            QStringLiteral("   AND r.doc_id = d.id"),
            QStringLiteral("   AND a.id = r.art_id"),
            QStringLiteral(" ORDER BY d.data, d.id, r.id")};
}

QStringList TfrmDoc::ScaricoTSQL()
{
    // The first half gives one row per ingredient and use (ordine 0); the second gives one
    // "TOTALE" row per ingredient (ordine 1). ORDER BY 1, 2, 3, 4 sorts by category, name, ordine
    // and use, so an ingredient with uses of 3 and 2 lists both, then TOTALE 5.
    return {QStringLiteral("SELECT a.categoria, a.nome art_id_desc, 0 ordine,"),
            QStringLiteral("       (SELECT desc_it FROM domini WHERE dominio = 'ALTRI_USI' AND valore = r.tipo_uso) tipo_uso,"),
            QStringLiteral("       (SELECT desc_it FROM domini WHERE dominio = 'UNITA_MIS' AND valore = a.um) um,"),
            QStringLiteral("       SUM (r.quantita) quantita"),
            QStringLiteral("  FROM righe r, documenti d, articoli a"),
            QStringLiteral(" WHERE d.genere = 'S'"),
            PeriodoTutto,
            QStringLiteral("   AND r.doc_id = d.id"),
            QStringLiteral("   AND a.id = r.art_id"),
            QStringLiteral(" GROUP BY a.categoria, a.nome, a.um, r.tipo_uso"),
            QStringLiteral("UNION ALL"),
            QStringLiteral("SELECT a.categoria, a.nome art_id_desc, 1, 'TOTALE',"),
            QStringLiteral("       (SELECT desc_it FROM domini WHERE dominio = 'UNITA_MIS' AND valore = a.um) um,"),
            QStringLiteral("       SUM (r.quantita) quantita"),
            QStringLiteral("  FROM righe r, documenti d, articoli a"),
            QStringLiteral(" WHERE d.genere = 'S'"),
            PeriodoTutto,
            QStringLiteral("   AND r.doc_id = d.id"),
            QStringLiteral("   AND a.id = r.art_id"),
            QStringLiteral(" GROUP BY a.categoria, a.nome, a.um"),
            QStringLiteral(" ORDER BY 1, 2, 3, 4")};
}

// Compares whole date-times: only January 1 at midnight to today at midnight gives PeriodoTutto.
// Any other span is written with its dates alone in dd.MM.yyyy form, so the first to the last of
// March becomes d.data >= '01.03.yyyy' and d.data <= '31.03.yyyy' whatever the times.
QString TfrmDoc::PeriodoLine(const QDateTime &dal, const QDateTime &al)
{
    const QDate today = QDate::currentDate();
    if (dal == QDateTime(QDate(today.year(), 1, 1), QTime(0, 0)) && al == QDateTime(today, QTime(0, 0)))
        return PeriodoTutto;
    return QStringLiteral("   AND d.data >= '%1' and d.data <= '%2'")
        .arg(dal.date().toString(QStringLiteral("dd.MM.yyyy")), al.date().toString(QStringLiteral("dd.MM.yyyy")));
}

// --- window ---------------------------------------------------------------------------------------

TfrmDoc::TfrmDoc() : TfrmMDIChild(QStringLiteral("frmDoc"))
{
    setWindowTitle(QStringLiteral("Riepiloghi"));

    // Each list's dataset is created with its statement and decimal formats but left closed;
    // applicaGenere opens a kind's lists when that kind is chosen.
    qCarico = dmGenerale->CreateDataSet(QStringLiteral("qCarico"), this);
    qCarico->SelectSQL = CaricoSQL();
    decimali(qCarico, {"QUANTITA_RIGA"}, QtaCarico);
    qCaricoT = dmGenerale->CreateDataSet(QStringLiteral("qCaricoT"), this);
    qCaricoT->SelectSQL = CaricoTSQL();
    decimali(qCaricoT, {"QUANTITA"}, QtaCarico);
    qProd = dmGenerale->CreateDataSet(QStringLiteral("qProd"), this);
    qProd->SelectSQL = ProdSQL();
    decimali(qProd, {"QUANTITA", "QTA_PF"}, Qta);
    qProdT = dmGenerale->CreateDataSet(QStringLiteral("qProdT"), this);
    qProdT->SelectSQL = ProdTSQL();
    decimali(qProdT, {"QUANTITA", "QTA_PF"}, Qta);
    qScarico = dmGenerale->CreateDataSet(QStringLiteral("qScarico"), this);
    qScarico->SelectSQL = ScaricoSQL();
    decimali(qScarico, {"QUANTITA_RIGA"}, Qta);
    qScaricoT = dmGenerale->CreateDataSet(QStringLiteral("qScaricoT"), this);
    qScaricoT->SelectSQL = ScaricoTSQL();
    decimali(qScaricoT, {"QUANTITA"}, Qta);
    qTot = dmGenerale->CreateDataSet(QStringLiteral("qTot"), this);
    // TotSQL(true) matches chkNegativi, which starts checked, so FiltriTutti finds nothing to
    // change until a box is toggled.
    qTot->SelectSQL = movimenti::TotSQL(true);
    decimali(qTot, {"CARICO", "SCARICO"}, Qta);
    movimenti::SaldiTot(*qTot);
    qAltriUsi = dmGenerale->CreateDataSet(QStringLiteral("qAltriUsi"), this);
    qAltriUsi->SelectSQL = {QStringLiteral("SELECT valore, desc_it descrizione"), QStringLiteral("  FROM domini"),
                            QStringLiteral(" WHERE dominio = 'ALTRI_USI'"), QStringLiteral(" ORDER BY valore")};
    // Opened at once because it is the lookup for the Uso column of grdScarico.
    qAltriUsi->open();

    // The header must come first: it creates the window's vertical layout, which buildLists
    // extends.
    buildHeader();
    buildLists();

    // The base window's print command runs Stampa, and its grid command opens the selected
    // document.
    PrintProc = [this] { Stampa(); };
    GridProc = [this] { ApriDocumento(); };
    ListOnly = true;

    // The period of this year; the dialog starts on the same year and keeps its own choices.
    const int year = QDate::currentDate().year();
    TfrmPeriodo::instance(frmMain)->setAnno(year);
    dal_ = QDateTime(QDate(year, 1, 1), QTime(0, 0));
    // Because al_ ends on December 31 rather than at today's midnight, the first AggiornaPeriodo
    // writes an explicit date range instead of PeriodoTutto.
    al_ = QDateTime(QDate(year, 12, 31), QTime(23, 59, 59, 999));
    // The kind of the last opening, loads the first time; its lists open with the period.
    if (frmMain->SummaryKind.isEmpty())
        frmMain->SummaryKind = QStringLiteral("C");
    // All lists are still closed here, so this only rewrites their period lines. The exception is
    // qTot when the remembered kind is "T": ApriTot opens it, and applicaGenere then finds it
    // active.
    AggiornaPeriodo();
    AggiornaTitolo();
    try {
        applicaGenere(frmMain->SummaryKind);
    } catch (const db::DbError &e) {
        // The window still opens, on the loads, when the kind it was left on cannot be read.
        ui::prompter().error(e.text());
        // If the loads cannot be read either, the exception leaves the constructor.
        applicaGenere(QStringLiteral("C"));
    }
    resize(DesignWidth, DesignHeight);
}

TfrmDoc::~TfrmDoc() = default;

void TfrmDoc::buildHeader()
{
    auto *strip = new QWidget(this);
    strip->setObjectName(QStringLiteral("pnlTestata"));
    auto *h = new QHBoxLayout(strip);
    h->setContentsMargins(0, 0, 0, 0);
    btnCarico = new QPushButton(QStringLiteral("Carico"), strip);
    btnProduzione = new QPushButton(QStringLiteral("Produzione"), strip);
    btnAltriUsi = new QPushButton(QStringLiteral("Altri usi"), strip);
    btnTutti = new QPushButton(QStringLiteral("Tutti"), strip);
    cbSelettore = new QComboBox(strip);
    cbSelettore->setObjectName(QStringLiteral("cbSelettore"));
    // Items follow Titoli, so an item's index is the kind's index in Generi.
    for (const char *t : Titoli)
        cbSelettore->addItem(QString::fromLatin1(t));
    // The selector stays hidden but is kept in step by mostraListe; a change to it still selects a
    // kind.
    cbSelettore->hide();
    // i walks Generi in the same order as the pairs, so Carico, Produzione, Altri usi and Tutti
    // carry "C", "P", "S" and "T".
    int i = 0;
    for (auto [b, name] : {std::pair{btnCarico, "btnCarico"}, std::pair{btnProduzione, "btnProduzione"},
                           std::pair{btnAltriUsi, "btnAltriUsi"}, std::pair{btnTutti, "btnTutti"}}) {
        b->setObjectName(QString::fromLatin1(name));
        b->setCheckable(true);
        b->setAutoDefault(false);
        // The buttons never take the focus, so a click leaves the focus where it was.
        b->setFocusPolicy(Qt::NoFocus);
        h->addWidget(b);
        const QString kind(QLatin1Char(Generi[i++]));
        connect(b, &QPushButton::clicked, this, [this, kind] { ui::userAction([this, kind] { ScegliGenere(kind); }); });
    }
    connect(cbSelettore, &QComboBox::currentIndexChanged, this, [this](int index) {
        // inSelettore_ is set while mostraListe moves the index, so that a programmatic change
        // does not call ScegliGenere again; -1 comes from a cleared selector.
        if (inSelettore_ || index < 0)
            return;
        ui::userAction([this, index] { ScegliGenere(QString(QLatin1Char(Generi[index]))); });
    });
    lblTitolo = new QLabel(strip);
    lblTitolo->setObjectName(QStringLiteral("lblTitolo"));
    lblTitolo->setAlignment(Qt::AlignCenter);
    QFont big = lblTitolo->font();
    big.setBold(true);
    lblTitolo->setFont(big);
    // The title is read whole; the buttons and boxes around it keep their own size.
    lblTitolo->setMinimumWidth(QFontMetrics(big).horizontalAdvance(QStringLiteral("PRODUZIONI - dal 00/00/0000 al 00/00/0000")) + 8);
    h->addWidget(lblTitolo, 1);
    btnPeriodo = new QToolButton(strip);
    btnPeriodo->setObjectName(QStringLiteral("btnPeriodo"));
    btnPeriodo->setIcon(iconaCalendario());
    btnPeriodo->setIconSize(QSize(24, 24));
    btnPeriodo->setToolTip(QStringLiteral("Scelta periodo"));
    btnPeriodo->setFocusPolicy(Qt::NoFocus);
    h->addWidget(btnPeriodo);
    connect(btnPeriodo, &QToolButton::clicked, this, [this] { ui::userAction([this] { ScegliPeriodo(); }); });
    chkDateUtilizzo = new QCheckBox(QStringLiteral("Mostra date utilizzo"), strip);
    chkDateUtilizzo->setObjectName(QStringLiteral("chkDateUtilizzo"));
    chkAcqua = new QCheckBox(QStringLiteral("Mostra acqua"), strip);
    chkAcqua->setObjectName(QStringLiteral("chkAcqua"));
    chkNegativi = new QCheckBox(QStringLiteral("Giacenza < 0"), strip);
    chkNegativi->setObjectName(QStringLiteral("chkNegativi"));
    // Starts checked to match the TotSQL(true) statement that qTot was built with.
    chkNegativi->setChecked(true);
    QFont plain = chkAcqua->font();
    plain.setBold(false);
    // The kind's check boxes on a line of their own under the title, at the right.
    auto *options = new QWidget(this);
    options->setObjectName(QStringLiteral("pnlOpzioni"));
    auto *o = new QHBoxLayout(options);
    o->setContentsMargins(0, 0, 0, 0);
    o->addStretch();
    for (QCheckBox *c : {chkDateUtilizzo, chkAcqua, chkNegativi}) {
        // The boxes move from the header strip to the options line before being laid out there.
        c->setParent(options);
        c->setFocusPolicy(Qt::NoFocus);
        c->setFont(plain);
        o->addWidget(c);
    }
    connect(chkDateUtilizzo, &QCheckBox::toggled, this, [this](bool on) { ui::userAction([this, on] { MostraDateUtilizzo(on); }); });
    connect(chkAcqua, &QCheckBox::toggled, this, [this] { ui::userAction([this] { FiltriTutti(); }); });
    connect(chkNegativi, &QCheckBox::toggled, this, [this] { ui::userAction([this] { FiltriTutti(); }); });

    // Becomes the window's layout: the header strip, then the options line; buildLists adds the
    // lists below them.
    auto *v = new QVBoxLayout(this);
    v->setContentsMargins(10, 8, 10, 8);
    v->addWidget(strip);
    v->addWidget(options);
}

void TfrmDoc::buildLists()
{
    auto *area = new QWidget(this);
    auto *h = new QHBoxLayout(area);
    h->setContentsMargins(0, 0, 0, 0);

    grdCarico = lista(qCarico, area, QStringLiteral("grdCarico"),
                      {{QStringLiteral("DATA"), QStringLiteral("Data doc."), 95},
                       {QStringLiteral("NUMERO"), QStringLiteral("Nr. doc"), 60},
                       {QStringLiteral("TIPO"), QStringLiteral("Tipo doc."), 85},
                       {QStringLiteral("ANAGR_ID_DESC"), QStringLiteral("Fornitore"), 105},
                       {QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 115},
                       {QStringLiteral("STATO"), QStringLiteral("Stato"), 65},
                       {QStringLiteral("UM"), QStringLiteral("U.m."), 70},
                       {QStringLiteral("QUANTITA_RIGA"), QStringLiteral("Q.tà"), 60},
                       {QStringLiteral("INIZIO_UTILIZZO"), QStringLiteral("Inizio utilizzo"), 100},
                       {QStringLiteral("FINE_UTILIZZO"), QStringLiteral("Fine utilizzo"), 100}});
    grdCarico->setMergedColumns({QStringLiteral("DATA"), QStringLiteral("NUMERO")});
    // The usage dates stay hidden until MostraDateUtilizzo shows them.
    grdCarico->setColumnVisible(QStringLiteral("INIZIO_UTILIZZO"), false);
    grdCarico->setColumnVisible(QStringLiteral("FINE_UTILIZZO"), false);
    grdCaricoT = lista(qCaricoT, area, QStringLiteral("grdCaricoT"),
                       {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 125},
                        {QStringLiteral("UM"), QStringLiteral("U.m."), 65},
                        {QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 60}});

    grdProd = lista(qProd, area, QStringLiteral("grdProd"),
                    {{QStringLiteral("DATA"), QStringLiteral("Data"), 95},
                     {QStringLiteral("NOME"), QStringLiteral("Prodotto"), 200},
                     {QStringLiteral("QUANTITA"), QStringLiteral("Su litri"), 90},
                     {QStringLiteral("QTA_PF"), QStringLiteral("Kg p.f."), 90}});
    grdProd->setMergedColumns({QStringLiteral("DATA")});
    grdProdT = lista(qProdT, area, QStringLiteral("grdProdT"),
                     {{QStringLiteral("NOME"), QStringLiteral("Totali per prodotto"), 200},
                      {QStringLiteral("QUANTITA"), QStringLiteral("Litri"), 90},
                      {QStringLiteral("QTA_PF"), QStringLiteral("Kg"), 90}});
    for (ui::DataGrid *g : {grdProd, grdProdT}) {
        // Production lists show the sums of litres and kilograms of the rows shown.
        g->setFooterSums({QStringLiteral("QUANTITA"), QStringLiteral("QTA_PF")});
        g->setFooterFormat(QStringLiteral("QUANTITA"), Qta);
        g->setFooterFormat(QStringLiteral("QTA_PF"), Qta);
    }

    grdScarico = lista(qScarico, area, QStringLiteral("grdScarico"),
                       {{QStringLiteral("DATA"), QStringLiteral("Data"), 95},
                        {QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 150},
                        {QStringLiteral("TIPO_USO"), QStringLiteral("Uso"), 120},
                        {QStringLiteral("UM"), QStringLiteral("U.m."), 70},
                        {QStringLiteral("QUANTITA_RIGA"), QStringLiteral("Q.tà"), 65}});
    grdScarico->setMergedColumns({QStringLiteral("DATA")});
    grdScarico->setLookup(QStringLiteral("TIPO_USO"), qAltriUsi, QStringLiteral("VALORE"), QStringLiteral("DESCRIZIONE"));
    grdScaricoT = lista(qScaricoT, area, QStringLiteral("grdScaricoT"),
                        {{QStringLiteral("ART_ID_DESC"), QStringLiteral("Totali per ingrediente"), 150},
                         {QStringLiteral("TIPO_USO"), QStringLiteral("Uso"), 100},
                         {QStringLiteral("UM"), QStringLiteral("U.m."), 70},
                         {QStringLiteral("QUANTITA"), QStringLiteral("Q.tà"), 65}});
    // Each ingredient's name is shown once over its uses and its TOTALE row.
    grdScaricoT->setMergedColumns({QStringLiteral("ART_ID_DESC")});
    // Each ingredient's "TOTALE" line stands out, its name aside.
    grdScaricoT->setCellBold([this](int record, const QString &field) {
        // ORDINE is 1 only on the rows from the union's second half, the per-ingredient totals.
        const db::Field *ordine = qScaricoT->findField(QStringLiteral("ORDINE"));
        return ordine && field != QLatin1String("ART_ID_DESC") && qScaricoT->valueAt(record, ordine->index()).toInt() == 1;
    });
    // grdScaricoT is left out: its um already comes as a description from the statement.
    for (ui::DataGrid *g : {grdCarico, grdCaricoT, grdScarico})
        g->setLookup(QStringLiteral("UM"), dmGenerale->qUnitaMis, QStringLiteral("VALORE"), QStringLiteral("DESCRIZIONE"));

    grdTot = lista(qTot, area, QStringLiteral("grdTot"),
                   {{QStringLiteral("DATA"), QStringLiteral("Data"), 95},
                    {QStringLiteral("RIFERIMENTO"), QStringLiteral("Riferimento"), 270},
                    {QStringLiteral("GENERE_DESC"), QStringLiteral("Genere"), 90},
                    {QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 190},
                    {QStringLiteral("CARICO"), QStringLiteral("Carico"), 90},
                    {QStringLiteral("SCARICO"), QStringLiteral("Scarico"), 90},
                    {QStringLiteral("SALDO"), QStringLiteral("Giacenza"), 90}});
    grdTot->setMergedColumns({QStringLiteral("RIFERIMENTO")});
    // No stock left yellow, less than none red; the reference keeps its colour.
    grdTot->setCellStyle([this](int record, const QString &field) {
        ui::DataSetModel::CellStyle style;
        const db::Field *saldo = qTot->findField(QStringLiteral("SALDO"));
        if (!saldo || field == QLatin1String("RIFERIMENTO"))
            return style;
        const QVariant v = qTot->valueAt(record, saldo->index());
        if (v.isNull())
            return style;
        // SALDO 0 gives yellow, -2.5 gives red, and 3 or a null saldo keeps the default.
        const db::Decimal stock = ui::gridDecimal(v);
        if (stock.isZero())
            style.background = QColor(255, 255, 0);
        else if (stock < db::Decimal())
            style.background = QColor(255, 0, 0);
        return style;
    });

    for (ui::DataGrid *g : {grdCarico, grdCaricoT, grdProd, grdProdT, grdScarico, grdScaricoT, grdTot}) {
        // Each list takes its share of the width by the width of its columns.
        int width = 0;
        for (const ui::GridColumn &c : g->columns())
            width += c.visible ? c.width : 0;
        // The stretch factor is the sum of visible column widths, computed once here. With the
        // dates hidden, grdCarico gets 655 against grdCaricoT's 250; hidden lists take no space.
        h->addWidget(g, width);
        connect(g->view(), &QAbstractItemView::doubleClicked, this, [this, g] {
            // Totals rows are sums, not documents, so only the registers open a document.
            if (g != grdCaricoT && g != grdProdT && g != grdScaricoT)
                ui::userAction([this] { ApriDocumento(); });
        });
    }
    // layout() is the QVBoxLayout from buildHeader; the lists take the remaining height.
    static_cast<QVBoxLayout *>(layout())->addWidget(area, 1);
}

// gridRegistro always returns a grid, so this always gives a dataset.
db::DataSet *TfrmDoc::registro(const QString &kind) const { return gridRegistro(kind)->dataSet(); }

db::DataSet *TfrmDoc::totali(const QString &kind) const
{
    ui::DataGrid *grid = gridTotali(kind);
    // Null for "T", which has no totals list.
    return grid ? grid->dataSet() : nullptr;
}

ui::DataGrid *TfrmDoc::gridRegistro(const QString &kind) const
{
    // The default case covers both the loads and any kind that indiceGenere maps to 0.
    switch (indiceGenere(kind)) {
    case 1: return grdProd;
    case 2: return grdScarico;
    case 3: return grdTot;
    default: return grdCarico;
    }
}

ui::DataGrid *TfrmDoc::gridTotali(const QString &kind) const
{
    switch (indiceGenere(kind)) {
    case 1: return grdProdT;
    case 2: return grdScaricoT;
    case 3: return nullptr;
    default: return grdCaricoT;
    }
}

// An empty SummaryKind reads as the loads.
QString TfrmDoc::genere() const { return frmMain->SummaryKind.isEmpty() ? QStringLiteral("C") : frmMain->SummaryKind; }

bool TfrmDoc::ScegliGenere(const QString &kind)
{
    // When CanClose refuses, nothing changes. A clicked checkable button has already toggled
    // itself and the selector has already moved, so mostraListe puts them back on the kind in
    // force.
    if (!frmMain->CanClose()) {
        mostraListe();   // the buttons and the selector show the kind in force
        return false;
    }
    try {
        applicaGenere(kind);
    } catch (...) {
        mostraListe();   // the kind in force stays, and so do its buttons
        throw;
    }
    return true;
}

void TfrmDoc::applicaGenere(const QString &kind)
{
    // The kind is normalised through indiceGenere: "" or "X" becomes "C".
    const QString k(QLatin1Char(Generi[indiceGenere(kind)]));
    // The lists first: a list that cannot be read leaves the kind in force as it was.
    if (k == QLatin1String("T")) {
        if (!qTot->active())
            ApriTot();
    } else {
        // Lists already open keep their rows and position between switches; a list opened here
        // lands on its last row, the latest by the statement's order.
        for (db::DataSet *ds : {registro(k), totali(k)}) {
            if (!ds->active()) {
                ds->open();
                ds->last();
            }
        }
    }
    // Reached only when every list opened, so a failed read leaves SummaryKind, the title and
    // MainDataSet on the previous kind.
    frmMain->SummaryKind = k;
    AggiornaTitolo();
    MainDataSet = registro(k);
    mostraListe();
    if (frmMain->ActiveChild() == this)
        TfrmMDIChild::FormActivate();   // the navigator on the new register
}

void TfrmDoc::mostraListe()
{
    // Reads the kind from SummaryKind, so it also restores the display after a refused or failed
    // switch.
    const int i = indiceGenere(genere());
    inSelettore_ = true;
    cbSelettore->setCurrentIndex(i);
    inSelettore_ = false;
    btnCarico->setChecked(i == 0);
    btnProduzione->setChecked(i == 1);
    btnAltriUsi->setChecked(i == 2);
    btnTutti->setChecked(i == 3);
    grdCarico->setVisible(i == 0);
    // While the usage dates are shown, the loads totals hide and the register takes their width.
    grdCaricoT->setVisible(i == 0 && !chkDateUtilizzo->isChecked());
    grdProd->setVisible(i == 1);
    grdProdT->setVisible(i == 1);
    grdScarico->setVisible(i == 2);
    grdScaricoT->setVisible(i == 2);
    grdTot->setVisible(i == 3);
    chkDateUtilizzo->setVisible(i == 0);
    chkAcqua->setVisible(i == 3);
    chkNegativi->setVisible(i == 3);
}

void TfrmDoc::AggiornaTitolo()
{
    // For example "CARICHI - dal dd/MM/yyyy al dd/MM/yyyy", with both ends of the period.
    lblTitolo->setText(QString::fromLatin1(Titoli[indiceGenere(genere())]) + QStringLiteral(" - dal ") +
                       dal_.date().toString(QStringLiteral("dd/MM/yyyy")) + QStringLiteral(" al ") +
                       al_.date().toString(QStringLiteral("dd/MM/yyyy")));
}

void TfrmDoc::ImpostaPeriodo(const QDateTime &dal, const QDateTime &al)
{
    // The title and every list follow the new period at once.
    dal_ = dal;
    al_ = al;
    AggiornaTitolo();
    AggiornaPeriodo();
}

void TfrmDoc::AggiornaPeriodo()
{
    const QString line = PeriodoLine(dal_, al_);
    // Each list is checked on its first period line: when it already holds the new line, the list
    // is left alone.
    for (db::DataSet *ds : {qCarico, qCaricoT, qProd, qProdT, qScarico, qScaricoT}) {
        const QList<int> lines = lineePeriodo(ds, this);
        if (ds->SelectSQL[lines.first()] == line)
            continue;
        const bool wasOpen = ds->active();
        ds->close();
        // Closed lists get the new lines but stay closed until their kind is chosen.
        for (int l : lines)
            ds->SelectSQL[l] = line;
        // A list of a kind not shown yet opens when its kind is chosen.
        if (wasOpen) {
            ds->open();
            ds->last();
        }
    }
    // The movements list, the slowest, is read again only while it is shown.
    const QList<int> lines = lineePeriodo(qTot, this);
    // qTot's period lines come from the movement module; when they change it is closed and
    // reopened only if "T" is shown.
    if (qTot->SelectSQL[lines.first()] != line) {
        qTot->close();
        for (int l : lines)
            qTot->SelectSQL[l] = line;
        if (genere() == QLatin1String("T"))
            ApriTot();
    }
}

void TfrmDoc::ApriTot()
{
    // Closes first so that an already active qTot is read again, under the wait indicator.
    TfrmWait::Scope wait;
    qTot->close();
    qTot->open();
    qTot->last();
}

void TfrmDoc::MostraDateUtilizzo(bool on)
{
    // The statement changes only when the date columns differ from the requested form.
    if (qCarico->SelectSQL[LineaColonneCarico] != CaricoColonneLine(on)) {
        TfrmWait::Scope wait;
        const bool wasOpen = qCarico->active();
        // The current line's RIGA_ID is kept so that the same line can be found after rereading;
        // when it is gone or the list was empty, the cursor goes to the last row.
        const QVariant row = wasOpen && !qCarico->isEmpty() ? qCarico->fieldByName(QStringLiteral("RIGA_ID")).value() : QVariant();
        qCarico->close();
        qCarico->SelectSQL[LineaColonneCarico] = CaricoColonneLine(on);
        qCarico->SelectSQL[LineaFromCarico] = CaricoFromLine(on);
        if (wasOpen) {
            qCarico->open();
            if (row.isNull() || !qCarico->locate(QStringLiteral("RIGA_ID"), row))
                qCarico->last();
        }
    }
    // With the dates the register takes the whole width, the names wider.
    grdCarico->setColumnVisible(QStringLiteral("INIZIO_UTILIZZO"), on);
    grdCarico->setColumnVisible(QStringLiteral("FINE_UTILIZZO"), on);
    QList<ui::GridColumn> columns = grdCarico->columns();
    for (ui::GridColumn &c : columns) {
        if (c.field == QLatin1String("ANAGR_ID_DESC") || c.field == QLatin1String("ART_ID_DESC"))
            c.width = on ? 155 : (c.field == QLatin1String("ART_ID_DESC") ? 115 : 105);
    }
    grdCarico->setColumns(columns);
    // Hides or shows grdCaricoT to match the box.
    mostraListe();
}

void TfrmDoc::FiltriTutti()
{
    // Rebuilds the whole movements statement from the negatives flag, the period and the water
    // line, and compares it with the current one: an equal statement means no reread.
    QStringList sql = movimenti::TotSQL(chkNegativi->isChecked());
    for (int l : movimenti::LinePeriodo)
        sql[l] = PeriodoLine(dal_, al_);
    sql[movimenti::LineAcqua] = movimenti::AcquaLine(chkAcqua->isChecked());
    if (sql == qTot->SelectSQL)
        return;
    qTot->close();
    qTot->SelectSQL = sql;
    // When another kind is shown, qTot stays closed; FormActivate or applicaGenere opens it with
    // the new statement when "T" is chosen.
    if (genere() == QLatin1String("T"))
        ApriTot();
}

bool TfrmDoc::ScegliPeriodo()
{
    TfrmPeriodo *dialog = TfrmPeriodo::instance(frmMain);
    // Returns false on cancel and leaves the period as it was; the dialog is shared and keeps its
    // own choices.
    if (!dialog->Scegli())
        return false;
    ImpostaPeriodo(dialog->Dal(), dialog->Al());
    return true;
}

void TfrmDoc::FormActivate()
{
    // qTot may have been closed by a period or filter change made while another kind was shown.
    if (genere() == QLatin1String("T") && !qTot->active())
        applicaGenere(QStringLiteral("T"));
    // Set again on each activation, so the grid command of this window opens a document.
    GridProc = [this] { ApriDocumento(); };
    TfrmMDIChild::FormActivate();
    if (frmMain->DocDaMostrare != 0) {
        // std::exchange reads the request and clears it, so it is served once.
        const qint64 id = std::exchange(frmMain->DocDaMostrare, 0);
        if (genere() != frmMain->GenereDaMostrare && !frmMain->GenereDaMostrare.isEmpty()) {
            applicaGenere(frmMain->GenereDaMostrare);
            // A second activation puts the navigator on the new kind's register.
            TfrmMDIChild::FormActivate();
        }
        db::DataSet *ds = registro(genere());
        // Production and movements rows carry the document in ID; loads and other-uses rows carry
        // it in DOC_ID.
        ds->locate(genere() == QLatin1String("P") || genere() == QLatin1String("T") ? QStringLiteral("ID")
                                                                                      : QStringLiteral("DOC_ID"),
                   id);
    }
}

void TfrmDoc::ApriDocumento()
{
    if (!frmMain->CanClose())
        return;
    // Nothing happens when CanClose refuses or the register is closed or empty.
    const QString kind = genere();
    db::DataSet *ds = registro(kind);
    if (!ds->active() || ds->isEmpty())
        return;
    const bool byId = kind == QLatin1String("P") || kind == QLatin1String("T");
    frmMain->DocDaMostrare = ds->fieldByName(byId ? QStringLiteral("ID") : QStringLiteral("DOC_ID")).asInteger();
    // For "T" the kind is the row's own GENERE, so a movement opens in the window of its kind.
    frmMain->GenereDaMostrare = kind == QLatin1String("T") ? ds->fieldByName(QStringLiteral("GENERE")).asString() : kind;
    // Each kind triggers its own menu action; any kind other than "P" or "S", the loads included,
    // goes to Caricomagazzino1.
    if (frmMain->GenereDaMostrare == QLatin1String("P"))
        frmMain->Produzione1->trigger();
    else if (frmMain->GenereDaMostrare == QLatin1String("S"))
        frmMain->Altriusi1->trigger();
    else
        frmMain->Caricomagazzino1->trigger();
}

// --- printing -------------------------------------------------------------------------------------

void TfrmDoc::Stampa()
{
    // Prints the register, asking for the period, and then its totals.
    Anteprima_stampa(false, false, false);
}

void TfrmDoc::Anteprima_stampa(bool preview, bool totals, bool ask)
{
    const QString kind = genere();
    if (kind == QLatin1String("T"))
        totals = false;
    // The period is asked for except when printing totals without ask. The continuation call below
    // therefore reuses the period just chosen, which ImpostaPeriodo has already applied to the
    // lists.
    if ((!totals || ask) && !ScegliPeriodo())
        return;   // cancelled: nothing printed (from Print, no totals either)
    const QString periodo = QStringLiteral(" dal ") + dal_.date().toString(QStringLiteral("dd/MM/yyyy")) +
                            QStringLiteral(" al ") + al_.date().toString(QStringLiteral("dd/MM/yyyy"));
    struct Stile {
        QPageLayout::Orientation page;
        const char *title;
    };
    const int i = indiceGenere(kind);
    static const Stile registri[4] = {{QPageLayout::Landscape, "Registro di carico"},
                                      {QPageLayout::Portrait, "Registro produzione"},
                                      {QPageLayout::Portrait, "Registro altri usi"},
                                      {QPageLayout::Landscape, "Riepilogo movimenti"}};
    static const Stile riepiloghi[3] = {{QPageLayout::Portrait, "Riepilogo carico"},
                                        {QPageLayout::Portrait, "Riepilogo produzione"},
                                        {QPageLayout::Portrait, "Riepilogo altri usi"}};
    static const char *const lavori[4] = {"Registro di carico", "Registro produzione", "Elenco altri usi",
                                          "Riepilogo movimenti"};
    // riepiloghi has three entries; index 3 never reaches it, since totals is false for "T".
    const Stile &s = totals ? riepiloghi[i] : registri[i];
    ui::DataGrid *grid = totals ? gridTotali(kind) : gridRegistro(kind);
    const AppConfigData &cfg = AppConfig();
    ui::GridReport report(*grid);
    report.orientation = s.page;
    report.margins = {12.5, 15, 12.5, 15};
    report.headerDistance = 8;
    report.footerDistance = 7;
    report.headerLeft = {cfg.CompanyName + QStringLiteral(" - P.IVA ") + cfg.VatNumber};
    report.headerRight = {QString::fromLatin1(s.title) + periodo};
    report.jobName = QString::fromLatin1(lavori[i]);
    report.printBands = false;
    report.printFooter = false;
    // On paper every merged cell shows its own text.
    report.mergedCells = ui::GridReport::MergedCells::EveryRow;
    bool printed = preview ? report.preview() : report.print(ask);
    // The Print command goes on with the totals, without asking again.
    if (printed && !preview && !ask && !totals && kind != QLatin1String("T"))
        Anteprima_stampa(false, true, false);
}
