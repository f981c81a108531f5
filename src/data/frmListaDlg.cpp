/*
 * A modal pick list over a table's code and description columns. One shared dialog uses it to
 * check and fill lookup fields, to find a record in a dataset and to list articles. Each entry
 * point (ListaDB, ListSearch, ListaArticoli) fills ListParams, builds the list's dataset and grid
 * with newQuery, and writes its query through PreparaQuery or its own SQL. ShowInField or
 * ShowInList then activate the list, run it modally, read the chosen row and drop the query.
 * ListActive and LookupRunning keep one lookup from starting inside another. A request for a new
 * record goes through the shared InsertParams, whose OnSaved writes a code handed back later into
 * the field that asked.
 */
#include "frmListaDlg.h"

#include "app/InsertDaLista.h"
#include "dmGenerale.h"
#include "ui/DBControls.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QScreen>
#include <QShowEvent>
#include <QVBoxLayout>
#include <optional>

// The constructor sets this and the destructor of that same dialog clears it; ListaDlg creates a
// dialog when none exists.
TfrmListaDlg *frmListaDlg = nullptr;

namespace {

const QString NotDefinedMessage =
    QStringLiteral("La lista valori non è stata definita correttamente in fase di programmazione!");
const QString InvalidSearchMessage =
    QStringLiteral("I valori immessi come ricerca non sono validi e non sono considerati!");
const QString NoNewRecordMessage = QStringLiteral("Inserimento di un nuovo record non previsto!");

const QString ByCode = QStringLiteral("Codice");
const QString ByDescription = QStringLiteral("Descrizione");

// These are the dialog's fixed client size, applied once in the constructor.
constexpr int ClientWidth = 416;
constexpr int ClientHeight = 592;

// A column or table name written as a quoted identifier (the name exactly as the database stores it).
QString identifier(const QString &name)
{
    QString n = name;
    // Doubling each quote keeps the name a single identifier: a"b becomes "a""b".
    n.replace(QLatin1Char('"'), QStringLiteral("\"\""));
    return QLatin1Char('"') + n + QLatin1Char('"');
}

// The table of a field's origin ("TABLE.COLUMN").
QString tableOf(const QString &origin) { return origin.section(QLatin1Char('.'), 0, 0).trimmed(); }

// The field of the same record that holds the code of a description field; null for a code field
// (its CodeField is itself) or when it names no field.
db::Field *codeFieldOf(const db::Field &field)
{
    const QString &name = field.lookup.CodeField;
    if (name.isEmpty() || name.compare(field.name(), Qt::CaseInsensitive) == 0)
        return nullptr;
    return field.dataSet().findField(name);
}

// The description of a code in a table, read when exactly one row has that code; nothing otherwise.
std::optional<QString> readDescription(db::Transaction &tr, const QString &table, const QString &codeColumn,
                                       const QString &descColumn, const QString &filter, const QString &code)
{
    // The description column is aliased Descrizione. A filter, when given, is put in as written
    // and joined with AND before the code condition.
    QString sql = QStringLiteral("SELECT %1 AS Descrizione FROM %2 WHERE ").arg(identifier(descColumn), identifier(table));
    if (!filter.isEmpty())
        sql += filter + QStringLiteral(" AND ");
    sql += identifier(codeColumn) + QStringLiteral(" = ") + db::quoted(code);
    db::Statement st(tr, sql);
    auto rs = st.open();
    std::optional<QString> desc;
    int rows = 0;
    // Counting stops at the second row, so one row gives its description and none or several give
    // nothing.
    while (rs->next() && ++rows <= 1)
        desc = rs->value(0).toString();
    rs->close();
    if (rows != 1)
        return std::nullopt;
    return desc;
}

// Puts a handed-back code into the lookup's code field and the new record's description into the
// lookup's field; a lookup field without a separate code field takes the code itself.
void writeBack(db::DataSet *ds, const QString &fieldName, const QString &codeFieldName, const TListParameters &list,
               const QString &code)
{
    // Nothing is written into a dataset closed or emptied meanwhile, nor for an empty code.
    if (!ds || !ds->active() || ds->isEmpty() || code.isEmpty())
        return;
    db::Field *field = ds->findField(fieldName);
    if (!field)
        return;
    db::Field *codeField = codeFieldName.isEmpty() ? nullptr : ds->findField(codeFieldName);
    TfrmListaDlg &dlg = ListaDlg();
    const bool running = dlg.LookupRunning;
    dlg.LookupRunning = true;   // the writes below must not start another lookup
    // The flag is restored on every exit, so a lookup already running keeps it set.
    auto restore = qScopeGuard([&] { dlg.LookupRunning = running; });
    if (!codeField) {
        TdmGenerale::AssignString(*field, code);
        return;
    }
    // The description is read without the lookup's filter; a code that does not match exactly one
    // row leaves it empty.
    const QString desc =
        readDescription(ds->transaction(), list.TableName, list.CodeColumn, list.DescColumn, QString(), code)
            .value_or(QString());
    TdmGenerale::AssignString(*codeField, code);
    TdmGenerale::AssignString(*field, desc);
}

} // namespace

