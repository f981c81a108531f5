// Menu shortcuts: the stored codes and the keys they stand for, ShortCut.ini read at start-up, and
// the editor run from the main window on a real database, its change dialog driven by real key
// presses in its box, the file it writes and the shortcuts that work afterwards.
#include "AppFixture.h"
#include "ProgramContext.h"
#include "app/AppConfig.h"
#include "app/IniFile.h"
#include "app/ShortcutCodes.h"
#include "app/frmShortcutEditor.h"

#include <QAction>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QTest>

using namespace shortcuts;

namespace {

const QString EditorTitle = QStringLiteral("Impostazione tasti scelta rapida");
const QString ChangeTitle = QStringLiteral("Cambia combinazione");
const QString Duplicate = QStringLiteral("Combinazione di tasti già in uso, prego sceglierne un'altra!");

constexpr int CtrlN = 16462;
constexpr int CtrlShiftT = CtrlBit | ShiftBit | 'T';
constexpr int CtrlShiftC = CtrlBit | ShiftBit | 'C';
constexpr int CtrlShiftM = CtrlBit | ShiftBit | 'M';

// The editor's rows for the main menu: the key of each in ShortCut.ini and the path shown.
const QList<QPair<QString, QString>> MainMenuRows = {
    {"Operazioni1", "Registrazioni"},
    {"Registrabollecarico1", "Registrazioni -> Carico magazzino"},
    {"Produzione1", "Registrazioni -> Produzione"},
    {"Altriusi1", "Registrazioni -> Altri usi"},
    {"Riepiloghi1", "Riepiloghi"},
    {"Archivi1", "Fornitori"},
    {"Anagraficaclienti1", "Fornitori -> Anagrafica"},
    {"Magazzino1", "Ingredienti"},
    {"TabellaIngredienti1", "Ingredienti -> Tabella ingredienti"},
    {"TitolazioneIngrediente1", "Ingredienti -> Titolazione ingrediente"},
    {"MagazzinoIngredienti1", "Ingredienti -> Visualizza magazzino"},
    {"Ricettegelato1", "Ricette"},
    {"GestioneRicette1", "Ricette -> Gestione sistema Rizododo"},
    {"GestioneRicette2", "Ricette -> Gestione sistema Velmonti"},
    {"TabellaRicette1", "Ricette -> Tabella ricette"},
    {"Assistenza1", "Assistenza"},
    {"Informazioni1", "Assistenza -> Informazioni"},
    {"Controlloaggiornamenti1", "Assistenza -> Controlla aggiornamenti ora"},
    {"ControllaAggAutomat1", "Assistenza -> Controllo aggiornamenti automatico"},
    {"Teleassistenza1", "Assistenza -> Teleassistenza remota"},
    {"Hotlinetelefonica1", "Assistenza -> Hotline (telefonica)"},
    {"HotlineSkype1", "Assistenza -> Hotline (Skype)"},
    {"Amministratore1", "Assistenza -> Amministratore"},
    {"Amministratore", "Assistenza -> Amministratore"},
    {"Categorie1", "Assistenza -> Amministratore -> Categorie"},
    {"Parametri1", "Assistenza -> Amministratore -> Parametri"},
    {"Preferenze1", "Assistenza -> Amministratore -> Preferenze"},
    {"Servizi1", "Impostazioni"},
    {"TastiSceltaRapida", "Impostazioni -> Tasti scelta rapida"},
    {"Backuparchivi1", "Impostazioni -> Backup archivi"},
    {"Parametribilanciamento1", "Impostazioni -> Parametri bilanciamento"},
    {"Uscita1", "Uscita"},
    {"TerminaProgramma1", "Uscita -> Termina programma"},
};

int rowOf(const QString &name)
{
    for (int i = 0; i < MainMenuRows.size(); ++i)
        if (MainMenuRows[i].first == name)
            return i;
    qFatal("no row %s", qPrintable(name));
}

QKeySequence keys(int code) { return QKeySequence(keysFromCode(code).value(0)); }

TfrmShortcutEditor *asEditor(QDialog *d) { return qobject_cast<TfrmShortcutEditor *>(d); }
TfrmShortcutChange *asChange(QDialog *d) { return qobject_cast<TfrmShortcutChange *>(d); }

// Opens the change dialog on a row of the editor; act records keys and presses the dialog's buttons.
// refusal: the message expected once the dialog is closed.
void changeRow(ScriptedPrompter &prompter, TfrmShortcutEditor *editor, const QString &name,
               const std::function<void(TfrmShortcutChange *)> &act, const QString &refusal = QString())
{
    prompter.expectDialog(ChangeTitle, [act](QDialog *d) {
        act(asChange(d));
        return d->result();
    });
    if (!refusal.isEmpty())
        prompter.expectInfo(refusal);
    editor->List->setCurrentRow(rowOf(name));
    editor->btnCambia->click();
}

// The editor run by the program; steps play the user's part in it.
void expectEditor(ScriptedPrompter &prompter, const std::function<void(TfrmShortcutEditor *)> &steps)
{
    prompter.expectDialog(EditorTitle, [steps](QDialog *d) {
        steps(asEditor(d));
        return d->result();
    });
}

// The change dialog's ways out after keys pressed in its box.
auto pressAndOK(int key, Qt::KeyboardModifiers modifiers)
{
    return [key, modifiers](TfrmShortcutChange *f) {
        QTest::keyClick(f->HotKey1, Qt::Key(key), modifiers);
        f->btnOK->click();
    };
}

// The "[Main]" lines of a ShortCut.ini, as written.
QStringList mainSection(const QByteArray &content)
{
    QStringList out;
    bool inMain = false;
    for (const QString &line : QString::fromUtf8(content).split(QLatin1Char('\n'))) {
        if (line.startsWith(QLatin1Char('[')))
            inMain = line == QLatin1String("[Main]");
        else if (inMain && !line.isEmpty())
            out << line;
    }
    return out;
}

void saveShot(QWidget *w, const QString &name)
{
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (dir.isEmpty())
        return;
    w->show();
    QVERIFY(QTest::qWaitForWindowExposed(w));
    QVERIFY(w->grab().save(dir + QLatin1Char('/') + name));
    w->hide();
}

// The main window started again on the same program folder and database, as at the next start.
void restart(ProgramContext &ctx)
{
    ctx.frm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ctx.frm = std::make_unique<TfrmMain>(ctx.database.folder());
    ctx.frm->OnTerminate = [] {};
    ctx.frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(ctx.frm.get()));
    ctx.frm->CreateLongLivedWindows();
    ctx.frm->Timer1->stop();
    ctx.frm->Timer1Timer();
}

