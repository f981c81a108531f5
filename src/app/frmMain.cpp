/*
 * Runs the program's main window: a menu bar and toolbar above an MDI area, where named child
 * windows are built by registered factories, reused when already open, and bound to the toolbar
 * when they come forward. Every menu, toolbar and key command goes through runCommand. It drops
 * db::Abort silently and shows other errors. Save, Cancel and Refresh act on the working datasets
 * of the shared data module, and a separate mode lets one child add a record for a lookup list and
 * hand its code back. Menus stay disabled until the data module's dataReady starts the one-second
 * start-up timer.
 */
#include "frmMain.h"
#include "ui/XlsxExport.h"
#include "frmPassword.h"

#include "AppConfig.h"
#include "IniFile.h"
#include "InsertDaLista.h"
#include "Volumes.h"
#include "data/dmGenerale.h"
#include "data/frmListaDlg.h"
#include "db/DataSet.h"
#include "db/DbError.h"
#include "frmBackup.h"
#include "frmMDIChild.h"
#include "frmShortcutEditor.h"
#include "frmWait.h"
#include "frmWorking.h"
#include "NuovoDatabase.h"
#include "services/Assistenza.h"
#include "services/FrmWebUpdates.h"
#include "ui/DBNavigator.h"
#include "ui/Prompter.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QFrame>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QScreen>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <optional>
#include <utility>

// Set by the constructor and cleared by the destructor only while it still points at that window,
// so other code reaches the main window through this pointer during the whole run.
TfrmMain *frmMain = nullptr;

// The pictures live in the application's static library, which the linker would drop unless referenced.
static void initResources() { Q_INIT_RESOURCE(app); }

namespace {
// Shown by CanClose whenever Save is enabled, that is whenever the data module has reported
// changes not yet committed or rolled back.
const QString PendingChangesMessage = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");
// The size of the area below the menu bar; the constructor adds the menu bar's size hint to
// ClientHeight to get the fixed window height.
constexpr int ClientWidth = 1014;
constexpr int ClientHeight = 683;
// The toolbar band keeps this height whatever the buttons inside it ask for.
constexpr int ToolbarHeight = 60;
} // namespace

// The build steps run in a fixed order: Panel1 from buildToolbar must exist before buildClientArea
// lays it out, and the menus must exist before ControllaAggAutomat1 is checked and the shortcuts
// are loaded further down.
TfrmMain::TfrmMain(const QString &programFolder, QWidget *parent) : QMainWindow(parent)
{
    // Must run before any ":/images/" picture is loaded by the toolbar and client-area builders
    // below.
    initResources();
    // Set at once, so that code called from the build steps or from child constructors can already
    // reach this window through frmMain.
    frmMain = this;
    setObjectName(QStringLiteral("frmMain"));
    setWindowTitle(QStringLiteral("Brivola"));
    // The default end of the run, called by TerminaExecute and by the update path; it leaves the
    // event loop with exit code 0.
    OnTerminate = [] { QCoreApplication::exit(0); };

    // A single-shot timer, started by the data module's dataReady and fired once 1000 ms later;
    // Timer1Timer then enables the menus and may check for updates.
    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { runCommand([this] { Timer1Timer(); }); });

    buildMenus();
    buildToolbar();
    buildClientArea();
    buildPrintMenus();

    // A child window's activation binds it to the toolbar: when ActivateMDI brings it forward, and
    // when the user or the area switches to it.
    connect(this, &TfrmMain::childActivated, this, [this](QWidget *child) { activateChild(child, true); });
    // activating_ is true only while ActivateMDI switches windows, so that activation is handled
    // once, through childActivated with force, and not a second time here; sub is null when the
    // area loses its last window.
    connect(MDIArea, &QMdiArea::subWindowActivated, this, [this](QMdiSubWindow *sub) {
        if (sub && !activating_)
            activateChild(sub->widget(), false);
    });
    // F10 released anywhere in the window saves: the window sees the keys before its controls.
    qApp->installEventFilter(this);

    // OpenChild can build only names registered here; any other name, or one whose factory is
    // empty, shows the working window instead.
    RegisterChildWindows();

    // Fixed client area below the menu bar, centred on the desktop.
    setFixedSize(ClientWidth, ClientHeight + menuBar()->sizeHint().height());
    // Without a primary screen the window keeps its default position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));

    // The configuration. Everything else in AppConfig comes from the database later.
    AppConfigData &config = AppConfig();
    // Every field returns to its default before the ini files fill it, so nothing from an earlier
    // configuration survives.
    config = AppConfigData();
    // An empty argument means the folder is worked out from the executable's directory; a given
    // one has its separators turned to '/', e.g. "C:\Brivola" becomes "C:/Brivola".
    QString folder = programFolder.isEmpty() ? ResolveProgramFolder(QCoreApplication::applicationDirPath())
                                             : QDir::fromNativeSeparators(programFolder);
    // The trailing slash lets later code append file names directly: "C:/Brivola" becomes
    // "C:/Brivola/", and ProgramFolder + "ShortCut.ini" is then a valid path.
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    config.ProgramFolder = folder;
    QDir::setCurrent(folder);   // relative paths (the Sql folder) resolve against the program folder

    // CompanyName is empty after the reset, so the title holds only the program name and version
    // until the data module reports the company.
    RefreshCaption();
    // ControlloAgg, used on the next line, is one of the values this reads.
    ReadBrivolaIni(config);
    ControllaAggAutomat1->setChecked(config.ControlloAgg);
    ReadFirebirdIni(config);
    // Needs ProgramFolder set and every menu action created, since the shortcuts are applied to
    // the menu bar's actions.
    LoadShortcuts();

    // No record is being added for a lookup list at start, and the movement values start afresh.
    InsertParams() = TInsertDaListParams();
    // Both are shared values reset here so that the first child window sees defaults.
    ValoriMovimenti() = TValoriMovimenti();
    // The lookup list, one for the whole run, owned by this window.
    if (!frmListaDlg)
        new TfrmListaDlg(this);
}

// Clearing the current dataset first drops the navigator's signal connections before the child
// windows that own the datasets are deleted.
TfrmMain::~TfrmMain()
{
    // The child windows go while the toolbar they unbind from is still there.
    setDsCorrente(nullptr);
    // The sub-windows are deleted directly, without their close queries; TerminaExecute is where
    // the user is asked.
    qDeleteAll(children());
    // The data module goes first: it may still hold the database open.
    if (dmGenerale && dmGenerale->parent() == this)
        delete dmGenerale;
    // Only cleared when it still points here, so a newer main window's pointer is left alone.
    if (frmMain == this)
        frmMain = nullptr;
}

// Creates the data module and the helper windows that live for the whole run; a failure while
// opening the database is shown once, and the helper windows below are still created.
void TfrmMain::CreateLongLivedWindows()
{
    constexpr qint64 IoError = 335544344;   // I/O error during an operation on the database file
    // DataModuleCreate runs only when OffriNuovoDatabase returns true; otherwise the module exists
    // but the database stays closed, so ActivateMDI and the update command refuse with db::abort.
    try {
        dmGenerale = new TdmGenerale(this);
        // Connected before DataModuleCreate so that the signals it emits while opening, such as
        // companyDataRead and dataReady, already reach this window.
        ConnectDataModule(dmGenerale);
        // A new installation has no database yet: the user may create one before the start goes on;
        // otherwise the start stops there, the menus off, after one message that says why.
        if (OffriNuovoDatabase())
            dmGenerale->DataModuleCreate();
    } catch (const db::Abort &) {
        // The data module has already said why.
    } catch (const db::DbError &e) {
        // The embedded engine finds the file locked when another program has it open.
        if (e.hasCode(IoError) && e.text().contains(QLatin1String("lock"), Qt::CaseInsensitive))
            ui::prompter().error(QStringLiteral("Il database %1 è già in uso da un altro programma: chiuderlo e "
                                                "avviare di nuovo Brivola.")
                                     .arg(TdmGenerale::databaseFile()));
        else
            ui::prompter().error(e.text());
    } catch (const std::exception &e) {
        // Any other standard exception during start-up is shown with its text; exceptions of other
        // types are not caught here.
        ui::prompter().error(QString::fromUtf8(e.what()));
    }
    // Each helper is created only while its global pointer is null, and this window is its parent,
    // so the helpers are deleted with it.
    if (!frmWait)
        new TfrmWait(this);
    if (!frmShortcutChange)
        new TfrmShortcutChange(this);
    if (!frmShortcutEditor)
        new TfrmShortcutEditor(this);
    if (!frmWorking)
        new TfrmWorking(this);
    if (!frmBackup)
        new TfrmBackup(this);
    if (!FrmWebUpdates)
        new TFrmWebUpdates(this);
}