TfrmListaDlg &ListaDlg()
{
    if (!frmListaDlg)
        new TfrmListaDlg(nullptr);   // the main window creates it at start, as its own
    return *frmListaDlg;
}

TfrmListaDlg::TfrmListaDlg(QWidget *parent) : QDialog(parent)
{
    // From here on, ListaDlg and the new-record command reach this dialog through frmListaDlg.
    frmListaDlg = this;
    setObjectName(QStringLiteral("frmListaDlg"));
    setWindowTitle(QStringLiteral("Lista"));
    setModal(true);
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(ClientWidth, ClientHeight);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(4);

    // Every button passes its keys to eventFilter, so typing while a button has focus still edits
    // the search box. No button is auto-default, so Enter goes to OK alone.
    auto button = [this](const char *name, const QString &caption) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        b->installEventFilter(this);
        return b;
    };

    auto *top = new QHBoxLayout;
    // Its caption is the search mode: SearchParam picks the query parameter named like it.
    btnIndice = button("btnIndice", ByDescription);
    btnIndice->setToolTip(QStringLiteral("[F6] Inverti ricerca su codice o descrizione"));
    btnIndice->setFixedWidth(97);
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    btnPercento = button("btnPercento", QStringLiteral("%"));
    btnPercento->setToolTip(QStringLiteral("Attiva disattiva ricerca testo in mezzo al campo"));
    btnPercento->setFixedWidth(28);
    top->addWidget(btnIndice);
    top->addWidget(Edit1, 1);
    top->addWidget(btnPercento);
    layout->addLayout(top);

    auto *headers = new QHBoxLayout;
    headers->setSpacing(0);
    btnHdrCodice = button("btnHdrCodice", ByCode);
    btnHdrCodice->setFixedWidth(97);
    btnHdrDescrizione = button("btnHdrDescrizione", ByDescription);
    btnHdrDescrizione->setFixedWidth(271);
    headers->addWidget(btnHdrCodice);
    headers->addWidget(btnHdrDescrizione);
    headers->addStretch(1);
    layout->addLayout(headers);

    // This holds the grid that newQuery creates for each list and dropQuery deletes.
    gridHolder_ = new QVBoxLayout;
    gridHolder_->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(gridHolder_, 1);

    auto *bottom = new QHBoxLayout;
    btnOK = button("btnOK", QStringLiteral("OK"));
    btnOK->setDefault(true);
    btnNuovo = button("btnNuovo", QStringLiteral("Nuovo"));
    // ActivateList enables it only when a new-record command is given.
    btnNuovo->setEnabled(false);
    btnAnnulla = button("btnAnnulla", QStringLiteral("Annulla"));
    bottom->addStretch(1);
    bottom->addWidget(btnOK);
    bottom->addWidget(btnNuovo);
    bottom->addWidget(btnAnnulla);
    layout->addLayout(bottom);

    // Every change of the search text queries the list again.
    connect(Edit1, &QLineEdit::textChanged, this, [this] { Search(); });
    connect(btnIndice, &QPushButton::clicked, this, [this] { SwitchIndex(); });
    connect(btnPercento, &QPushButton::clicked, this, [this] { TogglePercent(); });
    connect(btnHdrCodice, &QPushButton::clicked, this, [this] { OrderBy(1, ByCode); });
    connect(btnHdrDescrizione, &QPushButton::clicked, this, [this] { OrderBy(2, ByDescription); });
    connect(btnOK, &QPushButton::clicked, this, [this] { Choose(); });
    connect(btnNuovo, &QPushButton::clicked, this, [this] { AskNew(); });
    connect(btnAnnulla, &QPushButton::clicked, this, [this] { reject(); });
}

