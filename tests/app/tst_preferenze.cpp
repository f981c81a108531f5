// The parameters window ("Preferenze" of the administrator) on a real database: the certification
// code and the main window's line, the energy factors, the deletion of the movements of a period
// pending until Save or Cancel, and the recipe password reset on the service connection. Also the
// assistance commands and the about box.
#include "ProgramContext.h"
#include "app/AppConfig.h"
#include "app/frmPreferenze.h"
#include "services/Assistenza.h"

#include <QAction>
#include <QApplication>
#include <QDateEdit>
#include <QDesktopServices>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QToolButton>
#include <QUrl>

namespace {

TfrmPreferenze *openPreferenze(ProgramContext &ctx)
{
    ctx.frm->Preferenze1->trigger();
    return qobject_cast<TfrmPreferenze *>(ctx.frm->GetMDIForm(QStringLiteral("frmPreferenze")));
}

void type(QWidget *box, const QString &text)
{
    box->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(box->hasFocus());
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// Four loads, each with one row of the first article: two of them on dates whose day and month
// read the other way round would fall outside the range deleted below.
void addDocuments(ProgramContext &ctx)
{
    const qint64 article = db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT MIN(id) FROM articoli")).toLongLong();
    const QStringList dates = {QStringLiteral("2031-03-05"), QStringLiteral("2031-05-03"), QStringLiteral("2031-05-04"),
                               QStringLiteral("2031-07-01")};
    for (int i = 0; i < dates.size(); ++i) {
        db::exec(dmGenerale->ta1,
                 QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (?, 'C', DATE '%1')").arg(dates[i]),
                 {900001 + i});
        db::exec(dmGenerale->ta1,
                 QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto)"
                                " VALUES (?, ?, ?, 10, 10, 0)"),
                 {900001 + i, 900001 + i, article});
    }
    dmGenerale->ta1.commitRetaining();
}

// Stands for the program the system would give an address of that scheme to.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
    Q_INVOKABLE void open(const QUrl &url) { urls << url; }
};

int count(ProgramContext &ctx, const QString &sql) { return ctx.otherSees(sql).toInt(); }

} // namespace

class TestPreferenze : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void windowHasNoNavigatorPrintOrGrid();
    void certificationCodeAndTheMainWindowsLine();
    void calorieFactorSavedOrCancelled();
    void purgePendingUntilSaveOrCancel();
    void purgeWithDalAfterAl();
    void recipePasswordReset();
    void assistanceCommands();
    void aboutBox();
};

void TestPreferenze::windowHasNoNavigatorPrintOrGrid()
{
    ProgramContext ctx(true);
    TfrmPreferenze *w = openPreferenze(ctx);
    QVERIFY(w);
    QCOMPARE(ctx.frm->ActiveChild(), w);
    QCOMPARE(ctx.frm->dsCorrente(), nullptr);
    QVERIFY(!ctx.frm->sbPrint->isEnabled());
    QVERIFY(!ctx.frm->sbGrid->isEnabled());
    QVERIFY(!ctx.frm->sbExport->isEnabled());
    // The factors as stored, one decimal place; the dates of the first and the last document.
    QCOMPARE(w->edtCarboidrati->text(), QStringLiteral("4,0"));
    QCOMPARE(w->edtGrassi->text(), QStringLiteral("9,0"));
    QCOMPARE(w->edtProteine->text(), QStringLiteral("4,0"));
    QCOMPARE(w->edtAlcool->text(), QStringLiteral("7,0"));
    QCOMPARE(w->edtDal->date(), ctx.otherSees(QStringLiteral("SELECT MIN(data) FROM documenti")).toDate());
    QCOMPARE(w->edtAl->date(), ctx.otherSees(QStringLiteral("SELECT MAX(data) FROM documenti")).toDate());
    ctx.prompter.verifyDone();

    // Without any document both boxes show today.
    ProgramContext empty;
    TfrmPreferenze *e = openPreferenze(empty);
    QCOMPARE(e->edtDal->date(), QDate::currentDate());
    QCOMPARE(e->edtAl->date(), QDate::currentDate());
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty()) {
        QApplication::processEvents();
        QVERIFY(ctx.frm->grab().save(dir + QStringLiteral("/frmPreferenze.png")));
    }
}

