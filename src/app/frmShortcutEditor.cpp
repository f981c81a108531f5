#include "frmShortcutEditor.h"

#include "IniFile.h"
#include "ShortcutCodes.h"
#include "ui/Prompter.h"

#include <QAbstractItemDelegate>
#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPainter>
#include <QPushButton>
#include <QSet>
#include <functional>

TfrmShortcutChange *frmShortcutChange = nullptr;
TfrmShortcutEditor *frmShortcutEditor = nullptr;

namespace {

const QString DuplicateMessage = QStringLiteral("Combinazione di tasti già in uso, prego sceglierne un'altra!");
const QString PathJoiner = QStringLiteral(" -> ");
constexpr int RowHeight = 20;

// Every entry of the menu, depth-first in menu order (an entry, its sub-entries, the next entry),
// separators left out; path is the entry's captions from the top, each without its first "&".
void visitEntries(const QList<QAction *> &actions, const QString &parentPath,
                  const std::function<void(QAction *, const QString &)> &visit)
{
    for (QAction *action : actions) {
        if (action->isSeparator() || action->text() == QLatin1String("-"))
            continue;
        QString caption = action->text();
        const qsizetype amp = caption.indexOf(QLatin1Char('&'));
        if (amp >= 0)
            caption.remove(amp, 1);
        const QString path = parentPath.isEmpty() ? caption : parentPath + PathJoiner + caption;
        visit(action, path);
        if (QMenu *sub = action->menu())
            visitEntries(sub->actions(), path, visit);
    }
}

// True when the user could reach the entry through the menus: it and every menu above it visible
// and enabled. Qt's own shortcut matching applies the same rule to the menus an entry lies in; it
// is checked here as well so that the entries of the hidden administrator submenu and of the menus
// disabled until start-up ends never answer their keys, whatever Qt decides.
bool reachable(const QAction *action)
{
    if (!action->isVisible() || !action->isEnabled())
        return false;
    bool inMenu = false;
    for (QObject *object : action->associatedObjects()) {
        if (auto *menu = qobject_cast<QMenu *>(object)) {
            inMenu = true;
            if (reachable(menu->menuAction()))
                return true;
        } else if (qobject_cast<QWidget *>(object)) {
            return true;   // the menu bar, or a window
        }
    }
    return !inMenu;
}

// Opens a submenu whose shortcut was pressed: a menu of the menu bar drops down from it, a deeper
// one pops up below the menu bar's entry it lies under.
void openMenu(QAction *menuAction)
{
    QAction *top = menuAction;
    QMenuBar *bar = nullptr;
    for (int depth = 0; depth < 32 && !bar; ++depth) {
        QAction *parent = nullptr;
        for (QObject *object : top->associatedObjects()) {
            if (auto *b = qobject_cast<QMenuBar *>(object))
                bar = b;
            else if (auto *menu = qobject_cast<QMenu *>(object))
                parent = menu->menuAction();
        }
        if (bar || !parent)
            break;
        top = parent;
    }
    if (bar && top == menuAction) {
        bar->setActiveAction(menuAction);
        return;
    }
    QPoint at = QCursor::pos();
    if (bar)
        at = bar->mapToGlobal(bar->actionGeometry(top).bottomLeft());
    menuAction->menu()->popup(at);
}

// Stands between the menu entries that have a shortcut and their key: a key of an entry the user
// could not reach is swallowed, the key of a submenu opens it.
class ShortcutGate : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::Shortcut)
            return false;
        auto *action = qobject_cast<QAction *>(watched);
        if (!action)
            return false;
        if (!reachable(action))
            return true;
        if (action->menu()) {
            openMenu(action);
            return true;
        }
        return false;
    }
};

ShortcutGate *gate()
{
    static QPointer<ShortcutGate> instance;
    if (!instance)
        instance = new ShortcutGate(qApp);
    return instance;
}

