/*
 * Prints a dataset laid out by a GridSetup, or a DataGrid's current layout and displayed record
 * order, on A4 pages to a printer, a print preview or a PDF file. All drawing happens in render,
 * in passes: it picks the shown columns and scales them to the width between the margins; it works
 * out every cell's text, which merged cells repeat the row above and every row's height; it splits
 * the rows into pages, keeping merged groups together; then it paints each page. setUpPrinter runs
 * before every render, so the page size, orientation and full-page mode match the paper
 * coordinates render works in.
 */
#include "GridReport.h"

#include "DataGrid.h"
#include "Prompter.h"
#include "StampaPdf.h"
#include "db/Format.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <numeric>

namespace ui {

namespace {

// Fill of the band and caption cells.
const QColor HeaderColour(166, 202, 240); // sky blue
// Shade of the rows at even indices in the print order, which are the first, third and later odd
// rows as counted by the reader.
const QColor OddRowColour(240, 240, 240); // the desktop's face grey
const QColor LineColour(96, 96, 96);

// A printed column: its place in the setup and on the page.
struct PrintColumn {
    // Position of the column in setup_.columns; x and w are in device pixels once the widths have
    // been scaled to the page.
    int index = 0;
    double x = 0, w = 0;
    Qt::Alignment align;
    bool checkBox = false;
    // Whether this column's equal cells are merged in this report; always false in
    // MergedCells::EveryRow mode.
    bool merged = false;
    int field = -1; // index of the dataset field, -1 when the dataset has none
};

// A page: rows [first, end) of the print order, and whether the footer sums end it.
struct Page {
    int first = 0, end = 0;
    bool sums = false;
};

// The style hint lets the font system pick another sans-serif family when DejaVu Sans is not
// installed.
QFont reportFont(double points, bool bold = false)
{
    QFont f(QStringLiteral("DejaVu Sans"));
    f.setStyleHint(QFont::SansSerif);
    f.setPointSizeF(points);
    f.setBold(bold);
    return f;
}

} // namespace

// records stays empty, so render prints every record in the dataset's own order.
GridReport::GridReport(const db::DataSet &ds, GridSetup setup) : ds_(&ds), setup_(std::move(setup)) {}

// Takes the grid's displayed layout and record order, so the printout follows the on-screen column
// order, widths and sort.
GridReport::GridReport(const DataGrid &grid) : ds_(grid.dataSet()), setup_(grid.setup())
{
    records = grid.displayedRecords();
}

void GridReport::setUpPrinter(QPrinter &printer) const
{
    // The margins are given in millimetres and count from the paper's edges.
    printer.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), orientation, margins, QPageLayout::Millimeter));
    // Everything is placed from the edges of the paper: the page header and footer lie inside the
    // margins, at their own distances from the edges.
    printer.setFullPage(true);
    if (!jobName.isEmpty())
        printer.setDocName(jobName);
}

// Succeeds only when at least one page was rendered; render returns 0 when the painter cannot
// begin on the printer.
bool GridReport::printToPdf(const QString &fileName)
{
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(fileName);
    setUpPrinter(printer);
    return render(printer) > 0;
}

bool GridReport::preview()
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    QPrintPreviewDialog dialog(&printer);
    dialog.setWindowTitle(QStringLiteral("Anteprima di stampa"));
    dialog.resize(1000, 680);
    // The preview asks for pages on each repaint, so render may run several times on the same
    // printer; it reads only the printer and the report's members.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [this](QPrinter *p) { render(*p); });
    prompter().exec(&dialog);
    // The result does not depend on how the preview dialog was closed.
    return true;
}

