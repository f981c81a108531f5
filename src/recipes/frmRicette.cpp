/*
 * The recipe window pairs a list of recipes (tabRicette) with the component rows of the current
 * one (tabSottoarticoli), its category's certification parameters and balancing ranges (qParCat,
 * qParBil) and its certification values (qCertificazione), all shown through read-only value boxes
 * coloured by the ricette rules. CambioRicetta re-reads each detail dataset when the current
 * recipe or its category changes. Typing a quantity recomputes the recipe totals through
 * CalcolaQtaPF with the row in edit, and aggiornaQuote then recomputes every row's shares when the
 * batch weight moves. A lock (bloccata_) stops inserts, deletions and the editors until the recipe
 * password is given. Normalisation rescales the stored quantities and saves, and printing renders
 * the window onto one landscape A4 page.
 */
#include "recipes/frmRicette.h"

#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "app/frmModPass.h"
#include "app/frmPassword.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Format.h"
#include "ingredients/FiltroCategoria.h"
#include "recipes/CancellaRicetta.h"
#include "ui/DBControls.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"
#include "ui/Prompter.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QFocusEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>
#include <QPicture>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyle>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

using ricette::Valore;

namespace {

// Formats for db::formatNumber and for displayFormat: whole grams, two-place percentages,
// two-place percentages with the percent sign, money, and one-place ranges.
const QString Grammi = QStringLiteral("#,##0");
const QString Percento = QStringLiteral("#,##0.00");
const QString PercentoCert = QStringLiteral("##0.00%");
const QString Euro = QStringLiteral("#,##0.00");
const QString Intervallo = QStringLiteral("0.0");

// Backgrounds of the certification and balancing panels. The certification one also fills the
// PERC_NV cells of any row that has no background of its own.
const QColor SfondoCertificazione(0xDD, 0xFB, 0xE1);
const QColor SfondoBilanciamento(0xED, 0xF1, 0xFB);

// The refusal when a recipe has nothing to rescale.
const QString NienteDaNormalizzare =
    QStringLiteral("Impossibile normalizzare la ricetta: non ha ingredienti con una quantità maggiore di zero!");

// The property of a "Q.tà uso" cell editor holding the value the cell had before the first
// keystroke, and whether the row was only browsed then.
const char *const ValoreIniziale = "brivolaValoreIniziale";
// Holds whether the row was only browsed when the typing began, which tells editorChiuso to cancel
// the row on Esc instead of writing the old text back.
const char *const RigaInBrowse = "brivolaRigaInBrowse";
// Marks an editor whose textEdited signal is already connected, so that eventFilter connects each
// editor only once however often it is polished.
const char *const DigitazioneCollegata = "brivolaDigitazioneCollegata";

// The columns of the list that are read with a recipe but are not columns of articoli.
const QStringList ColonneLette{QStringLiteral("QTA_NV"),       QStringLiteral("ZUCCHERI_QTA"),
                               QStringLiteral("GRASSI_QTA"),   QStringLiteral("PROTEINE_QTA"),
                               QStringLiteral("LATTOSIO_QTA"), QStringLiteral("ALTRI_SOLIDI_QTA"),
                               QStringLiteral("ACQUA_QTA"),    QStringLiteral("NO_PREZZO"),
                               QStringLiteral("PREZZO_TOT"),   QStringLiteral("PROD_LITRI"),
                               QStringLiteral("PROD_KG")};

// Reads a field of a dataset's current record as a Valore. A null, closed or empty dataset, or a
// missing field, gives empty, so value boxes and colour rules can ask before their datasets are
// open.
Valore valueOf(const db::DataSet *ds, const QString &field)
{
    if (!ds || !ds->active() || ds->isEmpty())
        return std::nullopt;
    const db::Field *f = ds->findField(field);
    return f ? composition::valueOf(f->value()) : std::nullopt;
}

// A padlock, closed or open, for the lock and unlock buttons.
QIcon lucchetto(bool chiuso)
{
    // Draws on a transparent 24x24 pixmap: first the shackle as a path, then the body as a rounded
    // rectangle and a keyhole dot. The open shackle's right leg ends at 9 instead of 12 and the
    // whole path is moved 5 right and 2 up, so it stands clear of the body.
    QPixmap pm(24, 24);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    QPen pen(QColor(90, 90, 90), 2.2);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    QPainterPath arco;
    if (chiuso) {
        arco.moveTo(7.5, 12);
        arco.lineTo(7.5, 8);
        arco.arcTo(7.5, 3, 9, 9, 180, -180);
        arco.lineTo(16.5, 12);
    } else {
        arco.moveTo(7.5, 12);
        arco.lineTo(7.5, 8);
        arco.arcTo(7.5, 3, 9, 9, 180, -180);
        arco.lineTo(16.5, 9);
        arco.translate(5, -2);
    }
    p.drawPath(arco);
    p.setPen(Qt::NoPen);
    // Only the body's fill differs between the closed and the open padlock.
    p.setBrush(chiuso ? QColor(200, 150, 30) : QColor(110, 170, 60));
    p.drawRoundedRect(QRectF(4.5, 11, 15, 11), 2, 2);
    p.setBrush(QColor(60, 60, 60));
    p.drawEllipse(QPointF(12, 15.5), 1.6, 1.6);
    p.end();
    return QIcon(pm);
}

} // namespace

// --- the value boxes ----------------------------------------------------------------------------------

class TValoreRicetta : public QLineEdit {
public:
    // A read-only box that takes no focus and shows one field of a dataset. It refreshes on a
    // reset, a move or a state change, and on a record change only when the changed record is the
    // current one, so edits to other records are skipped.
    TValoreRicetta(const QString &name, db::DataSet *ds, const QString &field, const QString &format, QWidget *parent)
        : QLineEdit(parent), ds_(ds), field_(field), format_(format)
    {
        setObjectName(name);
        setReadOnly(true);
        setFocusPolicy(Qt::NoFocus);
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        // The palette as built is kept, so that aggiorna can return to it whenever the colour rule
        // turns neutral.
        normale_ = palette();
        connect(ds, &db::DataSet::contentReset, this, [this] { aggiorna(); });
        connect(ds, &db::DataSet::currentChanged, this, [this] { aggiorna(); });
        connect(ds, &db::DataSet::stateChanged, this, [this] { aggiorna(); });
        connect(ds, &db::DataSet::recordChanged, this, [this](int i) {
            if (ds_ && i == ds_->recNo())
                aggiorna();
        });
    }

    // The rule of its colour; without one it stays neutral.
    std::function<std::optional<QColor>()> regola;

    // Rewrites the text only when it differs, and the palette only when the rule's colour changes;
    // coloreValido_ makes the first call set the palette even for a neutral colour. An empty value
    // shows as empty text, and a box without a rule stays neutral.
    void aggiorna()
    {
        const Valore v = valueOf(ds_, field_);
        const QString text = v ? db::formatNumber(*v, format_) : QString();
        if (text != this->text())
            setText(text);
        const std::optional<QColor> c = regola ? regola() : std::nullopt;
        if (c == colore_ && coloreValido_)
            return;
        colore_ = c;
        coloreValido_ = true;
        // Each colour is applied on a copy of the saved palette, so a neutral result takes back an
        // earlier colour; both Base and Window get the colour.
        QPalette p = normale_;
        if (c) {
            p.setColor(QPalette::Base, *c);
            p.setColor(QPalette::Window, *c);
        }
        setPalette(p);
    }

    // colore is the colour applied last (empty when neutral), which TfrmRicette::colore reports by
    // object name.
    const QString &campo() const { return field_; }
    std::optional<QColor> colore() const { return colore_; }

private:
    db::DataSet *ds_;
    QString field_;
    QString format_;
    QPalette normale_;
    std::optional<QColor> colore_;
    bool coloreValido_ = false;
};

// --- statements ------------------------------------------------------------------------------------

QStringList TfrmRicette::RicetteSQL()
{
    // The sums over a recipe's rows come with it: grams of each nutrient (4 places), the
    // certification quantity, the unpriced rows (a recipe without rows counts one) and the cost of a
    // batch; and what its production runs have made.
    return {
        QStringLiteral("SELECT a.*,"),
        QStringLiteral("       r.qta_nv, r.zuccheri_qta, r.grassi_qta, r.proteine_qta, r.lattosio_qta,"),
        QStringLiteral("       r.altri_solidi_qta, r.acqua_qta, COALESCE (r.no_prezzo, 1) no_prezzo, r.prezzo_tot,"),
        QStringLiteral("       (SELECT SUM (d.quantita) FROM documenti d WHERE d.art_id_base = a.id) prod_litri,"),
        QStringLiteral("       (SELECT SUM (d.qta_pf) FROM documenti d WHERE d.art_id_base = a.id) prod_kg"),
        QStringLiteral("  FROM articoli a"),
        QStringLiteral("  LEFT JOIN (SELECT s.art_id_base,"),
        QStringLiteral("                    CAST (SUM (IIF (s.no_peso <> 1, s.quantita, 0)) AS NUMERIC(18,2)) qta_nv,"),
        QStringLiteral("                    CAST (SUM (c.zuccheri * s.quantita) / 100 AS NUMERIC(18,4)) zuccheri_qta,"),
        QStringLiteral("                    CAST (SUM (c.grassi * s.quantita) / 100 AS NUMERIC(18,4)) grassi_qta,"),
        QStringLiteral("                    CAST (SUM (c.proteine * s.quantita) / 100 AS NUMERIC(18,4)) proteine_qta,"),
        QStringLiteral("                    CAST (SUM (c.lattosio * s.quantita) / 100 AS NUMERIC(18,4)) lattosio_qta,"),
        QStringLiteral("                    CAST (SUM (c.altri_solidi * s.quantita) / 100 AS NUMERIC(18,4)) altri_solidi_qta,"),
        QStringLiteral("                    CAST (SUM (c.acqua * s.quantita) / 100 AS NUMERIC(18,4)) acqua_qta,"),
        QStringLiteral("                    CAST (SUM (IIF (c.prezzo = 0, 1, 0)) + SUM (IIF (c.prezzo IS NULL, 1, 0)) AS INTEGER) no_prezzo,"),
        QStringLiteral("                    CAST (SUM (c.prezzo * s.quantita * (100 + COALESCE (sm.perc_scarto, 0))) / 100000"),
        QStringLiteral("                          AS NUMERIC(18,4)) prezzo_tot"),
        QStringLiteral("               FROM sottoarticoli s"),
        QStringLiteral("               JOIN articoli c ON c.id = s.art_id_ingr"),
        QStringLiteral("               LEFT JOIN scarto_medio sm ON sm.art_id = s.art_id_ingr"),
        QStringLiteral("              GROUP BY s.art_id_base) r ON r.art_id_base = a.id"),
        QStringLiteral(" WHERE a.categoria IN (SELECT k.categoria FROM categorie k WHERE k.tipo = 'R')"),
        CategoriaLine(QString()),
        QStringLiteral(" ORDER BY a.categoria, a.nome"),
    };
}

// Builds the category condition of the recipe statement, which takes the place of the line at
// LineCategoria. With an empty code the condition keeps every recipe whose category is set, so the
// statement has the same lines whether filtered or not; a code is quoted with db::quoted.
QString TfrmRicette::CategoriaLine(const QString &code)
{
    if (code.isEmpty())
        return QStringLiteral("   AND a.categoria = a.categoria");
    return QStringLiteral("   AND a.categoria = ") + db::quoted(code);
}

// The rows of recipe :ID with their component's name, composition, price and average waste. The
// left joins keep a row whose component or waste is missing, with those columns null. Ordered by
// PROGR, then by component.
QStringList TfrmRicette::RigheSQL()
{
    return {
        QStringLiteral("SELECT s.*, a.nome art_id_ingr_desc,"),
        QStringLiteral("       a.zuccheri, a.grassi, a.proteine, a.lattosio, a.altri_solidi, a.acqua, a.prezzo,"),
        QStringLiteral("       sm.perc_scarto"),
        QStringLiteral("  FROM sottoarticoli s"),
        QStringLiteral("  LEFT JOIN articoli a ON a.id = s.art_id_ingr"),
        QStringLiteral("  LEFT JOIN scarto_medio sm ON sm.art_id = s.art_id_ingr"),
        QStringLiteral(" WHERE s.art_id_base = :ID"),
        QStringLiteral(" ORDER BY s.progr, s.art_id_ingr"),
    };
}

