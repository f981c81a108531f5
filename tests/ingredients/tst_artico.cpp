// The ingredient card on a real demo database: the composition totals and the water rule while the
// user types, the checks before saving and deleting, the filters and the pending changes, the
// history of an ingredient's loads and uses with its running balance, usage dates and colours, and
// the card's ways to other windows; impossible compositions and prices refused as typed, and the
// read-only boxes staying read-only.
#include "CasiLimiti.h"
#include "app/ProgramContext.h"
#include "app/frmWait.h"
#include "data/frmListaDlg.h"
#include "ingredients/FiltroCategoria.h"
#include "ingredients/frmArtico.h"
#include "ui/DBNavigator.h"
#include "ui/DataGrid.h"

#include <QAction>
#include <QApplication>
#include <QBrush>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QImage>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

namespace {

// Message the card shows when a filter or another window is asked for while the dataset has
// unsaved changes; compared exactly.
const QString Pending = QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare.");
// Message shown instead of a window that is not registered; see the table switch in
// waysToOtherWindows.
const QString Working = QStringLiteral("In fase di realizzazione...");

// Each test builds its own Context, and the helpers drive the program through its main window frm
// as a user would.
struct Context : ProgramContext {
    Context() : ProgramContext(true) {}
    // Triggers the menu action that opens the ingredient card, then finds it among the MDI
    // children by object name; the cast yields null if no such child is there.
    TfrmArtico *card()
    {
        frm->Titolazioneingrediente1->trigger();
        return qobject_cast<TfrmArtico *>(frm->GetMDIForm(QStringLiteral("frmArtico")));
    }
    // Clicks a navigator button, so the card's own handlers for insert and delete run.
    void click(ui::DBNavigator::Button b) { frm->DBNavigator1->button(b)->click(); }
    // Writes through dmGenerale->ta1, the program's own transaction, so the card can read these
    // rows; the history test relies on this for rows it calls unsaved.
    void sql(const QString &statement, const QVariantList &params = {}) { db::exec(dmGenerale->ta1, statement, params); }
};

// Focus, then select all, so typing replaces the old text; an empty text is typed as Delete.
// commit then pushes the box text into its field, which is where the card's checks run and where
// any refusal appears.
void typeInto(ui::DBEdit *box, const QString &text)
{
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    if (text.isEmpty())
        QTest::keyClick(box, Qt::Key_Delete);
    else
        QTest::keyClicks(box, text);
    box->commit();
}

// Selects by item data, the category code, not by the visible text. activated is emitted by hand
// because setCurrentIndex alone does not emit it, and the card reacts to activated.
void choose(QComboBox *combo, const QString &code)
{
    const int i = combo->findData(code);
    QVERIFY2(i >= 0, qPrintable(code));
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// Two places with a dot, or "empty" for NULL: the same form as the salvato column of the
// CasiLimiti table.
QString dec(const db::Field &f) { return f.isNull() ? QStringLiteral("empty") : f.asDecimal().toString(2); }

// The history fixture: an ingredient of the sugars category with loads, uses going to 0 and below,
// a production row; and a second ingredient of the water category, not preferred.
void addHistory(Context &ctx)
{
    // Ingredient 900 is preferred, in category 03; 901 is in category 00 and not preferred.
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, um, preferito) VALUES (900, 'Prova storico', '03', 'KG', 1)"));
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, um, preferito) VALUES (901, 'Acqua di prova', '00', 'LT', 0)"));
    // Only production documents ('P') get base article 2 and a produced quantity; the history
    // shows that pair as the reference "12.50 Kg." plus the base article's name.
    const auto doc = [&](int id, const char *genere, const char *date, const QVariant &tipo, const QVariant &numero,
                         const QVariant &supplier) {
        ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data, tipo, numero, anagr_id, art_id_base, qta_pf) "
                               "VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
                {id, QString::fromLatin1(genere), QDate::fromString(QString::fromLatin1(date), Qt::ISODate), tipo, numero,
                 supplier, QString::fromLatin1(genere) == QLatin1String("P") ? QVariant(2) : QVariant(),
                 QString::fromLatin1(genere) == QLatin1String("P") ? QVariant::fromValue(db::Decimal::fromRaw(125000)) : QVariant()});
    };
    // Rows use their whole quantity (qta_uso equals quantita, no waste). uso is the kind of use,
    // left NULL for loads.
    const auto row = [&](int id, int docId, int art, int qty, const QVariant &uso = QVariant()) {
        ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, tipo_uso) "
                               "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                {id, docId, art, qty, qty, uso});
    };
    // The running balance of 900 traced: load 10 gives 10; uses of 4, 6 and 3 give 6, 0 and -3;
    // loads of 5 and 1 give 2 and 3; the production use of 1 gives 2. In total that is 16 loaded
    // and 14 used.
    doc(9001, "C", "2024-01-02", QStringLiteral("DDT"), QStringLiteral("N-1"), 3);
    row(9001, 9001, 900, 10);
    doc(9002, "S", "2024-01-03", {}, {}, {});
    row(9002, 9002, 900, 4, QStringLiteral("ROT"));
    doc(9003, "S", "2024-01-04", {}, {}, {});
    row(9003, 9003, 900, 6, QStringLiteral("DEG"));
    // 901 is used inside the same document as 900's second use, so its own balance becomes -2.
    row(9010, 9003, 901, 2, QStringLiteral("INT"));
    doc(9004, "S", "2024-01-05", {}, {}, {});
    row(9004, 9004, 900, 3, QStringLiteral("INT"));
    doc(9005, "C", "2024-01-06", QStringLiteral("FA"), QStringLiteral("77"), 11);
    row(9005, 9005, 900, 5);
    doc(9006, "C", "2024-01-07", {}, {}, 3);
    row(9006, 9006, 900, 1);
    doc(9007, "P", "2024-01-08", {}, {}, {});
    row(9007, 9007, 900, 1);
}

// Reads each row as the grid displays it (dd/MM/yyyy dates, comma decimals, blank for NULL), so
// the formatting is part of what is compared.
QStringList historyLines(TfrmArtico *card)
{
    QStringList out;
    for (int r = 0; r < card->qStorico->recordCount(); ++r) {
        QStringList cells;
        for (const char *f : {"DATA", "GENERE_DESC", "RIFERIMENTO", "CARICO", "SCARICO", "SALDO"})
            cells << card->grdStorico->cellText(r, QString::fromLatin1(f));
        out << cells.join(QStringLiteral(" | "));
    }
    return out;
}

