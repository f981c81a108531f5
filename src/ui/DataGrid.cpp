/*
 * A composite grid over a db::DataSet: a DBGrid-derived view with Enter and Tab moving between
 * editable cells, a header that paints band captions above the column captions, a footer of column
 * sums, a delegate that draws lookup descriptions, merged cells, check boxes and grid lines, and
 * an outer horizontal scroll bar below the footer. All of them read the DataGrid's GridSetup
 * (setup_) and lookup texts (lookupTexts_), which the setters change before asking the parts to
 * repaint. Sorting reorders the hidden vertical header rather than the model, so model rows stay
 * dataset record numbers, and every helper that asks for "above", "below" or "next" works in
 * displayed order through that header. Dataset signals drive footer sums, lookup rebuilding and
 * the focus on a newly inserted record.
 */
#include "DataGrid.h"

#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpressionValidator>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QVBoxLayout>
#include <algorithm>
#include <numeric>

namespace ui {

namespace {

// A null field is not numeric; Decimal, Integer and Float fields are, and get right-aligned
// NumberEdit editors and numeric sorting.
bool isNumeric(const db::Field *f)
{
    return f && (f->type() == db::FieldType::Decimal || f->type() == db::FieldType::Integer ||
                 f->type() == db::FieldType::Float);
}

// The number editor: digits, a sign, thousands points and one decimal comma. The decimal key of
// the numeric keypad types the comma, as on an Italian keyboard.
class NumberEdit : public QLineEdit {
public:
    NumberEdit(bool integer, QWidget *parent) : QLineEdit(parent), integer_(integer)
    {
        // The integer pattern takes an optional sign and digits; the decimal one also allows
        // points among the integer digits and at most one comma: "-1.234,5" is accepted, "1,2,3"
        // is refused.
        const QString pattern = integer ? QStringLiteral("[-+]?[0-9]*") : QStringLiteral("[-+]?[0-9.]*,?[0-9]*");
        setValidator(new QRegularExpressionValidator(QRegularExpression(pattern), this));
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        setFrame(false);
    }

protected:
    void keyPressEvent(QKeyEvent *e) override
    {
        // Only the decimal editor turns the keypad point into a comma; in the integer editor the
        // key reaches the base, where the validator refuses the point.
        if (!integer_ && e->key() == Qt::Key_Period && (e->modifiers() & Qt::KeypadModifier)) {
            insert(QStringLiteral(","));
            return;
        }
        QLineEdit::keyPressEvent(e);
    }

private:
    bool integer_;
};

} // namespace

// ---------------------------------------------------------------------------------------------
// The table: Enter and Tab move from cell to cell.

class DataGridView : public DBGrid {
public:
    // The view's parent widget is the DataGrid itself, which later places it in its layout above
    // the footer.
    DataGridView(DataGrid *grid, db::DataSet *ds) : DBGrid(ds, grid), grid_(grid) {}
    void relayout()
    {
        updateGeometries();
        viewport()->update();
    }
    // Writes what an open editor holds into the record (a post is about to write it).
    void commitEditor()
    {
        // Only an editor open on the current cell is written; with no editor open nothing happens.
        if (state() == EditingState)
            if (QWidget *editor = indexWidget(currentIndex()))
                commitData(editor);
    }
    // Closes an open editor without writing what it holds.
    void dropEditor()
    {
        if (state() == EditingState)
            if (QWidget *editor = indexWidget(currentIndex()))
                DBGrid::closeEditor(editor, QAbstractItemDelegate::RevertModelCache);
    }

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override
    {
        // Tab and Backtab go through nextCell, so hidden and non-editable columns are skipped and
        // the move wraps onto the next or previous displayed row.
        if (action == MoveNext || action == MovePrevious)
            return grid_->nextCell(currentIndex(), action == MoveNext);
        return DBGrid::moveCursor(action, modifiers);
    }

    void keyPressEvent(QKeyEvent *e) override
    {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        // Enter outside an editor moves like Tab (Shift+Enter backwards) and is consumed even when
        // there is no further cell, so it never reaches the base handler.
        if (enter && state() != EditingState) {
            const QModelIndex next = grid_->nextCell(currentIndex(), !(e->modifiers() & Qt::ShiftModifier));
            if (next.isValid() && next != currentIndex())
                setCurrentIndex(next);
            e->accept();
            return;
        }
        DBGrid::keyPressEvent(e);
    }

    // Enter in an editor (which asks to submit) moves on like Tab; the next cell's editor opens only
    // when the grid really got there (the dataset may refuse to leave a record it cannot post).
    void closeEditor(QWidget *editor, QAbstractItemDelegate::EndEditHint hint) override
    {
        // Hints that do not ask to move on, such as a revert or NoHint, get the base behaviour
        // unchanged.
        if (hint != QAbstractItemDelegate::SubmitModelCache && hint != QAbstractItemDelegate::EditNextItem &&
            hint != QAbstractItemDelegate::EditPreviousItem) {
            DBGrid::closeEditor(editor, hint);
            return;
        }
        // The editor is closed with NoHint so the base does not move by itself; the move is made
        // here through nextCell instead.
        DBGrid::closeEditor(editor, QAbstractItemDelegate::NoHint);
        const QModelIndex next = grid_->nextCell(currentIndex(), hint != QAbstractItemDelegate::EditPreviousItem);
        if (!next.isValid() || next == currentIndex())
            return;
        setCurrentIndex(next);
        // setCurrentIndex goes through DBGrid's setRecNo, which may put the grid back; comparing
        // again means the editor opens only where the grid really arrived, on an editable cell of
        // a writable grid.
        if (currentIndex() == next && (model()->flags(next) & Qt::ItemIsEditable) && !grid_->isReadOnly())
            edit(next);
    }

private:
    DataGrid *grid_;
};

// ---------------------------------------------------------------------------------------------
// The header: the band captions above the column captions.

class DataGridHeader : public QHeaderView {
public:
    DataGridHeader(DataGrid *grid, QWidget *parent) : QHeaderView(Qt::Horizontal, parent), grid_(grid)
    {
        setSectionsClickable(true);
        setHighlightSections(false);
        setDefaultAlignment(Qt::AlignCenter);
    }

