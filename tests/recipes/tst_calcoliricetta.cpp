// The arithmetic of a recipe on a real database: the worked example (milk, sugar, cream) and its
// "Extra" variant, a recipe without rows, components without sugar or without price, the row in edit
// giving the same totals as the stored row, the recomputation writing only what changed, the stored
// values of a recipe recomputed without a window, empty sums stored as 0.00, and the colour rules
// at their boundaries.
#include "TestDatabase.h"
#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Firebird.h"
#include "recipes/CalcoliRicetta.h"

#include <QTest>

using ricette::Valore;

namespace {

// Turns a literal into a Valore for the tables and checks: a null pointer gives the empty value,
// and any other text goes through db::Decimal::parse.
Valore v(const char *text)
{
    if (!text)
        return std::nullopt;
    return db::Decimal::parse(QString::fromLatin1(text));
}

// Shows an empty Valore as "<empty>", so one string comparison checks both emptiness and digits; 4
// places by default, enough for exact quotients such as 78.1250.
QString show(const Valore &x, int places = 4) { return x ? x->toString(places) : QStringLiteral("<empty>"); }
// For plain decimals such as qtaPf, which have no empty state.
QString show(db::Decimal x, int places = 4) { return x.toString(places); }

// Milk, sugar and cream of the worked example, with their categories, and an empty recipe 100.
struct Fixture {
    // tr{att} takes att while it is being built, so att must stay declared before tr; the
    // constructor body then opens the database's file and starts tr.
    TestDatabase database;
    db::Attachment att;
    db::Transaction tr{att};

    Fixture()
    {
        // Every write of a test goes through this one transaction, and the destructor rolls back
        // whatever is still active, so each test starts from the four articles below.
        att.open(database.file(), TdmGenerale::connectParams());
        tr.start();
        // Milk per 100: sugars 0, fats 3.5, proteins 3.3, lactose 4.8, other solids 0.7, water
        // 87.7, at 1.20; its sugar of 0 is why the milk row's sugar grams come out empty.
        exec("INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio,"
             " altri_solidi, acqua) VALUES (1, 'Latte intero', 'LT', '01', 1, 1.20, 0, 3.5, 3.3, 4.8, 0.7, 87.7)");
        exec("INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio,"
             " altri_solidi, acqua) VALUES (2, 'Zucchero', 'KG', '03', 1, 1.00, 100, 0, 0, 0, 0, 0)");
        exec("INSERT INTO articoli (id, nome, um, categoria, preferito, prezzo, zuccheri, grassi, proteine, lattosio,"
             " altri_solidi, acqua) VALUES (3, 'Panna', 'LT', '01', 1, 4.00, 0, 35, 2.2, 3.0, 0.5, 59.3)");
        // Recipe 100 starts with batch 0, sugars 12.5 and price 3.33, so a test can tell whether a
        // recomputation overwrote or kept them.
        exec("INSERT INTO articoli (id, nome, um, categoria, preferito, qta_pf, zuccheri, prezzo)"
             " VALUES (100, 'Fior di latte', 'KG', 'CRE', 0, 0, 12.5, 3.33)");
    }
    ~Fixture()
    {
        if (tr.isActive())
            tr.rollback();
        att.close();
    }
    void exec(const char *sql) { db::exec(tr, QString::fromUtf8(sql)); }
    // Adds a component row to recipe 100; extra goes into no_peso, and molt 0.001 makes the cost
    // quantity × price × 0.001, e.g. 1000 × 1.20 × 0.001 = 1.20 for the milk. The quantity is
    // passed as text so values such as 100.4 reach the database as written.
    void row(int component, const char *quantity, int extra = 0, int progr = 1)
    {
        db::exec(tr,
                 QStringLiteral("INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, no_peso, molt,"
                                " qta_scarico) VALUES (100, ?, ?, ?, ?, 0.001, 0)"),
                 {component, progr, QString::fromLatin1(quantity), extra});
    }
    // The worked batch: 1000 + 180 + 100 = 1280 g, costing 1.20 + 0.18 + 0.40 = 1.78; creamExtra
    // marks only the cream row as no_peso.
    void example(bool creamExtra = false)
    {
        row(1, "1000", 0, 1);
        row(2, "180", 0, 2);
        row(3, "100", creamExtra ? 1 : 0, 3);
    }
    // Reads an article into a Componente: the first NumNutrienti columns fill composizione in the
    // order sugars, fats, proteins, lactose, other solids, water, and column 6 gives the price; an
    // unknown id returns a default Componente.
    ricette::Componente component(int id)
    {
        db::Statement st(tr, QStringLiteral("SELECT zuccheri, grassi, proteine, lattosio, altri_solidi, acqua, prezzo"
                                            " FROM articoli WHERE id = ?"));
        st.setParam(0, id);
        auto rs = st.open();
        ricette::Componente c;
        if (rs->next()) {
            for (int i = 0; i < ricette::NumNutrienti; ++i)
                c.composizione[i] = composition::valueOf(rs->value(i));
            c.prezzo = composition::valueOf(rs->value(6));
        }
        return c;
    }
    // The recipe as the recipe window reads it: its article and the columns it computes.
    std::unique_ptr<db::DataSet> recipeRecord()
    {
        auto ds = std::make_unique<db::DataSet>(tr, QStringLiteral("tabRicette"));
        // The computed columns come out of the query as typed NULLs, so the dataset has fields for
        // the recomputation to fill even though articoli has no such columns; setTable gets them
        // as their own list, apart from the key ID.
        ds->SelectSQL = {QStringLiteral("SELECT a.*, CAST (NULL AS NUMERIC(18,2)) qta_nv,"),
                         QStringLiteral(" CAST (NULL AS NUMERIC(18,4)) zuccheri_qta, CAST (NULL AS NUMERIC(18,4)) grassi_qta,"),
                         QStringLiteral(" CAST (NULL AS NUMERIC(18,4)) proteine_qta, CAST (NULL AS NUMERIC(18,4)) lattosio_qta,"),
                         QStringLiteral(" CAST (NULL AS NUMERIC(18,4)) altri_solidi_qta, CAST (NULL AS NUMERIC(18,4)) acqua_qta,"),
                         QStringLiteral(" CAST (NULL AS NUMERIC(18,4)) prezzo_tot"),
                         QStringLiteral(" FROM articoli a WHERE a.id = 100")};
        ds->setTable(QStringLiteral("articoli"), {QStringLiteral("ID")},
                     {QStringLiteral("QTA_NV"), QStringLiteral("ZUCCHERI_QTA"), QStringLiteral("GRASSI_QTA"),
                      QStringLiteral("PROTEINE_QTA"), QStringLiteral("LATTOSIO_QTA"), QStringLiteral("ALTRI_SOLIDI_QTA"),
                      QStringLiteral("ACQUA_QTA"), QStringLiteral("PREZZO_TOT")});
        ds->open();
        return ds;
    }
    // Reads an SQL expression over article 100 as text; concatenation gives the database's decimal
    // text with a dot, e.g. "14.06", where the dataset's asString shows "14,06".
    QString stored(const char *columns)
    {
        return db::selectValue(tr, QStringLiteral("SELECT %1 FROM articoli WHERE id = 100").arg(QString::fromLatin1(columns)))
            .toString();
    }
};

// One string per nutrient, in the Nutrienti order, each with the given number of places.
QStringList texts(const ricette::Nutrienti &n, int places)
{
    QStringList out;
    for (const Valore &x : n)
        out << show(x, places);
    return out;
}

} // namespace

