// The composition totals rule: the pure arithmetic as a table of cases (empty kept apart from 0),
// and the rule applied to a record set's calculated fields on a real database.
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "data/dmGenerale.h"
#include "ingredients/Composition.h"

#include <QTest>

using composition::Value;

namespace {
// An empty Value is built from a null pointer, so a case can keep "no value typed" apart from "0";
// any other text is read as Latin-1 and parsed into a Decimal.
Value v(const char *text)
{
    if (!text)
        return std::nullopt;
    return db::Decimal::parse(QString::fromLatin1(text));
}
// Empty values print as "<empty>" and others with two decimal places, so the expected columns can
// be plain strings.
QString show(const Value &x) { return x ? x->toString(2) : QStringLiteral("<empty>"); }
} // namespace

// QTest columns and QFETCH can carry Value only once it is registered as a metatype.
Q_DECLARE_METATYPE(Value)

class TstComposition : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    // The first seven columns are the inputs (six components and the previous dry total); the last
    // three are the expected printed results.
    void totals_data()
    {
        QTest::addColumn<Value>("zuccheri");
        QTest::addColumn<Value>("grassi");
        QTest::addColumn<Value>("proteine");
        QTest::addColumn<Value>("lattosio");
        QTest::addColumn<Value>("altri");
        QTest::addColumn<Value>("acqua");
        QTest::addColumn<Value>("previousSecco");
        QTest::addColumn<QString>("slng");
        QTest::addColumn<QString>("secco");
        QTest::addColumn<QString>("totale");
        // Dry solids sum every component: 20+10+3+5+2 = 40. The non-fat milk solids here come to
        // 8.00, which is protein plus lactose (3+5). Total adds water: 40+60 = 100.
        QTest::newRow("full") << v("20") << v("10") << v("3") << v("5") << v("2") << v("60") << v(nullptr)
                              << "8.00" << "40.00" << "100.00";
        // Secco is recomputed as 40 from the components, not taken from previousSecco; the total
        // follows the new water: 40+55 = 95.
        QTest::newRow("water typed over") << v("20") << v("10") << v("3") << v("5") << v("2") << v("55") << v("40")
                                          << "8.00" << "40.00" << "95.00";
        // With every component empty but a previous dry total present, secco becomes 0.00 rather
        // than empty, so the total is 0+60.
        QTest::newRow("only water, solids were set") << v(nullptr) << v(nullptr) << v(nullptr) << v(nullptr)
                                                     << v(nullptr) << v("60") << v("40")
                                                     << "<empty>" << "0.00" << "60.00";
        // With no previous dry total, secco stays empty, yet water alone still yields a total of
        // 87.50.
        QTest::newRow("only water, solids never set") << v(nullptr) << v(nullptr) << v(nullptr) << v(nullptr)
                                                      << v(nullptr) << v("87.5") << v(nullptr)
                                                      << "<empty>" << "<empty>" << "87.50";
        QTest::newRow("all empty") << v(nullptr) << v(nullptr) << v(nullptr) << v(nullptr) << v(nullptr)
                                   << v(nullptr) << v(nullptr) << "<empty>" << "<empty>" << "<empty>";
        // A typed zero counts as a value, so every result is 0.00 and none is empty.
        QTest::newRow("zeros are values") << v("0") << v(nullptr) << v("0") << v(nullptr) << v(nullptr)
                                          << v(nullptr) << v(nullptr) << "0.00" << "0.00" << "0.00";
        QTest::newRow("lactose alone") << v(nullptr) << v(nullptr) << v(nullptr) << v("4.8") << v(nullptr)
                                       << v("87.7") << v(nullptr) << "4.80" << "4.80" << "92.50";
        // Sums stay exact to two places: slng 0.03+0.04 = 0.07, secco 0.15, total 0.15+99.85 =
        // 100.00.
        QTest::newRow("two places kept") << v("0.01") << v("0.02") << v("0.03") << v("0.04") << v("0.05")
                                         << v("99.85") << v(nullptr) << "0.07" << "0.15" << "100.00";
    }
    void totals()
    {
        QFETCH(Value, zuccheri);
        QFETCH(Value, grassi);
        QFETCH(Value, proteine);
        QFETCH(Value, lattosio);
        QFETCH(Value, altri);
        QFETCH(Value, acqua);
        QFETCH(Value, previousSecco);
        // The fetched components are passed in the same order as the table columns.
        const auto t = composition::calcolaTotali({zuccheri, grassi, proteine, lattosio, altri, acqua}, previousSecco);
        QTEST(show(t.slng), "slng");
        QTEST(show(t.secco), "secco");
        QTEST(show(t.totale), "totale");
    }

    // The data module's rule fills calculated fields on every read and after every change.
    void appliedToCalculatedFields()
    {
        TestDatabase database(true);
        // Both paths point at the test database folder before the data module is built and opened.
        AppConfig().ProgramFolder = database.folder();
        AppConfig().DBPath = database.folder();
        TdmGenerale dm;
        dm.OpenDatabase();
        db::DataSet ds(dm.ta1, "qComposizione");
        ds.SelectSQL = {"SELECT id, nome, zuccheri, grassi, proteine, lattosio, altri_solidi, acqua FROM articoli",
                        "WHERE categoria = '01' ORDER BY id"};
        // The table and its key "ID" let post write the edited row back to articoli.
        ds.setTable("articoli", {"ID"});
        for (const char *name : {"SLNG", "SECCO", "TOTALE"})
            ds.addCalculatedField(name, db::FieldType::Decimal);
        // Each recalculation of the calculated fields goes through the data module's rule.
        ds.OnCalcFields = [&](db::DataSet &d) { dm.CalcolaTotali(d); };
        ds.open();
        QVERIFY(!ds.isEmpty());
        ds.edit();
        for (const char *name : {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI", "ACQUA"})
            ds.fieldByName(name).clear();
        // Once all six stored components are cleared, the rule leaves the dry total and the grand
        // total null.
        QVERIFY(ds.fieldByName("SECCO").isNull());
        QVERIFY(ds.fieldByName("TOTALE").isNull());
        // The values use a comma as the decimal separator. Expected results: 3.3+4.8 = 8.10 for
        // both slng and secco, and 8.10+87.7 = 95.80 for the total.
        ds.fieldByName("PROTEINE").setAsString("3,3");
        ds.fieldByName("LATTOSIO").setAsString("4,8");
        ds.fieldByName("ACQUA").setAsString("87,7");
        QCOMPARE(ds.fieldByName("SLNG").asDecimal().toString(2), QStringLiteral("8.10"));
        QCOMPARE(ds.fieldByName("SECCO").asDecimal().toString(2), QStringLiteral("8.10"));
        QCOMPARE(ds.fieldByName("TOTALE").asDecimal().toString(2), QStringLiteral("95.80"));
        ds.post();
        // After post and a re-read, the total is computed again from the stored values and must
        // still match.
        ds.refresh();
        QCOMPARE(ds.fieldByName("TOTALE").asDecimal().toString(2), QStringLiteral("95.80"));
        ds.close();
        dm.CloseDatabase();
    }
};

QTEST_MAIN(TstComposition)
#include "tst_composition.moc"