// Binds the data module's signals to the toolbar, the company labels and the start-up timer, and
// gives it a way to open the supplier card.
void TfrmMain::ConnectDataModule(TdmGenerale *dm)
{
    // Enabled Save is how the rest of this window tells that changes are pending: CanClose reads
    // it, and sbCommitClick and sbRollbackClick disable both buttons again.
    connect(dm, &TdmGenerale::changesPending, this, [this] {
        sbCommit->setEnabled(true);
        sbRollback->setEnabled(true);
    });
    // The company name also goes into the title, because RefreshCaption reads
    // AppConfig().CompanyName, which the data module is expected to have filled.
    connect(dm, &TdmGenerale::companyDataRead, this,
            [this](const QString &name, const QString &vat, const QString &certification) {
                ShowCompanyData(name, vat, certification);
                RefreshCaption();
            });
    // The menus are enabled by Timer1Timer one second after this signal, not by the signal itself.
    connect(dm, &TdmGenerale::dataReady, this, [this] { Timer1->start(); });
    // The supplier lookup of a load offers a new supplier, added on the supplier card.
    dm->ApriNuovoFornitore = [this] { Anagrafica1Click(); };
}

// --- Menus and toolbar --------------------------------------------------------------------------

QAction *TfrmMain::addCommand(QMenu *menu, const char *name, const QString &caption,
                              void (TfrmMain::*handler)())
{
    // Parented to this window, so the action lives as long as it; a null menu leaves the action
    // for the caller to place, as Riepiloghi1 and TabellaFornitori1 are.
    auto *action = new QAction(caption, this);
    action->setObjectName(QLatin1String(name));
    if (menu)
        menu->addAction(action);
    // The member pointer is called inside runCommand, so a db::Abort thrown by any menu command
    // ends it silently and other errors become a message.
    connect(action, &QAction::triggered, this, [this, handler] { runCommand([this, handler] { (this->*handler)(); }); });
    return action;
}

// Builds every menu and command, names them for the shortcut file, and leaves all of them disabled
// until AbilitaMenu runs.
void TfrmMain::buildMenus()
{
    QMenuBar *bar = menuBar();
    // Both the menu and its title action carry the name, so either can be found by object name.
    auto newMenu = [this, bar](const char *name, const QString &caption) {
        QMenu *menu = bar->addMenu(caption);
        menu->setObjectName(QLatin1String(name));
        menu->menuAction()->setObjectName(QLatin1String(name));
        return menu;
    };
    // Separator names count up across all menus in creation order: the one in Ingredienti1 is N1,
    // the one in Ricette1 N2, and the two in Assistenza1 N3 and N4.
    int separators = 0;
    auto separator = [&separators](QMenu *menu) {
        menu->addSeparator()->setObjectName(QStringLiteral("N%1").arg(++separators));
    };

    Registrazioni1 = newMenu("Registrazioni1", QStringLiteral("&Registrazioni"));
    Caricomagazzino1 = addCommand(Registrazioni1, "Caricomagazzino1", QStringLiteral("&Carico magazzino"),
                                  &TfrmMain::Caricomagazzino1Click);
    Produzione1 = addCommand(Registrazioni1, "Produzione1", QStringLiteral("&Produzione"), &TfrmMain::Produzione1Click);
    Altriusi1 = addCommand(Registrazioni1, "Altriusi1", QStringLiteral("Altri usi"), &TfrmMain::Altriusi1Click);

    // A command placed directly on the menu bar, with no menu under it.
    Riepiloghi1 = addCommand(nullptr, "Riepiloghi1", QStringLiteral("Ri&epiloghi"), &TfrmMain::Riepiloghi1Click);
    bar->addAction(Riepiloghi1);

    Fornitori1 = newMenu("Fornitori1", QStringLiteral("&Fornitori"));
    Anagrafica1 = addCommand(Fornitori1, "Anagrafica1", QStringLiteral("&Anagrafica"), &TfrmMain::Anagrafica1Click);
    TabellaFornitori1 = addCommand(nullptr, "TabellaFornitori1", QStringLiteral("&Tabella Fornitori"),
                                   &TfrmMain::TabellaFornitori1Click);
    // Added to the window rather than to a menu, so it has no visible entry but its shortcut still
    // triggers while the window is active.
    addAction(TabellaFornitori1);

    Ingredienti1 = newMenu("Ingredienti1", QStringLiteral("&Ingredienti"));
    Tabellaingredienti1 = addCommand(Ingredienti1, "Tabellaingredienti1", QStringLiteral("&Tabella ingredienti"),
                                     &TfrmMain::Tabellaingredienti1Click);
    Titolazioneingrediente1 = addCommand(Ingredienti1, "Titolazioneingrediente1",
                                         QStringLiteral("&Titolazione ingrediente"),
                                         &TfrmMain::Titolazioneingrediente1Click);
    separator(Ingredienti1);
    Visualizzamagazzino1 = addCommand(Ingredienti1, "Visualizzamagazzino1", QStringLiteral("&Visualizza magazzino"),
                                      &TfrmMain::Visualizzamagazzino1Click);

    Ricette1 = newMenu("Ricette1", QStringLiteral("Ri&cette"));
    GestionesistemaRizododo1 = addCommand(Ricette1, "GestionesistemaRizododo1",
                                          QStringLiteral("Gestione sistema &Rizododo"),
                                          &TfrmMain::GestionesistemaRizododo1Click);
    GestionesistemaVelmonti1 = addCommand(Ricette1, "GestionesistemaVelmonti1",
                                          QStringLiteral("Gestione sistema &Velmonti"),
                                          &TfrmMain::GestionesistemaVelmonti1Click);
    separator(Ricette1);
    Tabellaricette1 = addCommand(Ricette1, "Tabellaricette1", QStringLiteral("&Tabella ricette"),
                                 &TfrmMain::Tabellaricette1Click);

    Assistenza1 = newMenu("Assistenza1", QStringLiteral("&Assistenza"));
    Informazioni1 = addCommand(Assistenza1, "Informazioni1", QStringLiteral("&Informazioni"),
                               &TfrmMain::Informazioni1Click);
    Controllaaggiornamentiora1 = addCommand(Assistenza1, "Controllaaggiornamentiora1",
                                            QStringLiteral("&Controlla aggiornamenti ora"),
                                            &TfrmMain::Controllaaggiornamentiora1Click);
    ControllaAggAutomat1 = addCommand(Assistenza1, "ControllaAggAutomat1",
                                      QStringLiteral("Controllo aggiornamenti automatico"),
                                      &TfrmMain::ControllaAggAutomat1Click);
    ControllaAggAutomat1->setCheckable(true);
    separator(Assistenza1);
    Teleassistenzaremota1 = addCommand(Assistenza1, "Teleassistenzaremota1", QStringLiteral("Teleassistenza &remota"),
                                       &TfrmMain::Teleassistenzaremota1Click);
    Hotlinetelefonica1 = addCommand(Assistenza1, "Hotlinetelefonica1", QStringLiteral("Hotline (&telefonica)"),
                                    &TfrmMain::Hotlinetelefonica1Click);
    HotlineSkype1 = addCommand(Assistenza1, "HotlineSkype1", QStringLiteral("Hotline (&Skype)"),
                               &TfrmMain::HotlineSkype1Click);
    separator(Assistenza1);
    // The visible Amministratore command asks for the password; the submenu of the same caption
    // below stays hidden until ShowAdminMenu swaps the two.
    Amministratore1 = addCommand(Assistenza1, "Amministratore1", QStringLiteral("&Amministratore"),
                                 &TfrmMain::Amministratore1Click);
    Amministratore2 = Assistenza1->addMenu(QStringLiteral("&Amministratore"));
    Amministratore2->setObjectName(QStringLiteral("Amministratore2"));
    Amministratore2->menuAction()->setObjectName(QStringLiteral("Amministratore2"));
    Amministratore2->menuAction()->setVisible(false);
    Categorie1 = addCommand(Amministratore2, "Categorie1", QStringLiteral("&Categorie"), &TfrmMain::Categorie1Click);
    Parametri1 = addCommand(Amministratore2, "Parametri1", QStringLiteral("&Parametri"), &TfrmMain::Parametri1Click);
    Preferenze1 = addCommand(Amministratore2, "Preferenze1", QStringLiteral("Preferenze"), &TfrmMain::Preferenze1Click);

    Impostazioni1 = newMenu("Impostazioni1", QStringLiteral("I&mpostazioni"));
    Tastisceltarapida1 = addCommand(Impostazioni1, "Tastisceltarapida1", QStringLiteral("Tasti &scelta rapida"),
                                    &TfrmMain::Tastisceltarapida1Click);
    Backuparchivi1 = addCommand(Impostazioni1, "Backuparchivi1", QStringLiteral("&Backup archivi"),
                                &TfrmMain::Backuparchivi1Click);
    Parametribilanciamento1 = addCommand(Impostazioni1, "Parametribilanciamento1",
                                         QStringLiteral("&Parametri bilanciamento"),
                                         &TfrmMain::Parametribilanciamento1Click);

    Uscita1 = newMenu("Uscita1", QStringLiteral("&Uscita"));
    Termina1 = addCommand(Uscita1, "Termina1", QStringLiteral("&Termina programma"), &TfrmMain::TerminaExecute);

    // The names under which ShortCut.ini knows the entries whose object names differ from them.
    const std::pair<QAction *, const char *> shortcutNames[] = {
        {Registrazioni1->menuAction(), "Operazioni1"}, {Caricomagazzino1, "Registrabollecarico1"},
        {Fornitori1->menuAction(), "Archivi1"}, {Anagrafica1, "Anagraficaclienti1"},
        {Ingredienti1->menuAction(), "Magazzino1"}, {Tabellaingredienti1, "TabellaIngredienti1"},
        {Titolazioneingrediente1, "TitolazioneIngrediente1"}, {Visualizzamagazzino1, "MagazzinoIngredienti1"},
        {Ricette1->menuAction(), "Ricettegelato1"}, {GestionesistemaRizododo1, "GestioneRicette1"},
        {GestionesistemaVelmonti1, "GestioneRicette2"}, {Tabellaricette1, "TabellaRicette1"},
        {Controllaaggiornamentiora1, "Controlloaggiornamenti1"}, {Teleassistenzaremota1, "Teleassistenza1"},
        {Amministratore2->menuAction(), "Amministratore"}, {Impostazioni1->menuAction(), "Servizi1"},
        {Tastisceltarapida1, "TastiSceltaRapida"}, {Termina1, "TerminaProgramma1"}};
    for (const auto &[action, name] : shortcutNames)
        action->setProperty("componentName", QLatin1String(name));

    // Nothing works until the database is open and the start-up timer has run.
    for (QAction *a : bar->actions())
        a->setEnabled(false);
    // This list must match the one in AbilitaMenu, or a command would stay disabled, or enabled,
    // for the whole run.
    for (QAction *a : {Caricomagazzino1, Produzione1, Altriusi1, Anagrafica1, Tabellaingredienti1,
                       Titolazioneingrediente1, Visualizzamagazzino1, GestionesistemaRizododo1,
                       GestionesistemaVelmonti1, Tabellaricette1, Controllaaggiornamentiora1, ControllaAggAutomat1,
                       Teleassistenzaremota1, Hotlinetelefonica1, HotlineSkype1, Amministratore1, Backuparchivi1,
                       Parametribilanciamento1, Informazioni1, Tastisceltarapida1, Termina1})
        a->setEnabled(false);
}

