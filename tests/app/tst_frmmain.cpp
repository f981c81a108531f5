// The main window's frame: menus, toolbar, caption, the company lines, the start-up timer, the
// pending-changes guard of the commands and the backup command.
#include "AppFixture.h"
#include "support/ScriptedPrompter.h"
#include "app/AppConfig.h"
#include "app/frmBackup.h"
#include "app/frmMain.h"
#include "app/frmPassword.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

// init and cleanup run around every test function, so each one gets a fresh temporary program
// folder, a fresh prompter and a fresh main window.
class TestFrmMain : public QObject {
    Q_OBJECT
private slots:
    void init();
    void cleanup();

    void menuBarIsExactlyTheProgramsMenus();
    void menusDisabledUntilTheStartupTimer();
    void administratorSubmenuReplacesItsItem();
    void toolbarInitialState_data();
    void toolbarInitialState();
    void navigatorHintsAndUnbound();
    void fixedCentredClientArea();
    void captionAndCompanyData();
    void canCloseRefusesWithPendingChanges();
    void windowCommandsWaitForSaveOrCancel_data();
    void windowCommandsWaitForSaveOrCancel();
    void windowCommandsSilentWithoutDatabase();
    void featuresInPreparationShowWorkingBox();
    void administratorPasswordUnlocksTheSubmenu();
    void backupDriveIsFirstVolumeNamedBrivola_data();
    void backupDriveIsFirstVolumeNamedBrivola();
    void backupCommand();

private:
    std::unique_ptr<TempProgramFolder> folder_;
    std::unique_ptr<ScriptedPrompter> prompter_;
    std::unique_ptr<TfrmMain> frm_;
};

void TestFrmMain::init()
{
    folder_ = std::make_unique<TempProgramFolder>();
    prompter_ = std::make_unique<ScriptedPrompter>();
    // The window takes the folder's path, so the folder is created first.
    frm_ = std::make_unique<TfrmMain>(folder_->path());
}

void TestFrmMain::cleanup()
{
    // Teardown runs in reverse order of creation, so the window is gone before the folder it was
    // built on.
    frm_.reset();
    prompter_.reset();
    folder_.reset();
}

namespace {

// The menu bar written out: "name|caption" per entry, items indented, "-" for a separator,
// "(hidden)" after an entry that is not visible.
QStringList describe(const QList<QAction *> &actions, const QString &indent = QString())
{
    QStringList out;
    for (QAction *a : actions) {
        if (a->isSeparator()) {
            out << indent + QStringLiteral("-");
            continue;
        }
        out << indent + a->objectName() + QLatin1Char('|') + a->text() +
                   (a->isVisible() ? QString() : QStringLiteral(" (hidden)"));
        // Recursion adds two spaces per level, so the administrator submenu's items appear with
        // four spaces.
        if (a->menu())
            out << describe(a->menu()->actions(), indent + QStringLiteral("  "));
    }
    return out;
}

// Collects only the items directly under each top-level menu. A submenu shows up through its menu
// action, while its own items are not included.
QList<QAction *> menuItems(const TfrmMain &frm)
{
    QList<QAction *> items;
    for (QAction *top : frm.menuBar()->actions()) {
        if (top->menu())
            items << top->menu()->actions();
    }
    return items;
}

} // namespace

