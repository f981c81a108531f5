/*
 * Keeps a query's rows in memory and lets fields read and edit them: a DataSet runs its SELECT
 * through a cache of prepared statements, stores each row as a Record (one QVariant per Field, at
 * Field::index_) and moves one current record through the Browse, Edit and Insert states. A Field
 * reads and writes the current record through its dataset; setValue converts the input to the
 * field's type, runs OnValidate and OnChange and recalculates the calculated fields. Post, delete
 * and re-read use the statements that setTable builds, binding parameters from the current record,
 * OLD_ names from the copy saved at edit, explicit params or a master dataset. Views follow
 * through signals, which stay silent while controls are disabled; a detail dataset reopens when
 * its master's linked values change. Navigation and editing need an open dataset: checkActive
 * throws otherwise.
 */
#include "DataSet.h"

#include "Format.h"

#include <QScopeGuard>

namespace db {

namespace {

// Column kinds without a case of their own become Blob fields.
FieldType typeOf(const ColumnInfo &c)
{
    switch (c.kind) {
    case ColumnKind::Integer: return FieldType::Integer;
    case ColumnKind::Decimal: return FieldType::Decimal;
    case ColumnKind::Float: return FieldType::Float;
    case ColumnKind::Text: return FieldType::String;
    case ColumnKind::Date: return FieldType::Date;
    case ColumnKind::Time: return FieldType::Time;
    case ColumnKind::Timestamp: return FieldType::DateTime;
    case ColumnKind::Boolean: return FieldType::Boolean;
    default: return FieldType::Blob;
    }
}

// Both null counts as equal and exactly one null as different. A Decimal on either side makes both
// sides parse as Decimal from their text, so a key read as a Decimal can match the same number
// held as another type; a side that does not parse gives false. Everything else uses QVariant
// equality.
bool sameValue(const QVariant &a, const QVariant &b)
{
    if (a.isNull() != b.isNull())
        return false;
    if (a.isNull())
        return true;
    if (a.userType() == qMetaTypeId<Decimal>() || b.userType() == qMetaTypeId<Decimal>()) {
        auto da = Decimal::parse(a.userType() == qMetaTypeId<Decimal>() ? a.value<Decimal>().toString() : a.toString());
        auto db = Decimal::parse(b.userType() == qMetaTypeId<Decimal>() ? b.value<Decimal>().toString() : b.toString());
        return da && db && *da == *db;
    }
    return a == b;
}

// Normalises a value to the field's type so that records hold one representation per type.
QVariant coerce(const Field &f, const QVariant &v)
{
    // Invalid or null input is stored as null, whatever the field's type.
    if (!v.isValid() || v.isNull())
        return QVariant();
    switch (f.type()) {
    case FieldType::Integer: {
        // A Decimal is rounded to no decimal places before its raw value is divided by the scale,
        // leaving a whole number.
        if (v.userType() == qMetaTypeId<Decimal>())
            return QVariant::fromValue(qlonglong(v.value<Decimal>().round(0).raw() / Decimal::Scale));
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            // Blank text is stored as null rather than as 0.
            if (t.isEmpty())
                return QVariant();
            bool ok = false;
            const qlonglong n = t.toLongLong(&ok);
            // Text that is not a number throws; setValue lets the error out before anything is
            // stored.
            if (!ok)
                throw DbError(QStringLiteral("'%1' non è un valore intero valido").arg(t));
            return n;
        }
        return QVariant::fromValue(v.toLongLong());
    }
    case FieldType::Decimal: {
        if (v.userType() == qMetaTypeId<Decimal>())
            return v;
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
            return QVariant::fromValue(Decimal::fromDouble(v.toDouble()));
        if (v.typeId() == QMetaType::QString) {
            const QString t = v.toString().trimmed();
            if (t.isEmpty())
                return QVariant();
            auto d = Decimal::parse(t);
            if (!d)
                throw DbError(QStringLiteral("'%1' non è un valore numerico valido").arg(t));
            return QVariant::fromValue(*d);
        }
        // Any other type is taken as a whole number: the raw value is that number times the scale.
        return QVariant::fromValue(Decimal::fromRaw(v.toLongLong() * Decimal::Scale));
    }
    case FieldType::Float:
        if (v.userType() == qMetaTypeId<Decimal>())
            return v.value<Decimal>().toDouble();
        return v.toDouble();
    case FieldType::String: {
        if (v.userType() == qMetaTypeId<Decimal>())
            return v.value<Decimal>().toString();
        return v.toString();
    }
    case FieldType::Date: {
        if (v.typeId() == QMetaType::QDate)
            return v;
        if (v.typeId() == QMetaType::QDateTime)
            return v.toDateTime().date();
        // A value that is neither a date nor a datetime is read from its text with parseDate;
        // blank text gives null, and text that does not parse throws. Types with no case here,
        // such as time and timestamp, keep the value as given.
        const QString t = v.toString().trimmed();
        if (t.isEmpty())
            return QVariant();
        const QDate d = parseDate(t);
        if (!d.isValid())
            throw DbError(QStringLiteral("'%1' non è una data valida").arg(t));
        return d;
    }
    case FieldType::Boolean: return v.toBool();
    default: return v;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Field

Field::Field(DataSet *ds, QString name, FieldType type, int index)
    : ds_(ds), name_(std::move(name)), type_(type), index_(index)
{
}

QVariant Field::value() const
{
    // With no current record (dataset closed, or open but empty), every field reads as null.
    if (ds_->current_ < 0 || ds_->records_.empty())
        return QVariant();
    return ds_->currentRecord()[size_t(index_)];
}

// In Edit the value comes from the copy taken when the edit began; a record being inserted had no
// value before, so it gives null; in Browse it is the current value.
QVariant Field::oldValue() const
{
    if (ds_->state_ == DataSetState::Edit)
        return ds_->saved_[size_t(index_)];
    if (ds_->state_ == DataSetState::Insert)
        return QVariant();
    return value();
}

bool Field::isNull() const { return value().isNull(); }

QString Field::asString() const
{
    const QVariant v = value();
    if (v.isNull())
        return QString();
    if (v.userType() == qMetaTypeId<Decimal>())
        return formatPlain(v.value<Decimal>());
    if (v.typeId() == QMetaType::QDate)
        return formatDate(v.toDate());
    return v.toString();
}

// A null value gives 0, through QVariant::toLongLong.
qint64 Field::asInteger() const
{
    const QVariant v = value();
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().round(0).raw() / Decimal::Scale;
    return v.toLongLong();
}

Decimal Field::asDecimal() const
{
    const QVariant v = value();
    if (v.isNull())
        return Decimal();
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    if (v.typeId() == QMetaType::Double)
        return Decimal::fromDouble(v.toDouble());
    // Text that does not parse gives an empty Decimal instead of throwing.
    if (v.typeId() == QMetaType::QString)
        return Decimal::parse(v.toString()).value_or(Decimal());
    return Decimal::fromRaw(v.toLongLong() * Decimal::Scale);
}

double Field::asFloat() const
{
    const QVariant v = value();
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>().toDouble();
    return v.toDouble();
}

QDate Field::asDate() const
{
    const QVariant v = value();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return v.toDate();
}

bool Field::asBoolean() const { return value().toBool(); }

// Stores the value with no conversion, checks, events or recalculation; it does nothing without a
// current record.
void Field::setRaw(const QVariant &v)
{
    if (ds_->current_ < 0)
        return;
    ds_->currentRecord()[size_t(index_)] = v;
}

void Field::setValue(const QVariant &input)
{
    // Calculated fields written during OnCalcFields skip the edit-state and read-only checks.
    // Every other write needs the dataset in Edit or Insert.
    if (!(calculated && ds_->inCalc_)) {
        if (!ds_->isEditing())
            throw DbError(QStringLiteral("Il dataset %1 non è in modifica").arg(ds_->name_));
        if (readOnly)
            throw DbError(QStringLiteral("Il campo %1 non può essere modificato").arg(name_));
    }
    QVariant v = coerce(*this, input);
    // Text longer than the column is cut to fit: with size 5, "ABCDEFG" is stored as "ABCDE".
    if (type_ == FieldType::String && size > 0 && v.toString().size() > size)
        v = v.toString().left(size);
    const QVariant old = value();
    setRaw(v);
    // Writes made inside OnCalcFields stop here, so they cause no validation, no modified flag and
    // no new calculation.
    if (ds_->inCalc_)
        return;
    if (OnValidate) {
        try {
            OnValidate(*this);
        } catch (...) {
            // A validation that throws puts the previous value back and tells the views before it
            // passes the error on. The record then looks as it did before the call.
            setRaw(old);
            ds_->emitRecordChanged(ds_->current_);
            throw;
        }
    }
    // The modified flag is what checkBrowse looks at to choose between post and cancel when the
    // dataset leaves the record.
    ds_->modified_ = true;
    if (OnChange)
        OnChange(*this);
    ds_->recalcCurrent();
    ds_->emitRecordChanged(ds_->current_);
}

// Empty text becomes null for every type, string fields included; otherwise a string field would
// store "".
void Field::setAsString(const QString &text) { setValue(text.isEmpty() ? QVariant() : QVariant(text)); }

namespace {
// Gives the number to format: Decimals as they are, doubles through fromDouble, any other type as
// a whole number times the scale.
Decimal decimalOf(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return Decimal::fromDouble(v.toDouble());
    return Decimal::fromRaw(v.toLongLong() * Decimal::Scale);
}
} // namespace

QString Field::displayTextOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    switch (type_) {
    case FieldType::Decimal:
    case FieldType::Float:
    case FieldType::Integer:
        // Numbers of all three types use displayFormat when one is set; without it an Integer
        // prints as a plain number and the others through formatPlain.
        if (!displayFormat.isEmpty())
            return formatNumber(decimalOf(v), displayFormat);
        return type_ == FieldType::Integer ? QString::number(v.toLongLong()) : formatPlain(decimalOf(v));
    case FieldType::Date: return formatDate(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    default: return v.toString();
    }
}

QString Field::editTextOf(const QVariant &v) const
{
    if (v.isNull())
        return QString();
    switch (type_) {
    case FieldType::Decimal:
    case FieldType::Float:
        // Only Decimal and Float fields use editFormat; an Integer is always edited as a plain
        // number.
        return editFormat.isEmpty() ? formatPlain(decimalOf(v)) : formatNumber(decimalOf(v), editFormat);
    case FieldType::Integer: return QString::number(v.toLongLong());
    case FieldType::Date: return formatDate(v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate());
    default: return v.toString();
    }
}

// ---------------------------------------------------------------------------------------------
// DataSet: construction, statements, fields

DataSet::DataSet(Transaction &tr, const QString &name, QObject *parent) : QObject(parent), name_(name), tr_(&tr)
{
    setObjectName(name);
}

DataSet::~DataSet()
{
    // The field list only ever holds fields that are also in declared_. The first loop deletes
    // those, the second deletes the declared fields that never got a column, so each field is
    // deleted once.
    QObject::disconnect(masterConn_);
    for (Field *f : fieldList_)
        delete f;
    for (Field *f : declared_)
        if (std::find(fieldList_.begin(), fieldList_.end(), f) == fieldList_.end())
            delete f;
}

bool DataSet::setSelectLine(int i, const QString &line)
{
    // Pads SelectSQL with empty lines until line i exists.
    while (SelectSQL.size() <= i)
        SelectSQL << QString();
    if (SelectSQL[i] == line)
        return false;
    SelectSQL[i] = line;
    // A closed dataset keeps the new line for its next open and returns false; an open one is
    // reopened at once and returns true.
    if (!active())
        return false;
    close();
    open();
    return true;
}

// With table T and key ID, DeleteSQL becomes "DELETE FROM T WHERE ID = :OLD_ID" and RefreshSQL
// becomes "SELECT * FROM T WHERE ID = :ID".
void DataSet::setTable(const QString &table, const QStringList &keyFields, const QStringList &readOnlyColumns)
{
    tableName_ = table;
    tableKeys_ = keyFields;
    tableReadOnly_ = readOnlyColumns;
    QStringList where, whereNew;
    for (const QString &k : keyFields) {
        where << QStringLiteral("%1 = :OLD_%1").arg(k);
        whereNew << QStringLiteral("%1 = :%1").arg(k);
    }
    DeleteSQL = QStringList{QStringLiteral("DELETE FROM %1").arg(table),
                            QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))};
    RefreshSQL = QStringList{QStringLiteral("SELECT * FROM %1").arg(table),
                             QStringLiteral(" WHERE ") + whereNew.join(QStringLiteral(" AND "))};
    // The insert and update statements need the columns: they are written at open.
    InsertSQL.clear();
    // Clearing both makes buildTableStatements write them at the next open, once the columns are
    // known.
    ModifySQL.clear();
}

void DataSet::buildTableStatements()
{
    // Runs only for a dataset with a table, and only when one of the two statements is missing, so
    // statements built once survive later reopens.
    if (tableName_.isEmpty() || (!InsertSQL.isEmpty() && !ModifySQL.isEmpty()))
        return;
    QStringList cols;
    for (Field *f : fieldList_) {
        if (f->calculated || tableReadOnly_.contains(f->name(), Qt::CaseInsensitive))
            continue;
        // Skips columns that come from another table of a join. Also skipped are calculated fields
        // and the columns named read-only in setTable.
        if (!f->origin.isEmpty() && f->origin.section(QLatin1Char('.'), 0, 0).compare(tableName_, Qt::CaseInsensitive) != 0)
            continue;
        cols << f->name();
    }
    QStringList values, sets, where;
    for (const QString &c : cols) {
        values << QLatin1Char(':') + c;
        sets << QStringLiteral("%1 = :%1").arg(c);
    }
    for (const QString &k : tableKeys_)
        where << QStringLiteral("%1 = :OLD_%1").arg(k);
    // The UPDATE finds its row through the OLD_ key values, so an edit that changes a key still
    // updates the original row.
    InsertSQL = QStringList{QStringLiteral("INSERT INTO %1 (%2)").arg(tableName_, cols.join(QStringLiteral(", "))),
                            QStringLiteral(" VALUES (%1)").arg(values.join(QStringLiteral(", ")))};
    ModifySQL = QStringList{QStringLiteral("UPDATE %1 SET %2").arg(tableName_, sets.join(QStringLiteral(", "))),
                            QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND "))};
}

Statement &DataSet::prepared(const QString &sql)
{
    // Statements prepared on an older generation of the attachment are all dropped before use.
    if (preparedGeneration_ != tr_->attachment().generation()) {
        prepared_.clear();
        preparedGeneration_ = tr_->attachment().generation();
    }
    auto it = prepared_.find(sql);
    if (it == prepared_.end()) {
        if (prepared_.size() > 16) // a filter typed letter by letter must not pile up statements
            prepared_.clear();
        // Statements are cached by their exact SQL text, so each variant of a statement is
        // prepared once.
        it = prepared_.emplace(sql, std::make_unique<Statement>(*tr_, sql)).first;
    }
    return *it->second;
}

DataSet::Record &DataSet::currentRecord() { return records_[size_t(current_)]; }
const DataSet::Record &DataSet::currentRecord() const { return records_[size_t(current_)]; }

Field &DataSet::declareField(const QString &name, FieldType type)
{
    // Names match without regard to case, and an existing field is returned again. A new field is
    // stored in upper case with index -1 until an open gives it a column.
    for (Field *f : declared_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return *f;
    auto *f = new Field(this, name.toUpper(), type, -1);
    declared_.push_back(f);
    return *f;
}

Field &DataSet::addCalculatedField(const QString &name, FieldType type, int size)
{
    Field &f = declareField(name, type);
    // buildFields places calculated fields after every column of the result.
    f.calculated = true;
    f.size = size;
    return f;
}

Field *DataSet::findField(const QString &name) const
{
    for (Field *f : fieldList_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0)
            return f;
    // A declared field with no column in the current result (index -1) is not found.
    for (Field *f : declared_)
        if (f->name().compare(name, Qt::CaseInsensitive) == 0 && f->index_ >= 0)
            return f;
    return nullptr;
}

Field &DataSet::fieldByName(const QString &name) const
{
    Field *f = findField(name);
    if (!f)
        throw DbError(QStringLiteral("%1: campo '%2' non trovato").arg(name_, name));
    return *f;
}

void DataSet::buildFields(const std::vector<ColumnInfo> &cols)
{
    // Every open rebuilds the list: old indexes are reset first, so fields missing from the new
    // result drop out.
    for (Field *f : declared_)
        f->index_ = -1;
    fieldList_.clear();
    for (const ColumnInfo &c : cols) {
        // The field name is the column alias if there is one, otherwise the column name, in upper
        // case.
        const QString n = (c.alias.isEmpty() ? c.name : c.alias).toUpper();
        bool dup = false;
        for (Field *f : fieldList_)
            dup = dup || f->name() == n;
        // A repeated name keeps only its first column. With columns A, B, A and a calculated C,
        // the indexes are A=0, B=1, C=2.
        if (dup)
            continue;
        Field *f = nullptr;
        // A declared non-calculated field of the same name is reused, so the settings and handlers
        // given before opening survive.
        for (Field *d : declared_)
            if (d->name() == n && !d->calculated)
                f = d;
        const FieldType t = typeOf(c);
        if (!f) {
            f = new Field(this, n, t, -1);
            declared_.push_back(f);
            // Only new fields take required from the column; a declared field keeps the value it
            // was given.
            f->required = !c.nullable;
        }
        // Type, size, scale and origin are taken from the column again at every open.
        f->type_ = t;
        if (t == FieldType::String)
            f->size = c.length;
        if (t == FieldType::Decimal)
            f->scale = c.scale;
        if (!c.relation.isEmpty() && !c.name.isEmpty())
            f->origin = c.relation.trimmed() + QLatin1Char('.') + c.name.trimmed();
        f->index_ = int(fieldList_.size());
        fieldList_.push_back(f);
    }
    for (Field *d : declared_) {
        if (d->calculated) {
            d->index_ = int(fieldList_.size());
            fieldList_.push_back(d);
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Opening and reading

void DataSet::bindParams(Statement &st, const Record &rec, const Record *old) const
{
    const QStringList &names = st.paramNames();
    for (int i = 0; i < names.size(); ++i) {
        // Each parameter is resolved in this order: an OLD_ name from the old record, then a field
        // of the same name in rec, then params_, then the mapped master field. A parameter found
        // nowhere is bound as null.
        const QString n = names[i].toUpper();
        auto fieldValue = [&](const QString &fname, const Record &r, bool &found) -> QVariant {
            for (Field *f : fieldList_) {
                if (f->name() == fname) {
                    found = true;
                    return r[size_t(f->index_)];
                }
            }
            found = false;
            return QVariant();
        };
        bool found = false;
        QVariant v;
        // On an update :OLD_ID takes ID from the saved copy and :ID from the edited record.
        if (n.startsWith(QLatin1String("OLD_")) && old) {
            v = fieldValue(n.mid(4), *old, found);
        }
        if (!found && !rec.empty())
            v = fieldValue(n, rec, found);
        if (!found) {
            if (params_.contains(n)) {
                v = params_.value(n);
            } else if (master_) {
                for (const auto &mp : masterParams_) {
                    // A master that is closed or empty leaves the parameter null.
                    if (mp.first.compare(n, Qt::CaseInsensitive) == 0 && master_->active() && !master_->isEmpty())
                        v = master_->fieldByName(mp.second).value();
                }
            }
        }
        st.setParam(i, v);
    }
}

void DataSet::readInto(Record &rec, ResultSet &rs, const std::vector<int> &map)
{
    // Columns marked -1 in the map are not read; those slots and every calculated field start as
    // null.
    rec.assign(fieldList_.size(), QVariant());
    for (size_t c = 0; c < map.size(); ++c)
        if (map[c] >= 0)
            rec[size_t(map[c])] = rs.value(int(c));
}

void DataSet::open()
{
    if (active())
        return;
    if (BeforeOpen)
        BeforeOpen(*this);
    Statement &st = prepared(SelectSQL.join(QLatin1Char('\n')));
    // The empty record means the SELECT takes its parameters only from params_ and the master.
    bindParams(st, {}, nullptr);
    masterValues_.clear();
    // Keeps the master values used for this open, so masterChanged can tell whether a later master
    // change matters.
    for (const auto &mp : masterParams_) {
        QVariant v;
        if (master_ && master_->active() && !master_->isEmpty())
            if (Field *f = master_->findField(mp.second))
                v = f->value();
        masterValues_[QStringLiteral("\x01") + mp.first.toUpper()] = v;
    }
    auto rs = st.open();
    buildFields(rs->columns());
    buildTableStatements();
    std::vector<int> map;
    for (const ColumnInfo &c : rs->columns()) {
        const QString n = (c.alias.isEmpty() ? c.name : c.alias).toUpper();
        Field *f = nullptr;
        for (Field *x : fieldList_)
            if (x->name() == n && !x->calculated)
                f = x;
        // A column is read only when its position equals its field's index; a repeated column
        // fails this test and is left out.
        map.push_back(f && int(map.size()) == f->index_ ? f->index_ : -1);
    }
    records_.clear();
    while (rs->next()) {
        records_.emplace_back();
        readInto(records_.back(), *rs, map);
    }
    rs->close();
    ++openCount_;
    openedSql_ = SelectSQL.join(QLatin1Char('\n'));
    state_ = DataSetState::Browse;
    modified_ = false;
    // calculated fields of every record
    if (OnCalcFields) {
        // OnCalcFields runs once for each record, with each one made current in turn; the first
        // record is made current again afterwards.
        for (size_t i = 0; i < records_.size(); ++i) {
            current_ = int(i);
            recalcCurrent();
        }
    }
    // An open that returns no rows leaves no current record and sets eof.
    current_ = records_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = records_.empty();
    if (!controlsDisabled()) {
        emit contentReset();
        emit stateChanged(state_);
    }
    if (AfterOpen)
        AfterOpen(*this);
    if (AfterScroll)
        AfterScroll(*this);
    if (!controlsDisabled())
        emit currentChanged(current_);
}

void DataSet::close()
{
    if (!active())
        return;
    if (BeforeClose)
        BeforeClose(*this);
    // A pending edit or insert is thrown away, not posted.
    records_.clear();
    saved_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    state_ = DataSetState::Inactive;
    if (!controlsDisabled()) {
        emit contentReset();
        emit stateChanged(state_);
    }
    if (AfterClose)
        AfterClose(*this);
}

void DataSet::refresh()
{
    if (!active())
        return;
    // A dataset with no current record comes back with none.
    const int pos = current_;
    // The record to come back to is the one with the same key: rows inserted, deleted or re-sorted
    // meanwhile move it to another number. Without a key (or without a current record) the number is
    // all there is.
    QVariantList key;
    if (current_ >= 0) {
        for (const QString &k : tableKeys_) {
            const Field *f = findField(k);
            // If any key field is missing or null, the key is dropped and only the position is
            // used.
            if (!f || f->isNull()) {
                key.clear();
                break;
            }
            key << f->value();
        }
    }
    // Views and details see one change, at the end, not the intermediate empty and first states.
    disableControls();
    // The guard enables controls again even if open throws.
    auto resume = qScopeGuard([this] { enableControls(); });
    close();
    open();
    if (records_.empty() || pos < 0)
        return;
    int at = key.isEmpty() ? -1 : indexOfKey(key);
    if (at < 0) // gone: its neighbour, the record that now holds its place
        at = std::min(pos, int(records_.size()) - 1);
    setRecNo(at);
}

// Scans the rows in order and returns the first row whose key columns, in tableKeys_ order, all
// match; -1 when no row matches or a key field is missing.
int DataSet::indexOfKey(const QVariantList &key) const
{
    std::vector<int> columns;
    for (const QString &k : tableKeys_) {
        const Field *f = findField(k);
        if (!f)
            return -1;
        columns.push_back(f->index_);
    }
    for (int i = 0; i < int(records_.size()); ++i) {
        bool match = true;
        for (size_t c = 0; c < columns.size() && match; ++c)
            match = sameValue(records_[size_t(i)][size_t(columns[c])], key[int(c)]);
        if (match)
            return i;
    }
    return -1;
}

void DataSet::enableControls()
{
    // Disabling nests. Only the enable that brings the count back to zero emits the three signals,
    // so views catch up once; an enable at zero does nothing.
    if (disabled_ > 0 && --disabled_ == 0) {
        emit contentReset();
        emit stateChanged(state_);
        emit currentChanged(current_);
    }
}

void DataSet::checkActive() const
{
    if (!active())
        throw DbError(QStringLiteral("Operazione non consentita: il dataset %1 è chiuso").arg(name_));
}

void DataSet::checkBrowse()
{
    if (!isEditing())
        return;
    // The record is posted when a field was changed and cancelled otherwise. A post that throws
    // stops the move that called this.
    if (modified_)
        post();
    else
        cancel();
}

void DataSet::recalcCurrent()
{
    if (!OnCalcFields || current_ < 0)
        return;
    inCalc_ = true;
    auto guard = qScopeGuard([this] { inCalc_ = false; });
    // Calculated fields are cleared before each calculation, so values left from an earlier run do
    // not remain.
    for (Field *f : fieldList_)
        if (f->calculated)
            currentRecord()[size_t(f->index_)] = QVariant();
    // inCalc_ lets OnCalcFields write its fields without an edit state; the guard resets it even
    // when the handler throws.
    OnCalcFields(*this);
}

void DataSet::recalcFields()
{
    // Skipped while a calculation is running, so a handler that calls this does not start the loop
    // again.
    if (!OnCalcFields || records_.empty() || inCalc_)
        return;
    const int keep = current_;
    {
        // The current record is put back even when a calculation throws.
        auto back = qScopeGuard([this, keep] { current_ = keep; });
        for (size_t i = 0; i < records_.size(); ++i) {
            current_ = int(i);
            recalcCurrent();
        }
    }
    for (size_t i = 0; i < records_.size(); ++i)
        emitRecordChanged(int(i));
}

void DataSet::emitRecordChanged(int i)
{
    if (!controlsDisabled() && i >= 0)
        emit recordChanged(i);
}

void DataSet::setState(DataSetState s)
{
    if (state_ == s)
        return;
    state_ = s;
    if (!controlsDisabled())
        emit stateChanged(s);
}

// ---------------------------------------------------------------------------------------------
// Navigation

int DataSet::recordCount() const { return int(records_.size()); }

void DataSet::scrollTo(int i, bool force)
{
    checkActive();
    if (records_.empty())
        return;
    // The index is clamped: with 10 rows, 15 becomes 9.
    i = std::clamp(i, 0, int(records_.size()) - 1);
    // Going to the record that is already current does nothing, unless force is set or an edit is
    // pending.
    if (i == current_ && !force && !isEditing())
        return;
    checkBrowse();
    // checkBrowse may cancel an insert and remove its row, so the row count is checked and the
    // index clamped again.
    if (records_.empty())
        return;
    i = std::clamp(i, 0, int(records_.size()) - 1);
    if (BeforeScroll)
        BeforeScroll(*this);
    current_ = i;
    if (!controlsDisabled())
        emit currentChanged(current_);
    if (AfterScroll)
        AfterScroll(*this);
}

void DataSet::setRecNo(int i)
{
    scrollTo(i);
    // bof and eof come from the position alone, so a single row sets both.
    bof_ = current_ <= 0;
    eof_ = current_ >= int(records_.size()) - 1;
}

void DataSet::first()
{
    scrollTo(0);
    bof_ = true;
    eof_ = records_.empty();
}

void DataSet::last()
{
    scrollTo(int(records_.size()) - 1);
    eof_ = true;
    bof_ = records_.empty();
}

void DataSet::next()
{
    checkActive();
    // At the last record the dataset does not move, but a pending edit is still posted or
    // cancelled before eof is set.
    if (current_ >= int(records_.size()) - 1) {
        checkBrowse();
        eof_ = true;
        return;
    }
    scrollTo(current_ + 1);
    bof_ = false;
    eof_ = false;
}

void DataSet::prior()
{
    checkActive();
    if (current_ <= 0) {
        checkBrowse();
        bof_ = true;
        return;
    }
    scrollTo(current_ - 1);
    bof_ = false;
    eof_ = false;
}

void DataSet::moveBy(int n)
{
    // Stops early at eof or bof, so n larger than the rows left is harmless.
    if (n > 0)
        while (n-- > 0 && !eof())
            next();
    else
        while (n++ < 0 && !bof())
            prior();
}

// Strings match on text, by prefix when partialKey is set ("AB" finds "ABC"); null values never
// match. Other types convert the value to the field's type and compare with sameValue; a value
// that does not convert finds nothing. The first match becomes current through setRecNo, which may
// post or cancel an edit.
bool DataSet::locate(const QString &fieldName, const QVariant &value, bool caseInsensitive, bool partialKey)
{
    checkActive();
    Field &f = fieldByName(fieldName);
    const size_t idx = size_t(f.index_);
    const QString text = value.toString();
    for (size_t i = 0; i < records_.size(); ++i) {
        const QVariant &v = records_[i][idx];
        bool match;
        if (f.type() == FieldType::String) {
            const QString s = v.toString();
            const auto cs = caseInsensitive ? Qt::CaseInsensitive : Qt::CaseSensitive;
            match = !v.isNull() && (partialKey ? s.startsWith(text, cs) : s.compare(text, cs) == 0);
        } else {
            QVariant want;
            try {
                want = coerce(f, value);
            } catch (const DbError &) {
                return false;
            }
            match = sameValue(v, want);
        }
        if (match) {
            setRecNo(int(i));
            return true;
        }
    }
    return false;
}

QVariant DataSet::valueAt(int record, int fieldIndex) const
{
    // Positions out of range give null instead of failing.
    if (record < 0 || record >= int(records_.size()) || fieldIndex < 0 || fieldIndex >= int(fieldList_.size()))
        return QVariant();
    return records_[size_t(record)][size_t(fieldIndex)];
}

// ---------------------------------------------------------------------------------------------
// Editing

void DataSet::doInsert(int at)
{
    checkActive();
    // BeforeInsert runs before a pending edit is posted or cancelled, so a handler that throws
    // leaves that edit alone.
    if (BeforeInsert)
        BeforeInsert(*this);
    checkBrowse();
    at = std::clamp(at, 0, int(records_.size()));
    if (!controlsDisabled())
        emit recordAboutToBeInserted(at);
    // The new row starts with one null value per field, calculated ones included.
    records_.insert(records_.begin() + at, Record(fieldList_.size()));
    current_ = at;
    insertedAt_ = at;
    saved_.clear();
    state_ = DataSetState::Insert;
    if (!controlsDisabled()) {
        emit recordInserted(at);
        emit stateChanged(state_);
        emit currentChanged(current_);
    }
    try {
        if (OnNewRecord)
            OnNewRecord(*this);
    } catch (...) {
        // A refused new record (no key, for instance) abandons the insertion.
        if (!controlsDisabled())
            emit recordAboutToBeRemoved(at);
        records_.erase(records_.begin() + at);
        current_ = records_.empty() ? -1 : std::min(at, int(records_.size()) - 1);
        state_ = DataSetState::Browse;
        modified_ = false;
        if (!controlsDisabled()) {
            emit recordRemoved(at);
            emit stateChanged(state_);
            emit currentChanged(current_);
        }
        throw;
    }
    // Defaults set by OnNewRecord do not count as changes, so leaving an untouched new record
    // cancels it instead of posting it.
    modified_ = false;
    recalcCurrent();
    if (AfterInsert)
        AfterInsert(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// Adds at the end of the rows; a closed dataset still throws in doInsert's checkActive.
void DataSet::append() { doInsert(active() ? int(records_.size()) : 0); }

// Inserts before the current record, or at the top when there is none.
void DataSet::insert() { doInsert(current_ < 0 ? 0 : current_); }

void DataSet::edit()
{
    checkActive();
    if (isEditing())
        return;
    // Editing an empty dataset starts a new record instead.
    if (records_.empty()) {
        append();
        return;
    }
    // The edit starts from what is stored now, not from what was read: a post writes back every
    // column, and one changed elsewhere meanwhile must not get its old value again.
    if (!refreshRecord())
        throw DbError(RecordGoneMessage);
    if (BeforeEdit)
        BeforeEdit(*this);
    saved_ = currentRecord();
    modified_ = false;
    setState(DataSetState::Edit);
    if (AfterEdit)
        AfterEdit(*this);
}

void DataSet::post()
{
    checkActive();
    if (!isEditing())
        return;
    // Lets editors push text not yet written to their fields. A handler may cancel the edit, hence
    // the second check.
    emit updateRecord();
    if (!isEditing())
        return;
    if (BeforePost)
        BeforePost(*this);
    const bool inserting = state_ == DataSetState::Insert;
    const QStringList &sql = inserting ? InsertSQL : ModifySQL;
    if (sql.isEmpty())
        throw DbError(QStringLiteral("Il dataset %1 non può essere modificato").arg(name_));
    if (!inserting && !RefreshSQL.isEmpty()) {
        // Changed elsewhere since the edit began (another window, another desktop): take the stored
        // values where this edit changed nothing, and let the user look before anything is written.
        Record stored = saved_;
        if (!readStored(stored))
            throw DbError(RecordGoneMessage);
        bool changedElsewhere = false;
        Record &rec = currentRecord();
        for (Field *f : fieldList_) {
            const size_t i = size_t(f->index_);
            // A field counts as changed elsewhere when the stored value differs both from the
            // saved copy and from the value being posted.
            if (f->calculated || i >= stored.size() || stored[i] == saved_[i] || stored[i] == rec[i])
                continue;
            changedElsewhere = true;
            // Example: saved 10, stored now 12. If the user left 10, the field takes 12; if the
            // user typed 11, it keeps 11. Either way this post stops once with the message.
            if (rec[i] == saved_[i])
                rec[i] = stored[i];
        }
        if (changedElsewhere) {
            // The stored values become the new saved copy, so the next post compares against them
            // and goes through unless the record changes again.
            saved_ = stored;
            recalcCurrent();
            emitRecordChanged(current_);
            throw DbError(ChangedElsewhereMessage);
        }
    }
    {
        Statement &st = prepared(sql.join(QLatin1Char('\n')));
        // Key parameters of an update come through OLD_ names from the saved copy; an insert has
        // no old record.
        bindParams(st, currentRecord(), inserting ? nullptr : &saved_);
        st.execute();
    }
    // Re-reads the row so that values the database set itself appear in the record.
    if (!RefreshSQL.isEmpty())
        refreshRecord();
    saved_.clear();
    modified_ = false;
    insertedAt_ = -1;
    setState(DataSetState::Browse);
    recalcCurrent();
    emitRecordChanged(current_);
    if (AfterPost)
        AfterPost(*this);
}

// Fills rec, a copy, from RefreshSQL and leaves the current record untouched; columns are matched
// to fields by name. False when the row no longer exists.
bool DataSet::readStored(Record &rec)
{
    Statement &st = prepared(RefreshSQL.join(QLatin1Char('\n')));
    bindParams(st, currentRecord(), state_ == DataSetState::Edit ? &saved_ : nullptr);
    auto rs = st.open();
    if (!rs->next()) {
        rs->close();
        return false;
    }
    const auto &cols = rs->columns();
    for (size_t c = 0; c < cols.size(); ++c) {
        const QString n = (cols[c].alias.isEmpty() ? cols[c].name : cols[c].alias).toUpper();
        for (Field *f : fieldList_)
            if (!f->calculated && f->name() == n && size_t(f->index_) < rec.size())
                rec[size_t(f->index_)] = rs->value(int(c));
    }
    rs->close();
    return true;
}

bool DataSet::refreshRecord()
{
    // With no current record or no RefreshSQL there is nothing to check, and the record counts as
    // present.
    if (current_ < 0 || RefreshSQL.isEmpty())
        return true;
    Statement &st = prepared(RefreshSQL.join(QLatin1Char('\n')));
    bindParams(st, currentRecord(), state_ == DataSetState::Edit ? &saved_ : nullptr);
    auto rs = st.open();
    if (!rs->next()) {
        rs->close();
        return false;
    }
    Record &rec = currentRecord();
    const auto &cols = rs->columns();
    for (size_t c = 0; c < cols.size(); ++c) {
        const QString n = (cols[c].alias.isEmpty() ? cols[c].name : cols[c].alias).toUpper();
        for (Field *f : fieldList_)
            if (!f->calculated && f->name() == n)
                rec[size_t(f->index_)] = rs->value(int(c));
    }
    rs->close();
    recalcCurrent();
    emitRecordChanged(current_);
    return true;
}

void DataSet::cancel()
{
    if (!isEditing())
        return;
    if (BeforeCancel)
        BeforeCancel(*this);
    // Cancelling an insert removes its row; the current record becomes the one now at that
    // position, or the last row.
    if (state_ == DataSetState::Insert) {
        const int at = current_;
        if (!controlsDisabled())
            emit recordAboutToBeRemoved(at);
        records_.erase(records_.begin() + at);
        current_ = records_.empty() ? -1 : std::min(at, int(records_.size()) - 1);
        if (!controlsDisabled())
            emit recordRemoved(at);
    } else {
        // Cancelling an edit puts back the values saved when the edit began.
        currentRecord() = saved_;
        emitRecordChanged(current_);
    }
    saved_.clear();
    modified_ = false;
    insertedAt_ = -1;
    setState(DataSetState::Browse);
    if (!controlsDisabled())
        emit currentChanged(current_);
    if (AfterCancel)
        AfterCancel(*this);
}

void DataSet::remove()
{
    checkActive();
    // Deleting a record that is being inserted only cancels it; nothing reaches the database.
    if (state_ == DataSetState::Insert) {
        cancel();
        return;
    }
    if (records_.empty())
        throw DbError(QStringLiteral("Impossibile eseguire l'operazione su un archivio vuoto"));
    if (BeforeDelete)
        BeforeDelete(*this);
    // A pending edit is undone first, so the DELETE uses the values the record had before the
    // edit.
    if (state_ == DataSetState::Edit) {
        currentRecord() = saved_;
        saved_.clear();
        setState(DataSetState::Browse);
    }
    if (DeleteSQL.isEmpty())
        throw DbError(QStringLiteral("Il dataset %1 non può essere modificato").arg(name_));
    {
        Statement &st = prepared(DeleteSQL.join(QLatin1Char('\n')));
        // The record serves as its own old record, so :OLD_ key names take its current values.
        bindParams(st, currentRecord(), &currentRecord());
        st.execute();
    }
    const int at = current_;
    if (!controlsDisabled())
        emit recordAboutToBeRemoved(at);
    records_.erase(records_.begin() + at);
    // The current record becomes the next row, or the previous one when the last row was deleted:
    // deleting row 2 of 3 leaves row 1 current.
    current_ = records_.empty() ? -1 : std::min(at, int(records_.size()) - 1);
    eof_ = records_.empty();
    if (!controlsDisabled()) {
        emit recordRemoved(at);
        emit currentChanged(current_);
    }
    if (AfterDelete)
        AfterDelete(*this);
    if (AfterScroll)
        AfterScroll(*this);
}

// ---------------------------------------------------------------------------------------------
// Master-detail

void DataSet::setMaster(DataSet *master, const QList<QPair<QString, QString>> &paramToMasterField)
{
    // All connections from the previous master to this dataset are dropped before new ones are
    // made.
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    masterParams_ = paramToMasterField;
    if (master_) {
        masterConn_ = connect(master_, &DataSet::currentChanged, this, [this](int) { masterChanged(); });
        connect(master_, &DataSet::contentReset, this, [this] { masterChanged(); });
        // Changes to a master record are ignored while the master is being edited; they count once
        // it is back in Browse.
        connect(master_, &DataSet::recordChanged, this, [this](int) {
            if (master_ && !master_->isEditing())
                masterChanged();
        });
    }
}

void DataSet::masterChanged()
{
    // Does nothing while this dataset or its master is closed.
    if (!active() || !master_ || !master_->active())
        return;
    // Re-read only when the master's values for the parameters changed.
    bool changed = false;
    for (const auto &mp : masterParams_) {
        QVariant v;
        if (master_->active() && !master_->isEmpty())
            if (Field *f = master_->findField(mp.second))
                v = f->value();
        const QString key = QStringLiteral("\x01") + mp.first.toUpper();
        // A key that has not been stored yet counts as changed.
        if (!sameValue(masterValues_.value(key), v) || !masterValues_.contains(key)) {
            masterValues_[key] = v;
            changed = true;
        }
    }
    if (!changed)
        return;
    // A pending edit in the detail is posted or cancelled before the detail is reopened.
    if (isEditing())
        checkBrowse();
    close();
    open();
}

} // namespace db
