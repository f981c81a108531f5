/*
 * Wraps the Firebird object interface in Qt-facing classes for connections, transactions, prepared
 * statements and cursors, and converts values between QVariant and the engine's binary message
 * buffers. An Attachment owns one connection and keeps a list of the Transactions built on it, so
 * that closing it can roll them back first. A Statement is prepared within a Transaction and holds
 * an input and an output Message; a ResultSet opened from it fetches rows into the statement's
 * output buffer. Every engine call runs inside guarded(), so callers only ever see DbError.
 */
#include "Firebird.h"

#include <firebird/Interface.h>

#include "Format.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTime>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#ifdef Q_OS_UNIX
#include <unistd.h>
#endif

using namespace Firebird;

namespace db {

// ---------------------------------------------------------------------------------------------
// Process-wide engine objects and status handling

namespace {

IMaster *master()
{
    // Function-local statics are initialized once, on first use, so every caller shares one master
    // and one dispatcher.
    static IMaster *m = fb_get_master_interface();
    return m;
}

IUtil *util() { return master()->getUtilInterface(); }

IProvider *provider()
{
    static IProvider *p = master()->getDispatcher();
    return p;
}

// A status wrapper that lives for one call and is disposed with it.
class Status {
public:
    // raw_ is declared before wrapper_, so it is already set when the wrapper is built around it.
    Status() : raw_(master()->getStatus()), wrapper_(raw_) {}
    ~Status() { raw_->dispose(); }
    // Overloading unary & lets call sites write &st to pass the throwing wrapper, which turns any
    // failed status into an FbException.
    ThrowStatusWrapper *operator&() { return &wrapper_; }

private:
    IStatus *raw_;
    ThrowStatusWrapper wrapper_;
};

// Collects the numeric codes from the status vector and pairs them with the engine's formatted
// message text.
DbError toDbError(const FbException &e)
{
    IStatus *st = e.getStatus();
    QList<qint64> codes;
    const intptr_t *v = st->getErrors();
    // The vector is a run of tag/value groups ended by isc_arg_end; each tag decides how many
    // values follow it.
    while (v && *v != isc_arg_end) {
        const intptr_t arg = *v++;
        switch (arg) {
        case isc_arg_gds:
            codes << qint64(*v++);
            break;
        case isc_arg_cstring:
            // A counted string carries two values, its length and its pointer, and both are
            // skipped.
            v += 2;
            break;
        default:
            // Every other argument kind carries exactly one value.
            ++v;
            break;
        }
    }
    char buf[4096];
    // formatStatus writes at most sizeof buf bytes, so a longer message is cut at the buffer's
    // end.
    util()->formatStatus(buf, sizeof buf, st);
    return DbError(codes, QString::fromUtf8(buf).trimmed());
}

// Runs f, turning a Firebird exception into a DbError.
template <class F> auto guarded(F &&f) -> decltype(f())
{
    try {
        return f();
    } catch (const FbException &e) {
        throw toDbError(e);
    }
}

void releaseQuietly(IReferenceCounted *p)
{
    if (p)
        p->release();
}

} // namespace

namespace engine {
// Asks the dispatcher to shut the engine down with no timeout; any failure is swallowed, so this
// can run during application exit.
void shutdown()
{
    try {
        Status st;
        provider()->shutdown(&st, 0, fb_shutrsn_app_stopped);
    } catch (...) {
    }
}

// Sets FIREBIRD_LOCK to a per-user folder, but only when the variable is still unset and the
// folder could be created. For example, with no runtime location and uid 1000, the folder becomes
// the temp path plus "/brivola-1000/firebird".
void useUserLockFolder()
{
#ifdef Q_OS_UNIX
    if (!qEnvironmentVariableIsEmpty("FIREBIRD_LOCK"))
        return;
    // The user's runtime folder (only the user can enter it), else the user's own under the
    // temporary folder.
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QDir::tempPath() + QStringLiteral("/brivola-") + QString::number(getuid());
    const QString folder = base + QStringLiteral("/firebird");
    if (QDir().mkpath(folder))
        qputenv("FIREBIRD_LOCK", QFile::encodeName(folder));
#endif
}
} // namespace engine

// ---------------------------------------------------------------------------------------------
// DbError

DbError::DbError(QList<qint64> codes, QString text)
    : codes_(std::move(codes)), text_(std::move(text)), utf8_(text_.toUtf8())
{
}

bool DbError::isLockConflict() const
{
    // True when any one of the three conflict codes is present; with the nowait transactions
    // started below, such conflicts fail at once instead of blocking.
    return hasCode(LockConflict) || hasCode(Deadlock) || hasCode(UpdateConflict);
}

// ---------------------------------------------------------------------------------------------
// Attachment

struct Attachment::Impl {
    // The connection handle; null means closed.
    IAttachment *att = nullptr;
    // Raw pointers that each Transaction adds in its constructor and removes in its destructor, so
    // the attachment must outlive its transactions.
    std::vector<Transaction *> transactions;
};

struct Transaction::Impl {
    // The engine transaction; null means not started or already ended.
    ITransaction *tr = nullptr;
};

Attachment::Attachment() : impl_(std::make_unique<Impl>()) {}

Attachment::~Attachment()
{
    // A destructor must not throw, so close failures are dropped here.
    try {
        close();
    } catch (...) {
    }
}

namespace {
// The database path or connection string is handed to the engine as UTF-8.
std::string dbName(const QString &database) { return database.toUtf8().toStdString(); }
} // namespace

// Opens or creates: the same connection parameters, plus the new database's settings on create.
void Attachment::connect(const QString &database, const ConnectParams &params, bool createFile)
{
    // Any earlier connection is closed first, so one Attachment object never holds two
    // connections.
    close();
    guarded([&] {
        Status st;
        IXpbBuilder *dpb = util()->getXpbBuilder(&st, IXpbBuilder::DPB, nullptr, 0);
        // The builder is disposed on both the error path and the normal path, so a failure in any
        // insert or in the attach/create call still frees it.
        try {
            dpb->insertString(&st, isc_dpb_user_name, params.user.toUtf8().constData());
            if (!params.password.isEmpty())
                dpb->insertString(&st, isc_dpb_password, params.password.toUtf8().constData());
            if (!params.charset.isEmpty())
                dpb->insertString(&st, isc_dpb_lc_ctype, params.charset.toUtf8().constData());
            // Dialect, default character set and page size are new-database settings and are sent
            // only when creating.
            if (createFile) {
                dpb->insertInt(&st, isc_dpb_sql_dialect, 3);
                dpb->insertString(&st, isc_dpb_set_db_charset, "WIN1252");
                dpb->insertInt(&st, isc_dpb_page_size, 16384);
            }
            const std::string name = dbName(database);
            impl_->att = createFile
                             ? provider()->createDatabase(&st, name.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st))
                             : provider()->attachDatabase(&st, name.c_str(), dpb->getBufferLength(&st), dpb->getBuffer(&st));
        } catch (...) {
            dpb->dispose();
            throw;
        }
        dpb->dispose();
    });
    // Reached only when the lambda did not throw, so the name and generation change only after a
    // successful connect.
    database_ = database;
    // The counter goes up on each successful open or create, which lets holders of older state see
    // that the connection was replaced.
    ++generation_;
}