// --- window ------------------------------------------------------------------------------------------

TfrmRicette::TfrmRicette() : TfrmMDIChild(QStringLiteral("frmRicette"))
{
    setWindowTitle(QStringLiteral("Gestione ricette"));

    // The rows first: Save posts the datasets in this order, and a posted row writes its totals into
    // the recipe, which is posted after it.
    tabSottoarticoli = dmGenerale->CreateDataSet(QStringLiteral("tabSottoarticoli"), this);
    tabSottoarticoli->SelectSQL = RigheSQL();
    // Until CambioRicetta sets the current recipe's ID, the rows dataset is bound to recipe 0.
    tabSottoarticoli->setParam(QStringLiteral("ID"), 0);
    // Rows are written to sottoarticoli keyed by the pair of recipe and component;
    // componentePresente refuses a second row of the same component before a post.
    tabSottoarticoli->setTable(QStringLiteral("sottoarticoli"), {QStringLiteral("ART_ID_BASE"), QStringLiteral("ART_ID_INGR")});
    {
        // The component's name is a lookup over the articles keyed by ART_ID_INGR; its validation
        // applies the preferred filter of the main window.
        db::Field &desc = tabSottoarticoli->declareField(QStringLiteral("ART_ID_INGR_DESC"), db::FieldType::String);
        desc.displayLabel = QStringLiteral("Ingrediente");
        desc.lookup = {QStringLiteral("ID"), QStringLiteral("NOME"), QStringLiteral("ART_ID_INGR"), QStringLiteral("NOME")};
        desc.OnValidate = [this](db::Field &f) { tabSottoarticoliART_ID_INGR_DESCValidate(f); };
        // Choosing a component is first checked for duplicates; its change then copies the
        // component's composition, price and waste into the row.
        db::Field &componente = tabSottoarticoli->declareField(QStringLiteral("ART_ID_INGR"), db::FieldType::Integer);
        componente.OnValidate = [this](db::Field &f) { tabSottoarticoliART_ID_INGRValidate(f); };
        componente.OnChange = [this](db::Field &f) { tabSottoarticoliART_ID_INGRChange(f); };
        // QUANTITA, NO_PESO and MOLT share one change handler, which keeps QTA_SCARICO up to date
        // and, for QUANTITA and NO_PESO, the recipe totals too.
        db::Field &quantita = tabSottoarticoli->declareField(QStringLiteral("QUANTITA"), db::FieldType::Decimal);
        quantita.displayFormat = QStringLiteral("#,##0.###");
        quantita.OnChange = [this](db::Field &f) { tabSottoarticoliQuantitaChange(f); };
        tabSottoarticoli->declareField(QStringLiteral("NO_PESO"), db::FieldType::Integer).OnChange =
            [this](db::Field &f) { tabSottoarticoliQuantitaChange(f); };
        tabSottoarticoli->declareField(QStringLiteral("MOLT"), db::FieldType::Decimal).OnChange =
            [this](db::Field &f) { tabSottoarticoliQuantitaChange(f); };
        // Calculated fields filled by tabSottoarticoliCalcFields from ricette::CalcolaRiga; they
        // are computed for display and never stored.
        for (const char *name : {"SLNG", "SECCO", "TOTALE"})
            tabSottoarticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        for (const char *name : ricette::CampiQta)
            tabSottoarticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = Grammi;
        for (const char *name : {"SLNG_QTA", "SECCO_QTA", "TOTALE_QTA"})
            tabSottoarticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = Grammi;
        for (const char *name : {"PERC", "PERC_NV"})
            tabSottoarticoli->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal).displayFormat = PercentoCert;
    }
    // Inserts, edits and deletes report a pending change to the data module through AfterChange.
    const auto changed = [](db::DataSet &ds) { dmGenerale->AfterChange(&ds); };
    tabSottoarticoli->BeforeInsert = [this](db::DataSet &ds) { tabSottoarticoliBeforeInsert(ds); };
    tabSottoarticoli->OnNewRecord = [this](db::DataSet &ds) { tabSottoarticoliNewRecord(ds); };
    tabSottoarticoli->AfterInsert = [this, changed](db::DataSet &ds) {
        changed(ds);
        // The cursor on the component of the new row.
        if (grdRighe)
            grdRighe->setCurrentCell(ds.recNo(), QStringLiteral("ART_ID_INGR_DESC"));
    };
    tabSottoarticoli->AfterEdit = changed;
    tabSottoarticoli->BeforePost = [this](db::DataSet &ds) { tabSottoarticoliBeforePost(ds); };
    // After a row is posted or deleted the totals are recomputed from the stored rows; after a
    // cancel only when they had included the row being typed.
    tabSottoarticoli->AfterPost = [this](db::DataSet &ds) { tabSottoarticoliAfterPost(ds); };
    tabSottoarticoli->AfterDelete = [this](db::DataSet &ds) { tabSottoarticoliAfterDelete(ds); };
    tabSottoarticoli->AfterCancel = [this](db::DataSet &ds) { tabSottoarticoliAfterCancel(ds); };
    tabSottoarticoli->OnCalcFields = [this](db::DataSet &ds) { tabSottoarticoliCalcFields(ds); };

    // qParCat holds the certification parameters of the current recipe's category; qParBil its
    // balancing ranges, with the SLNG bounds summed from the protein and lactose bounds, an empty
    // bound counting 0 (for instance 3 and an empty lactose minimum give a MIN_SLNG of 3).
    qParCat = dmGenerale->CreateDataSet(QStringLiteral("qParCat"), this);
    qParCat->SelectSQL = {QStringLiteral("SELECT * FROM parametri_cat WHERE categoria = :CATEGORIA")};
    qParCat->setParam(QStringLiteral("CATEGORIA"), QString());
    qParBil = dmGenerale->CreateDataSet(QStringLiteral("qParBil"), this);
    qParBil->SelectSQL = {
        QStringLiteral("SELECT p.*,"),
        QStringLiteral("       CAST (COALESCE (p.min_proteine, 0) + COALESCE (p.min_lattosio, 0) AS NUMERIC(9,2)) min_slng,"),
        QStringLiteral("       CAST (COALESCE (p.max_proteine, 0) + COALESCE (p.max_lattosio, 0) AS NUMERIC(9,2)) max_slng"),
        QStringLiteral("  FROM parametri_bil p WHERE p.categoria = :CATEGORIA")};
    qParBil->setParam(QStringLiteral("CATEGORIA"), QString());
    // qCertificazione holds the five certification values of recipe :ID; rileggiCertificazione
    // re-reads it after every recomputation.
    qCertificazione = dmGenerale->CreateDataSet(QStringLiteral("qCertificazione"), this);
    qCertificazione->SelectSQL = ricette::CertificazioneSQL();
    qCertificazione->setParam(QStringLiteral("ID"), 0);

    // The list starts with the category filter chosen last in the main window instead of the
    // statement's unfiltered category line.
    tabRicette = dmGenerale->CreateDataSet(QStringLiteral("tabRicette"), this);
    tabRicette->SelectSQL = RicetteSQL();
    tabRicette->SelectSQL[LineCategoria] = CategoriaLine(frmMain->FiltroCategoriaRicette);
    tabRicette->setTable(QStringLiteral("articoli"), {QStringLiteral("ID")}, ColonneLette);
    {
        db::Field &nome = tabRicette->declareField(QStringLiteral("NOME"), db::FieldType::String);
        nome.required = true;
        nome.displayLabel = QStringLiteral("Nome");
        // A category chosen for a new recipe re-reads that category's parameters through
        // CambioRicetta, so the colours follow at once.
        tabRicette->declareField(QStringLiteral("CATEGORIA"), db::FieldType::String).OnChange = [this](db::Field &) {
            CambioRicetta();
        };
        // Calculated fields filled by tabRicetteCalcFields from the stored percentages, grams and
        // cost.
        for (const char *name : {"SLNG", "SECCO", "TOTALE", "SLNG_QTA", "SECCO_QTA", "PREZZO_KG"})
            tabRicette->addCalculatedField(QString::fromLatin1(name), db::FieldType::Decimal);
        for (const char *name : {"CALORIE", "CALORIE_ETTO"})
            tabRicette->addCalculatedField(QString::fromLatin1(name), db::FieldType::Integer);
    }
    tabRicette->BeforeInsert = [this](db::DataSet &ds) { tabRicetteBeforeInsert(ds); };
    tabRicette->OnNewRecord = [this](db::DataSet &ds) { tabRicetteNewRecord(ds); };
    // A new recipe opens the category for choice, and CambioRicetta brings the rows of its new ID,
    // which has none yet, and the parameters of its still empty category.
    tabRicette->AfterInsert = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(true);
        changed(ds);
        CambioRicetta();
    };
    // The category is chosen only for a recipe being inserted: an edit, a delete or a cancel
    // disables the combo again.
    tabRicette->AfterEdit = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(false);
        changed(ds);
    };
    tabRicette->AfterDelete = [this, changed](db::DataSet &ds) {
        setCategoriaEditable(false);
        changed(ds);
    };
    // After a cancel the current recipe or its category may be another one, so the details are
    // brought in line again.
    tabRicette->AfterCancel = [this](db::DataSet &) {
        setCategoriaEditable(false);
        CambioRicetta();
    };
    tabRicette->BeforePost = [this](db::DataSet &ds) { tabRicetteBeforePost(ds); };
    tabRicette->AfterPost = [this](db::DataSet &ds) { tabRicetteAfterPost(ds); };
    tabRicette->BeforeDelete = [this](db::DataSet &ds) { tabRicetteBeforeDelete(ds); };
    tabRicette->OnCalcFields = [this](db::DataSet &ds) { tabRicetteCalcFields(ds); };
    // A move to another recipe brings its rows, parameters and certification values, unless the
    // mover suspended the display: its resumption signals the move then.
    connect(tabRicette, &db::DataSet::currentChanged, this, [this] { CambioRicetta(); });
    connect(tabRicette, &db::DataSet::contentReset, this, [this] { CambioRicetta(); });
    // The rows' shares follow the batch weight, whichever way it changes (a recomputation, a
    // cancel, a re-read); rows read afresh were computed with the totals of the moment.
    connect(tabRicette, &db::DataSet::recordChanged, this, [this](int i) {
        if (i == tabRicette->recNo())
            aggiornaQuote();
    });
    connect(tabRicette, &db::DataSet::contentReset, this, [this] { aggiornaQuote(); });
    connect(tabRicette, &db::DataSet::currentChanged, this, [this] { aggiornaQuote(); });
    // Rows read afresh were computed with the totals of this moment, which become the baseline of
    // aggiornaQuote; no typed row is in those totals any more.
    connect(tabSottoarticoli, &db::DataSet::contentReset, this, [this] {
        quotePf_ = valueOf(tabRicette, QStringLiteral("QTA_PF"));
        quoteNv_ = valueOf(tabRicette, QStringLiteral("QTA_NV"));
        totaliConRiga_ = false;
    });

    // Blink timer of the unpriced indicator: every 500 ms it toggles lblNoPrezzo;
    // aggiornaIndicatore starts and stops it.
    tmrNoPrezzo = new QTimer(this);
    tmrNoPrezzo->setObjectName(QStringLiteral("tmrNoPrezzo"));
    tmrNoPrezzo->setInterval(500);

    buildWidgets();
    // The filter panel starts from the main window's settings and writes its changes back there,
    // where FormActivate reads them again.
    pnlFiltro->setCategory(frmMain->FiltroCategoriaRicette);
    pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
    connect(pnlFiltro, &TFiltroCategoria::categoryChanged, this, &TfrmRicette::FiltroCategoriaChange);
    connect(pnlFiltro, &TFiltroCategoria::preferitiChanged, this, [](bool on) { frmMain->UsaIngredientiPreferiti = on; });
    // The category filter waits for pending changes; the preferred box is only a setting of the
    // component lookups and changes at any time.
    pnlFiltro->CanChange = [this] {
        // Only the preferred box differs from the panel's state: the change asked for is the
        // preferred one, allowed without looking at pending changes.
        if (pnlFiltro->cbPreferiti && pnlFiltro->cbPreferiti->isChecked() != pnlFiltro->preferiti())
            return true;
        return frmMain->CanClose();
    };
    // Posting a row without a component drops it; connected after the widgets, whose editors hand
    // their text over first.
    connect(tabSottoarticoli, &db::DataSet::updateRecord, this, [this] { tabSottoarticoliRigaVuota(); });

    // The list opens only once every handler and widget is in place, since its signals reach the
    // boxes, the navigator and CambioRicetta.
    tabRicette->open();
    setCategoriaEditable(false);

    // The base window's main dataset, print action and table action are this window's.
    MainDataSet = tabRicette;
    PrintProc = [this] { Stampa(); };
    GridProc = [this] { ApriTabella(); };

    // The window always opens locked; with an empty recipe password the user is offered to set one
    // right away.
    Blocca();
    if (AppConfig().RecipePassword.isEmpty() &&
        ui::prompter().ask(QStringLiteral("La password per le ricette è vuota, si vuole impostarne una ora?"),
                           QStringLiteral("Password ricette"), ui::Icon::Question, true))
        ChangeRecipePassword();
}