void TestPreferenze::certificationCodeAndTheMainWindowsLine()
{
    TestDatabase database;
    {
        ScriptedPrompter prompter;
        TfrmMain frm(database.folder());
        frm.OnTerminate = [] {};
        frm.CreateLongLivedWindows();
        frm.Timer1->stop();
        frm.Timer1Timer();
        frm.ShowAdminMenu();
        frm.show();
        QVERIFY(QTest::qWaitForWindowExposed(&frm));
        QCOMPARE(frm.lblCertificazione->text(), QStringLiteral("Certificazione nr. "));
        frm.Preferenze1->trigger();
        auto *w = qobject_cast<TfrmPreferenze *>(frm.GetMDIForm(QStringLiteral("frmPreferenze")));
        QVERIFY(w);
        type(w->edtCodiceCert, QStringLiteral("IT-123/A"));
        // The edit began on the empty code: the line says so, and Save waits.
        QCOMPARE(frm.lblCertificazione->text(), QStringLiteral("Codice certificazione: "));
        QVERIFY(frm.sbCommit->isEnabled());
        QVERIFY(frm.sbCommitClick());
        QCOMPARE(frm.lblCertificazione->text(), QStringLiteral("Certificazione nr. IT-123/A"));
        QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT codice_cert FROM codici")).toString(),
                 QStringLiteral("IT-123/A"));

        // A second change, cancelled: the stored code stays.
        type(w->edtCodiceCert, QStringLiteral("ALTRO"));
        QCOMPARE(frm.lblCertificazione->text(), QStringLiteral("Codice certificazione: IT-123/A"));
        frm.sbRollbackClick();
        QCOMPARE(w->edtCodiceCert->text(), QStringLiteral("IT-123/A"));
        frm.TerminaExecute();
        prompter.verifyDone();
    }
    // The next start shows the saved code.
    ScriptedPrompter prompter;
    TfrmMain frm(database.folder());
    frm.CreateLongLivedWindows();
    QCOMPARE(frm.lblCertificazione->text(), QStringLiteral("Certificazione nr. IT-123/A"));
    prompter.verifyDone();
}

void TestPreferenze::calorieFactorSavedOrCancelled()
{
    ProgramContext ctx;
    TfrmPreferenze *w = openPreferenze(ctx);
    type(w->edtGrassi, QStringLiteral("8,5"));
    w->edtProteine->setFocus(Qt::TabFocusReason);
    QTRY_VERIFY(w->edtProteine->hasFocus());
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    ctx.frm->sbRollbackClick();
    QCOMPARE(w->edtGrassi->text(), QStringLiteral("9,0"));
    QVERIFY(!ctx.frm->sbCommit->isEnabled());

    // Text that is no number is refused by the field, the old value comes back.
    ctx.prompter.expectError();
    type(w->edtAlcool, QStringLiteral("sette"));
    w->edtProteine->setFocus(Qt::TabFocusReason);
    QApplication::processEvents();
    ctx.prompter.verifyDone();
    QCOMPARE(dmGenerale->tabCalorie->fieldByName(QStringLiteral("ALCOOL")).asString(), QStringLiteral("7"));
    ctx.frm->sbRollbackClick();

    type(w->edtGrassi, QStringLiteral("8,5"));
    QVERIFY(ctx.frm->sbCommitClick());
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT CAST(grassi * 10 AS INTEGER) FROM calorie")).toInt(), 85);
    QCOMPARE(w->edtGrassi->text(), QStringLiteral("8,5"));
    ctx.prompter.verifyDone();
}

