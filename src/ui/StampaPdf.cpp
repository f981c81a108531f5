/*
 * Sends a print to the default printer when one is installed, and otherwise to a PDF file the user
 * names through the prompter's save dialog. ScegliDestinazione is called before painting and may
 * redirect the printer. AvvisaPdf is called after painting and reads that same printer's output
 * file name and the painted page count to report the result.
 */
#include "StampaPdf.h"

#include "Prompter.h"

#include <QDate>
#include <QDir>
#include <QPrinter>
#include <QPrinterInfo>
#include <QRegularExpression>
#include <QStandardPaths>

namespace ui {

QString NomePdf(const QString &titolo, const QDate &date)
{
    // Each run of path separators, wildcard or quoting characters or control characters becomes
    // one dash, and simplified() then trims and collapses blanks, so "Ordini a/b" gives "Ordini
    // a-b".
    static const QRegularExpression vietati(QStringLiteral("[/\\\\:*?\"<>|\\x00-\\x1f]+"));
    QString nome = QString(titolo).replace(vietati, QStringLiteral("-")).simplified();
    if (nome.isEmpty())
        nome = QStringLiteral("Stampa");
    return nome + QLatin1Char(' ') + date.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".pdf");
}

Destinazione ScegliDestinazione(QPrinter &printer, const QString &titolo)
{
    if (!QPrinterInfo::defaultPrinter().isNull())
        return Destinazione::Stampante;
    QString cartella = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    if (cartella.isEmpty() || !QDir(cartella).exists())
        cartella = QDir::homePath();
    QString file = prompter().saveFileName(QStringLiteral("Nessuna stampante installata: salva la stampa come PDF"),
                                           QDir(cartella).filePath(NomePdf(titolo, QDate::currentDate())),
                                           QStringLiteral("Documento PDF (*.pdf)"));
    if (file.isEmpty())
        return Destinazione::Annullata;
    // A name typed without the suffix gets it, so "stampa" is saved as "stampa.pdf", while "X.PDF"
    // is kept as typed.
    if (!file.endsWith(QStringLiteral(".pdf"), Qt::CaseInsensitive))
        file += QStringLiteral(".pdf");
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(file);
    return Destinazione::Pdf;
}

void AvvisaPdf(const QPrinter &printer, int pages)
{
    const QString file = QDir::toNativeSeparators(printer.outputFileName());
    if (pages > 0)
        prompter().info(QStringLiteral("Nessuna stampante installata: la stampa è stata salvata nel file\n") + file);
    else
        prompter().error(QStringLiteral("Impossibile scrivere il file PDF \"%1\".").arg(file));
}

} // namespace ui
