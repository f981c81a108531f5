// The main window's commands on a real database: one window per class brought forward by its
// command, the navigator's rules, Save, Cancel and Refresh over every dataset of the working
// connection, the insert-from-list branches of Save and Cancel, Exit, F10 and the print menus.
#include "ProgramContext.h"
#include "app/InsertDaLista.h"
#include "data/frmListaDlg.h"
#include "ui/DBNavigator.h"

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QToolButton>

namespace {
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");
const QString ConfirmDelete = QStringLiteral("Confermi la cancellazione?");

// Counts the UNITA_MIS rows of domini through otherSees, the way another desktop sees them, so the
// number moves only after a commit; the tests below take 6 as the fixture's starting count, e.g. 6
// before Save and 7 after a committed new unit.
int countUnits(const ProgramContext &ctx)
{
    return ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM domini WHERE dominio = 'UNITA_MIS'")).toInt();
}
} // namespace

class TestCommands : public QObject {
    Q_OBJECT
private slots:
    // Each test builds its own ProgramContext; the database engine is shut down once, after the
    // last test has run.
    void cleanupTestCase() { db::engine::shutdown(); }

    void windowCommandActivatesTheOpenWindow();
    void newPressedTwiceAddsOneRecord_data();
    void newPressedTwiceAddsOneRecord();
    void navigatorRefusesToMoveWithPendingChanges();
    void deleteAsksAndSavesAtOnce_data();
    void deleteAsksAndSavesAtOnce();
    void saveCommitsEveryEditedDataSet();
    void saveStopsAtARefusedPost();
    void cancelRollsBackAndReloads();
    void refreshKeepsPositionAndLeavesBrokenDataSetsClosed();
    void insertFromListSaveAndCancel_data();
    void insertFromListSaveAndCancel();
    void newRecordFromALookupComesBackIntoIt();
    void everyWayOutOfTheInsertFromListMode_data();
    void everyWayOutOfTheInsertFromListMode();
    void exitClosesOnlyTheActiveWindow();
    void f10ReleasedOnTheMainWindowSaves();
    void printAndGridRunTheChildsProcedures();
    void printMenuOfTheActiveChild_data();
    void printMenuOfTheActiveChild();
};

void TestCommands::windowCommandActivatesTheOpenWindow()
{
    ProgramContext ctx;
    // The factory records every window it builds, so a size that stays at 1 proves that later
    // commands reuse the open window instead of creating a new one.
    QList<TestChild *> created;
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [&created] {
        created << new TestChild(QStringLiteral("frmCarico"));
        return created.last();
    });
    ctx.frm->registerChildWindow(QStringLiteral("frmArtico"), [] { return new TestChild(QStringLiteral("frmArtico")); });

    // Caricomagazzino1 sets MovementKind to "C" and brings the window forward, which counts one
    // activation and binds dsCorrente to that window's dataset.
    ctx.frm->Caricomagazzino1->trigger();
    QCOMPARE(created.size(), 1);
    QCOMPARE(ctx.frm->MovementKind, QStringLiteral("C"));
    QCOMPARE(created[0]->activations, 1);
    QCOMPARE(ctx.frm->dsCorrente(), created[0]->data);

    // A second, different window opens, and dsCorrente must follow the new front window away from
    // the movement window's dataset.
    ctx.frm->Titolazioneingrediente1->trigger();
    QCOMPARE(ctx.childCount(), 2);
    QVERIFY(ctx.frm->dsCorrente() != created[0]->data);

    // "&Produzione" with the movement window open: the same window comes forward in the new mode and
    // its activation runs once.
    ctx.frm->Produzione1->trigger();
    QCOMPARE(created.size(), 1);
    QCOMPARE(ctx.childCount(), 2);
    QCOMPARE(ctx.frm->MovementKind, QStringLiteral("P"));
    QCOMPARE(created[0]->activations, 2);
    QCOMPARE(ctx.frm->ActiveChild(), created[0]);
    QCOMPARE(ctx.frm->dsCorrente(), created[0]->data);

    // Also when it is the active window already.
    ctx.frm->Altriusi1->trigger();
    // activations counts every time the window is brought forward, so the third command in a row
    // gives 3 even though nothing new was opened and the window was already in front.
    QCOMPARE(created[0]->activations, 3);
    QCOMPARE(ctx.frm->MovementKind, QStringLiteral("S"));

    // The lot tracing windows open by the same pattern.
    ctx.frm->registerChildWindow(QStringLiteral("frmRintraccia"), [] { return new TestChild(QStringLiteral("frmRintraccia")); });
    // Called twice on purpose: the child count rising from 2 to 3, not to 4, shows the second call
    // brought the existing tracing window forward.
    ctx.frm->RintracciaCarico();
    ctx.frm->RintracciaCarico();
    QCOMPARE(ctx.childCount(), 3);
    QCOMPARE(ctx.frm->ActiveChild()->objectName(), QStringLiteral("frmRintraccia"));
    // Nothing was scripted for the prompter in this test, so verifyDone fails if any of these
    // commands showed a message.
    ctx.prompter.verifyDone();
}