// The rows of the editor's list are drawn by the editor itself.
class ShortcutListDelegate : public QAbstractItemDelegate {
public:
    explicit ShortcutListDelegate(TfrmShortcutEditor *editor) : QAbstractItemDelegate(editor), editor_(editor) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        editor_->ListDrawItem(painter, index.row(), option.rect, option.state & QStyle::State_Selected);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &) const override
    {
        return QSize(option.rect.width(), RowHeight);
    }

private:
    TfrmShortcutEditor *editor_;
};

QPushButton *button(const char *name, const QString &caption, QWidget *parent, const QRect &geometry)
{
    auto *b = new QPushButton(caption, parent);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    b->setGeometry(geometry);
    return b;
}

} // namespace

// --- Key-combination box -----------------------------------------------------------------------

TShortcutBox::TShortcutBox(QWidget *parent) : QLineEdit(parent)
{
    // The box shows the combination; nothing is typed or pasted into it.
    setReadOnly(true);
    setContextMenuPolicy(Qt::NoContextMenu);
    setAttribute(Qt::WA_InputMethodEnabled, false);
    setFocusPolicy(Qt::StrongFocus);
}

void TShortcutBox::setCode(int code)
{
    code_ = shortcuts::keysFromCode(code).isEmpty() ? 0 : code;
    setText(shortcuts::codeText(code_));
    deselect();
}

void TShortcutBox::focusInEvent(QFocusEvent *event)
{
    // The combination is shown, not offered for editing: no selection on entering the box.
    QLineEdit::focusInEvent(event);
    deselect();
}

bool TShortcutBox::event(QEvent *event)
{
    // Every combination pressed here is recorded, not run: the buttons' Alt letters included.
    if (event->type() == QEvent::ShortcutOverride) {
        event->accept();
        return true;
    }
    return QLineEdit::event(event);
}

void TShortcutBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const Qt::KeyboardModifiers modifiers = event->modifiers();
    const bool alone = !(modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier));
    if (alone && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Escape)) {
        event->ignore();   // OK and Annulla of the dialog
        return;
    }
    const int code = shortcuts::codeFromKey(event->keyCombination());
    if (code != 0)
        setCode(code);
    event->accept();
}

// --- Change dialog -----------------------------------------------------------------------------

TfrmShortcutChange::TfrmShortcutChange(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShortcutChange"));
    setWindowTitle(QStringLiteral("Cambia combinazione"));
    setFixedSize(178, 90);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    GroupBox1 = new QGroupBox(QStringLiteral(" Combinazine tasti "), this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(6, 2, 166, 50);
    HotKey1 = new TShortcutBox(GroupBox1);
    HotKey1->setObjectName(QStringLiteral("HotKey1"));
    HotKey1->setGeometry(8, 20, 150, 22);

    btnSvuota = button("btnSvuota", QStringLiteral("&Svuota"), this, QRect(4, 58, 57, 26));
    btnAnnulla = button("btnAnnulla", QStringLiteral("&Annulla"), this, QRect(63, 58, 61, 26));
    btnOK = button("btnOK", QStringLiteral("&OK"), this, QRect(126, 58, 48, 26));
    btnOK->setDefault(true);
    setTabOrder(HotKey1, btnSvuota);
    setTabOrder(btnSvuota, btnAnnulla);
    setTabOrder(btnAnnulla, btnOK);

    connect(btnSvuota, &QPushButton::clicked, this, &TfrmShortcutChange::btnSvuotaClick);
    connect(btnAnnulla, &QPushButton::clicked, this, &QDialog::reject);
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);

    if (!frmShortcutChange)
        frmShortcutChange = this;
}

TfrmShortcutChange::~TfrmShortcutChange()
{
    if (frmShortcutChange == this)
        frmShortcutChange = nullptr;
}

std::optional<int> TfrmShortcutChange::Execute(int code)
{
    HotKey1->setCode(code);
    HotKey1->setFocus();
    setResult(QDialog::Rejected);
    if (ui::prompter().exec(this) != QDialog::Accepted)
        return std::nullopt;
    return HotKey1->code();
}

