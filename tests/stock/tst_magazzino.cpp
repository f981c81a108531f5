// The warehouse view. Its statement reads the figures the database keeps and returns exactly the
// rows of the plain statement that sums every document row up to the date, on a data set with every
// kind of movement, saved, with unsaved changes and saved again, at many dates and with every
// filter. On the demo database: the window's layout and amounts, the date, category, preferred and
// "<> 0" filters with their pending-changes rules, the switch to the ingredient card, the printed
// list.
#include "StockFixture.h"
#include "app/AppConfig.h"
#include "app/ProgramContext.h"
#include "ingredients/FiltroCategoria.h"
#include "ingredients/frmArticoG.h"
#include "stock/frmMagazzino.h"
#include "ui/DataGrid.h"
#include "ui/GridReport.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>
#include <algorithm>

namespace {

// Each blocked action is checked by telling the prompter to expect this exact text as an
// information message, so it has to match the window's message character for character.
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");

// The statement as the warehouse was first written: every row of every document up to the date
// summed, with one zero row per article so that articles that never moved are listed too.
const QStringList ScrittaSQL = {
    QStringLiteral("SELECT a.categoria, a.nome, a.id, a.um, a.preferito, a.prezzo,"),
    QStringLiteral("       SUM (c.carico) carico, SUM (c.scarico) scarico, SUM (c.saldo) saldo"),
    QStringLiteral("  FROM (SELECT r.art_id,"),
    QStringLiteral("               IIF (d.genere = 'C', r.quantita, 0) carico,"),
    QStringLiteral("               IIF (d.genere = 'C', 0, r.quantita) scarico,"),
    QStringLiteral("               IIF (d.genere = 'C', r.quantita, -r.quantita) saldo"),
    QStringLiteral("          FROM righe r, documenti d"),
    QStringLiteral("         WHERE r.doc_id = d.id"),
    QStringLiteral("           AND d.data = d.data"),
    QStringLiteral("        UNION ALL"),
    QStringLiteral("        SELECT id, 0, 0, 0 FROM articoli) c, articoli a"),
    QStringLiteral(" WHERE categoria = categoria"),
    QStringLiteral("   AND c.art_id = a.id"),
    QStringLiteral("   AND a.categoria IN (SELECT categoria FROM categorie WHERE tipo = 'I')"),
    QStringLiteral("   AND a.preferito = 1"),
    QStringLiteral(" GROUP BY a.categoria, a.nome, a.id, a.um, a.preferito, a.prezzo")};

// Runs a statement and gives each result row as one string, cells joined by " | ". That makes the
// rows of two different statements comparable as plain text. For example, milk at the end of
// January comes out as "01 | Articolo 1 | 1 | KG | 1 | NULL | 120.00 | 42.50 | 77.50".
QStringList rows(db::Transaction &tr, const QStringList &sql)
{
    // The statement is kept as a list of lines so the filters can replace single lines by
    // position. Only the joined text is sent to the database.
    db::Statement s(tr, sql.join(QLatin1Char('\n')));
    auto rs = s.open();
    QStringList out;
    while (rs->next()) {
        QStringList cells;
        for (int c = 0; c < rs->columnCount(); ++c) {
            const QVariant v = rs->value(c);
            // Decimals are printed with two places, so the same sum looks the same whatever scale
            // each statement returns it in: 77.5 becomes "77.50". Null cells become the word NULL,
            // so a missing price still takes up a cell. Anything else uses the variant's own text.
            cells << (v.isNull() ? QStringLiteral("NULL")
                      : v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString(2)
                                                                    : v.toString());
        }
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The filters applied to a statement the way the window applies them.
QStringList filtered(QStringList sql, const QString &date, const QString &category, bool preferred, bool nonZero)
{
    // Both statements can be filtered here only because both keep the date, category and preferred
    // conditions at the same positions. The tests below find them at indexes 8, 11 and 14.
    sql[TfrmMagazzino::LineaData] = TfrmMagazzino::DataLine(date);
    // An empty category restores the all-categories line. A code such as "09" becomes " WHERE
    // categoria = '09'", the text the window itself builds.
    sql[TfrmMagazzino::LineaCategoria] =
        category.isEmpty() ? TfrmMagazzino::TutteLeCategorie : QStringLiteral(" WHERE categoria = '") + category + "'";
    // When preferred is off the line is emptied, not removed. The later positions keep their
    // meaning and the statement stays at 16 lines.
    sql[TfrmMagazzino::LineaPreferiti] = preferred ? TfrmMagazzino::SoloPreferiti : QString();
    // The "<> 0" filter is appended as a 17th line, a HAVING on the summed balance.
    if (nonZero)
        sql << TfrmMagazzino::NonZero;
    return sql;
}

// Extracts the text of a PDF with the pdftotext tool, writing to standard output ("-"). With
// -layout the columns keep their horizontal position, which is what lets the print test measure
// where the title starts on its line. If the tool has not finished within 30 s the text is empty,
// and the checks that follow fail instead of waiting.
QString pdfText(const QString &pdf, bool layout = true)
{
    QProcess p;
    QStringList args;
    if (layout)
        args << QStringLiteral("-layout");
    p.start(QStringLiteral("pdftotext"), args << pdf << QStringLiteral("-"));
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Its "Page size:" line is read by the print test to check the page's real dimensions in points.
QString pdfInfo(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdfinfo"), {pdf});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// The form the date box shows and accepts, for example 7 March 2031 becomes "07/03/2031".
QString italian(const QDate &d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The demo database with an ingredient of its own for the warehouse (900, price 2.50, "Aromi"),
// written in the program's transaction before the window reads.
struct Context : ProgramContext {
    // The insert goes through the program's transaction and is not committed. The window sees
    // article 900, but a separate connection such as otherSees does not, which is why the filter
    // counts add 1 for it.
    Context() : ProgramContext(true)
    {
        db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo) "
                                                 "VALUES (900, 'Zenzero candito', 'KG', '09', 1, 2.50)"));
    }
    // Opens the window through its menu action, then looks the child up by object name. The cast
    // gives null if no such window is open, and every test checks that before using it.
    TfrmMagazzino *warehouse()
    {
        frm->Visualizzamagazzino1->trigger();
        return qobject_cast<TfrmMagazzino *>(frm->GetMDIForm(QStringLiteral("frmMagazzino")));
    }
    // The year is stored alongside the date from the same QDate, so the two cannot disagree.
    void document(int id, const char *genere, const QDate &date)
    {
        db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO documenti (id, genere, data, anno) VALUES (?, ?, ?, ?)"),
                 {id, genere, date, date.year()});
    }
    // The quantity goes in as text into both quantita and qta_uso, with no waste. Passing text
    // keeps "7.5" or "2.5" exact, with no floating-point step on the way.
    void row(int id, int doc, int art, const char *qty)
    {
        db::exec(dmGenerale->ta1,
                 QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (?, ?, ?, ?, ?, 0)"),
                 {id, doc, art, QString::fromLatin1(qty), QString::fromLatin1(qty)});
    }
};

// The text exactly as the grid shows it, in Italian format such as "6,00", for the current record.
// Callers must first place the record with listed().
QString cell(TfrmMagazzino *w, const char *field)
{
    return w->grdArticoli->cellText(w->tabArticoli->recNo(), QString::fromLatin1(field));
}

// Returns only the color of the cell's background brush. It returns an invalid QVariant when the
// grid sets none, so comparing with QVariant() means "not highlighted".
QVariant background(TfrmMagazzino *w, const char *field)
{
    const QVariant v = w->grdArticoli->model()->data(
        w->grdArticoli->indexOf(w->tabArticoli->recNo(), QString::fromLatin1(field)), Qt::BackgroundRole);
    return v.isValid() ? QVariant(v.value<QBrush>().color()) : QVariant();
}

// setText does not emit editingFinished, so the signal is emitted by hand. This runs the window's
// date handling as if the user had left the box.
void typeDate(TfrmMagazzino *w, const QString &text)
{
    w->editAl->setText(text);
    emit w->editAl->editingFinished();
}

// locate also makes the found article the current record, which cell() and background() then read.
// If the article is not listed the result is false.
bool listed(TfrmMagazzino *w, int id) { return w->tabArticoli->locate(QStringLiteral("ID"), id); }

// Pending events are processed first so the layout and painting are complete before the grab. The
// image is always checked, but it is saved only when BRIVOLA_SCREENSHOTS names a folder.
void grabTo(QWidget *w, const QString &name)
{
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(name)));
}

} // namespace

