/*
 * Builds two read-only traceability windows. The load window shows a delivery's rows and where the
 * current lot went; the production window shows a run's or other use's rows and the deliveries
 * each one drew on. Each window's statements are built as line lists from shared SQL pieces. The
 * base class links an upper and a lower dataset as master and detail, shows them in two grids, and
 * reopens them on activation with the document and row the main window hands over. Printing asks
 * the derived class for a title, lines of description and sections, then lays them out and paints
 * them on landscape A4 pages, either on a printer or into a PDF.
 */
#include "frmRintraccia.h"

#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Format.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"
#include "ui/StampaPdf.h"

#include <QFontMetricsF>
#include <QGroupBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QVBoxLayout>

namespace {

// The display format for every quantity. It is declared on the CARICO, SCARICO and QTA_O fields of
// both lists, and testo and the section totals apply it to decimals read outside the grids.
const QString Quantita = QStringLiteral("#,##0.00");

// The usage dates of a load row, computed with the row: the procedure answers one row for any
// load (two empty dates for a load not yet used), so the left join keeps every load exactly once.
const QString DateUtilizzo =
    QStringLiteral("       LEFT JOIN \"DaiInizioUtilizzo\" (r.art_id, r.saldo_id, r.quantita) u ON 1 = 1");

// The text of a load: document type, a blank, the number or nothing, " - ", supplier; cut at 60
// characters, as a supplier's name may be longer than the text has room for (a plain cast would
// refuse the whole list with a string truncation error).
const QString RiferimentoCarico = QStringLiteral(
    "       CAST (SUBSTRING (t.desc_it ||' '|| COALESCE (d.numero, '') ||' - '|| a1.ragione FROM 1 FOR 60) AS VARCHAR(60)) riferimento,");
// Shared by CaricoSQL and FornitureSQL. It expects the row alias r and provides the aliases d, t
// and a1 that RiferimentoCarico reads.
const QString DocumentoCarico = QStringLiteral(
    "       JOIN documenti d ON d.id = r.doc_id\n"
    "       LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)\n"
    "       LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id)");

// The two kinds of consumption rows, as one list: production rows with the run's final weight and
// recipe (cut at 60 characters, like a load's text), other uses with their kind of use. from and
// where give the rows of each kind to list.
QStringList Consumi(const QString &fromP, const QString &whereP, const QString &fromS, const QString &whereS,
                    const QString &extra)
{
    // Both halves give the same columns in the same order, so UNION can line them up; extra goes
    // onto the column list of both halves. fromP must name the recipe article a2, because the
    // production half joins it through art_id_base. The last piece has no ORDER BY, so a caller
    // can close a parenthesis on it and wrap the union.
    return {QStringLiteral("        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,"),
            QStringLiteral("               CAST (SUBSTRING (d.qta_pf ||' Kg. '|| a2.nome FROM 1 FOR 60) AS VARCHAR(60)) riferimento,"),
            QStringLiteral("               r.quantita scarico, r.saldo_id") + extra,
            fromP,
            QStringLiteral("         WHERE d.genere = 'P'"),
            QStringLiteral("           AND a2.id = d.art_id_base") + whereP,
            QStringLiteral("        UNION"),
            QStringLiteral("        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,"),
            QStringLiteral("               (SELECT CAST (t.desc_it AS VARCHAR(60)) FROM domini t WHERE t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso),"),
            QStringLiteral("               r.quantita scarico, r.saldo_id") + extra,
            fromS,
            QStringLiteral("         WHERE d.genere = 'S'") + whereS};
}

// A statement as its list of lines (pieces written with line breaks in them split at those).
QStringList linee(const QStringList &pieces) { return pieces.join(QLatin1Char('\n')).split(QLatin1Char('\n')); }

// The title is bold. Child widgets inherit the box's font, so grid() sets its own font back to
// plain.
QGroupBox *panel(const QString &title, QWidget *parent)
{
    auto *box = new QGroupBox(title, parent);
    QFont bold = box->font();
    bold.setBold(true);
    box->setFont(bold);
    return box;
}

// With column moving off, the order set here stays the one righeSotto walks and that colonneSotto,
// larghezzeSotto and aDestraSotto describe cell by cell.
ui::DataGrid *grid(db::DataSet *ds, QGroupBox *box, const QString &name, const QList<ui::GridColumn> &columns)
{
    auto *g = new ui::DataGrid(ds, box);
    g->setObjectName(name);
    g->setColumns(columns);
    g->setReadOnly(true);
    g->setSortingAllowed(false);
    g->setColumnMovingAllowed(false);
    QFont plain = g->font();
    plain.setBold(false);
    g->setFont(plain);
    auto *layout = new QVBoxLayout(box);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addWidget(g);
    return g;
}

// A value read, as the lists show it: quantities "#,##0.00", dates DD/MM/YYYY, texts without the
// blanks a CHAR column pads them with.
QString testo(const QVariant &v)
{
    // A null reads as empty, so a load not yet used prints blank usage dates.
    if (v.isNull())
        return QString();
    // Decimals always show two decimals and group separators, as in the grids.
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return db::formatNumber(v.value<db::Decimal>(), Quantita);
    if (v.typeId() == QMetaType::QDate)
        return db::formatDate(v.toDate());
    // Only the date part of a timestamp is kept, so a production date and time prints as a date
    // alone.
    if (v.typeId() == QMetaType::QDateTime)
        return db::formatDate(v.toDateTime().date());
    return v.toString().trimmed();
}

// The current record's field as the grid shows it, with its display format applied. It is empty
// when the list is closed or has no rows, so the record's description lines print blank values
// instead of failing.
QString campo(const db::DataSet *ds, const QString &name)
{
    if (!ds->active() || ds->isEmpty())
        return QString();
    return ds->fieldByName(name).displayText().trimmed();
}

// --- the traceability record on paper -----------------------------------------------------------

const QColor HeaderColour(166, 202, 240);
const QColor OddRowColour(240, 240, 240);
const QColor LineColour(96, 96, 96);

// The style hint lets Qt fall back to another sans-serif face where DejaVu Sans is missing.
QFont reportFont(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    // No ligatures: the words of a record read back from its file as they were written.
    f.setStyleStrategy(QFont::PreferNoShaping);
    return f;
}

// One line of the record: a text line, a table's header row, one of its rows or its total.
struct Voce {
    // Testo, Titolo and Intestazione span the full width with their text in celle[0]. Colonne,
    // Riga and Totale hold one cell per column. Spazio holds nothing and is a fixed 3 mm gap.
    enum Tipo { Testo, Titolo, Intestazione, Colonne, Riga, Totale, Spazio } tipo = Testo;
    QStringList celle;
    int pari = 0;       // rows: its place in its table, for the shading
    // Height in device pixels. measure fills it before paging, and paging and painting both rely
    // on it.
    double altezza = 0;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// Statements

QStringList TfrmRintraccia::CaricoSQL()
{
    // The upper list of load tracing: each row of the document :doc_id, but only when that
    // document is a load ('C'), with its article name and usage dates. A document of another kind
    // gives an empty list.
    return linee({QStringLiteral("SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,"),
            RiferimentoCarico,
            QStringLiteral("       r.quantita carico, r.saldo_id, a.nome art_id_desc, u.inizio_utilizzo, u.fine_utilizzo"),
            QStringLiteral("  FROM righe r"),
            DocumentoCarico,
            QStringLiteral("       JOIN articoli a ON a.id = r.art_id"),
            DateUtilizzo,
            QStringLiteral(" WHERE r.doc_id = :doc_id"),
            QStringLiteral("   AND d.genere = 'C'"),
            QStringLiteral(" ORDER BY r.saldo_id")});
}

// The lower list of load tracing: the production and other-use rows that the procedure
// DaiProduzioni returns for the load row :id_riga. p.qta_o, the amount taken from this load, is
// added to both halves.
QStringList TfrmRintraccia::UtilizziSQL()
{
    // The procedure's rows first, each reaching its row and document by key.
    const QString from = QStringLiteral("          FROM \"DaiProduzioni\" (:id_riga) p JOIN righe r ON r.id = p.prod_id_o\n"
                                        "               JOIN documenti d ON d.id = r.doc_id");
    // The outer select renames id to doc_id and id_riga to riga_id. These are the names the lower
    // list's key and its "Nr. Lotto" column use.
    QStringList l{QStringLiteral("SELECT r.id doc_id, r.id_riga riga_id, r.data, r.genere_desc, r.qta_o, r.scarico, r.riferimento"),
                  QStringLiteral("  FROM (")};
    l += Consumi(from + QStringLiteral(", articoli a2"), QString(), from, QString(), QStringLiteral(", p.qta_o"));
    // The closing parenthesis and alias go on the last WHERE line, so the subquery ends right
    // after the union.
    l.last() += QStringLiteral(") r");
    l << QStringLiteral(" ORDER BY r.saldo_id");
    return linee(l);
}

// The upper list of production tracing: each consumption row of document :doc_id, either
// production or other use. The genere test inside each half leaves a load document with no rows.
QStringList TfrmRintracciaP::ScaricoSQL()
{
    // The leading line break puts these conditions on their own lines once linee splits the
    // statement.
    const QString where = QStringLiteral("\n           AND r.doc_id = d.id\n           AND d.id = :doc_id");
    QStringList l{QStringLiteral("SELECT r.*, a.nome art_id_desc"), QStringLiteral("  FROM (")};
    l += Consumi(QStringLiteral("          FROM documenti d, righe r, articoli a2"), where,
                 QStringLiteral("          FROM documenti d, righe r"), where, QString());
    // The ingredient name is joined outside the union, because a2 inside it already stands for the
    // recipe.
    l.last() += QStringLiteral(") r, articoli a");
    l << QStringLiteral(" WHERE a.id = r.art_id") << QStringLiteral(" ORDER BY r.saldo_id");
    return linee(l);
}

// The lower list of production tracing: the loads that DaiForniture returns for the consumption
// row :id_riga. qta_o is the amount drawn and carico is the whole delivered quantity, listed with
// the usage dates.
QStringList TfrmRintracciaP::FornitureSQL()
{
    return linee({QStringLiteral("SELECT d.id doc_id, r.id riga_id, r.art_id, r.saldo_id, d.data, CAST ('Carico' AS VARCHAR(10)) genere_desc,"),
            QStringLiteral("       f.qta_o, r.quantita carico,"),
            RiferimentoCarico,
            QStringLiteral("       u.inizio_utilizzo, u.fine_utilizzo"),
            QStringLiteral("  FROM \"DaiForniture\" (:id_riga) f"),
            QStringLiteral("       JOIN righe r ON r.id = f.forn_id_o"),
            DocumentoCarico,
            DateUtilizzo,
            QStringLiteral(" WHERE d.genere = 'C'"),
            QStringLiteral(" ORDER BY r.saldo_id")});
}

// ---------------------------------------------------------------------------------------------
// Windows

TfrmRintracciaBase::TfrmRintracciaBase(const QString &name, const QString &title) : TfrmMDIChild(name)
{
    setWindowTitle(title);
}

// Called once from each derived constructor, after both datasets exist with their statements. The
// upper list's key is ID_RIGA and the lower's is RIGA_ID, matching the names each statement gives
// its row id. The lower list takes its ID_RIGA parameter from the upper list's ID_RIGA.
void TfrmRintracciaBase::buildLists(db::DataSet *upper, const QString &upperTitle,
                                    const QList<ui::GridColumn> &upperColumns, db::DataSet *lower,
                                    const QString &lowerTitle, const QList<ui::GridColumn> &lowerColumns)
{
    sopra_ = upper;
    sotto_ = lower;
    for (db::DataSet *ds : {upper, lower}) {
        for (const char *name : {"CARICO", "SCARICO", "QTA_O"})
            ds->declareField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = Quantita;
        ds->setKeyFields({ds == upper ? QStringLiteral("ID_RIGA") : QStringLiteral("RIGA_ID")});
    }
    // Gives the upper list a parameter value before FormActivate sets the real document.
    upper->setParam(QStringLiteral("DOC_ID"), 0);
    lower->setMaster(upper, {{QStringLiteral("ID_RIGA"), QStringLiteral("ID_RIGA")}});

    pnlSopra = panel(upperTitle, this);
    pnlSopra->setObjectName(QStringLiteral("pnlSopra"));
    grdSopra = grid(upper, pnlSopra, QStringLiteral("grdSopra"), upperColumns);
    pnlSotto = panel(lowerTitle, this);
    pnlSotto->setObjectName(QStringLiteral("pnlSotto"));
    grdSotto = grid(lower, pnlSotto, QStringLiteral("grdSotto"), lowerColumns);
    // The grid footer sums QTA_O under "Totale utilizzo", the same total that righeSotto adds up
    // for each printed section.
    grdSotto->setFooterCaption(QStringLiteral("DATA"), QStringLiteral("Totale utilizzo"));
    grdSotto->setFooterSums({QStringLiteral("QTA_O")});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    layout->addWidget(pnlSopra, 1);
    layout->addWidget(pnlSotto, 1);

    // Read only: no main dataset for the navigator; Print prints the traceability record.
    MainDataSet = nullptr;
    PrintProc = [this] { Stampa(); };
}

// Runs on each activation. If the main window holds a document to trace, this window adopts it
// when it has none yet, or when the document's kind is in generi_. It then reopens both lists on
// its own document with the upper list on its row.
void TfrmRintracciaBase::FormActivate()
{
    if (frmMain && frmMain->DocDaRintracciare != 0) {
        // A row handed for the other tracing window (a load here, a run or use there) leaves this
        // one on its own row, so that a delivery and a run can be compared side by side.
        if (frmMain->DocDaRintracciare != doc_ || frmMain->RigaDaRintracciare != riga_) {
            // Reads the handed document's kind each time, since the same number could name a load
            // or a run.
            const QString genere = db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT genere FROM documenti WHERE id = ?"),
                                                   {frmMain->DocDaRintracciare})
                                       .toString();
            // The isEmpty test is needed because QString::contains of an empty string is true.
            // Example: the load window already on a load, handed a 'P' run, keeps its load. On
            // first use, with doc_ at 0, it takes the run and its upper list is empty, because
            // CaricoSQL only reads 'C'.
            if (doc_ == 0 || (!genere.isEmpty() && generi_.contains(genere))) {
                doc_ = frmMain->DocDaRintracciare;
                riga_ = frmMain->RigaDaRintracciare;
            }
        }
        // Both lists are reopened even when the row has not changed, so they show the data as it
        // is now.
        sotto_->close();
        sopra_->close();
        sopra_->setParam(QStringLiteral("DOC_ID"), doc_);
        sopra_->open();
        sopra_->locate(QStringLiteral("ID_RIGA"), riga_);
        // The lower list opens after locate, so it reads the uses or deliveries of the located
        // row.
        sotto_->open();
    }
    TfrmMDIChild::FormActivate();
}

TfrmRintraccia::TfrmRintraccia() : TfrmRintracciaBase(QStringLiteral("frmRintraccia"), QStringLiteral("Rintracciabilità fornitura"))
{
    // Only a load document can replace the one this window already shows.
    generi_ = QStringLiteral("C");
    qCarico = dmGenerale->CreateDataSet(QStringLiteral("qCarico"), this);
    qCarico->SelectSQL = CaricoSQL();
    qScarico = dmGenerale->CreateDataSet(QStringLiteral("qScarico"), this);
    qScarico->SelectSQL = UtilizziSQL();
    buildLists(qCarico, QStringLiteral(" Tracciabilità della fornitura "),
               {{QStringLiteral("DATA"), QStringLiteral("Data"), 100},
                {QStringLiteral("RIFERIMENTO"), QStringLiteral("Fornitura"), 320},
                {QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 200},
                {QStringLiteral("CARICO"), QStringLiteral("Quantità"), 100},
                {QStringLiteral("INIZIO_UTILIZZO"), QStringLiteral("Inizio utilizzo"), 110},
                {QStringLiteral("FINE_UTILIZZO"), QStringLiteral("Fine utilizzo"), 110}},
               qScarico, QStringLiteral(" Relativi utilizzi "),
               {{QStringLiteral("DATA"), QStringLiteral("Data"), 130},
                {QStringLiteral("QTA_O"), QStringLiteral("Utilizzato"), 100},
                {QStringLiteral("SCARICO"), QStringLiteral("Fabbisogno"), 100},
                {QStringLiteral("GENERE_DESC"), QStringLiteral("Tipo"), 100},
                {QStringLiteral("DOC_ID"), QStringLiteral("Nr. Lotto"), 90},
                {QStringLiteral("RIFERIMENTO"), QStringLiteral("Destinazione"), 330}});
    // Titles, relative widths and right alignment of the printed table, one entry per lower grid
    // column in grid order. The widths add up to 100, and only the quantities and lot number are
    // right-aligned.
    colonneSotto = {QStringLiteral("Data"), QStringLiteral("Utilizzato"), QStringLiteral("Fabbisogno"),
                    QStringLiteral("Tipo"), QStringLiteral("Nr. Lotto"), QStringLiteral("Destinazione")};
    larghezzeSotto = {16, 11, 11, 12, 10, 40};
    aDestraSotto = {false, true, true, false, true, false};
}

TfrmRintracciaP::TfrmRintracciaP()
    : TfrmRintracciaBase(QStringLiteral("frmRintracciaP"), QStringLiteral("Rintracciabilità produzione"))
{
    // A production ('P') or other-use ('S') document can replace the one shown.
    generi_ = QStringLiteral("PS");
    qScarico = dmGenerale->CreateDataSet(QStringLiteral("qScarico"), this);
    qScarico->SelectSQL = ScaricoSQL();
    qCarico = dmGenerale->CreateDataSet(QStringLiteral("qCarico"), this);
    qCarico->SelectSQL = FornitureSQL();
    buildLists(qScarico, QStringLiteral(" Tracciabilità di produzione e altri usi "),
               {{QStringLiteral("DATA"), QStringLiteral("Data"), 100},
                {QStringLiteral("ID"), QStringLiteral("Lotto"), 80},
                {QStringLiteral("RIFERIMENTO"), QStringLiteral("Destinazione"), 330},
                {QStringLiteral("ART_ID_DESC"), QStringLiteral("Ingrediente"), 250},
                {QStringLiteral("SCARICO"), QStringLiteral("Quantità"), 100}},
               qCarico, QStringLiteral(" Relative forniture "),
               {{QStringLiteral("DATA"), QStringLiteral("Data"), 130},
                {QStringLiteral("QTA_O"), QStringLiteral("Utilizzato"), 100},
                {QStringLiteral("CARICO"), QStringLiteral("Acquistato"), 100},
                {QStringLiteral("RIFERIMENTO"), QStringLiteral("Fornitura"), 330},
                {QStringLiteral("INIZIO_UTILIZZO"), QStringLiteral("Inizio utilizzo"), 110},
                {QStringLiteral("FINE_UTILIZZO"), QStringLiteral("Fine utilizzo"), 110}});
    // Six entries, matching the six lower grid columns. The widths again add up to 100.
    colonneSotto = {QStringLiteral("Data"), QStringLiteral("Utilizzato"), QStringLiteral("Acquistato"),
                    QStringLiteral("Fornitura"), QStringLiteral("Inizio utilizzo"), QStringLiteral("Fine utilizzo")};
    larghezzeSotto = {16, 11, 11, 34, 14, 14};
    aDestraSotto = {false, true, true, false, false, false};
}

// ---------------------------------------------------------------------------------------------
// The traceability record

QList<QStringList> TfrmRintracciaBase::righeSotto(const QStringList &sql, const QVariant &idRiga, db::Decimal *totale) const
{
    // Reruns a lower statement for any upper row, not just the current one, which is what a record
    // with one section per upper row needs. Every parameter gets idRiga, however many times the
    // statement names :id_riga.
    db::Statement s(dmGenerale->ta1, sql.join(QLatin1Char('\n')));
    for (int i = 0; i < s.paramNames().size(); ++i)
        s.setParam(i, idRiga);
    auto rs = s.open();
    int qtaO = -1;
    QHash<QString, int> at;
    // Maps each result column to its index by its upper-case alias, or by its name when it has no
    // alias. For example, "r.quantita carico" is found as CARICO.
    for (int c = 0; c < int(rs->columns().size()); ++c) {
        const db::ColumnInfo &col = rs->columns()[size_t(c)];
        at.insert((col.alias.isEmpty() ? col.name : col.alias).toUpper(), c);
    }
    // -1 when the statement has no QTA_O column; the total then stays zero.
    qtaO = at.value(QStringLiteral("QTA_O"), -1);
    // The lower list's columns, by the fields its grid shows, in the order of the grid.
    QList<int> order;
    // Each grid field becomes a result index. A field the statement lacks gets -1 and prints as an
    // empty cell.
    for (const ui::GridColumn &c : grdSotto->columns())
        order << at.value(c.field.toUpper(), -1);
    QList<QStringList> out;
    *totale = db::Decimal();
    while (rs->next()) {
        QStringList cells;
        for (int c : order)
            cells << (c < 0 ? QString() : testo(rs->value(c)));
        // Null amounts are skipped: rows of 2.50, null and 1.25 total 3.75.
        if (qtaO >= 0 && !rs->value(qtaO).isNull())
            *totale = *totale + rs->value(qtaO).value<db::Decimal>();
        out << cells;
    }
    return out;
}

// Paints the record with its own margins and returns the number of pages, or 0 when painting
// cannot start. All positions are in device pixels, taken from the printer's resolution.
int TfrmRintracciaBase::StampaRegistro(QPrinter &printer)
{
    const QString titolo = titoloRegistro();
    const QStringList tracciato = descrizioneTracciato();
    const QList<Sezione> sezioni = sezioniRegistro();

    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    // Converts millimetres to device pixels. At 600 dpi, 12.5 mm is 12.5 × 600 / 25.4 ≈ 295
    // pixels.
    const auto mm = [dpi](double v) { return v * dpi / 25.4; };
    // This is the whole sheet, because preparaStampante sets full-page mode. The 12.5 mm and 15 mm
    // margins are applied here by hand, the header sits 8 mm from the top edge, and the footer
    // ends 7 mm above the bottom edge.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double left = mm(12.5), right = paper.width() - mm(12.5);
    const double top = mm(15), bottom = paper.height() - mm(15);
    const double headerTop = mm(8), footerBottom = paper.height() - mm(7);
    const QFont cellFont = reportFont(8), boldFont = reportFont(8, true), pageFont = reportFont(9),
                textFont = reportFont(10), textBold = reportFont(10, true), titleFont = reportFont(12, true);
    const double padX = mm(0.8), padY = mm(0.5);

    // Column edges of the tables, from their relative widths.
    QList<double> x{left};
    {
        // Example: landscape A4 is 297 mm wide, which leaves 272 mm inside the margins. With
        // widths 16, 11, … out of 100, the second edge is at left + 272 × 16 / 100 = left + 43.52
        // mm.
        double total = 0;
        for (int w : larghezzeSotto)
            total += w;
        double acc = 0;
        for (int w : larghezzeSotto) {
            acc += w;
            x << left + (right - left) * acc / total;
        }
    }
    const auto fontOf = [&](Voce::Tipo t) {
        switch (t) {
        case Voce::Titolo: return titleFont;
        case Voce::Intestazione: return textBold;
        case Voce::Testo: return textFont;
        case Voce::Colonne:
        case Voce::Totale: return boldFont;
        default: return cellFont;
        }
    };
    const auto cellHeight = [&](const QString &text, double width, const QFont &font) {
        const QFontMetricsF fm(font, &printer);
        // Empty text still takes one line, so a row of blank cells keeps its height.
        if (text.isEmpty())
            return fm.height();
        // Wraps inside the cell minus its side padding, never narrower than 1 pixel. The 1e9
        // height lets the whole wrapped text be measured.
        return std::max(fm.height(), fm.boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * padX), 1e9),
                                                     Qt::TextWordWrap, text).height());
    };
    const auto measure = [&](Voce &v) {
        const QFont f = fontOf(v.tipo);
        // Full-width lines get 1 mm below them, and the title gets 3 mm. Table lines take their
        // tallest cell plus top and bottom padding, and cells past the last column edge are
        // ignored.
        if (v.tipo == Voce::Spazio)
            v.altezza = mm(3);
        else if (v.tipo == Voce::Testo || v.tipo == Voce::Titolo || v.tipo == Voce::Intestazione)
            v.altezza = cellHeight(v.celle.value(0), right - left, f) + mm(v.tipo == Voce::Titolo ? 3 : 1);
        else {
            double h = 0;
            for (int c = 0; c < v.celle.size() && c + 1 < x.size(); ++c)
                h = std::max(h, cellHeight(v.celle[c], x[c + 1] - x[c], f));
            v.altezza = h + 2 * padY;
        }
    };

    // The record as lines: title and what was traced, then each section with its table and total.
    QList<Voce> voci;
    // The title comes first, then the description lines, then each section: a gap, an optional
    // heading, its own column header row, the rows and the total.
    voci << Voce{Voce::Titolo, {titolo}};
    for (const QString &line : tracciato)
        voci << Voce{Voce::Testo, {line}};
    for (const Sezione &s : sezioni) {
        voci << Voce{Voce::Spazio};
        if (!s.intestazione.isEmpty())
            voci << Voce{Voce::Intestazione, {s.intestazione}};
        voci << Voce{Voce::Colonne, colonneSotto};
        for (int i = 0; i < s.righe.size(); ++i)
            voci << Voce{Voce::Riga, s.righe[i], i};
        // The total row has the label in the first column and the sum in the second ("Utilizzato"
        // in both windows). The other cells stay blank.
        QStringList tot(colonneSotto.size());
        tot[0] = QStringLiteral("Totale utilizzo");
        tot[1] = s.totale;
        voci << Voce{Voce::Totale, tot};
    }
    for (Voce &v : voci)
        measure(v);

    // Pages: a table going on over a page break repeats its header row; a heading or a header row
    // is not left alone at the foot of a page.
    QList<QList<Voce>> pagine(1);
    {
        // Fills pages greedily from top to bottom.
        double y = top;
        Voce colonne;
        for (int i = 0; i < voci.size(); ++i) {
            const Voce &v = voci[i];
            if (v.tipo == Voce::Colonne)
                colonne = v;
            double need = v.altezza;
            // A heading or header row needs room for itself and for what follows, up to and
            // including the first row or total. Example: a 5 mm heading, a 4 mm header and a 4 mm
            // first row need 13 mm, so with 10 mm left all three move to the next page.
            for (int j = i + 1; j < voci.size() && (v.tipo == Voce::Intestazione || v.tipo == Voce::Colonne); ++j) {
                need += voci[j].altezza;
                if (voci[j].tipo == Voce::Riga || voci[j].tipo == Voce::Totale)
                    break;
            }
            // A line is never moved off an empty page, so a line taller than a page stays where it
            // is and overflows.
            if (y + need > bottom && !pagine.last().isEmpty()) {
                pagine.append(QList<Voce>());
                y = top;
                // A gap is dropped when it would open a page.
                if (v.tipo == Voce::Spazio)
                    continue;
                // A row or total opening a page gets a copy of the last header row above it. Every
                // section's rows follow its own header, so colonne is always set here.
                if (v.tipo == Voce::Riga || v.tipo == Voce::Totale) {
                    pagine.last() << colonne;
                    y += colonne.altezza;
                }
            }
            pagine.last() << v;
            y += v.altezza;
        }
    }

    // The company line heads every page. "Pag. n/N" can show N because paging is finished before
    // anything is painted.
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    const QString stampato = QStringLiteral("Stampato il ") + db::formatDate(QDate::currentDate());
    const QFontMetricsF fmPage(pageFont, &printer);
    const QPen linePen(LineColour, mm(0.1));
    for (int pg = 0; pg < pagine.size(); ++pg) {
        // Every page after the first starts with a new sheet.
        if (pg > 0)
            printer.newPage();
        p.setFont(pageFont);
        p.setPen(Qt::black);
        const QRectF header(left, headerTop, right - left, fmPage.height());
        p.drawText(header, int(Qt::AlignLeft | Qt::AlignVCenter), company);
        double y = top;
        for (const Voce &v : pagine[pg]) {
            const QFont f = fontOf(v.tipo);
            p.setFont(f);
            if (v.tipo == Voce::Testo || v.tipo == Voce::Titolo || v.tipo == Voce::Intestazione) {
                p.setPen(Qt::black);
                p.drawText(QRectF(left, y, right - left, v.altezza),
                           int((v.tipo == Voce::Titolo ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignTop | Qt::TextWordWrap),
                           v.celle.value(0));
            } else if (v.tipo != Voce::Spazio) {
                for (int c = 0; c < v.celle.size() && c + 1 < x.size(); ++c) {
                    const QRectF cell(x[c], y, x[c + 1] - x[c], v.altezza);
                    QColor fill;
                    // The header row is blue and rows alternate grey and white. The total row has
                    // no fill.
                    if (v.tipo == Voce::Colonne)
                        fill = HeaderColour;
                    else if (v.tipo == Voce::Riga)
                        fill = v.pari % 2 == 0 ? OddRowColour : QColor(Qt::white);
                    // The total row frames only its label and sum. Its other cells are empty and
                    // left unframed.
                    if (v.tipo != Voce::Totale || c < 2) {
                        p.setPen(linePen);
                        p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
                        p.drawRect(cell);
                    }
                    p.setPen(Qt::black);
                    // aDestraSotto right-aligns a column's values, but never the header row's
                    // titles.
                    const bool destra = aDestraSotto.value(c) && v.tipo != Voce::Colonne;
                    p.drawText(cell.adjusted(padX, padY, -padX, -padY),
                               int((destra ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignVCenter | Qt::TextWordWrap),
                               v.celle[c]);
                }
            }
            y += v.altezza;
        }
        p.setFont(pageFont);
        p.setPen(Qt::black);
        const QRectF footer(left, footerBottom - fmPage.height(), right - left, fmPage.height());
        p.drawText(footer, int(Qt::AlignLeft | Qt::AlignVCenter), stampato);
        p.drawText(footer, int(Qt::AlignRight | Qt::AlignVCenter), QStringLiteral("Pag. %1/%2").arg(pg + 1).arg(pagine.size()));
    }
    p.end();
    return int(pagine.size());
}

namespace {

// A4 landscape with the same margins StampaRegistro applies by hand. Full-page mode makes
// paperRect start at the sheet's edge. The document name is the job name, and ScegliDestinazione
// is given it as well.
void preparaStampante(QPrinter &printer, const QString &lavoro)
{
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12.5, 15, 12.5, 15),
                                      QPageLayout::Millimeter));
    printer.setFullPage(true);
    printer.setDocName(lavoro);
}

} // namespace