TfrmRicette::~TfrmRicette() = default;

void TfrmRicette::buildWidgets()
{
    // Two non-bold fonts set in pixels: 13 for the recipe data, 12 for captions, value boxes and
    // the grid.
    QFont plain = font();
    plain.setBold(false);
    plain.setPixelSize(13);
    QFont small = plain;
    small.setPixelSize(12);

    // The filter panel lists the recipe categories of the data module's qCatRicF.
    pnlFiltro = new TFiltroCategoria(QStringLiteral("Visualizza solo ricette della categoria "), dmGenerale->qCatRicF,
                                     true, this);
    pnlFiltro->setObjectName(QStringLiteral("pnlFiltro"));

    // --- data of the recipe ---
    pnlDati = new QGroupBox(QStringLiteral(" Dati della ricetta "), this);
    pnlDati->setObjectName(QStringLiteral("pnlDati"));
    auto *dati = new QGridLayout(pnlDati);
    dati->setHorizontalSpacing(8);
    dati->setVerticalSpacing(4);
    dati->setContentsMargins(8, 4, 8, 6);
    // The category combo stores CATEGORIA from qCatRic and shows its DESCRIZIONE.
    cmbCATEGORIA = new ui::DBLookupCombo(tabRicette, QStringLiteral("CATEGORIA"), dmGenerale->qCatRic,
                                         QStringLiteral("CATEGORIA"), QStringLiteral("DESCRIZIONE"), pnlDati);
    cmbCATEGORIA->setFont(plain);
    cmbCATEGORIA->setMinimumWidth(220);
    editNOME = new ui::DBEdit(tabRicette, QStringLiteral("NOME"), pnlDati);
    editNOME->setObjectName(QStringLiteral("editNOME"));
    editNOME->setFont(plain);
    editNOME->setMaxLength(100);
    CheckOnExit(editNOME);
    btnCerca = new QToolButton(pnlDati);
    btnCerca->setObjectName(QStringLiteral("btnCerca"));
    btnCerca->setToolTip(QStringLiteral("Cerca ricetta [F3]"));
    btnCerca->setIcon(style()->standardIcon(QStyle::SP_FileDialogContentsView));
    btnCerca->setFocusPolicy(Qt::NoFocus);
    cbPREFERITO = new ui::DBCheckBox(tabRicette, QStringLiteral("PREFERITO"), QStringLiteral("Ingrediente preferito"), pnlDati);
    cbPREFERITO->setFont(plain);
    btnNormalizza = new QPushButton(QStringLiteral("Normalizza"), pnlDati);
    btnNormalizza->setObjectName(QStringLiteral("btnNormalizza"));
    btnNormalizza->setToolTip(QStringLiteral("Modifica le quantità degli ingredienti rispetto a 1.000 g di latte/acqua "
                                             "mantenendo le stesse percentuali"));
    btnNormalizza->setFont(plain);
    btnNormalizza->setFocusPolicy(Qt::NoFocus);
    // Only one of the two lock buttons is visible at a time: btnSblocca, with the closed padlock,
    // while locked, and btnBlocca, with the open one, while unlocked; applicaBlocco swaps them.
    btnSblocca = new QToolButton(pnlDati);
    btnSblocca->setObjectName(QStringLiteral("btnSblocca"));
    btnSblocca->setToolTip(QStringLiteral("Abilita modifica ricette"));
    btnSblocca->setIcon(lucchetto(true));
    btnSblocca->setIconSize(QSize(22, 22));
    btnSblocca->setFocusPolicy(Qt::NoFocus);
    btnBlocca = new QToolButton(pnlDati);
    btnBlocca->setObjectName(QStringLiteral("btnBlocca"));
    btnBlocca->setToolTip(QStringLiteral("Blocca ricette"));
    btnBlocca->setIcon(lucchetto(false));
    btnBlocca->setIconSize(QSize(22, 22));
    btnBlocca->setFocusPolicy(Qt::NoFocus);

    auto *lblCategoria = new QLabel(QStringLiteral("Categoria"), pnlDati);
    lblCategoria->setBuddy(cmbCATEGORIA);
    auto *lblNome = new QLabel(QStringLiteral("Nome"), pnlDati);
    lblNome->setBuddy(editNOME);
    auto *nameRow = new QHBoxLayout;
    nameRow->setSpacing(4);
    nameRow->addWidget(editNOME, 1);
    nameRow->addWidget(btnCerca);
    dati->addWidget(lblCategoria, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    dati->addWidget(cmbCATEGORIA, 0, 1);
    dati->addWidget(lblNome, 0, 2, Qt::AlignRight | Qt::AlignVCenter);
    dati->addLayout(nameRow, 0, 3);
    auto *buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(cbPREFERITO);
    buttons->addStretch(1);
    buttons->addWidget(btnNormalizza);
    buttons->addWidget(btnSblocca);
    buttons->addWidget(btnBlocca);
    dati->addLayout(buttons, 1, 1, 1, 3);
    dati->setColumnStretch(3, 1);

    // --- quantities produced ---
    pnlProdotte = new QGroupBox(QStringLiteral(" Quantità prodotte "), this);
    pnlProdotte->setObjectName(QStringLiteral("pnlProdotte"));
    auto *prodotte = new QGridLayout(pnlProdotte);
    prodotte->setContentsMargins(8, 4, 8, 6);
    prodotte->setVerticalSpacing(4);
    // Every value box is collected in valori_, which valore, colore and aggiornaValori search by
    // object name; the first box of a name is the one found.
    const auto box = [&](QWidget *parent, const QString &name, db::DataSet *ds, const QString &field,
                         const QString &format, int width) {
        auto *v = new TValoreRicetta(name, ds, field, format, parent);
        v->setFont(small);
        v->setFixedWidth(width);
        valori_ << v;
        return v;
    };
    const auto caption = [&](const QString &text, QWidget *parent) {
        auto *l = new QLabel(text, parent);
        l->setFont(small);
        return l;
    };
    // PROD_LITRI and PROD_KG are the sums of quantity and finished weight over the recipe's
    // production runs, read with the recipe in RicetteSQL.
    prodotte->addWidget(caption(QStringLiteral("Su litri di acqua o latte"), pnlProdotte), 0, 0);
    prodotte->addWidget(box(pnlProdotte, QStringLiteral("PROD_LITRI"), tabRicette, QStringLiteral("PROD_LITRI"), Euro, 90), 0, 1);
    prodotte->addWidget(caption(QStringLiteral("Prodotto finito Kg"), pnlProdotte), 1, 0);
    prodotte->addWidget(box(pnlProdotte, QStringLiteral("PROD_KG"), tabRicette, QStringLiteral("PROD_KG"), Euro, 90), 1, 1);

    // --- components ---
    pnlIngredienti = new QGroupBox(QStringLiteral(" Ingredienti "), this);
    pnlIngredienti->setObjectName(QStringLiteral("pnlIngredienti"));
    grdRighe = new ui::DataGrid(tabSottoarticoli, pnlIngredienti);
    grdRighe->setObjectName(QStringLiteral("grdRighe"));
    grdRighe->setFont(small);
    // The common width of the eight nutrient columns.
    const int g = 54;
    grdRighe->setColumns({
        {QStringLiteral("PROGR"), QStringLiteral("Pr."), 34},
        {QStringLiteral("ART_ID_INGR_DESC"), QStringLiteral("Ingrediente"), 214},
        {QStringLiteral("NO_PESO"), QStringLiteral("Extra"), 42, false, true},
        {QStringLiteral("QUANTITA"), QStringLiteral("Q.tà uso"), 72},
        {QStringLiteral("PERC_NV"), QStringLiteral("% NV."), 60, true},
        {QStringLiteral("PERC"), QStringLiteral("% Bil."), 60, true},
        {QStringLiteral("ZUCCHERI_QTA"), QStringLiteral("Zuccheri"), g, true},
        {QStringLiteral("GRASSI_QTA"), QStringLiteral("Grassi"), g, true},
        {QStringLiteral("PROTEINE_QTA"), QStringLiteral("Proteine"), g, true},
        {QStringLiteral("LATTOSIO_QTA"), QStringLiteral("Lattosio"), g, true},
        {QStringLiteral("SLNG_QTA"), QStringLiteral("S.L.N.G."), g, true},
        {QStringLiteral("ALTRI_SOLIDI_QTA"), QStringLiteral("Alt.solidi"), g, true},
        {QStringLiteral("SECCO_QTA"), QStringLiteral("Secco"), g, true},
        {QStringLiteral("ACQUA_QTA"), QStringLiteral("Acqua"), g, true},
        {QStringLiteral("ART_ID_BASE"), QStringLiteral("ART_ID_BASE"), 60, true, false, false},
        {QStringLiteral("ART_ID_INGR"), QStringLiteral("ART_ID_INGR"), 60, true, false, false},
        {QStringLiteral("PERC_SCARTO"), QStringLiteral("Scarto"), 60, true, false, false},
        {QStringLiteral("SCARTO"), QStringLiteral("SCARTO"), 60, true, false, false},
        {QStringLiteral("MOLT"), QStringLiteral("Molt."), 60, false, false, false},
        {QStringLiteral("QTA_SCARICO"), QStringLiteral("Scarico"), 60, true, false, false},
        {QStringLiteral("TOTALE_QTA"), QStringLiteral("Totale"), 60, true, false, false},
        {QStringLiteral("PREZZO"), QStringLiteral("PREZZO"), 60, true, false, false},
    });
    // Neither sorting nor moving columns: the rows stay in the statement's PROGR order.
    grdRighe->setSortingAllowed(false);
    grdRighe->setColumnMovingAllowed(false);
    // The cell editors of "Q.tà uso" write each keystroke (eventFilter); Esc takes it back.
    connect(grdRighe->view()->itemDelegate(), &QAbstractItemDelegate::closeEditor, this,
            [this](QWidget *editor, QAbstractItemDelegate::EndEditHint hint) { editorChiuso(editor, int(hint)); });
    // Each cell's colours come from its own record, read through valueAt, so every row is coloured
    // whichever record is current. The PERC_NV column takes the certification background unless
    // the row already has a background, which only an Extra row gets.
    grdRighe->setCellStyle([this](int record, const QString &field) {
        ui::DataSetModel::CellStyle style;
        const auto at = [&](const char *name) {
            const db::Field *f = tabSottoarticoli->findField(QString::fromLatin1(name));
            return f ? tabSottoarticoli->valueAt(record, f->index()) : QVariant();
        };
        // A row whose component is null or 0 keeps the default colours.
        const QVariant componente = at("ART_ID_INGR");
        const ricette::ColoriRiga c =
            ricette::ColoreRiga(!componente.isNull() && componente.toLongLong() != 0, composition::valueOf(at("QUANTITA")),
                                at("NO_PESO").toLongLong() == 1, composition::valueOf(at("PREZZO")));
        style.foreground = c.testo;
        style.background = c.sfondo;
        if (field == QLatin1String("PERC_NV") && !style.background)
            style.background = SfondoCertificazione;
        return style;
    });

    // Hints in the order of the navigator's buttons: first, prior, next, last, insert, delete.
    navRighe = new ui::DBNavigator(pnlIngredienti);
    navRighe->setObjectName(QStringLiteral("navRighe"));
    navRighe->setHints({QStringLiteral("Prima riga"), QStringLiteral("Riga precedente"), QStringLiteral("Riga successiva"),
                        QStringLiteral("Ultima riga"), QStringLiteral("Inserisci riga ingrediente"),
                        QStringLiteral("Cancella riga ingrediente")});
    // Each button runs as a user action. Insert goes through appendRiga's rules; Delete removes
    // the current row with no question, and does nothing while locked or without rows.
    connect(navRighe, &ui::DBNavigator::buttonClicked, this, [this](ui::DBNavigator::Button b) {
        ui::userAction([&] {
            switch (b) {
            case ui::DBNavigator::First: tabSottoarticoli->first(); break;
            case ui::DBNavigator::Prior: tabSottoarticoli->prior(); break;
            case ui::DBNavigator::Next: tabSottoarticoli->next(); break;
            case ui::DBNavigator::Last: tabSottoarticoli->last(); break;
            case ui::DBNavigator::Insert: appendRiga(); break;
            case ui::DBNavigator::Delete:
                if (!bloccata_ && tabSottoarticoli->active() && !tabSottoarticoli->isEmpty())
                    tabSottoarticoli->remove();
                break;
            }
        });
    });
    // The navigator's buttons follow the position, count and state of the rows.
    for (auto signal : {&db::DataSet::currentChanged, &db::DataSet::recordRemoved, &db::DataSet::recordInserted})
        connect(tabSottoarticoli, signal, this, [this] { aggiornaNavRighe(); });
    connect(tabSottoarticoli, &db::DataSet::contentReset, this, [this] { aggiornaNavRighe(); });
    connect(tabSottoarticoli, &db::DataSet::stateChanged, this, [this] { aggiornaNavRighe(); });
    auto *ingredienti = new QVBoxLayout(pnlIngredienti);
    ingredienti->setContentsMargins(6, 2, 6, 4);
    ingredienti->setSpacing(2);
    ingredienti->addWidget(grdRighe, 1);
    auto *navRow = new QHBoxLayout;
    navRow->addWidget(navRighe);
    navRow->addStretch(1);
    ingredienti->addLayout(navRow);

    buildCertificazione();
    buildBilanciamento();

    // --- calories ---
    pnlCalorie = new QGroupBox(QStringLiteral(" Valore nutrizionale "), this);
    pnlCalorie->setObjectName(QStringLiteral("pnlCalorie"));
    auto *calorie = new QGridLayout(pnlCalorie);
    calorie->setContentsMargins(8, 4, 8, 6);
    calorie->addWidget(caption(QStringLiteral("Kcal./100 gr."), pnlCalorie), 0, 0);
    calorie->addWidget(box(pnlCalorie, QStringLiteral("CALORIE_ETTO"), tabRicette, QStringLiteral("CALORIE_ETTO"), Grammi, 64), 0, 1);

    // --- costs ---
    pnlCosti = new QGroupBox(QStringLiteral(" Costi di produzione "), this);
    pnlCosti->setObjectName(QStringLiteral("pnlCosti"));
    auto *costi = new QGridLayout(pnlCosti);
    costi->setContentsMargins(8, 4, 8, 6);
    costi->setVerticalSpacing(4);
    // A small red square that blinks while the current recipe has unpriced rows.
    lblNoPrezzo = new QLabel(pnlCosti);
    lblNoPrezzo->setObjectName(QStringLiteral("lblNoPrezzo"));
    lblNoPrezzo->setFixedSize(12, 12);
    lblNoPrezzo->setAutoFillBackground(true);
    {
        QPalette p = lblNoPrezzo->palette();
        p.setColor(QPalette::Window, ricette::Rosso);
        lblNoPrezzo->setPalette(p);
    }
    lblNoPrezzo->setToolTip(QStringLiteral("Gli ingredienti in rosso non sono prezzati"));
    lblNoPrezzo->hide();
    // The indicator stays in its place while it blinks.
    auto *spia = new QWidget(pnlCosti);
    spia->setFixedSize(12, 12);
    auto *spiaLayout = new QHBoxLayout(spia);
    spiaLayout->setContentsMargins(0, 0, 0, 0);
    spiaLayout->addWidget(lblNoPrezzo);
    costi->addWidget(spia, 0, 0, 2, 1, Qt::AlignTop);
    costi->addWidget(caption(QStringLiteral("Totale prodotto €."), pnlCosti), 0, 1);
    costi->addWidget(box(pnlCosti, QStringLiteral("PREZZO_TOT"), tabRicette, QStringLiteral("PREZZO_TOT"), Euro, 60), 0, 2);
    costi->addWidget(caption(QStringLiteral("Al Kg. €."), pnlCosti), 1, 1);
    costi->addWidget(box(pnlCosti, QStringLiteral("PREZZO_KG"), tabRicette, QStringLiteral("PREZZO_KG"), Euro, 60), 1, 2);
    // Each tick shows the label if hidden and hides it if shown.
    connect(tmrNoPrezzo, &QTimer::timeout, this, [this] { lblNoPrezzo->setVisible(!lblNoPrezzo->isVisible()); });
    // The indicator follows NO_PREZZO of the current recipe on every move, reset and record
    // change.
    connect(tabRicette, &db::DataSet::currentChanged, this, [this] { aggiornaIndicatore(); });
    connect(tabRicette, &db::DataSet::contentReset, this, [this] { aggiornaIndicatore(); });
    connect(tabRicette, &db::DataSet::recordChanged, this, [this] { aggiornaIndicatore(); });

    // --- layout ---
    auto *top = new QHBoxLayout;
    // Filter on top, recipe data beside the produced quantities, the rows grid taking the spare
    // height, then certification, balancing, and calories with costs along the bottom.
    top->setSpacing(8);
    top->addWidget(pnlDati, 1);
    top->addWidget(pnlProdotte);
    auto *right = new QVBoxLayout;
    right->setSpacing(4);
    pnlCalorie->setFixedWidth(214);
    pnlCosti->setFixedWidth(214);
    right->addWidget(pnlCalorie);
    right->addWidget(pnlCosti);
    right->addStretch(1);
    auto *bottom = new QHBoxLayout;
    bottom->setSpacing(8);
    bottom->addWidget(pnlCertificazione);
    bottom->addWidget(pnlBilanciamento, 1);
    bottom->addLayout(right);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 6);
    layout->setSpacing(4);
    layout->addWidget(pnlFiltro);
    layout->addLayout(top);
    layout->addWidget(pnlIngredienti, 1);
    layout->addLayout(bottom);

    // The search puts the focus in the name first, then opens the recipe list.
    connect(btnCerca, &QToolButton::clicked, this, [this] {
        editNOME->setFocus(Qt::OtherFocusReason);
        Cerca();
    });
    connect(btnSblocca, &QToolButton::clicked, this, [this] { btnSbloccaClick(); });
    connect(btnBlocca, &QToolButton::clicked, this, [this] { Blocca(); });
    // The normalisation runs as a user action.
    connect(btnNormalizza, &QPushButton::clicked, this, [this] { ui::userAction([this] { btnNormalizzaClick(); }); });
    // First fill of every box before any dataset opens: each shows empty and neutral until its
    // dataset has a current record.
    for (TValoreRicetta *v : valori_)
        v->aggiorna();
}

