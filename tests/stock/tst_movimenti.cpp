// The movement rules of the data module on a real database, without the window: keys, kind and date
// of a new document, its checks, the row rules, the recipe explosion of a production run with the
// link between its two quantities, and the availability figure of a row being edited.
#include "app/ProgramContext.h"
#include "data/ValoriMovimenti.h"

#include "data/Esplosione.h"

#include <QSignalSpy>
#include <QToolButton>

namespace {

// Ingredients 9001 (20 % average waste from an earlier run) and 9002 (none), 9003 with 4 in stock
// and 9004 with 7; recipe 9100 (1250 g of product for 1000 of water or milk) made of 0.125 of 9001
// and 1 of 9002 per unit; recipe 9101 without a final weight; recipe 9102 without components.
void fixture()
{
    db::Transaction &tr = dmGenerale->ta1;
    const QStringList sql{
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9001, 'Latte prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9002, 'Zucchero prova', 'KG', '03', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9003, 'Panna prova', 'LT', '01', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9004, 'Destrosio prova', 'KG', '03', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) VALUES (9100, 'Crema prova', 'KG', 'CRE', 1, 1250)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (9101, 'Senza peso', 'KG', 'CRE', 1)",
        "INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf) VALUES (9102, 'Vuota', 'KG', 'CRE', 1, 1000)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, qta_scarico, no_peso) VALUES (9100, 9001, 1, 125, 0.125, 0)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, qta_scarico, no_peso) VALUES (9100, 9002, 2, 1000, 1, 0)",
        "INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, qta_scarico, no_peso) VALUES (9101, 9002, 1, 1000, 1, 0)",
        "INSERT INTO documenti (id, genere, data, art_id_base, quantita) VALUES (8000, 'P', DATE '2024-01-10', 9100, 1)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80001, 8000, 9001, 10, 8, 2)",
        "INSERT INTO documenti (id, genere, data, numero, tipo, anagr_id) VALUES (8001, 'C', DATE '2024-01-09', '1', 'DDT', 1)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80011, 8001, 9003, 4, 4, 0)",
        "INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (80012, 8001, 9004, 7, 7, 0)",
    };
    for (const QString &s : sql)
        db::exec(tr, s);
    tr.commitRetaining();
    dmGenerale->tabDoc->refresh();
}

db::Decimal dec(const char *text) { return *db::Decimal::parse(QString::fromLatin1(text)); }
QString txt(db::Decimal d) { return QString::number(double(d.raw()) / db::Decimal::Scale, 'f', 2); }

// The stored rows of a document: "article use waste quantity" each, in key order.
QStringList storedRows(qint64 doc)
{
    QStringList out;
    db::Statement st(dmGenerale->ta1, QStringLiteral("SELECT art_id, qta_uso, qta_scarto, quantita FROM righe "
                                                      "WHERE doc_id = ? ORDER BY id"));
    st.setParam(0, doc);
    auto rs = st.open();
    while (rs->next()) {
        const db::Decimal use = rs->value(1).value<db::Decimal>(), waste = rs->value(2).value<db::Decimal>(),
                          quantity = rs->value(3).value<db::Decimal>();
        // Kept exactly as stored: the quantity that moves stock is the use plus the waste.
        if (use + waste != quantity)
            out << QStringLiteral("QUANTITA <> QTA_USO + QTA_SCARTO:");
        out << QStringLiteral("%1 %2 %3 %4").arg(rs->value(0).toString(), txt(use), txt(waste), txt(quantity));
    }
    return out;
}

void set(db::DataSet &ds, const char *field, const QVariant &v)
{
    if (!ds.isEditing())
        ds.edit();
    ds.fieldByName(QString::fromLatin1(field)).setValue(v);
}

// A new document of the kind, as the movement window starts it.
db::DataSet &newDocument(const char *kind)
{
    ValoriMovimenti().MovementKind = QString::fromLatin1(kind);
    if (!dmGenerale->tabDoc->active())
        dmGenerale->tabDoc->open();   // as the movement window opens it
    dmGenerale->tabDoc->append();
    return *dmGenerale->tabDoc;
}

} // namespace