    // The band row is as tall as a plain header row; without bands it has no height at all.
    int bandHeight() const { return grid_->setup_.bands.isEmpty() ? 0 : QHeaderView::sizeHint().height(); }

    QSize sizeHint() const override
    {
        QSize s = QHeaderView::sizeHint();
        s.rheight() += bandHeight();
        return s;
    }

protected:
    void paintSection(QPainter *painter, const QRect &rect, int logicalIndex) const override
    {
        const int bh = bandHeight();
        // Columns inside a band paint below the band row; columns outside every band keep the full
        // height, so their caption spans both rows.
        const QRect r = bh > 0 && grid_->setup_.bandOf(logicalIndex) >= 0 ? rect.adjusted(0, bh, 0, 0) : rect;
        if (grid_->setup_.isBoldHeader(logicalIndex)) {
            QFont f = painter->font();
            f.setBold(true);
            painter->setFont(f);
        }
        QHeaderView::paintSection(painter, r, logicalIndex);
    }

    void paintEvent(QPaintEvent *e) override
    {
        QHeaderView::paintEvent(e);
        const int bh = bandHeight();
        if (bh == 0)
            return;
        QPainter p(viewport());
        const GridSetup &s = grid_->setup_;
        int first = 0;
        for (const GridBand &band : s.bands) {
            // Bands cover consecutive logical columns from 0: bands of 2 and 3 columns cover
            // columns 0-1 and 2-4. A band's rectangle spans the viewport positions of its shown
            // columns.
            int left = INT_MAX, right = INT_MIN;
            for (int c = first; c < first + band.columnCount && c < count(); ++c) {
                if (isSectionHidden(c))
                    continue;
                const int x = sectionViewportPosition(c);
                left = std::min(left, x);
                right = std::max(right, x + sectionSize(c));
            }
            first += band.columnCount;
            // A band whose columns are all hidden, or lie past the header's count, is not drawn.
            if (left >= right)
                continue;
            QStyleOptionHeader opt;
            initStyleOption(&opt);
            opt.rect = QRect(left, 0, right - left, bh);
            opt.text = band.caption;
            opt.textAlignment = Qt::AlignCenter;
            opt.position = QStyleOptionHeader::Middle;
            opt.orientation = Qt::Horizontal;
            opt.section = 0;
            opt.state |= QStyle::State_Raised;
            style()->drawControl(QStyle::CE_Header, &opt, &p, this);
        }
    }

    // The band row neither sorts nor drags: presses there are swallowed with their release.
    void mousePressEvent(QMouseEvent *e) override
    {
        // Whether the press hit the band row is remembered, so its release is swallowed too, even
        // if the mouse has moved below.
        swallowed_ = inBands(e);
        if (!swallowed_)
            QHeaderView::mousePressEvent(e);
    }
    void mouseReleaseEvent(QMouseEvent *e) override
    {
        if (!swallowed_)
            QHeaderView::mouseReleaseEvent(e);
        swallowed_ = false;
    }
    void mouseDoubleClickEvent(QMouseEvent *e) override
    {
        if (!inBands(e))
            QHeaderView::mouseDoubleClickEvent(e);
    }
    void mouseMoveEvent(QMouseEvent *e) override
    {
        // Over the band row no resize cursor is offered, and after a swallowed press moves are not
        // passed on, so no drag or resize starts.
        if (swallowed_ || (e->buttons() == Qt::NoButton && inBands(e))) {
            unsetCursor();
            return;
        }
        QHeaderView::mouseMoveEvent(e);
    }

private:
    bool inBands(const QMouseEvent *e) const { return e->position().y() < bandHeight(); }
    DataGrid *grid_;
    bool swallowed_ = false;
};

// ---------------------------------------------------------------------------------------------
// The footer: the sums below their columns.

class DataGridFooter : public QWidget {
public:
    explicit DataGridFooter(DataGrid *grid) : QWidget(grid), grid_(grid)
    {
        setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    }
    QSize sizeHint() const override { return {100, fontMetrics().height() + 10}; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.fillRect(rect(), palette().window());
        const QTableView *v = grid_->view();
        // x0 is the viewport's left edge in footer coordinates: the view's frame plus the vertical
        // header when shown (DataGrid hides it).
        const int x0 = v->frameWidth() + (v->verticalHeader()->isVisible() ? v->verticalHeader()->width() : 0);
        p.setClipRect(QRect(x0, 0, v->viewport()->width(), height()));
        const GridSetup &s = grid_->setup_;
        for (int c = 0; c < s.columns.size(); ++c) {
            if (v->isColumnHidden(c))
                continue;
            // Each cell follows its column's viewport position and width, inset by a pixel at each
            // side, so it stays under its column while scrolling.
            const QRect cell(x0 + v->columnViewportPosition(c) + 1, 2, v->columnWidth(c) - 2, height() - 5);
            // A column without a sum shows only its footer caption, left-aligned and without a
            // box; with no caption it stays empty.
            if (!s.hasSum(c)) {
                const QString caption = s.footerCaptions.value(s.columns[c].field.toUpper());
                if (!caption.isEmpty()) {
                    p.setPen(palette().color(QPalette::Text));
                    p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignLeft | Qt::AlignVCenter, caption);
                }
                continue;
            }
            p.setPen(palette().color(QPalette::Mid));
            p.setBrush(palette().base());
            p.drawRect(cell);
            p.setPen(palette().color(QPalette::Text));
            p.drawText(cell.adjusted(3, 0, -4, 0), Qt::AlignRight | Qt::AlignVCenter,
                       grid_->footerText(s.columns[c].field));
        }
    }

private:
    DataGrid *grid_;
};

