#pragma once
// The keyboard shortcuts of a menu: applied from a settings file at start-up, changed by the user
// in an editor that lists every entry of the menu, saved back to the file.
//
// An entry is known in the file by its component name followed by "SC" under the caller's
// section; the value is the shortcut code of ShortcutCodes.h. The component name is the action's
// "componentName" property when it has one, otherwise its object name; a submenu is the action of
// the menu (QMenu::menuAction()). A shortcut on a submenu opens it. A shortcut works only while its
// entry and every menu above it are visible and enabled, as when the user reaches it by mouse: the
// entries of the administrator submenu answer their keys only once the submenu is shown.
#include <QDialog>
#include <QLineEdit>
#include <QList>
#include <QPointer>
#include <QString>
#include <optional>

class QAction;
class QGroupBox;
class QLabel;
class QListWidget;
class QPainter;
class QPushButton;

// The key-combination box: records the combination the user presses, as a shortcut code. Enter
// and Escape alone are left to the dialog (its OK and Annulla), Tab alone moves on; with Shift,
// Ctrl or Alt they are recorded too. Keys that have no code are not recorded.
class TShortcutBox : public QLineEdit {
    Q_OBJECT
public:
    explicit TShortcutBox(QWidget *parent = nullptr);

    int code() const { return code_; }
    // Shows the combination of code; 0 empties the box.
    void setCode(int code);

protected:
    bool event(QEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    int code_ = 0;
};

// "Cambia combinazione": the combination of one entry, recorded in its box.
class TfrmShortcutChange : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShortcutChange(QWidget *parent = nullptr);
    ~TfrmShortcutChange() override;

    // Shows the dialog modally with code in the box, which has the focus. The code chosen (0 after
    // "Svuota"), or nothing when the user cancelled.
    std::optional<int> Execute(int code);
    // "&Svuota": empties the box.
    void btnSvuotaClick();

    QGroupBox *GroupBox1 = nullptr;
    TShortcutBox *HotKey1 = nullptr;
    QPushButton *btnSvuota = nullptr;
    QPushButton *btnAnnulla = nullptr;
    QPushButton *btnOK = nullptr;
};

extern TfrmShortcutChange *frmShortcutChange;

// One row of the editor: the menu entry and the code being edited for it.
struct TShortcutEntry {
    QPointer<QAction> item;
    int code = 0;
    QString path;   // the captions from the menu bar down, joined by " -> "
};

// "Impostazione tasti scelta rapida": one row per entry of the menu.
class TfrmShortcutEditor : public QDialog {
    Q_OBJECT
public:
    explicit TfrmShortcutEditor(QWidget *parent = nullptr);
    ~TfrmShortcutEditor() override;

    // Applies the shortcuts saved in file under section to the entries of menu (a QMenuBar or a
    // QMenu). Entries without a key keep their shortcut; a key that is no entry, a value that is no
    // code and a code already given to an earlier entry are ignored. A missing or unreadable file
    // changes nothing. Needs no editor.
    static void LoadShortCuts(QWidget *menu, const QString &file, const QString &section);
    // Lists the entries of menu with their shortcuts and shows the editor modally; "&OK" saves every
    // row to file and applies them to the menu. True when the user saved.
    bool Execute(QWidget *menu, const QString &file, const QString &section);

    // "&Cambia" or a double click: the change dialog for the selected row; a combination that a row
    // already holds (the same row included) is refused.
    void ListDblClick();
    // Draws row index into rect: picture, path, the combination right-aligned, a silver bottom line.
    void ListDrawItem(QPainter *painter, int index, const QRect &rect, bool selected);
    // "&OK" (also Enter): writes every row to the file, in list order, then applies the rows to the
    // menu and closes. A failed write is reported and leaves the editor open, the menu unchanged.
    void Button1Click();
    // "&Annulla" (also Escape and the close box): closes; nothing written, the menu unchanged.
    void Button2Click();
    void reject() override;

    const QList<TShortcutEntry> &entries() const { return entries_; }

    // The key of an entry in the file, without "SC".
    static QString componentName(const QAction *item);
    // Sets the entry's shortcut to code (0: none) and makes it obey the rule of reachable entries.
    static void ApplyShortCut(QAction *item, int code);

    QLabel *lblVoce = nullptr;
    QLabel *lblCombinazione = nullptr;
    QListWidget *List = nullptr;
    QPushButton *btnCambia = nullptr;
    QPushButton *Button2 = nullptr;   // "&Annulla"
    QPushButton *Button1 = nullptr;   // "&OK"

private:
    QString file_;
    QString section_;
    QList<TShortcutEntry> entries_;
};

extern TfrmShortcutEditor *frmShortcutEditor;
