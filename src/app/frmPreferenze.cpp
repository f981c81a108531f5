/*
 * An MDI child window that edits the parameters kept in the database. The certification code is
 * edited through tabCodici, a dataset that allows only edits to its one row. The calorie factors
 * use boxes bound to dmGenerale->tabCalorie. Documents in a date range are deleted through the
 * working transaction ta1, and these changes wait for Save or Cancel. The recipe password reset
 * instead commits at once over the service connection ta0. The constructor builds the dataset and
 * layout, opens tabCodici and fills the date range from the first and last document dates.
 */
#include "frmPreferenze.h"

#include "AppConfig.h"
#include "data/dmGenerale.h"
#include "frmMain.h"
#include "ui/DBControls.h"
#include "ui/Prompter.h"

#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The minimum date of 1900-01-01 bounds the calendar popup; dates are shown as day/month/year.
QDateEdit *dateBox(const QString &name, QWidget *parent)
{
    auto *box = new QDateEdit(parent);
    box->setObjectName(name);
    box->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    box->setCalendarPopup(true);
    box->setMinimumDate(QDate(1900, 1, 1));
    return box;
}

// This needs dmGenerale to exist. The object name keeps the field's first letter and lowercases
// the rest, so "CARBOIDRATI" gives "edtCarboidrati".
ui::DBEdit *numberBox(const QString &field, QWidget *parent)
{
    auto *box = new ui::DBEdit(dmGenerale->tabCalorie, field, parent);
    box->setObjectName(QStringLiteral("edt") + field.left(1) + field.mid(1).toLower());
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(70);
    return box;
}

} // namespace

TfrmPreferenze::TfrmPreferenze() : TfrmMDIChild(QStringLiteral("frmPreferenze"))
{
    tabCodici = dmGenerale->CreateDataSet(QStringLiteral("tabCodici"), this);
    tabCodici->SelectSQL = {QStringLiteral("SELECT codice_cert FROM codici")};
    // One row without a key: the update touches it without a condition.
    tabCodici->ModifySQL = {QStringLiteral("UPDATE codici SET codice_cert = :CODICE_CERT")};
    tabCodici->RefreshSQL = {QStringLiteral("Select codice_cert from codici")};
    // Inserts and deletes are stopped through db::abort(), which leaves editing as the only change
    // to the row.
    tabCodici->BeforeInsert = [](db::DataSet &) { db::abort(); };
    tabCodici->BeforeDelete = [](db::DataSet &) { db::abort(); };
    tabCodici->AfterEdit = [this](db::DataSet &ds) { tabCodiciAfterEdit(ds); };
    // Once the new code is saved the main window names it.
    tabCodici->AfterPost = [](db::DataSet &ds) {
        if (frmMain)
            frmMain->ShowCertificationCode(ds.fieldByName(QStringLiteral("CODICE_CERT")).asString());
    };

    auto *grpCodice = new QGroupBox(QStringLiteral(" Codice certificazione "), this);
    edtCodiceCert = new ui::DBEdit(tabCodici, QStringLiteral("CODICE_CERT"), grpCodice);
    edtCodiceCert->setObjectName(QStringLiteral("edtCodiceCert"));
    // At most 16 characters can be typed for the code.
    edtCodiceCert->setMaxLength(16);
    edtCodiceCert->setFixedWidth(180);
    auto *codiceLayout = new QHBoxLayout(grpCodice);
    codiceLayout->addWidget(edtCodiceCert);
    codiceLayout->addStretch();

    auto *grpCalorie = new QGroupBox(QStringLiteral(" Calorie "), this);
    edtCarboidrati = numberBox(QStringLiteral("CARBOIDRATI"), grpCalorie);
    edtGrassi = numberBox(QStringLiteral("GRASSI"), grpCalorie);
    edtProteine = numberBox(QStringLiteral("PROTEINE"), grpCalorie);
    edtAlcool = numberBox(QStringLiteral("ALCOOL"), grpCalorie);
    auto *calorieLayout = new QFormLayout(grpCalorie);
    calorieLayout->addRow(QStringLiteral("Carboidrati"), edtCarboidrati);
    calorieLayout->addRow(QStringLiteral("Grassi"), edtGrassi);
    calorieLayout->addRow(QStringLiteral("Proteine"), edtProteine);
    calorieLayout->addRow(QStringLiteral("Alcool etilico"), edtAlcool);

    auto *grpCancella = new QGroupBox(QStringLiteral(" Cancellazione movimenti "), this);
    edtDal = dateBox(QStringLiteral("edtDal"), grpCancella);
    edtAl = dateBox(QStringLiteral("edtAl"), grpCancella);
    cxButton1 = new QPushButton(QStringLiteral("Cancella!"), grpCancella);
    cxButton1->setObjectName(QStringLiteral("cxButton1"));
    auto *cancellaLayout = new QGridLayout(grpCancella);
    cancellaLayout->addWidget(new QLabel(QStringLiteral("Dal"), grpCancella), 0, 0);
    cancellaLayout->addWidget(edtDal, 0, 1);
    cancellaLayout->addWidget(new QLabel(QStringLiteral("Al"), grpCancella), 1, 0);
    cancellaLayout->addWidget(edtAl, 1, 1);
    cancellaLayout->addWidget(cxButton1, 2, 1);

    cxButton2 = new QPushButton(QStringLiteral("Azzera password ricette"), this);
    cxButton2->setObjectName(QStringLiteral("cxButton2"));

    connect(cxButton1, &QPushButton::clicked, this, [this] { ui::userAction([this] { cxButton1Click(); }); });
    connect(cxButton2, &QPushButton::clicked, this, [this] { ui::userAction([this] { cxButton2Click(); }); });

    auto *column = new QVBoxLayout;
    column->setSpacing(12);
    // All three groups share one fixed width so they line up in the column.
    for (QGroupBox *g : {grpCodice, grpCalorie, grpCancella}) {
        g->setFixedWidth(300);
        column->addWidget(g);
    }
    column->addWidget(cxButton2, 0, Qt::AlignLeft);
    column->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addLayout(column);
    layout->addStretch();

    // No dataset of its own for the navigator, nothing to print or to show as a grid.
    tabCodici->open();
    // The date boxes are filled once, when the window is built; later deletions do not move them.
    LeggiDateDocumenti();
}