// The background the model gives the DATA cell of a record; "none" when the model returns no
// brush.
QString background(TfrmArtico *card, int record)
{
    const QVariant v = card->grdStorico->model()->data(card->grdStorico->indexOf(record, QStringLiteral("DATA")),
                                                        Qt::BackgroundRole);
    return v.isValid() ? v.value<QBrush>().color().name() : QStringLiteral("none");
}


// Grabs a widget into dir/name when a folder for screenshots is given (BRIVOLA_SCREENSHOTS).
void grabTo(QWidget *w, const QString &name)
{
    // Lets pending layout and painting finish before the grab.
    QApplication::processEvents();
    const QImage image = w->grab().toImage();
    QVERIFY(!image.isNull());
    // The image is saved only when the variable names a folder; the grab itself is checked either
    // way.
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(name)));
}

// The information box the program shows for a message (built as the Qt prompter builds it), grabbed.
void grabMessage(const QString &text, const QString &name)
{
    // Showing the box gives it a size and layout for the grab.
    QMessageBox box(QMessageBox::Information, QStringLiteral("Brivola"), text, QMessageBox::Ok);
    box.show();
    grabTo(&box, name);
}

} // namespace

class TestArtico : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void compositionTotalsAndWater();
    void postChecks();
    // The rows come from the shared CasiLimiti table, so the card and the ingredient table are
    // held to the same cases.
    void impossibleValuesRefusedAsTyped_data() { casi_limiti::dati(); }
    void impossibleValuesRefusedAsTyped();
    void newIngredientOverHundredPercentRefused();
    void readOnlyBoxesStayReadOnly_data();
    void readOnlyBoxesStayReadOnly();
    void deleteRefusedWhileMovedOtherwiseConfirmed();
    void filtersAndPendingChanges();
    void historyRunningBalanceFiltersDatesAndColours();
    void historyStatementSameAsGetSaldoOnEveryRow();
    void waysToOtherWindows();
    void pageKeysInTheHistoryAndInTheCard();
    void screenshot();
    void screenshotsOfTheMends();
};