void TfrmRicette::buildCertificazione()
{
    QFont small = font();
    small.setBold(false);
    small.setPixelSize(12);
    // A coloured panel of the five certification values beside their parameters, and the
    // certification quantity below them.
    pnlCertificazione = new QGroupBox(QStringLiteral(" Parametri qualitativi   Nevaro   "), this);
    pnlCertificazione->setObjectName(QStringLiteral("pnlCertificazione"));
    pnlCertificazione->setAutoFillBackground(true);
    QPalette p = pnlCertificazione->palette();
    p.setColor(QPalette::Window, SfondoCertificazione);
    pnlCertificazione->setPalette(p);
    auto *grid = new QGridLayout(pnlCertificazione);
    grid->setContentsMargins(6, 4, 6, 6);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(3);
    const QStringList labels{QStringLiteral("Latte e derivati"), QStringLiteral("Tuorlo d'uovo"), QStringLiteral("S.L.N.G."),
                             QStringLiteral("Grassi del latte"), QStringLiteral("Frutta")};
    // One line per certification value: the recipe's value (prefix CERT_, from qCertificazione)
    // beside its category's parameter (prefix PAR_, from qParCat), both shown as percentages.
    for (int i = 0; i < ricette::NumCertificazioni; ++i) {
        const QString campo = QString::fromLatin1(ricette::CampiCertificazione[i]);
        auto *l = new QLabel(labels[i], pnlCertificazione);
        l->setFont(small);
        auto *v = new TValoreRicetta(QStringLiteral("CERT_") + campo, qCertificazione, campo, PercentoCert, pnlCertificazione);
        auto *par = new TValoreRicetta(QStringLiteral("PAR_") + campo, qParCat, campo, PercentoCert, pnlCertificazione);
        for (TValoreRicetta *b : {v, par}) {
            b->setFont(small);
            b->setFixedWidth(56);
            valori_ << b;
        }
        // Only the recipe's value is coloured: red below the parameter, green at or above it,
        // neutral without a value or without a parameter.
        v->regola = [this, campo] {
            return ricette::ColoreCertificazione(valueOf(qCertificazione, campo), valueOf(qParCat, campo));
        };
        grid->addWidget(l, i, 0);
        grid->addWidget(v, i, 1);
        grid->addWidget(par, i, 2);
    }
    auto *l = new QLabel(QStringLiteral("Quantità soggetta a certificazione"), pnlCertificazione);
    l->setFont(small);
    l->setWordWrap(true);
    // The certification quantity of the recipe, in whole grams, under the five lines.
    auto *nv = new TValoreRicetta(QStringLiteral("QTA_NV"), tabRicette, QStringLiteral("QTA_NV"), Grammi, pnlCertificazione);
    nv->setFont(small);
    nv->setFixedWidth(56);
    valori_ << nv;
    grid->addWidget(l, ricette::NumCertificazioni, 0, 1, 2);
    grid->addWidget(nv, ricette::NumCertificazioni, 2);
}