class TestMovimenti : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void newDocumentTakesKindKeyAndLastDate();
    void checksBeforePost_data();
    void checksBeforePost();
    void explosionAndFinalWeight();
    void recipeWithoutFinalWeightOrComponents();
    void cancelRestoresTheRowsBeforeTheExplosion();
    void rowRules();
    void availabilityWhileEditing_data();
    void availabilityWhileEditing();
    void demonstrationSeason();
    void explosionStoppedByADocumentCheck();
};

void TestMovimenti::newDocumentTakesKindKeyAndLastDate()
{
    ProgramContext ctx(true);
    db::DataSet &doc = newDocument("C");
    QCOMPARE(doc.fieldByName("GENERE").asString(), QStringLiteral("C"));
    QCOMPARE(doc.fieldByName("DATA").asDate(), QDate::currentDate());
    QVERIFY(doc.fieldByName("ID").asInteger() > 0);
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    doc.fieldByName("DATA").setValue(QDate(2026, 3, 3));
    doc.cancel();
    // The next document of any kind takes the last date entered.
    QCOMPARE(newDocument("S").fieldByName("DATA").asDate(), QDate(2026, 3, 3));
    QCOMPARE(ctx.frm->UltimaDataDoc, QDate(2026, 3, 3));
    dmGenerale->tabDoc->post();
    // Its rows are read with the key behind a zero (57 gives "r.doc_id = 057").
    QCOMPARE(dmGenerale->tabRighe->SelectSQL[2],
             QStringLiteral(" WHERE r.doc_id = 0") + dmGenerale->tabDoc->fieldByName("ID").asString());
    ctx.prompter.verifyDone();
}

void TestMovimenti::checksBeforePost_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QVariantMap>("values");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("column");
    const QVariantMap load{{"NUMERO", "12/A"}, {"TIPO", "DDT"}, {"ANAGR_ID", 1}};
    auto without = [](QVariantMap m, const char *field) {
        m[QString::fromLatin1(field)] = QVariant();
        return m;
    };
    QTest::newRow("load without date") << "C" << without(load, "DATA") << "Inserire la data di carico prima di continuare!" << "Data arrivo";
    QTest::newRow("load without number") << "C" << without(load, "NUMERO") << "Inserire il numero documento prima di continuare!" << "Num. doc.";
    QTest::newRow("load with a blank number") << "C" << QVariantMap{{"NUMERO", "  "}, {"TIPO", "DDT"}, {"ANAGR_ID", 1}}
                                              << "Inserire il numero documento prima di continuare!" << "Num. doc.";
    QTest::newRow("load without type") << "C" << without(load, "TIPO") << "Inserire il tipo documento prima di continuare!" << "Tipo doc.";
    QTest::newRow("load without supplier") << "C" << without(load, "ANAGR_ID") << "Inserire il fornitore prima di continuare!" << "Fornitore";
    QTest::newRow("load complete") << "C" << load << "" << "";
    QTest::newRow("run without date") << "P" << QVariantMap{{"DATA", QVariant()}} << "Inserire la data di produzione prima di continuare!" << "Data";
    QTest::newRow("run without product") << "P" << QVariantMap() << "Inserire il prodotto prima di continuare!" << "Prodotto";
    QTest::newRow("other use without date") << "S" << QVariantMap{{"DATA", QVariant()}} << "Inserire la data d'uso diverso prima di continuare!" << "Data uso";
    QTest::newRow("other use") << "S" << QVariantMap() << "" << "";
}

void TestMovimenti::checksBeforePost()
{
    QFETCH(QString, kind);
    QFETCH(QVariantMap, values);
    QFETCH(QString, message);
    QFETCH(QString, column);
    ProgramContext ctx(true);
    QSignalSpy refused(dmGenerale, &TdmGenerale::documentoRifiutato);
    db::DataSet &doc = newDocument(kind.toLatin1().constData());
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        doc.fieldByName(it.key()).setValue(it.value());
    if (message.isEmpty()) {
        doc.post();
        QCOMPARE(refused.count(), 0);
        QCOMPARE(doc.state(), db::DataSetState::Browse);
    } else {
        ctx.prompter.expectInfo(message);
        QVERIFY_THROWS_EXCEPTION(db::Abort, doc.post());
        QCOMPARE(refused.count(), 1);
        QCOMPARE(refused.at(0).at(0).toString(), column);
        QCOMPARE(doc.state(), db::DataSetState::Insert);   // what was typed stays
    }
    ctx.prompter.verifyDone();
}