// Called by Timer1Timer through its scope guard, so the menus are enabled once the start-up timer
// fires, whether or not the update check succeeds.
void TfrmMain::AbilitaMenu()
{
    for (QAction *a : menuBar()->actions())
        a->setEnabled(true);
    for (QAction *a : {Caricomagazzino1, Produzione1, Altriusi1, Anagrafica1, Tabellaingredienti1,
                       Titolazioneingrediente1, Visualizzamagazzino1, GestionesistemaRizododo1,
                       GestionesistemaVelmonti1, Tabellaricette1, Controllaaggiornamentiora1, ControllaAggAutomat1,
                       Teleassistenzaremota1, Hotlinetelefonica1, HotlineSkype1, Amministratore1, Backuparchivi1,
                       Parametribilanciamento1, Informazioni1, Tastisceltarapida1, Termina1})
        a->setEnabled(true);
}

// The swap is one way: nothing shown here hides the submenu again, so it stays until the program
// ends.
void TfrmMain::ShowAdminMenu()
{
    Amministratore1->setVisible(false);
    Amministratore2->menuAction()->setVisible(true);
}

// Panel1 must already exist, since each button is its child; the icon is read from the ":/images/"
// resources under the given file name.
QToolButton *TfrmMain::addToolButton(const char *name, const QString &caption, const QString &hint,
                                     const QString &icon)
{
    auto *b = new QToolButton(Panel1);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    b->setToolTip(hint);
    b->setIcon(QIcon(QStringLiteral(":/images/") + icon));
    b->setIconSize(QSize(24, 24));
    b->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    b->setAutoRaise(true);
    // NoFocus keeps the keyboard focus in the child window's control when a button is clicked, so
    // an F10 or edit in progress is not disturbed.
    b->setFocusPolicy(Qt::NoFocus);
    b->setFixedSize(62, 52);
    return b;
}

// Builds the toolbar band with its buttons, wires each button to its command through runCommand,
// and lays them out left to right with Exit pushed to the far right.
void TfrmMain::buildToolbar()
{
    auto *band = new QFrame;
    band->setFrameShape(QFrame::StyledPanel);
    band->setFrameShadow(QFrame::Raised);
    Panel1 = band;
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(ToolbarHeight);

    SpeedButton1 = addToolButton("SpeedButton1", QString(), QStringLiteral("Registrazione operazioni"),
                                 QStringLiteral("operazioni.png"));
    // The first button is icon-only and larger than the others: 40-pixel icon in a 52-by-52 button
    // instead of 24 in 62-by-52.
    SpeedButton1->setToolButtonStyle(Qt::ToolButtonIconOnly);
    SpeedButton1->setIconSize(QSize(40, 40));
    SpeedButton1->setFixedSize(52, 52);
    connect(SpeedButton1, &QToolButton::clicked, this, [this] { runCommand([this] { SpeedButton1Click(); }); });

    SpeedButton2 = addToolButton("SpeedButton2", QStringLiteral("Lista (F3)"), QString(), QStringLiteral("lista.png"));
    // Starts hidden; nothing in this window shows it.
    SpeedButton2->setVisible(false);
    connect(SpeedButton2, &QToolButton::clicked, this, [this] { runCommand([this] { SpeedButton2Click(); }); });

    DBNavigator1 = new ui::DBNavigator(Panel1);
    DBNavigator1->setObjectName(QStringLiteral("DBNavigator1"));
    // The hints follow the navigator's button order: First, Prior, Next, Last, Insert, Delete.
    DBNavigator1->setHints({QStringLiteral("Primo"), QStringLiteral("Precedente"), QStringLiteral("Successivo"),
                            QStringLiteral("Ultimo"), QStringLiteral("Nuovo [Ctrl+Ins]"),
                            QStringLiteral("Cancella [Ctrl+Canc]")});

    sbCommit = addToolButton("sbCommit", QStringLiteral("&Salva"), QStringLiteral("Memorizza le modifiche nel database [F10]"),
                             QStringLiteral("salva.png"));
    sbRollback = addToolButton("sbRollback", QStringLiteral("&Annulla"),
                               QStringLiteral("Annulla le modifiche nel database [F8]"), QStringLiteral("annulla.png"));
    sbRefresh = addToolButton("sbRefresh", QStringLiteral("A&ggiorna"), QStringLiteral("Ricarica i dati dal database [F5]"),
                              QStringLiteral("aggiorna.png"));
    sbPrint = addToolButton("sbPrint", QStringLiteral("S&tampa"), QString(), QStringLiteral("stampa.png"));
    sbGrid = addToolButton("sbGrid", QStringLiteral("Grid"), QString(), QStringLiteral("grid.png"));
    sbExport = addToolButton("sbExport", QStringLiteral("&Export"), QString(), QStringLiteral("export.png"));
    sbExit = addToolButton("sbExit", QStringLiteral("Esci"), QString(), QStringLiteral("esci.png"));
    connect(sbExit, &QToolButton::clicked, this, [this] { runCommand([this] { sbExitClick(); }); });
    connect(sbCommit, &QToolButton::clicked, this, [this] { runCommand([this] { sbCommitClick(); }); });
    connect(sbRollback, &QToolButton::clicked, this, [this] { runCommand([this] { sbRollbackClick(); }); });
    connect(sbRefresh, &QToolButton::clicked, this, [this] { runCommand([this] { sbRefreshClick(); }); });
    connect(sbPrint, &QToolButton::clicked, this, [this] { runCommand([this] { sbPrintClick(); }); });
    connect(sbGrid, &QToolButton::clicked, this, [this] { runCommand([this] { sbGridClick(); }); });
    connect(sbExport, &QToolButton::clicked, this, [this] { runCommand([this] { sbExportClick(); }); });
    connect(DBNavigator1, &ui::DBNavigator::buttonClicked, this,
            [this](ui::DBNavigator::Button b) { runCommand([this, b] { NavigatorAction(b); }); });
    // The right button on Print opens the print menu of the active child.
    sbPrint->installEventFilter(this);

    // Save and Cancel wait for changesPending; Refresh and Exit start enabled.
    for (QToolButton *b : {sbCommit, sbRollback, sbPrint, sbGrid, sbExport})
        b->setEnabled(false);

    auto *layout = new QHBoxLayout(Panel1);
    layout->setContentsMargins(6, 4, 6, 4);
    layout->setSpacing(2);
    layout->addWidget(SpeedButton1);
    layout->addWidget(SpeedButton2);
    layout->addSpacing(10);
    layout->addWidget(DBNavigator1);
    layout->addSpacing(10);
    for (QToolButton *b : {sbCommit, sbRollback, sbRefresh, sbPrint, sbGrid, sbExport})
        layout->addWidget(b);
    // The stretch takes all spare width, so Exit always sits at the right edge.
    layout->addStretch();
    layout->addWidget(sbExit);
}