// ---------------------------------------------------------------------------------------------
// Cells: descriptions of codes, merged cells, check boxes, grid lines and the editors.

class DataGridDelegate : public QStyledItemDelegate {
public:
    DataGridDelegate(DataGrid *grid, QObject *parent) : QStyledItemDelegate(parent), grid_(grid) {}

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // A read-only grid opens no editor of any kind.
        if (grid_->isReadOnly())
            return nullptr;
        const GridColumn *col = column(index);
        db::Field *f = col ? grid_->dataSet()->findField(col->field) : nullptr;
        // A column whose field the dataset lacks cannot be edited.
        if (!f)
            return nullptr;
        if (const GridLookup *lookup = grid_->setup_.lookupOf(col->field)) {
            // lookupOpen_ is set before the hook runs, so lookup rebuilds it triggers wait; a hook
            // that throws or returns false refuses the drop-down and clears the flag.
            if (lookup->beforeOpen) {
                grid_->lookupOpen_ = true;
                bool open = false;
                try {
                    open = lookup->beforeOpen();
                } catch (...) {
                }
                if (!open) {
                    grid_->lookupOpen_ = false;
                    return nullptr;
                }
            }
            auto *combo = new QComboBox(parent);
            // afterClose runs when the drop-down is destroyed; if the grid is gone by then nothing
            // runs. It clears the flag, calls the hook and then makes the rebuild that was held
            // back.
            if (lookup->afterClose) {
                QPointer<DataGrid> grid = grid_;
                const std::function<void()> afterClose = lookup->afterClose;
                QObject::connect(combo, &QObject::destroyed, grid_, [grid, afterClose] {
                    if (!grid)
                        return;
                    grid->lookupOpen_ = false;
                    try {
                        afterClose();
                    } catch (...) {
                    }
                    grid->rebuildLookups();
                });
            }
            // An empty entry, with empty code, is offered only when the field is not required, so
            // a required code cannot be cleared.
            if (!f->required)
                combo->addItem(QString(), QString());
            if (lookup->list && lookup->list->active()) {
                const db::Field *code = lookup->list->findField(lookup->codeField);
                const db::Field *desc = lookup->list->findField(lookup->descField);
                // Items show the description and carry the code as a string, matching how
                // setEditorData and setModelData compare them.
                for (int r = 0; code && desc && r < lookup->list->recordCount(); ++r)
                    combo->addItem(lookup->list->valueAt(r, desc->index()).toString(),
                                   lookup->list->valueAt(r, code->index()).toString());
            }
            // A choice is written at once; the drop-down stays open for Enter or Tab.
            QObject::connect(combo, &QComboBox::activated, this, [this, combo] {
                // Each choice is written to the model at once through setModelData, while the
                // editor stays open.
                emit const_cast<DataGridDelegate *>(this)->commitData(combo);
            });
            return combo;
        }
        // Integer fields get the editor without a comma; Decimal and Float fields get the one with
        // it.
        if (isNumeric(f))
            return new NumberEdit(f->type() == db::FieldType::Integer, parent);
        QWidget *w = QStyledItemDelegate::createEditor(parent, option, index);
        // Other fields get the default editor, limited to the field's size when that is positive.
        if (auto *edit = qobject_cast<QLineEdit *>(w); edit && f->size > 0)
            edit->setMaxLength(f->size);
        return w;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // The item whose code equals the cell's edit value is selected; with no match nothing
            // is.
            combo->setCurrentIndex(combo->findData(index.data(Qt::EditRole).toString()));
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Only a real choice that differs from the current value is written, so closing the
            // drop-down without change leaves the record untouched.
            if (combo->currentIndex() >= 0 && combo->currentData().toString() != index.data(Qt::EditRole).toString())
                model->setData(index, combo->currentData().toString(), Qt::EditRole);
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QStyleOptionViewItem opt(option);
        initStyleOption(&opt, index);
        const QWidget *w = option.widget;
        QStyle *st = w ? w->style() : QApplication::style();
        const GridColumn *col = column(index);
        const int record = index.row();
        const int c = index.column();

        // Merging applies only while it is switched on and the column is among the merged fields.
        const bool merged = grid_->merging_ && grid_->setup_.isMerged(c);
        // Neighbours are taken in displayed order, so after sorting a cell merges with the rows
        // shown next to it, not with adjacent record numbers.
        const bool joinsAbove = merged && grid_->repeats(grid_->recordAbove(record), record, c);
        const bool joinsBelow = merged && grid_->repeats(record, grid_->recordBelow(record), c);

