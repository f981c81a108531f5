// Lot tracing: the statements of the two windows return exactly the records of the statements as
// first written (joined to every row through a UNION, usage dates asked one load at a time), and the
// two windows on a real database, offscreen: what they list for a load never used, a load used by two
// runs, a run's row drawn from two loads, an other use; the lower list following the upper one; the
// way in through the movement window; activation again; the printed traceability record.
#include "StockFixture.h"
#include "app/AppConfig.h"
#include "app/ProgramContext.h"
#include "stock/frmCarico.h"
#include "stock/frmRintraccia.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QDir>
#include <QGroupBox>
#include <QMenu>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QToolButton>

namespace {

// --- the statements as first written --------------------------------------------------------------

const char *WrittenCarico =
    "SELECT r.*, a.nome art_id_desc\n"
    "  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               CAST (t.desc_it ||' '|| COALESCE (d.numero, '') ||' - '|| a1.ragione AS VARCHAR(60)) riferimento,\n"
    "               r.quantita carico, r.saldo_id\n"
    "          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)\n"
    "               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r\n"
    "         WHERE r.doc_id = d.id\n"
    "           AND d.genere = 'C') r, articoli a\n"
    " WHERE r.id = :doc_id\n"
    "   AND a.id = r.art_id\n"
    " ORDER BY r.saldo_id";

// Lines 1 to 13 of the uses of a load, shared with the rows of a run.
#define CONSUMI_1_13 \
    "  FROM (SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,\n" \
    "               CAST (d.qta_pf ||' Kg. '|| a2.nome AS VARCHAR(60)) riferimento,\n" \
    "               r.quantita scarico, r.saldo_id\n" \
    "          FROM documenti d, righe r, articoli a2\n" \
    "         WHERE d.genere = 'P'\n" \
    "           AND r.doc_id = d.id\n" \
    "           AND a2.id = d.art_id_base\n" \
    "        UNION\n" \
    "        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,\n" \
    "               (SELECT CAST (t.desc_it AS VARCHAR(60)) FROM domini t WHERE t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso),\n" \
    "               r.quantita scarico, r.saldo_id\n" \
    "          FROM documenti d, righe r\n" \
    "         WHERE d.genere = 'S'\n"

const char *WrittenUtilizzi =
    "SELECT r.id doc_id, r.id_riga riga_id, r.data, r.genere_desc, d.qta_o, r.scarico, r.riferimento\n"
    CONSUMI_1_13
    "           AND r.doc_id = d.id) r, (SELECT * from \"DaiProduzioni\"(:id_riga)) d\n"
    " WHERE r.id_riga = d.prod_id_o\n"
    " ORDER BY r.saldo_id";

const char *WrittenScarico =
    "SELECT r.*, a.nome art_id_desc\n"
    CONSUMI_1_13
    "           AND r.doc_id = d.id) r, articoli a\n"
    " WHERE r.id = :doc_id\n"
    "   AND a.id = r.art_id\n"
    " ORDER BY r.saldo_id";

const char *WrittenForniture =
    "SELECT r.id doc_id, r.id_riga riga_id, r.art_id, r.saldo_id, r.data, r.genere_desc, d.qta_o, r.carico, r.riferimento\n"
    "  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,\n"
    "               CAST (t.desc_it ||' '|| COALESCE (d.numero, '') ||' - '|| a1.ragione AS VARCHAR(60)) riferimento,\n"
    "               r.quantita carico, r.saldo_id\n"
    "          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)\n"
    "               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r\n"
    "         WHERE d.genere = 'C'\n"
    "           AND r.doc_id = d.id) r, (SELECT * FROM \"DaiForniture\"(:id_riga)) d\n"
    " WHERE r.id_riga = d.forn_id_o\n"
    " ORDER BY r.saldo_id";

QString cell(const QVariant &v)
{
    if (v.isNull())
        return QStringLiteral("NULL");
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>().toString(2);
    return v.toString();
}

// The records of a statement: a line of column names, then one line per record. With dates, each
// record gets the usage dates of its load the way they were first asked: one text statement per
// record, with the record's ART_ID, its SALDO_ID in quotes and its CARICO written with a point.
QStringList records(db::Transaction &tr, const QString &sql, const QVariant &param, bool dates = false)
{
    db::Statement s(tr, sql);
    for (int i = 0; i < s.paramNames().size(); ++i)
        s.setParam(i, param);
    auto rs = s.open();
    QStringList names;
    QHash<QString, int> at;
    for (const db::ColumnInfo &c : rs->columns()) {
        at.insert((c.alias.isEmpty() ? c.name : c.alias).toUpper(), int(names.size()));
        names << (c.alias.isEmpty() ? c.name : c.alias).toUpper();
    }
    if (dates)
        names << QStringLiteral("INIZIO_UTILIZZO") << QStringLiteral("FINE_UTILIZZO");
    QStringList out{names.join(QLatin1Char(' '))};
    while (rs->next()) {
        QStringList cells;
        for (int c = 0; c < rs->columnCount(); ++c)
            cells << cell(rs->value(c));
        if (dates) {
            const QString text = QStringLiteral("SELECT inizio_utilizzo, fine_utilizzo FROM \"DaiInizioUtilizzo\"(%1, '%2', %3)")
                                     .arg(rs->value(at.value(QStringLiteral("ART_ID"))).toInt())
                                     .arg(rs->value(at.value(QStringLiteral("SALDO_ID"))).toString(),
                                          rs->value(at.value(QStringLiteral("CARICO"))).value<db::Decimal>().toString(2));
            db::Statement q(tr, text);
            auto d = q.open();
            QVariant inizio, fine;
            if (d->next()) {
                inizio = d->value(0);
                fine = d->value(1);
            }
            cells << cell(inizio) << cell(fine);
        }
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// Every kind of movement, on articles of their own:
//   milk 9001: a load of 10 (Latteria Alpina, DDT Z1, 9 January) used 6 by a run on the 10th and
//              4 by a run on the 12th (used up);
//   cream 9002: a load of 4 on the same day in the same delivery, never used;
//   sugar 9003: loads of 5 (Zuccherificio Nord, FT F7, 5 January) and 10 (Latteria Alpina, DDT Z0,
//              8 January); 2 to the run of the 10th, 8 to the run of the 12th (3 from the older load,
//              5 from the newer); other uses on the 15th: tasting 1, gift 0.5;
//   butter 9004: a load of 2 with no supplier, type or number (3 January), an internal use of 3 on
//              the 4th (stock below zero), a load of 5 on the 6th (RF R9) and on the same day a run
//              without recipe and a run of 2.
void movimenti(db::Transaction &tr)
{
    const QStringList sql{
        "INSERT INTO anagrafica (id, ragione) VALUES (9901, 'Latteria Alpina')",
        "INSERT INTO anagrafica (id, ragione) VALUES (9902, 'Zuccherificio Nord')",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9001, 'Latte prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9002, 'Panna prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9003, 'Zucchero prova', 'KG', '03', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9004, 'Burro prova', 'KG', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9100, 'Crema prova', 'KG', 'CRE', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9101, 'Fior di latte prova', 'KG', 'CRE', 1)",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (9201, 'C', DATE '2024-01-09', 'Z1', 'DDT', 9901)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92011, 9201, 9001, 10, 10, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92012, 9201, 9002, 4, 4, 0)",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (9204, 'C', DATE '2024-01-05', 'F7', 'FT', 9902)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92041, 9204, 9003, 5, 5, 0)",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (9205, 'C', DATE '2024-01-08', 'Z0', 'DDT', 9901)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92051, 9205, 9003, 10, 10, 0)",
        "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (9202, 'P', DATE '2024-01-10', 9100, 10, 12.5)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92021, 9202, 9001, 6, 6, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92022, 9202, 9003, 2, 2, 0)",
        "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (9203, 'P', DATE '2024-01-12', 9101, 16, 20)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92031, 9203, 9001, 4, 4, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92032, 9203, 9003, 8, 7.5, 0.5)",
        "INSERT INTO documenti (id, genere, data) VALUES (9206, 'S', DATE '2024-01-15')",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (92061, 9206, 9003, 1, 1, 0, 'DEG')",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (92062, 9206, 9003, 0.5, 0.5, 0, 'OMA')",
        "INSERT INTO documenti (id, genere, data) VALUES (9208, 'C', DATE '2024-01-03')",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92081, 9208, 9004, 2, 2, 0)",
        "INSERT INTO documenti (id, genere, data) VALUES (9209, 'S', DATE '2024-01-04')",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) VALUES (92091, 9209, 9004, 3, 3, 0, 'INT')",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (9210, 'C', DATE '2024-01-06', 'R9', 'RF', 9902)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92101, 9210, 9004, 5, 5, 0)",
        "INSERT INTO documenti (id, genere, data, quantita, qta_pf) VALUES (9211, 'P', DATE '2024-01-06', 1, 1)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92111, 9211, 9004, 1, 1, 0)",
        "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (9212, 'P', DATE '2024-01-06', 9100, 2, 2.5)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92121, 9212, 9004, 2, 2, 0)",
    };
    for (const QString &s : sql)
        db::exec(tr, s);
}