void TfrmShortcutChange::btnSvuotaClick()
{
    HotKey1->setCode(0);
    HotKey1->setFocus();
}

// --- Editor ------------------------------------------------------------------------------------

TfrmShortcutEditor::TfrmShortcutEditor(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmShortcutEditor"));
    setWindowTitle(QStringLiteral("Impostazione tasti scelta rapida"));
    setFixedSize(330, 233);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    QFont bold = font();
    bold.setBold(true);
    lblVoce = new QLabel(QStringLiteral("Voce di menu"), this);
    lblVoce->setObjectName(QStringLiteral("lblVoce"));
    lblVoce->setFont(bold);
    lblVoce->setGeometry(8, 6, 150, 18);
    lblCombinazione = new QLabel(QStringLiteral("Combinazione tasti"), this);
    lblCombinazione->setObjectName(QStringLiteral("lblCombinazione"));
    lblCombinazione->setFont(bold);
    lblCombinazione->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    lblCombinazione->setGeometry(160, 6, 162, 18);

    List = new QListWidget(this);
    List->setObjectName(QStringLiteral("List"));
    List->setGeometry(8, 26, 314, 166);
    List->setUniformItemSizes(true);
    List->setSelectionMode(QAbstractItemView::SingleSelection);
    List->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    List->setItemDelegate(new ShortcutListDelegate(this));
    connect(List, &QListWidget::itemDoubleClicked, this, [this] { ListDblClick(); });

    btnCambia = button("btnCambia", QStringLiteral("&Cambia"), this, QRect(8, 200, 75, 26));
    Button2 = button("Button2", QStringLiteral("&Annulla"), this, QRect(166, 200, 75, 26));
    Button1 = button("Button1", QStringLiteral("&OK"), this, QRect(247, 200, 75, 26));
    Button1->setDefault(true);
    setTabOrder(List, btnCambia);
    setTabOrder(btnCambia, Button2);
    setTabOrder(Button2, Button1);

    connect(btnCambia, &QPushButton::clicked, this, &TfrmShortcutEditor::ListDblClick);
    connect(Button2, &QPushButton::clicked, this, &TfrmShortcutEditor::Button2Click);
    connect(Button1, &QPushButton::clicked, this, &TfrmShortcutEditor::Button1Click);

    if (!frmShortcutEditor)
        frmShortcutEditor = this;
}

TfrmShortcutEditor::~TfrmShortcutEditor()
{
    if (frmShortcutEditor == this)
        frmShortcutEditor = nullptr;
}

QString TfrmShortcutEditor::componentName(const QAction *item)
{
    if (!item)
        return QString();
    const QString name = item->property("componentName").toString();
    return name.isEmpty() ? item->objectName() : name;
}

void TfrmShortcutEditor::ApplyShortCut(QAction *item, int code)
{
    const QList<QKeySequence> keys = shortcuts::keysFromCode(code);
    item->setShortcuts(keys);
    if (!keys.isEmpty())
        item->installEventFilter(gate());
}

void TfrmShortcutEditor::LoadShortCuts(QWidget *menu, const QString &file, const QString &section)
{
    if (!menu)
        return;
    IniFile ini;
    if (!ini.load(file))
        return;   // no file yet: the menu keeps its own shortcuts
    // Two entries with one combination would leave Qt unable to choose: the first keeps it.
    QSet<int> taken;
    visitEntries(menu->actions(), QString(), [&](QAction *item, const QString &) {
        const QString name = componentName(item);
        if (name.isEmpty())
            return;
        const std::optional<QString> value = ini.value(section, name + QStringLiteral("SC"));
        if (!value)
            return;
        const std::optional<int> code = shortcuts::parseCode(*value);
        if (!code || (*code != 0 && (shortcuts::keysFromCode(*code).isEmpty() || taken.contains(*code))))
            return;
        ApplyShortCut(item, *code);
        if (*code != 0)
            taken.insert(*code);
    });
}