void TestArtico::compositionTotalsAndWater()
{
    Context ctx;
    TfrmArtico *card = ctx.card();
    QVERIFY(card);
    QCOMPARE(card->windowTitle(), QStringLiteral("Inserimento ingredienti"));
    db::DataSet *ds = card->tabArticoli;
    // The card's dataset is the main window's current one, which is what the navigator and the
    // save button act on.
    QCOMPARE(ctx.frm->dsCorrente(), ds);

    // A stored ingredient shows its totals as read, without being modified by the reading.
    QVERIFY(ds->locate(QStringLiteral("ID"), 2));   // whole milk: 3.60 fats, 3.30 proteins, 4.90 lactose, 0.70 other
    // SLNG is proteins plus lactose: 3.30 + 4.90 = 8.20. SECCO is the sum of the five solids: 0 +
    // 3.60 + 3.30 + 4.90 + 0.70 = 12.50. TOTALE adds the water: 12.50 + 87.50 = 100.
    QCOMPARE(dec(ds->fieldByName("SLNG")), QStringLiteral("8.20"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("12.50"));
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("100.00"));
    QCOMPARE(card->editSECCO->text(), QStringLiteral("12,50%"));
    // Only reading the record leaves it in Browse, with the save button disabled.
    QCOMPARE(ds->state(), db::DataSetState::Browse);
    QVERIFY(!ctx.frm->sbCommit->isEnabled());

    ctx.click(ui::DBNavigator::Insert);
    typeInto(card->editNOME, QStringLiteral("Base di prova"));
    for (auto [box, value] : {std::pair{card->editZUCCHERI, "20"}, std::pair{card->editGRASSI, "10"},
                              std::pair{card->editPROTEINE, "3"}, std::pair{card->editLATTOSIO, "5"},
                              std::pair{card->editALTRI_SOLIDI, "2"}})
        typeInto(box, QString::fromLatin1(value));
    // Traced: SLNG is 3 + 5 = 8; SECCO is 20 + 10 + 3 + 5 + 2 = 40; water is derived as 100 - 40 =
    // 60; the total is 100.
    QCOMPARE(dec(ds->fieldByName("SLNG")), QStringLiteral("8.00"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("40.00"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("60.00"));
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("100.00"));
    QCOMPARE(card->editTOTALE->text(), QStringLiteral("100,00%"));

    // Typed water is kept, and the total shows the difference from 100 ...
    typeInto(card->editACQUA, QStringLiteral("55"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("55.00"));
    // Typed water is kept as it is, so the total becomes 40 + 55 = 95.
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("95.00"));
    // ... until a solid changes.
    typeInto(card->editGRASSI, QStringLiteral("12,5"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("42.50"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("57.50"));
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("100.00"));

    // Text that is not a number is refused by the field; clearing stores an empty value.
    ctx.prompter.expectError();
    typeInto(card->editZUCCHERI, QStringLiteral("venti"));
    ctx.prompter.verifyDone();
    QCOMPARE(dec(ds->fieldByName("ZUCCHERI")), QStringLiteral("20.00"));

    // Every solid cleared: no SLNG, total solids 0 (not empty), water back to 100, total = water.
    for (ui::DBEdit *box : {card->editZUCCHERI, card->editGRASSI, card->editPROTEINE, card->editLATTOSIO,
                            card->editALTRI_SOLIDI})
        typeInto(box, QString());
    // With proteins and lactose empty there is no SLNG, but SECCO is 0, not NULL, so the water
    // comes back to 100.
    QVERIFY(ds->fieldByName("ZUCCHERI").isNull());
    QCOMPARE(dec(ds->fieldByName("SLNG")), QStringLiteral("empty"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("0.00"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("100.00"));
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("100.00"));
    // Typed water is kept once more, and the total equals it: 0 + 80 = 80.
    typeInto(card->editACQUA, QStringLiteral("80"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("0.00"));
    QCOMPARE(dec(ds->fieldByName("TOTALE")), QStringLiteral("80.00"));
    QCOMPARE(card->editSLNG->text(), QString());

    // Saved, the empty values stay empty and the totals are not columns of the table.
    choose(card->cmbCATEGORIA, QStringLiteral("08"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ds->state(), db::DataSetState::Browse);
    const qint64 id = ds->fieldByName("ID").asInteger();
    // COALESCE turns each NULL into -1, so -2 proves both columns were stored empty, not as 0.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COALESCE (zuccheri, -1) + COALESCE (proteine, -1) FROM articoli WHERE id = %1").arg(id))
                 .value<db::Decimal>()
                 .toString(2),
             QStringLiteral("-2.00"));
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT acqua FROM articoli WHERE id = %1").arg(id)).value<db::Decimal>().toString(2),
             QStringLiteral("80.00"));
}

void TestArtico::postChecks()
{
    Context ctx;
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    const QString caption = card->pnlFiltro->cbPreferiti->text();
    QCOMPARE(caption, QStringLiteral("Solo preferiti %1").arg(dmGenerale->DaiPreferiti()));
    // The count of preferred ingredients is the first word of DaiPreferiti; it grows by one after
    // the save below.
    const int preferred = dmGenerale->DaiPreferiti().section(QLatin1Char(' '), 0, 0).toInt();

    ctx.click(ui::DBNavigator::Insert);
    QCOMPARE(ds->state(), db::DataSetState::Insert);
    // A new ingredient starts as preferred.
    QCOMPARE(ds->fieldByName("PREFERITO").asInteger(), qint64(1));
    QVERIFY(card->cbPREFERITO->isChecked());
    QVERIFY(card->cmbCATEGORIA->isEnabled());

    // The refusals run in order, each adding to the record left by the one before: no category,
    // then a category but no name, then a duplicate name. Each time the record stays in Insert and
    // focus goes to the box that needs fixing.
    const struct {
        const char *category;
        const char *name;
        QString message;
        QWidget *focus;
    } refusals[] = {
        {nullptr, nullptr, QStringLiteral("Inserire la categoria della ricetta prima di continuare!"), card->cmbCATEGORIA},
        {"02", nullptr, QStringLiteral("Inserire il nome della ricetta prima di continuare!"), card->editNOME},
        // The demo has "Tuorlo d'uovo": the same name in upper case is a duplicate, apostrophe and all.
        {"02", "TUORLO D'UOVO",
         QStringLiteral("Esiste già una ricetta o un ingrediente con questo nome. Cambiarlo prima di continuare!"),
         card->editNOME},
    };
    for (const auto &r : refusals) {
        if (r.category)
            choose(card->cmbCATEGORIA, QString::fromLatin1(r.category));
        if (r.name)
            typeInto(card->editNOME, QString::fromUtf8(r.name));
        ctx.prompter.expectInfo(r.message);
        ctx.frm->sbCommit->click();
        ctx.prompter.verifyDone();
        QCOMPARE(ds->state(), db::DataSetState::Insert);
        // QTRY because focus can arrive through the event loop after the message.
        QTRY_COMPARE(QApplication::focusWidget(), r.focus);
    }

    // Once the name is unique the save goes through, and the category is locked from then on.
    typeInto(card->editNOME, QStringLiteral("Tuorlo d'uovo zuccherato"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ds->state(), db::DataSetState::Browse);
    QVERIFY(!card->cmbCATEGORIA->isEnabled());
    const qint64 id = ds->fieldByName("ID").asInteger();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT nome FROM articoli WHERE id = %1").arg(id)).toString(),
             QStringLiteral("Tuorlo d'uovo zuccherato"));
    QVERIFY(card->pnlFiltro->cbPreferiti->text().startsWith(QStringLiteral("Solo preferiti %1 su ").arg(preferred + 1)));

    // The existing "Tuorlo d'uovo" is not a duplicate of itself; its category stays fixed in edit.
    QVERIFY(ds->locate(QStringLiteral("ID"), 10));
    // Changing the price puts the existing ingredient in Edit; its save must not count its own
    // name as a duplicate.
    typeInto(card->editPREZZO, QStringLiteral("6,80"));
    QCOMPARE(ds->state(), db::DataSetState::Edit);
    QVERIFY(!card->cmbCATEGORIA->isEnabled());
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT prezzo FROM articoli WHERE id = 10")).value<db::Decimal>().toString(2),
             QStringLiteral("6.80"));
}

void TestArtico::impossibleValuesRefusedAsTyped()
{
    QFETCH(QString, campo);
    QFETCH(QString, testo);
    QFETCH(QString, messaggio);
    QFETCH(QString, salvato);
    Context ctx;
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    // Every case starts from ingredient 2 as stored, so the refusals and sums in the table refer
    // to its values.
    QVERIFY(ds->locate(QStringLiteral("ID"), casi_limiti::Ingrediente));
    // The box is found as "edit" plus the column name, so the table's column names must match the
    // card's box names.
    auto *box = card->findChild<ui::DBEdit *>(QStringLiteral("edit") + campo);
    QVERIFY(box);
    const QString prima = dec(ds->fieldByName(campo));
    // A refusal is expected only when the case has a message; accepted cases go straight to the
    // checks below.
    if (!messaggio.isEmpty())
        ctx.prompter.expectInfo(messaggio);
    typeInto(box, testo);
    ctx.prompter.verifyDone();
    if (!messaggio.isEmpty()) {
        // Refused as typed: the box shows the value kept, the water and the totals are untouched.
        QCOMPARE(dec(ds->fieldByName(campo)), prima);
        // After a refusal the box shows the kept value in the field's edit form.
        QCOMPARE(box->text(), ds->fieldByName(campo).editText());
        QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("87.50"));
        QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("12.50"));
    }
    // Water never ends below zero, for accepted cases as well: sugars 87,5 with the other solids
    // 12,50 makes exactly 100, so the water is 0.
    QVERIFY(ds->fieldByName(QStringLiteral("ACQUA")).asDecimal() >= db::Decimal(0));
    // Refused cases are saved too, so the stored value shows whether the refusal kept the old
    // value, as salvato says.
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ds->state(), db::DataSetState::Browse);
    const QVariant stored = ctx.otherSees(QStringLiteral("SELECT %1 FROM articoli WHERE id = %2").arg(campo).arg(casi_limiti::Ingrediente));
    QCOMPARE(stored.isNull() ? QStringLiteral("empty") : stored.value<db::Decimal>().toString(2), salvato);
    QVERIFY(ctx.otherSees(QStringLiteral("SELECT acqua FROM articoli WHERE id = %1").arg(casi_limiti::Ingrediente))
                .value<db::Decimal>() >= db::Decimal(0));
}