// Each test builds its own context or stock database, so no test relies on rows written by
// another. The engine is shut down once, after the last test.
class TestMagazzino : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void sameRowsAsSummingEveryRow();
    void layoutAndAmounts();
    void neverMovedIngredientYellowAndHiddenByNonZero();
    void dateBox();
    void categoryAndPreferredFilters();
    void pendingChangesBlockTheFiltersButNotTheDate();
    void switchWithTheCard();
    void printedList();
    void screenshot();
};

// Compares the window's statement with the plain one that sums every row. It runs 13 dates × 2
// categories × 2 preferred settings × 2 "<> 0" settings, which is 104 combinations, in each of
// four states: unsaved, saved, unsaved changes over saved months, and saved again.
void TestMagazzino::sameRowsAsSummingEveryRow()
{
    StockDb s;
    s.article(1);                          // milk: loads, runs, other uses, goes below zero
    s.article(2);                          // cream, not preferred: below zero after a run
    s.article(3, QStringLiteral("10"));    // fruit: a return entered as a negative load
    s.article(4, QStringLiteral("00"));    // water: never moves
    s.article(5);                          // only in a document without a date
    s.article(6, QStringLiteral("CRE"));   // a recipe used as a component: never listed
    s.article(7, QStringLiteral("03"));    // only in a document dated years ahead
    // Cream is made non-preferred, so the preferred filter has to drop it while the unfiltered
    // runs keep it.
    db::exec(s.tr, "UPDATE articoli SET preferito = 0 WHERE id = 2");

    // In both statements only kind 'C' counts as a load. Every other kind, such as 'P' and 'S'
    // here, counts as an unload.
    s.document(1, "C", QDate(2023, 11, 20));
    s.row(10, 1, 1, QStringLiteral("100"));
    s.row(11, 1, 2, QStringLiteral("50"));
    s.row(12, 1, 3, QStringLiteral("10"));
    s.document(2, "P", QDate(2023, 12, 5));
    // The hand-worked figure further down counts this row as 30.5 of milk, not 30.
    s.row(20, 2, 1, QStringLiteral("30"), QStringLiteral("0.5"));
    s.row(21, 2, 2, QStringLiteral("60"));
    s.row(22, 2, 6, QStringLiteral("1"));
    s.document(3, "S", QDate(2024, 1, 10));
    s.row(30, 3, 1, QStringLiteral("12"));
    s.row(31, 3, 3, QStringLiteral("3"));
    s.document(4, "C", QDate(2024, 1, 31));
    s.row(40, 4, 1, QStringLiteral("20"));
    // A negative load lowers the loaded total rather than adding to the unloaded one: fruit's
    // loads become 10 − 2 + 4 = 12.
    s.row(41, 4, 3, QStringLiteral("-2"));
    // A row with no quantity: SUM skips nulls, so milk's loaded total stays at 120.
    db::exec(s.tr, "INSERT INTO righe (id, doc_id, art_id) VALUES (42, 4, 1)");   // no quantity
    s.document(5, "P", QDate(2024, 2, 1));
    s.row(50, 5, 1, QStringLiteral("80"));
    // A null date fails both "d.data <= date" and "d.data = d.data" in SQL. This document is
    // therefore never counted, even with the box empty; article 5 appears only through its zero
    // row.
    s.document(6, "C", QDate());
    s.row(60, 6, 5, QStringLiteral("40"));
    s.row(61, 6, 1, QStringLiteral("7"));
    s.document(7, "C", QDate(2030, 6, 15));
    s.row(70, 7, 7, QStringLiteral("5"));
    s.row(71, 7, 1, QStringLiteral("1"));
    s.document(8, "S", QDate(2024, 2, 29));
    s.row(80, 8, 3, QStringLiteral("1.25"));
    s.document(9, "C", QDate(9999, 12, 31));   // the last date there is: its keys begin like undated ones
    s.row(90, 9, 3, QStringLiteral("4"));

    // The dates hit the days just before and on the document dates, a leap day, a far-future day,
    // and the last two days of the calendar. The empty string stands for the box left empty.
    const QStringList dates{QString(),     "19/11/2023", "20/11/2023", "04/12/2023", "31/12/2023", "15/01/2024",
                            "31/01/2024",  "01/02/2024", "29/02/2024", "01/01/2025", "15/06/2030", "30/12/9999",
                            "31/12/9999"};
    // QFAIL inside the lambda only leaves the lambda, so each call below is followed by a check of
    // currentTestFailed. Rows are sorted before comparing because neither statement is required to
    // return them in the same order.
    const auto compareAll = [&](const char *state) {
        int compared = 0;
        for (const QString &date : dates)
            for (const QString &category : {QString(), QStringLiteral("01")})
                for (bool preferred : {true, false})
                    for (bool nonZero : {false, true}) {
                        const QStringList got =
                            rows(s.tr, filtered(TfrmMagazzino::MagazzinoSQL(), date, category, preferred, nonZero));
                        const QStringList expected = rows(s.tr, filtered(ScrittaSQL, date, category, preferred, nonZero));
                        QStringList a = got, b = expected;
                        std::sort(a.begin(), a.end());
                        std::sort(b.begin(), b.end());
                        const QString where = QStringLiteral("%1, date '%2', category '%3', preferred %4, <> 0 %5")
                                                  .arg(QLatin1String(state), date, category)
                                                  .arg(preferred)
                                                  .arg(nonZero);
                        if (a != b)
                            QFAIL(qPrintable(where + QStringLiteral(":\n got ") + a.join(QStringLiteral("\n     ")) +
                                             QStringLiteral("\n expected ") + b.join(QStringLiteral("\n     "))));
                        // Counting the returned rows makes sure the comparisons did not pass only
                        // because both statements returned nothing everywhere.
                        compared += got.size();
                    }
        QVERIFY(compared > 0);
    };

    // Unsaved: every month is read from the rows.
    compareAll("unsaved");
    if (QTest::currentTestFailed())
        return;
    // A few figures by hand: milk at the end of January 2024 is 100 - 30.5 - 12 + 20 = 77.50.
    {
        // Worked by hand for 31/01/2024. Loaded: 100 + 20 = 120, because the 2030 row, the undated
        // row and the null row are left out. Unloaded: 30.5 + 12 = 42.50, because February's 80 is
        // after the date. The balance is 77.50.
        const QStringList r = rows(s.tr, filtered(TfrmMagazzino::MagazzinoSQL(), "31/01/2024", "01", true, false));
        QVERIFY2(r.contains(QStringLiteral("01 | Articolo 1 | 1 | KG | 1 | NULL | 120.00 | 42.50 | 77.50")), qPrintable(r.join('\n')));
        // With no date, fruit has loaded 10 − 2 + 4 = 12, unloaded 3 + 1.25 = 4.25, and a balance
        // of 7.75.
        const QStringList all = rows(s.tr, filtered(TfrmMagazzino::MagazzinoSQL(), QString(), QString(), true, false));
        // Every dated document, the one of 31/12/9999 included; the undated one never.
        QVERIFY2(all.contains(QStringLiteral("10 | Articolo 3 | 3 | KG | 1 | NULL | 12.00 | 4.25 | 7.75")), qPrintable(all.join('\n')));
        // Article 5 moves only in the undated document, so only the zero row from the union brings
        // it into the list.
        QVERIFY(all.contains(QStringLiteral("01 | Articolo 5 | 5 | KG | 1 | NULL | 0.00 | 0.00 | 0.00")));
        QVERIFY(all.contains(QStringLiteral("00 | Articolo 4 | 4 | KG | 1 | NULL | 0.00 | 0.00 | 0.00")));
        // Article 7, moved only in 2030, is counted once the box is empty.
        QVERIFY(all.contains(QStringLiteral("03 | Articolo 7 | 7 | KG | 1 | NULL | 5.00 | 0.00 | 5.00")));
        // Article 6 has an unload in document 2, yet it must not appear in any row.
        for (const QString &line : all)
            QVERIFY(!line.contains(QStringLiteral("Articolo 6")));
    }

    // Saved: the months are kept.
    s.tr.commitRetaining();
    // The save must leave saldi_delta empty. The unsaved changes further down must fill it again.
    QCOMPARE(db::selectValue(s.tr, "SELECT COUNT(*) FROM saldi_delta").toInt(), 0);
    compareAll("saved");
    if (QTest::currentTestFailed())
        return;

    // Unsaved changes over kept months: an earlier load, a document moved to another month, a row
    // deleted, a quantity changed, a new document on a month's last day, a document's kind changed.
    s.document(10, "C", QDate(2023, 12, 10));
    s.row(100, 10, 1, QStringLiteral("15"));
    s.row(101, 10, 2, QStringLiteral("5"));
    // Moving document 3 from January to February changes milk and fruit at 31/01/2024 but not at
    // the end of February.
    db::exec(s.tr, "UPDATE documenti SET data = '2024-02-10' WHERE id = 3");
    // Deleting row 50 removes February's only production.
    db::exec(s.tr, "DELETE FROM righe WHERE id = 50");
    db::exec(s.tr, "UPDATE righe SET quantita = 55, qta_uso = 55 WHERE id = 21");
    s.document(11, "S", QDate(2024, 1, 31));
    s.row(110, 11, 3, QStringLiteral("0.75"));
    db::exec(s.tr, "UPDATE documenti SET genere = 'S' WHERE id = 8");
    db::exec(s.tr, "UPDATE documenti SET data = '2024-01-15' WHERE id = 6");   // the undated one gets a date
    // The comparisons below are meaningful only if these unsaved changes really went through
    // saldi_delta.
    QVERIFY(db::selectValue(s.tr, "SELECT COUNT(*) FROM saldi_delta").toInt() > 0);
    compareAll("unsaved changes over saved months");
    if (QTest::currentTestFailed())
        return;

    // Seen by another desktop before and after they are saved.
    {
        // The other connection sees only what has been saved, so both statements are compared on
        // the saved figures while this transaction still holds unsaved changes. Here the rows are
        // compared in the order they come back.
        auto other = s.openOther();
        db::Transaction tr(*other);
        tr.start();
        const QStringList before = rows(tr, filtered(TfrmMagazzino::MagazzinoSQL(), "31/01/2024", QString(), false, false));
        const QStringList beforeWritten = rows(tr, filtered(ScrittaSQL, "31/01/2024", QString(), false, false));
        QCOMPARE(before, beforeWritten);
        tr.commit();
    }
    // After this second save the kept figures have to match the plain sum again.
    s.tr.commitRetaining();
    compareAll("saved again");
}