void TestFrmMain::menuBarIsExactlyTheProgramsMenus()
{
    // Order, captions, separators and visibility are all part of the expected list. At start, the
    // first Amministratore entry is visible and the submenu of the same caption is hidden.
    const QStringList expected = {
        "Registrazioni1|&Registrazioni",
        "  Caricomagazzino1|&Carico magazzino",
        "  Produzione1|&Produzione",
        "  Altriusi1|Altri usi",
        "Riepiloghi1|Ri&epiloghi",
        "Fornitori1|&Fornitori",
        "  Anagrafica1|&Anagrafica",
        "Ingredienti1|&Ingredienti",
        "  Tabellaingredienti1|&Tabella ingredienti",
        "  Titolazioneingrediente1|&Titolazione ingrediente",
        "  -",
        "  Visualizzamagazzino1|&Visualizza magazzino",
        "Ricette1|Ri&cette",
        "  GestionesistemaRizododo1|Gestione sistema &Rizododo",
        "  GestionesistemaVelmonti1|Gestione sistema &Velmonti",
        "  -",
        "  Tabellaricette1|&Tabella ricette",
        "Assistenza1|&Assistenza",
        "  Informazioni1|&Informazioni",
        "  Controllaaggiornamentiora1|&Controlla aggiornamenti ora",
        "  ControllaAggAutomat1|Controllo aggiornamenti automatico",
        "  -",
        "  Teleassistenzaremota1|Teleassistenza &remota",
        "  Hotlinetelefonica1|Hotline (&telefonica)",
        "  HotlineSkype1|Hotline (&Skype)",
        "  -",
        "  Amministratore1|&Amministratore",
        "  Amministratore2|&Amministratore (hidden)",
        "    Categorie1|&Categorie",
        "    Parametri1|&Parametri",
        "    Preferenze1|Preferenze",
        "Impostazioni1|I&mpostazioni",
        "  Tastisceltarapida1|Tasti &scelta rapida",
        "  Backuparchivi1|&Backup archivi",
        "  Parametribilanciamento1|&Parametri bilanciamento",
        "Uscita1|&Uscita",
        "  Termina1|&Termina programma",
    };
    QCOMPARE(describe(frm_->menuBar()->actions()), expected);
    QVERIFY(frm_->ControllaAggAutomat1->isCheckable());

    // "Tabella Fornitori" is a command without a menu entry.
    QAction *tabella = frm_->findChild<QAction *>(QStringLiteral("TabellaFornitori1"));
    QVERIFY(tabella);
    QCOMPARE(tabella->text(), QStringLiteral("&Tabella Fornitori"));
    QVERIFY(!menuItems(*frm_).contains(tabella));
}

void TestFrmMain::menusDisabledUntilTheStartupTimer()
{
    const QList<QAction *> bar = frm_->menuBar()->actions();
    for (QAction *a : bar)
        QVERIFY2(!a->isEnabled(), qPrintable(a->objectName()));
    for (QAction *a : menuItems(*frm_)) {
        if (!a->isSeparator() && !a->menu())
            QVERIFY2(!a->isEnabled() || frm_->Amministratore2->actions().contains(a), qPrintable(a->objectName()));
    }

    // The data module starts the timer when the database is open; the tick enables everything once.
    QVERIFY(!frm_->Timer1->isActive());
    QVERIFY(frm_->Timer1->isSingleShot());
    QCOMPARE(frm_->Timer1->interval(), 1000);
    frm_->Timer1->start();
    // The 3000 ms timeout leaves room above the 1000 ms single-shot interval.
    QTRY_VERIFY_WITH_TIMEOUT(frm_->Caricomagazzino1->isEnabled(), 3000);
    // The timer is single-shot, so it is no longer active after its one tick.
    QVERIFY(!frm_->Timer1->isActive());
    for (QAction *a : bar)
        QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    for (QAction *a : menuItems(*frm_)) {
        // Only visible items must be enabled after the tick, which leaves the hidden administrator
        // submenu unchecked.
        if (a->isVisible())
            QVERIFY2(a->isEnabled(), qPrintable(a->objectName()));
    }
    prompter_->verifyDone();
}

void TestFrmMain::administratorSubmenuReplacesItsItem()
{
    // The menus are enabled first, then the submenu is swapped in for the plain item, and its
    // three items must be both enabled and visible.
    frm_->AbilitaMenu();
    frm_->ShowAdminMenu();
    QVERIFY(!frm_->Amministratore1->isVisible());
    QVERIFY(frm_->Amministratore2->menuAction()->isVisible());
    QVERIFY(frm_->Amministratore2->menuAction()->isEnabled());
    for (QAction *a : {frm_->Categorie1, frm_->Parametri1, frm_->Preferenze1})
        QVERIFY2(a->isEnabled() && a->isVisible(), qPrintable(a->objectName()));
}

void TestFrmMain::toolbarInitialState_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("hint");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<bool>("visible");

    // Save, Cancel, Print, Grid and Export start disabled; SpeedButton2 exists but is hidden.
    QTest::newRow("SpeedButton1") << "SpeedButton1" << "" << "Registrazione operazioni" << true << true;
    QTest::newRow("SpeedButton2") << "SpeedButton2" << "Lista (F3)" << "" << true << false;
    QTest::newRow("sbCommit") << "sbCommit" << "&Salva" << "Memorizza le modifiche nel database [F10]" << false << true;
    QTest::newRow("sbRollback") << "sbRollback" << "&Annulla" << "Annulla le modifiche nel database [F8]" << false
                                << true;
    QTest::newRow("sbRefresh") << "sbRefresh" << "A&ggiorna" << "Ricarica i dati dal database [F5]" << true << true;
    QTest::newRow("sbPrint") << "sbPrint" << "S&tampa" << "" << false << true;
    QTest::newRow("sbGrid") << "sbGrid" << "Grid" << "" << false << true;
    QTest::newRow("sbExport") << "sbExport" << "&Export" << "" << false << true;
    QTest::newRow("sbExit") << "sbExit" << "Esci" << "" << true << true;
}