bool TfrmShortcutEditor::Execute(QWidget *menu, const QString &file, const QString &section)
{
    file_ = file;
    section_ = section;
    entries_.clear();
    List->clear();
    if (menu) {
        visitEntries(menu->actions(), QString(), [this](QAction *item, const QString &path) {
            entries_.append({item, shortcuts::codeFromSequence(item->shortcut()), path});
            List->addItem(path);
        });
    }
    setResult(QDialog::Rejected);
    return ui::prompter().exec(this) == QDialog::Accepted;
}

void TfrmShortcutEditor::ListDblClick()
{
    QListWidgetItem *current = List->currentItem();
    if (!current || !current->isSelected())
        return;
    const int row = List->row(current);
    if (row < 0 || row >= entries_.size())
        return;
    if (!frmShortcutChange)
        new TfrmShortcutChange(parentWidget());
    const std::optional<int> code = frmShortcutChange->Execute(entries_.at(row).code);
    if (code) {
        bool inUse = false;
        if (*code != 0)
            for (const TShortcutEntry &entry : std::as_const(entries_))
                inUse = inUse || entry.code == *code;
        if (inUse)
            ui::prompter().info(DuplicateMessage);
        else
            entries_[row].code = *code;
    }
    List->viewport()->update();
}

void TfrmShortcutEditor::ListDrawItem(QPainter *painter, int index, const QRect &rect, bool selected)
{
    if (index < 0 || index >= entries_.size())
        return;
    const TShortcutEntry &entry = entries_.at(index);
    const QPalette &pal = List->palette();
    painter->save();
    painter->fillRect(rect, selected ? pal.highlight() : pal.base());

    if (entry.item && !entry.item->icon().isNull())
        entry.item->icon().paint(painter, QRect(rect.left() + 2, rect.top() + 2, 16, 16));

    painter->setPen(selected ? pal.color(QPalette::HighlightedText) : pal.color(QPalette::Text));
    const QFontMetrics metrics(painter->font());
    const QString keys = shortcuts::codeText(entry.code);
    const int right = rect.right() - 9;
    const QRect textBand(rect.left(), rect.top(), right - rect.left() + 1, rect.height() - 1);
    painter->drawText(textBand, Qt::AlignRight | Qt::AlignVCenter, keys);
    // The path gives way to the combination when the row is too narrow for both.
    const int pathRight = keys.isEmpty() ? right : right - metrics.horizontalAdvance(keys) - 6;
    const QRect pathBand(rect.left() + 22, rect.top(), std::max(0, pathRight - rect.left() - 22), rect.height() - 1);
    painter->drawText(pathBand, Qt::AlignLeft | Qt::AlignVCenter,
                      metrics.elidedText(entry.path, Qt::ElideRight, pathBand.width()));

    painter->setPen(QColor(192, 192, 192));
    painter->drawLine(rect.left(), rect.bottom(), rect.right(), rect.bottom());
    painter->restore();
}

void TfrmShortcutEditor::Button1Click()
{
    // The file keeps its other sections and lines; the rows are written all at once, so a failed
    // write leaves the file as it was.
    IniFile ini;
    if (QFileInfo::exists(file_) && !ini.load(file_)) {
        ui::prompter().error(QStringLiteral("Impossibile leggere il file \"%1\": %2").arg(file_, ini.errorString()));
        return;
    }
    for (const TShortcutEntry &entry : std::as_const(entries_)) {
        const QString name = componentName(entry.item);
        if (!name.isEmpty())
            ini.setValue(section_, name + QStringLiteral("SC"), QString::number(entry.code));
    }
    if (!ini.save(file_)) {
        ui::prompter().error(QStringLiteral("Impossibile salvare il file \"%1\": %2").arg(file_, ini.errorString()));
        return;
    }
    for (const TShortcutEntry &entry : std::as_const(entries_))
        if (entry.item)
            ApplyShortCut(entry.item, entry.code);
    entries_.clear();
    List->clear();
    accept();
}

void TfrmShortcutEditor::Button2Click() { QDialog::reject(); }

void TfrmShortcutEditor::reject() { Button2Click(); }
