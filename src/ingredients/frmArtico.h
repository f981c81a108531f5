#pragma once
// The ingredient card ("Inserimento ingredienti"): one ingredient of the filtered list with its
// data, its stock totals and its composition, and below them the history of its loads and uses
// with the running stock balance. New, save, cancel, delete and moving come from the main window's
// navigator; Grid opens the ingredient table on the same ingredient.
#include "app/frmMDIChild.h"
#include "db/Decimal.h"

#include <vector>

#include <QHash>
#include <QStringList>

class QCheckBox;
class QGroupBox;
class QToolButton;
class TFiltroCategoria;

namespace db {
class DataSet;
class Field;
class Transaction;
}
namespace ui {
class DataGrid;
class DBCheckBox;
class DBEdit;
class DBLookupCombo;
}

class TfrmArtico : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmArtico();
    ~TfrmArtico() override;

    // --- statements ------------------------------------------------------------------------------
    // The ingredient list: lines replaced by the category and the preferred filter.
    static constexpr int LineCategoria = 5;
    static constexpr int LinePreferiti = 6;
    static QStringList ArticoliSQL();
    static QString CategoriaLine(const QString &code);
    static QString PreferitiLine(bool onlyPreferred);

    // The history of one ingredient (parameter ID), in stock order: lines replaced by "Mostra date
    // utilizzo" (the usage-date columns and the join that computes them) and by "Giacenza < 0".
    static constexpr int LineDateColonne = 2;
    static constexpr int LineDateJoin = 4;
    static constexpr int LineNegativi = 3;
    static QStringList StoricoSQL();
    // The descriptions the history's reference is made of, read once per history read: document
    // types, kinds of use, suppliers and article names by code.
    struct DescrizioniStorico {
        QHash<QString, QString> tipiDoc, altriUsi, fornitori, articoli;
    };
    static DescrizioniStorico LeggiDescrizioniStorico(db::Transaction &tr);
    // "Riferimento" of a history row, at most 60 characters: for a load the document type, its
    // number and the supplier (empty when the type or the supplier is missing); for a production
    // run its kilograms and the recipe; for an other use the kind of use.
    static QString Riferimento(const DescrizioniStorico &d, const QString &genere, const QVariant &tipo,
                               const QVariant &numero, const QVariant &anagrId, const QVariant &qtaPf,
                               const QVariant &artIdBase, const QVariant &tipoUso);
    static QString DateColonneLine(bool on);
    static QString DateJoinLine(bool on);
    static QString NegativiLine(bool on);

    // --- the main window's contract --------------------------------------------------------------
    void FormActivate() override;
    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // --- handlers ----------------------------------------------------------------------------------
    void FiltroCategoriaChange(const QString &code);
    void FiltroPreferitiChange(bool on);
    void tabArticoliNewRecord(db::DataSet &ds);
    void tabArticoliBeforePost(db::DataSet &ds);
    void tabArticoliAfterPost(db::DataSet &ds);
    void tabArticoliBeforeDelete(db::DataSet &ds);
    // A solid (sugars, fats, proteins, lactose, other solids) changed: totals, then water.
    void tabArticoliSolidoChange(db::Field &f);
    // Water typed: the totals only.
    void tabArticoliACQUAChange(db::Field &f);
    // The search of ingredients (F3 in the name, or the search button).
    void Cerca();
    // Grid: the ingredient table on the current ingredient.
    void ApriTabella();
    // Re-reads the history when the current ingredient is not the one shown (always when forced),
    // and moves to its last row.
    void CaricaStorico(bool force = false);
    void cbNegativiClick();
    void cbDateUtilizzoClick();
    void grdStoricoDblClick();

    // --- widgets -----------------------------------------------------------------------------------
    TFiltroCategoria *pnlFiltro = nullptr;
    QGroupBox *pnlDati = nullptr;
    ui::DBLookupCombo *cmbCATEGORIA = nullptr;
    ui::DBEdit *editNOME = nullptr;
    QToolButton *btnCerca = nullptr;
    ui::DBLookupCombo *cmbUM = nullptr;
    ui::DBLookupCombo *cmbCAT_STATO = nullptr;
    ui::DBCheckBox *cbPREFERITO = nullptr;
    ui::DBEdit *editPREZZO = nullptr;
    QGroupBox *pnlMagazzino = nullptr;
    ui::DBEdit *editCARICO = nullptr;
    ui::DBEdit *editSCARICO = nullptr;
    ui::DBEdit *editSALDO = nullptr;
    QGroupBox *pnlTitolazione = nullptr;
    ui::DBEdit *editZUCCHERI = nullptr;
    ui::DBEdit *editGRASSI = nullptr;
    QGroupBox *pnlSLNG = nullptr;
    ui::DBEdit *editPROTEINE = nullptr;
    ui::DBEdit *editLATTOSIO = nullptr;
    ui::DBEdit *editSLNG = nullptr;
    ui::DBEdit *editALTRI_SOLIDI = nullptr;
    ui::DBEdit *editSECCO = nullptr;
    ui::DBEdit *editACQUA = nullptr;
    ui::DBEdit *editTOTALE = nullptr;
    ui::DataGrid *grdStorico = nullptr;
    QCheckBox *cbNegativi = nullptr;
    QCheckBox *cbDateUtilizzo = nullptr;

    // The ingredients that pass the filters (the main dataset) and the history of the current one.
    db::DataSet *tabArticoli = nullptr;
    db::DataSet *qStorico = nullptr;

private:
    void buildWidgets();
    void setCategoriaEditable(bool editable);
    qint64 currentId() const;

    qint64 storicoId_ = -1;   // the ingredient whose history is shown
    DescrizioniStorico descrizioni_;   // read before each history read
    std::vector<db::Decimal> saldi_;   // the running balance of the history's records read so far
    // The running balance after the current history record (key and quantity at those field
    // indexes): the one of the record before plus its own load or use.
    db::Decimal SaldoProgressivo(db::DataSet &ds, int chiave, int quantita);
};