// Dates are relative to today, and the date box opens on today, so all three documents count.
// Loaded 6; unloaded 7.5 + 2.5 = 10; balance 6 − 10 = −4. At 2.50 each the amounts are 15, 25 and
// −10.
void TestMagazzino::layoutAndAmounts()
{
    Context ctx;
    // 900: loaded 6, used 10 (a run and an other use): stock -4 at 2.50 each.
    ctx.document(9001, "C", QDate::currentDate().addDays(-3));
    ctx.row(90011, 9001, 900, "6");
    ctx.document(9002, "P", QDate::currentDate().addDays(-2));
    ctx.row(90021, 9002, 900, "7.5");
    ctx.document(9003, "S", QDate::currentDate());
    ctx.row(90031, 9003, 900, "2.5");
    TfrmMagazzino *w = ctx.warehouse();
    QVERIFY(w);
    // On opening, the window becomes the active child and its list becomes the main form's current
    // data set, which enables Print and Grid.
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(ctx.frm->dsCorrente(), w->tabArticoli);
    QCOMPARE(w->MainDataSet, w->tabArticoli);
    QVERIFY(ctx.frm->sbPrint->isEnabled());
    QVERIFY(ctx.frm->sbGrid->isEnabled());

    // Header strip: category, date of today, "<> 0" off, "Solo preferiti n su m" on.
    QCOMPARE(w->pnlFiltro->lblCategoria->text(), QStringLiteral("Visualizza solo categoria"));
    QCOMPARE(w->lblAl->text(), QStringLiteral("Al"));
    QCOMPARE(w->editAl->text(), italian(QDate::currentDate()));
    QCOMPARE(w->cbNonZero->text(), QStringLiteral("<> 0"));
    QVERIFY(!w->cbNonZero->isChecked());
    QVERIFY(w->pnlFiltro->cbPreferiti->isChecked());
    // The check box reads "Solo preferiti " followed by the "n su m" text the data module
    // computes.
    QCOMPARE(w->pnlFiltro->cbPreferiti->text(), QStringLiteral("Solo preferiti ") + dmGenerale->DaiPreferiti());
    QCOMPARE(w->pnlFiltro->cbCategoria->itemText(0), QStringLiteral("<Tutti>"));

    ui::DataGrid *grid = w->grdArticoli;
    QStringList shown;
    for (const ui::GridColumn &c : grid->setup().columns)
        if (grid->isColumnVisible(c.field))
            shown << c.caption;
    QCOMPARE(shown, (QStringList{"Categoria", "Ingrediente", "U.m.", "P.", "Carico", "Scarico", "Giacenza", "€/U.m.",
                                 "€ +", "€ -", "€ ="}));
    QStringList bands;
    for (const ui::GridBand &b : grid->bands())
        bands << b.caption + (b.visible ? "" : " (hidden)");
    // The "Titolazione" band exists but is hidden. The printed list must not show it either.
    QCOMPARE(bands, (QStringList{"Ingrediente", "Dati", "Importi", "Titolazione (hidden)"}));
    QVERIFY(grid->setup().isBoldHeader(grid->columnOf("SALDO")));
    QVERIFY(grid->setup().isBoldHeader(grid->columnOf("IMP_SALDO")));
    // Read-only: nothing editable, the navigator neither adds nor deletes.
    QVERIFY(w->ListOnly);
    // Only the first row's flags are checked; none of these columns may be editable or checkable.
    for (const char *field : {"NOME", "PREZZO", "PREFERITO", "SALDO"})
        QVERIFY2(!(grid->model()->flags(grid->indexOf(0, field)) & (Qt::ItemIsEditable | Qt::ItemIsUserCheckable)), field);

    QVERIFY(listed(w, 900));
    QCOMPARE(cell(w, "NOME"), QStringLiteral("Zenzero candito"));
    // The grid shows the category's and unit's descriptions, not their codes. These are read
    // through another connection, because both come from the saved demo data.
    QCOMPARE(cell(w, "CATEGORIA"),
             ctx.otherSees(QStringLiteral("SELECT descrizione FROM categorie WHERE categoria = '09'")).toString());
    QCOMPARE(cell(w, "UM"),
             ctx.otherSees(QStringLiteral("SELECT desc_it FROM domini WHERE dominio = 'UNITA_MIS' AND valore = 'KG'")).toString());
    QCOMPARE(cell(w, "CARICO"), QStringLiteral("6,00"));
    QCOMPARE(cell(w, "SCARICO"), QStringLiteral("10,00"));
    QCOMPARE(cell(w, "SALDO"), QStringLiteral("-4,00"));
    QCOMPARE(cell(w, "PREZZO"), QStringLiteral("2,50"));
    QCOMPARE(cell(w, "IMP_CARICO"), QStringLiteral("15,00"));
    QCOMPARE(cell(w, "IMP_SCARICO"), QStringLiteral("25,00"));
    QCOMPARE(cell(w, "IMP_SALDO"), QStringLiteral("-10,00"));
    // A negative balance paints the name and the amount light red.
    const QVariant lightRed = QVariant(QColor(255, 96, 96));
    QCOMPARE(background(w, "NOME"), lightRed);
    QCOMPARE(background(w, "IMP_SALDO"), lightRed);

    // Amounts are exact products of the price and the quantity; no price counts as 0.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET prezzo = 1234.57 WHERE id = 900"));
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE righe SET quantita = 3333.33 WHERE id = 90011"));
    ctx.frm->sbRefresh->click();
    QVERIFY(listed(w, 900));
    QCOMPARE(w->tabArticoli->fieldByName("IMP_CARICO").asDecimal(), *db::Decimal::parse("4115229.2181"));
    QCOMPARE(cell(w, "IMP_CARICO"), QStringLiteral("4.115.229,22"));
    QCOMPARE(cell(w, "SALDO"), QStringLiteral("3.323,33"));
    // With a positive balance the name has no background at all.
    QCOMPARE(background(w, "NOME"), QVariant());
    // A null price must give amounts of 0,00, not empty cells.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET prezzo = NULL WHERE id = 900"));
    ctx.frm->sbRefresh->click();
    QVERIFY(listed(w, 900));
    QCOMPARE(cell(w, "IMP_CARICO"), QStringLiteral("0,00"));
    QCOMPARE(cell(w, "IMP_SALDO"), QStringLiteral("0,00"));
    ctx.prompter.verifyDone();
}