QList<int> ids(db::Transaction &tr, const char *sql)
{
    db::Statement s(tr, sql);
    auto rs = s.open();
    QList<int> out;
    while (rs->next())
        out << rs->value(0).toInt();
    return out;
}

QStringList captions(ui::DataGrid *g)
{
    QStringList out;
    for (const ui::GridColumn &c : g->columns())
        out << c.caption;
    return out;
}

// The texts of a column of a grid, top to bottom.
QStringList column(ui::DataGrid *g, const QString &field)
{
    QStringList out;
    for (int r = 0; r < g->dataSet()->recordCount(); ++r)
        out << g->cellText(r, field);
    return out;
}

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
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(w->grab().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
}

// The whole program on a demo database with the movements above committed.
struct Context {
    Context()
    {
        movimenti(dmGenerale->ta1);
        dmGenerale->ta1.commitRetaining();
    }
    TfrmRintraccia *carico(qint64 doc, qint64 riga)
    {
        ctx.frm->DocDaRintracciare = doc;
        ctx.frm->RigaDaRintracciare = riga;
        ctx.frm->RintracciaCarico();
        return qobject_cast<TfrmRintraccia *>(ctx.frm->ActiveChild());
    }
    TfrmRintracciaP *scarico(qint64 doc, qint64 riga)
    {
        ctx.frm->DocDaRintracciare = doc;
        ctx.frm->RigaDaRintracciare = riga;
        ctx.frm->RintracciaScarico();
        return qobject_cast<TfrmRintracciaP *>(ctx.frm->ActiveChild());
    }
    ProgramContext ctx{true};
};

} // namespace