TfrmListaDlg::~TfrmListaDlg()
{
    dropQuery();
    // The global is cleared only while it still points to this dialog.
    if (frmListaDlg == this)
        frmListaDlg = nullptr;
}

// ---------------------------------------------------------------------------------------------
// The query and its list

void TfrmListaDlg::newQuery(db::Transaction &tr)
{
    dropQuery();
    // Any previous grid and dataset go first; the new list reads through the transaction passed
    // in.
    qLista_ = std::make_unique<db::DataSet>(tr, QStringLiteral("qLista"));
    DBGrid1 = new ui::DBGrid(qLista_.get(), this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    // The grid shows CODICE and DESCRIZIONE, the aliases every list query gives its two columns.
    DBGrid1->setColumns({{QStringLiteral("CODICE"), ByCode, 96, true},
                         {QStringLiteral("DESCRIZIONE"), ByDescription, 270, true}});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->horizontalHeader()->hide();   // the header buttons above stand for it
    DBGrid1->verticalHeader()->hide();
    // Keys typed in the grid go through eventFilter into the search box, and a double click
    // chooses the row.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { Choose(); });
    gridHolder_->addWidget(DBGrid1);
}

void TfrmListaDlg::dropQuery()
{
    if (DBGrid1) {
        // The filter is removed before the grid is deleted; then the dataset is closed and
        // released.
        DBGrid1->removeEventFilter(this);
        delete DBGrid1;
        DBGrid1 = nullptr;
    }
    if (qLista_)
        qLista_->close();
    qLista_.reset();
}

void TfrmListaDlg::SetAllParams(const QString &value)
{
    QStringList names;
    // Every named parameter of the query gets the same value; Search uses this to reset them all
    // before setting the searched one.
    db::parseNamedParams(qLista_->SelectSQL.join(QLatin1Char('\n')), &names);
    for (const QString &n : names)
        qLista_->setParam(n, value);
}

QString TfrmListaDlg::SearchParam() const
{
    QStringList names;
    db::parseNamedParams(qLista_->SelectSQL.join(QLatin1Char('\n')), &names);
    // The parameter named like btnIndice's caption is chosen, so "Codice" gives :Codice and
    // "Descrizione" gives :Descrizione. With no match, the first parameter found is used.
    for (const QString &n : names)
        if (n.compare(btnIndice->text(), Qt::CaseInsensitive) == 0)
            return n;
    return names.value(0);
}

bool TfrmListaDlg::PreparaQuery()
{
    if (!qLista_)
        return false;
    try {
        qLista_->close();
        qLista_->SelectSQL.clear();
        const TListParameters &p = ListParams;
        QStringList sql;
        // For code ID, description RAGIONE and table ANAGRAFICA this builds SELECT "ID" AS Codice,
        // "RAGIONE" AS Descrizione FROM "ANAGRAFICA" WHERE UPPER("ID") LIKE :Codice || '%' AND
        // UPPER("RAGIONE") LIKE :Descrizione || '%' ORDER BY 1. A filter is put in as written
        // before the two conditions.
        sql << QStringLiteral("SELECT %1 AS Codice, %2 AS Descrizione").arg(identifier(p.CodeColumn), identifier(p.DescColumn))
            << QStringLiteral("  FROM ") + identifier(p.TableName) << QStringLiteral(" WHERE");
        if (!p.Filter.isEmpty())
            sql << QStringLiteral("   ") + p.Filter + QStringLiteral(" AND");
        sql << QStringLiteral("   UPPER(%1) LIKE :Codice || '%'").arg(identifier(p.CodeColumn))
            << QStringLiteral("   AND UPPER(%1) LIKE :Descrizione || '%'").arg(identifier(p.DescColumn))
            << QStringLiteral(" ORDER BY 1");
        qLista_->SelectSQL = sql;
        // The search runs on the description unless the lookup's search label equals its code
        // column.
        btnIndice->setText(p.SearchLabel != p.CodeColumn ? ByDescription : ByCode);
        SetAllParams(QString());
        qLista_->setParam(SearchParam(), p.SearchText);
        qLista_->open();
        return true;
    } catch (...) {
        return false;
    }
}

void TfrmListaDlg::ActivateList()
{
    ListParams.ResultCode.clear();
    ListParams.ResultDesc.clear();
    Edit1->setText(ListParams.SearchText);   // a change of the box filters the list
    btnNuovo->setEnabled(bool(ListParams.OnNew));
    // While this is set, ListaDB accepts at once and ListSearch and ListaArticoli refuse, so no
    // list opens inside another.
    ListActive = true;
}

void TfrmListaDlg::DeactivateList()
{
    // After this the list has no dataset, so the Search started by clearing the box returns at
    // once.
    dropQuery();
    ListParams.SearchText.clear();
    ListParams.OnNew = nullptr;
    Edit1->clear();
    ListActive = false;
}

void TfrmListaDlg::Search()
{
    // searching_ keeps Search from running inside itself.
    if (!qLista_ || qLista_->SelectSQL.isEmpty() || searching_)
        return;
    searching_ = true;
    auto done = qScopeGuard([this] { searching_ = false; });
    qLista_->close();
    SetAllParams(QString());
    // The text is matched in upper case against the UPPER of the columns, and only the parameter
    // of the current search mode carries it.
    qLista_->setParam(SearchParam(), Edit1->text().toUpper());
    try {
        qLista_->open();
    } catch (...) {
        // A search that cannot open is retried with every parameter reset. If that opens, the
        // typed text is reported as not considered.
        SetAllParams(QString());
        try {
            qLista_->open();
        } catch (...) {
        }
        if (qLista_->active())
            ui::prompter().info(InvalidSearchMessage);
    }
    // After a search the list is placed on its first row.
    if (qLista_->active() && !qLista_->isEmpty())
        qLista_->first();
}

// ---------------------------------------------------------------------------------------------
// Controls

void TfrmListaDlg::SwitchIndex()
{
    if (!qLista_ || !qLista_->active())
        return;
    // Flipping the caption changes the parameter SearchParam chooses, and the list is searched
    // again with the same text.
    btnIndice->setText(btnIndice->text() == ByCode ? ByDescription : ByCode);
    if (DBGrid1)
        DBGrid1->setFocus();
    Search();
}

void TfrmListaDlg::OrderBy(int column, const QString &mode)
{
    if (!qLista_)
        return;
    // The ORDER BY line is replaced by the column number: the code header gives ORDER BY 1 and the
    // description header ORDER BY 2. The search then moves to the same column.
    for (QString &line : qLista_->SelectSQL)
        if (line.contains(QLatin1String("ORDER BY"), Qt::CaseInsensitive))
            line = QStringLiteral(" ORDER BY %1").arg(column);
    if (btnIndice->text() != mode)
        btnIndice->setText(mode);
    if (DBGrid1)
        DBGrid1->setFocus();
    Search();
}

void TfrmListaDlg::TogglePercent()
{
    if (DBGrid1)
        DBGrid1->setFocus();
    const QString text = Edit1->text();
    if (text.isEmpty())
        return;
    // A leading % lets the pattern match text anywhere, since the query already ends it with %:
    // "LAT" becomes "%LAT", and a second press takes it off. Each change searches again.
    Edit1->setText(text.startsWith(QLatin1Char('%')) ? text.mid(1) : QLatin1Char('%') + text);
}

void TfrmListaDlg::Choose()
{
    // An empty list has no row to choose: the dialog stays.
    if (!qLista_ || !qLista_->active() || qLista_->isEmpty())
        return;
    // The dialog closes with Chosen as its result, which ShowModal returns.
    done(Chosen);
}

void TfrmListaDlg::AskNew()
{
    if (!ListParams.OnNew) {
        ui::prompter().info(NoNewRecordMessage);
        return;
    }
    // The dialog closes with NewRecordAsked; the command itself runs after the dialog is gone, in
    // ShowInList or ShowInField.
    done(NewRecordAsked);
}

void TfrmListaDlg::ReadChoice()
{
    if (!qLista_ || !qLista_->active() || qLista_->isEmpty())
        return;
    // Column 0 holds the code and column 1 the description, in the order every list query selects
    // them.
    ListParams.ResultCode = qLista_->fields()[0]->asString();
    ListParams.ResultDesc = qLista_->fields()[1]->asString();
}

int TfrmListaDlg::ShowModal()
{
    // The result is reset before each showing, so a result from an earlier showing is not returned
    // again.
    setResult(NothingChosen);
    return ui::prompter().exec(this);
}

void TfrmListaDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred on the primary screen's available area, and the grid takes the focus
    // so typed keys go through eventFilter.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - QPoint(width() / 2, height() / 2));
    if (DBGrid1)
        DBGrid1->setFocus();
}