void TestMovimenti::explosionAndFinalWeight()
{
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument("P");
    const qint64 id = doc.fieldByName("ID").asInteger();
    set(doc, "ART_ID_BASE", 9100);
    QCOMPARE(storedRows(id), QStringList());
    set(doc, "QUANTITA", QVariant::fromValue(dec("20")));
    // 1250 per 1000 of 20 litres: 25 kg. 0.125 × 20 = 2.50 of milk with 20 % waste: 0.625, stored
    // with two places half to even (0.62), and the row moves 2.50 + 0.62.
    QCOMPARE(doc.fieldByName("QTA_PF").asDecimal(), dec("25"));
    QCOMPARE(doc.state(), db::DataSetState::Browse);   // the first row posted the run
    QCOMPARE(storedRows(id), (QStringList{"9001 2.50 0.62 3.12", "9002 20.00 0.00 20.00"}));
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 2);
    QCOMPARE(dmGenerale->tabRighe->fieldByName("UM").asString(), QStringLiteral("LT"));

    // 30 kg of product: 24 litres, exploded again; the old rows are gone.
    set(doc, "QTA_PF", QVariant::fromValue(dec("30")));
    QCOMPARE(doc.fieldByName("QUANTITA").asDecimal(), dec("24"));
    QCOMPARE(doc.fieldByName("QTA_PF").asDecimal(), dec("30"));
    QCOMPARE(storedRows(id), (QStringList{"9001 3.00 0.75 3.75", "9002 24.00 0.00 24.00"}));

    // A hand-edited waste is replaced by a new quantity.
    db::DataSet &rows = *dmGenerale->tabRighe;
    rows.first();
    set(rows, "QTA_SCARTO", QVariant::fromValue(dec("1.5")));
    QCOMPARE(rows.fieldByName("QUANTITA").asDecimal(), dec("4.5"));
    rows.post();
    set(doc, "QUANTITA", QVariant::fromValue(dec("8")));
    QCOMPARE(storedRows(id), (QStringList{"9001 1.00 0.25 1.25", "9002 8.00 0.00 8.00"}));

    // No quantity: no rows, and no final weight.
    set(doc, "QUANTITA", QVariant());
    QCOMPARE(doc.fieldByName("QTA_PF").asDecimal(), db::Decimal());
    QCOMPARE(storedRows(id), QStringList());
    ctx.prompter.verifyDone();
}

void TestMovimenti::recipeWithoutFinalWeightOrComponents()
{
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument("P");
    const qint64 id = doc.fieldByName("ID").asInteger();
    set(doc, "ART_ID_BASE", 9101);
    set(doc, "QUANTITA", QVariant::fromValue(dec("10")));
    QCOMPARE(doc.fieldByName("QTA_PF").asDecimal(), db::Decimal());
    QCOMPARE(storedRows(id), QStringList{"9002 10.00 0.00 10.00"});
    // Nothing to convert back with: the final weight is refused and the run stays as it was.
    ctx.prompter.expectInfo(QStringLiteral("La ricetta non ha un peso finale: normalizzarla o salvarla nella finestra "
                                           "delle ricette prima di calcolare su peso finale!"));
    QVERIFY_THROWS_EXCEPTION(db::Abort, set(doc, "QTA_PF", QVariant::fromValue(dec("5"))));
    ctx.prompter.verifyDone();
    QCOMPARE(doc.fieldByName("QUANTITA").asDecimal(), dec("10"));
    QCOMPARE(doc.fieldByName("QTA_PF").asDecimal(), db::Decimal());
    doc.cancel();

    // A recipe without components: the run is posted, without rows.
    set(doc, "ART_ID_BASE", 9102);
    set(doc, "QUANTITA", QVariant::fromValue(dec("10")));
    QCOMPARE(doc.state(), db::DataSetState::Browse);
    QCOMPARE(storedRows(id), QStringList());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM documenti WHERE id = %1").arg(id)).toInt(), 0);
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT qta_pf FROM documenti WHERE id = %1").arg(id))
                 .value<db::Decimal>(),
             dec("10"));
}

