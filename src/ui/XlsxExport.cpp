#include "XlsxExport.h"

#include "db/DataSet.h"
#include "Prompter.h"

#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QCursor>
#include <QGuiApplication>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>
#include <xlsxwriter.h>

namespace ui {

namespace {

// The spreadsheet's default column width, in characters.
constexpr double DefaultColumnWidth = 8.43;
constexpr double MaxColumnWidth = 100;
constexpr int MaxCellText = 32767;

bool isNumeric(db::FieldType t)
{
    return t == db::FieldType::Integer || t == db::FieldType::Decimal || t == db::FieldType::Float;
}

// The width a field asks for: its display width, or for text its size, else a number's usual ten.
int displayWidthOf(const db::Field &f)
{
    if (f.displayWidth > 0)
        return f.displayWidth;
    if (f.type() == db::FieldType::String)
        return f.size;
    return 10;
}

double numberOf(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return 0;
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toDouble();
    return v.toDouble();
}

// Owns the workbook until it is closed; a workbook abandoned on an error is closed (and its
// half-written temporary file removed by the caller).
struct Workbook {
    lxw_workbook *wb = nullptr;
    ~Workbook()
    {
        if (wb)
            workbook_close(wb);
    }
};

QString fillSheet(const db::DataSet &ds, lxw_workbook *wb)
{
    lxw_worksheet *ws = workbook_add_worksheet(wb, nullptr);
    if (!ws)
        return QStringLiteral("impossibile creare il foglio");

    const std::vector<db::Field *> &fields = ds.fields();
    lxw_format *textFormat = workbook_add_format(wb);
    format_set_num_format(textFormat, "@");
    lxw_format *dateFormat = workbook_add_format(wb);
    format_set_num_format(dateFormat, "dd/mm/yyyy");

    std::vector<lxw_format *> formats(fields.size(), nullptr);
    for (size_t c = 0; c < fields.size(); ++c) {
        const db::Field &f = *fields[c];
        const auto col = lxw_col_t(c);
        if (lxw_error e = worksheet_write_string(ws, 0, col, f.name().toUtf8().constData(), nullptr))
            return QString::fromUtf8(lxw_strerror(e));
        const double width = qMin<double>(displayWidthOf(f), MaxColumnWidth);
        if (width > DefaultColumnWidth)
            worksheet_set_column(ws, col, col, width, nullptr);
        if (isNumeric(f.type())) {
            if (!f.displayFormat.isEmpty()) {
                formats[c] = workbook_add_format(wb);
                format_set_num_format(formats[c], f.displayFormat.toUtf8().constData());
            }
        } else if (f.type() == db::FieldType::Date) {
            formats[c] = dateFormat;
        } else {
            formats[c] = textFormat;
        }
    }

    // The records are read in place: the dataset does not move, so its windows do not follow and
    // it stays on the record that was current.
    const int count = ds.recordCount();
    for (int r = 0; r < count; ++r) {
        const auto row = lxw_row_t(r + 1);
        for (size_t c = 0; c < fields.size(); ++c) {
            const db::Field &f = *fields[c];
            const auto col = lxw_col_t(c);
            const QVariant v = ds.valueAt(r, int(c));
            lxw_error e = LXW_NO_ERROR;
            if (isNumeric(f.type())) {
                e = worksheet_write_number(ws, row, col, numberOf(v), formats[c]);
            } else if (f.type() == db::FieldType::Date) {
                const QDate d = v.toDate();
                if (!v.isNull() && d.isValid() && d.year() < 1900) {
                    // The file's dates start in 1900: an earlier one goes as its text.
                    e = worksheet_write_string(ws, row, col, f.displayTextOf(v).toUtf8().constData(), textFormat);
                } else if (!v.isNull() && d.isValid()) {
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    e = worksheet_write_datetime(ws, row, col, &dt, formats[c]);
                }
            } else {
                // A cell holds at most MaxCellText characters: a longer text (a memo) is cut there
                // rather than lose the whole file.
                const QString text = v.isNull() ? QString() : f.displayTextOf(v).left(MaxCellText);
                if (!text.isEmpty())
                    e = worksheet_write_string(ws, row, col, text.toUtf8().constData(), formats[c]);
            }
            if (e != LXW_NO_ERROR)
                return QString::fromUtf8(lxw_strerror(e));
        }
    }
    return QString();
}

} // namespace

QString writeXlsx(const db::DataSet &ds, const QString &fileName)
{
    const QFileInfo target(fileName);
    const QString dir = target.absolutePath();
    QString tmpName;
    {
        // Reserve a name in the target folder; the workbook then writes over it.
        QTemporaryFile tmp(QDir(dir).filePath(QStringLiteral(".%1.XXXXXX").arg(target.fileName())));
        tmp.setAutoRemove(false);
        if (!tmp.open())
            return tmp.errorString();
        tmpName = tmp.fileName();
    }
    const QByteArray tmpPath = QFile::encodeName(tmpName);

    QString error;
    {
        Workbook book;
        book.wb = workbook_new(tmpPath.constData());
        if (!book.wb) {
            error = QStringLiteral("impossibile creare la cartella di lavoro");
        } else {
            error = fillSheet(ds, book.wb);
            if (error.isEmpty()) {
                lxw_workbook *wb = book.wb;
                book.wb = nullptr;
                if (lxw_error e = workbook_close(wb))
                    error = QString::fromUtf8(lxw_strerror(e));
            }
        }
    }
    if (error.isEmpty()) {
        // The reserved name was private to the owner: the file gets the permissions of the one it
        // replaces, or the usual ones of a new document.
        QFile::setPermissions(tmpName, target.exists() ? QFile::permissions(target.absoluteFilePath())
                                                       : QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                                             QFileDevice::ReadGroup | QFileDevice::ReadOther);
    }
    if (error.isEmpty() && std::rename(tmpPath.constData(), QFile::encodeName(target.absoluteFilePath()).constData()) != 0)
        error = QString::fromLocal8Bit(std::strerror(errno));
    if (!error.isEmpty())
        QFile::remove(tmpName);
    return error;
}

bool exportDataSetXlsx(db::DataSet *ds)
{
    if (!ds || !ds->active())
        return false;
    QString fileName = prompter().saveFileName(QString(), QString(), XlsxFilter);
    if (fileName.isEmpty())
        return false;
    if (QFileInfo(fileName).suffix().isEmpty())
        fileName += QStringLiteral(".xlsx");

    QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    const QString error = writeXlsx(*ds, fileName);
    QGuiApplication::restoreOverrideCursor();
    if (!error.isEmpty()) {
        prompter().error(QStringLiteral("Impossibile scrivere il file %1:\n%2")
                             .arg(QDir::toNativeSeparators(fileName), error));
        return false;
    }
    return true;
}

} // namespace ui
