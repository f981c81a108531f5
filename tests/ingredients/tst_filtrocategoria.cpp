// The category filter box of the ingredient and recipe windows: "<Tutti>" first, a refused change
// going back to the previous value without a signal, the list following a re-read of the categories,
// and the preferred-articles caption.
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "data/dmGenerale.h"
#include "ingredients/FiltroCategoria.h"

#include <QCheckBox>
#include <QComboBox>
#include <QSignalSpy>
#include <QTest>

class TstFiltroCategoria : public QObject {
    Q_OBJECT
    std::unique_ptr<TestDatabase> database;
    // init gives each test its own database and data module, and cleanup tears them down, so no
    // test sees another's changes.
    std::unique_ptr<TdmGenerale> dm;

private slots:
    void init()
    {
        database = std::make_unique<TestDatabase>(true);
        AppConfig().ProgramFolder = database->folder();
        AppConfig().DBPath = database->folder();
        dm = std::make_unique<TdmGenerale>();
        // The global dmGenerale points at this module while a test runs. cleanup clears it before
        // the module is destroyed.
        dmGenerale = dm.get();
        dm->OpenDatabase();
    }
    void cleanup()
    {
        // Teardown runs in reverse order: close the connection, drop the global, then the module,
        // and only then the database that backs it.
        dm->CloseDatabase();
        dmGenerale = nullptr;
        dm.reset();
        database.reset();
    }
    void cleanupTestCase() { db::engine::shutdown(); }

    void userChoicesAndRefusals()
    {
        TFiltroCategoria box(QStringLiteral("Visualizza solo categoria"), dm->qCatIngrF, true);
        QCOMPARE(box.cbCategoria->itemText(0), QStringLiteral("<Tutti>"));
        QCOMPARE(box.cbCategoria->currentIndex(), 0);
        QSignalSpy changed(&box, &TFiltroCategoria::categoryChanged);
        bool allow = true;
        box.CanChange = [&] { return allow; };

        // findData must return an index above 0, since index 0 is always "<Tutti>".
        const int milk = box.cbCategoria->findData(QStringLiteral("01"));
        QVERIFY(milk > 0);
        box.cbCategoria->setCurrentIndex(milk);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box.category(), QStringLiteral("01"));

        // While CanChange returns false, a user change is undone. The box returns to the previous
        // index and emits nothing.
        allow = false;
        box.cbCategoria->setCurrentIndex(0);
        QCOMPARE(changed.count(), 1);
        QCOMPARE(box.cbCategoria->currentIndex(), milk);
        QCOMPARE(box.category(), QStringLiteral("01"));

        QSignalSpy pref(&box, &TFiltroCategoria::preferitiChanged);
        // The preferred-articles check box obeys the same refusal: it springs back unchecked and
        // emits no signal.
        box.cbPreferiti->setChecked(true);
        QCOMPARE(pref.count(), 0);
        QVERIFY(!box.cbPreferiti->isChecked());

        // The program restores a shared value through the same signal.
        box.setCategory(QString());
        // setCategory takes effect and emits even while CanChange still refuses. Setting the same
        // value again emits nothing.
        QCOMPARE(changed.count(), 2);
        QCOMPARE(box.cbCategoria->currentIndex(), 0);
        box.setCategory(QString());
        QCOMPARE(changed.count(), 2);
    }

    void followsTheCategoryListAndTheCounts()
    {
        TFiltroCategoria box(QStringLiteral("Visualizza solo categoria"), dm->qCatIngrF, true);
        box.setCategory(QStringLiteral("01"));
        const int before = box.cbCategoria->count();
        db::exec(dm->ta1, QStringLiteral("INSERT INTO categorie (categoria, descrizione, tipo) VALUES ('99', 'Prova', 'I')"));
        // Re-reading the categories must add the new row to the box without moving its current
        // selection.
        dm->AggiornaCategorie();
        QCOMPARE(box.cbCategoria->count(), before + 1);
        QVERIFY(box.cbCategoria->findData(QStringLiteral("99")) > 0);
        QCOMPARE(box.cbCategoria->currentData().toString(), QStringLiteral("01"));

        const QString caption = box.cbPreferiti->text();
        QVERIFY(caption.startsWith(QStringLiteral("Solo preferiti ")));
        QCOMPARE(caption, QStringLiteral("Solo preferiti ") + dm->DaiPreferiti());
        // With no preferred articles left, the refreshed caption starts with a count of 0.
        db::exec(dm->ta1, QStringLiteral("UPDATE articoli SET preferito = 0"));
        box.refreshPreferitiCaption();
        QVERIFY(box.cbPreferiti->text().startsWith(QStringLiteral("Solo preferiti 0 su ")));
    }
};

QTEST_MAIN(TstFiltroCategoria)
#include "tst_filtrocategoria.moc"