bool GridReport::print(bool withDialog)
{
    QPrinter printer(QPrinter::HighResolution);
    setUpPrinter(printer);
    if (withDialog) {
        QPrintDialog dialog(&printer);
        dialog.setWindowTitle(QStringLiteral("Stampa"));
        if (prompter().exec(&dialog) != QDialog::Accepted)
            return false;
    } else {
        // Without the print dialog, the chooser's answer decides: for the printer it falls through
        // to the render below, a cancel returns false, and a PDF is rendered here and its page
        // count passed on to AvvisaPdf.
        switch (ScegliDestinazione(printer, jobName)) {
        case Destinazione::Stampante:
            break;
        case Destinazione::Annullata:
            return false;
        case Destinazione::Pdf: {
            const int pages = render(printer);
            AvvisaPdf(printer, pages);
            return pages > 0;
        }
        }
    }
    if (render(printer) > 0)
        return true;
    // Reached only when render returned 0, that is, when the painter could not begin on the
    // printer.
    prompter().error(QStringLiteral("Impossibile avviare la stampa."));
    return false;
}

int GridReport::render(QPrinter &printer) const
{
    QPainter p;
    if (!p.begin(&printer))
        return 0;
    // Converts millimetres to device pixels; at 600 dpi, 10 mm is 600 × 10 / 25.4 ≈ 236 px.
    const double dpi = printer.resolution();
    const auto mm = [dpi](double v) { return v * dpi / 25.4; };
    // With full-page mode the painter's origin is the paper's corner, so every position is
    // measured from the paper's edges.
    const QRectF paper = printer.paperRect(QPrinter::DevicePixel);
    const double pageW = paper.width(), pageH = paper.height();

    const QFont cellFont = reportFont(8), boldFont = reportFont(8, true);
    const QFont pageFont = reportFont(9), titleFont = reportFont(12, true);
    const QFontMetricsF fm(cellFont, &printer), fmBold(boldFont, &printer);
    const QFontMetricsF fmPage(pageFont, &printer), fmTitle(titleFont, &printer);
    const double padX = mm(0.8), padY = mm(0.5);
    const double lineH = fm.height();
    const QPen linePen(LineColour, mm(0.1));

    // --- columns: the shown ones, scaled to the width between the margins ---------------------
    const double left = mm(margins.left()), right = pageW - mm(margins.right());
    QList<PrintColumn> cols;
    double total = 0;
    // Columns hidden themselves, or lying in a hidden band, are left out of the printout.
    for (int c = 0; c < setup_.columns.size(); ++c) {
        if (!setup_.isShown(c))
            continue;
        const GridColumn &gc = setup_.columns[c];
        PrintColumn pc;
        pc.index = c;
        // A column without a positive width counts as 80 when the widths are shared out.
        pc.w = gc.width > 0 ? gc.width : 80;
        pc.checkBox = gc.checkBox;
        pc.merged = mergedCells != MergedCells::EveryRow && setup_.isMerged(c);
        const db::Field *f = ds_->findField(gc.field);
        pc.field = f ? f->index() : -1;
        const bool numeric = f && (f->type() == db::FieldType::Decimal || f->type() == db::FieldType::Integer ||
                                   f->type() == db::FieldType::Float);
        // An explicit alignment keeps only its horizontal part, because vertical centring is added
        // when the text is drawn; otherwise check boxes are centred, numeric fields go right and
        // the rest go left.
        pc.align = gc.alignment ? gc.alignment & Qt::AlignHorizontal_Mask
                                : (gc.checkBox ? Qt::AlignHCenter : (numeric ? Qt::AlignRight : Qt::AlignLeft));
        total += pc.w;
        cols << pc;
    }
    {
        // Each column's edges come from the running total of widths, so rounding never opens gaps
        // and the last edge lands exactly on the right margin. Example: widths 80, 60 and 200
        // (total 340) over 170 mm give edges at 0, 40, 70 and 170 mm. With no shown columns the
        // loop never runs, so a total of 0 is never divided by.
        double acc = 0;
        for (PrintColumn &pc : cols) {
            const double x0 = left + (right - left) * acc / total;
            acc += pc.w;
            pc.x = x0;
            pc.w = left + (right - left) * acc / total - x0;
        }
    }

    // --- rows: texts, merged groups and heights -----------------------------------------------
    QList<int> order = records;
    // Without an explicit record list, every record is printed in dataset order.
    if (order.isEmpty()) {
        order.resize(ds_->recordCount());
        std::iota(order.begin(), order.end(), 0);
    }
    const LookupTexts lookups(setup_);
    const int nRows = int(order.size());
    const int nCols = int(cols.size());
    QList<QStringList> texts(nRows);
    QList<QList<bool>> repeats(nRows, QList<bool>(nCols, false)); // merged into the row above
    QList<double> heights(nRows, 0);
    const auto isBold = [this](int record, int column) {
        return setup_.cellBold && setup_.cellBold(record, setup_.columns[column].field);
    };
    // Texts wrap at spaces; a word longer than its cell wraps anywhere, so that nothing is cut.
    const auto wrapFlag = [&](const QString &text, double width, bool bold) {
        const double room = std::max(1.0, width - 2 * padX);
        // When a single word is wider than the room, the bounding rect comes back wider than asked
        // for; the half-pixel margin absorbs rounding.
        const QRectF r = (bold ? fmBold : fm).boundingRect(QRectF(0, 0, room, 1e9), Qt::TextWordWrap, text);
        return r.width() > room + 0.5 ? Qt::TextWrapAnywhere : Qt::TextWordWrap;
    };
    const auto textHeight = [&](const QString &text, double width, bool bold) {
        if (text.isEmpty())
            return lineH;
        const QRectF r = (bold ? fmBold : fm).boundingRect(QRectF(0, 0, std::max(1.0, width - 2 * padX), 1e9),
                                                           wrapFlag(text, width, bold), text);
        return std::max(lineH, r.height());
    };
    // A row is as tall as its tallest cell, at least one line, plus padding above and below.
    for (int r = 0; r < nRows; ++r) {
        double h = lineH;
        for (int k = 0; k < nCols; ++k) {
            const PrintColumn &pc = cols[k];
            texts[r] << gridCellText(*ds_, setup_.columns[pc.index], order[r], lookups);
            // Only merged columns from the second row on can repeat; the first row of the print
            // order always starts a group.
            if (pc.merged && r > 0)
                repeats[r][k] = gridCellRepeats(*ds_, setup_, lookups, order[r - 1], order[r], pc.index);
            if (repeats[r][k] || (pc.merged && mergedCells == MergedCells::Span))
                continue; // a spanning cell is measured with its group
            h = std::max(h, textHeight(texts[r][k], pc.w, isBold(order[r], pc.index)));
        }
        heights[r] = h + 2 * padY;
    }
    // A spanning cell needs its text's height over the whole group: the group's last row grows.
    if (mergedCells == MergedCells::Span) {
        for (int k = 0; k < nCols; ++k) {
            if (!cols[k].merged)
                continue;
            for (int s = 0; s < nRows;) {
                int e = s + 1;
                while (e < nRows && repeats[e][k])
                    ++e;
                double have = 0;
                for (int r = s; r < e; ++r)
                    have += heights[r];
                const double need = textHeight(texts[s][k], cols[k].w, isBold(order[s], cols[k].index)) + 2 * padY;
                if (need > have)
                    heights[e - 1] += need - have;
                s = e;
            }
        }
    }
    // Captions are measured in bold, the wider of the two fonts they may be drawn in, so the
    // header row fits either way.
    double headerH = 0;
    for (const PrintColumn &pc : cols)
        headerH = std::max(headerH, textHeight(setup_.columns[pc.index].caption, pc.w, true));
    headerH += 2 * padY;
    const bool bands = printBands && !setup_.bands.isEmpty();
    const double bandH = bands ? lineH + 2 * padY : 0;
    const bool sums = printFooter && !setup_.sumFields.isEmpty();
    const double sumsH = sums ? lineH + 2 * padY : 0;

    // --- the page's parts --------------------------------------------------------------------
    const double headerTop = mm(headerDistance);
    // A centre or right block that would run into the left one on the same line (a long company
    // name on a portrait page) goes below it instead.
    const double headerWidth = pageW - mm(margins.left()) - mm(margins.right());
    // Compares the header lines pairwise. A centred line starts at (width − its width) / 2, so
    // with a 190 mm width a 60 mm centre line starts at 65 mm, and a 63 mm left line plus the 3 mm
    // gap collides with it.
    const auto collides = [&](const QStringList &other, bool centred) {
        for (int i = 0; i < std::min(headerLeft.size(), other.size()); ++i) {
            const double l = fmPage.horizontalAdvance(headerLeft[i]), o = fmPage.horizontalAdvance(other[i]);
            if (centred ? l + mm(3) > (headerWidth - o) / 2 : l + o + mm(3) > headerWidth)
                return true;
        }
        return false;
    };
    // A colliding block starts on the line after the last left line.
    const int centreOffset = collides(headerCentre, true) ? int(headerLeft.size()) : 0;
    const int rightOffset = collides(headerRight, false) ? int(headerLeft.size()) : 0;
    const int headerLines = int(std::max({headerLeft.size(), centreOffset + headerCentre.size(),
                                          rightOffset + headerRight.size()}));
    double tableTop = mm(margins.top());
    // The table starts 2 mm below the page header's last line, but never above the top margin.
    if (headerLines > 0)
        tableTop = std::max(tableTop, headerTop + headerLines * fmPage.height() + mm(2));
    // The title takes room on the first page only.
    const double titleH = title.isEmpty() ? 0 : fmTitle.height() + mm(3);
    const double tableBottom = pageH - mm(margins.bottom());
    const double footerBottom = pageH - mm(footerDistance);

    // --- pages ----------------------------------------------------------------------------------
    // A group of merged rows (a document) starts on a new page rather than being split, unless it
    // is longer than a page.
    int outer = -1;
    for (int k = 0; k < nCols && outer < 0; ++k)
        if (cols[k].merged)
            outer = k;
    QList<Page> pages;
    {
        Page page;
        // Room for rows on a page once the bands and captions are drawn; the first page also loses
        // the title's height.
        const double fullRoom = tableBottom - tableTop - bandH - headerH;
        double room = fullRoom - titleH;
        double used = 0;
        for (int r = 0; r < nRows; ++r) {
            // At the first row of a group, the whole group is measured; it moves to a new page
            // when it does not fit in what is left but would fit on an empty page. A group taller
            // than a page is split wherever the rows run out of room.
            bool newPage = used + heights[r] > room;
            if (!newPage && outer >= 0 && !repeats[r][outer]) {
                double group = heights[r];
                for (int e = r + 1; e < nRows && repeats[e][outer]; ++e)
                    group += heights[e];
                newPage = used + group > room && group <= fullRoom;
            }
            // Requiring r > page.first means a row taller than a whole page still goes onto the
            // current page rather than leaving an empty page before it.
            if (newPage && r > page.first) {
                page.end = r;
                pages << page;
                page = Page{r, r, false};
                room = fullRoom;
                used = 0;
            }
            used += heights[r];
        }
        page.end = nRows;
        // When the sums do not fit under the last rows, a further page with no rows (first = end =
        // nRows) carries only the captions and the sums.
        if (sums && used + sumsH > room && page.end > page.first) {
            pages << page;
            page = Page{nRows, nRows, false};
        }
        page.sums = sums;
        pages << page;
    }

    // Without a set print date, the page footer shows today's date.
    const QDate date = printDate.isValid() ? printDate : QDate::currentDate();
    const auto cellRect = [](const PrintColumn &pc, double y, double h) { return QRectF(pc.x, y, pc.w, h); };
    const auto drawCell = [&](const QRectF &rect, const QColor &fill) {
        p.setPen(linePen);
        p.setBrush(fill.isValid() ? QBrush(fill) : QBrush(Qt::NoBrush));
        p.drawRect(rect);
    };
    const auto drawText = [&](const QRectF &rect, Qt::Alignment align, const QString &text, const QFont &font,
                              const QColor &colour) {
        p.setFont(font);
        p.setPen(colour);
        const int wrap = wrapFlag(text, rect.width(), font.bold());
        p.drawText(rect.adjusted(padX, padY, -padX, -padY), int(align | Qt::AlignVCenter) | wrap, text);
    };
    const auto styleOf = [this](int record, int column) {
        return setup_.cellStyle ? setup_.cellStyle(record, setup_.columns[column].field) : DataSetModel::CellStyle{};
    };
    const auto background = [&](int row, int column) {
        const DataSetModel::CellStyle s = styleOf(order[row], column);
        if (s.background)
            return *s.background;
        return row % 2 == 0 ? OddRowColour : QColor(Qt::white); // the 1st, 3rd... rows are shaded
    };
    const auto foreground = [&](int row, int column) {
        const DataSetModel::CellStyle s = styleOf(order[row], column);
        return s.foreground ? *s.foreground : QColor(Qt::black);
    };
    // The box is at most 2.6 mm square and shrinks to fit inside the padding of a short row.
    const auto drawCheck = [&](const QRectF &rect, bool on) {
        const double side = std::min(mm(2.6), rect.height() - 2 * padY);
        const QRectF box(rect.center().x() - side / 2, rect.center().y() - side / 2, side, side);
        p.setPen(QPen(Qt::black, mm(0.15)));
        p.setBrush(Qt::white);
        p.drawRect(box);
        if (on) {
            p.setPen(QPen(Qt::black, mm(0.3)));
            p.drawPolyline(QPolygonF({QPointF(box.left() + side * 0.2, box.top() + side * 0.5),
                                      QPointF(box.left() + side * 0.42, box.top() + side * 0.75),
                                      QPointF(box.left() + side * 0.82, box.top() + side * 0.22)}));
        }
    };

    for (int pg = 0; pg < pages.size(); ++pg) {
        if (pg > 0)
            printer.newPage();
        const Page &page = pages[pg];

        // page header
        p.setFont(pageFont);
        p.setPen(Qt::black);
        // Each block's lines are drawn across the full table width, starting offset lines down,
        // with only their alignment telling them apart.
        const auto headerBlock = [&](const QStringList &lines, Qt::Alignment align, int offset) {
            for (int i = 0; i < lines.size(); ++i)
                p.drawText(QRectF(left, headerTop + (offset + i) * fmPage.height(), right - left, fmPage.height()),
                           int(align | Qt::AlignVCenter), lines[i]);
        };
        headerBlock(headerLeft, Qt::AlignLeft, 0);
        headerBlock(headerCentre, Qt::AlignHCenter, centreOffset);
        headerBlock(headerRight, Qt::AlignRight, rightOffset);

        double y = tableTop;
        if (pg == 0 && !title.isEmpty()) {
            p.setFont(titleFont);
            p.drawText(QRectF(left, y, right - left, fmTitle.height()), int(Qt::AlignHCenter | Qt::AlignVCenter), title);
            y += titleH;
        }

        // bands, then the header row
        if (bands) {
            // first is the setup index of the band's first column; a band spans the x range of its
            // shown columns and is skipped when all of them are hidden.
            int first = 0;
            for (const GridBand &band : setup_.bands) {
                double x0 = -1, x1 = -1;
                for (const PrintColumn &pc : cols) {
                    if (pc.index < first || pc.index >= first + band.columnCount)
                        continue;
                    if (x0 < 0)
                        x0 = pc.x;
                    x1 = pc.x + pc.w;
                }
                first += band.columnCount;
                if (x0 < 0)
                    continue;
                const QRectF r(x0, y, x1 - x0, bandH);
                drawCell(r, HeaderColour);
                drawText(r, Qt::AlignHCenter, band.caption, boldFont, Qt::black);
            }
            y += bandH;
        }
        for (const PrintColumn &pc : cols) {
            const QRectF r = cellRect(pc, y, headerH);
            drawCell(r, HeaderColour);
            drawText(r, pc.checkBox ? Qt::AlignHCenter : pc.align, setup_.columns[pc.index].caption,
                     setup_.isBoldHeader(pc.index) ? boldFont : cellFont, Qt::black);
        }
        y += headerH;

        // rows
        QList<double> rowTop;
        for (int r = page.first; r < page.end; ++r) {
            rowTop << y;
            for (int k = 0; k < nCols; ++k) {
                const PrintColumn &pc = cols[k];
                if (pc.merged && mergedCells == MergedCells::Span)
                    continue;
                const QRectF rect = cellRect(pc, y, heights[r]);
                drawCell(rect, background(r, pc.index));
                if (pc.checkBox) {
                    const QVariant v = pc.field >= 0 ? ds_->valueAt(order[r], pc.field) : QVariant();
                    // A check box is ticked when its value is non-null and not zero.
                    drawCheck(rect, !v.isNull() && gridDecimal(v) != db::Decimal());
                } else if (!repeats[r][k] || r == page.first) { // a group goes on with its text
                    drawText(rect, pc.align, texts[r][k], isBold(order[r], pc.index) ? boldFont : cellFont,
                             foreground(r, pc.index));
                }
            }
            y += heights[r];
        }
        rowTop << y;
        // spanning cells: one per group (or part of a group) on this page
        if (mergedCells == MergedCells::Span) {
            for (int k = 0; k < nCols; ++k) {
                const PrintColumn &pc = cols[k];
                if (!pc.merged)
                    continue;
                // Each stretch of a group on this page gets its own cell, from its first row's top
                // to the next stretch's top.
                for (int s = page.first; s < page.end;) {
                    int e = s + 1;
                    while (e < page.end && repeats[e][k])
                        ++e;
                    const QRectF rect(pc.x, rowTop[s - page.first], pc.w, rowTop[e - page.first] - rowTop[s - page.first]);
                    // The text and colours come from the group's first row, walking back over
                    // earlier pages if needed.
                    int head = s; // the group's first row, maybe on an earlier page
                    while (head > 0 && repeats[head][k])
                        --head;
                    drawCell(rect, background(head, pc.index));
                    p.save();
                    p.setClipRect(rect); // the part of a group longer than a page
                    drawText(rect, pc.align, texts[head][k], isBold(order[head], pc.index) ? boldFont : cellFont,
                             foreground(head, pc.index));
                    p.restore();
                    s = e;
                }
            }
        }
        // footer sums
        if (page.sums) {
            // A thicker line separates the rows from the sums; only columns with a sum get a cell.
            p.setPen(QPen(Qt::black, mm(0.3)));
            p.drawLine(QPointF(left, y), QPointF(right, y));
            for (const PrintColumn &pc : cols) {
                if (!setup_.hasSum(pc.index))
                    continue;
                const QRectF rect = cellRect(pc, y, sumsH);
                drawCell(rect, QColor());
                drawText(rect, Qt::AlignRight, setup_.sumText(*ds_, setup_.columns[pc.index].field), boldFont, Qt::black);
            }
        }

        // page footer
        p.setFont(pageFont);
        p.setPen(Qt::black);
        // The print date and the page number share one rectangle, aligned to its left and right
        // ends.
        const QRectF footer(left, footerBottom - fmPage.height(), right - left, fmPage.height());
        p.drawText(footer, int(Qt::AlignLeft | Qt::AlignVCenter), QStringLiteral("Stampato il ") + db::formatDate(date));
        p.drawText(footer, int(Qt::AlignRight | Qt::AlignVCenter),
                   QStringLiteral("Pag. %1/%2").arg(pg + 1).arg(pages.size()));
    }
    p.end();
    // At least one page, because the page list always ends with the last page, even when there are
    // no rows.
    return int(pages.size());
}

} // namespace ui
