#pragma once
// Lot tracing, the two read-only windows opened by the movement window's "Rintraccia" button on the
// row it hands over (frmMain's DocDaRintracciare and RigaDaRintracciare):
//
// - load tracing (TfrmRintraccia, "frmRintraccia"): the rows of a supplier's delivery above, with
//   the dates on which each lot started to be used and was used up, and below where the current
//   lot went (the production and other-use rows that drew on it, with the quantity each took);
// - production tracing (TfrmRintracciaP, "frmRintracciaP"): the rows of a production run or other
//   use above, and below the deliveries the current row drew on, with their usage dates.
//
// The lower list follows the upper one's current row. The allocation of consumption to lots is the
// database's ("DaiProduzioni", "DaiForniture", "DaiInizioUtilizzo"); the statements start from the
// procedure's rows and reach the movements by key, and compute the usage dates in the statement.
// Both windows print what they show as a traceability record (Print, and the print pop-up).
#include "app/frmMDIChild.h"
#include "db/Decimal.h"
#include "ui/DataSetModel.h"

#include <QStringList>

class QGroupBox;
class QPrinter;

namespace db {
class DataSet;
}
namespace ui {
class DataGrid;
}

// What the two windows share: the two panels with their lists, the activation on the handed row and
// the traceability record.
class TfrmRintracciaBase : public TfrmMDIChild {
    Q_OBJECT
public:
    using TfrmMDIChild::Anteprima_stampa;
    // With preview, the print preview of the record; without, the record printed, through the
    // printer dialog when dialog is set.
    void Anteprima_stampa(bool preview, bool dialog) override;
    // Print: the record printed at once, without a printer dialog.
    void Stampa();
    // Paints the record on printer; the number of pages (0 when the printer could not start).
    int StampaRegistro(QPrinter &printer);
    // The record written to a PDF file; false when it could not be written.
    bool StampaPdf(const QString &fileName);

    // Re-reads both lists on the handed document and returns to the handed row (when a document is
    // handed), then binds the window.
    void FormActivate() override;

    QGroupBox *pnlSopra = nullptr, *pnlSotto = nullptr;
    ui::DataGrid *grdSopra = nullptr, *grdSotto = nullptr;

protected:
    TfrmRintracciaBase(const QString &name, const QString &title);

    // The two lists: the upper one reads a document (:doc_id), the lower one follows the upper's
    // current row (:id_riga from its ID_RIGA).
    void buildLists(db::DataSet *upper, const QString &upperTitle, const QList<ui::GridColumn> &upperColumns,
                    db::DataSet *lower, const QString &lowerTitle, const QList<ui::GridColumn> &lowerColumns);

    // The record's parts: its title, the lines saying what was traced, and one section per traced
    // row (a heading and the rows of the lower list for it).
    struct Sezione {
        QString intestazione;
        QList<QStringList> righe;
        QString totale;
    };
    virtual QString titoloRegistro() const = 0;
    virtual QStringList descrizioneTracciato() = 0;
    virtual QList<Sezione> sezioniRegistro() = 0;
    // Each section's table: the captions, relative widths and right-aligned columns of the lower list.
    QStringList colonneSotto;
    QList<int> larghezzeSotto;
    QList<bool> aDestraSotto;
    // The rows of the lower list for one upper row, read apart from the window's own lists, as
    // texts in the order of colonneSotto, and their sum of "Utilizzato".
    QList<QStringList> righeSotto(const QStringList &sql, const QVariant &idRiga, db::Decimal *totale) const;

    db::DataSet *sopra_ = nullptr;
    db::DataSet *sotto_ = nullptr;
    // The kinds of document this window traces ("C", or "P" and "S"), and the document and row it
    // shows: the movement window hands one value pair to both windows, and a window keeps its own
    // when the pair handed last is for the other one.
    QString generi_;
    qint64 doc_ = 0, riga_ = 0;
};

class TfrmRintraccia : public TfrmRintracciaBase {
    Q_OBJECT
public:
    TfrmRintraccia();

    // The load rows of a delivery (:doc_id) with their usage dates: DATA, GENERE, GENERE_DESC, ID,
    // ID_RIGA, ART_ID, RIFERIMENTO, CARICO, SALDO_ID, ART_ID_DESC, INIZIO_UTILIZZO, FINE_UTILIZZO.
    static QStringList CaricoSQL();
    // The uses of one load row (:id_riga): DOC_ID, RIGA_ID, DATA, GENERE_DESC, QTA_O, SCARICO,
    // RIFERIMENTO, in stock order.
    static QStringList UtilizziSQL();

    db::DataSet *qCarico = nullptr;   // upper list
    db::DataSet *qScarico = nullptr;  // lower list

protected:
    QString titoloRegistro() const override;
    QStringList descrizioneTracciato() override;
    QList<Sezione> sezioniRegistro() override;
};

class TfrmRintracciaP : public TfrmRintracciaBase {
    Q_OBJECT
public:
    TfrmRintracciaP();

    // The rows of a production run or other use (:doc_id): DATA, GENERE, GENERE_DESC, ID, ID_RIGA,
    // ART_ID, RIFERIMENTO, SCARICO, SALDO_ID, ART_ID_DESC.
    static QStringList ScaricoSQL();
    // The loads one consumption row drew on (:id_riga), oldest first, with their usage dates:
    // DOC_ID, RIGA_ID, ART_ID, SALDO_ID, DATA, GENERE_DESC, QTA_O, CARICO, RIFERIMENTO,
    // INIZIO_UTILIZZO, FINE_UTILIZZO.
    static QStringList FornitureSQL();

    db::DataSet *qScarico = nullptr;  // upper list
    db::DataSet *qCarico = nullptr;   // lower list

protected:
    QString titoloRegistro() const override;
    QStringList descrizioneTracciato() override;
    QList<Sezione> sezioniRegistro() override;
};