        if (col && col->checkBox) {
            // The check state comes from the model; the item's own indicator and text are removed
            // and a single box is drawn centred in the cell.
            const Qt::CheckState state = Qt::CheckState(index.data(Qt::CheckStateRole).toInt());
            opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
            opt.text.clear();
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
            QStyleOptionViewItem box(opt);
            box.rect = checkRect(option);
            box.state &= ~(QStyle::State_On | QStyle::State_Off);
            box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
            st->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, w);
        } else if (joinsAbove || joinsBelow) {
            // A merged group reads as one cell: no selection, its text centred across the group's
            // rows (each row paints its own slice of it).
            opt.state &= ~(QStyle::State_Selected | QStyle::State_HasFocus);
            const QString text = opt.text;
            opt.text.clear();
            // the view has already painted the selected row's band under the cell: cover it
            painter->fillRect(option.rect, opt.palette.brush(QPalette::Base));
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
            const QTableView *view = grid_->view();
            // The group is widened over every neighbour holding the same value: with a value on
            // three rows of height 20, the middle row's group starts 20 above its top and ends 20
            // below its bottom, so the text is centred on that row.
            int top = option.rect.top(), bottom = option.rect.bottom() + 1;
            for (int r = record, above = grid_->recordAbove(r); above >= 0 && grid_->repeats(above, r, c);
                 r = above, above = grid_->recordAbove(r))
                top -= view->rowHeight(above);
            for (int r = record, below = grid_->recordBelow(r); below >= 0 && grid_->repeats(r, below, c);
                 r = below, below = grid_->recordBelow(r))
                bottom += view->rowHeight(below);
            const QRect group(option.rect.left() + 3, top, option.rect.width() - 6, bottom - top);
            painter->save();
            // Each row clips to its own rectangle, so the rows together paint the one centred text
            // exactly once.
            painter->setClipRect(option.rect, Qt::IntersectClip);
            painter->setFont(opt.font);
            painter->setPen(opt.palette.color(QPalette::Text));
            const Qt::Alignment h = opt.displayAlignment & Qt::AlignHorizontal_Mask;
            // The text is elided to the group's width, keeping the column's horizontal alignment.
            painter->drawText(group, int(h | Qt::AlignVCenter),
                              opt.fontMetrics.elidedText(text, Qt::ElideRight, group.width()));
            painter->restore();
        } else {
            st->drawControl(QStyle::CE_ItemViewItem, &opt, painter, w);
        }

        // Grid lines, drawn here so that a merged group has none inside it.
        painter->save();
        // The view's own grid is switched off, so every line is drawn here: the right edge always,
        // the bottom edge only where the row does not join the one below.
        const int gridHint = st->styleHint(QStyle::SH_Table_GridLineColor, &option, w);
        painter->setPen(QColor::fromRgba(uint(gridHint)));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        if (!joinsBelow)
            painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }

    bool editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                     const QModelIndex &index) override
    {
        const GridColumn *col = column(index);
        if (!col || !col->checkBox)
            return QStyledItemDelegate::editorEvent(event, model, option, index);
        // In a read-only grid, or on a cell that is not user-checkable, check box cells take no
        // mouse or key events.
        if (grid_->isReadOnly() || !(index.flags() & Qt::ItemIsUserCheckable))
            return false;
        bool toggle = false;
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
            // Presses and double clicks on the box are consumed, so only the release toggles;
            // presses elsewhere in the cell are not handled here.
            return checkRect(option).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
        case QEvent::MouseButtonRelease:
            toggle = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton &&
                     checkRect(option).contains(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::KeyPress:
            toggle = static_cast<QKeyEvent *>(event)->key() == Qt::Key_Space ||
                     static_cast<QKeyEvent *>(event)->key() == Qt::Key_Select;
            break;
        default:
            break;
        }
        if (!toggle)
            return false;
        const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
        // The cell is flipped through the model with CheckStateRole; whatever is not checked
        // becomes checked.
        model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
        return true;
    }

protected:
    void initStyleOption(QStyleOptionViewItem *opt, const QModelIndex &index) const override
    {
        QStyledItemDelegate::initStyleOption(opt, index);
        const GridColumn *col = column(index);
        if (!col)
            return;
        // Columns with a lookup show the description of their code instead of the stored value.
        if (grid_->lookupTexts_.has(col->field))
            opt->text = gridCellText(*grid_->dataSet(), *col, index.row(), grid_->lookupTexts_);
        // The bold rule is asked per record and field; the font metrics are renewed so elision
        // measures the bold text.
        if (grid_->setup_.cellBold && grid_->setup_.cellBold(index.row(), col->field)) {
            opt->font.setBold(true);
            opt->fontMetrics = QFontMetrics(opt->font);
        }
    }

private:
    const GridColumn *column(const QModelIndex &index) const
    {
        const auto &cols = grid_->setup_.columns;
        // A column past the setup's columns has no GridColumn, and callers then fall back to the
        // default behaviour.
        return index.isValid() && index.column() < cols.size() ? &cols[index.column()] : nullptr;
    }
    static QRect checkRect(const QStyleOptionViewItem &option)
    {
        QStyle *st = option.widget ? option.widget->style() : QApplication::style();
        const QSize size(st->pixelMetric(QStyle::PM_IndicatorWidth, &option, option.widget),
                         st->pixelMetric(QStyle::PM_IndicatorHeight, &option, option.widget));
        // The box has the style's indicator size, centred in the cell; painting and clicking both
        // use this rectangle.
        return QStyle::alignedRect(option.direction, Qt::AlignCenter, size, option.rect);
    }

    DataGrid *grid_;
};

// ---------------------------------------------------------------------------------------------
// DataGrid