class TestRintraccia : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void sameRecordsAsTheWrittenStatements();
    void loadTracing();
    void productionTracing();
    void otherUse();
    void throughTheMovementWindow();
    void activatingAgainRereadsAndReturnsToTheRow();
    void printedRecord();
};

void TestRintraccia::sameRecordsAsTheWrittenStatements()
{
    StockDb s;
    movimenti(s.tr);
    const QString carico = TfrmRintraccia::CaricoSQL().join(QLatin1Char('\n'));
    const QString utilizzi = TfrmRintraccia::UtilizziSQL().join(QLatin1Char('\n'));
    const QString scarico = TfrmRintracciaP::ScaricoSQL().join(QLatin1Char('\n'));
    const QString forniture = TfrmRintracciaP::FornitureSQL().join(QLatin1Char('\n'));

    // Every document in both upper lists (each list shows its own kind only), every row in both
    // lower lists (each procedure answers its own kind only).
    int listed = 0;
    for (int doc : ids(s.tr, "SELECT id FROM documenti ORDER BY id")) {
        const QStringList loads = records(s.tr, QString::fromLatin1(WrittenCarico), doc, true);
        QCOMPARE(records(s.tr, carico, doc), loads);
        const QStringList uses = records(s.tr, QString::fromLatin1(WrittenScarico), doc);
        QCOMPARE(records(s.tr, scarico, doc), uses);
        listed += int(loads.size() + uses.size()) - 2;
    }
    QCOMPARE(listed, 14);   // every row but the run without recipe's
    int allocated = 0;
    for (int row : ids(s.tr, "SELECT id FROM righe ORDER BY id")) {
        const QStringList uses = records(s.tr, QString::fromLatin1(WrittenUtilizzi), row);
        QCOMPARE(records(s.tr, utilizzi, row), uses);
        const QStringList loads = records(s.tr, QString::fromLatin1(WrittenForniture), row, true);
        QCOMPARE(records(s.tr, forniture, row), loads);
        allocated += int(uses.size() + loads.size()) - 2;
    }
    QVERIFY(allocated > 10);

    // A few records in full, so that the comparison compares something.
    QCOMPARE(records(s.tr, utilizzi, 92011).mid(1),
             (QStringList{"9202 | 92021 | 2024-01-10 | Produzione | 6.00 | 6.00 | 12.50 Kg. Crema prova",
                          "9203 | 92031 | 2024-01-12 | Produzione | 4.00 | 4.00 | 20.00 Kg. Fior di latte prova"}));
    const QStringList sugar = records(s.tr, forniture, 92032);
    QCOMPARE(sugar.size(), 3);
    QVERIFY2(sugar[1].startsWith(QStringLiteral("9204 | 92041 | 9003 |")) && sugar[1].contains(QStringLiteral("| 3.00 | 5.00 | Fattura F7 - Zuccherificio Nord | 2024-01-10 | 2024-01-12")),
             qPrintable(sugar[1]));
    QVERIFY2(sugar[2].startsWith(QStringLiteral("9205 | 92051 | 9003 |")) && sugar[2].contains(QStringLiteral("| 5.00 | 10.00 | Documento di trasporto Z0 - Latteria Alpina | 2024-01-12 | NULL")),
             qPrintable(sugar[2]));
    QVERIFY(records(s.tr, scarico, 9206).join(QLatin1Char('\n')).contains(QStringLiteral("| Omaggio |")));

    // A supplier or a recipe with a long name: the texts as written do not fit their 60 characters
    // and the statements as written fail as a whole; the lists show the text cut at 60 instead.
    db::exec(s.tr, "INSERT INTO anagrafica (id, ragione) VALUES (9903, 'Latteria Sociale di Montecorone Soc. Agr. Coop.')");
    db::exec(s.tr, "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9102, 'Gelato alla crema con scorza di limone e zenzero candito', 'KG', 'CRE', 1)");
    db::exec(s.tr, "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (9220, 'C', DATE '2024-02-01', 'Z5', 'DDT', 9903)");
    db::exec(s.tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92201, 9220, 9002, 3, 3, 0)");
    db::exec(s.tr, "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (9221, 'P', DATE '2024-02-02', 9102, 1, 1.25)");
    db::exec(s.tr, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92211, 9221, 9002, 6, 6, 0)");
    QVERIFY_THROWS_EXCEPTION(db::DbError, records(s.tr, QString::fromLatin1(WrittenCarico), 9220));
    QVERIFY_THROWS_EXCEPTION(db::DbError, records(s.tr, QString::fromLatin1(WrittenScarico), 9221));
    const QString load = QStringLiteral("Documento di trasporto Z5 - Latteria Sociale di Montecorone Soc. Agr. Coop.").left(60);
    const QString run = QStringLiteral("1.25 Kg. Gelato alla crema con scorza di limone e zenzero candito").left(60);
    QVERIFY(records(s.tr, carico, 9220).value(1).contains(QStringLiteral(" | ") + load + QStringLiteral(" | ")));
    QVERIFY(records(s.tr, scarico, 9221).value(1).contains(QStringLiteral(" | ") + run + QStringLiteral(" | ")));
    QVERIFY(records(s.tr, utilizzi, 92201).value(1).endsWith(QStringLiteral(" | ") + run));
    QVERIFY(records(s.tr, forniture, 92211).join(QLatin1Char('\n')).contains(QStringLiteral(" | ") + load + QStringLiteral(" | ")));
}