void Attachment::open(const QString &database, const ConnectParams &params) { connect(database, params, false); }

void Attachment::create(const QString &database, const ConnectParams &params) { connect(database, params, true); }

void Attachment::close()
{
    if (!impl_->att)
        return;
    // A connection with active transactions cannot be detached: they end with it, rolled back.
    for (Transaction *t : impl_->transactions) {
        if (t->isActive()) {
            try {
                t->rollback();
            } catch (const DbError &) {
                t->detachHandle();
            }
        }
    }
    IAttachment *att = impl_->att;
    // The handle is cleared before detach, so isOpen() is false afterwards even when the detach
    // fails.
    impl_->att = nullptr;
    try {
        Status st;
        att->detach(&st);
    } catch (const FbException &) {
        // The connection is gone (server down, file removed): drop our reference only.
        releaseQuietly(att);
    }
}

bool Attachment::isOpen() const { return impl_->att != nullptr; }

// Runs one SQL text in dialect 3 with no parameters and no output, starting the transaction if
// needed.
void Attachment::executeImmediate(Transaction &tr, const QString &sql)
{
    if (!impl_->att)
        throw DbError(QStringLiteral("Database non connesso"));
    tr.ensureStarted();
    const QByteArray text = sql.toUtf8();
    guarded([&] {
        Status st;
        impl_->att->execute(&st, tr.impl()->tr, text.size(), text.constData(), 3, nullptr, nullptr, nullptr,
                            nullptr);
    });
}

// ---------------------------------------------------------------------------------------------
// Transaction

Transaction::Transaction(Attachment &att) : att_(att), impl_(std::make_unique<Impl>())
{
    // Registration lets Attachment::close find this transaction and roll it back.
    att_.impl()->transactions.push_back(this);
}

Transaction::~Transaction()
{
    // An unfinished transaction is rolled back on destruction; if that fails, the handle is
    // released without ending it on the server.
    if (impl_->tr) {
        try {
            rollback();
        } catch (...) {
            detachHandle();
        }
    }
    auto &v = att_.impl()->transactions;
    // Unregisters, so the attachment never reaches a destroyed transaction.
    v.erase(std::remove(v.begin(), v.end(), this), v.end());
}