void TestFrmMain::toolbarInitialState()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QString, hint);
    QFETCH(bool, enabled);
    QFETCH(bool, visible);

    // isVisible is false for any widget whose window was never shown, so the window is shown
    // first.
    frm_->show();
    auto *b = frm_->findChild<QToolButton *>(name);
    QVERIFY(b);
    QCOMPARE(b->text(), caption);
    QCOMPARE(b->toolTip(), hint);
    QCOMPARE(b->isEnabled(), enabled);
    QCOMPARE(b->isVisible(), visible);
    QVERIFY(frm_->Panel1->isAncestorOf(b));
}

void TestFrmMain::navigatorHintsAndUnbound()
{
    const QStringList hints = {"Primo", "Precedente", "Successivo", "Ultimo", "Nuovo [Ctrl+Ins]",
                               "Cancella [Ctrl+Canc]"};
    // Hints are indexed by the Button enum value, so the list must follow the enum's order.
    for (int i = 0; i < ui::DBNavigator::ButtonCount; ++i) {
        QToolButton *b = frm_->DBNavigator1->button(static_cast<ui::DBNavigator::Button>(i));
        QCOMPARE(b->toolTip(), hints.at(i));
        QVERIFY(!b->isEnabled());
    }
    // Left to right: the operations button, the navigator, Save ... Exit.
    frm_->show();
    // x positions are meaningful only after the window has been laid out and exposed.
    QVERIFY(QTest::qWaitForWindowExposed(frm_.get()));
    QVERIFY(frm_->SpeedButton1->x() < frm_->DBNavigator1->x());
    QVERIFY(frm_->DBNavigator1->x() < frm_->sbCommit->x());
    int x = frm_->sbCommit->x();
    // Walks the buttons in the expected order, requiring each x to be strictly greater than the
    // previous one.
    for (QToolButton *b : {frm_->sbRollback, frm_->sbRefresh, frm_->sbPrint, frm_->sbGrid, frm_->sbExport, frm_->sbExit}) {
        QVERIFY2(b->x() > x, qPrintable(b->objectName()));
        x = b->x();
    }
}

void TestFrmMain::fixedCentredClientArea()
{
    frm_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_.get()));
    // Equal minimum and maximum sizes fix the window's size. The 60-pixel Panel1 sits on top, and
    // the MDI area starts at 60 with a height of 683 - 60 = 623.
    QCOMPARE(frm_->centralWidget()->size(), QSize(1014, 683));
    QCOMPARE(frm_->minimumSize(), frm_->maximumSize());
    QCOMPARE(frm_->Panel1->height(), 60);
    QCOMPARE(frm_->MDIArea->geometry().top(), 60);
    QCOMPARE(frm_->MDIArea->height(), 683 - 60);
}

void TestFrmMain::captionAndCompanyData()
{
    QCOMPARE(frm_->windowTitle(), QStringLiteral("Brivola - Versione 2.1.2"));

    // What the data module does once it has read the settings row.
    AppConfig().CompanyName = QStringLiteral("Gelateria Aurora di Rossi & C.");
    frm_->ShowCompanyData(AppConfig().CompanyName, QStringLiteral("01234567890"), QStringLiteral("A-117"));
    frm_->RefreshCaption();

    // Once company data is set, RefreshCaption appends " - " and the company name to the caption.
    QCOMPARE(frm_->windowTitle(), QStringLiteral("Brivola - Versione 2.1.2 - Gelateria Aurora di Rossi & C."));
    QCOMPARE(frm_->lblCompanyName->text(), QStringLiteral("Gelateria Aurora di Rossi & C."));
    QCOMPARE(frm_->lblVatNumber->text(), QStringLiteral("01234567890"));
    // The certificate number is shown after the fixed prefix "Certificazione nr. ".
    QCOMPARE(frm_->lblCertificazione->text(), QStringLiteral("Certificazione nr. A-117"));
    frm_->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm_.get()));
    QVERIFY(frm_->lblCompanyName->x() < frm_->lblVatNumber->x());
    QVERIFY(frm_->lblCompanyName->y() < frm_->lblCertificazione->y());
    QVERIFY(frm_->lblCompanyName->isVisible());
}