void TestRintraccia::loadTracing()
{
    Context c;
    TfrmRintraccia *w = c.carico(9201, 92011);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("frmRintraccia"));
    QCOMPARE(w->pnlSopra->title(), QStringLiteral(" Tracciabilità della fornitura "));
    QCOMPARE(w->pnlSotto->title(), QStringLiteral(" Relativi utilizzi "));
    QCOMPARE(captions(w->grdSopra),
             (QStringList{"Data", "Fornitura", "Ingrediente", "Quantità", "Inizio utilizzo", "Fine utilizzo"}));
    QCOMPARE(captions(w->grdSotto), (QStringList{"Data", "Utilizzato", "Fabbisogno", "Tipo", "Nr. Lotto", "Destinazione"}));
    QVERIFY(w->grdSopra->isReadOnly() && w->grdSotto->isReadOnly());
    // Read only, nothing for the navigator; the record can be printed.
    QCOMPARE(c.ctx.frm->dsCorrente(), nullptr);
    QVERIFY(c.ctx.frm->sbPrint->isEnabled());

    // The delivery's two rows of the same day; on the milk handed over.
    QCOMPARE(column(w->grdSopra, "ART_ID_DESC"), (QStringList{"Latte prova", "Panna prova"}));
    QCOMPARE(column(w->grdSopra, "RIFERIMENTO"), (QStringList{"Documento di trasporto Z1 - Latteria Alpina", "Documento di trasporto Z1 - Latteria Alpina"}));
    QCOMPARE(w->qCarico->recNo(), 0);
    QCOMPARE(w->grdSopra->cellText(0, "CARICO"), QStringLiteral("10,00"));
    // 10 used 6 on the 10th and 4 on the 12th: used up on the 12th.
    QCOMPARE(w->grdSopra->cellText(0, "INIZIO_UTILIZZO"), QStringLiteral("10/01/2024"));
    QCOMPARE(w->grdSopra->cellText(0, "FINE_UTILIZZO"), QStringLiteral("12/01/2024"));
    QCOMPARE(column(w->grdSotto, "DATA"), (QStringList{"10/01/2024", "12/01/2024"}));
    QCOMPARE(column(w->grdSotto, "QTA_O"), (QStringList{"6,00", "4,00"}));
    QCOMPARE(column(w->grdSotto, "SCARICO"), (QStringList{"6,00", "4,00"}));
    QCOMPARE(column(w->grdSotto, "GENERE_DESC"), (QStringList{"Produzione", "Produzione"}));
    QCOMPARE(column(w->grdSotto, "DOC_ID"), (QStringList{"9202", "9203"}));
    QCOMPARE(column(w->grdSotto, "RIFERIMENTO"), (QStringList{"12.50 Kg. Crema prova", "20.00 Kg. Fior di latte prova"}));
    QCOMPARE(w->grdSotto->footerText("DATA"), QStringLiteral("Totale utilizzo"));
    QCOMPARE(w->grdSotto->footerText("QTA_O"), QStringLiteral("10,00"));
    grab(w, QStringLiteral("frmRintraccia"));

    // Down to the cream, never used: no dates, no uses, nothing to total.
    QTest::keyClick(w->grdSopra->view(), Qt::Key_Down);
    QCOMPARE(w->qCarico->recNo(), 1);
    QCOMPARE(w->grdSopra->cellText(1, "INIZIO_UTILIZZO"), QString());
    QCOMPARE(w->grdSopra->cellText(1, "FINE_UTILIZZO"), QString());
    QVERIFY(w->qScarico->active());
    QCOMPARE(w->qScarico->recordCount(), 0);
    QCOMPARE(w->grdSotto->footerText("QTA_O"), QStringLiteral("0,00"));
    grab(w, QStringLiteral("frmRintraccia_mai_usato"));
    c.ctx.prompter.verifyDone();
}