// Does nothing if already started; otherwise it needs an open attachment.
void Transaction::start()
{
    if (impl_->tr)
        return;
    if (!att_.isOpen())
        throw DbError(QStringLiteral("Database non connesso"));
    guarded([&] {
        Status st;
        IXpbBuilder *tpb = util()->getXpbBuilder(&st, IXpbBuilder::TPB, nullptr, 0);
        // Read-write, read committed with record versions, and nowait, so a conflicting lock is
        // reported at once as an error instead of making the call wait.
        tpb->insertTag(&st, isc_tpb_write);
        tpb->insertTag(&st, isc_tpb_read_committed);
        tpb->insertTag(&st, isc_tpb_rec_version);
        tpb->insertTag(&st, isc_tpb_nowait);
        try {
            impl_->tr = att_.impl()->att->startTransaction(&st, tpb->getBufferLength(&st), tpb->getBuffer(&st));
        } catch (...) {
            tpb->dispose();
            throw;
        }
        tpb->dispose();
    });
}

bool Transaction::isActive() const { return impl_->tr != nullptr; }

void Transaction::commit()
{
    if (!impl_->tr)
        return;
    guarded([&] {
        Status st;
        impl_->tr->commit(&st);
    });
    // If commit throws, this line is skipped and the handle stays set, so the caller can still
    // roll back.
    impl_->tr = nullptr; // a successful commit ends the interface
}

// Commits while keeping the same transaction handle open, so isActive() stays true afterwards.
void Transaction::commitRetaining()
{
    if (!impl_->tr)
        return;
    guarded([&] {
        Status st;
        impl_->tr->commitRetaining(&st);
    });
}

void Transaction::rollback()
{
    if (!impl_->tr)
        return;
    guarded([&] {
        Status st;
        impl_->tr->rollback(&st);
    });
    // As with commit, the handle is cleared only after a rollback that succeeded.
    impl_->tr = nullptr;
}

// Undoes the work done so far while keeping the transaction handle open.
void Transaction::rollbackRetaining()
{
    if (!impl_->tr)
        return;
    guarded([&] {
        Status st;
        impl_->tr->rollbackRetaining(&st);
    });
}