// Lets QTest columns and QFETCH carry Valore, so the colour tables can hold empty values.
Q_DECLARE_METATYPE(Valore)

class TstCalcoliRicetta : public QObject {
    Q_OBJECT
private slots:
    // Stops the database engine once, after every test has closed its attachment.
    void cleanupTestCase() { db::engine::shutdown(); }

    void workedExample();
    void extraRow();
    void recipeWithoutRows();
    void rowInEditGivesTheStoredTotals();
    void recomputationWritesOnlyWhatChanged();
    void componentsWithoutSugarOrPrice_data();
    void componentsWithoutSugarOrPrice();
    void storedValuesWithoutWindow();
    void emptySumsStoredAsZero_data();
    void emptySumsStoredAsZero();
    void nonExtraQuantitiesOfZero();
    void balancingColours_data();
    void balancingColours();
    void certificationColours_data();
    void certificationColours();
    void rowColours();
};

void TstCalcoliRicetta::workedExample()
{
    Fixture f;
    f.example();

    // The milk row.
    const ricette::CampiRiga milk = ricette::CalcolaRiga(1000, false, f.component(1), 1280, 1280);
    QCOMPARE(texts(milk.qta, 2), (QStringList{"<empty>", "35.00", "33.00", "48.00", "7.00", "877.00"}));
    QCOMPARE(show(milk.totali.slng, 2), QStringLiteral("8.10"));
    QCOMPARE(show(milk.slngQta, 2), QStringLiteral("81.00"));
    QCOMPARE(show(milk.totali.secco, 2), QStringLiteral("12.30"));
    QCOMPARE(show(milk.seccoQta, 2), QStringLiteral("123.00"));
    QCOMPARE(show(milk.totaleQta, 2), QStringLiteral("1000.00"));
    QCOMPARE(show(milk.perc), QStringLiteral("78.1250"));
    QCOMPARE(show(milk.percNv), QStringLiteral("78.1250"));

    // The recipe.
    const ricette::SommeRighe sums = ricette::LeggiSomme(f.tr, 100);
    // The totals add the three stored rows: fats 35 + 35 = 70, water 877 + 59.3 = 936.3, and sugar
    // 180 from the sugar row alone.
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(sums);
    QCOMPARE(show(t.qtaPf, 0), QStringLiteral("1280"));
    QCOMPARE(show(t.qtaNv, 0), QStringLiteral("1280"));
    QCOMPARE(texts(t.qta, 1), (QStringList{"180.0", "70.0", "35.2", "51.0", "7.5", "936.3"}));
    QCOMPARE(show(t.prezzoTot), QStringLiteral("1.7800"));
    // conPercentuali holds with a batch of 1280; with a batch of 0 it stays false, as
    // recipeWithoutRows shows.
    QVERIFY(t.conPercentuali);
    // Each percentage is grams over the batch, e.g. 180 / 1280 = 14.0625 → 14.06; the price per kg
    // is 1.78 / 1.28 = 1.3906 → 1.39.
    QCOMPARE(texts(t.percentuali, 2), (QStringList{"14.06", "5.47", "2.75", "3.98", "0.59", "73.15"}));
    QCOMPARE(show(t.prezzo, 2), QStringLiteral("1.39"));

    // The displayed values start from the percentages as they would be stored, together with the
    // grams, the batch and the cost.
    const composition::Percentages stored{t.percentuali[0], t.percentuali[1], t.percentuali[2],
                                          t.percentuali[3], t.percentuali[4], t.percentuali[5]};
    const ricette::ValoriVisualizzati d =
        ricette::CalcolaValoriVisualizzati(stored, t.qta, t.qtaPf, t.prezzoTot, ricette::FattoriCalorie{4, 4, 9});
    // slng 6.73 is proteins 2.75 + lactose 3.98 and secco 26.85 the five solids' percentages; the
    // gram forms use the grams instead: 35.2 + 51 = 86.2 and 180 + 70 + 35.2 + 51 + 7.5 = 343.7.
    QCOMPARE(show(d.totali.slng, 2), QStringLiteral("6.73"));
    QCOMPARE(show(d.totali.secco, 2), QStringLiteral("26.85"));
    QCOMPARE(show(d.slngQta, 1), QStringLiteral("86.2"));
    QCOMPARE(show(d.seccoQta, 1), QStringLiteral("343.7"));
    QCOMPARE(show(d.prezzoKg, 2), QStringLiteral("1.39"));
    // 1725 matches (180 + 51 + 7.5) × 4 + 35.2 × 4 + 70 × 9 = 1724.8 with the factors 4, 4, 9, and
    // 135 is that over 12.8 hundred grams, 134.75 rounded.
    QCOMPARE(d.calorie, std::optional<qint64>(1725));
    QCOMPARE(d.calorieEtto, std::optional<qint64>(135));

    // The factors are the calorie table's.
    db::DataSet calorie(f.tr, QStringLiteral("tabCalorie"));
    calorie.SelectSQL = {QStringLiteral("SELECT carboidrati, proteine, grassi, alcool FROM calorie")};
    calorie.open();
    const ricette::FattoriCalorie factors = ricette::LeggiFattoriCalorie(calorie);
    QCOMPARE(show(factors.carboidrati, 1), QStringLiteral("4.0"));
    QCOMPARE(show(factors.proteine, 1), QStringLiteral("4.0"));
    QCOMPARE(show(factors.grassi, 1), QStringLiteral("9.0"));

    const ricette::ValoriCertificazione cert = ricette::LeggiCertificazione(f.tr, 100);
    // LatteDerivati is the milk and cream grams over the batch, 1100 / 1280; GrassiLatte is 70 /
    // 1280. With no yolk or fruit in the recipe those read 0.00, not empty.
    QCOMPARE(show(cert[ricette::LatteDerivati], 2), QStringLiteral("85.94"));
    QCOMPARE(show(cert[ricette::Slng], 2), QStringLiteral("6.73"));
    QCOMPARE(show(cert[ricette::GrassiLatte], 2), QStringLiteral("5.47"));
    QCOMPARE(show(cert[ricette::Tuorlo], 2), QStringLiteral("0.00"));
    QCOMPARE(show(cert[ricette::Frutta], 2), QStringLiteral("0.00"));
    // The database's quotient is exact to its 6 places.
    QCOMPARE(show(cert[ricette::LatteDerivati]), QStringLiteral("85.9375"));
}

