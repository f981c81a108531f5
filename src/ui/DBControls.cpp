/*
 * Binds Qt input widgets to one field of a db::DataSet, and runs user-triggered work through
 * userAction, which turns exceptions into an error message and a false result. Every control
 * listens to the dataset's currentChanged, contentReset and recordChanged to show the current
 * record, and writes back only on user gestures: DBEdit marks typed text pending and commits it on
 * focus out, Enter or the dataset's updateRecord, while DBCheckBox and DBLookupCombo write at
 * once, putting the dataset into edit first. An updating_ or syncing_ flag on each control keeps
 * its own programmatic changes from being taken for user input. DBGrid keeps its current row and
 * the dataset's record number in step both ways.
 */
#include "DBControls.h"

#include "Prompter.h"

#include <QHeaderView>
#include <QKeyEvent>

namespace ui {

bool userAction(const std::function<void()> &f)
{
    // db::Abort is caught and shows nothing; a DbError shows its text, any other std::exception
    // its what() read as UTF-8. Exceptions of other types are not caught here and leave the
    // function.
    try {
        f();
        return true;
    } catch (const db::Abort &) {
    } catch (const db::DbError &e) {
        prompter().error(e.text());
    } catch (const std::exception &e) {
        prompter().error(QString::fromUtf8(e.what()));
    }
    return false;
}

// ---------------------------------------------------------------------------------------------

DBEdit::DBEdit(db::DataSet *ds, const QString &field, QWidget *parent) : QLineEdit(parent), ds_(ds), field_(field)
{
    // The object name is the upper-cased field after a prefix: field "ragione" gives
    // "editRAGIONE".
    setObjectName(QStringLiteral("edit") + field.toUpper());
    connect(ds, &db::DataSet::currentChanged, this, [this] { showValue(); });
    connect(ds, &db::DataSet::contentReset, this, [this] { showValue(); });
    // Only a change to the current record is shown, and never over text the user has typed but not
    // yet committed.
    connect(ds, &db::DataSet::recordChanged, this, [this](int i) {
        if (ds_ && i == ds_->recNo() && !dirty_)
            showValue();
    });
    // Leaving the edit state (post or cancel) drops any pending text and shows the stored value.
    connect(ds, &db::DataSet::stateChanged, this, [this] {
        if (ds_ && !ds_->isEditing())
            dirty_ = false, showValue();
    });
    // Before the dataset posts, pending text is written into the field, so a post started
    // elsewhere still carries what was typed.
    connect(ds, &db::DataSet::updateRecord, this, [this] { commit(); });
    connect(this, &QLineEdit::textEdited, this, [this] {
        if (!ds_ || !this->field())
            return;
        // Already editing: the text only becomes pending and is written on commit.
        if (ds_->isEditing()) {
            dirty_ = true;
            return;
        }
        // Starting the edit of an empty dataset appends its first record, which shows the record's
        // empty value here: what was typed is put back.
        const QString typed = text();
        const int cursor = cursorPosition();
        // When the dataset refuses to enter edit, the box shows the stored value again and the
        // typed text is lost.
        if (!userAction([this] { ds_->edit(); })) {
            showValue();
            return;
        }
        if (text() != typed) {
            setText(typed);
            setCursorPosition(cursor);
        }
        dirty_ = true;
    });
    showValue();
}

// Null when the dataset has been destroyed (the QPointer clears itself), is not active, or has no
// field of that name.
db::Field *DBEdit::field() const { return ds_ && ds_->active() ? ds_->findField(field_) : nullptr; }

void DBEdit::showValue()
{
    db::Field *f = field();
    // No field or no record: the box is blank, and maxLength and read-only are left as they were.
    if (!f || ds_->isEmpty()) {
        setText(QString());
        return;
    }
    // A size of zero or less sets no limit, so the previous maximum length stays in force.
    if (f->size > 0)
        setMaxLength(f->size);
    applyReadOnly();
    // With the focus the box shows the field's edit text, otherwise its display text; focusInEvent
    // and focusOutEvent switch between the two.
    setText(hasFocus() ? f->editText() : f->displayText());
}

void DBEdit::applyReadOnly()
{
    const db::Field *f = field();
    const bool readOnly = windowReadOnly_ || (f && (f->readOnly || f->calculated));
    // Setting the same state again would still raise ReadOnlyChange, so an unchanged state is not
    // set at all.
    if (readOnly == isReadOnly())
        return;
    // The flag tells changeEvent that this change is the box's own and must not be taken as the
    // window's setting.
    applyingReadOnly_ = true;
    QLineEdit::setReadOnly(readOnly);
    applyingReadOnly_ = false;
}

void DBEdit::setReadOnly(bool readOnly)
{
    windowReadOnly_ = readOnly;
    applyReadOnly();
}

void DBEdit::changeEvent(QEvent *e)
{
    // Anyone but the box itself changing the read-only state is the window deciding it.
    if (e->type() == QEvent::ReadOnlyChange && !applyingReadOnly_) {
        // A window calling QLineEdit::setReadOnly(true) through a base pointer lands here: it
        // becomes the window's setting, and the field's rule is then applied on top of it.
        windowReadOnly_ = isReadOnly();
        applyReadOnly();
    }
    QLineEdit::changeEvent(e);
}

bool DBEdit::commit()
{
    if (!dirty_)
        return true;
    db::Field *f = field();
    // The flag is cleared before the checks, so a failed commit is not retried on the next focus
    // out or Enter.
    dirty_ = false;
    // Without a field or an edit in progress there is nowhere to write: the pending text is
    // dropped and false is returned.
    if (!f || !ds_->isEditing())
        return false;
    if (isReadOnly()) {   // made read-only while text was pending: nothing is written
        showValue();
        return true;
    }
    const QString t = text();
    // Text equal to the field's edit text is not written, so leaving an unchanged box does not
    // modify the record; a field that throws on the text makes userAction show the error and the
    // result false.
    const bool ok = t == f->editText() || userAction([&] { f->setAsString(t); });
    // Whatever happened, the box now shows the field as stored, so refused text is replaced by the
    // old value.
    showValue();
    return ok;
}

void DBEdit::focusInEvent(QFocusEvent *e)
{
    QLineEdit::focusInEvent(e);
    // On entering, the display text is swapped for the edit text, unless typed text is still
    // pending.
    if (!dirty_)
        showValue();
}

void DBEdit::focusOutEvent(QFocusEvent *e)
{
    // The commit comes before the base handler, so the text is in the field before anything reacts
    // to the lost focus.
    commit();
    QLineEdit::focusOutEvent(e);
    if (!dirty_)
        showValue();
}

void DBEdit::keyPressEvent(QKeyEvent *e)
{
    // Escape with pending text only discards it and is consumed; without pending text it goes on
    // to the base.
    if (e->key() == Qt::Key_Escape && dirty_) {
        dirty_ = false;
        showValue();
        return;
    }
    // Enter commits and is then still passed to the base, which raises returnPressed and
    // editingFinished.
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter)
        commit();
    QLineEdit::keyPressEvent(e);
}