// Builds the MDI area with the background picture and company lines painted behind the child
// windows, and places it under the toolbar as the central widget.
void TfrmMain::buildClientArea()
{
    MDIArea = new QMdiArea;
    MDIArea->setObjectName(QStringLiteral("MDIArea"));
    MDIArea->setBackground(QColor(0xf4, 0xef, 0xe6));
    MDIArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    MDIArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);

    // Behind the child windows: the product picture, the company line and the certification line.
    background_ = new QWidget(MDIArea->viewport());
    background_->setObjectName(QStringLiteral("pnlSfondo"));
    auto *picture = new QLabel(background_);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setPixmap(QPixmap(QStringLiteral(":/images/main.png")));
    picture->setAlignment(Qt::AlignCenter);

    lblCompanyName = new QLabel(background_);
    lblCompanyName->setObjectName(QStringLiteral("lblCompanyName"));
    lblVatNumber = new QLabel(background_);
    lblVatNumber->setObjectName(QStringLiteral("lblVatNumber"));
    lblVatNumber->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCertificazione = new QLabel(background_);
    lblCertificazione->setObjectName(QStringLiteral("lblCertificazione"));
    lblCertificazione->setAlignment(Qt::AlignCenter);
    for (QLabel *l : {lblCompanyName, lblVatNumber, lblCertificazione}) {
        QFont f = l->font();
        f.setPointSize(11);
        f.setBold(true);
        l->setFont(f);
        l->setStyleSheet(QStringLiteral("color: #5a3a22;"));
    }

    // The company line spans most of the area: a long name wraps rather than run into the VAT number.
    lblCompanyName->setWordWrap(true);
    // A fixed width keeps the VAT number from being squeezed; the company name takes the rest of
    // the line, stretch factor 1.
    lblVatNumber->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
    auto *companyLine = new QHBoxLayout;
    companyLine->setSpacing(24);
    companyLine->addWidget(lblCompanyName, 1);
    companyLine->addWidget(lblVatNumber);
    auto *column = new QVBoxLayout;
    column->addWidget(picture);
    column->addLayout(companyLine);
    column->addWidget(lblCertificazione);
    auto *columnHolder = new QWidget(background_);
    columnHolder->setLayout(column);
    // A fixed 880-pixel column, centred by the outer layout, keeps the picture and the lines
    // together whatever the area's width.
    columnHolder->setFixedWidth(880);
    auto *outer = new QVBoxLayout(background_);
    outer->addStretch();
    outer->addWidget(columnHolder, 0, Qt::AlignHCenter);
    outer->addStretch();
    // Kept below the sub-windows, which share the viewport as parent; eventFilter lowers it again
    // after every resize.
    background_->lower();
    // The viewport's resize events reach eventFilter, which stretches the background over the
    // whole viewport.
    MDIArea->viewport()->installEventFilter(this);

    auto *central = new QWidget;
    central->setObjectName(QStringLiteral("ClientArea"));
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(Panel1);
    layout->addWidget(MDIArea, 1);
    setCentralWidget(central);
}

// Installed on the application, the print button and the MDI viewport, so it sees every event;
// only the three cases below are acted on, everything else passes through.
bool TfrmMain::eventFilter(QObject *watched, QEvent *event)
{
    switch (event->type()) {
    case QEvent::Resize:
        if (MDIArea && watched == MDIArea->viewport()) {
            // The background has no layout parent, so it is resized by hand to cover the viewport
            // exactly.
            background_->setGeometry(MDIArea->viewport()->rect());
            background_->lower();
        }
        break;
    case QEvent::MouseButtonRelease:
        if (watched == sbPrint && static_cast<QMouseEvent *>(event)->button() == Qt::RightButton) {
            // runCommand calls the lambda at once, so the captured event pointer is still valid
            // when it is read.
            runCommand([this, event] { ShowPrintMenu(static_cast<QMouseEvent *>(event)->globalPosition().toPoint()); });
            return true;
        }
        break;
    case QEvent::KeyPress:
    case QEvent::KeyRelease: {
        auto *key = static_cast<QKeyEvent *>(event);
        auto *w = qobject_cast<QWidget *>(watched);
        // Only F10 in a widget of this window counts; dialogs and other top-level windows have a
        // different window(), and auto-repeated events are ignored.
        if (key->key() != Qt::Key_F10 || key->isAutoRepeat() || !w || w->window() != this)
            break;
        // A child window that saved on the key's press has consumed it before it came here: its
        // release must not save a second time.
        if (event->type() == QEvent::KeyPress) {
            f10Pressed_ = true;
            break;
        }
        // A release with no press seen here means the press was consumed on the way: e.g. a child
        // that saved on the press stops the release from saving again.
        if (!f10Pressed_)
            break;
        f10Pressed_ = false;
        // With Save disabled nothing is pending, and the release goes on to the control as usual.
        if (sbCommit->isEnabled()) {
            runCommand([this] { sbCommitClick(); });
            return true;
        }
        break;
    }
    default:
        break;
    }
    return QMainWindow::eventFilter(watched, event);
}

// --- Caption and company data -------------------------------------------------------------------

void TfrmMain::RefreshCaption()
{
    // E.g. version and company give "Brivola - Versione <version> - <company>"; without a company
    // the last part is left out.
    QString caption = QStringLiteral("Brivola - Versione ") + ProgramVersion;
    if (!AppConfig().CompanyName.isEmpty())
        caption += QStringLiteral(" - ") + AppConfig().CompanyName;
    setWindowTitle(caption);
}

void TfrmMain::ShowCompanyData(const QString &company, const QString &vat, const QString &codiceCert)
{
    lblCompanyName->setText(company);
    lblVatNumber->setText(vat);
    ShowCertificationCode(codiceCert);
}

void TfrmMain::ShowCertificationCode(const QString &codiceCert)
{
    // The prefix is shown even when the code is empty.
    lblCertificazione->setText(QStringLiteral("Certificazione nr. ") + codiceCert);
}

// --- Start-up and shutdown ----------------------------------------------------------------------

void TfrmMain::Timer1Timer()
{
    // Stopping a single-shot timer is harmless; it also keeps a restarted timer from firing twice.
    Timer1->stop();
    // The guard enables the menus on every way out of this method, including an exception.
    const auto enableMenus = qScopeGuard([this] { AbilitaMenu(); });
    if (AppConfig().ControlloAgg)
        CheckUpdatesSilently();
}

bool TfrmMain::CanClose()
{
    // Enabled Save is the sign of pending changes; while a record is being added for a lookup list
    // this returns true, because Save and Cancel then finish or cancel that insertion instead.
    if (!sbCommit->isEnabled() || InsertDaLista)
        return true;
    ui::prompter().info(PendingChangesMessage);
    return false;
}

// Ends the program: refuses while changes or a lookup-list insertion are pending, closes every
// child window one at a time, runs the automatic backup, then calls OnTerminate.
void TfrmMain::TerminaExecute()
{
    // inTermina_ blocks a nested call, e.g. a close event raised while the children are closing;
    // terminated_ blocks any call after a finished run.
    if (inTermina_ || terminated_)
        return;
    inTermina_ = true;
    // The guard's destructor clears inTermina_ on every return below, so a refused close leaves
    // the command usable again.
    struct Reset {
        bool &flag;
        ~Reset() { flag = false; }
    } reset{inTermina_};

    // Closing with a record being added for a lookup list would lose it and the asking window's edit.
    if (InsertDaLista) {
        ui::prompter().info(InsertPendingMessage);
        return;
    }
    if (!CanClose())
        return;
    // Each pass closes the active child or, if none is current, the oldest; a refusal from its
    // close query stops the loop and the program keeps running.
    while (!children().isEmpty()) {
        if (!CloseActiveMDI())
            return;   // a child refused: the program goes on with the windows left
    }
    // Backup errors are shown but never stop the shutdown: terminated_ is set afterwards either
    // way.
    if (AppConfig().AutoBackup) {
        try {
            RunAutoBackup();
        } catch (const db::Abort &) {
        } catch (const db::DbError &e) {
            ui::prompter().error(e.text());
        } catch (const std::exception &e) {
            ui::prompter().error(QString::fromUtf8(e.what()));
        }
    }
    // Set before OnTerminate, so that the closeEvent caused by leaving the event loop is accepted.
    terminated_ = true;
    if (OnTerminate)
        OnTerminate();
}