void TstCalcoliRicetta::extraRow()
{
    Fixture f;
    // Same batch with the cream row marked extra: qtaPf keeps 1280 while qtaNv leaves the cream
    // out, 1280 − 100 = 1180.
    f.example(true);
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100));
    QCOMPARE(show(t.qtaPf, 0), QStringLiteral("1280"));
    QCOMPARE(show(t.qtaNv, 0), QStringLiteral("1180"));
    // The cream still counts in the batch and its balance.
    QCOMPARE(show(t.qta[ricette::Grassi], 1), QStringLiteral("70.0"));
    // An extra row has no share of the non-extra quantity, yet its perc stays 100 / 1280 = 7.8125;
    // the milk's percNv becomes 1000 / 1180.
    const ricette::CampiRiga cream = ricette::CalcolaRiga(100, true, f.component(3), t.qtaPf, t.qtaNv);
    QCOMPARE(show(cream.percNv), QStringLiteral("0.0000"));
    QCOMPARE(show(cream.perc), QStringLiteral("7.8125"));
    const ricette::CampiRiga milk = ricette::CalcolaRiga(1000, false, f.component(1), t.qtaPf, t.qtaNv);
    QCOMPARE(show(milk.percNv), QStringLiteral("84.7458"));
    // The arguments are: component present, quantity, extra flag, price; an extra row priced at 4
    // gets only the yellow background.
    const ricette::ColoriRiga colours = ricette::ColoreRiga(true, v("100"), true, v("4"));
    QCOMPARE(colours.sfondo, std::optional<QColor>(QColor(0xFF, 0xFF, 0x00)));
    QVERIFY(!colours.testo);

    // Certification counts only non-extra rows: dairy becomes 1000 / 1180 = 84.75 instead of
    // 85.94.
    const ricette::ValoriCertificazione cert = ricette::LeggiCertificazione(f.tr, 100);
    QCOMPARE(show(cert[ricette::LatteDerivati], 2), QStringLiteral("84.75"));
    QCOMPARE(show(cert[ricette::GrassiLatte], 2), QStringLiteral("2.97"));   // 3.5 x 1000 / 1180
}