void TestRintraccia::productionTracing()
{
    Context c;
    TfrmRintracciaP *w = c.scarico(9203, 92032);
    QVERIFY(w);
    QCOMPARE(w->objectName(), QStringLiteral("frmRintracciaP"));
    QCOMPARE(w->pnlSopra->title(), QStringLiteral(" Tracciabilità di produzione e altri usi "));
    QCOMPARE(w->pnlSotto->title(), QStringLiteral(" Relative forniture "));
    QCOMPARE(captions(w->grdSopra), (QStringList{"Data", "Lotto", "Destinazione", "Ingrediente", "Quantità"}));
    QCOMPARE(captions(w->grdSotto),
             (QStringList{"Data", "Utilizzato", "Acquistato", "Fornitura", "Inizio utilizzo", "Fine utilizzo"}));
    QCOMPARE(c.ctx.frm->dsCorrente(), nullptr);

    QCOMPARE(column(w->grdSopra, "ART_ID_DESC"), (QStringList{"Latte prova", "Zucchero prova"}));
    QCOMPARE(column(w->grdSopra, "ID"), (QStringList{"9203", "9203"}));
    QCOMPARE(column(w->grdSopra, "RIFERIMENTO"), (QStringList{"20.00 Kg. Fior di latte prova", "20.00 Kg. Fior di latte prova"}));
    // On the sugar handed over: 8 drawn 3 from the older load and 5 from the newer.
    QCOMPARE(w->qScarico->fieldByName("ID_RIGA").asInteger(), qint64(92032));
    QCOMPARE(w->grdSopra->cellText(1, "SCARICO"), QStringLiteral("8,00"));
    QCOMPARE(column(w->grdSotto, "DATA"), (QStringList{"05/01/2024", "08/01/2024"}));
    QCOMPARE(column(w->grdSotto, "QTA_O"), (QStringList{"3,00", "5,00"}));
    QCOMPARE(column(w->grdSotto, "CARICO"), (QStringList{"5,00", "10,00"}));
    QCOMPARE(column(w->grdSotto, "RIFERIMENTO"),
             (QStringList{"Fattura F7 - Zuccherificio Nord", "Documento di trasporto Z0 - Latteria Alpina"}));
    QCOMPARE(column(w->grdSotto, "INIZIO_UTILIZZO"), (QStringList{"10/01/2024", "12/01/2024"}));
    QCOMPARE(column(w->grdSotto, "FINE_UTILIZZO"), (QStringList{"12/01/2024", ""}));
    QCOMPARE(w->grdSotto->footerText("DATA"), QStringLiteral("Totale utilizzo"));
    QCOMPARE(w->grdSotto->footerText("QTA_O"), QStringLiteral("8,00"));
    grab(w, QStringLiteral("frmRintracciaP"));

    // Up to the milk: the lower list follows.
    QTest::keyClick(w->grdSopra->view(), Qt::Key_Up);
    QCOMPARE(w->qScarico->fieldByName("ID_RIGA").asInteger(), qint64(92031));
    QCOMPARE(column(w->grdSotto, "QTA_O"), QStringList{"4,00"});
    QCOMPARE(column(w->grdSotto, "RIFERIMENTO"), QStringList{"Documento di trasporto Z1 - Latteria Alpina"});
    QCOMPARE(w->grdSotto->footerText("QTA_O"), QStringLiteral("4,00"));
    c.ctx.prompter.verifyDone();
}

