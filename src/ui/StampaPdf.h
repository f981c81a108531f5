#pragma once
// Printing on a desktop without a printer: the pages that would have gone to the printer are saved
// as a PDF file the user names, and the user is told where it went.
#include <QString>

class QDate;
class QPrinter;

namespace ui {

enum class Destinazione {
    Stampante,   // a printer is installed: printer is left as it was
    Pdf,         // no printer: printer now writes the PDF file the user chose
    Annullata    // no printer, and the user cancelled the save dialog
};

// For a print that goes straight to the default printer. Without one, asks where to save the PDF
// (offering the title and today's date as the file name, in the documents folder) and sets printer
// to write it.
Destinazione ScegliDestinazione(QPrinter &printer, const QString &titolo);

// The file name offered for a print titled titolo on date: the title without the characters a file
// name cannot hold, a blank and the date as YYYY-MM-DD, ".pdf".
QString NomePdf(const QString &titolo, const QDate &date);

// After the pages were painted: tells where the PDF was saved (pages > 0) or that it could not be
// written.
void AvvisaPdf(const QPrinter &printer, int pages);

} // namespace ui