void TstCalcoliRicetta::recipeWithoutRows()
{
    Fixture f;
    // With no rows the quantity sum is 0, while the six gram sums and the cost are empty rather
    // than 0.
    const ricette::SommeRighe sums = ricette::LeggiSomme(f.tr, 100);
    QCOMPARE(sums.totale, qint64(0));
    QCOMPARE(texts(sums.qta, 2), QStringList(6, QStringLiteral("<empty>")));
    QVERIFY(!sums.costo);
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(sums);
    QVERIFY(t.qtaPf.isZero());
    QVERIFY(!t.conPercentuali);
    // Empty percentages and default factors: every displayed value stays empty instead of dividing
    // by the zero batch.
    const ricette::ValoriVisualizzati d =
        ricette::CalcolaValoriVisualizzati({}, t.qta, t.qtaPf, t.prezzoTot, ricette::FattoriCalorie{});
    QVERIFY(!d.slngQta && !d.seccoQta && !d.prezzoKg && !d.calorie && !d.calorieEtto);
    for (const Valore &c : ricette::LeggiCertificazione(f.tr, 100))
        QVERIFY(!c);

    // The record gets a batch of 0; its percentages and price keep their values.
    auto record = f.recipeRecord();
    ricette::CalcolaQtaPF(*record);
    QCOMPARE(record->fieldByName(QStringLiteral("QTA_PF")).asInteger(), qint64(0));
    QVERIFY(record->fieldByName(QStringLiteral("ZUCCHERI_QTA")).isNull());
    // asString uses a comma as decimal separator; 12,5 and 3,33 are the values the fixture
    // inserted.
    QCOMPARE(record->fieldByName(QStringLiteral("ZUCCHERI")).asString(), QStringLiteral("12,5"));
    QCOMPARE(record->fieldByName(QStringLiteral("PREZZO")).asString(), QStringLiteral("3,33"));
    // The stored batch was 0 already and nothing else changed: no edit was started.
    QCOMPARE(record->state(), db::DataSetState::Browse);
}