void TestRintraccia::otherUse()
{
    Context c;
    TfrmRintracciaP *w = c.scarico(9206, 92062);
    QVERIFY(w);
    QCOMPARE(column(w->grdSopra, "RIFERIMENTO"), (QStringList{"Degustazione", "Omaggio"}));
    QCOMPARE(column(w->grdSopra, "DATA"), (QStringList{"15/01/2024", "15/01/2024"}));
    QCOMPARE(w->qScarico->recNo(), 1);
    // The gift came out of the newer sugar load (the older one was used up on the 12th).
    QCOMPARE(column(w->grdSotto, "QTA_O"), QStringList{"0,50"});
    QCOMPARE(column(w->grdSotto, "DATA"), QStringList{"08/01/2024"});

    // Butter: an internal use of 3 when only 2 were loaded; the rest was drawn on nothing.
    w = c.scarico(9209, 92091);
    QCOMPARE(column(w->grdSopra, "RIFERIMENTO"), QStringList{"Uso interno"});
    QCOMPARE(column(w->grdSotto, "QTA_O"), QStringList{"2,00"});
    QCOMPARE(w->grdSotto->footerText("QTA_O"), QStringLiteral("2,00"));
    grab(w, QStringLiteral("frmRintracciaP_altri_usi"));
    c.ctx.prompter.verifyDone();
}

void TestRintraccia::throughTheMovementWindow()
{
    Context c;
    // Production mode, the run of the 12th, its sugar row.
    c.ctx.frm->Produzione1->trigger();
    auto *mov = qobject_cast<TfrmCarico *>(c.ctx.frm->GetMDIForm(QStringLiteral("frmCarico")));
    QVERIFY(mov);
    QVERIFY(dmGenerale->tabDoc->locate(QStringLiteral("ID"), 9203));
    QVERIFY(dmGenerale->tabRighe->locate(QStringLiteral("ID"), 92032));
    mov->btnRintraccia->click();
    auto *p = qobject_cast<TfrmRintracciaP *>(c.ctx.frm->ActiveChild());
    QVERIFY(p);
    QCOMPARE(p->qScarico->fieldByName("ID_RIGA").asInteger(), qint64(92032));
    QCOMPARE(column(p->grdSotto, "QTA_O"), (QStringList{"3,00", "5,00"}));

    // Load mode, the delivery of the 9th, its cream row: load tracing.
    c.ctx.frm->ActivateMDI(QStringLiteral("frmCarico"));
    mov->btnCarico->click();
    QCOMPARE(mov->modo(), QStringLiteral("C"));
    QVERIFY(dmGenerale->tabDoc->locate(QStringLiteral("ID"), 9201));
    QVERIFY(dmGenerale->tabRighe->locate(QStringLiteral("ID"), 92012));
    mov->btnRintraccia->click();
    auto *l = qobject_cast<TfrmRintraccia *>(c.ctx.frm->ActiveChild());
    QVERIFY(l);
    QCOMPARE(c.ctx.frm->DocDaRintracciare, qint64(9201));
    QCOMPARE(l->qCarico->fieldByName("ID_RIGA").asInteger(), qint64(92012));
    QCOMPARE(l->qScarico->recordCount(), 0);
    QCOMPARE(c.ctx.childCount(), 3);
    c.ctx.prompter.verifyDone();
}

