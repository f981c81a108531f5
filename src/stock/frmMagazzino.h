#pragma once
// The warehouse view: the ingredients with the quantity loaded, the quantity used and the stock left
// as of a date, valued at each ingredient's price; filtered by category, preferred ingredients and
// stock other than zero; printed as a landscape list. Read-only.
#include "app/frmMDIChild.h"

#include <QDate>
#include <QStringList>

class QCheckBox;
class QLabel;
class QLineEdit;
namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
class GridReport;
}
class TFiltroCategoria;

class TfrmMagazzino : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmMagazzino();
    ~TfrmMagazzino() override;

    // The list's statement, one line each; the filters replace the numbered lines. Lines 2 to 10
    // read the figures the database keeps (the procedure "GetMagazzino" at the last document date
    // that line 8 admits); they give the same rows as summing every document row up to the date.
    static QStringList MagazzinoSQL();
    static constexpr int LineaData = 8;
    static constexpr int LineaCategoria = 11;
    static constexpr int LineaPreferiti = 14;
    static inline const QString TutteLeDate = QStringLiteral("           AND d.data = d.data");
    static inline const QString TutteLeCategorie = QStringLiteral(" WHERE categoria = categoria");
    static inline const QString SoloPreferiti = QStringLiteral("   AND a.preferito = 1");
    static inline const QString NonZero = QStringLiteral(" HAVING SUM (c.saldo) <> 0");
    // Line 8 for a date box showing text ("31/12/2026", empty for every document).
    static QString DataLine(const QString &shownDate);

    using TfrmMDIChild::Anteprima_stampa;
    // With preview, the print preview of the list; without, the list printed, through the printer
    // dialog when dialog is set.
    void Anteprima_stampa(bool preview, bool dialog) override;
    // Print: the list printed at once, without the printer dialog.
    void Stampa();
    // The report of the list as it is shown, with the page set-up of the printed list.
    ui::GridReport Report() const;

    // Double-click and Grid: the ingredient card on the current ingredient, when nothing is pending.
    void ApriScheda();

    void FormActivate() override;

    // The date box's date; invalid when it is empty.
    QDate Data() const;

    db::DataSet *tabArticoli = nullptr;
    TFiltroCategoria *pnlFiltro = nullptr;
    QLabel *lblAl = nullptr;
    QLineEdit *editAl = nullptr;   // "DD/MM/YYYY"; empty counts every document
    QCheckBox *cbNonZero = nullptr;
    ui::DataGrid *grdArticoli = nullptr;

private:
    void tabArticoliCalcFields(db::DataSet &ds);
    void DataChange();
    void FiltroCategoriaChange(const QString &code);
    void SoloPreferitiChange(bool on);
    void NonZeroClick(bool on);

    QString intestazione_;   // "CompanyName - P.IVA VatNumber", as the window was created
    QString shownDate_;      // the date box's last accepted text
};