DataGrid::DataGrid(db::DataSet *ds, QWidget *parent) : QWidget(parent), ds_(ds)
{
    view_ = new DataGridView(this, ds);
    // The header is set on the view before any column setup, so sizes and sort indicators go to
    // this header.
    header_ = new DataGridHeader(this, view_);
    view_->setHorizontalHeader(header_);
    delegate_ = new DataGridDelegate(this, view_);
    // Text typed into a cell whose editor is still open belongs to the record that is being posted.
    connect(ds_, &db::DataSet::updateRecord, this, [this] { static_cast<DataGridView *>(view_)->commitEditor(); });
    view_->setItemDelegate(delegate_);
    view_->setShowGrid(false);
    view_->verticalHeader()->hide();
    // Tab moves between cells (through moveCursor and nextCell) instead of leaving the grid; any
    // key pressed starts an editor.
    view_->setTabKeyNavigation(true);
    view_->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                           QAbstractItemView::AnyKeyPressed);
    // The view's own bar is hidden but still tracks the scroll range; hbar_ mirrors it below the
    // footer.
    view_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setFocusProxy(view_);

    footer_ = new DataGridFooter(this);
    footer_->hide();
    // The horizontal scroll bar lies below the footer, so the sums stay under their columns.
    hbar_ = new QScrollBar(Qt::Horizontal, this);
    hbar_->hide();
    QScrollBar *inner = view_->horizontalScrollBar();
    // The outer bar copies range and steps and shows only when there is something to scroll.
    connect(inner, &QScrollBar::rangeChanged, this, [this, inner](int min, int max) {
        hbar_->setRange(min, max);
        hbar_->setPageStep(inner->pageStep());
        hbar_->setSingleStep(inner->singleStep());
        hbar_->setVisible(max > min);
    });
    // Both directions compare the value before setting it, so mirroring does not loop; the footer
    // repaints because its cells follow the scrolled columns.
    connect(inner, &QScrollBar::valueChanged, this, [this](int v) {
        if (hbar_->value() != v)
            hbar_->setValue(v);
        footer_->update();
    });
    connect(hbar_, &QScrollBar::valueChanged, this, [inner](int v) {
        if (inner->value() != v)
            inner->setValue(v);
    });

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view_);
    layout->addWidget(footer_);
    layout->addWidget(hbar_);

    connect(header_, &QHeaderView::sectionResized, footer_, qOverload<>(&QWidget::update));
    // A moved column is checked against the bands and moved back when it would split one.
    connect(header_, &QHeaderView::sectionMoved, this, &DataGrid::keepBandsTogether);
    connect(header_, &QHeaderView::geometriesChanged, footer_, qOverload<>(&QWidget::update));
    // A header click changes the sort only while sorting is allowed; the indicator set
    // programmatically is changed with signals blocked.
    connect(header_, &QHeaderView::sortIndicatorChanged, this, [this](int logical, Qt::SortOrder order) {
        if (!sortingAllowed_)
            return;
        sortColumn_ = logical;
        sortOrder_ = order;
        applySort();
    });

    // After a model reset the columns are taken again from the model unless set with setColumns,
    // and the sort is redone over the new rows.
    connect(model(), &QAbstractItemModel::modelReset, this, [this] {
        if (!explicitColumns_)
            setup_.columns = model()->columns();
        applySort();
    });
    connect(ds_, &db::DataSet::contentReset, this, &DataGrid::updateFooter);
    connect(ds_, &db::DataSet::recordChanged, this, &DataGrid::updateFooter);
    connect(ds_, &db::DataSet::recordRemoved, this, &DataGrid::updateFooter);
    // Only a flag is set here: the focus move waits for currentChanged, when the grid already
    // stands on the new record.
    connect(ds_, &db::DataSet::recordInserted, this, [this] {
        focusNewRecord_ = true;
        updateFooter();
    });
    // After an insert the first editable cell of the new record is the current one (DBGrid has put
    // the grid on the record by now: its connection came first).
    connect(ds_, &db::DataSet::currentChanged, this, [this](int record) {
        if (!focusNewRecord_)
            return;
        focusNewRecord_ = false;
        // The move applies only while the dataset is still inserting and has a current record.
        if (ds_->state() != db::DataSetState::Insert || record < 0)
            return;
        QModelIndex target;
        // The first editable shown column in displayed order wins; with none the current cell
        // stays as it was.
        for (int v = 0; v < header_->count() && !target.isValid(); ++v) {
            const int c = header_->logicalIndex(v);
            if (!view_->isColumnHidden(c) && isEditableColumn(c))
                target = model()->index(record, c);
        }
        if (target.isValid())
            view_->setCurrentIndex(target);
        // The focus is taken only when this grid's window is the active one.
        if (ownsActiveWindow())
            view_->setFocus();
    });

    {
        const QSignalBlocker block(header_);
        // Blocking keeps the sortIndicatorChanged handler from sorting on this initial setting.
        header_->setSortIndicator(-1, Qt::AscendingOrder); // no arrow until the user sorts
    }
    setSortingAllowed(true);
    setColumnResizingAllowed(true);
    setColumnMovingAllowed(true);
    setup_.columns = model()->columns();
}

DataGrid::~DataGrid() = default;

db::DataSet *DataGrid::dataSet() const { return ds_; }
DBGrid *DataGrid::view() const { return view_; }
DataSetModel *DataGrid::model() const { return view_->dataModel(); }

void DataGrid::setColumns(const QList<GridColumn> &columns)
{
    // Explicit columns survive later model resets, which otherwise replace them with the model's.
    explicitColumns_ = true;
    setup_.columns = columns;
    // Changing columns forgets the sort column and clears the arrow without raising a sort signal.
    sortColumn_ = -1;
    view_->setColumns(columns);
    {
        const QSignalBlocker block(header_);
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    }
    applyVisibility();
}

void DataGrid::setBands(const QList<GridBand> &bands)
{
    setup_.bands = bands;
    applyVisibility();
}

void DataGrid::setBandVisible(int band, bool visible)
{
    // Band numbers outside the list are ignored.
    if (band < 0 || band >= setup_.bands.size())
        return;
    setup_.bands[band].visible = visible;
    applyVisibility();
}

void DataGrid::setColumnVisible(const QString &field, bool visible)
{
    const int c = setup_.columnOf(field);
    // A field not among the columns is ignored.
    if (c < 0)
        return;
    setup_.columns[c].visible = visible;
    applyVisibility();
}

bool DataGrid::isColumnVisible(const QString &field) const
{
    const int c = setup_.columnOf(field);
    // False for unknown fields; otherwise what the view currently hides decides.
    return c >= 0 && !view_->isColumnHidden(c);
}