void TstCalcoliRicetta::rowInEditGivesTheStoredTotals()
{
    Fixture f;
    f.row(1, "1000", 0, 1);
    f.row(2, "180", 0, 2);
    // The cream is stored at 50 g so that the stored row and the typed 100.4 g differ until the
    // UPDATE below.
    f.row(3, "50", 0, 3);
    // The cream being typed as 100.4 g: its stored 50 g are left out and the typed value added.
    ricette::RigaInModifica typed;
    typed.componente = 3;
    typed.quantita = *v("100.4");
    typed.valori = f.component(3);
    // The third argument of LeggiSomme leaves out component 3's stored row, and the RigaInModifica
    // passed to CalcolaTotaliRicetta adds it back with the typed quantity and the cream's
    // composition.
    const ricette::TotaliRicetta inEdit = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100, 3), &typed);
    f.exec("UPDATE sottoarticoli SET quantita = 100.4 WHERE art_id_base = 100 AND art_id_ingr = 3");
    const ricette::TotaliRicetta posted = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100));
    // 1000 + 180 + 100.4 = 1280.4, shown as 1280 at 0 places in both paths.
    QCOMPARE(show(inEdit.qtaPf, 0), QStringLiteral("1280"));
    QCOMPARE(show(posted.qtaPf, 0), QStringLiteral("1280"));
    QCOMPARE(texts(inEdit.percentuali, 2), texts(posted.percentuali, 2));
    QCOMPARE(show(inEdit.prezzo, 2), show(posted.prezzo, 2));
    // The stored sums have 2 places; the row's grams are exact.
    QCOMPARE(show(inEdit.qta[ricette::Grassi]), QStringLiteral("70.1400"));
    QCOMPARE(show(posted.qta[ricette::Grassi]), QStringLiteral("70.1400"));
    // Sugar 0 in the cream: a 0 of its own, not an empty contribution.
    QCOMPARE(show(inEdit.qta[ricette::Zuccheri], 1), QStringLiteral("180.0"));

    // An "Extra" row in edit counts in the batch, not in the certification quantity.
    typed.extra = true;
    const ricette::TotaliRicetta extra = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100, 3), &typed);
    // 1280.4 − 100.4 = 1180 for the non-extra quantity.
    QCOMPARE(show(extra.qtaPf, 0), QStringLiteral("1280"));
    QCOMPARE(show(extra.qtaNv, 0), QStringLiteral("1180"));
}

void TstCalcoliRicetta::recomputationWritesOnlyWhatChanged()
{
    Fixture f;
    f.example();
    auto record = f.recipeRecord();
    // CalcolaQtaPF reads the sums, writes the totals into the record and returns them; since they
    // differ from the stored 0, 12.5 and 3.33, the record goes into Edit.
    const ricette::TotaliRicetta t = ricette::CalcolaQtaPF(*record);
    QCOMPARE(record->state(), db::DataSetState::Edit);
    QCOMPARE(record->fieldByName(QStringLiteral("QTA_PF")).asInteger(), qint64(1280));
    QCOMPARE(record->fieldByName(QStringLiteral("ZUCCHERI")).asString(), QStringLiteral("14,06"));
    QCOMPARE(record->fieldByName(QStringLiteral("PREZZO")).asString(), QStringLiteral("1,39"));
    QCOMPARE(record->fieldByName(QStringLiteral("PREZZO_TOT")).asString(), QStringLiteral("1,78"));
    // QTA_NV equals QTA_PF here because no row is extra; PREZZO_TOT 1,78 is the batch cost.
    QCOMPARE(record->fieldByName(QStringLiteral("QTA_NV")).asString(), QStringLiteral("1280"));
    // Posting writes the stored columns; stored() reads them back through SQL.
    record->post();
    QCOMPARE(f.stored("qta_pf || ' ' || zuccheri || ' ' || acqua || ' ' || prezzo"),
             QStringLiteral("1280 14.06 73.15 1.39"));
    // Once more: everything is equal, nothing goes into edit.
    ricette::ScriviTotali(*record, t);
    QCOMPARE(record->state(), db::DataSetState::Browse);
    ricette::CalcolaQtaPF(*record);
    QCOMPARE(record->state(), db::DataSetState::Browse);
    // A changed row changes the record again.
    f.exec("UPDATE sottoarticoli SET quantita = 200 WHERE art_id_base = 100 AND art_id_ingr = 2");
    ricette::CalcolaQtaPF(*record);
    QCOMPARE(record->state(), db::DataSetState::Edit);
    QCOMPARE(record->fieldByName(QStringLiteral("QTA_PF")).asInteger(), qint64(1300));
}