void TestCommands::newPressedTwiceAddsOneRecord_data()
{
    // signalChanges is handed to TestChild and decides whether its insert enables Save;
    // pendingMessage says whether the second New must show the pending-changes message.
    QTest::addColumn<bool>("signalChanges");
    QTest::addColumn<bool>("pendingMessage");
    // A dataset whose insert enables Save: the second New waits for Save or Cancel.
    QTest::newRow("pending changes") << true << true;
    // A dataset that reports nothing: the second New is dropped silently.
    QTest::newRow("empty new record") << false << false;
}

void TestCommands::newPressedTwiceAddsOneRecord()
{
    QFETCH(bool, signalChanges);
    QFETCH(bool, pendingMessage);
    ProgramContext ctx;
    // The factory returns this same object every time, so the test can inspect the dataset that
    // the navigator works on.
    auto *child = new TestChild(QStringLiteral("frmTest"), signalChanges);
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    // The count before the first New is the base: two presses of New with nothing typed must raise
    // it by exactly one, e.g. 6 becomes 7, not 8.
    const int before = child->data->recordCount();

    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    QCOMPARE(child->data->state(), db::DataSetState::Insert);
    // The message is expected only in the row whose insert reports a change; in the other row any
    // message would make verifyDone fail.
    if (pendingMessage)
        ctx.prompter.expectInfo(Pending);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Insert)->click();
    ctx.prompter.verifyDone();
    QCOMPARE(child->data->recordCount(), before + 1);

    // Once the record has a value, New posts it and starts another (when nothing is pending).
    if (!pendingMessage) {
        child->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("XX"));
        // NavigatorAction returns true when the command went ahead; with a value in VALORE the
        // first new record is posted and a second one started, so the count reaches before + 2.
        QVERIFY(ctx.frm->NavigatorAction(ui::DBNavigator::Insert));
        QCOMPARE(child->data->recordCount(), before + 2);
    }
}

void TestCommands::navigatorRefusesToMoveWithPendingChanges()
{
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    db::DataSet *ds = child->data;
    // Moves to record 2 before editing, so every refused navigator command below can be checked
    // against that same position.
    ds->setRecNo(2);
    ds->edit();
    ds->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Changed"));
    // An enabled Save button is the sign of a pending change that every refusal below relies on.
    QVERIFY(ctx.frm->sbCommit->isEnabled());

    // Each of the six buttons must show the message once, return false, and leave the dataset on
    // record 2 and in Edit; the check runs after every button, not once at the end.
    for (auto b : {ui::DBNavigator::First, ui::DBNavigator::Prior, ui::DBNavigator::Next, ui::DBNavigator::Last,
                   ui::DBNavigator::Insert, ui::DBNavigator::Delete}) {
        ctx.prompter.expectInfo(Pending);
        QVERIFY(!ctx.frm->NavigatorAction(b));
        ctx.prompter.verifyDone();
        QCOMPARE(ds->recNo(), 2);
        QCOMPARE(ds->state(), db::DataSetState::Edit);
    }
    // The commands that open, close or refresh windows wait too.
    for (QAction *a : {ctx.frm->Produzione1, ctx.frm->Parametri1}) {
        ctx.prompter.expectInfo(Pending);
        a->trigger();
        ctx.prompter.verifyDone();
    }
    ctx.prompter.expectInfo(Pending);
    // Refresh is refused too, so the edited value survives instead of being re-read from the
    // database.
    ctx.frm->sbRefresh->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.childCount(), 1);
    QCOMPARE(ds->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("Changed"));
}

void TestCommands::deleteAsksAndSavesAtOnce_data()
{
    // Four rows cross two choices: whether the dataset has its own BeforeDelete handler, and what
    // the user answers to the one question asked.
    QTest::addColumn<bool>("ownHandler");
    QTest::addColumn<bool>("answer");
    QTest::newRow("confirmed") << false << true;
    QTest::newRow("declined") << false << false;
    QTest::newRow("own handler, confirmed") << true << true;
    QTest::newRow("own handler, declined") << true << false;
}

void TestCommands::deleteAsksAndSavesAtOnce()
{
    QFETCH(bool, ownHandler);
    QFETCH(bool, answer);
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    db::DataSet *ds = child->data;
    const QString ownQuestion = QStringLiteral("Eliminare l'unità di misura?");
    if (ownHandler) {
        // The handler asks its own question and calls db::abort on a refusal; the navigator must
        // then ask nothing, so the prompter is scripted with exactly one question.
        ds->BeforeDelete = [ownQuestion](db::DataSet &) {
            if (!ui::prompter().ask(ownQuestion, QStringLiteral("Conferma"), ui::Icon::Question, false))
                db::abort();
        };
    }
    // Positions on the PZ unit so that the Delete button acts on a known record that can be looked
    // up again afterwards.
    ds->locate(QStringLiteral("VALORE"), QStringLiteral("PZ"));
    // The committed count before the delete; a confirmed delete must lower it by one, e.g. 6 to 5,
    // and a declined one must leave it as it is.
    const int before = countUnits(ctx);

    // Only one question: the dataset's own, or the navigator's.
    ctx.prompter.expectAsk(ownHandler ? ownQuestion : ConfirmDelete, answer);
    ctx.frm->DBNavigator1->button(ui::DBNavigator::Delete)->click();
    ctx.prompter.verifyDone();
    if (!ownHandler) {
        // Only the navigator's question is checked for its title; the handler in the other rows
        // passes its own title through ask.
        const ScriptedPrompter::Message &m = ctx.prompter.messages().last();
        QCOMPARE(m.title, QStringLiteral("Conferma cancellazione"));
    }

    // PZ can still be found only when the delete was declined, so locate must return the opposite
    // of the answer.
    QCOMPARE(ds->locate(QStringLiteral("VALORE"), QStringLiteral("PZ")), !answer);
    // A deletion is committed at once: another desktop sees it, nothing is left pending.
    QCOMPARE(countUnits(ctx), answer ? before - 1 : before);
    // After a confirmed or a declined delete, neither Save nor Cancel stays enabled and the data
    // module reports nothing pending.
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QVERIFY(!ctx.frm->sbRollback->isEnabled());
    QVERIFY(!dmGenerale->PendingChanges);
}