void TestPreferenze::purgePendingUntilSaveOrCancel()
{
    ProgramContext ctx(true);
    addDocuments(ctx);
    const int before = count(ctx, QStringLiteral("SELECT COUNT(*) FROM documenti"));
    TfrmPreferenze *w = openPreferenze(ctx);
    QCOMPARE(w->edtAl->date(), QDate(2031, 7, 1));

    // 04/05/2031 to 30/06/2031: only the load of 4 May (3 May and 5 March stay, though their day
    // and month swapped would fall inside).
    w->edtDal->setDate(QDate(2031, 5, 4));
    w->edtAl->setDate(QDate(2031, 6, 30));
    ctx.prompter.expectInfo(QStringLiteral("Documenti cancellati: 1. La cancellazione diventa definitiva con Salva; "
                                           "Annulla li ripristina."));
    w->cxButton1->click();
    ctx.prompter.verifyDone();
    QVERIFY(ctx.frm->sbCommit->isEnabled());
    // Pending: this desktop no longer sees it, another one still does.
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM documenti WHERE id >= 900001")).toInt(), 3);
    QCOMPARE(count(ctx, QStringLiteral("SELECT COUNT(*) FROM documenti WHERE id >= 900001")), 4);

    ctx.frm->sbRollbackClick();
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM documenti")).toInt(), before);
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM righe WHERE id >= 900001")).toInt(), 4);

    // The whole of 2031, saved: documents and rows gone for good, the rest untouched.
    w->edtDal->setDate(QDate(2031, 1, 1));
    w->edtAl->setDate(QDate(2031, 12, 31));
    ctx.prompter.expectInfo(QStringLiteral("Documenti cancellati: 4. La cancellazione diventa definitiva con Salva; "
                                           "Annulla li ripristina."));
    w->cxButton1->click();
    QVERIFY(ctx.frm->sbCommitClick());
    QCOMPARE(count(ctx, QStringLiteral("SELECT COUNT(*) FROM documenti")), before - 4);
    QCOMPARE(count(ctx, QStringLiteral("SELECT COUNT(*) FROM righe WHERE doc_id >= 900001")), 0);
    ctx.prompter.verifyDone();
}

void TestPreferenze::purgeWithDalAfterAl()
{
    ProgramContext ctx(true);
    addDocuments(ctx);
    const int before = count(ctx, QStringLiteral("SELECT COUNT(*) FROM documenti"));
    TfrmPreferenze *w = openPreferenze(ctx);
    w->edtDal->setDate(QDate(2031, 7, 1));
    w->edtAl->setDate(QDate(2031, 3, 5));
    ctx.prompter.expectInfo(QStringLiteral("La data \"Dal\" è successiva alla data \"Al\": nessun movimento cancellato."));
    w->cxButton1->click();
    ctx.prompter.verifyDone();
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
    QCOMPARE(db::selectValue(dmGenerale->ta1, QStringLiteral("SELECT COUNT(*) FROM documenti")).toInt(), before);
}

void TestPreferenze::recipePasswordReset()
{
    ProgramContext ctx;
    db::exec(dmGenerale->ta1, QStringLiteral("UPDATE codici SET pass_ric = 'segreta'"));
    dmGenerale->ta1.commitRetaining();
    AppConfig().RecipePassword = QStringLiteral("segreta");
    TfrmPreferenze *w = openPreferenze(ctx);
    const QString question = QStringLiteral("Vuoi azzerare la password di protezione delle ricette?");

    ctx.prompter.expectAsk(question, false);
    w->cxButton2->click();
    ctx.prompter.verifyDone();
    QCOMPARE(AppConfig().RecipePassword, QStringLiteral("segreta"));
    QVERIFY(!dmGenerale->DB0.isOpen());

    ctx.prompter.expectAsk(question, true);
    ctx.prompter.expectInfo(QStringLiteral("Password ricette azzerata!"));
    w->cxButton2->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.prompter.messages().first().title, QStringLiteral("Password ricette"));
    QCOMPARE(ctx.prompter.messages().last().title, QStringLiteral("Successo"));
    QVERIFY(AppConfig().RecipePassword.isEmpty());
    QVERIFY(!dmGenerale->DB0.isOpen());
    // Committed at once: another desktop sees it, and Cancel does not bring it back.
    QVERIFY(ctx.otherSees(QStringLiteral("SELECT pass_ric FROM codici")).isNull());
    QVERIFY(!ctx.frm->sbCommit->isEnabled());
}

