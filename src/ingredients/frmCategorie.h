#pragma once
// The categories of ingredients, recipes and ingredient states ("Categorie ingredienti / ricette"):
// the categories of one type in a grid; for a recipe category its certification minimums and its
// balancing ranges, for a state category the ingredient states it allows.
//
// Two modes, chosen when the window is created by the main window's CategorieAdmin:
// - administration: every type, categories and parameters editable;
// - balancing parameters: recipe categories only, and only the balancing ranges can be changed.
// Changes to categories, parameters and allowed states stay pending until the main window's Save or
// Cancel.
#include "app/frmMDIChild.h"

#include <QList>

class QComboBox;
class QDoubleSpinBox;
class QGroupBox;
class QPushButton;

namespace db {
class DataSet;
class Field;
}
namespace ui {
class DataGrid;
class DBEdit;
}

class TfrmCategorie : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmCategorie();
    ~TfrmCategorie() override;

    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // The type filter: the chosen TIPI_CAT value, empty when none is chosen.
    QString FiltroTipo() const { return filtroTipo_; }
    // The type a new category takes: the chosen one, or with none chosen the type the window's mode
    // opens on ("I" in administration, "R" for the balancing parameters). Never empty.
    QString TipoInVigore() const;
    // The user chose another type: refused while changes are pending (the filter goes back),
    // otherwise the boxes of the type are shown and the list is read again for it.
    void cbTipoChange();
    // "<<": the state selected among the available ones becomes allowed for the current category.
    void btnAggiungiClick();
    // "X": the state selected among the allowed ones is no longer allowed.
    void btnRimuoviClick();

    // The mode the window was created in.
    const bool Admin;

    db::DataSet *qTipiCat = nullptr;         // the values of domain TIPI_CAT
    db::DataSet *tabCategorie = nullptr;     // the categories of the chosen type (main dataset)
    db::DataSet *tabParametriCat = nullptr;  // certification minimums of the current category
    db::DataSet *tabParametriBil = nullptr;  // balancing ranges of the current category
    db::DataSet *tabStatiCat = nullptr;      // states allowed for the current category
    db::DataSet *qStatiDisp = nullptr;       // states of STATI_ING not yet allowed for it

    QGroupBox *pnlFiltro = nullptr;
    QComboBox *cbTipo = nullptr;
    ui::DataGrid *grdCategorie = nullptr;
    QGroupBox *pnlCertificazione = nullptr;
    QList<ui::DBEdit *> editCertificazione;  // LATTE_DERIVATI, TUORLO, SLNG, GRASSI_LATTE, FRUTTA
    QGroupBox *pnlBilanciamento = nullptr;
    // The twelve balancing cells by column name (MIN_ZUCCHERI ... MAX_SECCO) and the two derived
    // S.L.N.G. cells (MIN_SLNG, MAX_SLNG), read-only.
    QDoubleSpinBox *spin(const QString &column) const;
    QGroupBox *pnlStati = nullptr;
    ui::DataGrid *grdStatiCat = nullptr;
    ui::DataGrid *grdStatiDisp = nullptr;
    QPushButton *btnAggiungi = nullptr;
    QPushButton *btnRimuovi = nullptr;

private:
    void buildFiltro();
    void buildCertificazione();
    void buildBilanciamento();
    void buildStati();
    void reloadTipi();
    // Dataset events.
    void tabCategorieNewRecord(db::DataSet &ds);
    void tabParametriBeforeInsert(db::DataSet &ds);
    void tabParametriNewRecord(db::DataSet &ds);
    void tabParametriBilCalcFields(db::DataSet &ds);
    // The balancing cells show the current row; a changed cell goes into the row at once.
    void showBilanciamento();
    void bilanciamentoChanged(QDoubleSpinBox *cell);
    // The list of allowed states changed by "<<" or "X": the change is pending (Save and Cancel),
    // and both lists of states are read again.
    void statiChanged();

    QString filtroTipo_;
    QList<QDoubleSpinBox *> spins_;
    bool showing_ = false;
    // The derived S.L.N.G. range as last computed from the row as read or posted.
    QVariant minSlng_, maxSlng_;
};
