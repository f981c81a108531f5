#pragma once
// The recipe window ("Gestione ricette"): one recipe of the filtered list with its category and
// name, its components in grams, and around them the balance of the mix against the category's
// ranges, the certification values against the category's parameters, the quantities produced so
// far, the calories and the cost. Recipes can be changed only after the recipe password has been
// given; "Normalizza" rescales a recipe to 1,000 g of its main liquid. New, save, cancel, delete and
// moving through the recipes come from the main window's navigator; the component rows have their
// own navigator. Grid opens the recipe table on the same recipe; Print previews the recipe sheet.
#include "app/frmMDIChild.h"
#include "recipes/CalcoliRicetta.h"

#include <QStringList>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPrinter;
class QPushButton;
class QTimer;
class QToolButton;
class TFiltroCategoria;

namespace db {
class DataSet;
class Field;
}
namespace ui {
class DataGrid;
class DBCheckBox;
class DBEdit;
class DBLookupCombo;
class DBNavigator;
}

// A read-only box showing one field of a dataset in a format, with an optional colour rule; it follows
// the dataset's current record.
class TValoreRicetta;

class TfrmRicette : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmRicette();
    ~TfrmRicette() override;

    // --- statements ------------------------------------------------------------------------------
    // The recipe list with the sums over its rows: the line replaced by the category filter.
    static constexpr int LineCategoria = 22;
    static QStringList RicetteSQL();
    static QString CategoriaLine(const QString &code);
    // The component rows of one recipe (parameter ID), in position order, with their components'
    // composition, price and average waste.
    static QStringList RigheSQL();

    // --- the main window's contract --------------------------------------------------------------
    void FormActivate() override;
    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // --- lock and normalisation ------------------------------------------------------------------
    bool bloccata() const { return bloccata_; }
    // No change of recipes or rows, no normalisation; the unlock button shows.
    void Blocca();
    // The recipe password; when given, recipes can be changed again.
    void btnSbloccaClick();
    // Rescales the recipe so that its largest component weighs 1,000 g, then saves.
    void btnNormalizzaClick();

    // --- handlers --------------------------------------------------------------------------------
    void FiltroCategoriaChange(const QString &code);
    // The rows, the category's parameters and the certification values follow the current recipe
    // (each re-read only when it belongs to another recipe or category).
    void CambioRicetta();
    // The recipe search (F3 in the name, or the search button).
    void Cerca();
    // Grid: the recipe table on the current recipe.
    void ApriTabella();
    // Print: the preview of the recipe sheet (this window without quantities produced and costs).
    void Stampa();
    // Paints the recipe sheet on a printer (what the preview shows); the number of pages.
    int StampaFoglio(QPrinter &printer);

    void tabRicetteBeforeInsert(db::DataSet &ds);
    void tabRicetteNewRecord(db::DataSet &ds);
    void tabRicetteBeforePost(db::DataSet &ds);
    void tabRicetteAfterPost(db::DataSet &ds);
    void tabRicetteBeforeDelete(db::DataSet &ds);
    void tabRicetteCalcFields(db::DataSet &ds);

    void tabSottoarticoliBeforeInsert(db::DataSet &ds);
    void tabSottoarticoliNewRecord(db::DataSet &ds);
    // A component the recipe already has is refused, in the lookup and again before the post.
    void tabSottoarticoliBeforePost(db::DataSet &ds);
    // A row that is posted without a component is dropped (a new one) or deleted (a stored one).
    void tabSottoarticoliRigaVuota();
    void tabSottoarticoliAfterPost(db::DataSet &ds);
    void tabSottoarticoliAfterDelete(db::DataSet &ds);
    // A row dropped or cancelled after its typing moved the totals: they go back to the stored rows.
    void tabSottoarticoliAfterCancel(db::DataSet &ds);
    void tabSottoarticoliCalcFields(db::DataSet &ds);
    // QUANTITA, NO_PESO or MOLT changed: the unloaded quantity, and for the first two the totals of the
    // recipe with this row in edit.
    void tabSottoarticoliQuantitaChange(db::Field &f);
    // The component's name typed: resolved through the lookup list of articles.
    void tabSottoarticoliART_ID_INGR_DESCValidate(db::Field &f);
    // A component chosen that another row of the recipe already has: refused with
    // ComponentePresente, the row keeps its component.
    void tabSottoarticoliART_ID_INGRValidate(db::Field &f);
    static QString ComponentePresente(const QString &nome);
    // Another component chosen: its composition, price and waste come into the row, and the totals
    // follow when the row has a quantity.
    void tabSottoarticoliART_ID_INGRChange(db::Field &f);

    // Recomputes the recipe's totals (with the row in edit, or none) and re-reads the certification
    // values.
    void CalcolaQtaPF(const ricette::RigaInModifica *riga = nullptr);

    // The unpriced indicator: blinks while the recipe has components without price.
    bool indicatoreLampeggia() const;

    // --- widgets ---------------------------------------------------------------------------------
    TFiltroCategoria *pnlFiltro = nullptr;
    QGroupBox *pnlDati = nullptr;
    ui::DBLookupCombo *cmbCATEGORIA = nullptr;
    ui::DBEdit *editNOME = nullptr;
    QToolButton *btnCerca = nullptr;
    ui::DBCheckBox *cbPREFERITO = nullptr;
    QPushButton *btnNormalizza = nullptr;
    QToolButton *btnSblocca = nullptr;
    QToolButton *btnBlocca = nullptr;
    QGroupBox *pnlProdotte = nullptr;
    QGroupBox *pnlIngredienti = nullptr;
    ui::DataGrid *grdRighe = nullptr;
    ui::DBNavigator *navRighe = nullptr;
    QGroupBox *pnlCertificazione = nullptr;
    QGroupBox *pnlBilanciamento = nullptr;
    QGroupBox *pnlCalorie = nullptr;
    QGroupBox *pnlCosti = nullptr;
    QLabel *lblNoPrezzo = nullptr;   // the blinking unpriced indicator
    QTimer *tmrNoPrezzo = nullptr;
    // The boxes of values by name: the recipe's fields ("QTA_PF", "ZUCCHERI", "ZUCCHERI_QTA",
    // "PROD_LITRI", "CALORIE_ETTO", "PREZZO_TOT", ...), the certification values ("CERT_SLNG", ...),
    // the certification parameters ("PAR_SLNG", ...) and the balancing ranges ("MIN_ZUCCHERI", ...).
    QLineEdit *valore(const QString &name) const;
    // The colour a value box shows (nullopt: neutral).
    std::optional<QColor> colore(const QString &name) const;

    // The recipes of the filtered list (the main dataset), the rows of the current one, the
    // parameters of its category and its certification values.
    db::DataSet *tabRicette = nullptr;
    db::DataSet *tabSottoarticoli = nullptr;
    db::DataSet *qParCat = nullptr;
    db::DataSet *qParBil = nullptr;
    db::DataSet *qCertificazione = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildWidgets();
    void buildBilanciamento();
    void buildCertificazione();
    void setCategoriaEditable(bool editable);
    void applicaBlocco();
    qint64 currentId() const;
    // A cell of the rows grid is being edited.
    bool editorAperto() const;
    // The component rows re-read (with the recipe's new totals) once the current event is over,
    // when no row is being edited.
    void ricalcolaRighe();
    // Every row's shares follow the recipe's batch weight and certification quantity whenever
    // they change, the row being edited included.
    void aggiornaQuote();
    // The totals with the row being edited as it is now.
    void ricalcolaConRiga();
    // "Q.tà uso" typed in its cell: each keystroke that leaves a number (or nothing) is written into
    // the row at once, so the totals and shares follow; Esc puts back the value the cell had.
    void quantitaDigitata(QLineEdit *editor);
    void editorChiuso(QWidget *editor, int hint);
    bool componentePresente(const db::DataSet &ds, qint64 componente) const;
    void aggiornaIndicatore();
    // The rows' navigator: moves where there is somewhere to go, new and delete while unlocked.
    void aggiornaNavRighe();
    void rileggiCertificazione();
    void aggiornaValori(const QString &prefix = QString());
    ricette::RigaInModifica rigaInModifica() const;
    ricette::Componente componenteRiga(const db::DataSet &ds) const;
    void appendRiga();

    bool bloccata_ = true;
    bool ricalcoloInAttesa_ = false;
    bool totaliConRiga_ = false;   // the recipe's totals hold a row that is not stored as shown
    std::optional<db::Decimal> quotePf_, quoteNv_; // the totals the rows' shares were computed with
    bool nuovaRiga_ = false;
    qint64 righeId_ = -1;          // the recipe whose rows are shown
    QString parametriCat_;         // the category whose parameters are shown
    bool parametriLetti_ = false;
    qint64 certId_ = -1;           // the recipe whose certification values are shown
    QList<TValoreRicetta *> valori_;
};