// Presses a combination on the main window, which must be the active window for its shortcuts.
void pressOnMainWindow(ProgramContext &ctx, int code)
{
    ctx.frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(ctx.frm.get()));
    const QKeyCombination k = keysFromCode(code).value(0)[0];
    QTest::keyClick(ctx.frm.get(), k.key(), k.keyboardModifiers());
}

} // namespace

class TestShortcuts : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void codesAndKeys_data();
    void codesAndKeys();
    void keysAsTheBoxReceivesThem_data();
    void keysAsTheBoxReceivesThem();
    void storedValuesThatAreNoCode_data();
    void storedValuesThatAreNoCode();
    void startupAppliesTheFileAndIgnoresWhatIsNoEntryOrNoCode();
    void editorChangesRowsAndSavesEveryRow();
    void annullaWritesNothingAndSavedFileWorksAtNextStart();
    void administratorSubmenuShortcutsWorkOnceItIsShown();
    void failedWriteIsReportedAndChangesNothing();
    void changeDialogEnterAndEscape();
};

void TestShortcuts::codesAndKeys_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QKeyCombination>("key");
    QTest::addColumn<QString>("text");
    const auto row = [](const char *name, int code, QKeyCombination key, const char *text) {
        QTest::newRow(name) << code << key << QString::fromLatin1(text);
    };
    row("Ctrl+N", CtrlN, Qt::CTRL | Qt::Key_N, "Ctrl+N");
    row("A", 'A', QKeyCombination(Qt::Key_A), "A");
    row("Alt+Z", AltBit | 'Z', Qt::ALT | Qt::Key_Z, "Alt+Z");
    row("Ctrl+Alt+Shift+K", CtrlBit | AltBit | ShiftBit | 'K', Qt::CTRL | Qt::ALT | Qt::SHIFT | Qt::Key_K,
        "Ctrl+Alt+Shift+K");
    row("digit 0", '0', QKeyCombination(Qt::Key_0), "0");
    row("Ctrl+9", CtrlBit | '9', Qt::CTRL | Qt::Key_9, "Ctrl+9");
    row("Shift+1", ShiftBit | '1', Qt::SHIFT | Qt::Key_1, "Shift+1");
    row("F1", 112, QKeyCombination(Qt::Key_F1), "F1");
    row("Shift+F12", ShiftBit | 123, Qt::SHIFT | Qt::Key_F12, "Shift+F12");
    row("F24", 135, QKeyCombination(Qt::Key_F24), "F24");
    row("keypad 0", 0x60, Qt::KeypadModifier | Qt::Key_0, "Num+0");
    row("Ctrl+keypad 9", CtrlBit | 0x69, (Qt::ControlModifier | Qt::KeypadModifier) | Qt::Key_9, "Ctrl+Num+9");
    row("keypad *", 0x6A, Qt::KeypadModifier | Qt::Key_Asterisk, "Num+*");
    row("keypad +", 0x6B, Qt::KeypadModifier | Qt::Key_Plus, "Num++");
    row("keypad -", 0x6D, Qt::KeypadModifier | Qt::Key_Minus, "Num+-");
    row("keypad decimal", 0x6E, Qt::KeypadModifier | Qt::Key_Period, "Num+.");
    row("keypad /", 0x6F, Qt::KeypadModifier | Qt::Key_Slash, "Num+/");
    row("Left", 0x25, QKeyCombination(Qt::Key_Left), "Left");
    row("Ctrl+Down", CtrlBit | 0x28, Qt::CTRL | Qt::Key_Down, "Ctrl+Down");
    row("Home", 0x24, QKeyCombination(Qt::Key_Home), "Home");
    row("End", 0x23, QKeyCombination(Qt::Key_End), "End");
    row("PgUp", 0x21, QKeyCombination(Qt::Key_PageUp), "PgUp");
    row("Alt+PgDown", AltBit | 0x22, Qt::ALT | Qt::Key_PageDown, "Alt+PgDown");
    row("Ctrl+Ins", CtrlBit | 0x2D, Qt::CTRL | Qt::Key_Insert, "Ctrl+Ins");
    row("Ctrl+Del", CtrlBit | 0x2E, Qt::CTRL | Qt::Key_Delete, "Ctrl+Del");
    row("Backspace", 0x08, QKeyCombination(Qt::Key_Backspace), "Backspace");
    row("Ctrl+Tab", CtrlBit | 0x09, Qt::CTRL | Qt::Key_Tab, "Ctrl+Tab");
    row("Shift+Tab", ShiftBit | 0x09, Qt::SHIFT | Qt::Key_Tab, "Shift+Tab");
    row("Ctrl+Enter", CtrlBit | 0x0D, Qt::CTRL | Qt::Key_Return, "Ctrl+Return");
    row("Alt+Esc", AltBit | 0x1B, Qt::ALT | Qt::Key_Escape, "Alt+Esc");
    row("Ctrl+Space", CtrlBit | 0x20, Qt::CTRL | Qt::Key_Space, "Ctrl+Space");
    row("OEM ;", 0xBA, QKeyCombination(Qt::Key_Semicolon), ";");
    row("Shift+OEM =", ShiftBit | 0xBB, Qt::SHIFT | Qt::Key_Equal, "Shift+=");
    row("Ctrl+OEM ,", CtrlBit | 0xBC, Qt::CTRL | Qt::Key_Comma, "Ctrl+,");
    row("OEM -", 0xBD, QKeyCombination(Qt::Key_Minus), "-");
    row("OEM .", 0xBE, QKeyCombination(Qt::Key_Period), ".");
    row("OEM /", 0xBF, QKeyCombination(Qt::Key_Slash), "/");
    row("OEM `", 0xC0, QKeyCombination(Qt::Key_QuoteLeft), "`");
    row("OEM [", 0xDB, QKeyCombination(Qt::Key_BracketLeft), "[");
    row("OEM \\", 0xDC, QKeyCombination(Qt::Key_Backslash), "\\");
    row("OEM ]", 0xDD, QKeyCombination(Qt::Key_BracketRight), "]");
    row("Ctrl+OEM '", CtrlBit | 0xDE, Qt::CTRL | Qt::Key_Apostrophe, "Ctrl+'");
    // The Italian keyboard's own keys: the code of the key in the Italian layout.
    row("OEM 102, the < key", 0xE2, QKeyCombination(Qt::Key_Less), "<");
}