TfrmPreferenze::~TfrmPreferenze() = default;

void TfrmPreferenze::LeggiDateDocumenti()
{
    // MIN and MAX come back as the two columns of a single row.
    db::DataSet &q = dmGenerale->Generica(QStringLiteral("SELECT MIN(data), MAX(data) FROM documenti"));
    const QDate first = q.fields().at(0)->asDate();
    const QDate last = q.fields().at(1)->asDate();
    // The query is closed as soon as both dates are copied out.
    q.close();
    // A date that is not valid, as when there are no documents, is replaced by today.
    edtDal->setDate(first.isValid() ? first : QDate::currentDate());
    edtAl->setDate(last.isValid() ? last : QDate::currentDate());
}

void TfrmPreferenze::tabCodiciAfterEdit(db::DataSet &ds)
{
    // The dataset is passed to AfterChange to mark the edit as pending until Save or Cancel.
    dmGenerale->AfterChange(&ds);
    if (frmMain)
        frmMain->lblCertificazione->setText(QStringLiteral("Codice certificazione: ") +
                                            ds.fieldByName(QStringLiteral("CODICE_CERT")).asString());
}

// Both bounds are inclusive (>= and <=), so when Dal equals Al that one day's documents are
// deleted.
void TfrmPreferenze::cxButton1Click()
{
    const QDate dal = edtDal->date();
    const QDate al = edtAl->date();
    // An empty range deletes nothing: said, rather than leave Save waiting on nothing.
    if (dal > al) {
        ui::prompter().info(QStringLiteral("La data \"Dal\" è successiva alla data \"Al\": nessun movimento cancellato."));
        return;
    }
    const QString fmt = QStringLiteral("dd.MM.yyyy");
    // The dates go in the "DD.MM.YYYY" form the database reads whatever the desktop's language.
    const int deleted = db::exec(dmGenerale->ta1,
                                 QStringLiteral("DELETE FROM documenti WHERE data >= '%1' AND data <= '%2'")
                                     .arg(dal.toString(fmt), al.toString(fmt)));
    // Marking the change lets Save commit the deletion and Cancel restore the documents.
    dmGenerale->AfterChange();
    // The lists of the other windows no longer hold the deleted documents; one being edited keeps
    // its edit and is read again by Save or Cancel.
    if (frmMain)
        frmMain->RefreshDataSets(true);
    // deleted is the row count returned by db::exec for the DELETE.
    ui::prompter().info(QStringLiteral("Documenti cancellati: %1. La cancellazione diventa definitiva con Salva; "
                                       "Annulla li ripristina.")
                            .arg(deleted));
}

// Unlike the other changes, the reset is committed before returning, so Cancel cannot undo it.
void TfrmPreferenze::cxButton2Click()
{
    // A "no" answer leaves everything unchanged.
    if (!ui::prompter().ask(QStringLiteral("Vuoi azzerare la password di protezione delle ricette?"),
                            QStringLiteral("Password ricette")))
        return;
    try {
        dmGenerale->OpenDB0();
        db::exec(dmGenerale->ta0, QStringLiteral("UPDATE codici SET pass_ric = NULL"));
        dmGenerale->ta0.commitRetaining();
        // The in-memory password is cleared only after the commit succeeded, so a failure keeps
        // the old value in use.
        AppConfig().RecipePassword.clear();
        dmGenerale->CloseDB0();
    } catch (...) {
        // Closing the service connection rolls back whatever was not committed.
        dmGenerale->CloseDB0();
        // Rethrown after closing the connection so the failure reaches the caller; the success
        // message below is then skipped.
        throw;
    }
    ui::prompter().info(QStringLiteral("Password ricette azzerata!"), QStringLiteral("Successo"));
}