void TestRintraccia::activatingAgainRereadsAndReturnsToTheRow()
{
    Context c;
    TfrmRintraccia *w = c.carico(9201, 92012);
    QVERIFY(w);
    QCOMPARE(w->qCarico->recNo(), 1);
    QCOMPARE(w->qScarico->recordCount(), 0);
    QTest::keyClick(w->grdSopra->view(), Qt::Key_Up);
    QCOMPARE(w->qCarico->recNo(), 0);

    // A run of the 20th takes 1.5 of the cream: posted, not saved.
    db::exec(dmGenerale->ta1, "INSERT INTO documenti (id, genere, data, art_id_base, quantita, qta_pf) VALUES (9207, 'P', DATE '2024-01-20', 9100, 1, 1.5)");
    db::exec(dmGenerale->ta1, "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (92071, 9207, 9002, 1.5, 1.5, 0)");
    c.ctx.frm->Caricomagazzino1->trigger();
    QVERIFY(c.ctx.frm->ActiveChild() != w);
    QVERIFY(c.ctx.frm->ActivateMDI(QStringLiteral("frmRintraccia")));
    QCOMPARE(c.ctx.frm->ActiveChild(), w);
    QCOMPARE(w->qCarico->recNo(), 1);
    QCOMPARE(w->qCarico->fieldByName("ID_RIGA").asInteger(), qint64(92012));
    QCOMPARE(w->grdSopra->cellText(1, "INIZIO_UTILIZZO"), QStringLiteral("20/01/2024"));
    QCOMPARE(w->grdSopra->cellText(1, "FINE_UTILIZZO"), QString());
    QCOMPARE(column(w->grdSotto, "QTA_O"), QStringList{"1,50"});
    QCOMPARE(column(w->grdSotto, "DOC_ID"), QStringList{"9207"});
    dmGenerale->ta1.rollbackRetaining();

    // A run traced meanwhile: each window keeps its own document when the other comes back.
    TfrmRintracciaP *p = c.scarico(9203, 92032);
    QVERIFY(p && p != static_cast<QWidget *>(w));
    QCOMPARE(p->qScarico->fieldByName("ID_RIGA").asInteger(), qint64(92032));
    QVERIFY(c.ctx.frm->ActivateMDI(QStringLiteral("frmRintraccia")));
    QCOMPARE(w->qCarico->fieldByName("ID").asInteger(), qint64(9201));
    QCOMPARE(w->qCarico->fieldByName("ID_RIGA").asInteger(), qint64(92012));
    QVERIFY(c.ctx.frm->ActivateMDI(QStringLiteral("frmRintracciaP")));
    QCOMPARE(p->qScarico->fieldByName("ID").asInteger(), qint64(9203));
    QCOMPARE(p->qScarico->fieldByName("ID_RIGA").asInteger(), qint64(92032));
    QVERIFY(p->qCarico->recordCount() > 0);
    // A new load handed over is taken by the load window.
    QCOMPARE(c.carico(9201, 92011), w);
    QCOMPARE(w->qCarico->fieldByName("ID_RIGA").asInteger(), qint64(92011));
    c.ctx.prompter.verifyDone();
}