void TestMovimenti::cancelRestoresTheRowsBeforeTheExplosion()
{
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument("P");
    const qint64 id = doc.fieldByName("ID").asInteger();
    set(doc, "ART_ID_BASE", 9100);
    set(doc, "QUANTITA", QVariant::fromValue(dec("20")));
    QVERIFY(ctx.frm->sbCommitClick());
    const QStringList saved = storedRows(id);
    QVERIFY(dmGenerale->tabDoc->locate("ID", id));
    set(doc, "QUANTITA", QVariant::fromValue(dec("40")));
    QVERIFY(storedRows(id) != saved);
    ctx.frm->sbRollbackClick();
    QCOMPARE(storedRows(id), saved);
    QVERIFY(dmGenerale->tabDoc->locate("ID", id));
    QCOMPARE(dmGenerale->tabDoc->fieldByName("QUANTITA").asDecimal(), dec("20"));
    QCOMPARE(dmGenerale->tabRighe->recordCount(), 2);
    ctx.prompter.verifyDone();
}

void TestMovimenti::rowRules()
{
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument("S");
    db::DataSet &rows = *dmGenerale->tabRighe;
    // The first row posts the document; a row left without an ingredient disappears.
    rows.append();
    QCOMPARE(doc.state(), db::DataSetState::Browse);
    set(rows, "QTA_USO", QVariant::fromValue(dec("5")));
    QCOMPARE(rows.fieldByName("QUANTITA").asDecimal(), dec("5"));
    QVERIFY_THROWS_EXCEPTION(db::Abort, rows.post());
    QCOMPARE(rows.recordCount(), 0);
    // Use and waste make the quantity.
    rows.append();
    set(rows, "ART_ID", 9003);
    set(rows, "QTA_USO", QVariant::fromValue(dec("10")));
    set(rows, "QTA_SCARTO", QVariant::fromValue(dec("0.5")));
    QCOMPARE(rows.fieldByName("QUANTITA").asDecimal(), dec("10.5"));
    rows.post();
    QCOMPARE(storedRows(doc.fieldByName("ID").asInteger()), QStringList{"9003 10.00 0.50 10.50"});
    // A stored row whose ingredient is taken away is deleted.
    set(rows, "ART_ID", QVariant());
    QVERIFY_THROWS_EXCEPTION(db::Abort, rows.post());
    QCOMPARE(storedRows(doc.fieldByName("ID").asInteger()), QStringList());
    ctx.prompter.verifyDone();
}

void TestMovimenti::availabilityWhileEditing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("newRow");      // the figure of a new row of 10 for 9003 (4 in stock)
    QTest::addColumn<QString>("storedRow");   // the same row, stored, changed to 6
    QTest::addColumn<QString>("otherArticle"); // that row given 9004 (7 in stock) instead
    QTest::newRow("load") << "C" << "14.00" << "10.00" << "13.00";
    QTest::newRow("other use") << "S" << "-6.00" << "-2.00" << "1.00";
}