void DataGrid::applyVisibility()
{
    // Only columns present in both the setup and the model are touched; setup_.isShown decides
    // each one.
    for (int c = 0; c < setup_.columns.size() && c < model()->columnCount(); ++c)
        view_->setColumnHidden(c, !setup_.isShown(c));
    header_->updateGeometry();
    view_->relayout();
    header_->viewport()->update();
    footer_->update();
}

void DataGrid::setLookup(const QString &field, db::DataSet *list, const QString &codeField, const QString &descField)
{
    // The key is the upper-cased field; inserting a new GridLookup replaces any earlier one with
    // its hooks, so setLookupHooks has to come after setLookup.
    setup_.lookups.insert(field.toUpper(), GridLookup{list, codeField, descField});
    if (list) {
        // UniqueConnection keeps a list used by several fields, or set again, from rebuilding more
        // than once per change.
        connect(list, &db::DataSet::contentReset, this, &DataGrid::rebuildLookups, Qt::UniqueConnection);
        connect(list, &db::DataSet::recordChanged, this, &DataGrid::rebuildLookups, Qt::UniqueConnection);
    }
    rebuildLookups();
}

void DataGrid::setLookupHooks(const QString &field, std::function<bool()> beforeOpen, std::function<void()> afterClose)
{
    auto it = setup_.lookups.find(field.toUpper());
    // Hooks for a field without a lookup are dropped.
    if (it == setup_.lookups.end())
        return;
    it->beforeOpen = std::move(beforeOpen);
    it->afterClose = std::move(afterClose);
}

void DataGrid::rebuildLookups()
{
    // While a drop-down is open its lookup texts stay as they are; the editor's afterClose handler
    // rebuilds when a hook was set.
    if (lookupOpen_)
        return;
    lookupTexts_.build(setup_);
    view_->viewport()->update();
}

void DataGrid::setMergedColumns(const QStringList &fields)
{
    setup_.mergedFields = fields;
    view_->viewport()->update();
}

void DataGrid::setMerging(bool on)
{
    merging_ = on;
    view_->viewport()->update();
}

void DataGrid::setFooterSums(const QStringList &fields)
{
    setup_.sumFields = fields;
    // The footer shows only while there are sums; captions alone do not make it visible.
    footer_->setVisible(!fields.isEmpty());
    updateFooter();
}

void DataGrid::setFooterCaption(const QString &field, const QString &text)
{
    setup_.footerCaptions.insert(field.toUpper(), text);
    footer_->update();
}

void DataGrid::setFooterFormat(const QString &field, const QString &format)
{
    setup_.sumFormats.insert(field.toUpper(), format);
    footer_->update();
}

void DataGrid::setHeaderBold(const QStringList &fields)
{
    setup_.boldHeaders = fields;
    header_->viewport()->update();
}

void DataGrid::setCellStyle(std::function<DataSetModel::CellStyle(int, const QString &)> style)
{
    // The style is kept in the setup and handed to the model, which applies it to the cells.
    setup_.cellStyle = style;
    model()->cellStyle = std::move(style);
    view_->viewport()->update();
}

void DataGrid::setCellBold(std::function<bool(int, const QString &)> bold)
{
    setup_.cellBold = std::move(bold);
    view_->viewport()->update();
}

void DataGrid::setReadOnly(bool readOnly)
{
    // Setting the same state twice would save NoEditTriggers over the real triggers, so repeats
    // are ignored.
    if (readOnly == readOnly_)
        return;
    readOnly_ = readOnly;
    // Without edit triggers, typing in a read-only grid searches the rows instead.
    if (readOnly) {
        // An open editor is closed without writing, and the current triggers are saved for when
        // the grid is made writable again.
        view_->dropEditor();
        editTriggers_ = view_->editTriggers();
        view_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    } else {
        view_->setEditTriggers(editTriggers_);
    }
}

void DataGrid::setSortingAllowed(bool allowed)
{
    sortingAllowed_ = allowed;
    header_->setSectionsClickable(allowed);
    header_->setSortIndicatorShown(allowed);
    // Forbidding sorting also drops the current sort and brings back record order.
    if (!allowed)
        clearSort();
}

void DataGrid::setColumnResizingAllowed(bool allowed)
{
    // Fixed sections cannot be resized by dragging; Interactive ones can.
    header_->setSectionResizeMode(allowed ? QHeaderView::Interactive : QHeaderView::Fixed);
}

void DataGrid::setColumnMovingAllowed(bool allowed) { header_->setSectionsMovable(allowed); }

void DataGrid::sortBy(const QString &field, Qt::SortOrder order)
{
    // Unknown fields leave the sort as it is; the arrow is set without signals and the sort
    // applied directly.
    const int c = setup_.columnOf(field);
    if (c < 0)
        return;
    sortColumn_ = c;
    sortOrder_ = order;
    {
        const QSignalBlocker block(header_);
        header_->setSortIndicator(c, order);
    }
    applySort();
}

void DataGrid::clearSort()
{
    sortColumn_ = -1;
    {
        const QSignalBlocker block(header_);
        header_->setSortIndicator(-1, Qt::AscendingOrder);
    }
    applySort();
    header_->viewport()->update();
}