// A code stands for its key, shows its text, and every way Qt reports that key gives the code back.
void TestShortcuts::codesAndKeys()
{
    QFETCH(int, code);
    QFETCH(QKeyCombination, key);
    QFETCH(QString, text);
    const QList<QKeySequence> all = keysFromCode(code);
    QVERIFY(!all.isEmpty());
    QCOMPARE(all.first()[0], key);
    QCOMPARE(codeText(code), text);
    for (const QKeySequence &k : all)
        QCOMPARE(codeFromKey(k[0]), code);
    QCOMPARE(codeFromSequence(all.first()), code);
}

void TestShortcuts::keysAsTheBoxReceivesThem_data()
{
    QTest::addColumn<int>("key");
    QTest::addColumn<Qt::KeyboardModifiers>("modifiers");
    QTest::addColumn<int>("code");   // -1: the box keeps what it had
    const auto row = [](const char *name, int key, Qt::KeyboardModifiers m, int code) {
        QTest::newRow(name) << key << m << code;
    };
    row("Ctrl+N", Qt::Key_N, Qt::ControlModifier, CtrlN);
    row("F5 alone", Qt::Key_F5, Qt::NoModifier, 116);
    row("Shift+! is Shift+1", Qt::Key_Exclam, Qt::ShiftModifier, ShiftBit | '1');
    row("Ctrl+Shift+: is Ctrl+Shift+;", Qt::Key_Colon, Qt::ControlModifier | Qt::ShiftModifier,
        CtrlBit | ShiftBit | 0xBA);
    row("main + is Shift+=", Qt::Key_Plus, Qt::ShiftModifier, ShiftBit | 0xBB);
    row("keypad +", Qt::Key_Plus, Qt::KeypadModifier, 0x6B);
    row("keypad comma is decimal", Qt::Key_Comma, Qt::KeypadModifier, 0x6E);
    row("keypad Enter with Ctrl", Qt::Key_Enter, Qt::ControlModifier | Qt::KeypadModifier, CtrlBit | 0x0D);
    row("keypad Home is Home", Qt::Key_Home, Qt::KeypadModifier, 0x24);
    row("Ctrl+Backtab", Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier, CtrlBit | ShiftBit | 0x09);
    row("Alt+S, the Svuota letter", Qt::Key_S, Qt::AltModifier, AltBit | 'S');
    row("Ctrl alone", Qt::Key_Control, Qt::ControlModifier, -1);
    row("Meta+A", Qt::Key_A, Qt::MetaModifier, -1);
    // An Italian keyboard: + without Shift is the + key (the US = key's code), è and the other
    // accented letters their own keys, é is Shift+è; typed with Shift, < keeps its US meaning.
    row("Italian Ctrl++", Qt::Key_Plus, Qt::ControlModifier, CtrlBit | 0xBB);
    row("Italian è", Qt::Key_Egrave, Qt::NoModifier, 0xBA);
    row("Italian Ctrl+ò", Qt::Key_Ograve, Qt::ControlModifier, CtrlBit | 0xC0);
    row("Italian à ù ì", Qt::Key_Agrave, Qt::AltModifier, AltBit | 0xDE);
    row("Italian é is Shift+è", Qt::Key_Eacute, Qt::ShiftModifier, ShiftBit | 0xBA);
    row("Italian <", Qt::Key_Less, Qt::ControlModifier, CtrlBit | 0xE2);
    row("US Shift+, arrives as Shift+<", Qt::Key_Less, Qt::ShiftModifier, ShiftBit | 0xBC);
    row("Caps Lock", Qt::Key_CapsLock, Qt::NoModifier, -1);
}

