/*
 * Asks for a password in one modal dialog that serves two modes, chosen by setMode just before
 * Execute. In administrator mode the typed text is compared with a constant. In recipe mode it is
 * enciphered with the VAT number and compared with the enciphered value in AppConfig. A single
 * instance, created on first use by frmPassword(), serves both AskAdministratorPassword and
 * AskRecipePassword. Only in recipe mode is the Cambia button enabled, and it opens the change
 * dialog. SetupPasswordBox is shared with that dialog.
 */
#include "frmPassword.h"

#include "AppConfig.h"
#include "Cipher.h"
#include "frmModPass.h"
#include "ui/Prompter.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>

namespace {

// The administrator password is part of the program: it is neither stored nor changeable.
const QString AdministratorPassword = QStringLiteral("quilbetor");

// Set by the first dialog constructed and cleared by its destructor; frmPassword() creates the
// dialog when this is null.
TfrmPassword *instance = nullptr;

} // namespace

// Both password dialogs call this, so all their boxes mask the text alike.
void SetupPasswordBox(QLineEdit *edit)
{
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
}

TfrmPassword::TfrmPassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPassword"));
    setWindowTitle(QStringLiteral("Inserire password supervisore"));

    lblPassword = new QLabel(QStringLiteral("Password"), this);
    editPassword = new QLineEdit(this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    SetupPasswordBox(editPassword);
    editPassword->setMinimumWidth(220);
    lblPassword->setBuddy(editPassword);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCambia = new QPushButton(QStringLiteral("Cambia"), this);
    btnCambia->setObjectName(QStringLiteral("btnCambia"));
    btnCambia->setAutoDefault(false);
    btnChiudi = new QPushButton(QStringLiteral("Chiudi"), this);
    btnChiudi->setObjectName(QStringLiteral("btnChiudi"));
    btnChiudi->setAutoDefault(false);

    auto *fields = new QHBoxLayout;
    fields->addWidget(lblPassword);
    fields->addWidget(editPassword, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCambia);
    buttons->addWidget(btnChiudi);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnOK, &QPushButton::clicked, this, &TfrmPassword::btnOKClick);
    connect(btnCambia, &QPushButton::clicked, this, &TfrmPassword::btnCambiaClick);
    connect(btnChiudi, &QPushButton::clicked, this, &QDialog::reject);

    if (!instance)
        instance = this;
}

TfrmPassword::~TfrmPassword()
{
    if (instance == this)
        instance = nullptr;
}

// FormActivate reads mode_, so setMode has to be called before this for the title and the Cambia
// button to match the mode.
bool TfrmPassword::Execute()
{
    FormActivate();
    setResult(QDialog::Rejected);   // no result left over from the previous showing
    return ui::prompter().exec(this) == QDialog::Accepted;
}

// One instance alternates between the two modes, so the title and the Cambia button are set again
// on every showing.
void TfrmPassword::FormActivate()
{
    const bool recipes = mode_ == Mode::Recipes;
    setWindowTitle(recipes ? QStringLiteral("Inserire password ricette")
                           : QStringLiteral("Inserire password supervisore"));
    btnCambia->setEnabled(recipes);
    editPassword->setFocus();
}

// In recipe mode the enciphered forms are compared, so the stored value is never deciphered.
// EncipherPassword may throw, and btnOKClick catches that.
bool TfrmPassword::matches(const QString &typed) const
{
    if (mode_ == Mode::Administrator)
        return typed == AdministratorPassword;
    const AppConfigData &cfg = AppConfig();
    return EncipherPassword(typed, cfg.VatNumber) == cfg.RecipePassword;
}

void TfrmPassword::btnOKClick()
{
    bool ok = false;
    try {
        ok = matches(editPassword->text());
    } catch (const std::exception &e) {
        // The cipher library refused: the password cannot be verified.
        ui::prompter().error(QString::fromUtf8(e.what()));
        // The dialog stays open after the error, with no result set.
        return;
    }
    if (!ok) {
        ui::prompter().info(QStringLiteral("Password errata!"), QStringLiteral("Errore"));
        // Ready for the next attempt: an empty box with the focus, in the dialog brought back forward
        // after the message box.
        editPassword->clear();
        activateWindow();
        editPassword->setFocus(Qt::OtherFocusReason);
        return;
    }
    // This is the only path to Accepted: the typed password matched in the current mode.
    accept();
}

// The change dialog's outcome is ignored; this dialog stays open for the new password to be typed.
void TfrmPassword::btnCambiaClick() { frmModPass()->Execute(); }

// The box is emptied on every close, so the shared instance never shows an earlier entry.
void TfrmPassword::done(int result)
{
    editPassword->clear();
    QDialog::done(result);
}

TfrmPassword *frmPassword()
{
    if (!instance)
        new TfrmPassword;   // registers itself; lives as long as the program
    return instance;
}

// Returns true only when the typed text equals the administrator password.
bool AskAdministratorPassword()
{
    TfrmPassword *dlg = frmPassword();
    dlg->setMode(TfrmPassword::Mode::Administrator);
    return dlg->Execute();
}

// Returns true only when the enciphered typed text equals the stored recipe password.
bool AskRecipePassword()
{
    TfrmPassword *dlg = frmPassword();
    dlg->setMode(TfrmPassword::Mode::Recipes);
    return dlg->Execute();
}