void TestFrmMain::canCloseRefusesWithPendingChanges()
{
    QVERIFY(frm_->CanClose());

    // An enabled Save button is what CanClose reads as pending changes.
    frm_->sbCommit->setEnabled(true);   // what the data module's AfterChange does
    prompter_->expectInfo(QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare."));
    QVERIFY(!frm_->CanClose());
    prompter_->verifyDone();

    // While a record is added for a lookup list, the pending insert does not block.
    frm_->InsertDaLista = true;
    // InsertDaLista lets CanClose pass, with no message, even though Save is still enabled.
    QVERIFY(frm_->CanClose());
    prompter_->verifyDone();
}

void TestFrmMain::windowCommandsWaitForSaveOrCancel_data()
{
    QTest::addColumn<QString>("command");
    for (const char *name : {"Caricomagazzino1", "Produzione1", "Altriusi1", "Riepiloghi1", "Anagrafica1",
                             "TabellaFornitori1", "Tabellaingredienti1", "Titolazioneingrediente1",
                             "Visualizzamagazzino1", "GestionesistemaRizododo1", "Tabellaricette1", "Amministratore1",
                             "Categorie1", "Parametri1", "Preferenze1", "Backuparchivi1", "Parametribilanciamento1"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void TestFrmMain::windowCommandsWaitForSaveOrCancel()
{
    QFETCH(QString, command);
    // A volume with the backup label at the folder path keeps the backup row from failing on a
    // missing disk, so the only message expected is the pending-changes one.
    FakeVolumes volumes({{folder_->path(), QStringLiteral("BRIVOLA")}});
    frm_->AbilitaMenu();
    frm_->sbCommit->setEnabled(true);
    auto *action = frm_->findChild<QAction *>(command);
    QVERIFY(action);

    prompter_->expectInfo(QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare."));
    action->trigger();

    prompter_->verifyDone();
    // An empty MovementKind and a false CategorieAdmin show the command stopped before setting
    // anything; the next test shows these values do get set when no changes are pending.
    QVERIFY(frm_->MovementKind.isEmpty());
    QVERIFY(!frm_->CategorieAdmin);
}

void TestFrmMain::windowCommandsSilentWithoutDatabase()
{
    // After a failed start the database is closed: the commands set their values and stop quietly.
    frm_->AbilitaMenu();
    frm_->Produzione1->trigger();
    // Produzione sets "P" and Altri usi sets "S"; the operations button keeps the last mode, so it
    // stays "P".
    QCOMPARE(frm_->MovementKind, QStringLiteral("P"));
    frm_->SpeedButton1->click();
    QCOMPARE(frm_->MovementKind, QStringLiteral("P"));
    frm_->Altriusi1->trigger();
    QCOMPARE(frm_->MovementKind, QStringLiteral("S"));
    frm_->Categorie1->trigger();
    QVERIFY(frm_->CategorieAdmin);
    frm_->Controllaaggiornamentiora1->trigger();
    // With the database closed, the update check opens no sub-window.
    QVERIFY(frm_->MDIArea->subWindowList().isEmpty());
    prompter_->verifyDone();

    // The operations button starts in load mode when no mode was chosen yet.
    TfrmMain fresh(folder_->path());
    fresh.SpeedButton1->click();
    QCOMPARE(fresh.MovementKind, QStringLiteral("C"));
    prompter_->verifyDone();
}

void TestFrmMain::featuresInPreparationShowWorkingBox()
{
    frm_->AbilitaMenu();
    int wellFormed = 0;
    // Counts a dialog only if it has exactly one OK button and one label holding a picture, then
    // returns Accepted to close it.
    auto checkBox = [&wellFormed](QDialog *d) {
        const auto buttons = d->findChildren<QPushButton *>();
        const auto pictures = d->findChildren<QLabel *>();
        if (buttons.size() == 1 && buttons.first()->text() == QLatin1String("OK") && pictures.size() == 1 &&
            !pictures.first()->pixmap().isNull())
            ++wellFormed;
        return int(QDialog::Accepted);
    };
    const QString title = QStringLiteral("In fase di realizzazione...");
    const QList<QAction *> commands = {frm_->GestionesistemaVelmonti1};
    for (QAction *a : commands) {
        prompter_->expectDialog(title, checkBox);
        a->trigger();
    }
    prompter_->verifyDone();
    // Each trigger must have produced one well-formed box, so the count equals the number of
    // commands.
    QCOMPARE(wellFormed, commands.size());
}

void TestFrmMain::backupDriveIsFirstVolumeNamedBrivola_data()
{
    QTest::addColumn<QList<Volume>>("volumes");
    QTest::addColumn<QString>("drive");   // "-": none

    // The label match ignores case and accepts the label inside a longer name, while a shortened
    // label does not match. The first volume in list order wins, and the trailing slash is
    // dropped: "/media/usb/" gives "/media/usb", and "E:/" gives "E:".
    QTest::newRow("no disks") << QList<Volume>{} << "-";
    QTest::newRow("no BRIVOLA label") << QList<Volume>{{"/", "root"}, {"/media/usb/", "BRIVOL"}} << "-";
    QTest::newRow("label in lower case inside a longer name")
        << QList<Volume>{{"/", ""}, {"/media/usb/", "backup_brivola_2"}} << "/media/usb";
    QTest::newRow("first of two in system order")
        << QList<Volume>{{"/mnt/b", "BRIVOLA-B"}, {"/mnt/a", "BRIVOLA-A"}} << "/mnt/b";
    QTest::newRow("Windows drive") << QList<Volume>{{"E:/", "Brivola"}} << "E:";
}

void TestFrmMain::backupDriveIsFirstVolumeNamedBrivola()
{
    QFETCH(QList<Volume>, volumes);
    QFETCH(QString, drive);
    FakeVolumes fake(volumes);
    const std::optional<QString> found = FindBackupDrive();
    // An empty optional means no drive was found; value_or turns it into the "-" used in the data
    // rows.
    QCOMPARE(found.value_or(QStringLiteral("-")), drive);
}

void TestFrmMain::backupCommand()
{
    frm_->AbilitaMenu();
    FakeVolumes volumes(QList<Volume>{{"/", "sistema"}});

    prompter_->expectInfo(QStringLiteral("Inserire il disco di backup BRIVOLA prima di continuare!"));
    frm_->Backuparchivi1->trigger();
    prompter_->verifyDone();
    // Without the labelled disk, the command stops at the message and no backup drive is stored.
    QVERIFY(AppConfig().BackupDrive.isEmpty());

    volumes.set({{"/", "sistema"}, {folder_->path(), "BACKUP_BRIVOLA"}});
    bool backupWindow = false;
    prompter_->expectDialog(QStringLiteral("Backup"), [&backupWindow](QDialog *d) {
        // The dialog counts only if it is a TfrmBackup holding Button1; it is then rejected so the
        // test does not run a backup.
        backupWindow = qobject_cast<TfrmBackup *>(d) && d->findChild<QPushButton *>(QStringLiteral("Button1"));
        return int(QDialog::Rejected);
    });
    frm_->Backuparchivi1->trigger();
    prompter_->verifyDone();
    QVERIFY(backupWindow);
    // The stored drive lacks the trailing slash, which is why one is added before comparing with
    // the folder path.
    QCOMPARE(AppConfig().BackupDrive + QLatin1Char('/'), folder_->path());
}

QTEST_MAIN(TestFrmMain)
void TestFrmMain::administratorPasswordUnlocksTheSubmenu()
{
    frm_->AbilitaMenu();
    // Builds a dialog handler that types the given text and closes without confirming, reporting
    // Rejected.
    auto answer = [](const QString &typed) {
        return [typed](QDialog *d) {
            auto *dlg = static_cast<TfrmPassword *>(d);
            dlg->editPassword->setText(typed);
            dlg->btnChiudi->click(); // the test types, then closes or confirms below
            return int(QDialog::Rejected);
        };
    };
    // Closed without the password: the submenu stays hidden.
    prompter_->expectDialog(QStringLiteral("Inserire password supervisore"), answer(QStringLiteral("quilbetor")));
    frm_->Amministratore1->trigger();
    prompter_->verifyDone();
    QVERIFY(frm_->Amministratore1->isVisible());
    QVERIFY(!frm_->Amministratore2->menuAction()->isVisible());

    prompter_->expectDialog(QStringLiteral("Inserire password supervisore"), [](QDialog *d) {
        auto *dlg = static_cast<TfrmPassword *>(d);
        dlg->editPassword->setText(QStringLiteral("quilbetor"));
        dlg->btnOK->click();
        // Returns the dialog's own result, as set by the OK click, so the command sees what
        // confirming produced.
        return d->result();
    });
    frm_->Amministratore1->trigger();
    prompter_->verifyDone();
    // After a confirmed password, the plain item is hidden and the submenu takes its place.
    QVERIFY(!frm_->Amministratore1->isVisible());
    QVERIFY(frm_->Amministratore2->menuAction()->isVisible());
}

#include "tst_frmmain.moc"
