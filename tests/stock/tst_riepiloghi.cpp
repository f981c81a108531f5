// The operations summary on a real demo database, offscreen: the first opening on this year's
// loads, the period dialog and the period line, the four kinds with their lists, "Tutti" with its
// filters and colours, the usage dates of the loads, the way to the movement window and back, and
// the printed registers and totals.
#include "app/AppConfig.h"
#include "app/ProgramContext.h"
#include "stock/MovimentiSQL.h"
#include "stock/frmCarico.h"
#include "stock/frmDoc.h"
#include "stock/frmPeriodo.h"
#include "ui/DataGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QMenu>
#include <QStandardPaths>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// The year the tests run in, read once; the fixture puts a load in the year before and one in the
// year after, so the default period of this year holds only the documents between them.
const int Anno = QDate::currentDate().year();

// Captions of the visible columns in grid order, hidden ones left out, so a comparison checks what
// the user sees and not the column set behind it.
QStringList captions(ui::DataGrid *g)
{
    QStringList out;
    for (const ui::GridColumn &c : g->columns())
        if (g->isColumnVisible(c.field))
            out << c.caption;
    return out;
}

// Milk 9001 and sugar 9002 (ingredients), water 9003, recipe 9100 of 25 kg made of both; loads,
// a run and other uses this year, a load last year and a load next year.
void fixture()
{
    // Day 0 of this year: the load, the run and the other uses fall on days 9, 10 and 11 after it,
    // that is 10, 11 and 12 January.
    const QDate y0(Anno, 1, 1);
    // Turns a date into an ISO date literal, DATE 'yyyy-MM-dd', so the inserts do not depend on
    // the server's date format.
    const auto d = [](const QDate &date) { return QStringLiteral("DATE '%1'").arg(date.toString(Qt::ISODate)); };
    // Ids from 9000 up keep these rows apart from the demonstration data. Milk: 5 loaded last
    // year, 10 this year, 12 used by the run, 1 and 2 in other uses. Sugar: 4 loaded, 6 used by
    // the run, 3 loaded next year. Water is loaded only.
    const QStringList sql{
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9001, 'Latte prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9002, 'Zucchero prova', 'KG', '03', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9003, 'Acqua prova', 'LT', '00', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) VALUES (9100, 'Crema prova', 'KG', 'CRE', 1, 1250)",
        QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id) VALUES (8000, 'C', %1, %2, 'V1', 'DDT', 1)")
            .arg(d(QDate(Anno - 1, 12, 30))).arg(Anno - 1),
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80001, 8000, 9001, 5, 5, 0)",
        QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id) VALUES (8001, 'C', %1, %2, 'Z1', 'DDT', 1)")
            .arg(d(y0.addDays(9))).arg(Anno),
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80011, 8001, 9001, 10, 10, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80012, 8001, 9002, 4, 4, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80013, 8001, 9003, 7, 7, 0)",
        QStringLiteral("INSERT INTO documenti (id, genere, data, anno, quantita, qta_pf, art_id_base) VALUES (8002, 'P', %1, %2, 20, 25, 9100)")
            .arg(d(y0.addDays(10))).arg(Anno),
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80021, 8002, 9001, 12, 12, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80022, 8002, 9002, 6, 6, 0)",
        QStringLiteral("INSERT INTO documenti (id, genere, data, anno) VALUES (8003, 'S', %1, %2)").arg(d(y0.addDays(11))).arg(Anno),
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (80031, 8003, 9001, 1, 1, 0, 'DEG')",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (80032, 8003, 9001, 2, 2, 0, 'OMA')",
        QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id) VALUES (8004, 'C', %1, %2, 'N1', 'FT', 2)")
            .arg(d(QDate(Anno + 1, 1, 5))).arg(Anno + 1),
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80041, 8004, 9002, 3, 3, 0)",
    };
    // Written through the program's own transaction, so the forms that read through it see the
    // rows at once.
    for (const QString &s : sql)
        db::exec(dmGenerale->ta1, s);
    // Commits but keeps the transaction open, as the forms opened afterwards still read through
    // it.
    dmGenerale->ta1.commitRetaining();
}

// Opens the summary from its menu action; the window is then found by its name among the MDI
// children, and the cast gives null if that child is not a TfrmDoc.
TfrmDoc *open(ProgramContext &ctx)
{
    ctx.frm->Riepiloghi1->trigger();
    return qobject_cast<TfrmDoc *>(ctx.frm->GetMDIForm(QStringLiteral("frmDoc")));
}

// One field of one record, looked up by name on every call; a missing name fails inside
// fieldByName.
QVariant value(db::DataSet *ds, int record, const char *field)
{
    return ds->valueAt(record, ds->fieldByName(QString::fromLatin1(field)).index());
}

