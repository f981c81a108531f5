// The start-up on a real database: a failed start leaves the menus off, a good one enables them
// one timer tick later and the window commands work; the shutdown detaches from the database before
// it copies the database file.
#include "AppFixture.h"
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "app/IstanzaUnica.h"
#include "app/frmBackup.h"
#include "app/frmMain.h"
#include "app/frmWait.h"
#include "app/frmWorking.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenuBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QToolButton>

class TestStartup : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void missingDatabaseNotCreatedStopsTheStartWithMenusOff();
    void databaseThatCannotBeCreatedStopsTheStart();
    void newInstallationCreatesItsDatabase_data();
    void newInstallationCreatesItsDatabase();
    void refusedSchemaShowsOnlyItsOwnMessage();
    void openDatabaseEnablesTheMenusAndTheCommands();
    void shutdownDetachesBeforeCopyingTheDatabase();
    void startRefreshesTheIndexStatistics();
    void secondRunOfTheSameInstallationIsRefused();

private:
    static bool anyMenuEnabled(const TfrmMain &frm);
};

bool TestStartup::anyMenuEnabled(const TfrmMain &frm)
{
    for (QAction *a : frm.menuBar()->actions()) {
        if (a->isEnabled())
            return true;
    }
    return frm.Caricomagazzino1->isEnabled() || frm.Termina1->isEnabled();
}

void TestStartup::missingDatabaseNotCreatedStopsTheStartWithMenusOff()
{
    TempProgramFolder folder;   // no db.fdb in it
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());

    // Offered to be created, declined: one message, not the engine's error.
    prompter.expectAsk(QStringLiteral("Il database \"%1db.fdb\" non esiste ancora.\nVuoi crearlo ora?").arg(folder.path()),
                       false);
    prompter.expectInfo(QStringLiteral("Brivola non può lavorare senza database: avviarlo di nuovo per crearlo, "
                                       "oppure indicare in firebird.ini (chiave DBPath) la cartella in cui si trova."));
    frm.CreateLongLivedWindows();
    prompter.verifyDone();

    QVERIFY(!frm.Timer1->isActive());
    QTest::qWait(1200);
    QVERIFY(!anyMenuEnabled(frm));
    QVERIFY(frmWait && frmWorking && frmBackup);
    QVERIFY(dmGenerale && !dmGenerale->isDatabaseOpen());

    // The commands that still work stay quiet with the database closed.
    frm.SpeedButton1->click();
    prompter.verifyDone();
}

// Creation accepted but impossible (a file where its folder should be): its error alone, menus off.
void TestStartup::databaseThatCannotBeCreatedStopsTheStart()
{
    TempProgramFolder folder;
    folder.write(QStringLiteral("dati"), "a file where the folder should be");
    folder.write(QStringLiteral("firebird.ini"), "DBPath=" + folder.path().toUtf8() + "dati/\n");
    ScriptedPrompter prompter;
    TfrmMain frm(folder.path());
    prompter.expectAsk(QStringLiteral("Il database \"%1dati/db.fdb\" non esiste ancora.\nVuoi crearlo ora?").arg(folder.path()),
                       true);
    prompter.expectAsk(QStringLiteral("Vuoi inserire i dati dimostrativi (fornitori, ingredienti, ricette e movimenti "
                                      "di esempio)?\nRispondi No per iniziare con un database vuoto."),
                       false);
    prompter.expectError(QStringLiteral("Impossibile creare il database"));
    frm.CreateLongLivedWindows();
    prompter.verifyDone();
    QVERIFY(dmGenerale && !dmGenerale->isDatabaseOpen());
    QTest::qWait(1200);
    QVERIFY(!anyMenuEnabled(frm));
}

void TestStartup::newInstallationCreatesItsDatabase_data()
{
    QTest::addColumn<bool>("demo");
    QTest::newRow("empty") << false;
    QTest::newRow("demonstration data") << true;
}

// The first start without a database: created (from the scripts beside the program, the folder has
// none) in the folder firebird.ini names, which is made, and the start goes on to the menus.
void TestStartup::newInstallationCreatesItsDatabase()
{
    QFETCH(bool, demo);
    TempProgramFolder folder;
    const QString data = folder.path() + QStringLiteral("dati/");
    folder.write(QStringLiteral("firebird.ini"), "DBPath=" + data.toUtf8() + "\n");
    ScriptedPrompter prompter;
    {
        TfrmMain frm(folder.path());
        prompter.expectAsk(QStringLiteral("Il database \"%1db.fdb\" non esiste ancora.\nVuoi crearlo ora?").arg(data), true);
        prompter.expectAsk(QStringLiteral("Vuoi inserire i dati dimostrativi (fornitori, ingredienti, ricette e movimenti "
                                          "di esempio)?\nRispondi No per iniziare con un database vuoto."),
                           demo);
        frm.CreateLongLivedWindows();
        prompter.verifyDone();
        QVERIFY(dmGenerale->isDatabaseOpen());
        QTRY_VERIFY_WITH_TIMEOUT(frm.Caricomagazzino1->isEnabled(), 3000);
        const int articles = db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM articoli")).toInt();
        QCOMPARE(articles > 0, demo);
        QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT version FROM dummy")).toString(),
                 TdmGenerale::RequiredVersion);
    }
    QVERIFY(QFileInfo::exists(data + QStringLiteral("db.fdb")));
    QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("db.fdb"))));
}

