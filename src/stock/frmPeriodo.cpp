/*
 * A modal dialog for choosing a period as a whole year, a month of a year, or a free range of two
 * dates, holding the result in dal_ and al_. One instance is kept in theDialog and reused, so the
 * last choice shows again the next time. The updating_ flag is raised around each change made by
 * code, so the slots that recompute or copy dates don't react to it. Scegli shows the dialog and,
 * on cancel, puts back the choice, year, month and dates it found.
 */
#include "stock/frmPeriodo.h"

#include "ui/Prompter.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>

namespace {

// The QPointer turns null when the dialog is destroyed, so instance then builds a new one.
QPointer<TfrmPeriodo> theDialog;

const char *const Mesi[12] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                              "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};

// The last instant of a day, as the period's end keeps it.
QDateTime fineGiorno(const QDate &day) { return QDateTime(day, QTime(23, 59, 59, 999)); }

} // namespace

TfrmPeriodo::TfrmPeriodo(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPeriodo"));
    setWindowTitle(QStringLiteral("Scelta periodo"));
    setModal(true);

    rbAnno = new QRadioButton(QStringLiteral("Anno:"), this);
    rbMese = new QRadioButton(QStringLiteral("Mese:"), this);
    rbDal = new QRadioButton(QStringLiteral("Dal:"), this);
    rbAnno->setObjectName(QStringLiteral("rbAnno"));
    rbMese->setObjectName(QStringLiteral("rbMese"));
    rbDal->setObjectName(QStringLiteral("rbDal"));
    edtAnno = new QSpinBox(this);
    edtAnno->setObjectName(QStringLiteral("edtAnno"));
    edtAnno->setRange(2010, 2100);
    cbMese = new QComboBox(this);
    cbMese->setObjectName(QStringLiteral("cbMese"));
    for (int m = 0; m < 12; ++m)
        cbMese->addItem(QString::fromLatin1(Mesi[m]), QStringLiteral("%1").arg(m + 1, 2, 10, QLatin1Char('0')));
    cbMese->setMaxVisibleItems(12);
    edtDal = new QDateEdit(this);
    edtAl = new QDateEdit(this);
    edtDal->setObjectName(QStringLiteral("edtDal"));
    edtAl->setObjectName(QStringLiteral("edtAl"));
    for (QDateEdit *e : {edtDal, edtAl}) {
        e->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
        e->setCalendarPopup(true);
    }
    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnOK->setDefault(true);

    auto *grid = new QGridLayout;
    grid->addWidget(rbAnno, 0, 0);
    grid->addWidget(edtAnno, 0, 1);
    grid->addWidget(rbMese, 1, 0);
    grid->addWidget(cbMese, 1, 1);
    grid->addWidget(rbDal, 2, 0);
    grid->addWidget(edtDal, 2, 1);
    grid->addWidget(new QLabel(QStringLiteral("Al:"), this), 2, 2);
    grid->addWidget(edtAl, 2, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btnOK);
    buttons->addWidget(btnAnnulla);
    auto *v = new QVBoxLayout(this);
    v->addLayout(grid);
    v->addLayout(buttons);

    // At creation: this year and month, from 1 January 2010 to today; a year is chosen.
    const QDate today = QDate::currentDate();
    updating_ = true;
    edtAnno->setValue(today.year());
    cbMese->setCurrentIndex(today.month() - 1);
    rbAnno->setChecked(true);
    updating_ = false;
    dal_ = QDateTime(QDate(2010, 1, 1), QTime(0, 0));
    al_ = QDateTime(today, QTime(0, 0));
    mostraDate();

    for (QRadioButton *rb : {rbAnno, rbMese, rbDal})
        connect(rb, &QRadioButton::toggled, this, [this](bool on) {
            if (on && !updating_)
                SceltaChange();
        });
    connect(edtAnno, &QSpinBox::valueChanged, this, [this] {
        if (updating_)
            return;
        if (rbAnno->isChecked())
            DateAnno();
        else if (rbMese->isChecked())
            DateMese();
    });
    connect(cbMese, &QComboBox::currentIndexChanged, this, [this] {
        if (!updating_ && rbMese->isChecked())
            DateMese();
    });
    // A typed date is copied into the period at midnight of that day.
    connect(edtDal, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!updating_)
            dal_ = QDateTime(d, QTime(0, 0));
    });
    connect(edtAl, &QDateEdit::dateChanged, this, [this](const QDate &d) {
        if (!updating_)
            al_ = QDateTime(d, QTime(0, 0));
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    // Year is chosen, so this sets the period to the whole current year, replacing the range set
    // above.
    SceltaChange();
}

TfrmPeriodo *TfrmPeriodo::instance(QWidget *parent)
{
    // The parent is used only when the dialog is built; later calls with another parent get the
    // same dialog.
    if (!theDialog)
        theDialog = new TfrmPeriodo(parent);
    return theDialog;
}

void TfrmPeriodo::setAnno(int year)
{
    // With year or month chosen, the valueChanged slot recomputes the dates; with a free range
    // they stay.
    edtAnno->setValue(year);   // the dates follow through the year's change
}

void TfrmPeriodo::Prepara() { SceltaChange(); }

bool TfrmPeriodo::Scegli()
{
    // The boxes and dates follow the current choice before the dialog shows.
    Prepara();
    if (parentWidget()) {
        // Centred on the program's window.
        const QRect area = parentWidget()->window()->geometry();
        adjustSize();
        move(area.center() - rect().center());
    }
    // "Annulla" leaves everything as it was, the choices shown next time included.
    QRadioButton *scelta = rbAnno->isChecked() ? rbAnno : rbMese->isChecked() ? rbMese : rbDal;
    const int anno = edtAnno->value(), mese = cbMese->currentIndex();
    const QDateTime dal = dal_, al = al_;
    if (ui::prompter().exec(this) == QDialog::Accepted)
        return true;
    // The flag keeps the restoring calls from recomputing dates while the choice is only half
    // restored.
    updating_ = true;
    scelta->setChecked(true);
    edtAnno->setValue(anno);
    cbMese->setCurrentIndex(mese);
    updating_ = false;
    // SceltaChange recomputes dates for year and month, so the saved period has to be put back
    // after it, not before.
    SceltaChange();   // the boxes enabled for the choice
    dal_ = dal;
    al_ = al;
    mostraDate();
    return false;
}

void TfrmPeriodo::SceltaChange()
{
    // The year box is used by both the year and the month choice; the two date boxes only by the
    // free range.
    edtAnno->setEnabled(rbAnno->isChecked() || rbMese->isChecked());
    cbMese->setEnabled(rbMese->isChecked());
    edtDal->setEnabled(rbDal->isChecked());
    edtAl->setEnabled(rbDal->isChecked());
    if (rbAnno->isChecked())
        DateAnno();
    else if (rbMese->isChecked())
        DateMese();
}

void TfrmPeriodo::DateAnno()
{
    const int year = edtAnno->value();
    dal_ = QDateTime(QDate(year, 1, 1), QTime(0, 0));
    // The year runs from midnight on 1 January to 23:59:59.999 on 31 December.
    al_ = fineGiorno(QDate(year, 12, 31));
    mostraDate();
}

void TfrmPeriodo::DateMese()
{
    // With no month selected, the current month is taken.
    if (cbMese->currentIndex() < 0)
        cbMese->setCurrentIndex(QDate::currentDate().month() - 1);
    const QDate first(edtAnno->value(), cbMese->currentIndex() + 1, 1);
    dal_ = QDateTime(first, QTime(0, 0));
    // The month's last day is the first of the next month less one day: February in a leap year
    // ends on the 29th, at 23:59:59.999.
    al_ = fineGiorno(first.addMonths(1).addDays(-1));
    mostraDate();
}

void TfrmPeriodo::mostraDate()
{
    // Without the flag, the dateChanged slots would write the dates back and replace al_'s
    // end-of-day time with midnight.
    updating_ = true;
    edtDal->setDate(dal_.date());
    edtAl->setDate(al_.date());
    updating_ = false;
}
