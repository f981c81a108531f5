#pragma once
// The printed list of a table window (ingredients, recipes): the grid as displayed on landscape A4
// (margins 12.5 mm left and right, 15 mm top and bottom, header 8 mm, footer 7 mm), without band
// captions or footer sums, under two header lines: the company name with its VAT number, and the
// list's title.
#include <QString>

namespace ui {
class DataGrid;
}

// The table window's Stampa: printed at once on the default printer.
void StampaTabella(const ui::DataGrid &grid, const QString &titolo, const QString &lavoro);
// The table window's Anteprima_stampa: the modal preview, or printed (with the printer dialog when
// asked).
void AnteprimaTabella(const ui::DataGrid &grid, const QString &titolo, const QString &lavoro, bool preview,
                      bool dialog);