void TestArtico::newIngredientOverHundredPercentRefused()
{
    Context ctx;
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    ctx.click(ui::DBNavigator::Insert);
    choose(card->cmbCATEGORIA, QStringLiteral("03"));
    typeInto(card->editNOME, QStringLiteral("Zucchero di prova"));
    // Sugars of 60 on an empty composition leave water of 40.
    typeInto(card->editZUCCHERI, QStringLiteral("60"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("40.00"));
    // 60 + 50 is more than the whole: refused, the water stays 40.
    ctx.prompter.expectInfo(
        QStringLiteral("Grassi: con 50,00 il totale secco arriverebbe a 110,00, oltre il 100%, e l'acqua diventerebbe negativa. Ridurre prima gli altri valori!"));
    typeInto(card->editGRASSI, QStringLiteral("50"));
    ctx.prompter.verifyDone();
    QVERIFY(ds->fieldByName("GRASSI").isNull());
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("40.00"));
    // Lowering the sugars first lets the fats in.
    typeInto(card->editZUCCHERI, QStringLiteral("50"));
    typeInto(card->editGRASSI, QStringLiteral("50"));
    QCOMPARE(dec(ds->fieldByName("SECCO")), QStringLiteral("100.00"));
    QCOMPARE(dec(ds->fieldByName("ACQUA")), QStringLiteral("0.00"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    // Concatenation checks three columns in one query; the text form shows two places.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT zuccheri || ' ' || grassi || ' ' || acqua FROM articoli WHERE nome = 'Zucchero di prova'"))
                 .toString(),
             QStringLiteral("50.00 50.00 0.00"));
}

void TestArtico::readOnlyBoxesStayReadOnly_data()
{
    QTest::addColumn<QString>("campo");
    // The computed and stock boxes, none of which the user may type into.
    for (const char *c : {"CARICO", "SCARICO", "SALDO", "SLNG", "SECCO", "TOTALE"})
        QTest::newRow(c) << QString::fromLatin1(c);
}

void TestArtico::readOnlyBoxesStayReadOnly()
{
    QFETCH(QString, campo);
    Context ctx;
    // An ingredient with stock, a load of 10 and a use of 4 more.
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data, anagr_id) VALUES (9001, 'C', '2024-02-01', 3)"));
    ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (9001, 9001, 2, 10, 10, 0)"));
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (9002, 'S', '2024-02-02')"));
    ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (9002, 9002, 2, 4, 4, 0)"));
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    auto *box = card->findChild<ui::DBEdit *>(QStringLiteral("edit") + campo);
    QVERIFY(box);
    // Moving shows each ingredient's values: the box stays read-only whatever its field allows.
    QVERIFY(ds->locate(QStringLiteral("ID"), 3));
    QVERIFY(ds->locate(QStringLiteral("ID"), 2));
    QVERIFY(box->isReadOnly());
    const QString shown = box->text();
    const QString stored = dec(ds->fieldByName(campo));
    QVERIFY(!shown.isEmpty());

    // Typing into it changes nothing, neither the box nor the record.
    box->setFocus(Qt::MouseFocusReason);
    box->selectAll();
    // Typing and Delete on a read-only box.
    QTest::keyClicks(box, QStringLiteral("999"));
    QTest::keyClick(box, Qt::Key_Delete);
    box->commit();
    // Browse here means no edit was started by the keys.
    QCOMPARE(ds->state(), db::DataSetState::Browse);
    QCOMPARE(dec(ds->fieldByName(campo)), stored);

    // Through an edit of the same ingredient and its Save, still read-only and still the stored value.
    typeInto(card->editPREZZO, QStringLiteral("1,20"));
    QCOMPARE(ds->state(), db::DataSetState::Edit);
    QVERIFY(box->isReadOnly());
    box->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(box, QStringLiteral("7"));
    ctx.frm->sbCommit->click();
    ctx.prompter.verifyDone();
    QVERIFY(box->isReadOnly());
    QCOMPARE(dec(ds->fieldByName(campo)), stored);
    // Moving focus away makes the box show its field again, which must be the same text as before.
    card->editNOME->setFocus(Qt::MouseFocusReason);
    QCOMPARE(box->text(), shown);
    // The stock figures are also compared with the carico_scarico view as read by another
    // connection.
    if (campo == QLatin1String("CARICO") || campo == QLatin1String("SCARICO") || campo == QLatin1String("SALDO"))
        QCOMPARE(ctx.otherSees(QStringLiteral("SELECT %1 FROM carico_scarico WHERE art_id = 2").arg(campo))
                     .value<db::Decimal>()
                     .toString(2),
                 stored);
}

void TestArtico::deleteRefusedWhileMovedOtherwiseConfirmed()
{
    Context ctx;
    // 900 is used by three movement rows; 901 by none.
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, preferito) VALUES (900, 'Prova mossa', '03', 1)"));
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, preferito) VALUES (901, 'Prova ferma', '03', 1)"));
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (9001, 'S', '2024-02-01')"));
    for (int r : {9001, 9002, 9003})
        ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita) VALUES (?, 9001, 900, 1)"), {r});
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;

    QVERIFY(ds->locate(QStringLiteral("ID"), 900));
    // The refusal names the ingredient and the number of movements that use it, here 3.
    ctx.prompter.expectInfo(QStringLiteral("Impossibile cancellare l'ingrediente \"Prova mossa\", perchè è utilizzato in 3 movimenti!"));
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QVERIFY(ds->locate(QStringLiteral("ID"), 900));

    QVERIFY(ds->locate(QStringLiteral("ID"), 901));
    // Answering no keeps the record; answering yes below deletes it.
    ctx.prompter.expectAsk(QStringLiteral("Vuoi cancellare definitivamente l'ingrediente selezionato?"), false);
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QVERIFY(ds->locate(QStringLiteral("ID"), 901));

    ctx.prompter.expectAsk(QStringLiteral("Vuoi cancellare definitivamente l'ingrediente selezionato?"), true);
    ctx.click(ui::DBNavigator::Delete);
    ctx.prompter.verifyDone();
    QVERIFY(!ds->locate(QStringLiteral("ID"), 901));
    // The navigator saves a deletion at once.
    QCOMPARE(ctx.otherSees(QStringLiteral("SELECT COUNT(*) FROM articoli WHERE id = 901")).toInt(), 0);
}