void TfrmRicette::buildBilanciamento()
{
    QFont small = font();
    small.setBold(false);
    small.setPixelSize(12);
    pnlBilanciamento = new QGroupBox(QStringLiteral(" Parametri bilanciamento "), this);
    pnlBilanciamento->setObjectName(QStringLiteral("pnlBilanciamento"));
    pnlBilanciamento->setAutoFillBackground(true);
    QPalette p = pnlBilanciamento->palette();
    p.setColor(QPalette::Window, SfondoBilanciamento);
    pnlBilanciamento->setPalette(p);
    auto *grid = new QGridLayout(pnlBilanciamento);
    grid->setContentsMargins(4, 2, 4, 6);
    grid->setHorizontalSpacing(2);
    grid->setVerticalSpacing(3);
    QFont headers = small;
    headers.setPixelSize(10);
    // Headers are centred, wrapped and aligned to the bottom of their cell, so two-row headers and
    // one-row headers end on the same line.
    const auto header = [&](const QString &text, int row, int col, int rowSpan = 1, int colSpan = 1) {
        auto *l = new QLabel(text, pnlBilanciamento);
        l->setFont(headers);
        l->setAlignment(Qt::AlignCenter);
        l->setWordWrap(true);
        grid->addWidget(l, row, col, rowSpan, colSpan, Qt::AlignBottom | Qt::AlignHCenter);
        return l;
    };
    header(QStringLiteral("Totale prodotto"), 0, 1, 2);
    header(QStringLiteral("Zuccheri"), 0, 2, 2);
    header(QStringLiteral("Grassi"), 0, 3, 2);
    header(QStringLiteral("Proteine + Lattosio = S.L.N.G."), 0, 4, 1, 3);
    header(QStringLiteral("Proteine"), 1, 4);
    header(QStringLiteral("Lattosio"), 1, 5);
    header(QStringLiteral("S.L.N.G."), 1, 6);
    header(QStringLiteral("Altri solidi"), 0, 7, 2);
    header(QStringLiteral("Tot. secco"), 0, 8, 2);
    header(QStringLiteral("Acqua"), 0, 9, 2);
    // Column 0 is as wide as the caption "grammi" plus 16 pixels.
    grid->setColumnMinimumWidth(0, QFontMetrics(small).horizontalAdvance(QStringLiteral("grammi")) + 16);
    // Row captions of rows 2 to 5: grams, percentage, minimum and maximum.
    const QStringList rows{QStringLiteral("grammi"), QStringLiteral("%"), QStringLiteral("% min."), QStringLiteral("% Max.")};
    for (int r = 0; r < rows.size(); ++r) {
        auto *l = new QLabel(rows[r], pnlBilanciamento);
        l->setFont(small);
        l->setMinimumWidth(l->sizeHint().width() + 2);
        grid->addWidget(l, 2 + r, 0);
    }
    // Columns 2..9: sugars, fats, proteins, lactose, SLNG, other solids, total solids, water.
    const QStringList campi{QStringLiteral("ZUCCHERI"), QStringLiteral("GRASSI"), QStringLiteral("PROTEINE"),
                            QStringLiteral("LATTOSIO"), QStringLiteral("SLNG"), QStringLiteral("ALTRI_SOLIDI"),
                            QStringLiteral("SECCO"), QStringLiteral("ACQUA")};
    const auto cell = [&](const QString &name, db::DataSet *ds, const QString &field, const QString &format, int row,
                          int col) {
        auto *v = new TValoreRicetta(name, ds, field, format, pnlBilanciamento);
        v->setFont(small);
        v->setMinimumWidth(44);
        v->setTextMargins(0, 0, 1, 0);
        valori_ << v;
        grid->addWidget(v, row, col);
        return v;
    };
    // Row 2 holds grams, row 3 percentages, rows 4 and 5 the category's bounds; column 1 is the
    // batch weight, in grams only.
    cell(QStringLiteral("QTA_PF"), tabRicette, QStringLiteral("QTA_PF"), Grammi, 2, 1);
    for (int i = 0; i < campi.size(); ++i) {
        const QString &c = campi[i];
        // The grams of each nutrient of the batch; SLNG_QTA and SECCO_QTA are calculated fields,
        // the others are read with the recipe.
        cell(c + QStringLiteral("_QTA"), tabRicette, c + QStringLiteral("_QTA"), Grammi, 2, 2 + i);
        TValoreRicetta *perc = cell(c, tabRicette, c, Percento, 3, 2 + i);
        if (c == QLatin1String("ACQUA"))
            continue;   // water has no range
        // Each percentage is coloured against the bounds of the category's balancing row; SLNG
        // uses the summed bounds of qParBil, for instance 3 + 5 = 8 as minimum.
        perc->regola = [this, c] {
            return ricette::ColoreBilanciamento(valueOf(tabRicette, c), valueOf(qParBil, QStringLiteral("MIN_") + c),
                                                valueOf(qParBil, QStringLiteral("MAX_") + c));
        };
        cell(QStringLiteral("MIN_") + c, qParBil, QStringLiteral("MIN_") + c, Intervallo, 4, 2 + i);
        cell(QStringLiteral("MAX_") + c, qParBil, QStringLiteral("MAX_") + c, Intervallo, 5, 2 + i);
    }
}

// The first value box of that object name, or nullptr when there is none.
QLineEdit *TfrmRicette::valore(const QString &name) const
{
    for (TValoreRicetta *v : valori_)
        if (v->objectName() == name)
            return v;
    return nullptr;
}

// The colour the named box applied last; empty for a neutral box or an unknown name.
std::optional<QColor> TfrmRicette::colore(const QString &name) const
{
    for (TValoreRicetta *v : valori_)
        if (v->objectName() == name)
            return v->colore();
    return std::nullopt;
}

// Refreshes the boxes whose name starts with prefix, every box when it is empty;
// rileggiCertificazione passes CERT_.
void TfrmRicette::aggiornaValori(const QString &prefix)
{
    for (TValoreRicetta *v : valori_)
        if (prefix.isEmpty() || v->objectName().startsWith(prefix))
            v->aggiorna();
}

// An editor is open when the grid's current cell has an index widget; the Down key and
// ricalcolaRighe hold back while one is.
bool TfrmRicette::editorAperto() const
{
    const QAbstractItemView *view = grdRighe->view();
    return view->indexWidget(view->currentIndex()) != nullptr;
}

// 0 for a closed or empty list, which btnNormalizzaClick takes as no recipe.
qint64 TfrmRicette::currentId() const
{
    if (!tabRicette->active() || tabRicette->isEmpty())
        return 0;
    return tabRicette->fieldByName(QStringLiteral("ID")).asInteger();
}

// The combo is enabled only when asked and the window is unlocked; before the combo exists the
// call does nothing.
void TfrmRicette::setCategoriaEditable(bool editable)
{
    if (cmbCATEGORIA)
        cmbCATEGORIA->setEnabled(editable && !bloccata_);
}

// --- activation and keys ---------------------------------------------------------------------------

void TfrmRicette::FormActivate()
{
    // Each activation registers the table action again, takes the filter settings back from the
    // main window, and moves to a recipe another window asked for through ArticoloDaMostrare,
    // clearing that request.
    GridProc = [this] { ApriTabella(); };
    ui::userAction([this] {
        // Another window (the recipe table) may have changed the recipe shown: it shows what is
        // stored now. A recipe being edited keeps what the user typed.
        if (tabRicette->state() == db::DataSetState::Browse && !tabRicette->isEmpty())
            tabRicette->refreshRecord();
        pnlFiltro->setCategory(frmMain->FiltroCategoriaRicette);
        pnlFiltro->setPreferiti(frmMain->UsaIngredientiPreferiti);
        if (frmMain->ArticoloDaMostrare != 0) {
            const qint64 id = frmMain->ArticoloDaMostrare;
            // The guard resumes the controls even if locate throws; CambioRicetta skips while they
            // are suspended, so the details are read once, at the resumption, for the recipe
            // found.
            tabRicette->disableControls();
            auto resume = qScopeGuard([this] { tabRicette->enableControls(); });
            tabRicette->locate(QStringLiteral("ID"), id);   // not listed: the list stays where it was
            frmMain->ArticoloDaMostrare = 0;
        }
    });
    TfrmMDIChild::FormActivate();
}

// F3 in the name searches; inside the rows grid the paging, Insert, Ctrl+Delete and Down keys act
// on the rows; any other key goes to the base window. True means the key was handled here.
bool TfrmRicette::FormKeyDown(QWidget *target, QKeyEvent *event)
{
    // Only Shift, Control and Alt count, so other flags such as the keypad one do not spoil the
    // comparisons below.
    const auto mods = event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
    const int key = event->key();
    if (key == Qt::Key_F3 && mods == Qt::NoModifier && target == editNOME) {
        Cerca();
        return true;
    }
    QWidget *view = grdRighe->view();
    // The grid's view itself, or a widget inside it such as a cell editor.
    const bool inGrid = target == view || view->isAncestorOf(target);
    if (inGrid) {
        // The rows page on their own, and the row keys act on the rows: a new row at the end, the
        // current row deleted without a question.
        if ((key == Qt::Key_PageUp || key == Qt::Key_PageDown) && mods == Qt::NoModifier)
            return false;
        // Insert, plain or with Control, appends a row only when the grid itself has the focus,
        // not an editor.
        if (key == Qt::Key_Insert && (mods == Qt::ControlModifier || mods == Qt::NoModifier) && target == view) {
            ui::userAction([this] { appendRiga(); });
            return true;
        }
        if (key == Qt::Key_Delete && mods == Qt::ControlModifier) {
            // Inside a cell's editor the key deletes nothing, neither the row nor the recipe.
            if (target == view)
                ui::userAction([this] {
                    if (!bloccata_ && tabSottoarticoli->active() && !tabSottoarticoli->isEmpty())
                        tabSottoarticoli->remove();
                });
            return true;
        }
        // Down on the last row appends a new one.
        if (key == Qt::Key_Down && mods == Qt::NoModifier && target == view && !bloccata_ &&
            !editorAperto() && tabSottoarticoli->active() &&
            tabSottoarticoli->recNo() == tabSottoarticoli->recordCount() - 1 && tabSottoarticoli->state() != db::DataSetState::Insert) {
            // Only when the last row is not itself a new insert and no editor is open, so repeated
            // Down keys do not pile up empty rows.
            ui::userAction([this] { appendRiga(); });
            return true;
        }
    }
    return TfrmMDIChild::FormKeyDown(target, event);
}

bool TfrmRicette::eventFilter(QObject *watched, QEvent *event)
{
    // A cell editor of the rows grid, ready to be shown: its keystrokes reach the row as they come.
    if (event->type() == QEvent::ChildPolished && grdRighe && watched == grdRighe->view()->viewport()) {
        // The viewport gets ChildPolished for each child; only line edits count as cell editors,
        // and the property keeps one connection per editor.
        auto *editor = qobject_cast<QLineEdit *>(static_cast<QChildEvent *>(event)->child());
        if (editor && !editor->property(DigitazioneCollegata).toBool()) {
            editor->setProperty(DigitazioneCollegata, true);
            connect(editor, &QLineEdit::textEdited, this, [this, editor] { quantitaDigitata(editor); });
        }
    }
    // Entering the grid of a recipe without rows starts its first row, once the focus has arrived.
    if (event->type() == QEvent::FocusIn && grdRighe && watched == grdRighe->view()) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // The focus coming from window activation or a closing popup starts no row; nor does a
        // locked window, a recipe that has rows, or an empty list unless a new recipe is being
        // inserted.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && !bloccata_ &&
            tabSottoarticoli->active() && tabSottoarticoli->isEmpty() && tabRicette->active() &&
            (!tabRicette->isEmpty() || tabRicette->state() == db::DataSetState::Insert))
            QTimer::singleShot(0, this, [this] {
                if (!bloccata_ && tabSottoarticoli->active() && tabSottoarticoli->isEmpty() && grdRighe->view()->hasFocus())
                    ui::userAction([this] { appendRiga(); });
            });
    }
    return TfrmMDIChild::eventFilter(watched, event);
}

// Whether the unpriced indicator is blinking, that is, whether its timer runs.
bool TfrmRicette::indicatoreLampeggia() const { return tmrNoPrezzo->isActive(); }

// --- filters and moves ---------------------------------------------------------------------------------

void TfrmRicette::FiltroCategoriaChange(const QString &code)
{
    // The code is kept in the main window first; the list statement's category line is then
    // replaced as a user action.
    frmMain->FiltroCategoriaRicette = code;
    ui::userAction([&] { tabRicette->setSelectLine(LineCategoria, CategoriaLine(code)); });
}