bool TfrmListaDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto *key = static_cast<QKeyEvent *>(event);
    // The keypad flag is ignored, so keypad keys count as plain ones.
    const Qt::KeyboardModifiers mods = key->modifiers() & ~Qt::KeypadModifier;
    if (key->key() == Qt::Key_F6 && mods == Qt::NoModifier) {
        SwitchIndex();
        return true;
    }
    // Ctrl+Insert asks for a new record only from the grid.
    if (watched == DBGrid1 && key->key() == Qt::Key_Insert && mods == Qt::ControlModifier) {
        AskNew();
        return true;
    }
    // Backspace and printable keys without Ctrl, Alt or Meta edit the search box even while the
    // grid or a button has focus, and each change searches again. Other keys, such as arrows,
    // reach the watched control.
    if (key->key() == Qt::Key_Backspace && mods == Qt::NoModifier) {
        QString text = Edit1->text();
        text.chop(1);
        Edit1->setText(text);
        return true;
    }
    const QString text = key->text();
    if (!text.isEmpty() && text.at(0).isPrint() && !(mods & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))) {
        Edit1->setText(Edit1->text() + text);
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TfrmListaDlg::keyPressEvent(QKeyEvent *event)
{
    // F6 handled here covers keys that reach the dialog itself, as from the search box, which has
    // no filter.
    if (event->key() == Qt::Key_F6 && (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        SwitchIndex();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------------------------------------
// Showing the list

void TfrmListaDlg::NewRecordCommand(const std::function<void()> &onNew, db::Field *target)
{
    if (!onNew)
        return;
    // The shared insert mode starts afresh: not yet started and no window. The column handed back
    // is the list's code column, and there is no target unless one is given.
    TInsertDaListParams &insert = InsertParams();
    insert.Active = true;
    insert.Started = false;
    insert.Window = nullptr;
    insert.Field = ListParams.CodeColumn;   // the archive window hands back this column of its record
    insert.TargetField = target;
    insert.TargetCodeField.clear();
    insert.OnSaved = nullptr;
    if (target) {
        db::Field *codeField = codeFieldOf(*target);
        insert.TargetCodeField = codeField ? codeField->name() : QString();
        // The dataset is held through a QPointer, so one deleted before the record is saved gets
        // no write.
        QPointer<db::DataSet> ds = &target->dataSet();
        const QString fieldName = target->name();
        const QString codeFieldName = insert.TargetCodeField;
        // Only the table and column names are copied into the closure, which is all
        // readDescription needs.
        const TListParameters list = [this] {
            TListParameters l;
            l.TableName = ListParams.TableName;
            l.CodeColumn = ListParams.CodeColumn;
            l.DescColumn = ListParams.DescColumn;
            return l;
        }();
        // The code goes back only into the record that asked, still being edited: never into
        // another record the dataset has moved to meanwhile.
        const int record = ds->recNo();
        insert.OnSaved = [ds, fieldName, codeFieldName, list, record](const QString &code) {
            if (ds && ds->isEditing() && ds->recNo() == record)
                writeBack(ds.data(), fieldName, codeFieldName, list, code);
        };
    }
    // A command that fails, or opens no window to add the record, leaves no mode behind.
    auto endMode = [&insert] {
        insert.Active = false;
        insert.OnSaved = nullptr;
        insert.TargetField = nullptr;
        insert.TargetCodeField.clear();
    };
    try {
        onNew();
    } catch (...) {
        endMode();
        throw;
    }
    // The mode stays only when the command started a window or handed back a value; otherwise it
    // ends here.
    if (insert.Active && !insert.Started && insert.Value.isEmpty())
        endMode();
}

bool TfrmListaDlg::ShowInList()
{
    // The guard deactivates the list if ShowModal throws. On the normal path it is dismissed, and
    // the list is deactivated by hand after OnNew has been saved, because DeactivateList clears
    // it.
    auto deactivate = qScopeGuard([this] { DeactivateList(); });
    ActivateList();
    const int result = ShowModal();
    if (result == Chosen)
        ReadChoice();
    const std::function<void()> onNew = ListParams.OnNew;
    deactivate.dismiss();
    DeactivateList();
    if (result == Chosen)
        return true;
    if (result != NewRecordAsked || !onNew)
        return false;
    // With no target there is no field to write back into. A code handed back at once becomes the
    // chosen code and ends the mode.
    NewRecordCommand(onNew, nullptr);
    TInsertDaListParams &insert = InsertParams();
    if (!insert.Value.isEmpty()) {
        ListParams.ResultCode = insert.Value;
        insert.Value.clear();
        insert.Active = false;
    }
    // True is returned after a new-record request even when no code has come back yet.
    return true;
}

bool TfrmListaDlg::ShowInField(db::Field &field, bool byValue)
{
    auto deactivate = qScopeGuard([this] { DeactivateList(); });
    ActivateList();
    int result;
    if (byValue && qLista_ && qLista_->active() && qLista_->recordCount() == 1)
        result = Chosen;   // the typed text names one record: nothing to ask
    else
        result = ShowModal();
    if (result == Chosen)
        ReadChoice();
    const std::function<void()> onNew = ListParams.OnNew;
    deactivate.dismiss();
    DeactivateList();

    // With a separate code field, the code goes there and the description into the field; without
    // one, the field takes the code itself.
    db::Field *codeField = codeFieldOf(field);
    if (result == Chosen) {
        if (codeField) {
            TdmGenerale::AssignString(*codeField, ListParams.ResultCode);
            TdmGenerale::AssignString(field, ListParams.ResultDesc);
        } else {
            TdmGenerale::AssignString(field, ListParams.ResultCode);
        }
        return true;
    }
    if (result != NewRecordAsked || !onNew)
        return false;
    NewRecordCommand(onNew, &field);
    TInsertDaListParams &insert = InsertParams();
    if (!insert.Value.isEmpty()) {
        // The archive window handed the code back at once: no write-back is left to do.
        const QString code = insert.Value;
        insert.Value.clear();
        insert.TargetField = nullptr;
        insert.TargetCodeField.clear();
        insert.OnSaved = nullptr;
        insert.Active = false;
        TdmGenerale::AssignString(codeField ? *codeField : field, code);
    }
    return true;
}

bool TfrmListaDlg::CheckCodiceDesc(db::Field &field)
{
    // True means the value already matches the table and ListaDB shows no list. An empty value, an
    // empty code, no row, several rows or any error give false.
    const QString text = field.asString();
    if (text.isEmpty())
        return false;
    try {
        QString code;
        db::Field *codeField = codeFieldOf(field);
        if (codeField) {
            code = codeField->asString();
            if (code.isEmpty())
                return false;
        } else {
            // A code field searched by description is accepted without a query.
            if (ListParams.SearchLabel == ListParams.DescColumn)
                return true;
            code = text;
        }
        const std::optional<QString> desc = readDescription(field.dataSet().transaction(), ListParams.TableName,
                                                            ListParams.CodeColumn, ListParams.DescColumn,
                                                            ListParams.Filter, code);
        if (!desc)
            return false;
        // A description must equal the stored one exactly: with "Latte" stored for code 12,
        // "Latte" is accepted and "latte" refused. A code field needs only its single row.
        return !codeField || *desc == text;
    } catch (...) {
        return false;
    }
}

bool TfrmListaDlg::ListaDB(db::Field &field, bool byValue, const QString &filter)
{
    // When called while a list is shown, it accepts without asking.
    if (ListActive)
        return true;
    // A new-record command given for this lookup ends with it, whatever happens.
    auto dropOnNew = qScopeGuard([this] { ListParams.OnNew = nullptr; });
    const db::LookupSpec &settings = field.lookup;
    // A lookup without a code column, a description column or an origin table cannot build a list,
    // so it is reported as badly defined.
    if (settings.CodeColumn.isEmpty() || settings.DescColumn.isEmpty() || tableOf(field.origin).isEmpty()) {
        ui::prompter().info(NotDefinedMessage);
        return false;
    }
    ListParams.CodeColumn = settings.CodeColumn;
    ListParams.DescColumn = settings.DescColumn;
    ListParams.SearchLabel = settings.SearchLabel;
    ListParams.SearchText.clear();
    // Searching by description starts from the field's text. Searching by code starts from the
    // code field's value, or the field's own value when it has no separate code field.
    if (byValue) {
        if (settings.SearchLabel != settings.CodeColumn) {
            ListParams.SearchText = field.asString();
        } else {
            db::Field *codeField = codeFieldOf(field);
            ListParams.SearchText = (codeField ? *codeField : field).asString();
        }
    }
    newQuery(field.dataSet().transaction());
    ListParams.TableName = tableOf(field.origin);
    ListParams.Filter = filter;
    // A value that already matches needs no list, so the query just built is dropped.
    if (byValue && CheckCodiceDesc(field)) {
        DeactivateList();
        return true;
    }
    if (!PreparaQuery()) {
        DeactivateList();
        return false;
    }
    // ShowInField may choose by itself when the typed text leaves exactly one row.
    return ShowInField(field, byValue);
}

bool TfrmListaDlg::CheckLookUpDesc(db::Field &field, const QString &filter, std::function<void()> onNew)
{
    if (LookupRunning)
        return true;   // a write of the running lookup itself
    // A new-record command is taken only when no list is shown, so a list being shown keeps its
    // own.
    if (!ListActive && onNew)
        ListParams.OnNew = std::move(onNew);
    // The new-record command belongs to this lookup alone, shown or not.
    auto dropOnNew = qScopeGuard([this] {
        if (!ListActive)
            ListParams.OnNew = nullptr;
    });
    if (!field.asString().isEmpty()) {
        // The flag is held while the list runs, so the writes of the choice into the field and its
        // code field pass at the check above instead of starting a lookup again.
        LookupRunning = true;
        auto running = qScopeGuard([this] { LookupRunning = false; });
        return ListaDB(field, true, filter);
    }
    // Emptied: a required field refuses before anything changes, so that the name and the code of
    // the record still agree; otherwise the code goes too.
    if (IsRequired(field))
        return false;
    const QString &codeName = field.lookup.CodeField;
    // The code field is cleared only when it is a different field and not already null.
    if (!codeName.isEmpty() && codeName.compare(field.name(), Qt::CaseInsensitive) != 0) {
        if (db::Field *code = field.dataSet().findField(codeName); code && !code->isNull())
            code->clear();
    }
    return true;
}

bool TfrmListaDlg::IsRequired(const db::Field &field)
{
    if (!field.required)
        return false;
    // The warning is shown and the field reported as required.
    ui::prompter().info(QStringLiteral("Attenzione! Questo campo è obbligatorio!"));
    return true;
}

bool TfrmListaDlg::ListSearch(db::Field &field)
{
    if (ListActive)
        return false;
    auto dropOnNew = qScopeGuard([this] { ListParams.OnNew = nullptr; });
    const db::LookupSpec &settings = field.lookup;
    // The table comes from the code field's own origin, not from the field being searched.
    const db::Field *codeField =
        settings.CodeColumn.isEmpty() ? nullptr : field.dataSet().findField(settings.CodeColumn);
    if (settings.CodeColumn.isEmpty() || settings.DescColumn.isEmpty() || !codeField || tableOf(codeField->origin).isEmpty()) {
        ui::prompter().info(NotDefinedMessage);
        return false;
    }
    ListParams.CodeColumn = settings.CodeColumn;
    ListParams.DescColumn = settings.DescColumn;
    ListParams.SearchLabel = settings.SearchLabel;
    ListParams.SearchText.clear();
    ListParams.Filter.clear();
    newQuery(field.dataSet().transaction());
    ListParams.TableName = tableOf(codeField->origin);
    if (!PreparaQuery()) {
        DeactivateList();
        return false;
    }
    if (!ShowInList())
        return false;
    // The chosen code is then looked up in the dataset's code column, and the result of that
    // locate is returned.
    return field.dataSet().locate(settings.CodeColumn, ListParams.ResultCode);
}

bool TfrmListaDlg::ListaArticoli(db::DataSet &dataset, const QString &filter)
{
    if (ListActive)
        return false;
    // The list reads through the data module's ta1 when the module exists, otherwise through the
    // dataset's own transaction.
    newQuery(dmGenerale ? dmGenerale->ta1 : dataset.transaction());
    QStringList sql{QStringLiteral("SELECT a.id codice, a.nome descrizione"), QStringLiteral("  FROM articoli a"),
                    QStringLiteral(" WHERE a.id LIKE :Codice || '%'"),
                    QStringLiteral("   AND UPPER (a.nome) LIKE :Descrizione || '%'")};
    if (!filter.isEmpty())
        sql << QStringLiteral("   AND (") + filter + QLatin1Char(')');
    sql << QStringLiteral(" ORDER BY 1");
    qLista_->SelectSQL = sql;
    SetAllParams(QString());
    btnIndice->setText(ByDescription);
    ListParams.SearchText.clear();
    ListParams.OnNew = nullptr;
    try {
        // A query error is shown and the list dropped.
        qLista_->open();
    } catch (const db::DbError &e) {
        DeactivateList();
        ui::prompter().error(e.text());
        return false;
    }
    if (!ShowInList())
        return false;
    // The dataset is moved to the chosen article by its ID; the result of that locate is returned.
    return dataset.locate(QStringLiteral("ID"), ListParams.ResultCode);
}

bool ListaArticoli(db::DataSet &dataset, const QString &filter) { return ListaDlg().ListaArticoli(dataset, filter); }

bool ListaRicette(db::DataSet &dataset)
{
    // Only articles in categories of type 'R' are listed.
    return ListaArticoli(dataset, QStringLiteral("a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'R')"));
}

bool ListaIngredienti(db::DataSet &dataset, bool onlyFavourites)
{
    // Categories of type 'I' are listed, limited to favourites only when asked, the same rule as
    // the ingredient lookup of the movement rows.
    QString filter = QStringLiteral("a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')");
    if (onlyFavourites)
        filter += QStringLiteral(" AND a.preferito = 1");
    return ListaArticoli(dataset, filter);
}