void TstCalcoliRicetta::componentsWithoutSugarOrPrice_data()
{
    QTest::addColumn<QString>("sugar");   // the component's sugars: a value, or empty
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("rowSugar");
    QTest::addColumn<QString>("recipeSugar");
    QTest::addColumn<QString>("cost");
    QTest::addColumn<bool>("redText");
    // Each row varies one of sugar and price and keeps the other set: the sugar rows price the
    // component at 2, the price rows give it sugars 5. Sugar 0 or none both leave the row's grams
    // empty and the recipe at 180; sugars 5 give 200 × 5 / 100 = 10 g and 190; an unpriced
    // component adds no cost and turns the row text red.
    QTest::newRow("sugar 0") << "0" << "2" << "<empty>" << "180.00" << "1.7800" << false;
    QTest::newRow("sugar empty") << QString() << "2" << "<empty>" << "180.00" << "1.7800" << false;
    QTest::newRow("price 0") << "5" << "0" << "10.00" << "190.00" << "1.3800" << true;
    QTest::newRow("price empty") << "5" << QString() << "10.00" << "190.00" << "1.3800" << true;
}

void TstCalcoliRicetta::componentsWithoutSugarOrPrice()
{
    QFETCH(QString, sugar);
    QFETCH(QString, price);
    QFETCH(QString, rowSugar);
    QFETCH(QString, recipeSugar);
    QFETCH(QString, cost);
    QFETCH(bool, redText);
    Fixture f;
    f.row(1, "1000", 0, 1);
    f.row(2, "180", 0, 2);
    // Empty strings become SQL NULL, so the empty cases store no value at all rather than 0.
    db::exec(f.tr, QStringLiteral("INSERT INTO articoli (id, nome, categoria, zuccheri, prezzo) VALUES (4, 'Altro', '09', ?, ?)"),
             {sugar.isEmpty() ? QVariant() : QVariant(sugar), price.isEmpty() ? QVariant() : QVariant(price)});
    f.row(4, "200", 0, 3);
    // The batch is 1000 + 180 + 200 = 1380, passed as both quantities since no row is extra.
    const ricette::CampiRiga r = ricette::CalcolaRiga(200, false, f.component(4), 1380, 1380);
    QCOMPARE(show(r.qta[ricette::Zuccheri], 2), rowSugar);
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100));
    QCOMPARE(show(t.qta[ricette::Zuccheri], 2), recipeSugar);
    QCOMPARE(show(t.prezzoTot), cost);   // milk 1.20 + sugar 0.18 (+ 0.40 when priced at 2 / kg)
    const ricette::ColoriRiga c = ricette::ColoreRiga(true, v("200"), false, f.component(4).prezzo);
    QCOMPARE(bool(c.testo), redText);
    if (redText)
        QCOMPARE(*c.testo, QColor(0xFF, 0, 0));
    QVERIFY(!c.sfondo);
}

void TstCalcoliRicetta::storedValuesWithoutWindow()
{
    Fixture f;
    f.example();
    // Waste of the cream in production: 20 % on the cost of its row.
    f.exec("INSERT INTO documenti (id, genere, data) VALUES (1, 'P', DATE '2025-03-01')");
    // qta_scarto 2 out of quantita 10 is the 20 % waste, on article 3, the cream.
    f.exec("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (1, 1, 3, 10, 8, 2)");
    // RicalcolaRicettaSalvata recomputes and writes recipe 100 through the transaction alone, with
    // no dataset involved.
    const ricette::TotaliRicetta t = ricette::RicalcolaRicettaSalvata(f.tr, 100);
    QCOMPARE(show(t.prezzoTot), QStringLiteral("1.8600"));   // 1.20 + 0.18 + 0.40 x 1.2
    // The price per kg is 1.86 / 1.28 = 1.453 → 1.45 rather than 1.39, while the percentages stay
    // those of the worked example.
    QCOMPARE(f.stored("qta_pf || ' ' || zuccheri || ' ' || grassi || ' ' || proteine || ' ' || lattosio || ' ' || "
                      "altri_solidi || ' ' || acqua || ' ' || prezzo"),
             QStringLiteral("1280 14.06 5.47 2.75 3.98 0.59 73.15 1.45"));
    // The window's recomputation finds nothing to change.
    auto record = f.recipeRecord();
    ricette::CalcolaQtaPF(*record);
    // The window's recomputation gives 1,45 as well, so it applies the same waste.
    QCOMPARE(record->fieldByName(QStringLiteral("PREZZO")).asString(), QStringLiteral("1,45"));
    record->post();
    QCOMPARE(f.stored("prezzo || ''"), QStringLiteral("1.45"));

    // Without rows the batch becomes 0 and the rest stays.
    f.exec("DELETE FROM sottoarticoli WHERE art_id_base = 100");
    ricette::RicalcolaRicettaSalvata(f.tr, 100);
    QCOMPARE(f.stored("qta_pf || ' ' || zuccheri || ' ' || prezzo"), QStringLiteral("0 14.06 1.45"));
}