// Brings the details in line with the current recipe in three independent steps, each taken only
// when its key changed or its dataset is closed, so repeated signals for the same recipe read
// nothing again. Nothing is done while the list is closed or its controls are suspended.
void TfrmRicette::CambioRicetta()
{
    if (!tabRicette->active() || tabRicette->controlsDisabled())
        return;
    const qint64 id = currentId();
    // 1. the rows of the recipe
    if (id != righeId_ || !tabSottoarticoli->active()) {
        // With nothing current the ID is 0 and the rows open on no recipe.
        righeId_ = id;
        tabSottoarticoli->close();
        tabSottoarticoli->setParam(QStringLiteral("ID"), id);
        tabSottoarticoli->open();
    }
    // 2. the parameters of its category, and the balancing colours against them
    const QString categoria =
        tabRicette->isEmpty() ? QString() : tabRicette->fieldByName(QStringLiteral("CATEGORIA")).asString();
    // parametriLetti_ makes the first call read the parameters even when the category equals the
    // value parametriCat_ starts with.
    if (categoria != parametriCat_ || !parametriLetti_ || !qParCat->active() || !qParBil->active()) {
        parametriCat_ = categoria;
        parametriLetti_ = true;
        for (db::DataSet *ds : {qParCat, qParBil}) {
            ds->close();
            ds->setParam(QStringLiteral("CATEGORIA"), categoria);
            ds->open();
        }
        // Every box is refreshed, because the balancing and certification colours depend on the
        // parameters just read.
        aggiornaValori();
    }
    // 3. its certification values
    if (id != certId_ || !qCertificazione->active())
        rileggiCertificazione();
}

// Re-reads the certification values of the current recipe and refreshes only the CERT_ boxes,
// whose colours compare those values with the parameters.
void TfrmRicette::rileggiCertificazione()
{
    certId_ = currentId();
    qCertificazione->close();
    qCertificazione->setParam(QStringLiteral("ID"), certId_);
    qCertificazione->open();
    aggiornaValori(QStringLiteral("CERT_"));
}

// Blinks while the current recipe has unpriced rows. NO_PREZZO is 1 for a recipe without rows, by
// the COALESCE of RicetteSQL and by the default of a new recipe, so an empty recipe blinks too.
// The timer is started or stopped only when the answer changes, so the blink keeps its rhythm.
void TfrmRicette::aggiornaIndicatore()
{
    const Valore noPrezzo = valueOf(tabRicette, QStringLiteral("NO_PREZZO"));
    const bool lampeggia = noPrezzo && !noPrezzo->isZero();
    if (lampeggia == tmrNoPrezzo->isActive())
        return;
    if (lampeggia) {
        lblNoPrezzo->show();
        tmrNoPrezzo->start();
    } else {
        tmrNoPrezzo->stop();
        lblNoPrezzo->hide();
    }
}

// The recipe list chooses with the list's controls suspended; at the resumption CambioRicetta runs
// once, for the recipe chosen.
void TfrmRicette::Cerca()
{
    ui::userAction([this] {
        tabRicette->disableControls();
        auto resume = qScopeGuard([this] { tabRicette->enableControls(); });
        dmGenerale->ListaRicette(*tabRicette);
    });
}

// Opens the recipe table on the current recipe; nothing opens when the main window's CanClose
// refuses.
void TfrmRicette::ApriTabella()
{
    if (!frmMain->CanClose())
        return;
    frmMain->ArticoloDaMostrare = currentId();
    frmMain->Tabellaricette1Click();
}

// --- the recipe's rules ------------------------------------------------------------------------------

void TfrmRicette::tabRicetteBeforeInsert(db::DataSet &)
{
    // A locked window refuses new recipes; db::abort ends the insert without a message.
    if (bloccata_)
        db::abort();
}

// Takes the next key from the ARTICOLI generator, with kilograms as unit and not preferred.
void TfrmRicette::tabRicetteNewRecord(db::DataSet &ds)
{
    dmGenerale->GetNewKey(ds, QStringLiteral("ID"), QStringLiteral("ARTICOLI"));
    ds.fieldByName(QStringLiteral("UM")).setValue(QStringLiteral("KG"));
    ds.fieldByName(QStringLiteral("PREFERITO")).setValue(0);
    // No rows yet: nothing is priced.
    ds.fieldByName(QStringLiteral("NO_PREZZO")).setValue(1);
}

void TfrmRicette::tabRicetteBeforePost(db::DataSet &ds)
{
    // Each refusal puts the focus on the control to correct, shows the reason, and aborts the
    // post.
    const auto refuse = [](QWidget *focus, const QString &message) {
        focus->setFocus(Qt::OtherFocusReason);
        ui::prompter().info(message);
        db::abort();
    };
    if (ds.fieldByName(QStringLiteral("CATEGORIA")).asString().isEmpty())
        refuse(cmbCATEGORIA, QStringLiteral("Inserire la categoria dell'ingrediente prima di continuare!"));
    // The name rules every window that saves an article applies (a name of blanks alone is none).
    const QString refusal = dmGenerale->ControllaNomeArticolo(ds.fieldByName(QStringLiteral("NOME")).asString(),
                                                              ds.fieldByName(QStringLiteral("ID")).value());
    if (!refusal.isEmpty())
        refuse(editNOME, refusal);
}

// Once posted, the category is closed for editing and the preferred caption of the filter
// refreshed.
void TfrmRicette::tabRicetteAfterPost(db::DataSet &)
{
    setCategoriaEditable(false);
    pnlFiltro->refreshPreferitiCaption();
}

// While locked a delete is refused silently; otherwise the shared checks run, and they may abort
// it.
void TfrmRicette::tabRicetteBeforeDelete(db::DataSet &ds)
{
    if (bloccata_)
        db::abort();
    ricette::ConfermaCancellazioneRicetta(ds.fieldByName(QStringLiteral("ID")).asInteger(),
                                          ds.fieldByName(QStringLiteral("NOME")).asString());
}

// The shown values come from the stored percentages, the batch grams and cost, and the factors of
// the calorie table; an empty QTA_PF counts 0, which leaves the price per kilogram and the
// calories empty.
void TfrmRicette::tabRicetteCalcFields(db::DataSet &ds)
{
    const auto get = [&](const QString &name) { return composition::valueOf(ds.fieldByName(name).value()); };
    const composition::Percentages perc{get(QStringLiteral("ZUCCHERI")), get(QStringLiteral("GRASSI")),
                                        get(QStringLiteral("PROTEINE")), get(QStringLiteral("LATTOSIO")),
                                        get(QStringLiteral("ALTRI_SOLIDI")), get(QStringLiteral("ACQUA"))};
    ricette::Nutrienti qta;
    for (int i = 0; i < ricette::NumNutrienti; ++i)
        qta[i] = get(QString::fromLatin1(ricette::CampiQta[i]));
    const ricette::ValoriVisualizzati v = ricette::CalcolaValoriVisualizzati(
        perc, qta, get(QStringLiteral("QTA_PF")).value_or(db::Decimal()), get(QStringLiteral("PREZZO_TOT")),
        ricette::LeggiFattoriCalorie(*dmGenerale->tabCalorie));
    const auto put = [&](const char *name, const QVariant &value) { ds.fieldByName(QString::fromLatin1(name)).setValue(value); };
    put("SLNG", composition::variantOf(v.totali.slng));
    put("SECCO", composition::variantOf(v.totali.secco));
    put("TOTALE", composition::variantOf(v.totali.totale));
    put("SLNG_QTA", composition::variantOf(v.slngQta));
    put("SECCO_QTA", composition::variantOf(v.seccoQta));
    put("PREZZO_KG", composition::variantOf(v.prezzoKg));
    // Calories are integer fields: an empty value becomes a null variant.
    put("CALORIE", v.calorie ? QVariant(qlonglong(*v.calorie)) : QVariant());
    put("CALORIE_ETTO", v.calorieEtto ? QVariant(qlonglong(*v.calorieEtto)) : QVariant());
}

// --- the rows' rules ------------------------------------------------------------------------------------

ricette::Componente TfrmRicette::componenteRiga(const db::DataSet &ds) const
{
    // The component's values as the row holds them, copied in by tabSottoarticoliART_ID_INGRChange
    // or read by RigheSQL; nothing is read from the database here.
    ricette::Componente c;
    for (int i = 0; i < ricette::NumNutrienti; ++i)
        c.composizione[i] = composition::valueOf(ds.fieldByName(QString::fromLatin1(ricette::CampiNutrienti[i])).value());
    c.prezzo = composition::valueOf(ds.fieldByName(QStringLiteral("PREZZO")).value());
    c.percScarto = composition::valueOf(ds.fieldByName(QStringLiteral("PERC_SCARTO")).value());
    return c;
}

ricette::RigaInModifica TfrmRicette::rigaInModifica() const
{
    // Describes the row in edit for ricette::CalcolaQtaPF: the component to leave out of the
    // stored sums, and the row's current quantity, Extra flag and component values to add.
    ricette::RigaInModifica r;
    const db::Field &componente = tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR"));
    // The stored row is the one left out of the sums: a component changed in the row still has its
    // stored quantity under the old one.
    const QVariant escluso = tabSottoarticoli->state() == db::DataSetState::Edit ? componente.oldValue() : componente.value();
    // For example a stored row of 500 g of one component changed in edit to 300 g of another: the
    // sums leave out the stored 500 g, still under the old component, and add the 300 g, so
    // neither quantity is counted twice.
    r.componente = escluso.toLongLong();
    r.quantita = tabSottoarticoli->fieldByName(QStringLiteral("QUANTITA")).asDecimal();
    r.extra = tabSottoarticoli->fieldByName(QStringLiteral("NO_PESO")).asInteger() == 1;
    r.valori = componenteRiga(*tabSottoarticoli);
    return r;
}

// Appends a row unless the window is locked, the rows are closed, or a new row with nothing typed
// is already pending.
void TfrmRicette::appendRiga()
{
    if (bloccata_ || !tabSottoarticoli->active())
        return;
    if (tabSottoarticoli->state() == db::DataSetState::Insert && !tabSottoarticoli->modified())
        return;   // one empty new row at a time
    tabSottoarticoli->append();
}

// A recipe in edit is posted first, so its checks run and its ID is stored; a refused post throws
// out of here and stops the insert, as does an empty list.
void TfrmRicette::tabSottoarticoliBeforeInsert(db::DataSet &)
{
    if (bloccata_ || !tabRicette->active())
        db::abort();
    // The recipe exists, with its checks passed, before it gets components.
    if (tabRicette->isEditing())
        tabRicette->post();
    if (tabRicette->isEmpty())
        db::abort();
    // The rows must be those of the recipe just posted.
    CambioRicetta();
}

void TfrmRicette::tabSottoarticoliNewRecord(db::DataSet &ds)
{
    // The defaults are no change of quantity: nothing to recompute yet.
    nuovaRiga_ = true;
    // The guard clears the flag however the defaults end, a throw included.
    auto done = qScopeGuard([this] { nuovaRiga_ = false; });
    // Defaults: the recipe's ID, the next PROGR, multiplier 0.001, unloaded quantity 0, not Extra.
    const qint64 id = currentId();
    ds.fieldByName(QStringLiteral("ART_ID_BASE")).setValue(id);
    // Read from the stored rows: with stored PROGR values up to 3 the new row gets 4, and a recipe
    // without rows gets 1.
    const qint64 progr =
        db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COALESCE (MAX (progr), 0) FROM sottoarticoli WHERE art_id_base = ?"),
                        {id})
            .toLongLong();
    ds.fieldByName(QStringLiteral("PROGR")).setValue(progr + 1);
    // With MOLT 0.001 the unloaded quantity QUANTITA x MOLT of a 2,500 row is 2.5.
    ds.fieldByName(QStringLiteral("MOLT")).setValue(QVariant::fromValue(*db::Decimal::parse(QStringLiteral("0.001"))));
    ds.fieldByName(QStringLiteral("QTA_SCARICO")).setValue(0);
    ds.fieldByName(QStringLiteral("NO_PESO")).setValue(0);
}

void TfrmRicette::tabSottoarticoliRigaVuota()
{
    // Runs on updateRecord, before the row is posted; a row that has a component posts normally.
    if (!tabSottoarticoli->isEditing())
        return;
    const db::Field &componente = tabSottoarticoli->fieldByName(QStringLiteral("ART_ID_INGR"));
    if (!componente.isNull() && componente.asInteger() != 0)
        return;
    // A new row is simply dropped; a stored one is deleted. Either way the post ends here, quietly,
    // so that Save goes on with the rest.
    if (tabSottoarticoli->state() == db::DataSetState::Insert)
        tabSottoarticoli->cancel();
    else
        tabSottoarticoli->remove();
}

