// The password dialog (administrator and recipes) and the recipe password change dialog, on a real
// database: the change is written through the service connection and read back through another
// connection. The dialogs are driven through the scripted prompter, which runs each handler in
// place of the modal loop.
#include "ScriptedPrompter.h"
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "app/Cipher.h"
#include "app/frmModPass.h"
#include "app/frmPassword.h"
#include "data/dmGenerale.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QApplication>
#include <QTest>
#include <gcrypt.h>

namespace {

const QString Vat = QStringLiteral("03764180364");
// The dialog captions and message texts must match what the dialogs show character for character,
// because the prompter matches expectations on these exact strings.
const QString AdminCaption = QStringLiteral("Inserire password supervisore");
const QString RecipeCaption = QStringLiteral("Inserire password ricette");
const QString ChangeCaption = QStringLiteral("Modifica password");
const QString Wrong = QStringLiteral("Password errata!");
const QString WrongOld = QStringLiteral("Vecchia password errata!");
const QString WrongConfirm = QStringLiteral("Attenzione! Conferma della nuova password errata!");
const QString Changed = QStringLiteral("Password cambiata correttamente!");
const QString CannotChange = QStringLiteral("Impossibile cambiare la password!");
const QString NotChanged = QStringLiteral("Password non modificata!");

// qobject_cast gives null when the dialog passed to a handler is of another class, so a handler
// matched to the wrong dialog fails on the first member access.
TfrmPassword *asPassword(QDialog *d) { return qobject_cast<TfrmPassword *>(d); }
TfrmModPass *asModPass(QDialog *d) { return qobject_cast<TfrmModPass *>(d); }

// Types into the password dialog and presses OK.
void typeOK(QDialog *d, const QString &text)
{
    // The text is set directly, with no key events, and the click runs the OK handler at once, so
    // the dialog's result can be read as soon as this returns.
    asPassword(d)->editPassword->setText(text);
    asPassword(d)->btnOK->click();
}

// Fills the three boxes of the change dialog and presses "Cambia".
int change(QDialog *d, const QString &old, const QString &nuova, const QString &conferma)
{
    // Returns whatever result the "Cambia" click left on the dialog, so a handler can hand it to
    // the prompter in place of the return value of the modal loop.
    TfrmModPass *f = asModPass(d);
    f->editVecchia->setText(old);
    f->editNuova->setText(nuova);
    f->editConferma->setText(conferma);
    f->btnCambia->click();
    return f->result();
}

// The title of the last message shown.
QString lastTitle(const ScriptedPrompter &p) { return p.messages().isEmpty() ? QString() : p.messages().last().title; }

// The enciphered value of a known password and key: the stored form must never drift, or every
// password saved by an earlier version could no longer be verified.
const QString PinnedPassword = QStringLiteral("Fragola1");
const QString PinnedVat = QStringLiteral("03764180364");

} // namespace