int DataGrid::compareRecords(int a, int b, int column) const
{
    const GridColumn &col = setup_.columns[column];
    const db::Field *f = ds_->findField(col.field);
    if (!f)
        return 0;
    const QVariant va = ds_->valueAt(a, f->index()), vb = ds_->valueAt(b, f->index());
    // Nulls sort before values: a null against a value gives -1, a value against a null 1, two
    // nulls 0.
    if (va.isNull() || vb.isNull())
        return int(vb.isNull()) - int(va.isNull()) == 0 ? 0 : (va.isNull() ? -1 : 1);
    // Lookup columns compare their descriptions, lower-cased and locale-aware, not their codes.
    if (lookupTexts_.has(col.field))
        return QString::localeAwareCompare(lookupTexts_.text(col.field, va).toLower(),
                                           lookupTexts_.text(col.field, vb).toLower());
    // Numbers and check boxes compare as Decimal values, so "10" sorts after "9".
    if (isNumeric(f) || col.checkBox) {
        const db::Decimal da = gridDecimal(va), dbv = gridDecimal(vb);
        return da < dbv ? -1 : (dbv < da ? 1 : 0);
    }
    // The first value's type decides whether the pair is compared as dates and times.
    if (va.typeId() == QMetaType::QDate || va.typeId() == QMetaType::QDateTime) {
        const QDateTime x = va.toDateTime(), y = vb.toDateTime();
        return x < y ? -1 : (y < x ? 1 : 0);
    }
    // Everything else compares as lower-cased text in the locale's order.
    return QString::localeAwareCompare(va.toString().toLower(), vb.toString().toLower());
}

// Sorting shows the records in another order by moving the rows of the (hidden) vertical header:
// the model's rows stay the dataset's records, so the grid and the dataset keep following each
// other by record number.
void DataGrid::applySort()
{
    QHeaderView *vh = view_->verticalHeader();
    const int n = model()->rowCount();
    // A sort column beyond the current columns (after they changed) is dropped.
    if (sortColumn_ >= setup_.columns.size())
        sortColumn_ = -1;
    // With no sort and rows in their original places there is nothing to do.
    if (sortColumn_ < 0 && !vh->sectionsMoved())
        return;
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    if (sortColumn_ >= 0) {
        // stable_sort keeps records with equal keys in record order; descending only turns the
        // comparison around, so equal keys stay in record order there too.
        std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
            const int cmp = compareRecords(a, b, sortColumn_);
            return sortOrder_ == Qt::AscendingOrder ? cmp < 0 : cmp > 0;
        });
    }
    {
        const QSignalBlocker block(vh);
        // After step v, visual rows 0 to v hold order[0] to order[v]: for order [2,0,1], record 2
        // moves from visual 2 to 0, after which records 0 and 1 already stand at 1 and 2.
        for (int v = 0; v < n; ++v) {
            const int at = vh->visualIndex(order[v]);
            if (at != v)
                vh->moveSection(at, v);
        }
    }
    view_->relayout();
    // The current record is scrolled back into view at its new place.
    if (view_->currentIndex().isValid())
        view_->scrollTo(view_->currentIndex());
}

void DataGrid::keepBandsTogether(int logical, int oldVisual, int newVisual)
{
    Q_UNUSED(logical);
    footer_->update();
    header_->viewport()->update();
    // movingBack_ ignores the sectionMoved raised by the move back below; without bands any move
    // is allowed.
    if (movingBack_ || setup_.bands.isEmpty())
        return;
    int first = 0;
    for (const GridBand &band : setup_.bands) {
        int lo = INT_MAX, hi = INT_MIN;
        for (int c = first; c < first + band.columnCount && c < header_->count(); ++c) {
            lo = std::min(lo, header_->visualIndex(c));
            hi = std::max(hi, header_->visualIndex(c));
        }
        first += band.columnCount;
        // A band is intact when its columns' visual indexes span exactly its column count: with a
        // band on columns 2 to 4, moving column 1 to visual 3 spreads them over visual 1 to 4 (4
        // places for 3 columns), so the move is undone.
        if (band.columnCount > 0 && hi - lo + 1 != band.columnCount) {
            movingBack_ = true;
            header_->moveSection(newVisual, oldVisual);
            movingBack_ = false;
            return;
        }
    }
}

void DataGrid::updateFooter()
{
    // Without sum fields nothing is computed and footerChanged is not emitted.
    if (setup_.sumFields.isEmpty())
        return;
    sums_.clear();
    // Sums are stored under upper-cased names, matching footerSum's lookup.
    for (const QString &f : setup_.sumFields)
        sums_.insert(f.toUpper(), setup_.sum(*ds_, f));
    footer_->update();
    emit footerChanged();
}

// A field without a stored sum gives a default-constructed Decimal.
db::Decimal DataGrid::footerSum(const QString &field) const { return sums_.value(field.toUpper()); }

QString DataGrid::footerText(const QString &field) const
{
    // A field without a sum gives its footer caption, empty when it has none.
    if (!setup_.sumFields.contains(field, Qt::CaseInsensitive))
        return setup_.footerCaptions.value(field.toUpper());
    return setup_.formatSum(*ds_, field, footerSum(field));
}

bool DataGrid::isEditableColumn(int column) const
{
    // A column is editable only in a writable grid, with a dataset field that neither the column
    // nor the field marks read-only, and that is not calculated.
    if (readOnly_ || column < 0 || column >= setup_.columns.size())
        return false;
    const GridColumn &col = setup_.columns[column];
    const db::Field *f = ds_->findField(col.field);
    return f && !col.readOnly && !f->readOnly && !f->calculated;
}

int DataGrid::recordAbove(int record) const
{
    const QHeaderView *vh = view_->verticalHeader();
    const int v = vh->visualIndex(record);
    // Neighbours are found through the vertical header, so they follow the sort; the topmost
    // displayed record has none (-1).
    return v > 0 ? vh->logicalIndex(v - 1) : -1;
}

int DataGrid::recordBelow(int record) const
{
    const QHeaderView *vh = view_->verticalHeader();
    const int v = vh->visualIndex(record);
    // -1 for the bottom record and for record numbers the header does not know.
    return v >= 0 && v + 1 < vh->count() ? vh->logicalIndex(v + 1) : -1;
}

