#pragma once
// The parameters kept in the database ("Preferenze" of the administrator): the certification code
// shown on the main window, the energy factors of the recipes, the deletion of the movements of a
// period and the reset of the recipe password. Every change but the password reset waits for the
// toolbar's Save or Cancel.
#include "frmMDIChild.h"

class QDateEdit;
class QPushButton;

namespace db {
class DataSet;
}
namespace ui {
class DBEdit;
}

class TfrmPreferenze : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmPreferenze();
    ~TfrmPreferenze() override;

    // The certification code edit began: pending changes, and the main window's line shows the
    // code as it was.
    void tabCodiciAfterEdit(db::DataSet &ds);
    // "Cancella!": deletes the documents dated from "Dal" to "Al" in the working transaction.
    void cxButton1Click();
    // "Azzera password ricette": after the question, empties the recipe password at once.
    void cxButton2Click();

    db::DataSet *tabCodici = nullptr;
    ui::DBEdit *edtCodiceCert = nullptr;
    ui::DBEdit *edtCarboidrati = nullptr;
    ui::DBEdit *edtGrassi = nullptr;
    ui::DBEdit *edtProteine = nullptr;
    ui::DBEdit *edtAlcool = nullptr;
    QDateEdit *edtDal = nullptr;
    QDateEdit *edtAl = nullptr;
    QPushButton *cxButton1 = nullptr;   // "Cancella!"
    QPushButton *cxButton2 = nullptr;   // "Azzera password ricette"

private:
    // "Dal" and "Al" from the first and the last document date (today when there is none).
    void LeggiDateDocumenti();
};