// Article 900 has no documents, so only its zero row lists it: every figure is 0,00 and the name
// is yellow.
void TestMagazzino::neverMovedIngredientYellowAndHiddenByNonZero()
{
    Context ctx;
    TfrmMagazzino *w = ctx.warehouse();
    db::DataSet *list = w->tabArticoli;
    const int all = list->recordCount();
    QVERIFY(listed(w, 900));
    for (const char *field : {"CARICO", "SCARICO", "SALDO", "IMP_SALDO"})
        QCOMPARE(cell(w, field), QStringLiteral("0,00"));
    QCOMPARE(background(w, "NOME"), QVariant(QColor(255, 255, 0)));

    // Switching "<> 0" on appends the HAVING line, which takes the list to 17 lines. Every
    // remaining row is then read back to prove its balance is not zero.
    w->cbNonZero->click();
    QVERIFY(w->cbNonZero->isChecked());
    QCOMPARE(list->SelectSQL.size(), 17);
    QCOMPARE(list->SelectSQL.last(), QStringLiteral(" HAVING SUM (c.saldo) <> 0"));
    QVERIFY(!listed(w, 900));
    QVERIFY(list->recordCount() < all);
    for (int r = 0; r < list->recordCount(); ++r)
        QVERIFY(!ui::gridDecimal(list->valueAt(r, list->fieldByName("SALDO").index())).isZero());

    // Switching it off removes the line again and brings back exactly the earlier rows.
    w->cbNonZero->click();
    QCOMPARE(list->SelectSQL.size(), 16);
    QCOMPARE(list->recordCount(), all);
    QVERIFY(listed(w, 900));
    ctx.prompter.verifyDone();
}