void TestPreferenze::assistanceCommands()
{
    ProgramContext ctx;
    // The telephone hotline, with the number of Brivola.ini (none here: the built-in one).
    ctx.prompter.expectInfo(QStringLiteral("Chiamare l'assistenza telefonica al numero: ") + AppConfig().AssistTel);
    ctx.frm->Hotlinetelefonica1->trigger();
    ctx.prompter.verifyDone();

    // The remote-support program found among the installed programs and started.
    QTemporaryDir bin;
    const QString marker = bin.filePath(QStringLiteral("started"));
    {
        QFile script(bin.filePath(QStringLiteral("teamviewer")));
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(QStringLiteral("#!/bin/sh\necho \"$@\" > '%1'\n").arg(marker).toUtf8());
        script.close();
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }
    const QByteArray path = qgetenv("PATH");
    qputenv("PATH", bin.path().toUtf8());
    ctx.frm->Teleassistenzaremota1->trigger();
    QTRY_VERIFY(QFileInfo::exists(marker));
    // Not installed: said so.
    QFile::remove(bin.filePath(QStringLiteral("teamviewer")));
    ctx.prompter.expectInfo(QStringLiteral("Il programma \"TeamViewer\" non è installato su questo computer."));
    ctx.frm->Teleassistenzaremota1->trigger();
    qputenv("PATH", path);
    ctx.prompter.verifyDone();

    // The Skype hotline goes to the handler of "skype:" addresses.
    UrlCatcher handler;
    QDesktopServices::setUrlHandler(QStringLiteral("skype"), &handler, "open");
    ctx.frm->HotlineSkype1->trigger();
    QDesktopServices::unsetUrlHandler(QStringLiteral("skype"));
    QCOMPARE(handler.urls, QList<QUrl>{QUrl(SkypeHotline)});
    ctx.prompter.verifyDone();
}

void TestPreferenze::aboutBox()
{
    ProgramContext ctx(true);
    QStringList lines;
    ctx.prompter.expectDialog(QStringLiteral("Info"), [&lines](QDialog *d) {
        auto *box = qobject_cast<TAboutBox *>(d);
        lines << box->ProductName->text() << box->Version->text() << box->Comments->text() << box->CompanyName->text();
        lines << QString::number(box->CompanyName->font().bold()) << QString::number(box->width()) + QLatin1Char('x') +
                                                                         QString::number(box->height());
        const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
        if (!dir.isEmpty()) {
            box->show();
            QApplication::processEvents();
            box->grab().save(dir + QStringLiteral("/AboutBox.png"));
        }
        return int(QDialog::Accepted);
    });
    ctx.frm->Informazioni1->trigger();
    ctx.prompter.verifyDone();
    QCOMPARE(lines, (QStringList{QStringLiteral("Brivola"), QStringLiteral("Versione 2.1.2"),
                                 QStringLiteral("Concesso in licenza a:"), AppConfig().CompanyName, QStringLiteral("1"),
                                 QStringLiteral("241x204")}));
    QVERIFY(!AppConfig().CompanyName.isEmpty());

    // A click on the mail link hands "mailto:" and the address to the system.
    UrlCatcher handler;
    QDesktopServices::setUrlHandler(QStringLiteral("mailto"), &handler, "open");
    emit ctx.frm->AboutBox->MailLink->linkActivated(QStringLiteral("mailto:") + MakerMailAddress);
    QDesktopServices::unsetUrlHandler(QStringLiteral("mailto"));
    QCOMPARE(handler.urls, QList<QUrl>{QUrl(QStringLiteral("mailto:") + MakerMailAddress)});
}

QTEST_MAIN(TestPreferenze)
#include "tst_preferenze.moc"