void TestArtico::filtersAndPendingChanges()
{
    Context ctx;
    // 901 is a non-preferred ingredient of category 10; 902 is preferred but of category CRE, and
    // the test expects it never in the list.
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, preferito) VALUES (901, 'Fragole di bosco', '10', 0)"));
    ctx.sql(QStringLiteral("INSERT INTO articoli (id, nome, categoria, preferito) VALUES (902, 'Ricetta', 'CRE', 1)"));
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    // Category and name of each record, in dataset order.
    const auto listed = [&] {
        QStringList out;
        for (int r = 0; r < ds->recordCount(); ++r)
            out << ds->valueAt(r, ds->fieldByName("CATEGORIA").index()).toString() + QLatin1Char(' ') +
                       ds->valueAt(r, ds->fieldByName("NOME").index()).toString();
        return out;
    };
    // Ingredients only, preferred only (the shared value starts on), by category then name.
    QVERIFY(card->pnlFiltro->cbPreferiti->isChecked());
    QStringList all = listed();
    QVERIFY(!all.contains(QStringLiteral("CRE Ricetta")));
    QVERIFY(!all.contains(QStringLiteral("10 Fragole di bosco")));
    QStringList sorted = all;
    // Sorting the "category name" strings must not change the order, so the list is ordered by
    // category, then name.
    std::sort(sorted.begin(), sorted.end());
    QCOMPARE(all, sorted);

    // The category filter is kept in the main window's FiltroCategoriaIngredienti, shared beyond
    // this card.
    choose(card->pnlFiltro->cbCategoria, QStringLiteral("10"));
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QStringLiteral("10"));
    QCOMPARE(listed(), (QStringList{"10 Fragole", "10 Melone", "10 Pesche"}));
    // Unchecking clears UsaIngredientiPreferiti and adds the non-preferred 901.
    card->pnlFiltro->cbPreferiti->setChecked(false);
    QVERIFY(!ctx.frm->UsaIngredientiPreferiti);
    QCOMPARE(listed(), (QStringList{"10 Fragole", "10 Fragole di bosco", "10 Melone", "10 Pesche"}));

    // A category code with an apostrophe neither breaks nor widens the statement.
    card->pnlFiltro->setCategory(QStringLiteral("1'0"));
    QCOMPARE(ds->recordCount(), 0);
    card->pnlFiltro->setCategory(QStringLiteral("10"));

    // With a change pending neither filter moves, and the list stays as it is.
    QVERIFY(ds->locate(QStringLiteral("ID"), 31));
    // Price typed on ingredient 31 leaves an edit pending.
    typeInto(card->editPREZZO, QStringLiteral("3"));
    // openCount counts reopenings; an equal count later proves neither filter reopened the list.
    const int opened = ds->openCount();
    // Each attempt shows the message, and both controls go back to what they showed.
    ctx.prompter.expectInfo(Pending);
    choose(card->pnlFiltro->cbCategoria, QString());
    ctx.prompter.expectInfo(Pending);
    card->pnlFiltro->cbPreferiti->setChecked(true);
    ctx.prompter.verifyDone();
    QCOMPARE(card->pnlFiltro->cbCategoria->currentData().toString(), QStringLiteral("10"));
    QVERIFY(!card->pnlFiltro->cbPreferiti->isChecked());
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QStringLiteral("10"));
    QCOMPARE(ds->openCount(), opened);
    QCOMPARE(ds->state(), db::DataSetState::Edit);
    // Rolling back ends the edit, so the filters may change again.
    ctx.frm->sbRollback->click();

    // "<Tutti>" lifts the category restriction.
    choose(card->pnlFiltro->cbCategoria, QString());
    QCOMPARE(ctx.frm->FiltroCategoriaIngredienti, QString());
    // Preferred is still off after the refused attempt, so the list shows every category; the one
    // extra row over the first list is expected to be 901.
    QCOMPARE(ds->recordCount(), all.size() + 1);
    ctx.prompter.verifyDone();
}

