#pragma once
// The period dialog of the operations summary ("Scelta periodo"): a whole year, a month of a year,
// or two dates. It lives as long as the program, so that it keeps the user's last choice; the
// summary reads "Dal" and "Al" after OK.
#include <QDateTime>
#include <QDialog>
#include <QPointer>

class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

class TfrmPeriodo : public QDialog {
    Q_OBJECT
public:
    explicit TfrmPeriodo(QWidget *parent = nullptr);

    // The one dialog of the program run, created on first use as a child of parent.
    static TfrmPeriodo *instance(QWidget *parent);

    // Applies the current choice to the dates, as each showing of the dialog does.
    void Prepara();
    // Shows the dialog (prepared first); true on OK.
    bool Scegli();

    QDateTime Dal() const { return dal_; }
    QDateTime Al() const { return al_; }
    void setAnno(int year);

    QRadioButton *rbAnno = nullptr, *rbMese = nullptr, *rbDal = nullptr;
    QSpinBox *edtAnno = nullptr;
    QComboBox *cbMese = nullptr;
    QDateEdit *edtDal = nullptr, *edtAl = nullptr;
    QPushButton *btnOK = nullptr, *btnAnnulla = nullptr;

private:
    void SceltaChange();
    void DateAnno();
    void DateMese();
    void mostraDate();

    QDateTime dal_, al_;
    bool updating_ = false;
};