// Copies the database to the backup drive's Brivola folder; with no drive found it does nothing
// and tells nothing.
void TfrmMain::RunAutoBackup()
{
    // BackupDrive is left empty when no drive is found, so later readers see no drive.
    const std::optional<QString> drive = FindBackupDrive();
    AppConfig().BackupDrive = drive.value_or(QString());
    if (!drive)
        return;
    // E.g. a drive path "/media/backup" gives the folder "/media/backup/Brivola" and the backup
    // target "/media/backup/Brivola/autobackup".
    const QString brivola = *drive + QStringLiteral("/Brivola");
    if (!QDir().mkpath(brivola)) {
        ui::prompter().info(QStringLiteral("ATTENZIONE! Errore nella creazione della cartella di Brivola!"));
        return;
    }
    // A database file copied while the engine still has it open can be inconsistent: detach first.
    // A failure to close skips the backup rather than overwrite a good copy with a doubtful one.
    if (dmGenerale) {
        if (dmGenerale->isDatabaseOpen())
            dmGenerale->CloseDatabase();
        // CloseDB0 runs even when the main database was already closed.
        dmGenerale->CloseDB0();
    }
    TfrmBackup::AutoBackup(brivola + QStringLiteral("/autobackup"));
}

// Closing the window asks the same questions as the Termina command.
void TfrmMain::closeEvent(QCloseEvent *event)
{
    if (terminated_) {
        event->accept();
        return;
    }
    // The close is always refused here; TerminaExecute decides, and once it sets terminated_ the
    // close that follows is accepted.
    event->ignore();
    runCommand([this] { TerminaExecute(); });
}

// db::Abort means the reason has already been shown, so it is dropped silently; database errors
// show their text, other standard exceptions their what(), and exceptions of any other type pass
// through.
void TfrmMain::runCommand(const std::function<void()> &command)
{
    try {
        command();
    } catch (const db::Abort &) {
    } catch (const db::DbError &e) {
        ui::prompter().error(e.text());
    } catch (const std::exception &e) {
        ui::prompter().error(QString::fromUtf8(e.what()));
    }
}

// --- Child windows ------------------------------------------------------------------------------

namespace {

// A child window coming forward gives the focus back to the control that had it, or else to its
// first control in tab order; a window without controls takes it itself. The target is chosen before
// the sub-window is activated, which moves the focus on its own.
QPointer<QWidget> focusTarget(QWidget *child)
{
    auto *mdiChild = qobject_cast<TfrmMDIChild *>(child);
    // A TfrmMDIChild remembers its last focused control; for other widgets Qt's focusWidget is
    // used.
    QWidget *last = mdiChild ? mdiChild->lastFocused() : child->focusWidget();
    // The remembered control counts only if it is a visible, enabled descendant other than the
    // window itself.
    if (last && last != child && child->isAncestorOf(last) && last->isVisible() && last->isEnabled())
        return last;
    // One round of the focus chain: the walk stops when it comes back to the window or the chain
    // ends.
    for (QWidget *w = child->nextInFocusChain(); w && w != child; w = w->nextInFocusChain()) {
        if (child->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return child;
}

void giveFocus(const QPointer<QWidget> &target)
{
    // The QPointer is null when the target was deleted between being chosen and being focused.
    if (target)
        target->setFocus(Qt::OtherFocusReason);
}

} // namespace

// Creation order makes first() the oldest child, which the fallbacks below pick when no sub-window
// is current.
QList<QMdiSubWindow *> TfrmMain::children() const { return MDIArea->subWindowList(QMdiArea::CreationOrder); }

QString TfrmMain::childName(const QMdiSubWindow *sub)
{
    // The wrapped widget's name is used, so a child is found by its own name, e.g. "frmCarico",
    // not by its frame's.
    return sub->widget() ? sub->widget()->objectName() : sub->objectName();
}

// The name is compared without case; the wrapped widget is returned, or the sub-window itself when
// it wraps nothing.
QWidget *TfrmMain::GetMDIForm(const QString &name) const
{
    for (QMdiSubWindow *sub : children()) {
        if (childName(sub).compare(name, Qt::CaseInsensitive) == 0)
            return sub->widget() ? sub->widget() : sub;
    }
    return nullptr;
}

// Brings the named child forward and binds it to the toolbar; returns false when no child has that
// name, leaving the caller to create it.
bool TfrmMain::ActivateMDI(const QString &name)
{
    // Throws db::abort, which runCommand drops silently: with the database closed there is nothing
    // to show, and with changes pending CanClose has already told the user.
    if (!databaseOpen() || !CanClose())
        db::abort();
    bool found = false;
    // Every match is activated, so with two windows of the same name the later one ends up in
    // front.
    for (QMdiSubWindow *sub : children()) {
        if (childName(sub).compare(name, Qt::CaseInsensitive) != 0)
            continue;
        found = true;
        // A hidden child is shown again before it is activated.
        sub->show();
        QWidget *child = sub->widget() ? sub->widget() : sub;
        // The focus target is chosen before the activation below moves the focus on its own.
        const QPointer<QWidget> target = focusTarget(child);
        {
            // The activation handler runs once, below, even when the child was active already.
            activating_ = true;
            auto reset = qScopeGuard([this] { activating_ = false; });
            MDIArea->setActiveSubWindow(sub);
        }
        giveFocus(target);
        // Bound through childActivated with force, so FormActivate runs even when this child was
        // already the active one.
        emit childActivated(child);
    }
    return found;
}

// Closes the current child after its close query, or deletes the oldest when none is current;
// returns false only when the child refuses, and true when there is nothing to close.
bool TfrmMain::CloseActiveMDI()
{
    const QList<QMdiSubWindow *> list = children();
    if (list.isEmpty())
        return true;
    // A QPointer, because closing may already delete the sub-window.
    QPointer<QMdiSubWindow> active = MDIArea->currentSubWindow();
    // The window adding a record for a lookup list ends the mode as it closes.
    if (active && InsertDaLista && InsertParams().Window && active->widget() == InsertParams().Window)
        return CloseInsertWindow();
    if (active) {
        // close() asks the child's own close query first.
        if (!active->close())
            return false;
        // Deleting through the QPointer does nothing when close() already deleted the window.
        delete active.data();
    } else {
        // With no current sub-window the oldest child is deleted without any close query.
        delete list.first();
    }
    SetActiveMDI();
    return true;
}

// Unlike ActivateMDI, the name is compared with case, and the matching windows are deleted without
// their close queries.
bool TfrmMain::CloseMDI(const QString &name)
{
    const QList<QMdiSubWindow *> list = children();
    bool closed = false;
    // Newest first, so each deletion leaves the earlier entries of the copied list in place.
    for (auto it = list.crbegin(); it != list.crend(); ++it) {
        if (childName(*it) == name) {
            delete *it;
            closed = true;
        }
    }
    SetActiveMDI();
    return closed;
}

void TfrmMain::SetActiveMDI()
{
    // The current sub-window, or the oldest when none is current, is activated, focused and bound
    // again if needed.
    QMdiSubWindow *sub = MDIArea->currentSubWindow();
    if (!sub && !children().isEmpty())
        sub = children().first();
    if (sub) {
        QWidget *child = sub->widget() ? sub->widget() : sub;
        const QPointer<QWidget> target = focusTarget(child);
        MDIArea->setActiveSubWindow(sub);
        giveFocus(target);
        // The child left in front is bound again when the closed one was the bound one.
        if (!boundChild_)
            activateChild(child, false);
    } else {
        // With no children left, the main window itself takes the activation.
        activateWindow();
    }
}

// Removes the title bar and frame of a sub-window; a null sub-window is ignored.
void TfrmMain::HideTitlebar(QMdiSubWindow *sub)
{
    if (!sub)
        return;
    sub->setWindowFlags(Qt::SubWindow | Qt::FramelessWindowHint);
    if (QWidget *child = sub->widget())
        sub->resize(child->size());
}

// Runs the child's FormActivate, which binds it to the toolbar; widgets that are not TfrmMDIChild
// are ignored.
void TfrmMain::activateChild(QWidget *child, bool force)
{
    auto *mdiChild = qobject_cast<TfrmMDIChild *>(child);
    if (!mdiChild)
        return;
    // Without force the call is skipped when this child was the last activated and is still the
    // bound one, so repeated activations do not run FormActivate again.
    if (!force && lastActivated_ == child && boundChild_ == mdiChild)
        return;
    lastActivated_ = child;
    // FormActivate runs inside runCommand, so its errors are shown or dropped like any command's.
    runCommand([mdiChild] { mdiChild->FormActivate(); });
}

// The current child, or the oldest when none is current; null when there are no children or the
// front window is not a TfrmMDIChild.
TfrmMDIChild *TfrmMain::ActiveChild() const
{
    QMdiSubWindow *sub = MDIArea->currentSubWindow();
    if (!sub && !children().isEmpty())
        sub = children().first();
    return sub ? qobject_cast<TfrmMDIChild *>(sub->widget()) : nullptr;
}

void TfrmMain::registerChildWindow(const QString &name, ChildFactory factory)
{
    // The key is lowercased, and so is every lookup, so names are matched without case.
    factories_.insert(name.toLower(), std::move(factory));
}

bool TfrmMain::isChildWindowRegistered(const QString &name) const { return factories_.contains(name.toLower()); }

bool TfrmMain::databaseOpen() const { return dmGenerale && dmGenerale->isDatabaseOpen(); }

// Brings the named child forward when it is open, otherwise creates it from its registered
// factory, shows it and binds it to the toolbar.
void TfrmMain::OpenChild(const QString &name)
{
    // ActivateMDI may throw db::abort first, when the database is closed or changes are pending;
    // then nothing is opened.
    if (ActivateMDI(name))
        return;
    const auto factory = factories_.constFind(name.toLower());
    // A name without a factory, or with an empty one, shows the working window instead.
    if (factory == factories_.cend() || !*factory) {
        // A window not written yet.
        ShowWorking();
        return;
    }
    TfrmMDIChild *child = (*factory)();
    // A factory that returns null opens nothing.
    if (!child)
        return;
    // A child window shows itself at once; becoming the active child binds it to the toolbar.
    QMdiSubWindow *sub = child->subWindow();
    // A child with a sub-window is shown inside the area; one without is shown as its own window.
    if (sub) {
        sub->show();
        MDIArea->setActiveSubWindow(sub);
    } else {
        child->show();
    }
    giveFocus(focusTarget(child));
    // When showing and activating the sub-window already bound this child, it is not activated a
    // second time.
    if (boundChild_ != child)
        activateChild(child, true);
}

void TfrmMain::RintracciaCarico()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmRintraccia"));
}

void TfrmMain::RintracciaScarico()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmRintracciaP"));
}