// After a row is stored, the totals are recomputed from the stored rows, the user is offered to
// mark its component preferred, and the rows are re-read on the next turn of the event loop.
void TfrmRicette::tabSottoarticoliAfterPost(db::DataSet &ds)
{
    CalcolaQtaPF();
    const qint64 componente = ds.fieldByName(QStringLiteral("ART_ID_INGR")).asInteger();
    const QString nome = ds.fieldByName(QStringLiteral("ART_ID_INGR_DESC")).asString();
    const QVariant preferito =
        db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT preferito FROM articoli WHERE id = ?"), {componente});
    // A null flag, when no article has that ID, asks nothing; only a flag of 0 does.
    if (!preferito.isNull() && preferito.toLongLong() == 0 &&
        ui::prompter().ask(QStringLiteral("Inserisco l'ingrediente ") + nome + QStringLiteral(" tra quelli preferiti?"),
                           QStringLiteral("Ingrediente preferito"), ui::Icon::Information, true)) {
        // Written through the data module's ta1 transaction, like the other direct updates of this
        // window.
        db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET preferito = 1 WHERE id = ?"), {componente});
        // A recipe that is its own component is in edit with the flag it had: it takes the new one,
        // or its post would write the old one back.
        if (componente == currentId() && tabRicette->isEditing())
            tabRicette->fieldByName(QStringLiteral("PREFERITO")).setValue(1);
    }
    pnlFiltro->refreshPreferitiCaption();
    ricalcolaRighe();
}

// A deleted row leaves the stored totals, which are recomputed, and counts as a pending change.
void TfrmRicette::tabSottoarticoliAfterDelete(db::DataSet &ds)
{
    CalcolaQtaPF();
    dmGenerale->AfterChange(&ds);
    ricalcolaRighe();
}

void TfrmRicette::tabSottoarticoliAfterCancel(db::DataSet &)
{
    // The totals were computed with the row as it was typed; without it they are those of the
    // stored rows again, as Save will store them.
    if (totaliConRiga_)
        CalcolaQtaPF();
}

// The refusal for a component that already has a row in this recipe.
QString TfrmRicette::ComponentePresente(const QString &nome)
{
    return QStringLiteral("L'ingrediente \"%1\" è già presente in questa ricetta! Modificare la quantità nella sua riga.")
        .arg(nome);
}

// Looks for the component among the stored rows of this row's recipe; when found it shows the
// refusal and returns true. Component 0, and in edit the row's own stored component, are no
// duplicates. A component whose name is null still counts, by the COALESCE: only the absence of a
// row gives null.
bool TfrmRicette::componentePresente(const db::DataSet &ds, qint64 componente) const
{
    if (componente == 0)
        return false;
    // The row's own stored component is no second one.
    const QVariant proprio = ds.fieldByName(QStringLiteral("ART_ID_INGR")).oldValue();
    if (ds.state() == db::DataSetState::Edit && !proprio.isNull() && proprio.toLongLong() == componente)
        return false;
    const QVariant nome = db::selectValue(
        ds.transaction(),
        QStringLiteral("SELECT COALESCE (a.nome, '') FROM sottoarticoli s JOIN articoli a ON a.id = s.art_id_ingr"
                       " WHERE s.art_id_base = ? AND s.art_id_ingr = ?"),
        {ds.fieldByName(QStringLiteral("ART_ID_BASE")).asInteger(), componente});
    if (nome.isNull())
        return false;
    ui::prompter().info(ComponentePresente(nome.toString()));
    return true;
}

// A duplicate chosen in the lookup is refused by aborting the field's assignment.
void TfrmRicette::tabSottoarticoliART_ID_INGRValidate(db::Field &f)
{
    if (!f.isNull() && componentePresente(f.dataSet(), f.asInteger()))
        db::abort();
}

void TfrmRicette::tabSottoarticoliBeforePost(db::DataSet &ds)
{
    // Chosen in the lookup it was refused already; another desktop may have added it since.
    const db::Field &componente = ds.fieldByName(QStringLiteral("ART_ID_INGR"));
    if (!componente.isNull() && componentePresente(ds, componente.asInteger()))
        db::abort();
}

// The row's fields against the recipe's QTA_PF and QTA_NV of the moment, an empty one counting 0;
// with a batch of 0 CalcolaRiga gives a share of 100.
void TfrmRicette::tabSottoarticoliCalcFields(db::DataSet &ds)
{
    const ricette::CampiRiga r = ricette::CalcolaRiga(
        ds.fieldByName(QStringLiteral("QUANTITA")).asDecimal(), ds.fieldByName(QStringLiteral("NO_PESO")).asInteger() == 1,
        componenteRiga(ds), valueOf(tabRicette, QStringLiteral("QTA_PF")).value_or(db::Decimal()),
        valueOf(tabRicette, QStringLiteral("QTA_NV")).value_or(db::Decimal()));
    const auto put = [&](const QString &name, const Valore &v) { ds.fieldByName(name).setValue(composition::variantOf(v)); };
    put(QStringLiteral("SLNG"), r.totali.slng);
    put(QStringLiteral("SECCO"), r.totali.secco);
    put(QStringLiteral("TOTALE"), r.totali.totale);
    for (int i = 0; i < ricette::NumNutrienti; ++i)
        put(QString::fromLatin1(ricette::CampiQta[i]), r.qta[i]);
    put(QStringLiteral("SLNG_QTA"), r.slngQta);
    put(QStringLiteral("SECCO_QTA"), r.seccoQta);
    put(QStringLiteral("TOTALE_QTA"), r.totaleQta);
    put(QStringLiteral("PERC"), r.perc);
    put(QStringLiteral("PERC_NV"), r.percNv);
}

// Keeps QTA_SCARICO at QUANTITA x MOLT rounded to 3 places, writing only when the stored value
// differs at 3 places: 1,250 x 0.001 writes 1.25. A MOLT change stops there; QUANTITA and NO_PESO
// go on to the totals. Nothing runs while a new row takes its defaults.
void TfrmRicette::tabSottoarticoliQuantitaChange(db::Field &f)
{
    if (nuovaRiga_)
        return;
    db::DataSet &ds = f.dataSet();
    const db::Decimal scarico = ricette::QtaScarico(ds.fieldByName(QStringLiteral("QUANTITA")).asDecimal(),
                                                    ds.fieldByName(QStringLiteral("MOLT")).asDecimal());
    db::Field &qtaScarico = ds.fieldByName(QStringLiteral("QTA_SCARICO"));
    if (qtaScarico.isNull() || qtaScarico.asDecimal().round(3) != scarico)
        qtaScarico.setValue(QVariant::fromValue(scarico));
    if (f.name() == QLatin1String("MOLT"))
        return;
    // The recipe's totals with this row as it is now; every row's shares follow them.
    ricalcolaConRiga();
}

// Recomputes the recipe with the row as it stands, which sets totaliConRiga_, so a later cancel
// brings the stored totals back.
void TfrmRicette::ricalcolaConRiga()
{
    const ricette::RigaInModifica riga = rigaInModifica();
    CalcolaQtaPF(&riga);
}

// Writes each keystroke of the quantity cell into the row, so totals and shares follow the typing.
// Nothing happens while locked, for an editor not on the current cell, or in another column. The
// first write saves the cell's text before typing and whether the row was only browsed, for Esc.
void TfrmRicette::quantitaDigitata(QLineEdit *editor)
{
    QAbstractItemView *view = grdRighe->view();
    const QModelIndex index = view->currentIndex();
    if (bloccata_ || !index.isValid() || view->indexWidget(index) != editor ||
        grdRighe->currentField() != QLatin1String("QUANTITA"))
        return;
    const QString text = editor->text().trimmed();
    // An empty text writes an empty quantity; a text that does not parse writes nothing.
    const Valore valore = text.isEmpty() ? Valore() : db::Decimal::parse(text);
    if (!text.isEmpty() && !valore)
        return;   // not a number yet ("-" on the way to "-5"): the next keystroke decides
    // The same number as the row holds ("20," after "20"): nothing to write.
    if (tabSottoarticoli->isEditing() && tabSottoarticoli->recNo() == index.row() &&
        composition::valueOf(tabSottoarticoli->fieldByName(QStringLiteral("QUANTITA")).value()) == valore)
        return;
    if (!editor->property(ValoreIniziale).isValid()) {
        editor->setProperty(ValoreIniziale, index.data(Qt::EditRole).toString());
        editor->setProperty(RigaInBrowse, !tabSottoarticoli->isEditing());
    }
    // Writing the row refreshes the open editor with the row's value: what is being typed stays.
    const QString typed = editor->text();
    const int cursor = editor->cursorPosition();
    grdRighe->model()->setData(index, text, Qt::EditRole);
    if (editor->text() != typed) {
        editor->setText(typed);
        editor->setCursorPosition(cursor);
    }
}

// Clears the saved value at every close, and acts only on Esc (RevertModelCache) when typing had
// written to a row that is still being edited.
void TfrmRicette::editorChiuso(QWidget *editor, int hint)
{
    if (!editor)
        return;
    const QVariant iniziale = editor->property(ValoreIniziale);
    const bool rigaInBrowse = editor->property(RigaInBrowse).toBool();
    editor->setProperty(ValoreIniziale, QVariant());
    if (!iniziale.isValid() || hint != QAbstractItemDelegate::RevertModelCache || !tabSottoarticoli->isEditing())
        return;
    // Esc: what was typed goes, and the totals with it. A row that was only browsed before the
    // typing is left as it was; otherwise the cell gets its value back.
    ui::userAction([&] {
        if (rigaInBrowse && tabSottoarticoli->state() == db::DataSetState::Edit)
            tabSottoarticoli->cancel();
        else
            grdRighe->model()->setData(grdRighe->indexOf(tabSottoarticoli->recNo(), QStringLiteral("QUANTITA")),
                                       iniziale.toString(), Qt::EditRole);
    });
}

// The name lookup is limited to preferred articles while the main window's setting is on; a lookup
// that fails aborts.
void TfrmRicette::tabSottoarticoliART_ID_INGR_DESCValidate(db::Field &f)
{
    const QString filter = frmMain->UsaIngredientiPreferiti ? QStringLiteral("preferito = 1") : QString();
    if (!frmMain->CheckLookUpDesc(f, filter))
        db::abort();
}

// Copies the chosen component's values into the row in the order of the SELECT; a null or unknown
// component leaves the list empty, and QList::value past its end gives an invalid QVariant, so
// every field becomes null. Each field is written only when its number differs, so unchanged
// fields fire no change.
void TfrmRicette::tabSottoarticoliART_ID_INGRChange(db::Field &f)
{
    db::DataSet &ds = f.dataSet();
    QVariantList values;
    if (!f.isNull()) {
        db::Statement st(ds.transaction(),
                         QStringLiteral("SELECT a.zuccheri, a.grassi, a.proteine, a.lattosio, a.altri_solidi, a.acqua,"
                                        " a.prezzo, sm.perc_scarto FROM articoli a"
                                        " LEFT JOIN scarto_medio sm ON sm.art_id = a.id WHERE a.id = ?"));
        st.setParam(0, f.asInteger());
        auto rs = st.open();
        if (rs->next())
            for (int i = 0; i < 8; ++i)
                values << rs->value(i);
        rs->close();
    }
    int i = 0;
    for (const char *name : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI", "ACQUA", "PREZZO", "PERC_SCARTO"}) {
        db::Field &target = ds.fieldByName(QString::fromLatin1(name));
        const QVariant v = values.value(i++);
        if (composition::valueOf(target.value()) != composition::valueOf(v))
            target.setValue(v);
    }
    // A quantity typed before the component: the totals take the component's composition and price.
    if (!nuovaRiga_ && ds.isEditing() && !ds.fieldByName(QStringLiteral("QUANTITA")).isNull())
        ricalcolaConRiga();
}