// The key-combination box records what the user presses as a code; a key without a code changes
// nothing.
void TestShortcuts::keysAsTheBoxReceivesThem()
{
    QFETCH(int, key);
    QFETCH(Qt::KeyboardModifiers, modifiers);
    QFETCH(int, code);
    TShortcutBox box;
    const int before = AltBit | 'Q';
    box.setCode(before);
    QCOMPARE(box.text(), QStringLiteral("Alt+Q"));
    QTest::keyClick(&box, Qt::Key(key), modifiers);
    QCOMPARE(box.code(), code < 0 ? before : code);
    QCOMPARE(box.text(), codeText(box.code()));
    // Saved, the code answers to the very keys that were pressed.
    if (code >= 0)
        QVERIFY2(keysFromCode(code).contains(QKeySequence(QKeyCombination(modifiers, Qt::Key(key)))),
                 qPrintable(codeText(code)));
}

void TestShortcuts::storedValuesThatAreNoCode_data()
{
    QTest::addColumn<QString>("value");
    QTest::addColumn<int>("parsed");   // -1: not a code
    QTest::addColumn<bool>("isKey");
    QTest::newRow("Ctrl+N") << "16462" << CtrlN << true;
    QTest::newRow("spaces around") << " 16462 " << CtrlN << true;
    QTest::newRow("zero") << "0" << 0 << false;
    QTest::newRow("text") << "Ctrl+N" << -1 << false;
    QTest::newRow("empty") << "" << -1 << false;
    QTest::newRow("negative") << "-16462" << -1 << false;
    QTest::newRow("plus sign") << "+16462" << -1 << false;
    QTest::newRow("hexadecimal") << "0x404E" << -1 << false;
    QTest::newRow("above 65535") << "65536" << -1 << false;
    QTest::newRow("far above") << "99999999999999999999999" << -1 << false;
    QTest::newRow("decimals") << "16462.0" << -1 << false;
    QTest::newRow("unknown key") << "16639" << 16639 << false;          // Ctrl + virtual key 255
    QTest::newRow("modifiers alone") << "16384" << 16384 << false;
    QTest::newRow("bit that means nothing") << "4174" << 4174 << false;  // 4096 + "N"
    QTest::newRow("largest") << "65535" << 65535 << false;
}

