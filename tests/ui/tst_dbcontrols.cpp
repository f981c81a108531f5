// The data-bound edit box on a real database: the window's read-only setting wins over the field's,
// whatever the field allows and however often the box shows another record; a field that is
// read-only or calculated keeps the box read-only even when the window allows typing.
#include "ScriptedPrompter.h"
#include "ui/DBControls.h"

#include <QTemporaryDir>
#include <QTest>

using namespace db;

class TstDBControls : public QObject {
    Q_OBJECT
    QTemporaryDir dir;
    std::unique_ptr<Attachment> att;
    std::unique_ptr<Transaction> trn;
    std::unique_ptr<DataSet> ds;

private slots:
    void init()
    {
        static int n = 0;
        att = std::make_unique<Attachment>();
        att->create(dir.filePath(QString("c%1.fdb").arg(++n)), {"sysdba", "x", "UTF8"});
        trn = std::make_unique<Transaction>(*att);
        att->executeImmediate(*trn, "CREATE TABLE art (id INTEGER NOT NULL PRIMARY KEY, nome VARCHAR(40), "
                                    "carico NUMERIC(9,2))");
        trn->commitRetaining();
        for (int i = 1; i <= 3; ++i)
            exec(*trn, "INSERT INTO art VALUES (?, ?, ?)", {i, QString("Art %1").arg(i), 10 * i});
        ds = std::make_unique<DataSet>(*trn, "tabArt");
        ds->SelectSQL = {"SELECT id, nome, carico FROM art ORDER BY id"};
        ds->setTable("art", {"ID"});
        ds->declareField("CARICO", FieldType::Decimal).displayFormat = "#,##0.00";
        ds->addCalculatedField("DOPPIO", FieldType::Decimal);
        ds->OnCalcFields = [](DataSet &d) { d["DOPPIO"].setValue(QVariant::fromValue(d["CARICO"].asDecimal() * Decimal(2))); };
    }
    void cleanup()
    {
        ds.reset();
        trn.reset();
        att.reset();
    }
    void cleanupTestCase() { engine::shutdown(); }

    void windowReadOnlyWins_data()
    {
        QTest::addColumn<QString>("campo");
        QTest::addColumn<bool>("finestra");      // the window makes the box read-only
        QTest::addColumn<bool>("campoSolaLettura");   // the field is read-only
        QTest::addColumn<bool>("primaDiAprire"); // the window decides before the dataset is open
        QTest::addColumn<bool>("atteso");        // the box is read-only
        QTest::newRow("window read-only, field writable") << "CARICO" << true << false << false << true;
        QTest::newRow("window read-only before opening") << "CARICO" << true << false << true << true;
        QTest::newRow("window read-only, text field") << "NOME" << true << false << false << true;
        QTest::newRow("window read-only, field read-only") << "CARICO" << true << true << false << true;
        QTest::newRow("window writable, field read-only") << "CARICO" << false << true << false << true;
        QTest::newRow("window writable, calculated field") << "DOPPIO" << false << false << false << true;
        QTest::newRow("window writable, field writable") << "CARICO" << false << false << false << false;
    }

    void windowReadOnlyWins()
    {
        QFETCH(QString, campo);
        QFETCH(bool, finestra);
        QFETCH(bool, campoSolaLettura);
        QFETCH(bool, primaDiAprire);
        QFETCH(bool, atteso);
        ScriptedPrompter prompter;
        ds->declareField(campo, campo == "NOME" ? FieldType::String : FieldType::Decimal).readOnly = campoSolaLettura;
        QWidget window;
        auto *box = new ui::DBEdit(ds.get(), campo, &window);
        if (primaDiAprire)
            box->setReadOnly(finestra);
        ds->open();
        if (!primaDiAprire)
            box->setReadOnly(finestra);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->windowReadOnly(), finestra);

        // Every way the box shows a value again: moving, editing another field, posting, cancelling.
        const QString before = ds->fieldByName(campo).displayText();
        QCOMPARE(box->isReadOnly(), atteso);
        ds->next();
        QCOMPARE(box->isReadOnly(), atteso);
        ds->prior();
        QCOMPARE(box->isReadOnly(), atteso);
        ds->edit();
        ds->fieldByName("ID").setValue(ds->fieldByName("ID").value());
        QCOMPARE(box->isReadOnly(), atteso);
        ds->post();
        QCOMPARE(box->isReadOnly(), atteso);
        ds->refresh();
        QCOMPARE(box->isReadOnly(), atteso);

        // Typing and leaving the box.
        box->setFocus();
        QTRY_VERIFY(box->hasFocus());
        box->selectAll();
        QTest::keyClicks(box, "77");
        box->commit();
        QCOMPARE(box->isReadOnly(), atteso);
        if (atteso) {
            QCOMPARE(ds->state(), DataSetState::Browse);
            QCOMPARE(ds->fieldByName(campo).displayText(), before);
        } else {
            QCOMPARE(ds->state(), DataSetState::Edit);
            QCOMPARE(ds->fieldByName(campo).asDecimal(), Decimal(77));
            ds->cancel();
        }
        prompter.verifyDone();
    }

    // The window changing its mind: writable again when the field allows it.
    void windowReadOnlyCanBeLifted()
    {
        ScriptedPrompter prompter;
        ds->open();
        ui::DBEdit box(ds.get(), "NOME");
        box.setReadOnly(true);
        ds->next();
        QVERIFY(box.isReadOnly());
        box.setReadOnly(false);
        ds->next();
        QVERIFY(!box.isReadOnly());
        QVERIFY(!box.windowReadOnly());
        // A field made read-only later holds the box read-only, and lets it go again.
        ds->fieldByName("NOME").readOnly = true;
        ds->prior();
        QVERIFY(box.isReadOnly());
        QVERIFY(!box.windowReadOnly());
        ds->fieldByName("NOME").readOnly = false;
        ds->next();
        QVERIFY(!box.isReadOnly());
        // Set through a plain line edit pointer (as generic code would), it holds all the same.
        QLineEdit *plain = &box;
        plain->setReadOnly(true);
        QVERIFY(box.windowReadOnly());
        ds->prior();
        QVERIFY(box.isReadOnly());
        plain->setReadOnly(false);
        ds->next();
        QVERIFY(!box.isReadOnly());
        prompter.verifyDone();
    }
};

QTEST_MAIN(TstDBControls)
#include "tst_dbcontrols.moc"