// Runs the shared recomputation on the current recipe, then re-reads the certification values,
// which come from the posted rows, and refreshes the rows' shares. totaliConRiga_ becomes true
// with a typed row and false only with a call without one; nothing happens on an empty list.
void TfrmRicette::CalcolaQtaPF(const ricette::RigaInModifica *riga)
{
    if (!tabRicette->active() || tabRicette->isEmpty())
        return;
    if (riga)
        totaliConRiga_ = true;
    ricette::CalcolaQtaPF(*tabRicette, riga);
    if (!riga)
        totaliConRiga_ = false;
    rileggiCertificazione();
    aggiornaQuote();
}

// Recomputes every row's fields only when QTA_PF or QTA_NV differ from the ones they were last
// computed with: a batch going from 1,000 to 1,200 g redoes every share, while a change of cost
// alone does not.
void TfrmRicette::aggiornaQuote()
{
    if (!tabSottoarticoli->active() || tabSottoarticoli->isEmpty())
        return;
    const Valore pf = valueOf(tabRicette, QStringLiteral("QTA_PF"));
    const Valore nv = valueOf(tabRicette, QStringLiteral("QTA_NV"));
    if (pf == quotePf_ && nv == quoteNv_)
        return;
    quotePf_ = pf;
    quoteNv_ = nv;
    tabSottoarticoli->recalcFields();
}

// Schedules a single re-read of the rows for the next turn of the event loop, however many calls
// come first. It is dropped when the rows are then in edit or an editor is open; after the refresh
// the cursor returns to the same column of the current record.
void TfrmRicette::ricalcolaRighe()
{
    if (ricalcoloInAttesa_)
        return;
    ricalcoloInAttesa_ = true;
    QTimer::singleShot(0, this, [this] {
        ricalcoloInAttesa_ = false;
        if (!tabSottoarticoli->active() || tabSottoarticoli->isEditing() ||
            editorAperto())
            return;
        const QString campo = grdRighe->currentField();
        ui::userAction([this] { tabSottoarticoli->refresh(); });
        if (!campo.isEmpty() && tabSottoarticoli->recNo() >= 0)
            grdRighe->setCurrentCell(tabSottoarticoli->recNo(), campo);
    });
}

// First and Prior need a row before the current one, Next and Last one after it: with 3 rows at
// position 2 only First and Prior are enabled. Insert needs open rows and an unlocked window,
// Delete also at least one row.
void TfrmRicette::aggiornaNavRighe()
{
    const bool attivo = tabSottoarticoli->active();
    const int count = attivo ? tabSottoarticoli->recordCount() : 0;
    const int pos = attivo ? tabSottoarticoli->recNo() : -1;
    navRighe->button(ui::DBNavigator::First)->setEnabled(pos > 0);
    navRighe->button(ui::DBNavigator::Prior)->setEnabled(pos > 0);
    navRighe->button(ui::DBNavigator::Next)->setEnabled(pos >= 0 && pos < count - 1);
    navRighe->button(ui::DBNavigator::Last)->setEnabled(pos >= 0 && pos < count - 1);
    navRighe->button(ui::DBNavigator::Insert)->setEnabled(attivo && !bloccata_);
    navRighe->button(ui::DBNavigator::Delete)->setEnabled(attivo && !bloccata_ && count > 0);
}

// --- lock -------------------------------------------------------------------------------------------------

void TfrmRicette::Blocca()
{
    bloccata_ = true;
    applicaBlocco();
}

// Unlocks only when AskRecipePassword accepts.
void TfrmRicette::btnSbloccaClick()
{
    if (!AskRecipePassword())
        return;
    bloccata_ = false;
    applicaBlocco();
}

// Sets the lock on every editing control: the name field and its editor, the preferred box, the
// category (for a recipe being inserted only), the grid, the navigator and the normalise button,
// and shows the lock button that applies.
void TfrmRicette::applicaBlocco()
{
    const bool aperta = !bloccata_;
    tabRicette->fieldByName(QStringLiteral("NOME")).readOnly = bloccata_;
    editNOME->setReadOnly(bloccata_);
    cbPREFERITO->setEnabled(aperta);
    setCategoriaEditable(tabRicette->state() == db::DataSetState::Insert);
    grdRighe->setReadOnly(bloccata_);
    aggiornaNavRighe();
    btnNormalizza->setEnabled(aperta);
    btnSblocca->setVisible(bloccata_);
    btnBlocca->setVisible(aperta);
}

// --- normalisation ---------------------------------------------------------------------------------------

void TfrmRicette::btnNormalizzaClick()
{
    if (bloccata_ || currentId() == 0)
        return;
    const qint64 id = currentId();
    // The largest stored quantity and its component's name: the statement orders by quantity
    // descending, so the first record holds them, and a tie goes to the lower PROGR.
    db::DataSet &q = dmGenerale->Generica(
        QStringLiteral("SELECT s.quantita, a.nome FROM sottoarticoli s JOIN articoli a ON a.id = s.art_id_ingr"
                       " WHERE s.art_id_base = %1 ORDER BY s.quantita DESC, s.progr")
            .arg(id));
    const bool righe = !q.isEmpty();
    const db::Decimal qmax = righe ? q.fields()[0]->asDecimal() : db::Decimal();
    const QString nome = righe ? q.fields()[1]->asString() : QString();
    q.close();
    // Nothing to rescale (no rows, or no quantity above 0): no division by zero.
    if (!righe || qmax <= db::Decimal()) {
        ui::prompter().info(NienteDaNormalizzare);
        return;
    }
    // Already at 1,000 g: nothing to rescale.
    if (qmax == db::Decimal(1000)) {
        ui::prompter().info(QStringLiteral("La ricetta è già normalizzata a 1.000 g. di ") + nome);
        return;
    }
    // Pending changes are settled first, since the rescaling works on the stored rows and ends
    // with a Save.
    if (!frmMain->CanClose())
        return;
    if (!ui::prompter().ask(QStringLiteral("Normalizzo la ricetta a 1.000 g. di ") + nome + QStringLiteral("?"),
                            QStringLiteral("Normalizzazione ricetta"), ui::Icon::Question, true))
        return;

    // Every quantity rescaled to whole grams, then the unloaded quantities follow.
    {
        // Each new quantity comes from the stored one: with qmax 800, a 200 g row becomes 200 x
        // 1000 / 800 = 250 g, and 333 g gives 416.25, rounded to 416; an empty quantity counts 0.
        db::Statement rows(dmGenerale->ta1,
                           QStringLiteral("SELECT art_id_ingr, quantita FROM sottoarticoli WHERE art_id_base = ?"));
        rows.setParam(0, id);
        QList<QPair<qint64, db::Decimal>> nuove;
        auto rs = rows.open();
        while (rs->next())
            nuove << qMakePair(rs->value(0).toLongLong(),
                               ricette::QuantitaNormalizzata(composition::valueOf(rs->value(1)).value_or(db::Decimal()), qmax));
        rs->close();
        // The updates run after the read is closed, each row by its recipe and component.
        db::Statement update(dmGenerale->ta1, QStringLiteral("UPDATE sottoarticoli SET quantita = ?"
                                                             " WHERE art_id_base = ? AND art_id_ingr = ?"));
        for (const auto &[componente, quantita] : nuove) {
            update.setParam(0, QVariant::fromValue(quantita));
            update.setParam(1, id);
            update.setParam(2, componente);
            update.execute();
        }
    }
    // The unloaded quantities of every row of the recipe are recomputed in SQL from the new
    // quantities.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE sottoarticoli SET qta_scarico = quantita * molt WHERE art_id_base = ?"),
             {id});
    // The updates are changes of their own, whatever the totals do.
    dmGenerale->AfterChange(tabSottoarticoli);
    CalcolaQtaPF();
    // sbCommitClick tells whether the Save succeeded; the rows are re-read either way.
    const bool salvata = frmMain->sbCommitClick();
    tabSottoarticoli->refresh();
    // A Save that failed has said why (a lock held by another desktop, a duplicate name): the
    // normalisation stays pending for Save or Cancel, and nothing announces it as done.
    if (salvata)
        ui::prompter().info(QStringLiteral("Ricetta normalizzata!"));
}

// --- printing ------------------------------------------------------------------------------------------------

void TfrmRicette::Stampa()
{
    // A preview of one landscape A4 page with 12.5 mm side and 15 mm top and bottom margins. The
    // produced quantities and costs panels stay hidden while the preview is open, and the guard
    // shows them again when Stampa returns.
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Landscape, QMarginsF(12.5, 15, 12.5, 15),
                                      QPageLayout::Millimeter));
    printer.setFullPage(true);
    printer.setDocName(windowTitle());
    // The sheet leaves out what was produced and what it costs; the window shows them again after.
    pnlProdotte->hide();
    pnlCosti->hide();
    auto restore = qScopeGuard([this] {
        pnlProdotte->show();
        pnlCosti->show();
    });
    // The layout is activated at once, so the other panels take the hidden panels' space before
    // anything is painted.
    if (QLayout *l = layout())
        l->activate();
    QPrintPreviewDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    dialog.resize(1000, 680);
    // Each paint request of the preview draws the sheet again.
    connect(&dialog, &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) { StampaFoglio(*p); });
    ui::prompter().exec(&dialog);
}

// Draws the sheet: the print date and the page number in the footer, then the window scaled into
// the margins. Returns the number of pages drawn: 0 when the painter cannot start on the printer,
// 1 otherwise.
int TfrmRicette::StampaFoglio(QPrinter &printer)
{
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    const double dpi = printer.resolution();
    // Millimetres to device pixels: at 1,200 dpi, 10 mm are 10 x 1200 / 25.4 = 472.4 pixels.
    const auto mm = [dpi](double v) { return v * dpi / 25.4; };
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const QMarginsF margins = printer.pageLayout().margins(QPageLayout::Millimeter);
    const QRectF area(mm(margins.left()), mm(margins.top()), paper.width() - mm(margins.left() + margins.right()),
                      paper.height() - mm(margins.top() + margins.bottom()));

    // Page footer, as on the program's other reports.
    QFont footer(QStringLiteral("DejaVu Sans"));
    footer.setPointSizeF(8);
    p.setFont(footer);
    // The footer line is 5 mm tall and ends 7 mm above the paper's bottom edge, inside the 15 mm
    // margin.
    const double footerY = paper.height() - mm(7);
    p.drawText(QRectF(area.left(), footerY - mm(5), area.width(), mm(5)), Qt::AlignLeft | Qt::AlignBottom,
               QStringLiteral("Stampato il ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    p.drawText(QRectF(area.left(), footerY - mm(5), area.width(), mm(5)), Qt::AlignRight | Qt::AlignBottom,
               QStringLiteral("Pag. 1/1"));

    // The window, scaled to the page.
    const QSize size = this->size();
    // The smaller of the two ratios, so the whole window fits and keeps its proportions: an area
    // 3,000 px wide and 2,000 high for a window of 1,000 by 800 gives min(3, 2.5) = 2.5.
    const double scale = std::min(area.width() / size.width(), area.height() / size.height());
    // Painted into a picture first: a widget painted straight onto a printer becomes one bitmap, a
    // picture keeps the text and lines as they are.
    QPicture foglio;
    {
        QPainter pp(&foglio);
        render(&pp, QPoint(), QRegion(), QWidget::DrawChildren);
    }
    // A picture plays itself back at the resolution of the device it is drawn on: its own
    // resolution is taken out of the scale.
    const double dpiFoglio = foglio.logicalDpiX();
    const double dpiStampante = printer.logicalDpiX();
    // For a picture at 96 dpi and a printer at 1,200, the scale is multiplied by 0.08; without a
    // resolution on either side it stays as it is.
    const double resa = dpiFoglio > 0 && dpiStampante > 0 ? dpiFoglio / dpiStampante : 1.0;
    p.save();
    p.translate(area.left(), area.top());
    p.scale(scale * resa, scale * resa);
    p.drawPicture(0, 0, foglio);
    p.restore();
    p.end();
    return 1;
}