void TestArtico::historyRunningBalanceFiltersDatesAndColours()
{
    Context ctx;
    addHistory(ctx);
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    db::DataSet *h = card->qStorico;
    ui::DataGrid *grid = card->grdStorico;

    QVERIFY(ds->locate(QStringLiteral("ID"), 900));
    // Loads 10 + 5 + 1 = 16 and uses 4 + 6 + 3 + 1 = 14, so the balance is 2.
    QCOMPARE(dec(ds->fieldByName("CARICO")), QStringLiteral("16.00"));
    QCOMPARE(dec(ds->fieldByName("SCARICO")), QStringLiteral("14.00"));
    QCOMPARE(card->editSALDO->text(), QStringLiteral("2,00"));
    QStringList captions;
    for (const ui::GridColumn &c : grid->columns())
        if (grid->isColumnVisible(c.field))
            captions << c.caption;
    QCOMPARE(captions, (QStringList{"Data", "Genere", "Riferimento", "Carico", "Scarico", "Giacenza"}));
    QVERIFY(grid->isReadOnly());
    // The reference column is 483 wide without the date columns and 275 with them.
    QCOMPARE(grid->view()->columnWidth(grid->columnOf(QStringLiteral("RIFERIMENTO"))), 483);

    // The second load's reference is cut to 60 characters.
    const QString longRef = QStringLiteral("Fattura accompagnatoria 77 - Frutti di Bosco Val di Non Soc. Coop. Agricola").left(60);
    QCOMPARE(historyLines(card),
             (QStringList{"02/01/2024 | Carico | Documento di trasporto N-1 - Ortofrutta Mercato Verde s.r.l. | 10,00 |  | 10,00",
                          "03/01/2024 | Altri usi | Rottura o danneggiamento |  | 4,00 | 6,00",
                          "04/01/2024 | Altri usi | Degustazione |  | 6,00 | 0,00",
                          "05/01/2024 | Altri usi | Uso interno |  | 3,00 | -3,00",
                          "06/01/2024 | Carico | " + longRef + " | 5,00 |  | 2,00",
                          "07/01/2024 | Carico |  | 1,00 |  | 3,00",
                          "08/01/2024 | Produzione | 12.50 Kg. Latte intero fresco |  | 1,00 | 2,00"}));
    // After loading, the last row is the selected one.
    QCOMPARE(h->recNo(), 6);
    // Zero yellow, below zero red, nothing else.
    QStringList colours;
    for (int r = 0; r < h->recordCount(); ++r)
        colours << background(card, r);
    QCOMPARE(colours, (QStringList{"none", "none", "#ffff00", "#ff0000", "none", "none", "none"}));

    // A failing re-read of the usage dates is reported and still takes the wait box and the
    // hourglass away.
    h->BeforeOpen = [](db::DataSet &) { throw db::DbError(QStringLiteral("lettura non riuscita")); };
    ctx.prompter.expectError(QStringLiteral("lettura non riuscita"));
    card->cbDateUtilizzo->setChecked(true);
    ctx.prompter.verifyDone();
    QVERIFY(!frmWait->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    // The hook is cleared, and unchecking reloads all 7 rows.
    h->BeforeOpen = nullptr;
    card->cbDateUtilizzo->setChecked(false);
    QCOMPARE(h->recordCount(), 7);

    // Usage dates: computed for loads only, under the wait box, the selected row kept.
    QVERIFY(h->locate(QStringLiteral("ID_RIGA"), 9003));
    bool waited = false;
    // The hook records the state during the reopen: wait box visible and wait cursor set.
    h->BeforeOpen = [&](db::DataSet &) {
        waited = frmWait && frmWait->isVisible() && QApplication::overrideCursor() &&
                 QApplication::overrideCursor()->shape() == Qt::WaitCursor;
    };
    card->cbDateUtilizzo->setChecked(true);
    h->BeforeOpen = nullptr;
    QVERIFY(waited);
    QVERIFY(!frmWait->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(grid->isColumnVisible(QStringLiteral("INIZIO_UTILIZZO")));
    QVERIFY(grid->isColumnVisible(QStringLiteral("FINE_UTILIZZO")));
    QCOMPARE(grid->view()->columnWidth(grid->columnOf(QStringLiteral("RIFERIMENTO"))), 275);
    QCOMPARE(h->fieldByName("ID_RIGA").asInteger(), qint64(9003));
    QStringList dates;
    for (int r = 0; r < h->recordCount(); ++r)
        dates << grid->cellText(r, QStringLiteral("INIZIO_UTILIZZO")) + QLatin1Char('-') +
                     grid->cellText(r, QStringLiteral("FINE_UTILIZZO"));
    // The first load is used up by the two uses after it; the use before the second load is charged
    // to no lot, so the production run is the second load's first use; the third is untouched.
    QCOMPARE(dates, (QStringList{"03/01/2024-04/01/2024", "-", "-", "-", "08/01/2024-", "-", "-"}));

    // Turning the dates off hides both columns, restores the width and keeps the selected row.
    card->cbDateUtilizzo->setChecked(false);
    QVERIFY(!grid->isColumnVisible(QStringLiteral("INIZIO_UTILIZZO")));
    QVERIFY(!grid->isColumnVisible(QStringLiteral("FINE_UTILIZZO")));
    QCOMPARE(grid->view()->columnWidth(grid->columnOf(QStringLiteral("RIFERIMENTO"))), 483);
    QCOMPARE(h->fieldByName("ID_RIGA").asInteger(), qint64(9003));
    QVERIFY(grid->cellText(0, QStringLiteral("INIZIO_UTILIZZO")).isEmpty());

    // "Giacenza < 0": the rows below zero only, also after moving to another ingredient.
    card->cbNegativi->setChecked(true);
    QCOMPARE(historyLines(card), (QStringList{"05/01/2024 | Altri usi | Uso interno |  | 3,00 | -3,00"}));
    QVERIFY(ds->locate(QStringLiteral("ID"), 2));   // milk never went below zero
    QCOMPARE(h->recordCount(), 0);
    card->cbNegativi->setChecked(false);
    QVERIFY(h->recordCount() > 0);

    // Water is never coloured, even below zero (it is not preferred: shown once the filter is off).
    card->pnlFiltro->cbPreferiti->setChecked(false);
    // 901 is at -2 but gets no background.
    QVERIFY(ds->locate(QStringLiteral("ID"), 901));
    QCOMPARE(historyLines(card), (QStringList{"04/01/2024 | Altri usi | Uso interno |  | 2,00 | -2,00"}));
    QCOMPARE(background(card, 0), QStringLiteral("none"));
    ctx.prompter.verifyDone();
}

// The history's running balance is a running sum of the rows as the card reads them (in the
// statement for "Giacenza < 0"): the same rows and figures as the statement with "GetSaldo" called
// for every row, with and without "Giacenza < 0" and the
// usage dates, over saved and unsaved rows, rows of one day and a document without a date.
void TestArtico::historyStatementSameAsGetSaldoOnEveryRow()
{
    Context ctx;
    addHistory(ctx);
    dmGenerale->ta1.commitRetaining();
    // Not saved: a load and a use on the day of the first use, a use without a date.
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (9101, 'C', '2024-01-03')"));
    ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (9101, 9101, 900, 2.5, 2.5, 0)"));
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (9102, 'S', '2024-01-03')"));
    ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (9102, 9102, 900, 7, 7, 0)"));
    ctx.sql(QStringLiteral("INSERT INTO documenti (id, genere, data) VALUES (9103, 'S', NULL)"));
    ctx.sql(QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) VALUES (9103, 9103, 900, 1, 1, 0)"));

    // The statement with a "GetSaldo" call for every row; usage dates at lines 5 and 8, "Giacenza < 0" at 10.
    const QStringList getSaldo = {
        QStringLiteral("SELECT d.data, d.genere,"),
        QStringLiteral("       CAST (CASE d.genere WHEN 'C' THEN 'Carico' WHEN 'P' THEN 'Produzione' ELSE 'Altri usi' END AS VARCHAR(10)) genere_desc,"),
        QStringLiteral("       d.tipo, d.numero, d.anagr_id, d.qta_pf, d.art_id_base, r.tipo_uso,"),
        QStringLiteral("       IIF (d.genere = 'C', r.quantita, NULL) carico, IIF (d.genere = 'C', NULL, r.quantita) scarico,"),
        QStringLiteral("       (SELECT g.saldo FROM \"GetSaldo\" (r.art_id, r.saldo_id) g) saldo,"),
        QString(),
        QStringLiteral("       d.id, r.id id_riga, r.art_id, r.saldo_id"),
        QStringLiteral("  FROM righe r JOIN documenti d ON d.id = r.doc_id"),
        QString(),
        QStringLiteral(" WHERE r.art_id = :id"),
        QString(),
        QStringLiteral(" ORDER BY r.saldo_id"),
    };
    // Fills the three empty slots with the card's own date lines and the negative condition, runs
    // the statement directly on ta1 and renders it: a header of aliases, then rows with Decimals
    // to two places and NULL as text.
    auto read = [](QStringList sql, int lineDates, int lineJoin, int lineNegative, bool dates, bool negative,
                   const QString &negativeLine, int id) {
        sql[lineDates] = TfrmArtico::DateColonneLine(dates);
        sql[lineJoin] = TfrmArtico::DateJoinLine(dates);
        sql[lineNegative] = negative ? negativeLine : QString();
        db::Statement s(dmGenerale->ta1, sql.join(QLatin1Char('\n')));
        s.setParam(QStringLiteral("ID"), id);
        QStringList names;
        for (const db::ColumnInfo &c : s.columns())
            names << c.alias;
        QStringList rows{names.join(QLatin1Char(' '))};
        auto rs = s.open();
        while (rs->next()) {
            QStringList cells;
            for (int c = 0; c < rs->columnCount(); ++c) {
                const QVariant v = rs->value(c);
                cells << (v.isNull() ? QStringLiteral("NULL")
                          : v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString(2)
                                                                         : v.toString());
            }
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    };
    // The card's own history list, every column the written form has, in its order.
    TfrmArtico *card = ctx.card();
    // Rebuilds the card's history dataset with the same switches and reads it by field name, in
    // the same column order the statement gives, so both sides render alike.
    auto shown = [card](bool dates, bool negative, int id) {
        db::DataSet *h = card->qStorico;
        h->close();
        h->SelectSQL = TfrmArtico::StoricoSQL();
        h->SelectSQL[TfrmArtico::LineDateColonne] = TfrmArtico::DateColonneLine(dates);
        h->SelectSQL[TfrmArtico::LineDateJoin] = TfrmArtico::DateJoinLine(dates);
        h->SelectSQL[TfrmArtico::LineNegativi] = TfrmArtico::NegativiLine(negative);
        h->setParam(QStringLiteral("ID"), id);
        h->open();
        const QStringList names{"DATA", "GENERE", "GENERE_DESC", "TIPO", "NUMERO", "ANAGR_ID", "QTA_PF", "ART_ID_BASE", "TIPO_USO",
                                "CARICO", "SCARICO", "SALDO", "INIZIO_UTILIZZO", "FINE_UTILIZZO", "ID", "ID_RIGA", "ART_ID", "SALDO_ID"};
        QStringList rows{names.join(QLatin1Char(' '))};
        for (int r = 0; r < h->recordCount(); ++r) {
            QStringList cells;
            for (const QString &n : names) {
                const QVariant v = h->valueAt(r, h->fieldByName(n).index());
                cells << (v.isNull() ? QStringLiteral("NULL")
                          : v.userType() == qMetaTypeId<db::Decimal>() ? v.value<db::Decimal>().toString(2)
                                                                         : v.toString());
            }
            rows << cells.join(QStringLiteral(" | "));
        }
        return rows;
    };
    // Three articles, each with and without the negative filter and the dates: 12 comparisons.
    // Article 2 carries only its own movements.
    for (int id : {900, 901, 2})
        for (bool negative : {false, true})
            for (bool dates : {false, true}) {
                const QStringList got = shown(dates, negative, id);
                const QStringList expected =
                    read(getSaldo, 5, 8, 10, dates, negative,
                         QStringLiteral("   AND (SELECT g.saldo FROM \"GetSaldo\" (r.art_id, r.saldo_id) g) < 0"), id);
                QVERIFY2(got == expected, qPrintable(QStringLiteral("article %1, negative %2, dates %3\n").arg(id).arg(negative).arg(dates) +
                                                     got.join(QLatin1Char('\n')) + QStringLiteral("\n--\n") +
                                                     expected.join(QLatin1Char('\n'))));
                // For 900, the 7 saved rows plus 3 unsaved ones make 10; 6 of them are below zero.
                if (id == 900)
                    QCOMPARE(got.size() - 1, negative ? 6 : 10);
            }
    // A record computed again on its own keeps its balance.
    card->qStorico->close();
    card->qStorico->SelectSQL = TfrmArtico::StoricoSQL();
    card->qStorico->setParam(QStringLiteral("ID"), 900);
    card->qStorico->open();
    card->qStorico->last();
    const QVariant before = card->qStorico->fieldByName(QStringLiteral("SALDO")).value();
    card->qStorico->recalcFields();
    QCOMPARE(card->qStorico->fieldByName(QStringLiteral("SALDO")).value(), before);
}

void TestArtico::waysToOtherWindows()
{
    Context ctx;
    addHistory(ctx);
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    // The table switch is available on this card; printing is not.
    QVERIFY(ctx.frm->sbGrid->isEnabled());
    QVERIFY(!ctx.frm->sbPrint->isEnabled());
    QCOMPARE(card->btnCerca->toolTip(), QStringLiteral("Cerca ingrediente [F3]"));

    // Double-click on a history row: the movement command of its kind, on its document.
    QVERIFY(ds->locate(QStringLiteral("ID"), 900));
    // Each double-clicked row opens frmCarico on its document. DocDaMostrare is back to 0
    // afterwards, and both GenereDaMostrare and MovementKind hold the document's kind.
    const struct {
        int row;
        qint64 doc;
        const char *genere;
    } clicks[] = {{9001, 9001, "C"}, {9002, 9002, "S"}, {9007, 9007, "P"}};
    for (const auto &c : clicks) {
        QVERIFY(card->qStorico->locate(QStringLiteral("ID_RIGA"), c.row));
        // Emitting doubleClicked with the current index does what a real double-click on the
        // selected row does.
        emit card->grdStorico->view()->doubleClicked(card->grdStorico->view()->currentIndex());
        ctx.prompter.verifyDone();
        // The movement window, in the kind of the document and on it.
        QCOMPARE(ctx.frm->ActiveChild()->objectName(), QStringLiteral("frmCarico"));
        QCOMPARE(dmGenerale->tabDoc->fieldByName(QStringLiteral("ID")).asInteger(), c.doc);
        QCOMPARE(ctx.frm->DocDaMostrare, qint64(0));
        QCOMPARE(ctx.frm->GenereDaMostrare, QString::fromLatin1(c.genere));
        QCOMPARE(ctx.frm->MovementKind, QString::fromLatin1(c.genere));
    }

    // Search: the list of preferred ingredients; the card moves to the one chosen, with its history.
    QVERIFY(ds->locate(QStringLiteral("ID"), 2));
    // The scripted list dialog types "prova st", which matches 900's name, and confirms.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [](QDialog *d) {
        auto *dlg = static_cast<TfrmListaDlg *>(d);
        dlg->Edit1->setText(QStringLiteral("prova st"));
        dlg->btnOK->click();
        return dlg->result();
    });
    card->btnCerca->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ds->fieldByName("ID").asInteger(), qint64(900));
    // After the search the name box has focus, and the history holds 900's 7 rows with the last
    // one selected.
    QVERIFY(card->editNOME->hasFocus());
    QCOMPARE(card->qStorico->recordCount(), 7);
    QCOMPARE(card->qStorico->recNo(), 6);
    // F3 in the name does the same; the water ingredient is not preferred and not offered.
    int offered = -1;
    // "acqua di" finds nothing, because 901 is not preferred; cancelling leaves the card on 900.
    ctx.prompter.expectDialog(QStringLiteral("Lista"), [&](QDialog *d) {
        auto *dlg = static_cast<TfrmListaDlg *>(d);
        dlg->Edit1->setText(QStringLiteral("acqua di"));
        offered = dlg->qLista()->recordCount();
        dlg->btnAnnulla->click();
        return dlg->result();
    });
    QTest::keyClick(card->editNOME, Qt::Key_F3);
    ctx.prompter.verifyDone();
    QCOMPARE(offered, 0);
    QCOMPARE(ds->fieldByName("ID").asInteger(), qint64(900));

    // Table switch: the ingredient table is asked for the current ingredient.
    const bool table = ctx.frm->isChildWindowRegistered(QStringLiteral("frmArticoG"));
    if (!table)
        ctx.prompter.expectDialog(Working, ScriptedPrompter::acceptDialog);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    if (!table)
        QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(900));

    // Brought forward with an article to show: the card moves to it and reloads its history.
    ctx.frm->ArticoloDaMostrare = 30;
    ctx.frm->Titolazioneingrediente1->trigger();
    QCOMPARE(ctx.frm->ActiveChild(), card);
    QCOMPARE(ds->fieldByName("ID").asInteger(), qint64(30));
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    QCOMPARE(card->qStorico->param(QStringLiteral("ID")).toLongLong(), qint64(30));
    // One outside the filter leaves the list on its first ingredient.
    ctx.frm->FiltroCategoriaIngredienti = QStringLiteral("01");
    ctx.frm->ArticoloDaMostrare = 30;
    ctx.frm->Titolazioneingrediente1->trigger();
    QCOMPARE(card->pnlFiltro->category(), QStringLiteral("01"));
    QCOMPARE(ds->recNo(), 0);
    QCOMPARE(ds->fieldByName("CATEGORIA").asString(), QStringLiteral("01"));
    QCOMPARE(card->qStorico->param(QStringLiteral("ID")).toLongLong(), ds->fieldByName("ID").asInteger());

    // With a change pending the table switch and the double-click only show the pending message.
    typeInto(card->editPREZZO, QStringLiteral("2"));
    ctx.frm->ArticoloDaMostrare = 0;
    ctx.prompter.expectInfo(Pending);
    ctx.frm->sbGrid->click();
    ctx.prompter.verifyDone();
    QCOMPARE(ctx.frm->ArticoloDaMostrare, qint64(0));
    ctx.frm->sbRollback->click();
}