void TestCommands::saveCommitsEveryEditedDataSet()
{
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();

    // Two datasets left in edit and insert: Save posts both, in order, and commits.
    dmGenerale->tabTDominio->locate(QStringLiteral("DOMINIO"), QStringLiteral("TIPI_DOC"));
    dmGenerale->tabTDominio->edit();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).setValue(QStringLiteral("Documenti"));
    child->data->append();
    child->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("HG"));
    child->data->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Ettogrammi"));
    // The position is kept so the test can show that Save does not re-read the dataset.
    const int recNo = dmGenerale->tabTDominio->recNo();
    QVERIFY(ctx.frm->sbCommit->isEnabled() && ctx.frm->sbRollback->isEnabled());
    // Still 6 before Save: the new HG unit has not been committed, so the other connection cannot
    // see it.
    QCOMPARE(countUnits(ctx), 6);

    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT descrizione FROM tipi_dominio WHERE dominio = 'TIPI_DOC'")).toString(),
             QStringLiteral("Documenti"));
    // 6 plus the committed HG unit gives 7; together with the domain description, this shows both
    // datasets were posted before the commit.
    QCOMPARE(countUnits(ctx), 7);
    QCOMPARE(dmGenerale->tabTDominio->state(), db::DataSetState::Browse);
    QCOMPARE(child->data->state(), db::DataSetState::Browse);
    QCOMPARE(dmGenerale->tabTDominio->recNo(), recNo);   // the transaction is retained: no re-read
    QVERIFY(!ctx.frm->sbCommit->isEnabled() && !ctx.frm->sbRollback->isEnabled());
    QVERIFY(!dmGenerale->PendingChanges);

    // The transaction goes on: the next change is saved the same way.
    child->data->edit();
    child->data->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Etti"));
    // Calls the Save handler directly instead of clicking the button, showing that a second save
    // works inside the same retained transaction.
    ctx.frm->sbCommitClick();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT desc_it FROM domini WHERE valore = 'HG'")).toString(),
             QStringLiteral("Etti"));
}

void TestCommands::saveStopsAtARefusedPost()
{
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    // First in the connection's order: a good edit of a domain; then a value the key refuses.
    dmGenerale->tabTDominio->edit();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).setValue(QStringLiteral("Changed"));
    child->data->append();
    // KG is an existing unit, so the new record repeats a key value and its post is refused.
    child->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("KG"));

    // The server's text, once; nothing committed; everything still pending.
    ctx.prompter.expectError(QStringLiteral("PRIMARY or UNIQUE KEY"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // The refused record stays in Insert with its value, so the user can correct it without typing
    // it again.
    QCOMPARE(child->data->state(), db::DataSetState::Insert);
    QVERIFY(ctx.frm->sbCommit->isEnabled() && ctx.frm->sbRollback->isEnabled());
    QVERIFY(dmGenerale->PendingChanges);
    // The domain edit posted before the failure is not visible to another connection: the count of
    // 'Changed' descriptions stays 0.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM tipi_dominio WHERE descrizione = 'Changed'")).toInt(), 0);

    // Corrected, it saves.
    child->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("HG"));
    // With the key corrected to HG, one click posts both datasets and commits, so the domain edit
    // shows up as well.
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM tipi_dominio WHERE descrizione = 'Changed'")).toInt(), 1);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
}