void TestStartup::refusedSchemaShowsOnlyItsOwnMessage()
{
    TestDatabase database;
    {
        db::Attachment att;
        att.open(database.file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        tr.start();
        db::exec(tr, QStringLiteral("UPDATE dummy SET version = '0.50'"));
        tr.commit();
    }
    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());

    prompter.expectInfo(QStringLiteral("Aggiornare il database alla versione 1.00 prima di continuare!"));
    frm.CreateLongLivedWindows();
    prompter.verifyDone();
    QVERIFY(!frm.Timer1->isActive());
    QVERIFY(!anyMenuEnabled(frm));
}

void TestStartup::openDatabaseEnablesTheMenusAndTheCommands()
{
    TestDatabase database;
    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());
    frm.show();
    QVERIFY(QTest::qWaitForWindowExposed(&frm));

    frm.CreateLongLivedWindows();
    prompter.verifyDone();
    QVERIFY(dmGenerale->isDatabaseOpen());
    QVERIFY(frm.Timer1->isActive());
    QVERIFY(!anyMenuEnabled(frm));   // one timer interval in the data-ready state
    QTRY_VERIFY_WITH_TIMEOUT(frm.Caricomagazzino1->isEnabled(), 3000);
    QVERIFY(!frm.Timer1->isActive());

    // A window not written yet: the feature-in-preparation box.
    prompter.expectDialog(QStringLiteral("In fase di realizzazione..."));
    frm.GestionesistemaVelmonti1->trigger();
    prompter.verifyDone();

    // An existing window comes forward instead: no second window, no box.
    auto *carico = new QWidget;
    carico->setObjectName(QStringLiteral("frmCarico"));
    frm.MDIArea->addSubWindow(carico)->show();
    auto *other = new QWidget;
    other->setObjectName(QStringLiteral("frmArtico"));
    frm.MDIArea->addSubWindow(other)->show();
    QSignalSpy activated(&frm, &TfrmMain::childActivated);
    frm.Caricomagazzino1->trigger();
    prompter.verifyDone();
    QCOMPARE(frm.MovementKind, QStringLiteral("C"));
    QCOMPARE(activated.count(), 1);
    QCOMPARE(activated.first().first().value<QWidget *>(), carico);
    QCOMPARE(frm.MDIArea->currentSubWindow()->widget(), carico);
    QCOMPARE(frm.MDIArea->subWindowList().size(), 2);

    // No update server in Brivola.ini: the check says so.
    prompter.expectInfo(
        QStringLiteral("Nessun indirizzo per gli aggiornamenti configurato (chiave UpdateUrl in Brivola.ini)."));
    frm.Controllaaggiornamentiora1->trigger();
    prompter.verifyDone();
}

void TestStartup::shutdownDetachesBeforeCopyingTheDatabase()
{
    TestDatabase database;
    TempProgramFolder drive;
    FakeVolumes volumes({{drive.path(), QStringLiteral("BRIVOLA")}});
    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());
    int terminated = 0;
    frm.OnTerminate = [&terminated] { ++terminated; };
    frm.CreateLongLivedWindows();
    QVERIFY(dmGenerale->isDatabaseOpen());

    frm.TerminaExecute();

    prompter.verifyDone();
    QCOMPARE(terminated, 1);
    QVERIFY(!dmGenerale->isDatabaseOpen());
    const QString copy = drive.path() + QStringLiteral("Brivola/autobackup/db.fdb");
    QVERIFY(QFileInfo::exists(copy));
    db::Attachment att;
    att.open(copy, TdmGenerale::connectParams());
    db::Transaction tr(att);
    QCOMPARE(db::selectValue(tr, QStringLiteral("SELECT version FROM dummy")).toString(), TdmGenerale::RequiredVersion);
}

void TestStartup::startRefreshesTheIndexStatistics()
{
    // The demonstration's movements were written after the indexes were created on empty tables,
    // so their selectivity still says "empty" until the program starts.
    TestDatabase database(true);
    const QString sql = QStringLiteral("SELECT rdb$statistics FROM rdb$indices WHERE rdb$index_name = 'FK_RIGHE_DOCUMENTO'");
    auto statistics = [&] {
        db::Attachment att;
        att.open(database.file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        tr.start();
        const double v = db::selectValue(tr, sql).toDouble();
        tr.commit();
        return v;
    };
    QCOMPARE(statistics(), 0.0);

    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());
    frm.CreateLongLivedWindows();
    prompter.verifyDone();
    QVERIFY(dmGenerale->isDatabaseOpen());
    const int documents = db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM documenti")).toInt();
    QVERIFY(documents > 1);
    // One distinct value per document: the selectivity is 1 / number of documents.
    QVERIFY(qAbs(statistics() - 1.0 / documents) < 1e-9);
}

void TestStartup::secondRunOfTheSameInstallationIsRefused()
{
    TempProgramFolder folder;
    TempProgramFolder other;
    {
        const IstanzaUnica first(folder.path());
        QVERIFY(first.acquired());
        QVERIFY(!IstanzaUnica(folder.path()).acquired());
        QVERIFY(IstanzaUnica(other.path()).acquired());   // another installation runs alongside
    }
    // The first run ended: the next start goes ahead.
    QVERIFY(IstanzaUnica(folder.path()).acquired());
}

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