// Shows the working window modally through the prompter, creating it on first use.
void TfrmMain::ShowWorking()
{
    if (!frmWorking)
        new TfrmWorking(this);
    ui::prompter().exec(frmWorking);
}

// --- Commands -----------------------------------------------------------------------------------

void TfrmMain::Caricomagazzino1Click()
{
    if (!CanClose())
        return;
    // The three registration commands open the same window and differ only in this letter: "C" for
    // loads, "P" for production, "S" for other uses; it is set before OpenChild so an already open
    // frmCarico also sees it.
    MovementKind = QStringLiteral("C");
    OpenChild(QStringLiteral("frmCarico"));
}

void TfrmMain::Produzione1Click()
{
    if (!CanClose())
        return;
    MovementKind = QStringLiteral("P");
    OpenChild(QStringLiteral("frmCarico"));
}

void TfrmMain::Altriusi1Click()
{
    if (!CanClose())
        return;
    MovementKind = QStringLiteral("S");
    OpenChild(QStringLiteral("frmCarico"));
}

void TfrmMain::SpeedButton1Click()
{
    if (!CanClose())
        return;
    // The toolbar button reopens the last kind chosen from the menu, and loads ("C") when none has
    // been chosen yet.
    if (MovementKind.isEmpty())
        MovementKind = QStringLiteral("C");
    OpenChild(QStringLiteral("frmCarico"));
}

// Sends an F3 release to the active child's focused control, or to the child itself, exactly as if
// the key had been released there.
void TfrmMain::SpeedButton2Click()
{
    TfrmMDIChild *child = ActiveChild();
    if (!child)
        return;
    QWidget *target = child->focusWidget() ? child->focusWidget() : child;
    QKeyEvent release(QEvent::KeyRelease, Qt::Key_F3, Qt::NoModifier);
    // sendEvent delivers at once, so the child's F3 handling has finished when this returns.
    QCoreApplication::sendEvent(target, &release);
}

void TfrmMain::Riepiloghi1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmDoc"));
}

void TfrmMain::Anagrafica1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmFornitori"));
}

void TfrmMain::TabellaFornitori1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmAnagraf"));
}

void TfrmMain::Tabellaingredienti1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmArticoG"));
}

void TfrmMain::Titolazioneingrediente1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmArtico"));
}

void TfrmMain::Visualizzamagazzino1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmMagazzino"));
}

void TfrmMain::GestionesistemaRizododo1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmRicette"));
}

// Opens no window; it shows the working window directly.
void TfrmMain::GestionesistemaVelmonti1Click() { ShowWorking(); }

void TfrmMain::Tabellaricette1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmRicetteG"));
}

void TfrmMain::Informazioni1Click()
{
    // Created once, on first use, and then reused.
    if (!AboutBox)
        AboutBox = new TAboutBox(this);
    ui::prompter().exec(AboutBox);
}

void TfrmMain::Controllaaggiornamentiora1Click()
{
    // Throws db::abort, dropped silently by runCommand, when no database is open.
    if (!databaseOpen())
        db::abort();
    // The update closes the database: nothing may be pending then.
    if (!CanClose())
        return;
    ControlloAggiornamenti(false);
}

// Runs the update check in silent mode and drops every exception, of any type, so start-up goes
// on.
void TfrmMain::CheckUpdatesSilently()
{
    try {
        ControlloAggiornamenti(true);
    } catch (...) {
        // Silent: an update check that fails at start-up says nothing and stops nothing.
    }
}

// Looks for a newer program version and installs it; in silent mode it stays quiet until the user
// accepts a download.
void TfrmMain::ControlloAggiornamenti(bool silent)
{
    const QString base = AppConfig().UpdateBaseUrl;
    // With no base address configured there is nothing to ask; only the manual check says why.
    if (base.isEmpty()) {
        if (!silent)
            ui::prompter().info(QStringLiteral("Nessun indirizzo per gli aggiornamenti configurato "
                                               "(chiave UpdateUrl in Brivola.ini)."));
        return;
    }
    if (!FrmWebUpdates)
        new TFrmWebUpdates(this);
    TFrmWebUpdates &updates = *FrmWebUpdates;
    // An installed program's executable belongs to the system: the package manager updates it.
    if (QFileInfo::exists(QFileInfo(updates.executablePath()).absolutePath() + QStringLiteral("/installazione.ini"))) {
        if (!silent)
            ui::prompter().info(QStringLiteral("Brivola è installato come pacchetto del sistema: per aggiornarlo "
                                               "installare il pacchetto della nuova versione."));
        return;
    }
    updates.BaseUrl = base;
    // The update may end the program; terminated_ is set first so that the close caused by
    // OnTerminate is accepted.
    updates.OnTerminate = [this] {
        terminated_ = true;
        if (OnTerminate)
            OnTerminate();
    };
    // Once the user has accepted the download, its failures are told in either mode: the user waits for it.
    bool accepted = false;
    try {
        if (!updates.IsOnline()) {
            if (!silent)
                ui::prompter().info(QStringLiteral("Connessione ad internet non disponibile!"));
            return;
        }
        updates.Version = ProgramVersion;
        updates.SoftwareName = QStringLiteral("Brivola");
        // The installation is known to the server by its VAT number.
        updates.Key = AppConfig().VatNumber;
        // Version is compared with ProgramVersion afterwards: still equal means no newer version
        // exists, different means a newer one was offered and declined.
        if (!updates.NewVersionAvailable(updates.Version, true)) {
            // A newer version the user declined, or an empty answer, shows nothing.
            if (!silent && updates.Version == ProgramVersion)
                ui::prompter().info(QStringLiteral("La versione attuale è aggiornata!"));
            return;
        }
        accepted = true;
        // A download that returns false ends the check without a message here.
        if (!updates.DownloadUpdate())
            return;
        // The database is closed before the update is applied.
        if (dmGenerale && dmGenerale->isDatabaseOpen())
            dmGenerale->CloseDatabase();
        updates.ApplyUpdate();
    } catch (const WebUpdateError &e) {
        // Errors of the manual check are always shown; those of the silent check only after the
        // user accepted the download.
        if (!silent || accepted)
            ui::prompter().error(e.text());
    }
}

// Toggles the automatic update check: the choice takes effect for this run at once and is written
// to Brivola.ini when the file exists.
void TfrmMain::ControllaAggAutomat1Click()
{
    AppConfig().ControlloAgg = ControllaAggAutomat1->isChecked();
    const QString path = BrivolaIniPath();
    // Without a Brivola.ini the choice lasts until the program ends: the file is never created.
    if (!QFileInfo::exists(path))
        return;
    IniFile ini;
    // On a read error the choice still holds for this run, but the file is left as it was.
    if (!ini.load(path)) {
        ui::prompter().error(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(path, ini.errorString()));
        return;
    }
    // Stored as "1" or "0".
    ini.setValue(QStringLiteral("ControlloAgg"), AppConfig().ControlloAgg ? QStringLiteral("1") : QStringLiteral("0"));
    if (!ini.save(path))
        ui::prompter().error(QStringLiteral("Impossibile salvare il file \"%1\": %2").arg(path, ini.errorString()));
}

void TfrmMain::Teleassistenzaremota1Click() { LaunchProgram(RemoteSupportProgram); }

void TfrmMain::Hotlinetelefonica1Click() { ui::prompter().info(HotlineMessage()); }

void TfrmMain::HotlineSkype1Click() { LaunchProgram(SkypeHotline); }

// Asks for the administrator password once changes are not pending; a correct one swaps the
// command for the hidden submenu.
void TfrmMain::Amministratore1Click()
{
    if (!CanClose())
        return;
    // The right administrator password unlocks the administrator submenu until the program ends.
    if (AskAdministratorPassword())
        ShowAdminMenu();
}

