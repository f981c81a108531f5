#pragma once
// The ingredient table: the ingredients one per line with category, unit, preferred flag,
// composition and price, edited in place, filtered like the ingredient card and switching with it
// on the same ingredient; printed as "Lista degli ingredienti".
#include "app/frmMDIChild.h"

namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
}
class TFiltroCategoria;

class TfrmArticoG : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmArticoG();
    ~TfrmArticoG() override;

    using TfrmMDIChild::Anteprima_stampa;
    // With preview, the print preview of the list; without, the list printed, through the printer
    // dialog when dialog is set.
    void Anteprima_stampa(bool preview, bool dialog) override;
    // Print: the list printed at once, without a printer dialog.
    void Stampa();

    // Double-click and Grid: the ingredient card on the current ingredient, when nothing is pending.
    void ApriScheda();

    void FormActivate() override;
    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // The ingredients shown: every column of articoli for the categories of type "I", filtered.
    db::DataSet *tabArticoli = nullptr;
    TFiltroCategoria *pnlFiltro = nullptr;
    ui::DataGrid *grdArticoli = nullptr;

private:
    void tabArticoliBeforeInsert(db::DataSet &ds);
    // The name rules of every article (the card's messages); a refusal puts the cursor on the name.
    void tabArticoliBeforePost(db::DataSet &ds);
    void tabArticoliAfterPost(db::DataSet &ds);
    void FiltroCategoriaChange(const QString &code);
    void SoloPreferitiChange(bool on);

    bool openingCard_ = false;
};
