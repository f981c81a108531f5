/*
 * Changes the recipe password in a modal dialog. The typed old password is enciphered with the
 * configured VAT number and compared with the enciphered value held in AppConfig. The new password
 * and its confirmation must be equal. The new value is then written to the codici table over the
 * service connection, and only after that is it copied into AppConfig. A single instance, created
 * on first use by frmModPass(), is reused for every showing, and each way out passes through
 * done(), which empties the three boxes.
 */
#include "frmModPass.h"

#include "AppConfig.h"
#include "Cipher.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"
#include "frmPassword.h"
#include "ui/Prompter.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>
#include <exception>
#include <stdexcept>

namespace {

// Set by the first dialog constructed and reset by its destructor; frmModPass() builds a dialog
// when this is null.
TfrmModPass *instance = nullptr;

// The box hides its text the same way as the password dialog's box, because both call
// SetupPasswordBox.
QLineEdit *passwordBox(const char *name, QWidget *parent)
{
    auto *edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    SetupPasswordBox(edit);
    edit->setMinimumWidth(200);
    return edit;
}

} // namespace

TfrmModPass::TfrmModPass(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmModPass"));
    setWindowTitle(QStringLiteral("Modifica password"));

    editVecchia = passwordBox("editVecchia", this);
    editNuova = passwordBox("editNuova", this);
    editConferma = passwordBox("editConferma", this);

    // Enter in any box presses "Cambia".
    btnCambia = new QPushButton(QStringLiteral("Cambia"), this);
    btnCambia->setObjectName(QStringLiteral("btnCambia"));
    btnCambia->setDefault(true);
    btnAnnulla = new QPushButton(QStringLiteral("Annulla"), this);
    btnAnnulla->setObjectName(QStringLiteral("btnAnnulla"));
    btnAnnulla->setAutoDefault(false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Vecchia Password"), editVecchia);
    form->addRow(QStringLiteral("Nuova Password"), editNuova);
    form->addRow(QStringLiteral("Nuova password (conferma)"), editConferma);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnCambia);
    buttons->addWidget(btnAnnulla);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addSpacing(8);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(btnCambia, &QPushButton::clicked, this, &TfrmModPass::btnCambiaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &TfrmModPass::btnAnnullaClick);

    // Only the first instance registers, so a later one never replaces the dialog that
    // frmModPass() hands out.
    if (!instance)
        instance = this;
}

TfrmModPass::~TfrmModPass()
{
    if (instance == this)
        instance = nullptr;
}

// True only when btnCambiaClick saved a new password, since accept() is reached on no other path.
bool TfrmModPass::Execute()
{
    FormActivate();
    setResult(QDialog::Rejected);   // no result left over from the previous showing
    return ui::prompter().exec(this) == QDialog::Accepted;
}

void TfrmModPass::FormActivate() { editVecchia->setFocus(); }

// Without dmGenerale it throws std::runtime_error, which btnCambiaClick catches as a
// std::exception. The UPDATE has no condition, so every row of codici receives the value.
void TfrmModPass::SavePassword(const QString &enciphered)
{
    if (!dmGenerale)
        throw std::runtime_error("no data module");
    try {
        dmGenerale->OpenDB0();
        db::exec(dmGenerale->ta0, QStringLiteral("UPDATE codici SET pass_ric = ?"), {enciphered});
        dmGenerale->ta0.commitRetaining();
        dmGenerale->CloseDB0();
    } catch (...) {
        // Closing the service connection rolls back whatever was not committed.
        dmGenerale->CloseDB0();
        // Rethrown after the cleanup so the caller reports the failure; btnCambiaClick catches
        // only exceptions derived from std::exception.
        throw;
    }
}

// The checks run in order: old password, then the confirmation, then the save. Any failure,
// including a wrong old password, closes the dialog as Rejected.
void TfrmModPass::btnCambiaClick()
{
    bool changed = false;
    try {
        const QString vat = AppConfig().VatNumber;
        if (EncipherPassword(editVecchia->text(), vat) != AppConfig().RecipePassword) {
            ui::prompter().info(QStringLiteral("Vecchia password errata!"), QStringLiteral("Errore"));
        } else if (editNuova->text() != editConferma->text()) {
            ui::prompter().info(QStringLiteral("Attenzione! Conferma della nuova password errata!"),
                                QStringLiteral("Errore"));
        } else {
            const QString enciphered = EncipherPassword(editNuova->text(), vat);
            // If the save throws, the next line never runs, so AppConfig keeps the old password.
            SavePassword(enciphered);
            // Effective at once for every later check of this run.
            AppConfig().RecipePassword = enciphered;
            changed = true;
        }
    } catch (const std::exception &) {
        ui::prompter().info(QStringLiteral("Impossibile cambiare la password!"), QStringLiteral("Errore"));
    }
    if (changed) {
        ui::prompter().info(QStringLiteral("Password cambiata correttamente!"), QStringLiteral("Successo"));
        accept();
    } else {
        // No retry in place: the user starts again from the password dialog.
        done(QDialog::Rejected);
    }
}

void TfrmModPass::btnAnnullaClick()
{
    ui::prompter().info(QStringLiteral("Password non modificata!"), QStringLiteral("Annullamento"));
    done(QDialog::Rejected);
}

// Escape and the window's close button go through the cancel handler, so they show the same
// message.
void TfrmModPass::reject() { btnAnnullaClick(); }

// The instance is reused, so the boxes are emptied on every close for the next showing to start
// blank.
void TfrmModPass::done(int result)
{
    editVecchia->clear();
    editNuova->clear();
    editConferma->clear();
    QDialog::done(result);
}

TfrmModPass *frmModPass()
{
    if (!instance)
        new TfrmModPass;   // registers itself; lives as long as the program
    return instance;
}

// The result is true only when the password was actually changed.
bool ChangeRecipePassword() { return frmModPass()->Execute(); }