void TfrmMain::Categorie1Click()
{
    if (!CanClose())
        return;
    // Set before OpenChild so that the window sees it whether it is created now or only brought
    // forward.
    CategorieAdmin = true;
    OpenChild(QStringLiteral("frmCategorie"));
}

void TfrmMain::Parametri1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmDomini"));
}

void TfrmMain::Preferenze1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmPreferenze"));
}

void TfrmMain::Tastisceltarapida1Click()
{
    // The shortcut editor on the main menu (ShortCut.ini, section "Main").
    if (!frmShortcutEditor)
        new TfrmShortcutEditor(this);
    // Edits the shortcuts of the main menu bar, stored in ShortCut.ini under the "Main" section in
    // the program folder.
    frmShortcutEditor->Execute(menuBar(), AppConfig().ProgramFolder + QStringLiteral("ShortCut.ini"),
                               QStringLiteral("Main"));
}

void TfrmMain::LoadShortcuts()
{
    // Applies the saved "Main" shortcuts to the menu bar's actions at start-up.
    TfrmShortcutEditor::LoadShortCuts(menuBar(), AppConfig().ProgramFolder + QStringLiteral("ShortCut.ini"),
                                      QStringLiteral("Main"));
}

// The backup drive is looked for before CanClose, so a missing drive is reported even while
// changes are pending.
void TfrmMain::Backuparchivi1Click()
{
    const std::optional<QString> drive = FindBackupDrive();
    AppConfig().BackupDrive = drive.value_or(QString());
    if (!drive) {
        ui::prompter().info(QStringLiteral("Inserire il disco di backup BRIVOLA prima di continuare!"));
        return;
    }
    if (!CanClose())
        return;
    if (!frmBackup)
        new TfrmBackup(this);
    ui::prompter().exec(frmBackup);
}

void TfrmMain::Parametribilanciamento1Click()
{
    if (CanClose())
        OpenChild(QStringLiteral("frmCategorie"));
}

// Exit closes one child per click; only when none is left does it end the program.
void TfrmMain::sbExitClick()
{
    if (!CanClose())
        return;
    if (!children().isEmpty())
        CloseActiveMDI();
    else
        TerminaExecute();
}

// --- Current dataset and navigator --------------------------------------------------------------

TfrmMDIChild *TfrmMain::BoundChild() const { return boundChild_; }

// Set from outside; updateNavigator and NavigatorAction read its ListOnly, and SetActiveMDI
// rebinds a child when it is null.
void TfrmMain::setBoundChild(TfrmMDIChild *child) { boundChild_ = child; }

db::DataSet *TfrmMain::dsCorrente() const { return dsCorrente_; }

// Makes ds the dataset the navigator and Export act on; null unbinds it and disables the
// navigator.
void TfrmMain::setDsCorrente(db::DataSet *ds)
{
    // The old dataset's connections go first, so it no longer updates the navigator.
    for (const QMetaObject::Connection &c : navigatorConnections_)
        disconnect(c);
    navigatorConnections_.clear();
    dsCorrente_ = ds;
    if (ds) {
        const auto update = [this] { updateNavigator(); };
        // Any change of state, position or content, and the dataset's destruction, refreshes the
        // navigator buttons.
        navigatorConnections_ << connect(ds, &db::DataSet::stateChanged, this, update)
                              << connect(ds, &db::DataSet::currentChanged, this, update)
                              << connect(ds, &db::DataSet::contentReset, this, update)
                              << connect(ds, &db::DataSet::recordRemoved, this, update)
                              << connect(ds, &db::DataSet::recordInserted, this, update)
                              << connect(ds, &QObject::destroyed, this, update);
    }
    // The buttons follow the new dataset at once, without waiting for a signal.
    updateNavigator();
}

// Enables each navigator button from the bound dataset's position, size and writability; an
// inactive or missing dataset disables all of them.
void TfrmMain::updateNavigator()
{
    db::DataSet *ds = dsCorrente_;
    if (!ds || !ds->active()) {
        DBNavigator1->setButtonsEnabled(false);
        return;
    }
    const int count = ds->recordCount();
    const int pos = ds->recNo();
    // Writable when the bound child is not a list and the dataset has an insert, modify or delete
    // statement.
    const bool writable = !(boundChild_ && boundChild_->ListOnly) &&
                          (!ds->InsertSQL.isEmpty() || !ds->ModifySQL.isEmpty() || !ds->DeleteSQL.isEmpty());
    // With 5 records: at position 0 First and Prior are off, Next and Last on; at position 4 Next
    // and Last are off; a position of -1 turns all four off.
    DBNavigator1->button(ui::DBNavigator::First)->setEnabled(pos > 0);
    DBNavigator1->button(ui::DBNavigator::Prior)->setEnabled(pos > 0);
    DBNavigator1->button(ui::DBNavigator::Next)->setEnabled(pos >= 0 && pos < count - 1);
    DBNavigator1->button(ui::DBNavigator::Last)->setEnabled(pos >= 0 && pos < count - 1);
    DBNavigator1->button(ui::DBNavigator::Insert)->setEnabled(writable);
    // Delete also needs at least one record.
    DBNavigator1->button(ui::DBNavigator::Delete)->setEnabled(writable && count > 0);
}

// Runs a navigator button on the current dataset; returns false when the action was refused or
// there is no dataset.
bool TfrmMain::NavigatorAction(ui::DBNavigator::Button button)
{
    db::DataSet *ds = dsCorrente_;
    if (!ds)
        return false;
    if (!ds->active())
        return true;   // nothing to move in, nothing refused
    // Nobody leaves, adds or deletes a record while changes are pending (the navigator has no Post
    // or Cancel button, which would always be allowed).
    if (!CanClose())
        return false;
    if ((button == ui::DBNavigator::Insert || button == ui::DBNavigator::Delete) && boundChild_ &&
        boundChild_->ListOnly)
        return false;   // a list adds and deletes nothing, whatever key asked
    if (button == ui::DBNavigator::Insert && ds->state() == db::DataSetState::Insert && !ds->modified())
        return false;   // no second empty record
    // A dataset with a BeforeDelete handler is not asked to confirm here.
    if (button == ui::DBNavigator::Delete && !ds->BeforeDelete &&
        !ui::prompter().ask(QStringLiteral("Confermi la cancellazione?"), QStringLiteral("Conferma cancellazione"),
                            ui::Icon::Warning, false))
        return false;

    switch (button) {
    case ui::DBNavigator::First:
        ds->first();
        break;
    case ui::DBNavigator::Prior:
        ds->prior();
        break;
    case ui::DBNavigator::Next:
        ds->next();
        break;
    case ui::DBNavigator::Last:
        ds->last();
        break;
    case ui::DBNavigator::Insert:
        ds->insert();
        break;
    case ui::DBNavigator::Delete:
        // The deletion is committed through sbCommitClick when Save is enabled.
        ds->remove();
        // A deletion is committed at once.
        if (sbCommit->isEnabled())
            sbCommitClick();
        break;
    }
    return true;
}

// --- Save, Cancel, Refresh ----------------------------------------------------------------------

namespace {

// Posts ds when it is being edited; false when the post failed. A rule's refusal has shown its own
// message; the database's refusal is shown here, once, and the record stays in edit.
bool postEdits(db::DataSet &ds)
{
    // A dataset not being edited has nothing to post and counts as success.
    if (!ds.isEditing())
        return true;
    try {
        ds.post();
        return true;
    } catch (const db::Abort &) {
    } catch (const db::DbError &e) {
        ui::prompter().error(e.text());
    }
    return false;
}

} // namespace

// Posts every dataset being edited and commits; returns false, with Save and Cancel still enabled,
// when a post or the commit fails.
bool TfrmMain::sbCommitClick()
{
    // In lookup-list mode Save completes the added record instead of committing.
    if (InsertDaLista)
        return FinishInsertFromList();
    if (dmGenerale && dmGenerale->PendingChanges) {
        // The first failing post stops the save before anything is committed.
        for (db::DataSet *ds : dmGenerale->WorkingDataSets()) {
            if (!postEdits(*ds))
                return false;   // nothing committed; Save and Cancel stay available
        }
        try {
            // The retaining commit keeps the transaction context, so the open datasets stay open.
            dmGenerale->ta1.commitRetaining();
        } catch (const db::DbError &e) {
            // Not saved (a lock held by another desktop, a rule of the database): everything stays
            // pending, so that the user can try again or cancel.
            ui::prompter().error(e.text());
            return false;
        }
        // Only after a successful commit are the flag and the buttons cleared.
        dmGenerale->PendingChanges = false;
    }
    sbCommit->setEnabled(false);
    sbRollback->setEnabled(false);
    return true;
}