void TestCommands::cancelRollsBackAndReloads()
{
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    db::DataSet *ds = child->data;
    const int rows = ds->recordCount();

    // A deleted row (already in the database's open transaction), an edit and an edit left open.
    ds->locate(QStringLiteral("VALORE"), QStringLiteral("GR"));
    // The removal goes straight into the open transaction, so the dataset shows one row fewer;
    // Cancel has to undo it although it is no longer a pending edit.
    ds->remove();
    ds->locate(QStringLiteral("VALORE"), QStringLiteral("LT"));
    ds->edit();
    ds->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Liters"));
    // A posted edit and, on the next lines, an edit still open in another dataset: three kinds of
    // change for one Cancel.
    ds->post();
    dmGenerale->tabTDominio->edit();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).setValue(QStringLiteral("Changed"));
    QCOMPARE(ds->recordCount(), rows - 1);

    // F8 pressed in the child window acts as Cancel for all datasets of the connection, not only
    // the child's own.
    QTest::keyClick(child->spy, Qt::Key_F8);
    ctx.prompter.verifyDone();
    QCOMPARE(ds->recordCount(), rows);
    QVERIFY(ds->locate(QStringLiteral("VALORE"), QStringLiteral("GR")));
    QVERIFY(ds->locate(QStringLiteral("VALORE"), QStringLiteral("LT")));
    // The posted description is replaced by the stored value because the dataset was re-read after
    // the rollback.
    QCOMPARE(ds->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("Litri"));
    QCOMPARE(dmGenerale->tabTDominio->state(), db::DataSetState::Browse);
    QVERIFY(dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).asString() != QStringLiteral("Changed"));
    QVERIFY(!ctx.frm->sbCommit->isEnabled() && !ctx.frm->sbRollback->isEnabled());
    QVERIFY(!dmGenerale->PendingChanges);
    // Nothing reached the database; the transaction goes on.
    QCOMPARE(countUnits(ctx), rows);
    ds->edit();
    ds->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Pezzi singoli"));
    ctx.frm->sbCommitClick();
    // A commit after Cancel still leaves the count at rows, so the rolled-back delete is not
    // applied later by the ongoing transaction.
    QCOMPARE(countUnits(ctx), rows);
}

void TestCommands::refreshKeepsPositionAndLeavesBrokenDataSetsClosed()
{
    ProgramContext ctx;
    auto *child = new TestChild(QStringLiteral("frmCarico"));
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [child] { return child; });
    ctx.frm->Caricomagazzino1->trigger();
    db::DataSet *ds = child->data;
    // Remembers record 3 and its key; after F5 the dataset must stand on the same record, found
    // again by its value.
    ds->setRecNo(3);
    const QString current = ds->fieldByName(QStringLiteral("VALORE")).asString();

    // Another desktop adds a unit after the current one.
    {
        // A separate attachment and transaction act as a second desktop; the block ends before F5,
        // so the insert is committed and the connection closed by then.
        db::Attachment att;
        att.open(ctx.database.file(), TdmGenerale::connectParams());
        db::Transaction tr(att);
        tr.start();
        db::exec(tr, QStringLiteral("INSERT INTO domini (dominio, valore, desc_it) VALUES ('UNITA_MIS', 'ZZ', 'Zeta')"));
        tr.commit();
    }
    // A dataset whose statement no longer opens, and a closed one.
    db::DataSet *broken = dmGenerale->CreateDataSet(QStringLiteral("qBroken"), child);
    broken->SelectSQL = {QStringLiteral("SELECT valore FROM domini")};
    broken->open();
    broken->SelectSQL = {QStringLiteral("SELECT valore FROM no_such_table")};
    db::DataSet *closed = dmGenerale->CreateDataSet(QStringLiteral("qClosed"), child);
    closed->SelectSQL = {QStringLiteral("SELECT valore FROM domini")};
    // Keeps the open count of qGenerica, so the test can check that F5 does not reopen it.
    const int opens = dmGenerale->qGenerica->openCount();

    QTest::keyClick(child->spy, Qt::Key_F5);
    ctx.prompter.verifyDone();   // no message for the broken one
    // The new ZZ row sorts after the current record, so record 3 still holds the same key after
    // the re-read.
    QCOMPARE(ds->recNo(), 3);
    QCOMPARE(ds->fieldByName(QStringLiteral("VALORE")).asString(), current);
    QVERIFY(ds->locate(QStringLiteral("VALORE"), QStringLiteral("ZZ")));
    // The failed dataset is left closed without a message, and the one that was never opened is
    // not opened by F5.
    QVERIFY(!broken->active());
    QVERIFY(!closed->active());
    QCOMPARE(dmGenerale->qGenerica->openCount(), opens);
    QVERIFY(dmGenerale->tabTDominio->active() && dmGenerale->tabDomini->active());

    // A record added at the end sorts first once re-read: F5 stays on it, not on its row number.
    broken->close();
    ds->append();
    ds->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("AA"));
    ds->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Prima"));
    ds->post();
    // Before the re-read the appended AA row is the last one: for 8 rows recNo is 7.
    QCOMPARE(ds->recNo(), ds->recordCount() - 1);
    ctx.frm->sbCommitClick();
    QTest::keyClick(child->spy, Qt::Key_F5);
    // After F5 the same AA record is current at row 0; going by the old row number would have
    // landed on another record.
    QCOMPARE(ds->recNo(), 0);
    QCOMPARE(ds->fieldByName(QStringLiteral("VALORE")).asString(), QStringLiteral("AA"));
    // Cancel comes back to the same record too.
    ds->locate(QStringLiteral("VALORE"), QStringLiteral("ZZ"));
    ds->edit();
    ds->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Zeta bis"));
    ds->post();
    // Cancel discards the posted description, restores the committed ZZ row's text "Zeta" and
    // stays on ZZ.
    QTest::keyClick(child->spy, Qt::Key_F8);
    QCOMPARE(ds->fieldByName(QStringLiteral("VALORE")).asString(), QStringLiteral("ZZ"));
    QCOMPARE(ds->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("Zeta"));
    ctx.prompter.verifyDone();
}