// Load 3 today, load 10 tomorrow, unload 1 in two years. Each date typed in the box rewrites the
// date condition and reopens the list.
void TestMagazzino::dateBox()
{
    Context ctx;
    const QDate today = QDate::currentDate();
    ctx.document(9001, "C", today);
    ctx.row(90011, 9001, 900, "3");
    ctx.document(9002, "C", today.addDays(1));
    ctx.row(90021, 9002, 900, "10");
    ctx.document(9003, "S", today.addYears(2));
    ctx.row(90031, 9003, 900, "1");
    TfrmMagazzino *w = ctx.warehouse();
    db::DataSet *list = w->tabArticoli;
    const auto stock = [&] {
        return listed(w, 900) ? cell(w, "CARICO") + " " + cell(w, "SCARICO") + " " + cell(w, "SALDO") : QString("none");
    };
    // Today: tomorrow's load is not counted.
    QCOMPARE(list->SelectSQL[8],
             QStringLiteral("           AND d.data <= '") + today.toString(QStringLiteral("dd.MM.yyyy")) + "'");
    // The condition holds the date as dd.MM.yyyy, and "<=" includes today.
    QCOMPARE(stock(), QStringLiteral("3,00 0,00 3,00"));

    typeDate(w, italian(today.addDays(1)));
    QCOMPARE(stock(), QStringLiteral("13,00 0,00 13,00"));
    // Empty: every document, whatever its date.
    typeDate(w, QString());
    QCOMPARE(list->SelectSQL[8], QStringLiteral("           AND d.data = d.data"));
    QCOMPARE(w->editAl->text(), QString());
    // An empty box counts every dated document: loaded 3 + 10 = 13, unloaded 1, balance 12.
    QCOMPARE(stock(), QStringLiteral("13,00 1,00 12,00"));
    // Before anything moved.
    typeDate(w, italian(today.addDays(-1)));
    QCOMPARE(stock(), QStringLiteral("0,00 0,00 0,00"));

    // A date typed the short way is shown in full; the same date again reads nothing.
    const int opened = list->openCount();
    // A short date such as d.M.yy is shown in full and reopens once. Typing the same date again,
    // and then text that is no date, leaves the open count unchanged.
    typeDate(w, today.addDays(1).toString(QStringLiteral("d.M.yy")));
    QCOMPARE(w->editAl->text(), italian(today.addDays(1)));
    QCOMPARE(stock(), QStringLiteral("13,00 0,00 13,00"));
    QCOMPARE(list->openCount(), opened + 1);
    typeDate(w, italian(today.addDays(1)));
    QCOMPARE(list->openCount(), opened + 1);
    // Text that is no date brings the last date back.
    typeDate(w, QStringLiteral("31/02/2026"));
    QCOMPARE(w->editAl->text(), italian(today.addDays(1)));
    QCOMPARE(list->openCount(), opened + 1);
    ctx.prompter.verifyDone();
}