bool DataGrid::repeats(int above, int record, int column) const
{
    // Without merging, or with no record on either side, nothing repeats.
    return merging_ && above >= 0 && record >= 0 &&
           gridCellRepeats(*ds_, setup_, lookupTexts_, above, record, column);
}

QModelIndex DataGrid::nextCell(const QModelIndex &from, bool forward) const
{
    const int rows = model()->rowCount();
    // An invalid cell or an empty grid goes nowhere: the same index comes back.
    if (!from.isValid() || rows == 0)
        return from;
    const QHeaderView *hh = header_;
    const QHeaderView *vh = view_->verticalHeader();
    // The cells Enter and Tab stop at: the editable shown columns, or every shown column of a grid
    // that has none, in displayed order.
    QList<int> shown, editable;
    for (int v = 0; v < hh->count(); ++v) {
        const int c = hh->logicalIndex(v);
        if (view_->isColumnHidden(c))
            continue;
        shown << c;
        if (isEditableColumn(c))
            editable << c;
    }
    // A grid with no editable column lets Enter and Tab walk its shown columns instead.
    const QList<int> &stops = editable.isEmpty() ? shown : editable;
    if (stops.isEmpty())
        return from;
    const int vr = vh->visualIndex(from.row());
    const int vc = hh->visualIndex(from.column());
    // Forward takes the first stop right of the current column, otherwise the first stop of the
    // next displayed row: with stops at visual columns 1 and 3, from column 3 of displayed row 2
    // it goes to column 1 of row 3. After the last stop of the last row the cell stays.
    if (forward) {
        for (int c : stops)
            if (hh->visualIndex(c) > vc)
                return model()->index(from.row(), c);
        if (vr + 1 < rows)
            return model()->index(vh->logicalIndex(vr + 1), stops.first());
    } else {
        // Backward mirrors it: the nearest stop to the left, then the last stop of the displayed
        // row above.
        for (auto it = stops.crbegin(); it != stops.crend(); ++it)
            if (hh->visualIndex(*it) < vc)
                return model()->index(from.row(), *it);
        if (vr > 0)
            return model()->index(vh->logicalIndex(vr - 1), stops.last());
    }
    return from;
}

GridSetup DataGrid::setup() const
{
    // The copy lists columns in displayed order with their current widths; hidden columns keep
    // their stored widths and are marked not visible.
    GridSetup s = setup_;
    s.columns.clear();
    s.bands.clear();
    // -2 matches no band, so the first column always opens one; consecutive columns outside any
    // band share one default band.
    int lastBand = -2;
    for (int v = 0; v < header_->count() && v < setup_.columns.size(); ++v) {
        const int c = header_->logicalIndex(v);
        GridColumn col = setup_.columns[c];
        col.visible = setup_.isShown(c) && !view_->isColumnHidden(c);
        if (col.visible)
            col.width = header_->sectionSize(c);
        s.columns << col;
        if (setup_.bands.isEmpty())
            continue;
        const int b = setup_.bandOf(c);
        if (b != lastBand) {
            // Bands are rebuilt from runs of displayed columns: bands A and B moved to show B then
            // A come out in that order, each with its column count.
            GridBand band = b >= 0 ? setup_.bands[b] : GridBand{};
            band.columnCount = 0;
            s.bands << band;
            lastBand = b;
        }
        ++s.bands.last().columnCount;
    }
    if (!merging_)
        s.mergedFields.clear();
    return s;
}

QList<int> DataGrid::displayedRecords() const
{
    QList<int> records;
    const QHeaderView *vh = view_->verticalHeader();
    // Record numbers in displayed order, so after sorting this is the order to print or export
    // rows in.
    for (int v = 0; v < model()->rowCount(); ++v)
        records << vh->logicalIndex(v);
    return records;
}

QString DataGrid::cellText(int record, const QString &field) const
{
    const int c = setup_.columnOf(field);
    // Empty for unknown fields, out-of-range records and cells merged with the displayed row
    // above, so a merged group's text comes only from its first row.
    if (c < 0 || record < 0 || record >= ds_->recordCount() || repeats(recordAbove(record), record, c))
        return QString();
    return gridCellText(*ds_, setup_.columns[c], record, lookupTexts_);
}

bool DataGrid::isMergedWithAbove(int record, const QString &field) const
{
    return repeats(recordAbove(record), record, setup_.columnOf(field));
}

QModelIndex DataGrid::indexOf(int record, const QString &field) const
{
    // An unknown field gives column -1, hence an invalid index.
    return model()->index(record, setup_.columnOf(field));
}

QString DataGrid::currentField() const
{
    const QModelIndex i = view_->currentIndex();
    // Empty when no cell is current or the column lies past the setup.
    return i.isValid() && i.column() < setup_.columns.size() ? setup_.columns[i.column()].field : QString();
}

void DataGrid::setCurrentCell(int record, const QString &field)
{
    const QModelIndex i = indexOf(record, field);
    if (i.isValid())
        view_->setCurrentIndex(i);
}

bool DataGrid::ownsActiveWindow() const
{
    // A hidden grid never owns the active window.
    if (!view_->isVisible())
        return false;
    // A grid in a page of a multi-document area that is not the active one (another window sharing
    // the dataset inserted) must not take the focus: that would bring its page to the front.
    for (const QWidget *w = this; w; w = w->parentWidget()) {
        // The nearest sub-window decides: a grid inside a sub-window that is not the area's active
        // one returns false; one outside any area returns true.
        if (auto *sub = qobject_cast<const QMdiSubWindow *>(w))
            return !sub->mdiArea() || sub->mdiArea()->activeSubWindow() == sub;
    }
    return true;
}

} // namespace ui