void TestCommands::insertFromListSaveAndCancel_data()
{
    // Each row ends the insert-from-list mode one way: Save hands the new code back, Cancel drops
    // it.
    QTest::addColumn<bool>("save");
    QTest::newRow("save") << true;
    QTest::newRow("cancel") << false;
}

void TestCommands::insertFromListSaveAndCancel()
{
    QFETCH(bool, save);
    ProgramContext ctx;
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [] { return new TestChild(QStringLiteral("frmCarico")); });
    ctx.frm->registerChildWindow(QStringLiteral("frmFornitori"),
                                 [] { return new TestChild(QStringLiteral("frmFornitori")); });
    ctx.frm->Caricomagazzino1->trigger();
    // The window that asked has a change pending.
    auto *asking = static_cast<TestChild *>(ctx.frm->ActiveChild());
    asking->data->edit();
    asking->data->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Asked"));

    // A lookup list asks for a new record: the archive window opens on it, though changes are pending.
    TInsertDaListParams &insert = InsertParams();
    // InsertParams hands out a reference that ProgramContext does not own, so the test clears it
    // before setting the field, the callback and the mode.
    insert = TInsertDaListParams();
    insert.Field = QStringLiteral("VALORE");
    QStringList handedBack;
    insert.OnSaved = [&handedBack](const QString &code) { handedBack << code; };
    // With InsertDaLista set, the Anagrafica command opens the archive window in insert mode, and
    // the pending edit does not make it show the pending-changes message.
    ctx.frm->InsertDaLista = true;
    ctx.frm->Anagrafica1->trigger();
    ctx.prompter.verifyDone();
    auto *archive = static_cast<TestChild *>(ctx.frm->ActiveChild());
    QCOMPARE(archive->objectName(), QStringLiteral("frmFornitori"));
    QCOMPARE(archive->data->state(), db::DataSetState::Insert);
    // The main window binds the parameters to the archive's dataset, the one whose new record will
    // supply the code.
    QCOMPARE(insert.DataSet, archive->data);
    archive->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("HG"));

    if (save)
        ctx.frm->sbCommit->click();
    else
        ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();

    // The archive window is gone, the mode is over, the window that asked keeps its pending edit.
    QCOMPARE(ctx.childCount(), 1);
    QVERIFY(!ctx.frm->InsertDaLista);
    // Value is filled only on Save; OnSaved fires once with "HG" on Save and not at all on Cancel.
    QCOMPARE(insert.Value, save ? QStringLiteral("HG") : QString());
    QCOMPARE(handedBack, save ? QStringList{QStringLiteral("HG")} : QStringList());
    // Both branches clear OnSaved and TargetField, so a later lookup cannot call back into this
    // finished request.
    QVERIFY(!insert.OnSaved && !insert.TargetField);
    QCOMPARE(asking->data->state(), db::DataSetState::Edit);
    QVERIFY(ctx.frm->sbCommit->isEnabled() && ctx.frm->sbRollback->isEnabled());
    // Nothing committed: the new record waits for the real Save (or goes with Cancel).
    QCOMPARE(countUnits(ctx), 6);
    ctx.frm->sbCommitClick();
    // The HG unit is committed only in the save row, while the asking window's "Asked" edit is
    // committed in both rows.
    QCOMPARE(countUnits(ctx), save ? 7 : 6);
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM domini WHERE desc_it = 'Asked'")).toInt(), 1);
}

void TestCommands::newRecordFromALookupComesBackIntoIt()
{
    ProgramContext ctx;
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [] { return new TestChild(QStringLiteral("frmCarico")); });
    ctx.frm->registerChildWindow(QStringLiteral("frmFornitori"),
                                 [] { return new TestChild(QStringLiteral("frmFornitori")); });
    ctx.frm->Caricomagazzino1->trigger();
    auto *asking = static_cast<TestChild *>(ctx.frm->ActiveChild());
    // A description field looked up in domini: DESC_TE shows the description, DESC_IT holds the code.
    db::Field &desc = asking->data->fieldByName(QStringLiteral("DESC_TE"));
    // Binds the lookup of DESC_TE to domini, so setting a description that matches nothing leads
    // the list to offer a new record.
    desc.lookup = {QStringLiteral("VALORE"), QStringLiteral("DESC_IT"), QStringLiteral("DESC_IT"), QStringLiteral("DESC_IT")};
    asking->data->edit();
    desc.setValue(QStringLiteral("Etto"));

    // Nothing matches: the user asks for a new record, which opens the archive window on it.
    TfrmListaDlg &dlg = ListaDlg();
    // OnNew stands for the list's new-record button and calls the same handler as the Anagrafica
    // menu command.
    dlg.ListParams.OnNew = [&ctx] { ctx.frm->Anagrafica1Click(); };
    // The scripted dialog returns NewRecordAsked at once, so ListaDB returns without a chosen row
    // and the archive window is left open in insert mode.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *) { return int(TfrmListaDlg::NewRecordAsked); });
    QVERIFY(dlg.ListaDB(desc, true, QString()));
    ctx.prompter.verifyDone();
    auto *archive = static_cast<TestChild *>(ctx.frm->ActiveChild());
    QCOMPARE(archive->objectName(), QStringLiteral("frmFornitori"));
    QCOMPARE(archive->data->state(), db::DataSetState::Insert);
    // The test never set Field here: the list's new-record path filled InsertParams by itself
    // before opening the archive window.
    QCOMPARE(InsertParams().Field, QStringLiteral("VALORE"));

    archive->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("HG"));
    archive->data->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Ettogrammi"));
    // Save ends the mode: the archive window closes and its new record is handed back to the
    // lookup, though nothing is committed yet.
    ctx.frm->sbCommitClick();
    ctx.prompter.verifyDone();

    // The archive window is gone; the lookup's record has the new code and its description.
    QCOMPARE(ctx.childCount(), 1);
    QVERIFY(!ctx.frm->InsertDaLista);
    QCOMPARE(asking->data->state(), db::DataSetState::Edit);
    // The lookup's code field receives the new key HG, and DESC_TE shows the description read from
    // the new record.
    QCOMPARE(asking->data->fieldByName(QStringLiteral("DESC_IT")).asString(), QStringLiteral("HG"));
    QCOMPARE(desc.asString(), QStringLiteral("Ettogrammi"));
}

