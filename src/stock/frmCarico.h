#pragma once
// The movement window: loads from suppliers ("C"), production runs ("P") and other uses ("S"), one
// kind at a time, on the shared documents and rows of the data module (whose rules fill, check,
// explode and post them). The window adds the mode, the date filter, the layout of each mode, the
// availability panel, the colours and the keyboard flow.
#include "app/frmMDIChild.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QToolButton;

namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
class DBEdit;
}

class TfrmCarico : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmCarico();
    ~TfrmCarico() override;

    void FormActivate() override;
    bool FormKeyDown(QWidget *target, QKeyEvent *event) override;

    // Applies a mode ("C", "P", "S"): panels, kind filter, dates of the kind.
    void ApplicaModo(const QString &mode);
    QString modo() const { return modo_; }
    // The date filter from the selector: empty for "Tutte".
    void FiltroData();
    // Re-reads the dates of the current kind into the selector.
    void RileggiDate();
    // Moves the focus into the rows list of the mode after posting the document; false when a check
    // refused the post.
    bool VaiAlleRighe();

    // Header strip.
    QComboBox *cmbData = nullptr;
    QLineEdit *edtNumDoc = nullptr;
    QPushButton *btnCarico = nullptr, *btnProduzione = nullptr, *btnAltriUsi = nullptr;
    QCheckBox *chkPreferiti = nullptr;
    // Panels and lists of the three modes.
    QGroupBox *pnlDocCarico = nullptr, *pnlRigheCarico = nullptr;
    QGroupBox *pnlProduzione = nullptr, *pnlSviluppo = nullptr;
    QGroupBox *pnlAltriUsi = nullptr, *pnlElencoUsi = nullptr;
    ui::DataGrid *grdDocCarico = nullptr, *grdRigheCarico = nullptr;
    ui::DataGrid *grdProduzione = nullptr, *grdSviluppo = nullptr, *grdAssistente = nullptr;
    ui::DataGrid *grdAltriUsi = nullptr, *grdElencoUsi = nullptr;
    QLabel *lblNotaUsi = nullptr;
    // Availability panel, buttons and the mode's picture.
    QGroupBox *pnlDisponibilita = nullptr;
    QLabel *lblArticolo = nullptr;
    ui::DBEdit *edtCarico = nullptr, *edtScarico = nullptr, *edtSaldo = nullptr;
    QToolButton *btnVaiArticolo = nullptr;
    QPushButton *btnRintraccia = nullptr, *btnAssistente = nullptr;
    QLabel *imgModo = nullptr;

    db::DataSet *qDate = nullptr, *qSaldo = nullptr, *qBasi = nullptr, *qAltriUsi = nullptr, *qStatiCat = nullptr;

    // The documents and rows lists of the current mode.
    ui::DataGrid *gridDocumenti() const;
    ui::DataGrid *gridRighe() const;

private:
    void buildHeader();
    void buildPanels();
    void buildSide();
    void Rintraccia();
    void Assistente();
    void ApriRiepilogo();
    void AggiornaSaldo();
    void AggiornaConteggio();
    void focusColumn(const QString &caption);
    // A new row of the rows list (the document is posted first), on "Ingrediente".
    void NuovaRiga();

    QString modo_;
    bool inFiltro_ = false;
    int shownDate_ = 0;   // the selector's entry in force
};