// Writes the record to fileName. Returns true when at least one page was painted.
bool TfrmRintracciaBase::StampaPdf(const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    preparaStampante(printer, titoloRegistro());
    return StampaRegistro(printer) > 0;
}

// Does nothing without an upper row. The preview repaints the record each time the preview asks.
// The print dialog prints once it is accepted. Otherwise ScegliDestinazione chooses between the
// printer, a PDF or cancelling.
void TfrmRintracciaBase::Anteprima_stampa(bool preview, bool dialog)
{
    if (!sopra_->active() || sopra_->isEmpty())
        return;
    QPrinter printer(QPrinter::HighResolution);
    preparaStampante(printer, titoloRegistro());
    if (preview) {
        QPrintPreviewDialog d(&printer);
        d.setWindowTitle(QStringLiteral("Anteprima di stampa"));
        d.resize(1000, 680);
        connect(&d, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *pr) { StampaRegistro(*pr); });
        ui::prompter().exec(&d);
        return;
    }
    if (dialog) {
        QPrintDialog d(&printer);
        d.setWindowTitle(QStringLiteral("Stampa"));
        if (ui::prompter().exec(&d) != QDialog::Accepted)
            return;
    } else {
        switch (ui::ScegliDestinazione(printer, printer.docName())) {
        case ui::Destinazione::Stampante:
            break;
        case ui::Destinazione::Annullata:
            return;
        case ui::Destinazione::Pdf:
            // AvvisaPdf gets the page count, where 0 means nothing was written.
            ui::AvvisaPdf(printer, StampaRegistro(printer));
            return;
        }
    }
    // 0 pages means the painter could not start on the printer.
    if (StampaRegistro(printer) == 0)
        ui::prompter().error(QStringLiteral("Impossibile avviare la stampa."));
}