void TestMovimenti::availabilityWhileEditing()
{
    QFETCH(QString, kind);
    QFETCH(QString, newRow);
    QFETCH(QString, storedRow);
    QFETCH(QString, otherArticle);
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument(kind.toLatin1().constData());
    set(doc, "NUMERO", "5");
    set(doc, "TIPO", "DDT");
    set(doc, "ANAGR_ID", 1);
    db::DataSet &rows = *dmGenerale->tabRighe;
    rows.append();
    set(rows, "ART_ID", 9003);
    QCOMPARE(rows.fieldByName("QTA_DISPO").asDecimal(), dec("4"));
    QCOMPARE(rows.fieldByName("UM").asString(), QStringLiteral("LT"));
    set(rows, "QTA_USO", QVariant::fromValue(dec("10")));
    QCOMPARE(txt(rows.fieldByName("QTA_DISPO").asDecimal()), newRow);
    rows.post();
    QCOMPARE(txt(rows.fieldByName("QTA_DISPO").asDecimal()), newRow);   // as the database now says
    set(rows, "QTA_USO", QVariant::fromValue(dec("6")));
    QCOMPARE(txt(rows.fieldByName("QTA_DISPO").asDecimal()), storedRow);
    // Another ingredient: its own stock with the row, without adding back the old quantity.
    set(rows, "ART_ID", 9004);
    QCOMPARE(txt(rows.fieldByName("QTA_DISPO").asDecimal()), otherArticle);
    rows.cancel();
    ctx.prompter.verifyDone();
}

void TestMovimenti::demonstrationSeason()
{
    ProgramContext ctx(true);
    db::Transaction &tr = dmGenerale->ta1;
    // Weeks of loads, runs and other uses.
    QVERIFY(db::selectValue(tr, "SELECT COUNT(*) FROM documenti WHERE genere = 'P'").toInt() >= 20);
    QVERIFY(db::selectValue(tr, "SELECT COUNT(*) FROM documenti WHERE genere = 'C'").toInt() >= 20);
    QVERIFY(db::selectValue(tr, "SELECT COUNT(*) FROM documenti WHERE genere = 'S'").toInt() > 0);
    // Every run holds exactly the rows its recipe and quantity explode into.
    QList<QPair<qint64, qint64>> runs;   // document, recipe
    QList<db::Decimal> litres;
    {
        db::Statement st(tr, QStringLiteral("SELECT id, art_id_base, quantita FROM documenti WHERE genere = 'P' ORDER BY id"));
        auto rs = st.open();
        while (rs->next()) {
            runs << qMakePair(rs->value(0).toLongLong(), rs->value(1).toLongLong());
            litres << rs->value(2).value<db::Decimal>();
        }
    }
    for (int i = 0; i < runs.size(); ++i) {
        QStringList expected;
        for (const movimenti::RigaEsplosa &r :
             movimenti::RigheEsplosione(movimenti::ComponentiRicetta(tr, runs[i].second), litres[i]))
            expected << QStringLiteral("%1 %2 %3 %4")
                            .arg(r.ingredient)
                            .arg(txt(r.use.round(2)), txt(r.waste.round(2)), txt(movimenti::QuantitaMossa(r.use, r.waste)));
        QCOMPARE(storedRows(runs[i].first), expected);
    }
    // The stock of every ingredient kept (all but the tap water) stays positive.
    QCOMPARE(db::selectValue(tr, "SELECT COUNT(*) FROM disponibilita d JOIN articoli a ON a.id = d.art_id "
                                 "WHERE d.qta_dispo < 0 AND a.categoria <> '00'")
                 .toInt(),
             0);
}

void TestMovimenti::explosionStoppedByADocumentCheck()
{
    ProgramContext ctx(true);
    fixture();
    db::DataSet &doc = newDocument("P");
    const qint64 id = doc.fieldByName("ID").asInteger();
    set(doc, "ART_ID_BASE", 9100);
    set(doc, "QUANTITA", QVariant::fromValue(dec("20")));
    QVERIFY(ctx.frm->sbCommitClick());
    const QStringList saved = storedRows(id);
    // The date taken away: the first new row cannot post the run. Its message; the old rows are
    // gone and none written until the next change; Cancel brings them back.
    set(doc, "DATA", QVariant());
    ctx.prompter.expectInfo(QStringLiteral("Inserire la data di produzione prima di continuare!"));
    QVERIFY_THROWS_EXCEPTION(db::Abort, set(doc, "QUANTITA", QVariant::fromValue(dec("30"))));
    ctx.prompter.verifyDone();
    QCOMPARE(storedRows(id), QStringList());
    QCOMPARE(dmGenerale->tabRighe->state(), db::DataSetState::Browse);
    ctx.frm->sbRollbackClick();
    QCOMPARE(storedRows(id), saved);
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestMovimenti)
#include "tst_movimenti.moc"
