#pragma once
// The recipe table: the recipes one per line with their stored composition, batch weight, calories
// per 100 g and cost, filtered by recipe category and switching with the recipe window on the same
// recipe; printed as "Elenco ricette". Only the name and the preferred flag are saved from here:
// every other value belongs to the recipe window, which computes it.
#include "app/frmMDIChild.h"

namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
}
class TFiltroCategoria;

class TfrmRicetteG : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmRicetteG();
    ~TfrmRicetteG() override;

    using TfrmMDIChild::Anteprima_stampa;
    // With preview, the print preview of the list; without, the list printed, through the printer
    // dialog when dialog is set.
    void Anteprima_stampa(bool preview, bool dialog) override;
    // Print: the list printed at once, without a printer dialog.
    void Stampa();

    // Double-click and Grid: the recipe window on the current recipe, when nothing is pending.
    void ApriRicetta();

    void FormActivate() override;
    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // The recipes shown, each with the sums over its rows and their components.
    db::DataSet *tabRicette = nullptr;
    TFiltroCategoria *pnlFiltro = nullptr;
    ui::DataGrid *grdRicette = nullptr;

private:
    void tabRicetteCalcFields(db::DataSet &ds);
    void tabRicetteBeforeInsert(db::DataSet &ds);
    // The name rules of every article (the recipe window's messages); a refusal puts the cursor on
    // the name.
    void tabRicetteBeforePost(db::DataSet &ds);
    void tabRicetteBeforeDelete(db::DataSet &ds);
    void FiltroCategoriaChange(const QString &code);

    int lineaCategoria_ = 0;      // the select's line that the category filter replaces
    bool appenaLetta_ = true;     // the list was read by the constructor, not yet activated
    bool openingRecipe_ = false;
};