void TestCommands::everyWayOutOfTheInsertFromListMode_data()
{
    // What the user does while the new record is open, then whether its code came back.
    QTest::addColumn<QString>("action");
    // action lists comma-separated steps run in order; handedBack says whether the new code must
    // reach the asking record.
    QTest::addColumn<bool>("handedBack");
    QTest::newRow("F5 is refused, then Save") << "refresh, save" << true;
    QTest::newRow("closing the program is refused, then Save") << "terminate, save" << true;
    QTest::newRow("Save from the window that asked") << "asking, save" << true;
    QTest::newRow("Cancel from the window that asked") << "asking, cancel" << false;
    QTest::newRow("Esci on the new record, kept") << "exit yes" << true;
    QTest::newRow("Esci on the new record, dropped") << "exit no" << false;
}

void TestCommands::everyWayOutOfTheInsertFromListMode()
{
    QFETCH(QString, action);
    QFETCH(bool, handedBack);
    ProgramContext ctx;
    int terminated = 0;
    ctx.frm->OnTerminate = [&terminated] { ++terminated; };
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [] { return new TestChild(QStringLiteral("frmCarico")); });
    ctx.frm->registerChildWindow(QStringLiteral("frmFornitori"),
                                 [] { return new TestChild(QStringLiteral("frmFornitori")); });
    ctx.frm->Caricomagazzino1->trigger();
    auto *asking = static_cast<TestChild *>(ctx.frm->ActiveChild());
    db::Field &desc = asking->data->fieldByName(QStringLiteral("DESC_TE"));
    desc.lookup = {QStringLiteral("VALORE"), QStringLiteral("DESC_IT"), QStringLiteral("DESC_IT"), QStringLiteral("DESC_IT")};
    // The last record is used and its key kept, so the final query can find exactly this row after
    // the real Save.
    asking->data->last();
    const QString askingKey = asking->data->fieldByName(QStringLiteral("VALORE")).asString();
    const QString askingCode = asking->data->fieldByName(QStringLiteral("DESC_IT")).asString();
    asking->data->edit();
    desc.setValue(QStringLiteral("Etto"));

    TfrmListaDlg &dlg = ListaDlg();
    dlg.ListParams.OnNew = [&ctx] { ctx.frm->Anagrafica1Click(); };
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *) { return int(TfrmListaDlg::NewRecordAsked); });
    QVERIFY(dlg.ListaDB(desc, true, QString()));
    auto *archive = static_cast<TestChild *>(ctx.frm->ActiveChild());
    QCOMPARE(archive->objectName(), QStringLiteral("frmFornitori"));
    archive->data->fieldByName(QStringLiteral("VALORE")).setValue(QStringLiteral("HG"));
    archive->data->fieldByName(QStringLiteral("DESC_IT")).setValue(QStringLiteral("Ettogrammi"));

    // Steps run in sequence; for example, "refresh, save" first checks that F5 is refused with
    // nothing lost, then clicks Save.
    for (const QString &step : action.split(QStringLiteral(", "))) {
        if (step == QLatin1String("refresh") || step == QLatin1String("terminate")) {
            // F5 and Termina get the same message, and neither may drop the new record, the asking
            // edit or the mode.
            ctx.prompter.expectInfo(TfrmMain::InsertPendingMessage);
            if (step == QLatin1String("refresh"))
                QTest::keyClick(archive->spy, Qt::Key_F5);
            else
                ctx.frm->Termina1->trigger();
            ctx.prompter.verifyDone();
            // Nothing was dropped: the new record and the asking window's edit are as they were.
            QCOMPARE(terminated, 0);
            QCOMPARE(ctx.childCount(), 2);
            QVERIFY(ctx.frm->InsertDaLista);
            QCOMPARE(archive->data->state(), db::DataSetState::Insert);
            QCOMPARE(archive->data->fieldByName(QStringLiteral("VALORE")).asString(), QStringLiteral("HG"));
            QCOMPARE(asking->data->state(), db::DataSetState::Edit);
            QCOMPARE(desc.asString(), QStringLiteral("Etto"));
        } else if (step == QLatin1String("asking")) {
            // ActivateMDI brings the asking window forward, so the Save or Cancel that follows
            // comes from it and not from the archive window.
            ctx.frm->ActivateMDI(QStringLiteral("frmCarico"));
            QCOMPARE(ctx.frm->ActiveChild(), asking);
        } else if (step == QLatin1String("save")) {
            ctx.frm->sbCommit->click();
        } else if (step == QLatin1String("cancel")) {
            ctx.frm->sbRollback->click();
        } else if (step.startsWith(QLatin1String("exit"))) {
            // Esci on the new record asks whether to keep it: yes hands the code back as Save
            // would, and no drops it as Cancel would.
            ctx.prompter.expectAsk(QStringLiteral("Salvare il nuovo record e riportarlo nella lista?"),
                                   step.endsWith(QLatin1String("yes")));
            ctx.frm->sbExit->click();
        }
    }
    ctx.prompter.verifyDone();

    // The mode is over, only the window that asked is left, still editing the same record.
    QVERIFY(!ctx.frm->InsertDaLista);
    QCOMPARE(ctx.childCount(), 1);
    QCOMPARE(ctx.frm->ActiveChild(), asking);
    QCOMPARE(asking->data->state(), db::DataSetState::Edit);
    // The asking window is still on the same record, so the code returned by the archive goes into
    // the record that asked for it.
    QCOMPARE(asking->data->fieldByName(QStringLiteral("VALORE")).asString(), askingKey);
    QCOMPARE(asking->data->fieldByName(QStringLiteral("DESC_IT")).asString(), handedBack ? QStringLiteral("HG") : askingCode);
    QCOMPARE(desc.asString(), handedBack ? QStringLiteral("Ettogrammi") : QStringLiteral("Etto"));
    // Everything waits for the real Save, which stores both.
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // sbCommitClick returns true when the save succeeded; only then do the two queries see the
    // stored values.
    QVERIFY(ctx.frm->sbCommitClick());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM domini WHERE valore = 'HG'")).toInt(), handedBack ? 1 : 0);
    // The asking row is found by its saved key; its stored DESC_TE is the looked-up description
    // when the code came back, and the typed "Etto" when it did not.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT desc_te FROM domini WHERE dominio = 'UNITA_MIS' AND valore = '%1'")
                               .arg(askingKey))
                 .toString(),
             handedBack ? QStringLiteral("Ettogrammi") : QStringLiteral("Etto"));
}