void TstCalcoliRicetta::emptySumsStoredAsZero_data()
{
    // The one component of the recipe (500 g): sugars, fats, proteins, lactose, other solids,
    // water and price, as SQL values.
    QTest::addColumn<QString>("composition");
    QTest::addColumn<QString>("price");
    QTest::addColumn<QString>("stored");   // the six percentages and PREZZO as stored
    // Fats 3 and water 90 on 500 g give 15 g and 450 g, back to 3.00 and 90.00 %; each NULL column
    // reads 0.00.
    QTest::newRow("no sugar stated, no price") << "NULL, 3, NULL, NULL, NULL, 90" << "NULL"
                                               << "0.00 3.00 0.00 0.00 0.00 90.00 0.00";
    QTest::newRow("nothing stated") << "NULL, NULL, NULL, NULL, NULL, NULL" << "NULL"
                                    << "0.00 0.00 0.00 0.00 0.00 0.00 0.00";
    QTest::newRow("zeros stated") << "0, 0, 0, 0, 0, 100" << "0" << "0.00 0.00 0.00 0.00 0.00 100.00 0.00";
    // Sugars 10 on 500 g stay 10.00 %; price 2 costs 500 × 2 × 0.001 = 1.00, i.e. 2.00 per kg.
    QTest::newRow("sugar and price stated") << "10, NULL, NULL, NULL, NULL, NULL" << "2"
                                            << "10.00 0.00 0.00 0.00 0.00 0.00 2.00";
}

void TstCalcoliRicetta::emptySumsStoredAsZero()
{
    QFETCH(QString, composition);
    QFETCH(QString, price);
    QFETCH(QString, stored);
    Fixture f;
    db::exec(f.tr, QStringLiteral("INSERT INTO articoli (id, nome, categoria, zuccheri, grassi, proteine, lattosio,"
                                  " altri_solidi, acqua, prezzo) VALUES (5, 'Base', '09', %1, %2)")
                       .arg(composition, price));
    f.row(5, "500");
    // COALESCE turns NULL into '-', so a column left NULL fails against the expected 0.00.
    const QString columns = QStringLiteral(
        "COALESCE (zuccheri, '-') || ' ' || COALESCE (grassi, '-') || ' ' || COALESCE (proteine, '-') || ' ' ||"
        " COALESCE (lattosio, '-') || ' ' || COALESCE (altri_solidi, '-') || ' ' || COALESCE (acqua, '-') || ' ' ||"
        " COALESCE (prezzo, '-')");

    // An empty operand counts as 0: every percentage and the price per kilogram have a value.
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100));
    QVERIFY(t.conPercentuali);
    QStringList computed = texts(t.percentuali, 2);
    computed << show(t.prezzo, 2);
    QCOMPARE(computed.join(QLatin1Char(' ')), stored);

    // Written by the recipe window's recomputation (the recipe had sugars 12.5 and price 3.33).
    auto record = f.recipeRecord();
    ricette::CalcolaQtaPF(*record);
    record->post();
    QCOMPARE(f.stored(qPrintable(columns)), stored);

    // And by the recomputation without a window.
    f.exec("UPDATE articoli SET zuccheri = NULL, grassi = NULL, proteine = NULL, lattosio = NULL, altri_solidi = NULL,"
           " acqua = NULL, prezzo = NULL WHERE id = 100");
    ricette::RicalcolaRicettaSalvata(f.tr, 100);
    QCOMPARE(f.stored(qPrintable(columns)), stored);
}

void TstCalcoliRicetta::nonExtraQuantitiesOfZero()
{
    Fixture f;
    // The only non-extra row weighs 0 g and the extra cream 100 g, so the non-extra quantity is 0
    // while the batch is not.
    f.row(1, "0", 0, 1);
    f.row(3, "100", 1, 2);
    // No division by zero: the certification values are empty, the row's share falls back to 100.
    for (const Valore &c : ricette::LeggiCertificazione(f.tr, 100))
        QVERIFY(!c);
    const ricette::TotaliRicetta t = ricette::CalcolaTotaliRicetta(ricette::LeggiSomme(f.tr, 100));
    QCOMPARE(show(t.qtaNv, 0), QStringLiteral("0"));
    // Each share is checked at its own zero: percNv against qtaNv 0, perc against a batch of 0.
    QCOMPARE(show(ricette::CalcolaRiga(0, false, f.component(1), t.qtaPf, t.qtaNv).percNv, 0), QStringLiteral("100"));
    QCOMPARE(show(ricette::CalcolaRiga(0, false, f.component(1), 0, 0).perc, 0), QStringLiteral("100"));
}