void TestMagazzino::categoryAndPreferredFilters()
{
    Context ctx;
    TfrmMagazzino *w = ctx.warehouse();
    db::DataSet *list = w->tabArticoli;
    // Counts preferred ingredients in the saved data. Article 900 is added when the condition is
    // empty or names category '09', because it sits in this window's unsaved transaction.
    const auto ingredients = [&](const QString &where) {
        return ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli a JOIN categorie c ON c.categoria = a.categoria "
                                            "WHERE c.tipo = 'I' AND a.preferito = 1") + where).toInt() +
               (where.isEmpty() || where.contains(QLatin1String("'09'")) ? 1 : 0);   // 900, not saved
    };
    const int all = list->recordCount();
    QCOMPARE(all, ingredients(QString()));

    QComboBox *box = w->pnlFiltro->cbCategoria;
    // Choosing a category stores it in the main form's FiltroCategoriaIngredienti. The ingredient
    // table reads the same value, as shown further down.
    box->setCurrentIndex(box->findData(QStringLiteral("09")));
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QStringLiteral("09"));
    QCOMPARE(list->SelectSQL[11], QStringLiteral(" WHERE categoria = '09'"));
    QCOMPARE(list->recordCount(), ingredients(QStringLiteral(" AND a.categoria = '09'")));
    QVERIFY(listed(w, 900));
    // "<Tutti>" removes the filter.
    box->setCurrentIndex(0);
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QString());
    QCOMPARE(list->SelectSQL[11], QStringLiteral(" WHERE categoria = categoria"));
    QCOMPARE(list->recordCount(), all);

    // Not only preferred: the line goes empty, more ingredients.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET preferito = 0 WHERE id = 900"));
    w->pnlFiltro->cbPreferiti->click();
    QVERIFY(!ctx.frm->UsaIngredientiPreferiti);
    QCOMPARE(list->SelectSQL[14], QString());
    QVERIFY(listed(w, 900));
    QCOMPARE(list->recordCount(),
             ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli a JOIN categorie c ON c.categoria = a.categoria "
                                          "WHERE c.tipo = 'I'")).toInt() + 1);

    // Chosen in the ingredient table, applied here when this window comes back.
    TfrmArticoG *table = [&] {
        ctx.frm->Tabellaingredienti1->trigger();
        return qobject_cast<TfrmArticoG *>(ctx.frm->GetMDIForm(QStringLiteral("frmArticoG")));
    }();
    QVERIFY(table);
    QCOMPARE(ctx.frm->ActiveChild(), table);
    table->pnlFiltro->cbCategoria->setCurrentIndex(table->pnlFiltro->cbCategoria->findData(QStringLiteral("01")));
    table->pnlFiltro->cbPreferiti->click();
    QVERIFY(ctx.frm->UsaIngredientiPreferiti);
    ctx.frm->Visualizzamagazzino1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(w->pnlFiltro->category(), QStringLiteral("01"));
    QCOMPARE(box->currentData().toString(), QStringLiteral("01"));
    QVERIFY(w->pnlFiltro->cbPreferiti->isChecked());
    QCOMPARE(list->SelectSQL[11], QStringLiteral(" WHERE categoria = '01'"));
    QCOMPARE(list->SelectSQL[14], QStringLiteral("   AND a.preferito = 1"));
    QCOMPARE(list->recordCount(), ingredients(QStringLiteral(" AND a.categoria = '01'")));
    ctx.prompter.verifyDone();
}