// ---------------------------------------------------------------------------------------------

DBCheckBox::DBCheckBox(db::DataSet *ds, const QString &field, const QString &text, QWidget *parent)
    : QCheckBox(text, parent), ds_(ds), field_(field)
{
    // The object name is the upper-cased field after "cb", as for the edit box.
    setObjectName(QStringLiteral("cb") + field.toUpper());
    connect(ds, &db::DataSet::currentChanged, this, [this] { showValue(); });
    connect(ds, &db::DataSet::contentReset, this, [this] { showValue(); });
    connect(ds, &db::DataSet::recordChanged, this, [this] { showValue(); });
    // The updating_ flag makes showValue's own setChecked write nothing; an inactive or destroyed
    // dataset takes no writes either.
    connect(this, &QCheckBox::toggled, this, [this](bool on) {
        if (updating_ || !ds_ || !ds_->active())
            return;
        db::Field *f = ds_->findField(field_);
        const bool ok = f && userAction([&] {
            if (!ds_->isEditing())
                ds_->edit();
            // The field receives 1 or 0, entering edit first when needed.
            f->setValue(on ? 1 : 0);
        });
        // A refused write, or a missing field, puts the box back to the stored value.
        if (!ok)
            showValue();
    });
    showValue();
}

void DBCheckBox::showValue()
{
    updating_ = true;
    db::Field *f = ds_ && ds_->active() ? ds_->findField(field_) : nullptr;
    // Unchecked when there is no field or no record; any non-zero integer is checked.
    setChecked(f && !ds_->isEmpty() && f->asInteger() != 0);
    updating_ = false;
}

// ---------------------------------------------------------------------------------------------