void TestCommands::exitClosesOnlyTheActiveWindow()
{
    ProgramContext ctx;
    int terminated = 0;
    ctx.frm->OnTerminate = [&terminated] { ++terminated; };
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [] { return new TestChild(QStringLiteral("frmCarico")); });
    ctx.frm->registerChildWindow(QStringLiteral("frmArtico"), [] { return new TestChild(QStringLiteral("frmArtico")); });
    ctx.frm->Caricomagazzino1->trigger();
    ctx.frm->Titolazioneingrediente1->trigger();
    QCOMPARE(ctx.childCount(), 2);

    // The first Exit closes frmArtico, the window in front; frmCarico remains and becomes the
    // bound window.
    ctx.frm->sbExit->click();
    QCOMPARE(ctx.childCount(), 1);
    QVERIFY(ctx.frm->GetMDIForm(QStringLiteral("frmCarico")));
    QCOMPARE(terminated, 0);
    // The window left in front is bound.
    QCOMPARE(ctx.frm->dsCorrente(), static_cast<TestChild *>(ctx.frm->GetMDIForm(QStringLiteral("frmCarico")))->data);

    ctx.frm->sbExit->click();
    QCOMPARE(ctx.childCount(), 0);
    QCOMPARE(terminated, 0);
    // With no child left, Exit calls OnTerminate; the two earlier clicks each closed a window and
    // did not call it.
    ctx.frm->sbExit->click();
    QCOMPARE(terminated, 1);
    ctx.prompter.verifyDone();
}

void TestCommands::f10ReleasedOnTheMainWindowSaves()
{
    ProgramContext ctx;
    // Nothing pending: nothing happens.
    QTest::keyClick(ctx.frm.get(), Qt::Key_F10);
    ctx.prompter.verifyDone();

    dmGenerale->tabTDominio->edit();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).setValue(QStringLiteral("Changed"));
    QTest::keyPress(ctx.frm.get(), Qt::Key_F10);
    QVERIFY(ctx.frm->sbCommit->isEnabled());   // on the release, not the press
    QTest::keyRelease(ctx.frm.get(), Qt::Key_F10);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM tipi_dominio WHERE descrizione = 'Changed'")).toInt(), 1);
    ctx.prompter.verifyDone();
}