void TestRintraccia::printedRecord()
{
    Context c;
    QTemporaryDir dir;
    const QString shots = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    const QString folder = shots.isEmpty() ? dir.path() : shots;
    const QString company = AppConfig().CompanyName + QStringLiteral(" - P.IVA ") + AppConfig().VatNumber;
    const QString today = QStringLiteral("Stampato il ") + QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy"));

    // Load tracing, written straight to a file.
    TfrmRintraccia *w = c.carico(9201, 92011);
    QVERIFY(w);
    const QString loadPdf = folder + QStringLiteral("/rintraccia_fornitura.pdf");
    QVERIFY(w->StampaPdf(loadPdf));
    QString text = pdfText(loadPdf);
    for (const QString &expected : {company, QStringLiteral("Tracciabilità della fornitura"),
                                    QStringLiteral("Fornitore: Latteria Alpina"),
                                    QStringLiteral("Documento: Documento di trasporto n. Z1 del 09/01/2024"),
                                    QStringLiteral("Ingrediente: Latte prova"), QStringLiteral("Quantità: 10,00"),
                                    QStringLiteral("Fine utilizzo: 12/01/2024"), QStringLiteral("Destinazione"),
                                    QStringLiteral("12.50 Kg. Crema prova"), QStringLiteral("20.00 Kg. Fior di latte prova"),
                                    QStringLiteral("6,00"), QStringLiteral("Totale utilizzo"), today, QStringLiteral("Pag. 1/1")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    QVERIFY(text.contains(QRegularExpression(QStringLiteral("Totale utilizzo +10,00"))));

    // Production tracing, through the print pop-up's preview: every ingredient with its deliveries.
    TfrmRintracciaP *p = c.scarico(9203, 92032);
    QVERIFY(p);
    const QString runPdf = folder + QStringLiteral("/rintraccia_produzione.pdf");
    QString jobName;
    c.ctx.prompter.expectDialog(QStringLiteral("Anteprima di stampa"), [&](QDialog *d) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(d);
        if (!preview)
            return int(QDialog::Rejected);
        QPrinter *printer = preview->printer();
        jobName = printer->docName();
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(runPdf);
        emit preview->paintRequested(printer);
        return int(QDialog::Accepted);
    });
    QMenu *menu = c.ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, c.ctx.frm->pmStampa);
    c.ctx.frm->pmStampaAnteprima->trigger();
    menu->hide();
    c.ctx.prompter.verifyDone();
    QCOMPARE(jobName, QStringLiteral("Tracciabilità di produzione e altri usi"));
    text = pdfText(runPdf);
    for (const QString &expected : {company, QStringLiteral("Produzione del 12/01/2024 - Lotto 9203"),
                                    QStringLiteral("Ricetta: Fior di latte prova"), QStringLiteral("Peso finale: 20,00 Kg."),
                                    QStringLiteral("Ingrediente: Latte prova - Quantità: 4,00"),
                                    QStringLiteral("Ingrediente: Zucchero prova - Quantità: 8,00"),
                                    QStringLiteral("Fattura F7 - Zuccherificio Nord"),
                                    QStringLiteral("Documento di trasporto Z0 - Latteria Alpina"),
                                    QStringLiteral("Documento di trasporto Z1 - Latteria Alpina"), today,
                                    QStringLiteral("Pag. 1/1")})
        QVERIFY2(text.contains(expected), qPrintable(expected + QStringLiteral(" not in:\n") + text));
    // The milk's 4 and the sugar's 8, each under its ingredient, in the order of the run's rows.
    const int milk = int(text.indexOf(QStringLiteral("Ingrediente: Latte prova")));
    const int sugar = int(text.indexOf(QStringLiteral("Ingrediente: Zucchero prova")));
    const QRegularExpression total(QStringLiteral("Totale utilizzo +([0-9.,]+)"));
    QVERIFY(milk >= 0 && sugar > milk);
    auto m = total.match(text, milk);
    QVERIFY(m.hasMatch() && m.capturedStart() < sugar);
    QCOMPARE(m.captured(1), QStringLiteral("4,00"));
    m = total.match(text, sugar);
    QVERIFY(m.hasMatch());
    QCOMPARE(m.captured(1), QStringLiteral("8,00"));

    // "Stampa" of the pop-up asks for the printer, then prints the same record.
    const QString printed = dir.filePath(QStringLiteral("stampa.pdf"));
    c.ctx.prompter.expectDialog(QStringLiteral("Stampa"), [&](QDialog *d) {
        auto *dialog = qobject_cast<QPrintDialog *>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->printer()->setOutputFormat(QPrinter::PdfFormat);
        dialog->printer()->setOutputFileName(printed);
        return int(QDialog::Accepted);
    });
    menu = c.ctx.frm->ShowPrintMenu(QPoint(10, 10));
    QCOMPARE(menu, c.ctx.frm->pmStampa);
    c.ctx.frm->pmStampaStampa->trigger();
    menu->hide();
    c.ctx.prompter.verifyDone();
    QVERIFY(pdfText(printed).contains(QStringLiteral("Ingrediente: Zucchero prova - Quantità: 8,00")));
}

QTEST_MAIN(TestRintraccia)
#include "tst_rintraccia.moc"
