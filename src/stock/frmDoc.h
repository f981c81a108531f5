#pragma once
// The operations summary: the movements of a period, one kind at a time. Loads, production runs
// and other uses each show their register beside a totals list; "Tutti" shows every movement with
// the running stock of its ingredient. Registers and totals print; a double-click opens the
// movement window on the document. Everything here is read-only.
#include "app/frmMDIChild.h"

#include <QDateTime>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QToolButton;

namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
}

class TfrmDoc : public TfrmMDIChild {
    Q_OBJECT
public:
    TfrmDoc();
    ~TfrmDoc() override;

    // The statements of the lists, with the placeholder period "   AND d.data = d.data".
    static QStringList CaricoSQL();
    static QStringList CaricoTSQL();
    static QStringList ProdSQL();
    static QStringList ProdTSQL();
    static QStringList ScaricoSQL();
    static QStringList ScaricoTSQL();
    // The loads register's lines 5 and 6 with or without the usage dates of each load row.
    static QString CaricoColonneLine(bool date);
    static QString CaricoFromLine(bool date);
    // The period line of a start and an end.
    static QString PeriodoLine(const QDateTime &dal, const QDateTime &al);

    void FormActivate() override;
    using TfrmMDIChild::Anteprima_stampa;
    // The register or (totals) the totals list of the current kind, previewed or printed; ask: the
    // period dialog first and the print dialog.
    void Anteprima_stampa(bool preview, bool totals, bool ask) override;
    // The Print command: the register and then, except for "Tutti", the totals, at once.
    void Stampa();

    // "C", "P", "S" or "T": the kind shown. Refused (false) while changes are pending.
    bool ScegliGenere(const QString &kind);
    QString genere() const;
    // Sets the period and brings the title and the lists up to date.
    void ImpostaPeriodo(const QDateTime &dal, const QDateTime &al);
    QDateTime dal() const { return dal_; }
    QDateTime al() const { return al_; }
    // Opens the movement window on the current row's document, when nothing is pending.
    void ApriDocumento();

    // Header strip.
    QPushButton *btnCarico = nullptr, *btnProduzione = nullptr, *btnAltriUsi = nullptr, *btnTutti = nullptr;
    QComboBox *cbSelettore = nullptr;   // hidden: "CARICHI", "PRODUZIONI", "ALTRI USI", "TUTTI"
    QLabel *lblTitolo = nullptr;
    QToolButton *btnPeriodo = nullptr;
    QCheckBox *chkDateUtilizzo = nullptr, *chkAcqua = nullptr, *chkNegativi = nullptr;

    db::DataSet *qCarico = nullptr, *qCaricoT = nullptr, *qProd = nullptr, *qProdT = nullptr;
    db::DataSet *qScarico = nullptr, *qScaricoT = nullptr, *qTot = nullptr, *qAltriUsi = nullptr;
    ui::DataGrid *grdCarico = nullptr, *grdCaricoT = nullptr, *grdProd = nullptr, *grdProdT = nullptr;
    ui::DataGrid *grdScarico = nullptr, *grdScaricoT = nullptr, *grdTot = nullptr;

    // The register and totals lists of a kind (no totals for "T").
    db::DataSet *registro(const QString &kind) const;
    db::DataSet *totali(const QString &kind) const;
    ui::DataGrid *gridRegistro(const QString &kind) const;
    ui::DataGrid *gridTotali(const QString &kind) const;

private:
    void buildHeader();
    void buildLists();
    void applicaGenere(const QString &kind);
    void AggiornaTitolo();
    void AggiornaPeriodo();
    void MostraDateUtilizzo(bool on);
    void FiltriTutti();
    void ApriTot();
    void mostraListe();
    bool ScegliPeriodo();

    QDateTime dal_, al_;
    int shownKind_ = -1;
    bool inSelettore_ = false;
};
