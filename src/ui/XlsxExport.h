#pragma once
// Spreadsheet export: any dataset written to an .xlsx file, one sheet.
//
// Row 1 holds the field names, then one row per record from the first, one column per field
// (calculated and hidden fields included). Numbers are number cells with the field's display format
// (the file's own format syntax is the program's: "#,##0.00" stays as it is), a null number gives 0;
// dates are date cells with a day/month/year format, a null date an empty cell; everything else is
// text. A column is widened to the field's display width (at most 100 characters).
#include <QString>

class QWidget;

namespace db {
class DataSet;
}

namespace ui {

// The filter offered by the save dialog.
inline const QString XlsxFilter = QStringLiteral("Microsoft Excel File (*.xlsx)");

// Writes the dataset to fileName without moving it. The file is written under a temporary name in
// the same folder and renamed only when complete, so a failure leaves nothing under fileName (and an
// older file there intact). Returns an empty text on success, else what went wrong.
QString writeXlsx(const db::DataSet &ds, const QString &fileName);

// The export command: asks for a file name (the save dialog), writes the dataset there with the
// hourglass shown, and shows a message when the file cannot be written. False when the dataset is
// not open, the dialog was cancelled or writing failed.
bool exportDataSetXlsx(db::DataSet *ds);

} // namespace ui