void TestMagazzino::pendingChangesBlockTheFiltersButNotTheDate()
{
    Context ctx;
    ctx.document(9001, "C", QDate::currentDate().addDays(1));
    ctx.row(90011, 9001, 900, "10");
    TfrmMagazzino *w = ctx.warehouse();
    db::DataSet *list = w->tabArticoli;
    // A change pending in another window.
    ctx.frm->Tabellaingredienti1->trigger();
    auto *table = qobject_cast<TfrmArticoG *>(ctx.frm->GetMDIForm(QStringLiteral("frmArticoG")));
    QVERIFY(table);
    QVERIFY(table->tabArticoli->locate(QStringLiteral("ID"), 2));
    table->tabArticoli->edit();
    table->tabArticoli->fieldByName(QStringLiteral("NOME")).setValue(QStringLiteral("Latte fresco"));
    table->tabArticoli->post();
    QVERIFY(dmGenerale->PendingChanges);
    ctx.frm->MDIArea->setActiveSubWindow(w->subWindow());
    QCOMPARE(ctx.frm->ActiveChild(), w);

    // Each blocked action shows the pending-changes message and puts its control back. None of
    // them reopens the list or changes the main form's filter values.
    const int opened = list->openCount();
    const int count = list->recordCount();
    ctx.prompter.expectInfo(Pending);
    w->cbNonZero->click();
    ctx.prompter.verifyDone();
    QVERIFY(!w->cbNonZero->isChecked());
    QCOMPARE(list->SelectSQL.size(), 16);
    QCOMPARE(list->openCount(), opened);
    QCOMPARE(list->recordCount(), count);

    QComboBox *box = w->pnlFiltro->cbCategoria;
    ctx.prompter.expectInfo(Pending);
    box->setCurrentIndex(box->findData(QStringLiteral("09")));
    ctx.prompter.expectInfo(Pending);
    w->pnlFiltro->cbPreferiti->click();
    ctx.prompter.verifyDone();
    QCOMPARE(box->currentIndex(), 0);
    QVERIFY(w->pnlFiltro->cbPreferiti->isChecked());
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QString());
    QVERIFY(ctx.frm->UsaIngredientiPreferiti);
    QCOMPARE(list->openCount(), opened);

    // The ingredient card is not opened either.
    QVERIFY(listed(w, 900));
    // Opening the card by double-click or with the Grid button is blocked too, so no window takes
    // over and ArticoloDaMostrare stays 0.
    ctx.prompter.expectInfo(Pending);
    emit w->grdArticoli->view()->doubleClicked(w->grdArticoli->indexOf(list->recNo(), QStringLiteral("NOME")));
    ctx.prompter.expectInfo(Pending);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));

    // The date is not blocked.
    typeDate(w, italian(QDate::currentDate().addDays(1)));
    QCOMPARE(list->openCount(), opened + 1);
    QVERIFY(listed(w, 900));
    QCOMPARE(cell(w, "SALDO"), QStringLiteral("10,00"));
    ctx.prompter.verifyDone();
    // Rolling back discards the name change and the context's article 900, leaving nothing pending
    // at the end.
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

void TestMagazzino::switchWithTheCard()
{
    Context ctx;
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE articoli SET prezzo = prezzo WHERE id = 900"));
    // The commit saves article 900, inserted by the context, so the card can list it later.
    ctx.frm->sbCommit->click();   // the card lists saved ingredients
    TfrmMagazzino *w = ctx.warehouse();
    db::DataSet *list = w->tabArticoli;
    QVERIFY(listed(w, 5));
    // A double-click on article 5 opens the frmArtico card on it. The main form's
    // ArticoloDaMostrare is used to hand over the article and is cleared once used.
    emit w->grdArticoli->view()->doubleClicked(w->grdArticoli->indexOf(list->recNo(), QStringLiteral("NOME")));
    TfrmMDIChild *card = ctx.frm->ActiveChild();
    QVERIFY(card && card != w);
    QCOMPARE(card->objectName(), QStringLiteral("frmArtico"));
    QCOMPARE(card->MainDataSet->fieldByName(QStringLiteral("ID")).asInteger(), qint64(5));
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));

    // Back on another ingredient handed over by a window.
    list->first();
    ctx.frm->ArticoloDaMostrare = 900;
    ctx.frm->Visualizzamagazzino1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(list->fieldByName(QStringLiteral("ID")).asInteger(), qint64(900));
    QCOMPARE(w->grdArticoli->view()->currentIndex().row(), list->recNo());
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));

    // Grid: the card on the current one.
    ctx.frm->sbGrid->click();
    QCOMPARE(ctx.frm->ActiveChild(), card);
    QCOMPARE(card->MainDataSet->fieldByName(QStringLiteral("ID")).asInteger(), qint64(900));
    ctx.prompter.verifyDone();
}