// Cancels every edit in progress and rolls back, then re-reads the datasets; in lookup-list mode
// it cancels the added record instead.
void TfrmMain::sbRollbackClick()
{
    if (InsertDaLista) {
        CancelInsertFromList();
        return;
    }
    if (dmGenerale && dmGenerale->PendingChanges) {
        for (db::DataSet *ds : dmGenerale->WorkingDataSets()) {
            // Edits are cancelled before the rollback, so no dataset still holds values the
            // database has dropped.
            if (ds->isEditing())
                ds->cancel();
        }
        // Whatever the rollback did, the datasets show what the database now holds.
        std::optional<db::DbError> failure;
        try {
            dmGenerale->ta1.rollbackRetaining();
        } catch (const db::DbError &e) {
            failure = e;
        }
        RefreshDataSets();
        // The error is thrown only after the refresh, for runCommand to show; PendingChanges and
        // both buttons then stay as they were, so the user can try again.
        if (failure)
            throw *failure;
        dmGenerale->PendingChanges = false;
    }
    sbCommit->setEnabled(false);
    sbRollback->setEnabled(false);
}

void TfrmMain::sbRefreshClick()
{
    // Re-reading now would drop the record being added and the edit of the window that asked for it.
    if (InsertDaLista) {
        ui::prompter().info(InsertPendingMessage);
        return;
    }
    // A refresh with changes pending is refused by CanClose, which shows why.
    if (CanClose())
        RefreshDataSets();
}

// --- Adding a record for a lookup list ------------------------------------------------------------

void TfrmMain::EndInsertFromList(bool closeWindow)
{
    TInsertDaListParams &insert = InsertParams();
    // Copied before the fields are cleared, so the window can still be found below.
    const QPointer<QWidget> window = insert.Window;
    // Value is not cleared here, so FinishInsertFromList can still pass it to the callback.
    InsertDaLista = false;
    insert.OnSaved = nullptr;
    insert.TargetField = nullptr;
    insert.TargetCodeField.clear();
    insert.DataSet = nullptr;
    insert.Window = nullptr;
    if (!closeWindow || !window)
        return;
    // The adding window goes, whichever window is active: the one that asked stays with its edit.
    for (QMdiSubWindow *sub : children()) {
        // Only the adding window is deleted; the window that asked stays open with its edit.
        if (sub->widget() == window.data()) {
            delete sub;
            break;
        }
    }
    SetActiveMDI();
}

// Returns false, staying in lookup-list mode, when posting the new record fails.
bool TfrmMain::FinishInsertFromList()
{
    // The record added for a lookup list: its code goes back to the list, its window closes.
    // Nothing is committed here: the whole work is saved with the window that asked for it.
    TInsertDaListParams &insert = InsertParams();
    db::DataSet *ds = insert.DataSet;
    if (ds && !postEdits(*ds))
        return false;
    insert.Value.clear();
    // The code is read from the field named by insert.Field in the current record; with no
    // records, or no such field, it stays empty.
    if (ds && ds->active() && !ds->isEmpty()) {
        if (db::Field *f = ds->findField(insert.Field))
            insert.Value = f->asString();
    }
    // Copied before EndInsertFromList clears OnSaved.
    const auto onSaved = insert.OnSaved;
    EndInsertFromList(true);
    // An empty code is not passed back.
    if (onSaved && !insert.Value.isEmpty())
        onSaved(insert.Value);
    return true;
}

// Cancels the record being added, clears its code and closes the adding window.
void TfrmMain::CancelInsertFromList()
{
    TInsertDaListParams &insert = InsertParams();
    if (insert.DataSet && insert.DataSet->isEditing())
        insert.DataSet->cancel();
    insert.Value.clear();
    EndInsertFromList(true);
}

// Called when the adding window is closed: a modified record may be kept, and otherwise the
// insertion is cancelled; returns false only when keeping it fails.
bool TfrmMain::CloseInsertWindow()
{
    TInsertDaListParams &insert = InsertParams();
    db::DataSet *ds = insert.DataSet;
    // An unmodified record is cancelled without asking.
    if (ds && ds->isEditing() && ds->modified()) {
        // Something was typed into the new record: the user says whether it is kept.
        if (ui::prompter().ask(QStringLiteral("Salvare il nuovo record e riportarlo nella lista?"),
                               QStringLiteral("Conferma"), ui::Icon::Question, true))
            return FinishInsertFromList();
    }
    CancelInsertFromList();
    return true;
}

// Re-reads every active working dataset except qGenerica and qLista, and with keepEdits those
// being edited.
void TfrmMain::RefreshDataSets(bool keepEdits)
{
    if (!dmGenerale)
        return;
    for (db::DataSet *ds : dmGenerale->WorkingDataSets()) {
        const QString name = ds->objectName();
        if (name == QLatin1String("qGenerica") || name == QLatin1String("qLista") || !ds->active() ||
            (keepEdits && ds->isEditing()))
            continue;
        // Each dataset is refreshed separately, so one that fails does not stop the others.
        try {
            ds->refresh();   // back to the same position when there are records
        } catch (const db::Abort &) {
        } catch (const db::DbError &) {
            // It stays closed.
        }
    }
}

// --- Print, Grid --------------------------------------------------------------------------------

void TfrmMain::buildPrintMenus()
{
    pmStampa = new QMenu(this);
    pmStampa->setObjectName(QStringLiteral("pmStampa"));
    pmStampaAnteprima = pmStampa->addAction(QStringLiteral("&Anteprima"));
    pmStampaStampa = pmStampa->addAction(QStringLiteral("&Stampa"));
    // Both entries print the list, as preview or directly; the totals flag stays false.
    connect(pmStampaAnteprima, &QAction::triggered, this, [this] { PrintFromMenu(true, false); });
    connect(pmStampaStampa, &QAction::triggered, this, [this] { PrintFromMenu(false, false); });

    pmStampaDoc = new QMenu(this);
    pmStampaDoc->setObjectName(QStringLiteral("pmStampaDoc"));
    pmStampaDocAnteprima = pmStampaDoc->addMenu(QStringLiteral("&Anteprima"));
    pmStampaDocStampa = pmStampaDoc->addMenu(QStringLiteral("&Stampa"));
    pmAnteprimaRegistro = pmStampaDocAnteprima->addAction(QStringLiteral("&Registro"));
    pmAnteprimaTotali = pmStampaDocAnteprima->addAction(QStringLiteral("&Totali"));
    pmStampaRegistro = pmStampaDocStampa->addAction(QStringLiteral("&Registro"));
    pmStampaTotali = pmStampaDocStampa->addAction(QStringLiteral("&Totali"));
    // The first flag chooses preview, the second the totals instead of the register.
    connect(pmAnteprimaRegistro, &QAction::triggered, this, [this] { PrintFromMenu(true, false); });
    connect(pmAnteprimaTotali, &QAction::triggered, this, [this] { PrintFromMenu(true, true); });
    connect(pmStampaRegistro, &QAction::triggered, this, [this] { PrintFromMenu(false, false); });
    connect(pmStampaTotali, &QAction::triggered, this, [this] { PrintFromMenu(false, true); });
}

// Opens the print menu matching the active child at the given screen point; returns null when the
// child has no print menu.
QMenu *TfrmMain::ShowPrintMenu(const QPoint &globalPos)
{
    TfrmMDIChild *child = ActiveChild();
    if (!child)
        return nullptr;
    // Recognised by their names, compared with case.
    const QString name = child->objectName();
    QMenu *menu = nullptr;
    // The summary in kind "T" has no register/totals choice, so it gets the plain list menu.
    if (name == QLatin1String("frmDoc"))
        menu = SummaryKind == QLatin1String("T") ? pmStampa : pmStampaDoc;
    else if (name == QLatin1String("frmArticoG") || name == QLatin1String("frmRicetteG") ||
             name == QLatin1String("frmMagazzino") || name == QLatin1String("frmRintraccia") ||
             name == QLatin1String("frmRintracciaP"))
        menu = pmStampa;
    if (!menu)
        return nullptr;
    // Remembered because popup() returns at once, and the chosen action fires later.
    printChild_ = child;
    menu->popup(globalPos);
    return menu;
}

// Prints the child remembered by ShowPrintMenu; nothing happens when none was recorded.
void TfrmMain::PrintFromMenu(bool preview, bool totals)
{
    TfrmMDIChild *child = printChild_;
    if (!child)
        return;
    // The menu's triggered signal does not go through runCommand, so the call is wrapped here.
    runCommand([child, preview, totals] {
        // The operations summary prints its register (or its totals); the others their list.
        if (child->objectName() == QLatin1String("frmDoc"))
            child->Anteprima_stampa(preview, totals, true);
        else
            child->Anteprima_stampa(preview, true);
    });
}

void TfrmMain::sbPrintClick()
{
    // Print calls the active child's PrintProc when it has one.
    if (TfrmMDIChild *child = ActiveChild(); child && child->PrintProc)
        child->PrintProc();
}

void TfrmMain::sbExportClick()
{
    // Export writes the bound dataset to an xlsx file; nothing happens without a bound dataset.
    if (dsCorrente_)
        ui::exportDataSetXlsx(dsCorrente_);
}

void TfrmMain::sbGridClick()
{
    // With changes pending the grid is not opened, and CanClose says why.
    if (!CanClose())
        return;
    if (TfrmMDIChild *child = ActiveChild(); child && child->GridProc)
        child->GridProc();
}