// The records of a list as lines of the named fields, in its order.
QStringList rows(db::DataSet *ds, const QStringList &fields)
{
    // A list without ART_ID, such as a totals list keyed by name, keeps all its records; the skip
    // below applies only where the field exists.
    QStringList out;
    for (int i = 0; i < ds->recordCount(); ++i) {
        // The demonstration data's own movements aside.
        if (const db::Field *art = ds->findField(QStringLiteral("ART_ID")); art && ds->valueAt(i, art->index()).toInt() < 9000)
            continue;
        // NULL becomes "-" and a decimal gets two places, so a run head with no row id reads
        // "8002|-|9100|..." and a quantity of 6 reads "6.00".
        QStringList line;
        for (const QString &f : fields) {
            const QVariant v = ds->valueAt(i, ds->fieldByName(f).index());
            if (v.isNull())
                line << QStringLiteral("-");
            else if (v.userType() == qMetaTypeId<db::Decimal>())
                line << v.value<db::Decimal>().toString(2);
            else
                line << v.toString();
        }
        out << line.join(QLatin1Char('|'));
    }
    return out;
}

// The lines of a statement that hold its period.
QStringList periodLines(const QStringList &sql)
{
    // Both forms of the period line start with three spaces and "AND d.data": the open "= d.data"
    // and the bounded ">= ... and <=", so every list's period can be checked whatever the line it
    // sits on.
    QStringList out;
    for (const QString &l : sql)
        if (l.startsWith(QLatin1String("   AND d.data")))
            out << l;
    return out;
}

// Runs pdftotext with its layout mode, writing to standard output; after 30 seconds without an end
// it gives an empty text, on which the following checks fail and print it.
QString pdfText(const QString &pdf)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000))
        return QString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