// Neither a preview nor a dialog: the user picks a destination first.
void TfrmRintracciaBase::Stampa() { Anteprima_stampa(false, false); }

// Load tracing: the delivery and the current lot, then where that lot went.

QString TfrmRintraccia::titoloRegistro() const { return QStringLiteral("Tracciabilità della fornitura"); }

// Describes the current load row: supplier, document, date, ingredient, quantity and usage dates.
// Supplier, type and number are read again by the document's ID, since the upper list only holds
// them as one cut text.
QStringList TfrmRintraccia::descrizioneTracciato()
{
    if (!qCarico->active() || qCarico->isEmpty())
        return {};
    QString fornitore, tipo, numero;
    {
        db::Statement s(dmGenerale->ta1, "SELECT a1.ragione, t.desc_it, d.numero FROM documenti d "
                                         "LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo) "
                                         "LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id) WHERE d.id = ?");
        s.setParam(0, qCarico->fieldByName(QStringLiteral("ID")).value());
        auto rs = s.open();
        if (rs->next()) {
            fornitore = testo(rs->value(0));
            tipo = testo(rs->value(1));
            numero = testo(rs->value(2));
        }
    }
    // Example: type T and number 12 give "T n. 12". With no type it gives "n. 12", and with no
    // number just "T".
    QString documento = tipo;
    if (!numero.isEmpty())
        documento += (documento.isEmpty() ? QString() : QStringLiteral(" ")) + QStringLiteral("n. ") + numero;
    QStringList l{QStringLiteral("Fornitore: ") + fornitore,
                  QStringLiteral("Documento: ") + documento + QStringLiteral(" del ") + campo(qCarico, QStringLiteral("DATA")),
                  QStringLiteral("Ingrediente: ") + campo(qCarico, QStringLiteral("ART_ID_DESC")),
                  QStringLiteral("Quantità: ") + campo(qCarico, QStringLiteral("CARICO"))};
    const QString inizio = campo(qCarico, QStringLiteral("INIZIO_UTILIZZO")), fine = campo(qCarico, QStringLiteral("FINE_UTILIZZO"));
    // A missing usage date prints as "-", for example on a load not yet used.
    l << QStringLiteral("Inizio utilizzo: ") + (inizio.isEmpty() ? QStringLiteral("-") : inizio) +
             QStringLiteral("    Fine utilizzo: ") + (fine.isEmpty() ? QStringLiteral("-") : fine);
    return l;
}