void TestArtico::pageKeysInTheHistoryAndInTheCard()
{
    Context ctx;
    addHistory(ctx);
    dmGenerale->ta1.commitRetaining();
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    QVERIFY(ds->locate(QStringLiteral("ID"), 900));
    const int at = ds->recNo();

    // In the history the keys page through its rows; the ingredient stays.
    card->qStorico->first();
    QTableView *view = card->grdStorico->view();
    view->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(view->hasFocus());
    QTest::keyClick(view, Qt::Key_PageDown);
    QCOMPARE(ds->recNo(), at);
    QVERIFY(card->qStorico->recNo() > 0);

    // Elsewhere they move through the ingredients.
    card->editNOME->setFocus(Qt::MouseFocusReason);
    QTRY_VERIFY(card->editNOME->hasFocus());
    // In the name box, PageDown and PageUp move through the ingredients and reload the history
    // each time, back to 900's 7 rows.
    QTest::keyClick(card->editNOME, Qt::Key_PageDown);
    QCOMPARE(ds->recNo(), at + 1);
    QVERIFY(card->qStorico->param(QStringLiteral("ID")).toLongLong() != 900);
    QTest::keyClick(card->editNOME, Qt::Key_PageUp);
    QCOMPARE(ds->recNo(), at);
    QCOMPARE(card->qStorico->recordCount(), 7);
    ctx.prompter.verifyDone();
}