DBLookupCombo::DBLookupCombo(db::DataSet *ds, const QString &field, db::DataSet *list, const QString &codeField,
                             const QString &descField, QWidget *parent)
    : QComboBox(parent), ds_(ds), list_(list), field_(field), codeField_(codeField), descField_(descField)
{
    // The object name is the upper-cased field after "cmb".
    setObjectName(QStringLiteral("cmb") + field.toUpper());
    connect(ds, &db::DataSet::currentChanged, this, [this] { showValue(); });
    connect(ds, &db::DataSet::contentReset, this, [this] { showValue(); });
    connect(ds, &db::DataSet::recordChanged, this, [this] { showValue(); });
    // When the list dataset is reloaded, the items are rebuilt and the current value is shown
    // again.
    connect(list, &db::DataSet::contentReset, this, [this] { reload(); });
    // activated comes only from the user, and updating_ guards against showValue and reload
    // setting the index in between.
    connect(this, &QComboBox::activated, this, [this](int i) {
        if (updating_ || !ds_ || !ds_->active())
            return;
        db::Field *f = ds_->findField(field_);
        const QVariant code = itemData(i);
        const bool ok = f && userAction([&] {
            // Choosing the code the field already holds does not put the dataset into edit; a null
            // field is written even when its text matches.
            if (f->asString() == code.toString() && !f->isNull())
                return;
            if (!ds_->isEditing())
                ds_->edit();
            f->setValue(code);
        });
        // A refused write, or a missing field, brings the shown choice back to the stored code.
        if (!ok)
            showValue();
    });
    reload();
}

void DBLookupCombo::reload()
{
    updating_ = true;
    clear();
    if (list_ && list_->active()) {
        const db::Field *code = list_->findField(codeField_);
        const db::Field *desc = list_->findField(descField_);
        // Each item shows the description and carries the code as its data; when either column is
        // missing the list stays empty.
        for (int i = 0; code && desc && i < list_->recordCount(); ++i)
            addItem(list_->valueAt(i, desc->index()).toString(), list_->valueAt(i, code->index()));
    }
    updating_ = false;
    showValue();
}

void DBLookupCombo::showValue()
{
    updating_ = true;
    db::Field *f = ds_ && ds_->active() ? ds_->findField(field_) : nullptr;
    // The item whose data matches the field's value as text is chosen; with no match, no field or
    // no record, nothing is shown (index -1).
    setCurrentIndex(f && !ds_->isEmpty() ? findData(f->value().toString()) : -1);
    updating_ = false;
}

// ---------------------------------------------------------------------------------------------

DBGrid::DBGrid(db::DataSet *ds, QWidget *parent) : QTableView(parent), ds_(ds), model_(new DataSetModel(ds, this))
{
    // While a record is removed (a cancelled insert, a delete) the selection leaves its row by
    // itself: that is not the user moving, and must not move (post or cancel) the dataset. These
    // come before setModel so that they run before the selection model's own handlers.
    connect(model_, &QAbstractItemModel::rowsAboutToBeRemoved, this, [this] { syncing_ = true; });
    // While the model removes rows, the currentRowChanged handler below ignores the selection
    // moving off the removed row.
    connect(model_, &QAbstractItemModel::rowsRemoved, this, [this] { syncing_ = false; });
    setModel(model_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    // The row height follows the font height plus 6 pixels of padding.
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    connect(ds, &db::DataSet::currentChanged, this, [this] { followDataSet(); });
    connect(model_, &QAbstractItemModel::modelReset, this, [this] { followDataSet(); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &cur, const QModelIndex &prev) {
                // Changes made by followDataSet itself, invalid indexes and moves onto the record
                // already current are ignored.
                if (syncing_ || !ds_ || !cur.isValid() || cur.row() == ds_->recNo())
                    return;
                // The dataset may refuse to move (a record it cannot post): the grid goes back.
                if (!userAction([&] { ds_->setRecNo(cur.row()); }) || ds_->recNo() != cur.row()) {
                    Q_UNUSED(prev);
                    followDataSet();
                }
            });
    followDataSet();
}

void DBGrid::setColumns(const QList<GridColumn> &columns)
{
    model_->setColumns(columns);
    for (int i = 0; i < columns.size(); ++i) {
        // A width of zero or less keeps the view's current width for that column; visibility is
        // set for every column.
        if (columns[i].width > 0)
            setColumnWidth(i, columns[i].width);
        setColumnHidden(i, !columns[i].visible);
    }
    followDataSet();
}

void DBGrid::followDataSet()
{
    if (!ds_ || syncing_)
        return;
    // The flag keeps the currentRowChanged handler from taking this programmatic move for the
    // user's and calling setRecNo back.
    syncing_ = true;
    const int row = ds_->recNo();
    // A record number outside the model's rows (such as -1 on an empty dataset) leaves the
    // selection as it is.
    if (row >= 0 && row < model_->rowCount()) {
        // The column the user was on is kept; with no current index the first column is taken.
        const int col = currentIndex().isValid() ? currentIndex().column() : 0;
        selectionModel()->setCurrentIndex(model_->index(row, col),
                                          QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
    syncing_ = false;
}

} // namespace ui