// One section: the uses of the current upper row, read again by its ID_RIGA. Returns no sections
// when the list is closed or empty.
QList<TfrmRintracciaBase::Sezione> TfrmRintraccia::sezioniRegistro()
{
    if (!qCarico->active() || qCarico->isEmpty())
        return {};
    Sezione s;
    s.intestazione = QStringLiteral("Relativi utilizzi");
    db::Decimal totale;
    s.righe = righeSotto(UtilizziSQL(), qCarico->fieldByName(QStringLiteral("ID_RIGA")).value(), &totale);
    s.totale = db::formatNumber(totale, Quantita);
    return {s};
}

// Production tracing: the run (or other use), then each of its rows with the deliveries it drew on.

QString TfrmRintracciaP::titoloRegistro() const { return QStringLiteral("Tracciabilità di produzione e altri usi"); }

// A production run gives its date, lot (the document id), recipe and final weight, the last two
// read again from the document. An other use gives its date and lot, plus the distinct kinds of
// use in its rows in first-seen order.
QStringList TfrmRintracciaP::descrizioneTracciato()
{
    if (!qScarico->active() || qScarico->isEmpty())
        return {};
    const QString lotto = campo(qScarico, QStringLiteral("ID"));
    const QString data = campo(qScarico, QStringLiteral("DATA"));
    // Every upper row comes from the same document :doc_id, so the current row's GENERE is the
    // document's kind.
    if (qScarico->fieldByName(QStringLiteral("GENERE")).asString() == QLatin1String("P")) {
        QString ricetta, peso;
        db::Statement s(dmGenerale->ta1, "SELECT a2.nome, d.qta_pf FROM documenti d "
                                         "LEFT JOIN articoli a2 ON a2.id = d.art_id_base WHERE d.id = ?");
        s.setParam(0, qScarico->fieldByName(QStringLiteral("ID")).value());
        auto rs = s.open();
        if (rs->next()) {
            ricetta = testo(rs->value(0));
            peso = testo(rs->value(1));
        }
        return {QStringLiteral("Produzione del ") + data + QStringLiteral(" - Lotto ") + lotto,
                QStringLiteral("Ricetta: ") + ricetta,
                QStringLiteral("Peso finale: ") + peso + QStringLiteral(" Kg.")};
    }
    // An other use: its kinds of use, as its rows name them.
    QStringList tipi;
    // For other-use rows, RIFERIMENTO holds the kind-of-use text that Consumi selects.
    const int f = qScarico->fieldByName(QStringLiteral("RIFERIMENTO")).index();
    for (int i = 0; i < qScarico->recordCount(); ++i) {
        const QString t = qScarico->valueAt(i, f).toString().trimmed();
        if (!t.isEmpty() && !tipi.contains(t))
            tipi << t;
    }
    return {QStringLiteral("Altri usi del ") + data + QStringLiteral(" - Lotto ") + lotto,
            QStringLiteral("Tipo uso: ") + (tipi.isEmpty() ? QStringLiteral("-") : tipi.join(QStringLiteral(", ")))};
}