void TestCommands::printAndGridRunTheChildsProcedures()
{
    ProgramContext ctx;
    int printed = 0, grids = 0;
    // Captures the counters by reference, so each click can be counted through the child's
    // procedures.
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [&] {
        auto *child = new TestChild(QStringLiteral("frmCarico"));
        child->PrintProc = [&printed] { ++printed; };
        child->GridProc = [&grids] { ++grids; };
        return child;
    });
    ctx.frm->Caricomagazzino1->trigger();
    // Each button calls the active child's procedure once: Print calls PrintProc and Grid calls
    // GridProc.
    ctx.frm->sbPrint->click();
    ctx.frm->sbGrid->click();
    QCOMPARE(printed, 1);
    QCOMPARE(grids, 1);

    // Grid opens another window: not while changes are pending.
    dmGenerale->tabTDominio->edit();
    dmGenerale->tabTDominio->fieldByName(QStringLiteral("DESCRIZIONE")).setValue(QStringLiteral("Changed"));
    // Grid is refused with the message while an edit is pending, and the counter stays at 1; Print
    // is not checked here.
    ctx.prompter.expectInfo(Pending);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(grids, 1);
}

void TestCommands::printMenuOfTheActiveChild_data()
{
    // summaryKind is the value SummaryKind gets; menu is the popup that must appear, and path
    // lists the menu texts clicked in turn.
    QTest::addColumn<QString>("child");
    QTest::addColumn<QString>("summaryKind");
    QTest::addColumn<QString>("menu");     // object name of the menu, empty for none
    QTest::addColumn<QStringList>("path"); // the items chosen
    QTest::addColumn<QString>("call");

    QTest::newRow("summary of all kinds, preview")
        << "frmDoc" << "T" << "pmStampa" << QStringList{"&Anteprima"} << "register preview=1 totals=0 ask=1";
    QTest::newRow("summary of loads, printed totals")
        << "frmDoc" << "C" << "pmStampaDoc" << QStringList{"&Stampa", "&Totali"} << "register preview=0 totals=1 ask=1";
    QTest::newRow("summary of production, register preview")
        << "frmDoc" << "P" << "pmStampaDoc" << QStringList{"&Anteprima", "&Registro"}
        << "register preview=1 totals=0 ask=1";
    QTest::newRow("ingredient table, print") << "frmArticoG" << "" << "pmStampa" << QStringList{"&Stampa"}
                                             << "list preview=0 ask=1";
    QTest::newRow("recipe table, preview") << "frmRicetteG" << "" << "pmStampa" << QStringList{"&Anteprima"}
                                           << "list preview=1 ask=1";
    QTest::newRow("warehouse, print") << "frmMagazzino" << "" << "pmStampa" << QStringList{"&Stampa"}
                                      << "list preview=0 ask=1";
    // frmRicette is given a PrintProc too but must open no popup, so both menu and call are empty.
    QTest::newRow("recipe card: no menu") << "frmRicette" << "" << "" << QStringList{} << "";
    // "frmdoc" differs from "frmDoc" only in case and must get no menu, so the window names are
    // compared case-sensitively.
    QTest::newRow("names compare with case") << "frmdoc" << "T" << "" << QStringList{} << "";
}

void TestCommands::printMenuOfTheActiveChild()
{
    QFETCH(QString, child);
    QFETCH(QString, summaryKind);
    QFETCH(QString, menu);
    QFETCH(QStringList, path);
    QFETCH(QString, call);
    ProgramContext ctx;
    auto *window = new TestChild(child);
    // Gives the window a print procedure; the test then expects the Print button to be enabled.
    window->PrintProc = [] {};
    ctx.frm->registerChildWindow(QStringLiteral("frmCarico"), [window] { return window; });
    ctx.frm->Caricomagazzino1->trigger();
    ctx.frm->SummaryKind = summaryKind;
    QVERIFY(ctx.frm->sbPrint->isEnabled());

    // A right click on Print must pop up one of the two menus, chosen from the child's name and
    // SummaryKind.
    QTest::mouseClick(ctx.frm->sbPrint, Qt::RightButton);
    QMenu *shown = nullptr;
    for (QMenu *m : {ctx.frm->pmStampa, ctx.frm->pmStampaDoc})
        if (m->isVisible())
            shown = m;
    QCOMPARE(shown ? shown->objectName() : QString(), menu);
    // Rows with no menu stop here after the check that no popup appeared.
    if (!shown)
        return;
    QMenu *level = shown;
    QAction *chosen = nullptr;
    // Walks the path: a chosen item with a submenu makes that submenu the next level; e.g.
    // "&Stampa" then "&Totali" ends on the Totali item.
    for (const QString &item : path) {
        chosen = nullptr;
        for (QAction *a : level->actions())
            if (a->text() == item)
                chosen = a;
        QVERIFY2(chosen, qPrintable(item));
        if (chosen->menu())
            level = chosen->menu();
    }
    // Only the last item is triggered; the popup is then closed so no menu stays visible after the
    // test.
    chosen->trigger();
    shown->close();
    // printCalls must hold exactly one entry, in the form given in the data row, e.g. "list
    // preview=1 ask=1".
    QCOMPARE(window->printCalls, QStringList{call});
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestCommands)
#include "tst_commands.moc"