// Drops the local reference without committing or rolling back on the server; used only when
// ending the transaction normally has failed.
void Transaction::detachHandle()
{
    releaseQuietly(impl_->tr);
    impl_->tr = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Message buffers: reading and writing values of the described types

namespace {

// One engine message: its metadata, a raw buffer laid out as that metadata says, one Slot per
// field and, for output only, column descriptions. describe() must run before any buffer access.
struct Message {
    IMessageMetadata *meta = nullptr;
    std::vector<unsigned char> buffer;
    std::vector<ColumnInfo> columns;
    struct Slot {
        // Cached per-field layout: type code, byte offsets of the value and of its null indicator,
        // byte length, engine scale (negative for decimals) and character set.
        unsigned type, offset, nullOffset, length;
        int scale;
        unsigned charset;
    };
    std::vector<Slot> vars;

    // Releases the metadata reference that describe() took over.
    ~Message() { releaseQuietly(meta); }

    void describe(IMessageMetadata *m, bool withNames)
    {
        meta = m;
        Status st;
        const unsigned n = meta->getCount(&st);
        // The buffer is zero-filled to the full message length, so every value and null indicator
        // starts out at zero.
        buffer.assign(meta->getMessageLength(&st), 0);
        vars.resize(n);
        if (withNames)
            columns.resize(n);
        for (unsigned i = 0; i < n; ++i) {
            Slot &s = vars[i];
            // Clearing the low bit merges the nullable and non-nullable forms of each type code,
            // so the switch statements below need only one case per type.
            s.type = meta->getType(&st, i) & ~1u;
            s.offset = meta->getOffset(&st, i);
            s.nullOffset = meta->getNullOffset(&st, i);
            s.length = meta->getLength(&st, i);
            s.scale = meta->getScale(&st, i);
            s.charset = meta->getCharSet(&st, i);
            if (!withNames)
                continue;
            ColumnInfo &c = columns[i];
            c.name = QString::fromUtf8(meta->getField(&st, i));
            c.alias = QString::fromUtf8(meta->getAlias(&st, i));
            c.relation = QString::fromUtf8(meta->getRelation(&st, i));
            c.nullable = meta->isNullable(&st, i);
            c.sqlType = s.type;
            // The engine gives decimal scales as negative numbers; the column stores the digit
            // count, e.g. engine scale -2 becomes 2.
            c.scale = -s.scale;
            switch (s.type) {
            case SQL_SHORT:
            case SQL_LONG:
            case SQL_INT64:
                // A negative scale marks an exact decimal stored as a scaled integer, e.g.
                // NUMERIC(9,2).
                c.kind = s.scale < 0 ? ColumnKind::Decimal : ColumnKind::Integer;
                c.length = s.length;
                break;
            case SQL_FLOAT:
            case SQL_DOUBLE:
            case SQL_D_FLOAT:
                c.kind = ColumnKind::Float;
                break;
            case SQL_TEXT:
            case SQL_VARYING: {
                c.kind = ColumnKind::Text;
                // lengths are in bytes; UTF8 takes up to 4 bytes per character
                const unsigned bpc = (s.charset & 0xFF) == 4 ? 4 : 1;
                // For example, a UTF8 column 40 bytes long gives 40 / 4 = 10 characters, while any
                // other charset keeps 1 byte per character.
                c.length = int(s.length / bpc);
                break;
            }
            case SQL_TYPE_DATE: c.kind = ColumnKind::Date; break;
            case SQL_TYPE_TIME: c.kind = ColumnKind::Time; break;
            case SQL_TIMESTAMP: c.kind = ColumnKind::Timestamp; break;
            case SQL_BLOB: c.kind = ColumnKind::Blob; break;
            case SQL_BOOLEAN: c.kind = ColumnKind::Boolean; break;
            default: c.kind = ColumnKind::Other; break;
            }
        }
    }

    // The null indicator is a short: any nonzero value means NULL, and setNull writes -1 for NULL
    // and 0 otherwise.
    bool isNull(unsigned i) const { return *reinterpret_cast<const short *>(&buffer[vars[i].nullOffset]) != 0; }
    void setNull(unsigned i, bool null) { *reinterpret_cast<short *>(&buffer[vars[i].nullOffset]) = null ? -1 : 0; }
    unsigned char *data(unsigned i) { return &buffer[vars[i].offset]; }
    const unsigned char *data(unsigned i) const { return &buffer[vars[i].offset]; }
};

// Reads the blob in segments of up to 16 KiB and joins them. The loop stops at the first result
// that is neither a full nor a partial segment, and the bytes are decoded as UTF-8 text.
QString readBlob(IAttachment *att, ITransaction *tr, ISC_QUAD id)
{
    Status st;
    IBlob *blob = att->openBlob(&st, tr, &id, 0, nullptr);
    QByteArray bytes;
    char chunk[16384];
    for (;;) {
        unsigned got = 0;
        const int rc = blob->getSegment(&st, sizeof chunk, chunk, &got);
        if (rc == IStatus::RESULT_OK || rc == IStatus::RESULT_SEGMENT) {
            bytes.append(chunk, int(got));
            continue;
        }
        break;
    }
    blob->close(&st);
    return QString::fromUtf8(bytes);
}

// Turns field i of the message into a QVariant: NULL becomes an invalid variant, and decimals keep
// their scale.
QVariant readValue(const Message &m, unsigned i, IAttachment *att, ITransaction *tr)
{
    if (m.isNull(i))
        return QVariant();
    const auto &s = m.vars[i];
    const unsigned char *p = m.data(i);
    auto integer = [&](int64_t v) -> QVariant {
        // A negative scale makes the stored integer a Decimal, e.g. 1234 at scale -2; at scale 0
        // the value stays a plain integer.
        if (s.scale < 0)
            return QVariant::fromValue(Decimal::fromScaled(v, s.scale));
        return QVariant::fromValue(qlonglong(v));
    };
    switch (s.type) {
    case SQL_SHORT: return integer(*reinterpret_cast<const int16_t *>(p));
    case SQL_LONG: return integer(*reinterpret_cast<const int32_t *>(p));
    case SQL_INT64: return integer(*reinterpret_cast<const int64_t *>(p));
    case SQL_FLOAT: return double(*reinterpret_cast<const float *>(p));
    case SQL_DOUBLE:
    case SQL_D_FLOAT: return *reinterpret_cast<const double *>(p);
    case SQL_VARYING: {
        // A VARCHAR value starts with a 2-byte byte count, and its text begins right after it.
        const uint16_t len = *reinterpret_cast<const uint16_t *>(p);
        return QString::fromUtf8(reinterpret_cast<const char *>(p + 2), len);
    }
    case SQL_TEXT: {
        // Fixed-width text comes padded with blanks (to the byte width of the column).
        int len = int(s.length);
        // The trailing blanks are stripped, e.g. "ab   " in a CHAR(5) column reads as "ab".
        while (len > 0 && p[len - 1] == ' ')
            --len;
        return QString::fromUtf8(reinterpret_cast<const char *>(p), len);
    }
    case SQL_TYPE_DATE: {
        unsigned y, mo, d;
        util()->decodeDate(*reinterpret_cast<const ISC_DATE *>(p), &y, &mo, &d);
        return QDate(int(y), int(mo), int(d));
    }
    case SQL_TYPE_TIME: {
        unsigned h, mi, sec, frac;
        util()->decodeTime(*reinterpret_cast<const ISC_TIME *>(p), &h, &mi, &sec, &frac);
        // The engine's fraction counts ten-thousandths of a second, so dividing by 10 gives
        // milliseconds, e.g. 12345 becomes 1234 ms.
        return QTime(int(h), int(mi), int(sec), int(frac / 10));
    }
    case SQL_TIMESTAMP: {
        const auto *ts = reinterpret_cast<const ISC_TIMESTAMP *>(p);
        unsigned y, mo, d, h, mi, sec, frac;
        util()->decodeDate(ts->timestamp_date, &y, &mo, &d);
        util()->decodeTime(ts->timestamp_time, &h, &mi, &sec, &frac);
        return QDateTime(QDate(int(y), int(mo), int(d)), QTime(int(h), int(mi), int(sec), int(frac / 10)));
    }
    case SQL_BOOLEAN: return bool(*p);
    case SQL_BLOB: return readBlob(att, tr, *reinterpret_cast<const ISC_QUAD *>(p));
    default: return QVariant();
    }
}

// Converts any numeric, boolean or textual variant to a Decimal. Integers and bools are multiplied
// by Decimal::Scale to form the raw value, doubles go through fromDouble, and anything else is
// parsed as text, which throws when parsing fails.
Decimal toDecimal(const QVariant &v)
{
    if (v.canConvert<Decimal>() && v.userType() == qMetaTypeId<Decimal>())
        return v.value<Decimal>();
    switch (v.typeId()) {
    case QMetaType::Int:
    case QMetaType::LongLong:
    case QMetaType::UInt:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::Bool: return Decimal::fromRaw(v.toLongLong() * Decimal::Scale);
    case QMetaType::Double:
    case QMetaType::Float: return Decimal::fromDouble(v.toDouble());
    default: {
        auto d = Decimal::parse(v.toString());
        if (!d)
            throw DbError(QStringLiteral("Valore numerico non valido: %1").arg(v.toString()));
        return *d;
    }
    }
}

// Accepts a QDate, the date part of a QDateTime, or trimmed text in one of three formats tried in
// order; the first valid one wins, and anything else throws.
QDate toDate(const QVariant &v)
{
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().date();
    const QString t = v.toString().trimmed();
    for (const char *fmt : {"yyyy-MM-dd", "dd.MM.yyyy", "dd/MM/yyyy"}) {
        const QDate d = QDate::fromString(t, QLatin1String(fmt));
        if (d.isValid())
            return d;
    }
    throw DbError(QStringLiteral("Data non valida: %1").arg(t));
}

// The value of a parameter as the user would read it in a message: decimals with a comma.
QString valueText(const QVariant &v)
{
    if (v.userType() == qMetaTypeId<Decimal>())
        return formatPlain(v.value<Decimal>());
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return QString::number(v.toDouble(), 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
    return v.toString();
}

// A value that does not fit the parameter: the message names the parameter (the column a dataset
// binds, or the position of an unnamed one) and the value, so that the user knows what to correct.
[[noreturn]] void outOfRange(const QString &name, const QVariant &v)
{
    throw DbError(QStringLiteral("Valore fuori intervallo per %1: %2").arg(name, valueText(v)));
}

// Writes v into field i of the message. An invalid or null variant sets NULL; otherwise it clears
// the indicator and encodes v in the field's own type, throwing a DbError naming name if v does
// not fit.
void writeValue(Message &m, unsigned i, const QVariant &v, const QString &name)
{
    if (!v.isValid() || v.isNull()) {
        m.setNull(i, true);
        return;
    }
    m.setNull(i, false);
    const auto &s = m.vars[i];
    unsigned char *p = m.data(i);
    auto scaled = [&]() -> int64_t {
        // A plain integer variant going to a scale-0 column is used as it is; decimals, doubles
        // and strings go through Decimal so that the scale is applied.
        if (s.scale == 0 && v.userType() != qMetaTypeId<Decimal>() && v.typeId() != QMetaType::Double &&
            v.typeId() != QMetaType::QString)
            return v.toLongLong();
        // A floating value beyond what a decimal holds would otherwise become 0.
        if ((v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float) &&
            !(std::abs(v.toDouble()) < double(INT64_MAX / Decimal::Scale)))
            outOfRange(name, v);
        try {
            // An overflow while scaling becomes the same out-of-range error shown to the user.
            return toDecimal(v).toScaled(s.scale);
        } catch (const std::overflow_error &) {
            outOfRange(name, v);
        }
    };
    switch (s.type) {
    case SQL_SHORT: {
        const int64_t x = scaled();
        // The range check happens before narrowing, e.g. 40000 into a SMALLINT is rejected instead
        // of wrapping around.
        if (x < INT16_MIN || x > INT16_MAX)
            outOfRange(name, v);
        *reinterpret_cast<int16_t *>(p) = int16_t(x);
        break;
    }
    case SQL_LONG: {
        const int64_t x = scaled();
        if (x < INT32_MIN || x > INT32_MAX)
            outOfRange(name, v);
        *reinterpret_cast<int32_t *>(p) = int32_t(x);
        break;
    }
    // The 64-bit column takes the scaled value with no further range check.
    case SQL_INT64: *reinterpret_cast<int64_t *>(p) = scaled(); break;
    case SQL_FLOAT: *reinterpret_cast<float *>(p) = float(toDecimal(v).toDouble()); break;
    case SQL_DOUBLE:
    case SQL_D_FLOAT:
        *reinterpret_cast<double *>(p) =
            v.typeId() == QMetaType::Double ? v.toDouble() : toDecimal(v).toDouble();
        break;
    case SQL_VARYING:
    case SQL_TEXT: {
        QString text;
        // Decimals use their own text form and dates are written as yyyy-MM-dd; anything else uses
        // QVariant's string conversion.
        if (v.userType() == qMetaTypeId<Decimal>())
            text = v.value<Decimal>().toString();
        else if (v.typeId() == QMetaType::QDate)
            text = v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
        else
            text = v.toString();
        QByteArray bytes = text.toUtf8();
        // The limit is the field's byte length, so multi-byte UTF-8 text can overflow even when
        // its character count fits.
        if (unsigned(bytes.size()) > s.length)
            throw DbError({335544321}, QStringLiteral("arithmetic exception, numeric overflow, or string truncation\n"
                                                      "-string right truncation\n"
                                                      "-%1: %2").arg(name, text));
        if (s.type == SQL_VARYING) {
            *reinterpret_cast<uint16_t *>(p) = uint16_t(bytes.size());
            std::memcpy(p + 2, bytes.constData(), size_t(bytes.size()));
        } else {
            // CHAR fields are filled with blanks first, e.g. "ab" in a 5-byte field becomes "ab
            // ".
            std::memset(p, ' ', s.length);
            std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        }
        break;
    }
    case SQL_TYPE_DATE: {
        const QDate d = toDate(v);
        *reinterpret_cast<ISC_DATE *>(p) = util()->encodeDate(unsigned(d.year()), unsigned(d.month()), unsigned(d.day()));
        break;
    }
    case SQL_TIMESTAMP: {
        // A value that is not a QDateTime is read as a date at midnight.
        const QDateTime dt = v.typeId() == QMetaType::QDateTime ? v.toDateTime() : QDateTime(toDate(v), QTime(0, 0));
        auto *ts = reinterpret_cast<ISC_TIMESTAMP *>(p);
        ts->timestamp_date = util()->encodeDate(unsigned(dt.date().year()), unsigned(dt.date().month()),
                                                unsigned(dt.date().day()));
        const QTime t = dt.time();
        ts->timestamp_time = util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()),
                                                unsigned(t.msec() * 10));
        break;
    }
    case SQL_TYPE_TIME: {
        const QTime t = v.toTime();
        *reinterpret_cast<ISC_TIME *>(p) =
            util()->encodeTime(unsigned(t.hour()), unsigned(t.minute()), unsigned(t.second()), unsigned(t.msec() * 10));
        break;
    }
    case SQL_BOOLEAN: *p = v.toBool() ? 1 : 0; break;
    default: throw DbError(QStringLiteral("Tipo di parametro non gestito"));
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Statement and result set

struct Statement::Impl {
    // The transaction the statement was prepared in; it is used again for every execute and open.
    Transaction &tr;
    IStatement *stmt = nullptr;
    // in holds the parameter values between executions, and out receives the single row of
    // execute() or the current row of an open cursor.
    Message in, out;
    unsigned type = 0;
    int affected = 0;
    // True only when the last execute() left a row in out, which gates value().
    bool executedWithOutput = false;
    explicit Impl(Transaction &t) : tr(t) {}
    ~Impl()
    {
        // The statement is freed on the server; if that fails, only the local reference is
        // released.
        if (stmt) {
            try {
                Status st;
                stmt->free(&st);
            } catch (const FbException &) {
                stmt->release();
            }
        }
    }
};

struct ResultSet::Impl {
    IResultSet *rs = nullptr;
    // Because every ResultSet shares this buffer, the statement must outlive its result sets, and
    // each fetch overwrites the same bytes.
    Message *out = nullptr; // owned by the statement
    IAttachment *att = nullptr;
    ITransaction *tr = nullptr;
    // True only after next() returned a row, which gates value().
    bool fetched = false;
    ~Impl()
    {
        // If closing the cursor fails, only the local reference is released.
        if (rs) {
            try {
                Status st;
                rs->close(&st);
            } catch (const FbException &) {
                rs->release();
            }
        }
    }
};

Statement::Statement(Transaction &tr, const QString &sql, bool parseParams)
    : impl_(std::make_unique<Impl>(tr)), sql_(sql)
{
    // With parseParams set, named markers become positional ? and their names are kept in
    // paramNames_ in order.
    const QString text = parseParams ? parseNamedParams(sql, &paramNames_) : sql;
    if (!tr.attachment().isOpen())
        throw DbError(QStringLiteral("Database non connesso"));
    tr.ensureStarted();
    const QByteArray utf8 = text.toUtf8();
    guarded([&] {
        Status st;
        // Prepared in dialect 3 with the metadata prefetched, so the describe calls below need no
        // extra round trips.
        impl_->stmt = tr.attachment().impl()->att->prepare(&st, tr.impl()->tr, utf8.size(), utf8.constData(), 3,
                                                          IStatement::PREPARE_PREFETCH_METADATA);
        impl_->type = impl_->stmt->getType(&st);
        impl_->in.describe(impl_->stmt->getInputMetadata(&st), false);
        impl_->out.describe(impl_->stmt->getOutputMetadata(&st), true);
    });
    // Every parameter starts out NULL, so any parameter left unset is sent as NULL.
    for (unsigned i = 0; i < impl_->in.vars.size(); ++i)
        impl_->in.setNull(i, true);
    // The name list is padded to the parameter count, so that a positional ? without a name still
    // has an entry.
    while (paramNames_.size() < int(impl_->in.vars.size()))
        paramNames_ << QString();
}

Statement::~Statement() = default;

int Statement::paramCount() const { return int(impl_->in.vars.size()); }

void Statement::setParam(int index, const QVariant &value)
{
    if (index < 0 || index >= paramCount())
        throw DbError(QStringLiteral("Parametro %1 inesistente").arg(index));
    // Error messages use the parameter's name when it has one; otherwise the 1-based position,
    // e.g. index 0 becomes "il parametro 1".
    const QString name = index < paramNames_.size() && !paramNames_[index].isEmpty()
                             ? paramNames_[index]
                             : QStringLiteral("il parametro %1").arg(index + 1);
    writeValue(impl_->in, unsigned(index), value, name);
}

// Sets every parameter whose name matches, ignoring case, so :id and :ID used twice are both
// filled; returns false if none matched.
bool Statement::setParam(const QString &name, const QVariant &value)
{
    bool found = false;
    for (int i = 0; i < paramNames_.size(); ++i) {
        if (paramNames_[i].compare(name, Qt::CaseInsensitive) == 0) {
            setParam(i, value);
            found = true;
        }
    }
    return found;
}

// Sets every parameter back to NULL, as after construction.
void Statement::clearParams()
{
    for (unsigned i = 0; i < impl_->in.vars.size(); ++i)
        impl_->in.setNull(i, true);
}

const std::vector<ColumnInfo> &Statement::columns() const { return impl_->out.columns; }

void Statement::execute()
{
    Transaction &tr = impl_->tr;
    tr.ensureStarted();
    guarded([&] {
        Status st;
        const bool hasOut = !impl_->out.vars.empty();
        // A select with output columns opens a cursor, reads one row into out and closes it again;
        // executedWithOutput is set only if a row came back.
        if (impl_->type == isc_info_sql_stmt_select && hasOut) {
            // A select run without a cursor: fetch the first row only.
            IResultSet *rs = impl_->stmt->openCursor(&st, tr.impl()->tr, impl_->in.meta, impl_->in.buffer.data(),
                                                     impl_->out.meta, 0);
            const int rc = rs->fetchNext(&st, impl_->out.buffer.data());
            rs->close(&st);
            impl_->executedWithOutput = rc == IStatus::RESULT_OK;
            impl_->affected = 0;
            return;
        }
        // Other statements run directly; those with output fields fill out in the same call.
        impl_->stmt->execute(&st, tr.impl()->tr, impl_->in.meta, impl_->in.buffer.data(),
                             hasOut ? impl_->out.meta : nullptr, hasOut ? impl_->out.buffer.data() : nullptr);
        impl_->executedWithOutput = hasOut;
        impl_->affected = int(impl_->stmt->getAffectedRecords(&st));
    });
}

QVariant Statement::value(int i) const
{
    // Gives an invalid variant when there is no output row or i is out of range.
    if (!impl_->executedWithOutput || i < 0 || i >= int(impl_->out.vars.size()))
        return QVariant();
    return guarded(
        [&] { return readValue(impl_->out, unsigned(i), impl_->tr.attachment().impl()->att, impl_->tr.impl()->tr); });
}

int Statement::affectedRows() const { return impl_->affected; }

// Opens a cursor with the current parameter values; the ResultSet keeps the raw attachment and
// transaction handles for reading blobs.
std::unique_ptr<ResultSet> Statement::open()
{
    Transaction &tr = impl_->tr;
    tr.ensureStarted();
    auto rsImpl = std::make_unique<ResultSet::Impl>();
    guarded([&] {
        Status st;
        rsImpl->rs = impl_->stmt->openCursor(&st, tr.impl()->tr, impl_->in.meta, impl_->in.buffer.data(),
                                             impl_->out.meta, 0);
    });
    rsImpl->out = &impl_->out;
    rsImpl->att = tr.attachment().impl()->att;
    rsImpl->tr = tr.impl()->tr;
    return std::make_unique<ResultSet>(std::move(rsImpl));
}

ResultSet::ResultSet(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
ResultSet::~ResultSet() = default;

bool ResultSet::next()
{
    // After close(), next() just returns false.
    if (!impl_->rs)
        return false;
    return guarded([&] {
        Status st;
        const int rc = impl_->rs->fetchNext(&st, impl_->out->buffer.data());
        impl_->fetched = rc == IStatus::RESULT_OK;
        return impl_->fetched;
    });
}

QVariant ResultSet::value(int i) const
{
    if (!impl_->fetched || i < 0 || i >= int(impl_->out->vars.size()))
        return QVariant();
    return guarded([&] { return readValue(*impl_->out, unsigned(i), impl_->att, impl_->tr); });
}

int ResultSet::columnCount() const { return int(impl_->out->vars.size()); }
const std::vector<ColumnInfo> &ResultSet::columns() const { return impl_->out->columns; }

void ResultSet::close()
{
    if (!impl_->rs)
        return;
    IResultSet *rs = impl_->rs;
    // The state is cleared before the close call, so the result set counts as closed even if
    // closing throws.
    impl_->rs = nullptr;
    impl_->fetched = false;
    guarded([&] {
        Status st;
        rs->close(&st);
    });
}

// ---------------------------------------------------------------------------------------------
// Helpers

QVariant selectValue(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Statement s(tr, sql, false);
    for (int i = 0; i < params.size(); ++i)
        s.setParam(i, params[i]);
    auto rs = s.open();
    return rs->next() ? rs->value(0) : QVariant();
}

// Runs one statement with positional parameters and returns the affected-row count, which
// execute() sets to 0 for a select.
int exec(Transaction &tr, const QString &sql, const QVariantList &params)
{
    Statement s(tr, sql, false);
    for (int i = 0; i < params.size(); ++i)
        s.setParam(i, params[i]);
    s.execute();
    return s.affectedRows();
}

// Replaces each :name with ? and records the names in order, with an empty name for each bare ?.
// For example, "a = :a and b = ?" becomes "a = ? and b = ?" with names ["a", ""].
QString parseNamedParams(const QString &sql, QStringList *names)
{
    QString out;
    out.reserve(sql.size());
    names->clear();
    const int n = sql.size();
    for (int i = 0; i < n;) {
        const QChar c = sql[i];
        // Quoted text is copied whole, so a colon inside it is not taken as a parameter.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"')) { // quoted text or identifier
            int j = i + 1;
            while (j < n) {
                if (sql[j] == c) {
                    // A doubled quote is an escaped quote and does not end the text.
                    if (j + 1 < n && sql[j + 1] == c) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            out += sql.mid(i, j - i + 1);
            // An unterminated quote leaves j at n, so the rest is copied and i passes the end,
            // which ends the loop.
            i = j + 1;
        } else if (c == QLatin1Char('-') && i + 1 < n && sql[i + 1] == QLatin1Char('-')) {
            int j = sql.indexOf(QLatin1Char('\n'), i);
            if (j < 0)
                j = n;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char('/') && i + 1 < n && sql[i + 1] == QLatin1Char('*')) {
            int j = sql.indexOf(QStringLiteral("*/"), i + 2);
            // An unclosed block comment runs to the end of the text.
            j = j < 0 ? n : j + 2;
            out += sql.mid(i, j - i);
            i = j;
        } else if (c == QLatin1Char(':') && i + 1 < n && (sql[i + 1].isLetter() || sql[i + 1] == QLatin1Char('_'))) {
            int j = i + 1;
            while (j < n && (sql[j].isLetterOrNumber() || sql[j] == QLatin1Char('_') || sql[j] == QLatin1Char('$')))
                ++j;
            names->append(sql.mid(i + 1, j - i - 1));
            out += QLatin1Char('?');
            i = j;
        } else if (c == QLatin1Char('?')) {
            names->append(QString());
            out += c;
            ++i;
        } else {
            out += c;
            ++i;
        }
    }
    return out;
}

// Doubles each apostrophe and wraps the result in apostrophes, e.g. it's becomes 'it''s'.
QString quoted(const QString &text)
{
    QString t = text;
    t.replace(QLatin1Char('\''), QStringLiteral("''"));
    return QLatin1Char('\'') + t + QLatin1Char('\'');
}

} // namespace db