void TstCalcoliRicetta::balancingColours_data()
{
    QTest::addColumn<Valore>("value");
    QTest::addColumn<Valore>("min");
    QTest::addColumn<Valore>("max");
    QTest::addColumn<QString>("colour");
    // Bounds are inclusive: 16.00 and 22.00 are green, one hundredth outside either is light red.
    const Valore min = v("16"), max = v("22");
    QTest::newRow("16.00 on the minimum") << v("16.00") << min << max << "green";
    QTest::newRow("15.99 below") << v("15.99") << min << max << "light red";
    QTest::newRow("22.00 on the maximum") << v("22.00") << min << max << "green";
    QTest::newRow("22.01 above") << v("22.01") << min << max << "light red";
    // An empty minimum, or both bounds 0, gives no colour; an empty maximum counts as 0, so
    // minimum 0 gives no colour while minimum 1 makes 3 light red, and an empty value is light red
    // against a minimum of 16.
    QTest::newRow("no minimum") << v("30") << Valore() << max << "neutral";
    QTest::newRow("minimum and maximum 0") << v("30") << v("0") << v("0") << "neutral";
    QTest::newRow("empty maximum counts 0") << v("0.5") << v("0") << Valore() << "neutral";
    QTest::newRow("minimum set, empty maximum") << v("3") << v("1") << Valore() << "light red";
    QTest::newRow("empty value below a minimum") << Valore() << min << max << "light red";
}

void TstCalcoliRicetta::balancingColours()
{
    QFETCH(Valore, value);
    QFETCH(Valore, min);
    QFETCH(Valore, max);
    QFETCH(QString, colour);
    const std::optional<QColor> c = ricette::ColoreBilanciamento(value, min, max);
    // Known colours map to names; any other falls back to its hex name, so a failure shows the
    // colour actually returned.
    const QString name = !c ? QStringLiteral("neutral")
                         : *c == QColor(0xFF, 0x40, 0x40) ? QStringLiteral("light red")
                         : *c == QColor(0x00, 0xFF, 0x00) ? QStringLiteral("green")
                                                          : c->name();
    QCOMPARE(name, colour);
}

void TstCalcoliRicetta::certificationColours_data()
{
    QTest::addColumn<Valore>("value");
    QTest::addColumn<Valore>("parameter");
    QTest::addColumn<QString>("colour");
    // A parameter of 0 or none, or no value, gives no colour; otherwise the value must reach the
    // parameter: 60 itself is green, 59.99 red.
    QTest::newRow("parameter 0") << v("0") << v("0") << "neutral";
    QTest::newRow("parameter 0, any value") << v("85.94") << v("0") << "neutral";
    QTest::newRow("no parameter") << v("10") << Valore() << "neutral";
    QTest::newRow("no value") << Valore() << v("60") << "neutral";
    QTest::newRow("below") << v("59.99") << v("60") << "red";
    QTest::newRow("equal") << v("60") << v("60") << "green";
    QTest::newRow("above") << v("85.94") << v("60") << "green";
}

void TstCalcoliRicetta::certificationColours()
{
    QFETCH(Valore, value);
    QFETCH(Valore, parameter);
    QFETCH(QString, colour);
    const std::optional<QColor> c = ricette::ColoreCertificazione(value, parameter);
    const QString name = !c ? QStringLiteral("neutral")
                         : *c == QColor(0xFF, 0x00, 0x00) ? QStringLiteral("red")
                         : *c == QColor(0x00, 0xFF, 0x00) ? QStringLiteral("green")
                                                          : c->name();
    QCOMPARE(name, colour);
}

void TstCalcoliRicetta::rowColours()
{
    const QColor red(0xFF, 0, 0), yellow(0xFF, 0xFF, 0);
    // Extra and unpriced: both.
    ricette::ColoriRiga c = ricette::ColoreRiga(true, v("10"), true, v("0"));
    QCOMPARE(c.sfondo, std::optional<QColor>(yellow));
    QCOMPARE(c.testo, std::optional<QColor>(red));
    // A priced ordinary row, and rows without component or quantity: default colours.
    for (const ricette::ColoriRiga &d : {ricette::ColoreRiga(true, v("10"), false, v("1.5")),
                                         ricette::ColoreRiga(false, v("10"), true, Valore()),
                                         ricette::ColoreRiga(true, Valore(), true, Valore())})
        QVERIFY(!d.sfondo && !d.testo);
}

QTEST_GUILESS_MAIN(TstCalcoliRicetta)
#include "tst_calcoliricetta.moc"