// A value of the file is a code only when it is a whole number up to 65535 and a key only when its
// low byte is a known key and its high byte only Shift, Ctrl and Alt.
void TestShortcuts::storedValuesThatAreNoCode()
{
    QFETCH(QString, value);
    QFETCH(int, parsed);
    QFETCH(bool, isKey);
    const std::optional<int> code = parseCode(value);
    QCOMPARE(code.value_or(-1), parsed);
    if (code) {
        QCOMPARE(!keysFromCode(*code).isEmpty(), isKey);
        QCOMPARE(codeText(*code).isEmpty(), !isKey);
    }
}

void TestShortcuts::startupAppliesTheFileAndIgnoresWhatIsNoEntryOrNoCode()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("ShortCut.ini"),
                 "[Altro]\r\n"
                 "Produzione1SC=16464\r\n"
                 "\r\n"
                 "[Main]\r\n"
                 "; a comment\r\n"
                 "Registrabollecarico1SC=16462\r\n"
                 "  altriusi1sc = 16467 \r\n"            // keys without regard to case, spaces ignored
                 "Riepiloghi1SC=Ctrl+R\r\n"
                 "Anagraficaclienti1SC=-16449\r\n"
                 "TabellaIngredienti1SC=70000\r\n"
                 "TitolazioneIngrediente1SC=16639\r\n"
                 "NonEsisteSC=16468\r\n"
                 "TabellaFornitori1SC=16454\r\n"        // no menu entry
                 "Informazioni1SC=16462\r\n"            // already taken by an earlier entry
                 "AmministratoreSC=24653\r\n"           // the submenu
                 "Categorie1SC=24643\r\n"
                 "TerminaProgramma1SC=0\r\n");
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());

    QCOMPARE(frm.Caricomagazzino1->shortcut(), keys(CtrlN));
    QCOMPARE(frm.Altriusi1->shortcut(), keys(CtrlBit | 'S'));
    QCOMPARE(frm.Amministratore2->menuAction()->shortcut(), keys(CtrlShiftM));
    QCOMPARE(frm.Categorie1->shortcut(), keys(CtrlShiftC));
    // Another section, junk, unknown keys, a name that is no entry, a taken combination: nothing.
    for (QAction *a : {frm.Produzione1, frm.Riepiloghi1, frm.Anagrafica1, frm.Tabellaingredienti1,
                       frm.Titolazioneingrediente1, frm.TabellaFornitori1, frm.Informazioni1, frm.Termina1})
        QVERIFY2(a->shortcut().isEmpty(), qPrintable(a->objectName()));
    // The menu shows the combination beside the entry.
    QCOMPARE(frm.Caricomagazzino1->shortcut().toString(QKeySequence::NativeText), QStringLiteral("Ctrl+N"));
    prompter.verifyDone();
}