// Each test runs on a fresh database built in init and dropped in cleanup, while the two dialogs
// and the AppConfig() settings carry over from one test to the next.
class TstPassword : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> database;
    // init also stores the raw pointer in the global dmGenerale, so the code under test reaches
    // this module; cleanup resets it before the database it was opened on.
    std::unique_ptr<TdmGenerale> dm;

    // PASS_RIC as the database holds it, read through a connection of its own.
    QString storedPassword()
    {
        // Uses its own attachment instead of the data module's connections, so it reads only what
        // has been committed.
        db::Attachment att;
        att.open(database->file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        return db::selectValue(tr, "SELECT pass_ric FROM codici").toString();
    }
    void execOther(const QString &sql)
    {
        db::Attachment att;
        att.open(database->file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        // The commit makes the statement visible to the data module's connections and to later
        // reads in the same test.
        att.executeImmediate(tr, sql);
        tr.commit();
    }
    // A recipe password already set, as a start-up would have read it.
    void setRecipePassword(const QString &clear)
    {
        // An empty clear password gives empty text, so an empty argument stores an empty PASS_RIC
        // and an empty config value, which is the "no password set" case of the data rows.
        const QString enciphered = EncipherPassword(clear, Vat);
        execOther(QStringLiteral("UPDATE codici SET pass_ric = %1").arg(db::quoted(enciphered)));
        // Both the row and the in-memory value are written, so a test that reads either one back
        // starts from the same value.
        AppConfig().RecipePassword = enciphered;
    }
    void verifyBoxesEmpty()
    {
        // Every dialog call, whether accepted, refused or cancelled, must leave all four boxes
        // empty, because the same dialog objects are reused by the next call.
        QVERIFY(frmPassword()->editPassword->text().isEmpty());
        QVERIFY(frmModPass()->editVecchia->text().isEmpty());
        QVERIFY(frmModPass()->editNuova->text().isEmpty());
        QVERIFY(frmModPass()->editConferma->text().isEmpty());
    }

private slots:
    void init()
    {
        // A new database file for each test, with the program and database folders pointed at it,
        // so no test sees the writes of another.
        database = std::make_unique<TestDatabase>();
        AppConfig().ProgramFolder = database->folder();
        AppConfig().DBPath = database->folder();
        // The VAT number goes in through a separate connection before the data module exists, and
        // the config copy is set to match.
        execOther(QStringLiteral("UPDATE codici SET piva = %1").arg(db::quoted(Vat)));
        AppConfig().VatNumber = Vat;
        // Cleared because AppConfig() keeps its value from the previous test.
        AppConfig().RecipePassword.clear();
        dm = std::make_unique<TdmGenerale>();
        dmGenerale = dm.get();
    }
    void cleanup()
    {
        dm.reset();
        database.reset();
    }
    // The database engine is shut down once, after the last test and its cleanup.
    void cleanupTestCase() { db::engine::shutdown(); }

    // --- the enciphered form -------------------------------------------------------------------

    void encipherment_data()
    {
        // The rows cover a password shorter than, equal to and longer than one 16-byte block,
        // non-ASCII text and spaces only; each must give the same 24-character length.
        QTest::addColumn<QString>("password");
        QTest::newRow("one letter") << "a";
        QTest::newRow("ordinary") << "Fragola1";
        QTest::newRow("one Twofish block long") << "0123456789abcdef";
        QTest::newRow("long") << QString(300, QChar('x'));
        QTest::newRow("accents and euro") << QStringLiteral("Caffè€ già");
        QTest::newRow("spaces only") << "   ";
    }
    void encipherment()
    {
        QFETCH(QString, password);
        const QString text = EncipherPassword(password, Vat);
        // Fits PASS_RIC whatever the length, and is plain ASCII for a WIN1252 column.
        QCOMPARE(text.size(), 24);
        // 16 enciphered bytes in Base64 take ceil(16/3) = 6 groups of 4 characters, 24 in all with
        // "==" padding, which is why the length is the same for every input.
        QVERIFY(QString::fromLatin1(text.toLatin1()) == text);
        // Enciphering is deterministic, with no random salt or IV, so a typed password can be
        // checked by enciphering it again and comparing the texts.
        QCOMPARE(EncipherPassword(password, Vat), text);
        QVERIFY(EncipherPassword(password, QStringLiteral("03764180365")) != text);
        // An empty key still gives a block that differs from the one under the real VAT number.
        QVERIFY(EncipherPassword(password, QString()) != text);
        QVERIFY(EncipherPassword(password + QLatin1Char('!'), Vat) != text);

        // The block is the password's SHA-256 digest enciphered with Twofish under the SHA-256
        // digest of the VAT number: deciphering it gives the digest back.
        const QByteArray key = QCryptographicHash::hash(Vat.toUtf8(), QCryptographicHash::Sha256);
        // The Base64 decodes back to one 16-byte Twofish block.
        QByteArray block = QByteArray::fromBase64(text.toLatin1());
        QCOMPARE(block.size(), 16);
        gcry_cipher_hd_t hd = nullptr;
        // ECB on a single block needs no IV; the key is the full 32-byte SHA-256 digest, a 256-bit
        // Twofish key.
        QCOMPARE(gcry_cipher_open(&hd, GCRY_CIPHER_TWOFISH, GCRY_CIPHER_MODE_ECB, 0), gcry_error_t(0));
        QCOMPARE(gcry_cipher_setkey(hd, key.constData(), size_t(key.size())), gcry_error_t(0));
        // A null input buffer makes libgcrypt decipher the block in place.
        QCOMPARE(gcry_cipher_decrypt(hd, block.data(), size_t(block.size()), nullptr, 0), gcry_error_t(0));
        gcry_cipher_close(hd);
        // The block holds only the first 16 of the digest's 32 bytes, hence left(16); for "a", its
        // SHA-256 digest is cut to 16 bytes, enciphered, then written as 24 Base64 characters.
        QCOMPARE(block, QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Sha256).left(16));
    }
    void emptyPasswordIsTheEmptyText()
    {
        // An empty password gives empty text whatever the key, so an empty PASS_RIC means no
        // password, and changeSucceeds expects length 0 for an empty new password.
        QCOMPARE(EncipherPassword(QString(), Vat), QString());
        QCOMPARE(EncipherPassword(QString(), QString()), QString());
    }
    void storedFormIsStable()
    {
        const QString text = EncipherPassword(PinnedPassword, PinnedVat);
        // Any change to the digest, the key derivation, the cipher, the mode or the Base64 step
        // would change this literal and make the test fail.
        QCOMPARE(text, QStringLiteral("bqb4d7CYeBu1F6CfpIJ+xA=="));
    }

    // --- the password dialog ---------------------------------------------------------------

    void administratorPassword_data()
    {
        // Only the exact lower-case text is accepted; a change of case, a trailing space, a
        // missing letter or an empty box is refused.
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "quilbetor" << true;
        QTest::newRow("capital initial") << "Quilbetor" << false;
        QTest::newRow("all capitals") << "QUILBETOR" << false;
        QTest::newRow("trailing space") << "quilbetor " << false;
        QTest::newRow("one letter short") << "quilbeto" << false;
        QTest::newRow("empty") << "" << false;
    }
    void administratorPassword()
    {
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        // Counts how many times the dialog closes; a refused attempt must not close it.
        QSignalSpy closed(frmPassword(), &QDialog::finished);
        ScriptedPrompter p;
        // The prompter runs this handler instead of the modal loop, and AskAdministratorPassword
        // receives the value it returns.
        p.expectDialog(AdminCaption, [&](QDialog *d) {
            typeOK(d, typed);
            if (accepted)
                return d->result();
            // Refused: the message, and the dialog still open for another try, which succeeds.
            [&] {
                QCOMPARE(lastTitle(p), QStringLiteral("Errore"));
                QCOMPARE(closed.count(), 0);
                // Ready for the next attempt: the box emptied and holding the focus.
                QVERIFY(asPassword(d)->editPassword->text().isEmpty());
                QCOMPARE(d->focusWidget(), asPassword(d)->editPassword);
            }();
            typeOK(d, QStringLiteral("quilbetor"));
            return d->result();
        });
        // The "Password errata!" message is expected only in the rows where the first attempt is
        // refused.
        if (!accepted)
            p.expectInfo(Wrong);
        QVERIFY(AskAdministratorPassword());
        p.verifyDone();
        QCOMPARE(closed.count(), 1);
        QVERIFY(!frmPassword()->btnCambia->isEnabled());
        verifyBoxesEmpty();
    }

    // Drives the dialog with real focus and key events: Return reaches OK as the default button,
    // and after a refusal the focus must be back in the box for the second typing to land there.
    void wrongPasswordThenTheKeyboardOnly()
    {
        // On the shown dialog: typed, Enter, the message, typed again where the focus is, Enter.
        ScriptedPrompter p;
        p.expectDialog(AdminCaption, [](QDialog *d) {
            d->show();
            d->activateWindow();
            // focusWidget() only points into the dialog once its window is active, so the test
            // waits for that before typing.
            [&] { QVERIFY(QTest::qWaitForWindowActive(d)); }();
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("sbagliata"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("quilbetor"));
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            // Hidden before returning, so the shared dialog is not left on screen for later tests.
            d->hide();
            return d->result();
        });
        p.expectInfo(Wrong);
        QVERIFY(AskAdministratorPassword());
        p.verifyDone();
    }

    void enterInTheChangeDialogChanges()
    {
        setRecipePassword(QStringLiteral("Pistacchio"));
        ScriptedPrompter p;
        // The change is confirmed by pressing Return in the confirmation box, not by clicking
        // "Cambia".
        p.expectDialog(ChangeCaption, [](QDialog *d) {
            TfrmModPass *f = asModPass(d);
            d->show();
            d->activateWindow();
            [&] { QVERIFY(QTest::qWaitForWindowActive(d)); }();
            QTest::keyClicks(f->editVecchia, QStringLiteral("Pistacchio"));
            QTest::keyClicks(f->editNuova, QStringLiteral("Nocciola"));
            f->editConferma->setFocus();
            QTest::keyClicks(f->editConferma, QStringLiteral("Nocciola"));
            QTest::keyClick(f->editConferma, Qt::Key_Return);
            d->hide();
            return d->result();
        });
        p.expectInfo(Changed);
        QVERIFY(ChangeRecipePassword());
        p.verifyDone();
        // AppConfig().VatNumber equals Vat here, because init set both.
        QCOMPARE(storedPassword(), EncipherPassword(QStringLiteral("Nocciola"), AppConfig().VatNumber));
    }

    // The second text is right but is closed with "Chiudi", so the call must return false; the
    // single "Password errata!" comes from the first attempt, typed with a capital initial.
    void chiudiGivesNoOK()
    {
        ScriptedPrompter p;
        p.expectDialog(AdminCaption, [](QDialog *d) {
            typeOK(d, QStringLiteral("Quilbetor"));
            asPassword(d)->editPassword->setText(QStringLiteral("quilbetor"));
            asPassword(d)->btnChiudi->click();   // typed right, but closed without OK
            return d->result();
        });
        p.expectInfo(Wrong);
        QVERIFY(!AskAdministratorPassword());
        p.verifyDone();
        verifyBoxesEmpty();
    }

    void recipePassword_data()
    {
        // An empty stored value means no recipe password is set: then only an empty box is
        // accepted, as the last two rows show.
        QTest::addColumn<QString>("stored");   // in clear; empty: no password set
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("accepted");
        QTest::newRow("right") << "Fragola1" << "Fragola1" << true;
        QTest::newRow("case counts") << "Fragola1" << "fragola1" << false;
        QTest::newRow("empty typed") << "Fragola1" << "" << false;
        QTest::newRow("the administrator password") << "Fragola1" << "quilbetor" << false;
        // Typing the stored enciphered text must not match, because what is typed is enciphered
        // before the comparison.
        QTest::newRow("the enciphered text typed") << "Fragola1" << EncipherPassword("Fragola1", Vat) << false;
        QTest::newRow("none set, empty typed") << "" << "" << true;
        QTest::newRow("none set, text typed") << "" << "Fragola1" << false;
    }
    void recipePassword()
    {
        QFETCH(QString, stored);
        QFETCH(QString, typed);
        QFETCH(bool, accepted);
        setRecipePassword(stored);
        ScriptedPrompter p;
        p.expectDialog(RecipeCaption, [&](QDialog *d) {
            typeOK(d, typed);
            // A refused attempt leaves the dialog open for another try, so refused rows close it
            // with "Chiudi" to end the call.
            if (!accepted)
                asPassword(d)->btnChiudi->click();
            return d->result();
        });
        if (!accepted)
            p.expectInfo(Wrong);
        QCOMPARE(AskRecipePassword(), accepted);
        p.verifyDone();
        // The call leaves the shared dialog in recipe mode, where "Cambia" is enabled.
        QVERIFY(frmPassword()->btnCambia->isEnabled());
        verifyBoxesEmpty();
    }

    // The recipe lock switches to recipes; the administrator command must switch back, or the
    // recipe password would unlock the administrator menu.
    void modeSwitchesBackToAdministrator()
    {
        setRecipePassword(QStringLiteral("Menta"));
        ScriptedPrompter p;
        p.expectDialog(RecipeCaption, [](QDialog *d) {
            typeOK(d, QStringLiteral("Menta"));
            return d->result();
        });
        QVERIFY(AskRecipePassword());
        // The mode stays on the shared dialog after the call returns and changes only when the
        // administrator command sets it again.
        QCOMPARE(frmPassword()->mode(), TfrmPassword::Mode::Recipes);

        p.expectDialog(AdminCaption, [](QDialog *d) {
            asPassword(d)->btnCambia->click();   // disabled: no change dialog
            // The recipe password typed into the administrator dialog is refused.
            typeOK(d, QStringLiteral("Menta"));
            asPassword(d)->btnChiudi->click();
            return d->result();
        });
        p.expectInfo(Wrong);
        QVERIFY(!AskAdministratorPassword());
        p.verifyDone();
        QCOMPARE(frmPassword()->mode(), TfrmPassword::Mode::Administrator);
        QVERIFY(!frmPassword()->btnCambia->isEnabled());
    }

    // "Cambia" of the password dialog: the change dialog on top; the new password counts at once
    // in the dialog still open below it.
    void changeFromThePasswordDialog()
    {
        setRecipePassword(QStringLiteral("Menta"));
        ScriptedPrompter p;
        p.expectDialog(RecipeCaption, [](QDialog *d) {
            // The click runs the change dialog's handler, which is the next expectation, before
            // returning; its "Password cambiata" message therefore comes before the "Password
            // errata!" caused by typing the old password below.
            asPassword(d)->btnCambia->click();
            typeOK(d, QStringLiteral("Menta"));
            // The old password has to fail at once in the dialog that was already open before the
            // change.
            [&] { QVERIFY2(d->result() != QDialog::Accepted, "old password still accepted"); }();
            typeOK(d, QStringLiteral("Limone"));
            return d->result();
        });
        p.expectDialog(ChangeCaption, [](QDialog *d) {
            return change(d, QStringLiteral("Menta"), QStringLiteral("Limone"), QStringLiteral("Limone"));
        });
        p.expectInfo(Changed);
        p.expectInfo(Wrong);
        QVERIFY(AskRecipePassword());
        p.verifyDone();
        QCOMPARE(storedPassword(), EncipherPassword(QStringLiteral("Limone"), Vat));
        verifyBoxesEmpty();
    }

    // --- the change dialog -----------------------------------------------------------------

    void changeRefused_data()
    {
        // The old password is checked before the confirmation: the row with both wrong reports
        // only the old one.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("nuova");
        QTest::addColumn<QString>("conferma");
        QTest::addColumn<QString>("message");
        QTest::newRow("wrong old") << "Vaniglia" << "Vanilla" << "Cocco" << "Cocco" << WrongOld;
        QTest::newRow("old with a capital changed") << "Vaniglia" << "vaniglia" << "Cocco" << "Cocco" << WrongOld;
        QTest::newRow("empty old while one is set") << "Vaniglia" << "" << "Cocco" << "Cocco" << WrongOld;
        // When no password is set, only an empty old box matches.
        QTest::newRow("old typed while none is set") << "" << "Vaniglia" << "Cocco" << "Cocco" << WrongOld;
        QTest::newRow("wrong old and confirmation") << "Vaniglia" << "x" << "Cocco" << "Coco" << WrongOld;
        QTest::newRow("confirmation differs") << "Vaniglia" << "Vaniglia" << "Cocco" << "cocco" << WrongConfirm;
        QTest::newRow("confirmation empty") << "Vaniglia" << "Vaniglia" << "Cocco" << "" << WrongConfirm;
        // A trailing space is enough to make the confirmation differ.
        QTest::newRow("first, confirmation differs") << "" << "" << "Cocco" << "Cocco " << WrongConfirm;
    }
    void changeRefused()
    {
        QFETCH(QString, stored);
        QFETCH(QString, old);
        QFETCH(QString, nuova);
        QFETCH(QString, conferma);
        QFETCH(QString, message);
        setRecipePassword(stored);
        // The enciphered value, or empty when no password is set; neither the row nor the config
        // may move away from it.
        const QString before = AppConfig().RecipePassword;
        QSignalSpy closed(frmModPass(), &QDialog::finished);
        ScriptedPrompter p;
        p.expectDialog(ChangeCaption, [&](QDialog *d) { return change(d, old, nuova, conferma); });
        p.expectInfo(message);
        QVERIFY(!ChangeRecipePassword());
        p.verifyDone();
        QCOMPARE(lastTitle(p), QStringLiteral("Errore"));
        // Closed after the message, without a retry, and nothing changed.
        QCOMPARE(closed.count(), 1);
        QCOMPARE(AppConfig().RecipePassword, before);
        QCOMPARE(storedPassword(), before);
        // The data module's DB0 must be closed again after the attempt, even a refused one.
        QVERIFY(!dm->DB0.isOpen());
        verifyBoxesEmpty();
    }

    void changeSucceeds_data()
    {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("old");
        QTest::addColumn<QString>("nuova");
        // With no password set, the old box is left empty; an empty new password stores empty
        // text, so afterwards none is set.
        QTest::newRow("first password, old left empty") << "" << "" << "Pistacchio";
        QTest::newRow("replaced") << "Pistacchio" << "Pistacchio" << "Nocciola";
        QTest::newRow("new password empty") << "Pistacchio" << "Pistacchio" << "";
        QTest::newRow("long new password") << "Pistacchio" << "Pistacchio" << QString(120, QChar('n'));
        QTest::newRow("accented new password") << "" << "" << QStringLiteral("Caffè€");
        // Setting the same password again counts as a success, with the usual message.
        QTest::newRow("same again") << "Pistacchio" << "Pistacchio" << "Pistacchio";
    }
    void changeSucceeds()
    {
        QFETCH(QString, stored);
        QFETCH(QString, old);
        QFETCH(QString, nuova);
        setRecipePassword(stored);
        ScriptedPrompter p;
        p.expectDialog(ChangeCaption, [&](QDialog *d) { return change(d, old, nuova, nuova); });
        p.expectInfo(Changed);
        QVERIFY(ChangeRecipePassword());
        QCOMPARE(lastTitle(p), QStringLiteral("Successo"));

        const QString expected = EncipherPassword(nuova, Vat);
        // For example, "Nocciola" gives 24 characters, while the empty new password gives 0.
        QCOMPARE(expected.size(), nuova.isEmpty() ? 0 : 24);
        QCOMPARE(AppConfig().RecipePassword, expected);
        QCOMPARE(storedPassword(), expected);
        QVERIFY(!dm->DB0.isOpen());
        verifyBoxesEmpty();

        // The next check expects the new password, at once.
        p.expectDialog(RecipeCaption, [&](QDialog *d) {
            // In the "same again" row the old password is also the new one, so there is no refused
            // attempt to try first.
            if (stored != nuova) {
                typeOK(d, stored);
                [&] { QVERIFY2(d->result() != QDialog::Accepted, "old password accepted"); }();
            }
            typeOK(d, nuova);
            return d->result();
        });
        if (stored != nuova)
            p.expectInfo(Wrong);
        QVERIFY(AskRecipePassword());
        p.verifyDone();
    }

    void changeCancelled_data()
    {
        QTest::addColumn<bool>("escape");
        // "Annulla" and reject() must both report "Password non modificata!" and leave the row and
        // the config unchanged.
        QTest::newRow("Annulla") << false;
        QTest::newRow("Escape or close box") << true;
    }
    void changeCancelled()
    {
        QFETCH(bool, escape);
        setRecipePassword(QStringLiteral("Vaniglia"));
        const QString before = AppConfig().RecipePassword;
        ScriptedPrompter p;
        p.expectDialog(ChangeCaption, [&](QDialog *d) {
            TfrmModPass *f = asModPass(d);
            f->editVecchia->setText(QStringLiteral("Vaniglia"));
            f->editNuova->setText(QStringLiteral("Cocco"));
            f->editConferma->setText(QStringLiteral("Cocco"));
            if (escape)
                f->reject();
            else
                f->btnAnnulla->click();
            return f->result();
        });
        p.expectInfo(NotChanged);
        QVERIFY(!ChangeRecipePassword());
        p.verifyDone();
        // The cancellation message has its own title, unlike the "Errore" of a refusal.
        QCOMPARE(lastTitle(p), QStringLiteral("Annullamento"));
        QCOMPARE(AppConfig().RecipePassword, before);
        QCOMPARE(storedPassword(), before);
        verifyBoxesEmpty();
    }

    void databaseErrorWhileSaving_data()
    {
        QTest::addColumn<bool>("missingDatabase");
        QTest::newRow("database not found") << true;
        QTest::newRow("update refused by the database") << false;
    }
    void databaseErrorWhileSaving()
    {
        QFETCH(bool, missingDatabase);
        setRecipePassword(QStringLiteral("Vaniglia"));
        const QString before = AppConfig().RecipePassword;
        if (missingDatabase) {
            // DBPath points to a folder that does not exist, so the connection opened for the
            // change cannot find the database file.
            AppConfig().DBPath = database->folder() + QStringLiteral("altrove/");
        } else {
            // The exception and the BEFORE UPDATE trigger make every UPDATE of codici fail; they
            // are created only after setRecipePassword, so the setup update still goes through.
            execOther(QStringLiteral("CREATE EXCEPTION no_pass 'no'"));
            execOther(QStringLiteral("CREATE TRIGGER codici_no_pass FOR codici BEFORE UPDATE AS BEGIN "
                                     "EXCEPTION no_pass; END"));
        }
        ScriptedPrompter p;
        p.expectDialog(ChangeCaption, [](QDialog *d) {
            return change(d, QStringLiteral("Vaniglia"), QStringLiteral("Cocco"), QStringLiteral("Cocco"));
        });
        p.expectInfo(CannotChange);
        QVERIFY(!ChangeRecipePassword());
        p.verifyDone();
        QCOMPARE(lastTitle(p), QStringLiteral("Errore"));
        AppConfig().DBPath = database->folder();
        QCOMPARE(AppConfig().RecipePassword, before);
        QCOMPARE(storedPassword(), before);
        // DB0 must be closed again even when the open or the update failed.
        QVERIFY(!dm->DB0.isOpen());
        verifyBoxesEmpty();
    }

    // The VAT number is the key: a password set under one VAT number no longer matches once the
    // settings row carries another, as read at the next start.
    void newVatNumberInvalidatesThePassword()
    {
        ScriptedPrompter p;
        p.expectDialog(ChangeCaption, [](QDialog *d) {
            // No password is set after init, so the old box is left empty.
            return change(d, QString(), QStringLiteral("Gianduia"), QStringLiteral("Gianduia"));
        });
        p.expectInfo(Changed);
        QVERIFY(ChangeRecipePassword());

        // A start under the same VAT number reads the stored password back and it matches.
        AppConfig().RecipePassword.clear();
        // DataModuleCreate reads the settings row again, as a start would, and refills
        // RecipePassword from PASS_RIC.
        dm->DataModuleCreate();
        QCOMPARE(AppConfig().RecipePassword, EncipherPassword(QStringLiteral("Gianduia"), Vat));
        p.expectDialog(RecipeCaption, [](QDialog *d) {
            typeOK(d, QStringLiteral("Gianduia"));
            return d->result();
        });
        QVERIFY(AskRecipePassword());

        // A different VAT number in the settings row; the stored PASS_RIC keeps the text
        // enciphered under the old key.
        execOther(QStringLiteral("UPDATE codici SET piva = '01234567890'"));
        // A new data module, with the global pointer moved to it, then created again so that it
        // reads the new VAT number into AppConfig().
        dm = std::make_unique<TdmGenerale>();
        dmGenerale = dm.get();
        dm->DataModuleCreate();
        QCOMPARE(AppConfig().VatNumber, QStringLiteral("01234567890"));
        p.expectDialog(RecipeCaption, [](QDialog *d) {
            // "Gianduia" enciphered under the new key no longer equals the stored text, so it is
            // refused and the dialog is closed with "Chiudi".
            typeOK(d, QStringLiteral("Gianduia"));
            asPassword(d)->btnChiudi->click();
            return d->result();
        });
        p.expectInfo(Wrong);
        QVERIFY(!AskRecipePassword());
        p.verifyDone();
    }

    // --- appearance ------------------------------------------------------------------------

    void dialogsLookRight()
    {
        // The dialog's caption follows its mode, and FormActivate applies it, so the mode is set
        // before the activation.
        TfrmPassword *pass = frmPassword();
        QCOMPARE(frmPassword(), pass);   // one long-lived dialog
        pass->setMode(TfrmPassword::Mode::Recipes);
        pass->FormActivate();
        QCOMPARE(pass->windowTitle(), RecipeCaption);
        QCOMPARE(pass->lblPassword->text(), QStringLiteral("Password"));
        QCOMPARE(pass->editPassword->echoMode(), QLineEdit::Password);
        QVERIFY(pass->btnOK->isDefault());
        QCOMPARE(pass->btnOK->text(), QStringLiteral("OK"));
        QCOMPARE(pass->btnCambia->text(), QStringLiteral("Cambia"));
        QCOMPARE(pass->btnChiudi->text(), QStringLiteral("Chiudi"));
        pass->show();
        pass->editPassword->setText(QStringLiteral("segreto"));
        // The screenshots go to the current working directory.
        const QString folder = QDir::currentPath() + QLatin1Char('/');
        QVERIFY(pass->grab().save(folder + QStringLiteral("tst_password_frmPassword.png")));
        // The shared dialog is put back into administrator mode and its box cleared, so tests that
        // run after this one find it as a fresh start leaves it.
        pass->setMode(TfrmPassword::Mode::Administrator);
        pass->hide();
        pass->editPassword->clear();

        TfrmModPass *mod = frmModPass();
        QCOMPARE(mod->windowTitle(), ChangeCaption);
        for (const QString &label : {QStringLiteral("Vecchia Password"), QStringLiteral("Nuova Password"),
                                     QStringLiteral("Nuova password (conferma)")}) {
            bool found = false;
            // The labels are found among all QLabel children by their text, so each caption only
            // has to exist somewhere in the dialog.
            for (QLabel *l : mod->findChildren<QLabel *>())
                found = found || l->text() == label;
            QVERIFY2(found, qPrintable(label));
        }
        QCOMPARE(mod->btnCambia->text(), QStringLiteral("Cambia"));
        QCOMPARE(mod->btnAnnulla->text(), QStringLiteral("Annulla"));
        mod->show();
        mod->editVecchia->setText(QStringLiteral("vecchia"));
        mod->editNuova->setText(QStringLiteral("nuova"));
        QVERIFY(mod->grab().save(folder + QStringLiteral("tst_password_frmModPass.png")));
        mod->hide();
        mod->editVecchia->clear();
        mod->editNuova->clear();
    }
};

// QTEST_MAIN creates the QApplication that the widgets and the focus checks need, then runs every
// private slot in turn.
QTEST_MAIN(TstPassword)
#include "tst_password.moc"