void grab(QWidget *w, const QString &name)
{
    // Screenshots are saved only when this variable names a folder; without it the call just lets
    // pending events run.
    const QByteArray dir = qgetenv("BRIVOLA_SCREENSHOTS");
    // Posted and pending events are handled first, so the grab shows the window as laid out after
    // the last change.
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    if (!dir.isEmpty())
        w->grab().save(QString::fromLocal8Bit(dir) + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Answers the period dialog: chooses "Dal:" with the two dates and OK.
ScriptedPrompter::DialogHandler scegliDate(const QDate &dal, const QDate &al)
{
    // The dates are captured by value, as the handler runs later, when the dialog opens; any other
    // dialog is rejected.
    return [dal, al](QDialog *d) {
        auto *p = qobject_cast<TfrmPeriodo *>(d);
        if (!p)
            return int(QDialog::Rejected);
        // "Dal:" must be checked before the dates are set, as the test expects them read from the
        // range fields only in that mode.
        p->rbDal->setChecked(true);
        p->edtDal->setDate(dal);
        p->edtAl->setDate(al);
        return int(QDialog::Accepted);
    };
}

// Answers the print preview by printing its pages into a PDF file.
ScriptedPrompter::DialogHandler anteprimaPdf(const QString &pdf, QPageLayout *layout = nullptr, QString *job = nullptr)
{
    // Captures by value, the pointers included: the caller's layout and job name are filled in
    // while the dialog is shown.
    return [=](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter *printer = preview->printer();
        // Read before the output is switched to PDF, so they are the settings the program gave the
        // printer.
        if (layout)
            *layout = printer->pageLayout();
        if (job)
            *job = printer->docName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(pdf);
        // Emitting the preview's own signal makes the program paint its pages into this printer,
        // which now writes the PDF file.
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    };
}

} // namespace

class TestRiepiloghi : public QObject {
    Q_OBJECT
private slots:
    // The database engine is shut down once, after the last test, since every test opens its own
    // program context on it.
    void cleanupTestCase() { db::engine::shutdown(); }
    void firstOpeningOnThisYearsLoads();
    void periodDialog();
    void allMovementsWithFilters();
    void registersAndTotals();
    void usageDatesOfTheLoads();
    void toTheMovementWindowAndBack();
    void printing();
};

void TestRiepiloghi::firstOpeningOnThisYearsLoads()
{
    ProgramContext ctx(true);
    fixture();
    TfrmDoc *w = open(ctx);
    QVERIFY(w);
    // On first opening the summary shows the loads.
    QCOMPARE(ctx.frm->SummaryKind, QStringLiteral("C"));
    QCOMPARE(w->lblTitolo->text(), QStringLiteral("CARICHI - dal 01/01/%1 al 31/12/%1").arg(Anno));
    QCOMPARE(w->cbSelettore->currentText(), QStringLiteral("CARICHI"));
    QVERIFY(w->cbSelettore->isHidden());
    QCOMPARE(w->qCarico->SelectSQL[8], QStringLiteral("   AND d.data >= '01.01.%1' and d.data <= '31.12.%1'").arg(Anno));
    QCOMPARE(captions(w->grdCarico),
             (QStringList{"Data doc.", "Nr. doc", "Tipo doc.", "Fornitore", "Ingrediente", "Stato", "U.m.", "Q.tà"}));
    QCOMPARE(captions(w->grdCaricoT), (QStringList{"Ingrediente", "U.m.", "Q.tà"}));
    QVERIFY(w->grdCarico->isVisible() && w->grdCaricoT->isVisible() && !w->grdTot->isVisible());
    QVERIFY(w->chkDateUtilizzo->isVisible() && !w->chkDateUtilizzo->isChecked() && !w->chkAcqua->isVisible());
    QCOMPARE(ctx.frm->dsCorrente(), w->qCarico);
    // This year's loads only, the last one current; the totals list beside them.
    QVERIFY(!w->qCarico->locate(QStringLiteral("DOC_ID"), 8000));
    QVERIFY(!w->qCarico->locate(QStringLiteral("DOC_ID"), 8004));
    QVERIFY(w->qCarico->locate(QStringLiteral("RIGA_ID"), 80011));
    // Units are shown by their description ('LT' as "Litri") and document types by theirs ('DDT').
    QCOMPARE(w->grdCarico->cellText(w->qCarico->recNo(), QStringLiteral("UM")), QStringLiteral("Litri"));
    QCOMPARE(w->grdCarico->cellText(w->qCarico->recNo(), QStringLiteral("TIPO")), QStringLiteral("Documento di trasporto"));
    QVERIFY(w->qCaricoT->locate(QStringLiteral("ART_ID_DESC"), QStringLiteral("Zucchero prova")));
    // Sugar's total in the period is the 4 of load 8001 alone, next year's 3 being outside; the
    // grid shows one decimal with a comma.
    QCOMPARE(w->grdCaricoT->cellText(w->qCaricoT->recNo(), QStringLiteral("QUANTITA")), QStringLiteral("4,0"));
    // A load's date and number shown once for its rows.
    w->qCarico->locate(QStringLiteral("RIGA_ID"), 80012);
    QVERIFY(w->grdCarico->isMergedWithAbove(w->qCarico->recNo(), QStringLiteral("DATA")));
    QVERIFY(w->grdCarico->isMergedWithAbove(w->qCarico->recNo(), QStringLiteral("NUMERO")));

    // The window reopens on the kind it was left on.
    QVERIFY(w->ScegliGenere(QStringLiteral("S")));
    w->subWindow()->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    w = open(ctx);
    // The new window starts on the kind the previous one was left on.
    QCOMPARE(w->cbSelettore->currentText(), QStringLiteral("ALTRI USI"));
    QVERIFY(w->grdScarico->isVisible() && !w->grdCarico->isVisible());
    QVERIFY(w->btnAltriUsi->isChecked());
    grab(w, QStringLiteral("frmDoc_altri_usi"));
    // Fails if a dialog or message expected by the prompter never came.
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::periodDialog()
{
    ProgramContext ctx(true);
    fixture();
    TfrmDoc *w = open(ctx);
    // The same dialog object is read after each click below, which is how the test sees the
    // choices kept or restored.
    TfrmPeriodo *p = TfrmPeriodo::instance(ctx.frm.get());
    QCOMPARE(p->windowTitle(), QStringLiteral("Scelta periodo"));
    QVERIFY(p->rbAnno->isChecked());
    QCOMPARE(p->edtAnno->minimum(), 2010);
    QCOMPARE(p->edtAnno->maximum(), 2100);
    QCOMPARE(p->cbMese->count(), 12);
    QCOMPARE(p->cbMese->itemText(0), QStringLiteral("Gennaio"));
    QCOMPARE(p->cbMese->itemData(11).toString(), QStringLiteral("12"));
    // In year mode only the year field is enabled; month and dates stay disabled.
    QVERIFY(p->edtAnno->isEnabled() && !p->cbMese->isEnabled() && !p->edtDal->isEnabled());

    // A month of a year: its first and last day.
    p->rbMese->setChecked(true);
    p->edtAnno->setValue(2024);
    p->cbMese->setCurrentIndex(1);
    QCOMPARE(p->Dal(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    QCOMPARE(p->Al(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));
    QVERIFY(p->edtAnno->isEnabled() && p->cbMese->isEnabled() && !p->edtAl->isEnabled());

    // Cancelled: nothing changes, not even the choices the dialog shows next time.
    const QString before = w->lblTitolo->text();
    // The handler changes mode, date and year and then rejects, to prove the dialog puts back
    // every choice it had.
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"), [](QDialog *d) {
        auto *p = static_cast<TfrmPeriodo *>(d);
        p->rbDal->setChecked(true);
        p->edtDal->setDate(QDate(2023, 3, 1));
        p->edtAnno->setValue(2023);
        return int(QDialog::Rejected);
    });
    w->btnPeriodo->click();
    ctx.prompter.verifyDone();
    QCOMPARE(w->lblTitolo->text(), before);
    // After the rejection the month mode, 2024 and February are back as they were before the
    // click.
    QVERIFY(p->rbMese->isChecked());
    QCOMPARE(p->edtAnno->value(), 2024);
    QCOMPARE(p->cbMese->currentIndex(), 1);
    QCOMPARE(p->Dal(), QDateTime(QDate(2024, 2, 1), QTime(0, 0)));
    QCOMPARE(p->Al(), QDateTime(QDate(2024, 2, 29), QTime(23, 59, 59, 999)));

    // Last year, through the year choice: the title and every list follow.
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"), [](QDialog *d) {
        auto *p = static_cast<TfrmPeriodo *>(d);
        p->rbAnno->setChecked(true);
        p->edtAnno->setValue(Anno - 1);
        return int(QDialog::Accepted);
    });
    w->btnPeriodo->click();
    ctx.prompter.verifyDone();
    QCOMPARE(w->lblTitolo->text(), QStringLiteral("CARICHI - dal 01/01/%1 al 31/12/%1").arg(Anno - 1));
    QVERIFY(w->qCarico->active());
    // Only load 8000 falls in last year.
    QCOMPARE(w->qCarico->recordCount(), 1);
    QCOMPARE(value(w->qCarico, 0, "DOC_ID").toInt(), 8000);
    // All seven lists get the new period, not only the one shown.
    for (db::DataSet *ds : {w->qCarico, w->qCaricoT, w->qProd, w->qProdT, w->qScarico, w->qScaricoT, w->qTot})
        for (const QString &l : periodLines(ds->SelectSQL))
            QCOMPARE(l, QStringLiteral("   AND d.data >= '01.01.%1' and d.data <= '31.12.%1'").arg(Anno - 1));

    // From 1 January of this year to today: every document, whatever its date.
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"), scegliDate(QDate(Anno, 1, 1), QDate::currentDate()));
    w->btnPeriodo->click();
    ctx.prompter.verifyDone();
    QCOMPARE(w->qCarico->SelectSQL[8], QStringLiteral("   AND d.data = d.data"));
    // With the open period both last year's and next year's loads are listed, while the title
    // still shows the chosen dates.
    QVERIFY(w->qCarico->locate(QStringLiteral("DOC_ID"), 8000));
    QVERIFY(w->qCarico->locate(QStringLiteral("DOC_ID"), 8004));
    QCOMPARE(w->lblTitolo->text(),
             QStringLiteral("CARICHI - dal 01/01/%1 al %2").arg(Anno).arg(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"))));
    // The dialog keeps the user's choice for the next time.
    QVERIFY(p->rbDal->isChecked());
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::allMovementsWithFilters()
{
    ProgramContext ctx(true);
    fixture();
    // A supplier with a long name: its reference is cut at 100 characters, the list still reads.
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE anagrafica SET ragione = '%1' WHERE id = 1").arg(QString(95, QLatin1Char('L'))));
    // Milk goes below zero: 5 + 10 - 14 - 1 - 2 (last year's load is before the period).
    db::exec(dmGenerale->ta1, "UPDATE righe SET quantita = 14, qta_uso = 14 WHERE id = 80021");
    dmGenerale->ta1.commitRetaining();
    TfrmDoc *w = open(ctx);
    // "T" is the all-movements kind, "Tutti".
    QVERIFY(w->ScegliGenere(QStringLiteral("T")));
    QCOMPARE(w->lblTitolo->text(), QStringLiteral("TUTTI - dal 01/01/%1 al 31/12/%1").arg(Anno));
    QVERIFY(w->grdTot->isVisible() && !w->grdCarico->isVisible() && !w->grdCaricoT->isVisible());
    // On "Tutti" the negative-stock filter starts checked.
    QVERIFY(w->chkAcqua->isVisible() && w->chkNegativi->isVisible() && w->chkNegativi->isChecked());
    QCOMPARE(captions(w->grdTot), (QStringList{"Data", "Riferimento", "Genere", "Ingrediente", "Carico", "Scarico", "Giacenza"}));
    QCOMPARE(ctx.frm->dsCorrente(), w->qTot);
    const QStringList fields{"ID", "ID_RIGA", "ART_ID", "GENERE_DESC", "CARICO", "SCARICO", "SALDO"};
    // Negative stock only: the run leaves sugar at 4 - 6 = -2, milk goes from 5 + 10 - 14 = 1 to 0
    // and then -2 with the two other uses.
    QCOMPARE(rows(w->qTot, fields),
             (QStringList{"8002|80022|9002|Produzione|-|6.00|-2.00", "8003|80032|9001|Altri usi|-|2.00|-2.00"}));
    QVERIFY(w->qTot->locate(QStringLiteral("ID_RIGA"), 80022));
    const int neg = w->qTot->recNo();
    // A negative stock cell is painted red; the other cells of that row have no background.
    QCOMPARE(w->grdTot->model()->data(w->grdTot->indexOf(neg, QStringLiteral("SALDO")), Qt::BackgroundRole).value<QBrush>().color(),
             QColor(255, 0, 0));
    QVERIFY(!w->grdTot->model()->data(w->grdTot->indexOf(neg, QStringLiteral("RIFERIMENTO")), Qt::BackgroundRole).isValid());

    // Every movement of the period: the run as a load of 25 of its product and the unloads of its
    // ingredients; no water.
    w->chkNegativi->setChecked(false);
    QCOMPARE(w->qTot->SelectSQL[movimenti::LineNegativi], QString());
    // Rows come in stock order; water (9003) is left out, and next year's load is outside the
    // period.
    QCOMPARE(rows(w->qTot, fields),
             (QStringList{"8001|80011|9001|Carico|10.00|-|15.00", "8001|80012|9002|Carico|4.00|-|4.00",
                          "8002|-|9100|Produzione|25.00|-|0.00", "8002|80021|9001|Produzione|-|14.00|1.00",
                          "8002|80022|9002|Produzione|-|6.00|-2.00", "8003|80031|9001|Altri usi|-|1.00|0.00",
                          "8003|80032|9001|Altri usi|-|2.00|-2.00"}));
    QVERIFY(w->qTot->locate(QStringLiteral("ID_RIGA"), 80021));
    // The run's ingredient row shows no reference of its own: the cell merges with the head above.
    QCOMPARE(w->grdTot->cellText(w->qTot->recNo(), QStringLiteral("RIFERIMENTO")), QString());   // merged with the head
    QVERIFY(w->grdTot->isMergedWithAbove(w->qTot->recNo(), QStringLiteral("RIFERIMENTO")));
    w->qTot->setRecNo(w->qTot->recNo() - 1);
    // The head's reference is the product's kilograms, " Kg. " and the recipe's name.
    QCOMPARE(w->grdTot->cellText(w->qTot->recNo(), QStringLiteral("RIFERIMENTO")), QStringLiteral("25.00 Kg. Crema prova"));
    // Row 80031 leaves milk at exactly 0, and its ingredient cell is expected in yellow.
    QVERIFY(w->qTot->locate(QStringLiteral("ID_RIGA"), 80031));
    QCOMPARE(w->grdTot->model()->data(w->grdTot->indexOf(w->qTot->recNo(), QStringLiteral("ART_ID_DESC")), Qt::BackgroundRole)
                 .value<QBrush>()
                 .color(),
             QColor(255, 255, 0));
    QVERIFY(w->qTot->locate(QStringLiteral("ID_RIGA"), 80011));
    // The supplier's reference is cut to its first 100 characters.
    QCOMPARE(w->grdTot->cellText(w->qTot->recNo(), QStringLiteral("RIFERIMENTO")),
             (QStringLiteral("Documento di trasporto - Z1 - ") + QString(95, QLatin1Char('L'))).left(100));

    // Water with "Mostra acqua".
    QVERIFY(!w->qTot->locate(QStringLiteral("ART_ID"), 9003));
    w->chkAcqua->setChecked(true);
    // "Mostra acqua" puts an always-true condition in place of the filter on category '00'.
    QCOMPARE(w->qTot->SelectSQL[movimenti::LineAcqua], QStringLiteral("   AND a.categoria = a.categoria"));
    QVERIFY(w->qTot->locate(QStringLiteral("ART_ID"), 9003));
    QCOMPARE(w->qTot->recNo() >= 0, true);
    // The last row current after every reading.
    w->chkAcqua->setChecked(false);
    // After each read the last row is current, here after unchecking water again.
    QCOMPARE(w->qTot->recNo(), w->qTot->recordCount() - 1);
    grab(w, QStringLiteral("frmDoc_tutti"));
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::registersAndTotals()
{
    ProgramContext ctx(true);
    fixture();
    // A second run of the same product, and an other use of sugar.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO documenti (id, genere, data, anno, quantita, qta_pf, art_id_base) "
                                             "VALUES (8005, 'P', DATE '%1-01-11', %1, 8, 10.5, 9100)").arg(Anno));
    // Sugar's other use is added to document 8003, so milk's lines below must not take it in.
    db::exec(dmGenerale->ta1, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (80033, 8003, 9002, 0.5, 0.5, 0, 'DEG')");
    dmGenerale->ta1.commitRetaining();
    TfrmDoc *w = open(ctx);

    QVERIFY(w->ScegliGenere(QStringLiteral("P")));
    QCOMPARE(captions(w->grdProd), (QStringList{"Data", "Prodotto", "Su litri", "Kg p.f."}));
    QCOMPARE(captions(w->grdProdT), (QStringList{"Totali per prodotto", "Litri", "Kg"}));
    QVERIFY(w->qProd->locate(QStringLiteral("ID"), 8002));
    // At least the two runs of the fixture; the demonstration data may add its own.
    const int runs = w->qProd->recordCount();
    QVERIFY(runs >= 2);
    QVERIFY(w->qProdT->locate(QStringLiteral("NOME"), QStringLiteral("Crema prova")));
    // The totals of the two runs: 20 + 8 = 28 litres and 25 + 10.5 = 35.50 kg.
    QCOMPARE(w->grdProdT->cellText(w->qProdT->recNo(), QStringLiteral("QUANTITA")), QStringLiteral("28,00"));
    QCOMPARE(w->grdProdT->cellText(w->qProdT->recNo(), QStringLiteral("QTA_PF")), QStringLiteral("35,50"));
    // Both grids show the same footer; its sum covers the demonstration runs too, so it is at
    // least 35.50.
    QCOMPARE(w->grdProd->footerText(QStringLiteral("QTA_PF")), w->grdProdT->footerText(QStringLiteral("QTA_PF")));
    QVERIFY(w->grdProd->footerSum(QStringLiteral("QTA_PF")) >= *db::Decimal::parse(QStringLiteral("35.50")));
    QVERIFY(w->qProd->locate(QStringLiteral("ID"), 8005));
    // 8005 shares its date with 8002, so the date cell merges with the row above.
    QVERIFY(w->grdProd->isMergedWithAbove(w->qProd->recNo(), QStringLiteral("DATA")));
    grab(w, QStringLiteral("frmDoc_produzioni"));

    QVERIFY(w->ScegliGenere(QStringLiteral("S")));
    QCOMPARE(captions(w->grdScarico), (QStringList{"Data", "Ingrediente", "Uso", "U.m.", "Q.tà"}));
    QCOMPARE(captions(w->grdScaricoT), (QStringList{"Totali per ingrediente", "Uso", "U.m.", "Q.tà"}));
    QVERIFY(w->qScarico->locate(QStringLiteral("RIGA_ID"), 80032));
    // The use code 'OMA' is shown by its description.
    QCOMPARE(w->grdScarico->cellText(w->qScarico->recNo(), QStringLiteral("TIPO_USO")), QStringLiteral("Omaggio"));
    // Per ingredient, a line per kind of use and then its "TOTALE" in bold (its name not).
    QStringList milk;
    for (int i = 0; i < w->qScaricoT->recordCount(); ++i) {
        if (value(w->qScaricoT, i, "ART_ID_DESC").toString() != QLatin1String("Latte prova"))
            continue;
        milk << value(w->qScaricoT, i, "TIPO_USO").toString() + QLatin1Char(' ') + w->grdScaricoT->cellText(i, QStringLiteral("QUANTITA"));
        // ORDINE 1 marks the "TOTALE" line of an ingredient; only its quantity and use cells are
        // bold.
        const bool total = value(w->qScaricoT, i, "ORDINE").toInt() == 1;
        const ui::GridSetup setup = w->grdScaricoT->setup();
        QCOMPARE(setup.cellBold(i, QStringLiteral("QUANTITA")), total);
        QCOMPARE(setup.cellBold(i, QStringLiteral("TIPO_USO")), total);
        QVERIFY(!setup.cellBold(i, QStringLiteral("ART_ID_DESC")));
        QCOMPARE(value(w->qScaricoT, i, "UM").toString(), QStringLiteral("Litri"));
    }
    // Milk's uses: 1 of "Degustazione", 2 of "Omaggio", 3 in all.
    QCOMPARE(milk, (QStringList{"Degustazione 1,00", "Omaggio 2,00", "TOTALE 3,00"}));
    grab(w, QStringLiteral("frmDoc_altri_usi_totali"));
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::usageDatesOfTheLoads()
{
    ProgramContext ctx(true);
    fixture();
    TfrmDoc *w = open(ctx);
    // A whole history: every load, with the dates the procedure gives one statement per row.
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"), scegliDate(QDate(Anno, 1, 1), QDate::currentDate()));
    w->btnPeriodo->click();
    QVERIFY(w->qCarico->locate(QStringLiteral("RIGA_ID"), 80012));
    w->chkDateUtilizzo->setChecked(true);
    // Turning the usage dates on reads the list again and comes back to the row that was current.
    QCOMPARE(value(w->qCarico, w->qCarico->recNo(), "RIGA_ID").toInt(), 80012);   // back on its row
    QVERIFY(!w->grdCaricoT->isVisible());
    QVERIFY(w->grdCarico->isColumnVisible(QStringLiteral("INIZIO_UTILIZZO")));
    // The eight load columns come first; the two usage columns follow them.
    QCOMPARE(captions(w->grdCarico).mid(8), (QStringList{"Inizio utilizzo", "Fine utilizzo"}));
    int dated = 0;
    for (int i = 0; i < w->qCarico->recordCount(); ++i) {
        // The same procedure called on its own for the row's article, stock key and quantity with
        // two decimals; its result must match the list's columns exactly.
        const QString sql = QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(%1, '%2', %3)")
                                .arg(value(w->qCarico, i, "ART_ID").toInt())
                                .arg(value(w->qCarico, i, "SALDO_ID").toString(),
                                     value(w->qCarico, i, "QUANTITA_RIGA").value<db::Decimal>().toString(2));
        db::Statement s(dmGenerale->ta1, sql);
        auto rs = s.open();
        QVERIFY(rs->next());
        QCOMPARE(value(w->qCarico, i, "INIZIO_UTILIZZO"), rs->value(0));
        QCOMPARE(value(w->qCarico, i, "FINE_UTILIZZO"), rs->value(1));
        dated += rs->value(0).isNull() ? 0 : 1;
    }
    // At least three rows, counting only those with a start date.
    QVERIFY(dated >= 3);
    // Last year's 5 of milk used up by this year's run, on its date.
    QVERIFY(w->qCarico->locate(QStringLiteral("RIGA_ID"), 80001));
    // Last year's 5 of milk run out with the run, dated day 10 after 1 January, that is 11
    // January.
    QCOMPARE(value(w->qCarico, w->qCarico->recNo(), "FINE_UTILIZZO").toDate(), QDate(Anno, 1, 11));
    grab(w, QStringLiteral("frmDoc_date_utilizzo"));
    w->chkDateUtilizzo->setChecked(false);
    // Turning the dates off hides their columns and brings back the totals beside the loads.
    QVERIFY(!w->grdCarico->isColumnVisible(QStringLiteral("INIZIO_UTILIZZO")));
    QVERIFY(w->grdCaricoT->isVisible());
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::toTheMovementWindowAndBack()
{
    ProgramContext ctx(true);
    fixture();
    TfrmDoc *w = open(ctx);
    QVERIFY(w->ScegliGenere(QStringLiteral("S")));
    QVERIFY(w->qScarico->locate(QStringLiteral("DOC_ID"), 8003));
    // A double click on the date of row 8003 opens the movement window on that document.
    emit w->grdScarico->view()->doubleClicked(w->grdScarico->indexOf(w->qScarico->recNo(), QStringLiteral("DATA")));
    auto *movimenti = qobject_cast<TfrmCarico *>(ctx.frm->ActiveChild());
    QVERIFY(movimenti);
    QCOMPARE(movimenti->modo(), QStringLiteral("S"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName(QStringLiteral("ID")).asInteger(), 8003);
    // The document to show is cleared once the movement window has moved to it.
    QCOMPARE(ctx.frm->DocDaMostrare, 0);

    // Grid from the movement window on a run: back here on production, on that run.
    ctx.frm->Produzione1->trigger();
    QVERIFY(dmGenerale->tabDoc->locate(QStringLiteral("ID"), 8002));
    movimenti->GridProc();
    // Going back to the summary changes its kind to production and places it on the same run.
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(ctx.frm->SummaryKind, QStringLiteral("P"));
    QVERIFY(w->grdProd->isVisible());
    QCOMPARE(w->qProd->fieldByName(QStringLiteral("ID")).asInteger(), 8002);
    QCOMPARE(ctx.frm->dsCorrente(), w->qProd);

    // From "Tutti": the row's own kind.
    QVERIFY(w->ScegliGenere(QStringLiteral("T")));
    w->chkNegativi->setChecked(false);
    QVERIFY(w->qTot->locate(QStringLiteral("ID_RIGA"), 80012));
    // From "Tutti" the movement window opens in the row's own kind, a load ('C'), on its document
    // 8001.
    w->GridProc();
    QCOMPARE(movimenti->modo(), QStringLiteral("C"));
    QCOMPARE(dmGenerale->tabDoc->fieldByName(QStringLiteral("ID")).asInteger(), 8001);

    // With changes pending the kind stays and nothing opens.
    dmGenerale->tabDoc->edit();
    dmGenerale->tabDoc->fieldByName(QStringLiteral("NUMERO")).setValue(QStringLiteral("Z2"));
    ctx.frm->MDIArea->setActiveSubWindow(w->subWindow());
    ctx.prompter.expectInfo(QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare."));
    // Changing the kind is refused with a message; the kind and its checked button stay on
    // "Tutti".
    QVERIFY(!w->ScegliGenere(QStringLiteral("C")));
    QCOMPARE(ctx.frm->SummaryKind, QStringLiteral("T"));
    QVERIFY(w->btnTutti->isChecked() && !w->btnCarico->isChecked());
    ctx.prompter.verifyDone();
}

void TestRiepiloghi::printing()
{
    // Skipped where pdftotext cannot be found, as the printed text is read back through it.
    if (QStandardPaths::findExecutable(QStringLiteral("pdftotext")).isEmpty())
        QSKIP("pdftotext (poppler-utils) is not installed");
    ProgramContext ctx(true);
    fixture();
    TfrmDoc *w = open(ctx);
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    // The PDFs go into the screenshots folder when one is set, so they can be looked at; otherwise
    // into a temporary folder removed at the end.
    const auto pdfPath = [&](const QString &name) { return (shots.isEmpty() ? dir.path() : shots) + QLatin1Char('/') + name; };
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    const QString periodo = QStringLiteral(" dal 01/01/%1 al 31/12/%1").arg(Anno);

    // Print: the period dialog first; cancelled, nothing is printed (not even the totals).
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"), [](QDialog *) { return int(QDialog::Rejected); });
    ctx.frm->sbPrint->click();
    ctx.prompter.verifyDone();

    // The register previewed: the period dialog, then the pages.
    QPageLayout layout;
    QString job;
    // The period dialog is expected before the preview and answered without a handler of its own.
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"));
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), anteprimaPdf(pdfPath("registro_carico.pdf"), &layout, &job));
    w->Anteprima_stampa(true, false, true);
    ctx.prompter.verifyDone();
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    // Landscape with 12.5 mm at the sides and 15 mm at top and bottom.
    QCOMPARE(layout.margins(QPageLayout::Millimeter), QMarginsF(12.5, 15, 12.5, 15));
    QCOMPARE(job, QStringLiteral("Registro di carico"));
    QString text = pdfText(pdfPath("registro_carico.pdf"));
    QVERIFY2(text.contains(company), qPrintable(text));
    QVERIFY(text.contains(QStringLiteral("Registro di carico") + periodo));
    QVERIFY(text.contains(QStringLiteral("Stampato il")));
    // Every row of the load prints its date and number.
    QCOMPARE(text.count(QStringLiteral("Z1")), 3);
    QVERIFY(text.contains(QStringLiteral("Zucchero prova")));

    // The totals of other uses: portrait, its title.
    QVERIFY(w->ScegliGenere(QStringLiteral("S")));
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"));
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), anteprimaPdf(pdfPath("riepilogo_altri_usi.pdf"), &layout, &job));
    QMenu *menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    // For other uses the print menu is the document menu, and its totals preview prints the
    // summary of uses.
    QCOMPARE(menu, ctx.frm->pmStampaDoc);
    ctx.frm->pmAnteprimaTotali->trigger();
    menu->hide();
    ctx.prompter.verifyDone();
    QCOMPARE(layout.orientation(), QPageLayout::Portrait);
    QCOMPARE(job, QStringLiteral("Elenco altri usi"));
    text = pdfText(pdfPath("riepilogo_altri_usi.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Riepilogo altri usi") + periodo), qPrintable(text));
    QCOMPARE(text.count(QStringLiteral("Latte prova")), 3);   // the merged name on each of its lines
    QVERIFY(text.contains(QStringLiteral("TOTALE")));

    // "Tutti": the movements list only, landscape.
    QVERIFY(w->ScegliGenere(QStringLiteral("T")));
    w->chkNegativi->setChecked(false);
    ctx.prompter.expectDialog(QStringLiteral("Scelta periodo"));
    ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), anteprimaPdf(pdfPath("riepilogo_movimenti.pdf"), &layout, &job));
    // For "Tutti" it is the other menu, which prints the movements list only.
    menu = ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, ctx.frm->pmStampa);
    ctx.frm->pmStampaAnteprima->trigger();
    menu->hide();
    ctx.prompter.verifyDone();
    QCOMPARE(layout.orientation(), QPageLayout::Landscape);
    QCOMPARE(job, QStringLiteral("Riepilogo movimenti"));
    text = pdfText(pdfPath("riepilogo_movimenti.pdf"));
    QVERIFY2(text.contains(QStringLiteral("Riepilogo movimenti") + periodo), qPrintable(text));
    // The run head plus its milk and sugar rows: three times.
    QCOMPARE(text.count(QStringLiteral("25.00 Kg. Crema prova")), 3);   // the head and its two rows
}

QTEST_MAIN(TestRiepiloghi)
#include "tst_riepiloghi.moc"