void TestShortcuts::editorChangesRowsAndSavesEveryRow()
{
    ProgramContext ctx;
    // A file of an earlier run: its other section, comment and an unknown key stay as they are.
    const QString file = ctx.database.folder() + QStringLiteral("ShortCut.ini");
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nNonEsisteSC=16468\n; nota\nProduzione1SC=16464\n\n[Altro]\nChiave=1\n");
    }
    TfrmShortcutEditor::LoadShortCuts(ctx.frm->menuBar(), file, QStringLiteral("Main"));
    QCOMPARE(ctx.frm->Produzione1->shortcut(), keys(CtrlBit | 'P'));

    expectEditor(ctx.prompter, [&](TfrmShortcutEditor *editor) {
        // Every entry but the separators, hidden ones included, each with its current combination.
        QCOMPARE(editor->entries().size(), MainMenuRows.size());
        QCOMPARE(editor->List->count(), MainMenuRows.size());
        for (int i = 0; i < MainMenuRows.size(); ++i) {
            QCOMPARE(editor->entries()[i].path, MainMenuRows[i].second);
            QCOMPARE(TfrmShortcutEditor::componentName(editor->entries()[i].item), MainMenuRows[i].first);
        }
        QCOMPARE(editor->entries()[rowOf("Produzione1")].code, CtrlBit | 'P');

        // Without a selected row "Cambia" does nothing.
        editor->List->clearSelection();
        editor->btnCambia->click();

        changeRow(ctx.prompter, editor, "TitolazioneIngrediente1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(editor->entries()[rowOf("TitolazioneIngrediente1")].code, CtrlShiftT);

        // The same combination for another row, and again for its own row: refused.
        changeRow(ctx.prompter, editor, "MagazzinoIngredienti1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier),
                  Duplicate);
        QCOMPARE(editor->entries()[rowOf("MagazzinoIngredienti1")].code, 0);
        changeRow(ctx.prompter, editor, "TitolazioneIngrediente1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier),
                  Duplicate);
        QCOMPARE(editor->entries()[rowOf("TitolazioneIngrediente1")].code, CtrlShiftT);

        // Annulla of the change dialog: the row keeps its combination.
        changeRow(ctx.prompter, editor, "Produzione1", [](TfrmShortcutChange *f) {
            QCOMPARE(f->HotKey1->code(), CtrlBit | 'P');
            QTest::keyClick(f->HotKey1, Qt::Key_F7);
            f->btnAnnulla->click();
        });
        QCOMPARE(editor->entries()[rowOf("Produzione1")].code, CtrlBit | 'P');

        // Svuota then OK empties the row; the freed combination then goes to another row.
        changeRow(ctx.prompter, editor, "TitolazioneIngrediente1", [](TfrmShortcutChange *f) {
            QCOMPARE(f->HotKey1->code(), CtrlShiftT);
            f->btnSvuota->click();
            QCOMPARE(f->HotKey1->code(), 0);
            QVERIFY(f->HotKey1->text().isEmpty());
            saveShot(f, QStringLiteral("frmShortcutChange-empty.png"));
            QTest::keyClick(f->HotKey1, Qt::Key_F9, Qt::AltModifier);
            saveShot(f, QStringLiteral("frmShortcutChange.png"));
            f->btnSvuota->click();
            f->btnOK->click();
        });
        QCOMPARE(editor->entries()[rowOf("TitolazioneIngrediente1")].code, 0);
        changeRow(ctx.prompter, editor, "MagazzinoIngredienti1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
        QCOMPARE(editor->entries()[rowOf("MagazzinoIngredienti1")].code, CtrlShiftT);
        // An entry of the hidden administrator submenu, and the submenu itself.
        changeRow(ctx.prompter, editor, "Categorie1", pressAndOK(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
        changeRow(ctx.prompter, editor, "Amministratore", pressAndOK(Qt::Key_M, Qt::ControlModifier | Qt::ShiftModifier));

        // Nothing reaches the menu before OK.
        QVERIFY(ctx.frm->Visualizzamagazzino1->shortcut().isEmpty());

        // The list draws each row: the combination on the right, a silver line at the bottom.
        editor->List->setCurrentRow(rowOf("MagazzinoIngredienti1"));
        saveShot(editor, QStringLiteral("frmShortcutEditor.png"));
        editor->show();
        QVERIFY(QTest::qWaitForWindowExposed(editor));
        editor->List->scrollToTop();
        const QImage rows = editor->List->viewport()->grab().toImage();
        editor->hide();
        const qreal dpr = rows.devicePixelRatio();
        QCOMPARE(rows.pixelColor(QPoint(40, 19) * dpr), QColor(192, 192, 192));
        QCOMPARE(rows.pixelColor(QPoint(40, 39) * dpr), QColor(192, 192, 192));
        QVERIFY(rows.pixelColor(QPoint(40, 10) * dpr) != QColor(192, 192, 192));

        editor->Button1->click();
    });
    ctx.frm->Tastisceltarapida1->trigger();
    ctx.prompter.verifyDone();

    // Every row in list order under [Main], also the unchanged and the empty ones; the unknown key,
    // the comment and the other section kept.
    QStringList expected = {QStringLiteral("NonEsisteSC=16468"), QStringLiteral("; nota")};
    for (const auto &[name, path] : MainMenuRows) {
        int code = 0;
        if (name == QLatin1String("Produzione1"))
            code = CtrlBit | 'P';
        else if (name == QLatin1String("MagazzinoIngredienti1"))
            code = CtrlShiftT;
        else if (name == QLatin1String("Categorie1"))
            code = CtrlShiftC;
        else if (name == QLatin1String("Amministratore"))
            code = CtrlShiftM;
        const QString line = name + QStringLiteral("SC=") + QString::number(code);
        if (name == QLatin1String("Produzione1"))
            expected.insert(2, line);   // its line stays where it was
        else
            expected << line;
    }
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray written = f.readAll();
    QCOMPARE(mainSection(written), expected);
    QVERIFY(written.endsWith("\n[Altro]\nChiave=1\n"));

    // Applied to the menu at once.
    QCOMPARE(ctx.frm->Visualizzamagazzino1->shortcut(), keys(CtrlShiftT));
    QVERIFY(ctx.frm->Titolazioneingrediente1->shortcut().isEmpty());
    QCOMPARE(ctx.frm->Categorie1->shortcut(), keys(CtrlShiftC));
}

void TestShortcuts::annullaWritesNothingAndSavedFileWorksAtNextStart()
{
    ProgramContext ctx;
    const QString file = ctx.database.folder() + QStringLiteral("ShortCut.ini");

    // Annulla on a first run: no file is created, the menu keeps nothing.
    expectEditor(ctx.prompter, [&](TfrmShortcutEditor *editor) {
        changeRow(ctx.prompter, editor, "MagazzinoIngredienti1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
        editor->Button2->click();
    });
    ctx.frm->Tastisceltarapida1->trigger();
    ctx.prompter.verifyDone();
    QVERIFY(!QFile::exists(file));
    QVERIFY(ctx.frm->Visualizzamagazzino1->shortcut().isEmpty());

    // Saved with OK ...
    expectEditor(ctx.prompter, [&](TfrmShortcutEditor *editor) {
        QCOMPARE(editor->entries()[rowOf("MagazzinoIngredienti1")].code, 0);   // the list starts afresh
        changeRow(ctx.prompter, editor, "MagazzinoIngredienti1", pressAndOK(Qt::Key_T, Qt::ControlModifier | Qt::ShiftModifier));
        changeRow(ctx.prompter, editor, "Magazzino1", pressAndOK(Qt::Key_I, Qt::ControlModifier | Qt::ShiftModifier));
        editor->Button1->click();
    });
    ctx.frm->Tastisceltarapida1->trigger();
    ctx.prompter.verifyDone();
    QByteArray saved;
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        saved = f.readAll();
    }
    QVERIFY(saved.contains("MagazzinoIngredienti1SC=24660"));

    // ... then Annulla after a change: the file and the menu stay as saved.
    expectEditor(ctx.prompter, [&](TfrmShortcutEditor *editor) {
        QCOMPARE(editor->entries()[rowOf("MagazzinoIngredienti1")].code, CtrlShiftT);
        changeRow(ctx.prompter, editor, "MagazzinoIngredienti1", [](TfrmShortcutChange *f) {
            f->btnSvuota->click();
            f->btnOK->click();
        });
        QTest::keyClick(editor->List, Qt::Key_Escape);   // Escape is Annulla
        QCOMPARE(editor->result(), int(QDialog::Rejected));
    });
    ctx.frm->Tastisceltarapida1->trigger();
    ctx.prompter.verifyDone();
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(f.readAll(), saved);
    }
    QCOMPARE(ctx.frm->Visualizzamagazzino1->shortcut(), keys(CtrlShiftT));

    // The next start reads the file: the combination runs its command on the main window.
    restart(ctx);
    QCOMPARE(ctx.frm->Visualizzamagazzino1->shortcut(), keys(CtrlShiftT));
    QCOMPARE(ctx.frm->Ingredienti1->menuAction()->shortcut(), keys(CtrlBit | ShiftBit | 'I'));
    ctx.frm->registerChildWindow(QStringLiteral("frmMagazzino"),
                                 [] { return new TestChild(QStringLiteral("frmMagazzino")); });
    pressOnMainWindow(ctx, CtrlShiftT);
    QCOMPARE(ctx.childCount(), 1);
    QVERIFY(ctx.frm->GetMDIForm(QStringLiteral("frmMagazzino")));

    // The combination of a menu of the menu bar drops it down.
    QVERIFY(!ctx.frm->Ingredienti1->isVisible());
    pressOnMainWindow(ctx, CtrlBit | ShiftBit | 'I');
    QTRY_VERIFY(ctx.frm->Ingredienti1->isVisible());
    ctx.frm->Ingredienti1->close();
    ctx.prompter.verifyDone();
}

void TestShortcuts::administratorSubmenuShortcutsWorkOnceItIsShown()
{
    TestDatabase database;
    {
        QFile f(database.folder() + QStringLiteral("ShortCut.ini"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[Main]\nCategorie1SC=24643\nAmministratoreSC=24653\nAmministratore1SC=24641\n");
    }
    // The program as it starts: the administrator submenu hidden, the menus disabled until the timer.
    ScriptedPrompter prompter;
    auto frm = std::make_unique<TfrmMain>(database.folder());
    frm->OnTerminate = [] {};
    frm->show();
    QVERIFY(QTest::qWaitForWindowExposed(frm.get()));
    frm->CreateLongLivedWindows();
    frm->Timer1->stop();
    int categories = 0;
    frm->registerChildWindow(QStringLiteral("frmCategorie"), [&categories] {
        ++categories;
        return new TestChild(QStringLiteral("frmCategorie"));
    });
    frm->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(frm.get()));
    const auto press = [&frm](int code) {
        const QKeyCombination k = keysFromCode(code).value(0)[0];
        QTest::keyClick(frm.get(), k.key(), k.keyboardModifiers());
    };
    QCOMPARE(frm->Categorie1->shortcut(), keys(CtrlShiftC));

    // Menus still disabled: no entry answers.
    press(CtrlBit | ShiftBit | 'A');
    press(CtrlShiftC);
    frm->Timer1Timer();

    // Hidden submenu: neither its entry nor the submenu itself answers; the item does.
    press(CtrlShiftC);
    press(CtrlShiftM);
    QCOMPARE(categories, 0);
    QVERIFY(!frm->Amministratore2->isVisible());
    prompter.expectDialog(QStringLiteral("Inserire password supervisore"), ScriptedPrompter::rejectDialog);
    press(CtrlBit | ShiftBit | 'A');
    prompter.verifyDone();

    // Shown: both answer, the hidden item no more.
    frm->ShowAdminMenu();
    press(CtrlShiftC);
    QCOMPARE(categories, 1);
    QVERIFY(frm->CategorieAdmin);
    press(CtrlShiftM);
    QTRY_VERIFY(frm->Amministratore2->isVisible());
    frm->Amministratore2->close();
    press(CtrlBit | ShiftBit | 'A');
    prompter.verifyDone();

    frm.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestShortcuts::failedWriteIsReportedAndChangesNothing()
{
    ProgramContext ctx;
    // A file that cannot be written: its folder does not exist.
    const QString file = ctx.database.folder() + QStringLiteral("manca/ShortCut.ini");
    expectEditor(ctx.prompter, [&](TfrmShortcutEditor *editor) {
        changeRow(ctx.prompter, editor, "Produzione1", pressAndOK(Qt::Key_F4, Qt::ShiftModifier));
        ctx.prompter.expectError(QStringLiteral("Impossibile salvare il file \"%1\"").arg(file));
        editor->Button1->click();
        // Still open with the row as edited; nothing applied.
        QCOMPARE(editor->result(), int(QDialog::Rejected));
        QCOMPARE(editor->entries()[rowOf("Produzione1")].code, ShiftBit | 115);
        QVERIFY(ctx.frm->Produzione1->shortcut().isEmpty());
        editor->Button2->click();
    });
    QVERIFY(!frmShortcutEditor->Execute(ctx.frm->menuBar(), file, QStringLiteral("Main")));
    ctx.prompter.verifyDone();
    QVERIFY(!QFile::exists(file));
    QVERIFY(ctx.frm->Produzione1->shortcut().isEmpty());
}

void TestShortcuts::changeDialogEnterAndEscape()
{
    ScriptedPrompter prompter;
    TfrmShortcutChange dialog;
    QCOMPARE(dialog.size(), QSize(178, 90));
    QCOMPARE(dialog.GroupBox1->title(), QStringLiteral(" Combinazine tasti "));

    // Enter in the box is OK with what was recorded; Escape is Annulla.
    prompter.expectDialog(ChangeTitle, [](QDialog *d) {
        d->show();
        TfrmShortcutChange *f = asChange(d);
        QTest::keyClick(f->HotKey1, Qt::Key_F2, Qt::ControlModifier);
        QTest::keyClick(f->HotKey1, Qt::Key_Return);
        d->hide();
        return d->result();
    });
    QCOMPARE(dialog.Execute(CtrlN), std::optional<int>(CtrlBit | 113));
    prompter.expectDialog(ChangeTitle, [](QDialog *d) {
        d->show();
        TfrmShortcutChange *f = asChange(d);
        QTest::keyClick(f->HotKey1, Qt::Key_F2, Qt::ControlModifier);
        QTest::keyClick(f->HotKey1, Qt::Key_Escape);
        d->hide();
        return d->result();
    });
    QCOMPARE(dialog.Execute(CtrlN), std::nullopt);
    prompter.verifyDone();

    TfrmShortcutEditor editor;
    QCOMPARE(editor.size(), QSize(330, 233));
    QCOMPARE(editor.lblVoce->text(), QStringLiteral("Voce di menu"));
    QCOMPARE(editor.lblCombinazione->text(), QStringLiteral("Combinazione tasti"));
    QVERIFY(editor.lblVoce->font().bold() && editor.lblCombinazione->font().bold());
    QCOMPARE(editor.Button1->text(), QStringLiteral("&OK"));
    QVERIFY(editor.Button1->isDefault());
}

QTEST_MAIN(TestShortcuts)
#include "tst_shortcuts.moc"