void TestMagazzino::printedList()
{
    Context ctx;
    // Every later check looks for the header built from the configured company name and VAT
    // number.
    QVERIFY(AppConfig().CompanyName.startsWith(QStringLiteral("Gelateria La Pergola")));
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    ctx.document(9001, "C", QDate::currentDate().addDays(-1));
    ctx.row(90011, 9001, 900, "4");
    TfrmMagazzino *w = ctx.warehouse();
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    const QString pdf = shots.isEmpty() ? dir.filePath(QStringLiteral("magazzino.pdf"))
                                        : shots + QStringLiteral("/situazione_magazzino.pdf");
    const QDate al(2031, 3, 7);
    typeDate(w, italian(al));

    // "Anteprima" of the print pop-up: the preview, printed from it to a file.
    QPageLayout layout;
    QString jobName;
    // The handler records the layout and document name the window set up, sends the output to a
    // PDF file, and has the preview paint into that printer.
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), [&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter *printer = preview->printer();
        layout = printer->pageLayout();
        jobName = printer->docName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    QMenu *menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, ctx.frm->pmStampa);
    ctx.frm->pmStampaAnteprima->trigger();
    menu->hide();
    ctx.prompter.verifyDone();
    // Landscape A4 with 12.5 mm side margins and 15 mm top and bottom margins.
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(layout.pageSize().id(), QPageSize::A4);
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.5, 15, 12.5, 15));
    QCOMPARE(jobName, QStringLiteral("Lista degli ingredienti"));

    const QString text = pdfText(pdf);
    QVERIFY2(text.contains(QStringLiteral("Situazione magazzino al 07/03/2031")), qPrintable(text));
    QVERIFY(text.contains(company));
    // The company at the left of the header, the title in the middle under it: a long company
    // name never runs into the title.
    const QString header = text.section(QLatin1Char('\n'), 0, 0);
    const QString title = text.section(QLatin1Char('\n'), 1, 1);
    QCOMPARE(header.trimmed(), company);
    QVERIFY2(title.indexOf(QLatin1String("Situazione")) > 40, qPrintable(title));
    QVERIFY(text.contains(QStringLiteral("Zenzero candito")));
    QVERIFY(text.contains(QStringLiteral("Giacenza")));
    QVERIFY(text.contains(QStringLiteral("€/U.m.")));
    QVERIFY(text.contains(QStringLiteral("Stampato il ") + italian(QDate::currentDate())));
    QVERIFY(text.contains(QStringLiteral("Pag. 1/")));
    QVERIFY(!text.contains(QStringLiteral("Titolazione")));
    QVERIFY(!text.contains(QStringLiteral("Importi")));
    // Landscape A4 in the file itself: wider than high.
    const QRegularExpressionMatch size =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+)")).match(pdfInfo(pdf));
    QVERIFY(size.hasMatch());
    QCOMPARE(qRound(size.captured(1).toDouble()), 842);
    QCOMPARE(qRound(size.captured(2).toDouble()), 595);

    // "Stampa" of the pop-up asks for the printer; the title follows the date box, and names no
    // date when the box is empty.
    typeDate(w, QString());
    const QString pdf2 = dir.filePath(QStringLiteral("stampa.pdf"));
    ctx.prompter.expectDialog(QStringLiteral("Stampa"), [&](QDialog *d) {
        auto *dialog = qobject_cast<QPrintDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(pdf2);
        return int(QDialog::Accepted);
    });
    menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    ctx.frm->pmStampaStampa->trigger();
    menu->hide();
    ctx.prompter.verifyDone();
    const QString text2 = pdfText(pdf2);
    QVERIFY2(text2.contains(QStringLiteral("Situazione magazzino")), qPrintable(text2));
    QVERIFY(!text2.contains(QStringLiteral("Situazione magazzino al")));

    // The Print button prints at once, without a print dialog
    if (QPrinterInfo::defaultPrinter().isNull()) {
        // (here, without a printer, the save dialog of the PDF, cancelled)
        ctx.prompter.expectSaveFileName(QString());
        ctx.frm->sbPrint->click();
        ctx.prompter.verifyDone();
    }
}

// Yesterday's load and today's run leave 900 at −4 (red) and article 2 at 120 − 40 = 80. The
// window is captured before and after "<> 0".
void TestMagazzino::screenshot()
{
    Context ctx;
    ctx.document(9001, "C", QDate::currentDate().addDays(-1));
    ctx.row(90011, 9001, 900, "6");
    ctx.row(90012, 9001, 2, "120");
    ctx.document(9002, "P", QDate::currentDate());
    ctx.row(90021, 9002, 900, "10");
    ctx.row(90022, 9002, 2, "40");
    TfrmMagazzino *w = ctx.warehouse();
    QVERIFY(listed(w, 5));
    grabTo(ctx.frm.get(), QStringLiteral("frmMagazzino.png"));
    w->cbNonZero->click();
    grabTo(ctx.frm.get(), QStringLiteral("frmMagazzino_non_zero.png"));
    ctx.prompter.verifyDone();
}

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(TestMagazzino)
#include "tst_magazzino.moc"