void TestArtico::screenshot()
{
    Context ctx;
    TfrmArtico *card = ctx.card();
    QVERIFY(card->tabArticoli->locate(QStringLiteral("ID"), 33));   // raspberries: used before delivered
    // The screenshot shows the usage-date columns.
    card->cbDateUtilizzo->setChecked(true);
    QApplication::processEvents();
    const QImage image = ctx.frm->grab().toImage();
    QVERIFY(!image.isNull());
    const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
    if (!dir.isEmpty())
        QVERIFY(image.save(QDir(dir).filePath(QStringLiteral("frmArtico.png"))));
    ctx.prompter.verifyDone();
}

void TestArtico::screenshotsOfTheMends()
{
    Context ctx;
    TfrmArtico *card = ctx.card();
    db::DataSet *ds = card->tabArticoli;
    QVERIFY(ds->locate(QStringLiteral("ID"), casi_limiti::Ingrediente));
    // 150 % sugar refused: the card keeps 0 and water 87,50.
    const QString sugar = QString::fromUtf8(casi_limiti::Casi[0].messaggio);
    ctx.prompter.expectInfo(sugar);
    typeInto(card->editZUCCHERI, QStringLiteral("150"));
    grabTo(ctx.frm.get(), QStringLiteral("mend_frmArtico_150_zuccheri.png"));
    grabMessage(sugar, QStringLiteral("mend_msg_150_zuccheri.png"));
    // A negative price refused.
    const QString price = QStringLiteral("Prezzo unitario: -5,00 non è un valore valido. Il prezzo non può essere negativo!");
    ctx.prompter.expectInfo(price);
    typeInto(card->editPREZZO, QStringLiteral("-5"));
    grabMessage(price, QStringLiteral("mend_msg_prezzo_negativo.png"));
    // Typing into "Totale caricato": nothing, the box stays read-only.
    card->editCARICO->setFocus(Qt::MouseFocusReason);
    QTest::keyClicks(card->editCARICO, QStringLiteral("999"));
    grabTo(ctx.frm.get(), QStringLiteral("mend_frmArtico_totale_caricato.png"));
    // Rolling back before the insert, so no edit of ingredient 2 is left pending.
    ctx.frm->sbRollback->click();
    // A new ingredient: 60 + 50 refused.
    ctx.click(ui::DBNavigator::Insert);
    choose(card->cmbCATEGORIA, QStringLiteral("03"));
    typeInto(card->editNOME, QStringLiteral("Zucchero di prova"));
    typeInto(card->editZUCCHERI, QStringLiteral("60"));
    const QString sum =
        QStringLiteral("Grassi: con 50,00 il totale secco arriverebbe a 110,00, oltre il 100%, e l'acqua diventerebbe negativa. Ridurre prima gli altri valori!");
    // The same 60 + 50 refusal as in newIngredientOverHundredPercentRefused, grabbed with its
    // message.
    ctx.prompter.expectInfo(sum);
    typeInto(card->editGRASSI, QStringLiteral("50"));
    grabTo(ctx.frm.get(), QStringLiteral("mend_frmArtico_60_piu_50.png"));
    grabMessage(sum, QStringLiteral("mend_msg_secco_oltre_100.png"));
    ctx.frm->sbRollback->click();
    ctx.prompter.verifyDone();
}

QTEST_MAIN(TestArtico)
#include "tst_artico.moc"