// One section for each upper row, each holding the deliveries that row drew on. Other uses also
// add their kind of use to the heading. An open but empty list gives no sections.
QList<TfrmRintracciaBase::Sezione> TfrmRintracciaP::sezioniRegistro()
{
    QList<Sezione> out;
    if (!qScarico->active())
        return out;
    const int riga = qScarico->fieldByName(QStringLiteral("ID_RIGA")).index();
    const db::Field &ingr = qScarico->fieldByName(QStringLiteral("ART_ID_DESC"));
    const db::Field &qta = qScarico->fieldByName(QStringLiteral("SCARICO"));
    const db::Field &dest = qScarico->fieldByName(QStringLiteral("RIFERIMENTO"));
    const bool altriUsi = qScarico->fieldByName(QStringLiteral("GENERE")).asString() != QLatin1String("P");
    for (int i = 0; i < qScarico->recordCount(); ++i) {
        Sezione s;
        s.intestazione = QStringLiteral("Ingrediente: ") + qScarico->valueAt(i, ingr.index()).toString().trimmed() +
                         QStringLiteral(" - Quantità: ") + qta.displayTextOf(qScarico->valueAt(i, qta.index()));
        if (altriUsi)
            s.intestazione += QStringLiteral(" - ") + qScarico->valueAt(i, dest.index()).toString().trimmed();
        db::Decimal totale;
        s.righe = righeSotto(FornitureSQL(), qScarico->valueAt(i, riga), &totale);
        s.totale = db::formatNumber(totale, Quantita);
        out << s;
    }
    return out;
}
