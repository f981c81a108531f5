// The checks before a recipe is deleted (shared by the recipe window and the recipe table): a
// recipe with production runs or used as the article of movement rows is kept with the count in
// the message, a component of other recipes with their names; otherwise the user's answer decides.
// The same refusal for an ingredient that recipes use.
#include "app/ProgramContext.h"
#include "ingredients/RegoleIngrediente.h"
#include "recipes/CancellaRicetta.h"

class TestCancellaRicetta : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }
    void checks_data();
    void checks();
    void ingredientOfRecipesIsKept();
};

namespace {

// Recipes 20.. named as given, each with article 10 (and 11) among its components.
QStringList usedBy(const QStringList &names)
{
    // Recipe ids start at 20 and rise by one per name; each recipe gets a single row with 100 of
    // article 10, the article under test.
    QStringList sql;
    int id = 20;
    for (const QString &name : names) {
        sql << QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito) VALUES (%1, '%2', 'KG', 'CRE', 0)")
                   .arg(id)
                   .arg(name)
            << QStringLiteral("INSERT INTO sottoarticoli (art_id_base, art_id_ingr, progr, quantita, no_peso) "
                              "VALUES (%1, 10, 1, 100, 0)")
                   .arg(id);
        ++id;
    }
    return sql;
}

} // namespace

void TestCancellaRicetta::checks_data()
{
    QTest::addColumn<QStringList>("movements"); // statements run first
    QTest::addColumn<QString>("message");       // the refusal; empty: the question is asked
    QTest::addColumn<bool>("answer");
    QTest::addColumn<bool>("allowed");
    // %1 fills the id, the day and the number, so run.arg(1) and run.arg(2) are two distinct
    // production documents with article 10 as base.
    const QString run = QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, art_id_base, quantita) "
                                       "VALUES (%1, 'P', DATE '2024-05-0%1', 2024, '%1', 10, 5)");
    const QString use = QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero) "
                                       "VALUES (9, 'S', DATE '2024-05-09', 2024, '9')");
    // Rows of document 9 with article 10, each under its own id.
    const QString useRow = QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita) VALUES (%1, 9, 10, 2)");
    // Runs are counted before the rows: with both, the runs' message.
    QTest::newRow("production runs") << QStringList{run.arg(1), run.arg(2), use, useRow.arg(1)}
                                     << "Impossibile cancellare la ricetta \"Fior d'latte\", perchè è utilizzata in 2 movimenti!"
                                     << false << false;
    QTest::newRow("article of movement rows")
        << QStringList{use, useRow.arg(1), useRow.arg(2), useRow.arg(3)}
        << "Impossibile cancellare la ricetta \"Fior d'latte\", perchè è utilizzata come ingrediente in 3 movimenti!"
        << false << false;
    // The message lists the names sorted, Bacio before Stracciatella, whatever the order they were
    // inserted in.
    QTest::newRow("component of two recipes")
        << usedBy({"Stracciatella", "Bacio"})
        << "Impossibile cancellare la ricetta \"Fior d'latte\", perchè è un componente delle ricette \"Bacio\", "
           "\"Stracciatella\"!"
        << false << false;
    // Only the first five names are listed; the rest are counted, 7 − 5 = 2.
    QTest::newRow("component of seven recipes")
        << usedBy({"R1", "R2", "R3", "R4", "R5", "R6", "R7"})
        << "Impossibile cancellare la ricetta \"Fior d'latte\", perchè è un componente delle ricette \"R1\", "
           "\"R2\", \"R3\", \"R4\", \"R5\" e altre 2!"
        << false << false;
    // With nothing using the recipe the question is asked, and the answer alone decides.
    QTest::newRow("declined") << QStringList() << QString() << false << false;
    QTest::newRow("confirmed") << QStringList() << QString() << true << true;
}

void TestCancellaRicetta::checks()
{
    QFETCH(QStringList, movements);
    QFETCH(QString, message);
    QFETCH(bool, answer);
    QFETCH(bool, allowed);
    ProgramContext ctx;
    // The doubled quote is SQL's escape, so the stored name is Fior d'latte, as in the messages.
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito) "
                                             "VALUES (10, 'Fior d''latte', 'KG', 'CRE', 0)"));
    for (const QString &sql : movements)
        db::exec(dmGenerale->ta1, sql);
    // Each case expects a single prompt: the question when no refusal is due, otherwise the
    // refusal message.
    if (message.isEmpty())
        ctx.prompter.expectAsk(QStringLiteral("Cancellare l'intera ricetta?"), answer);
    else
        ctx.prompter.expectInfo(message);
    bool refused = false;
    // A refusal and a declined answer both end in db::Abort, so allowed holds only when the user
    // confirms.
    try {
        ricette::ConfermaCancellazioneRicetta(10, QStringLiteral("Fior d'latte"));
    } catch (const db::Abort &) {
        refused = true;
    }
    ctx.prompter.verifyDone();
    QCOMPARE(!refused, allowed);
    // The question is shown under its own title.
    if (message.isEmpty())
        QCOMPARE(ctx.prompter.messages().last().title, QStringLiteral("Conferma cancellazione"));
}

void TestCancellaRicetta::ingredientOfRecipesIsKept()
{
    ProgramContext ctx;
    db::exec(dmGenerale->ta1, QStringLiteral("INSERT INTO articoli (id, nome, um, categoria, preferito) "
                                             "VALUES (10, 'Latte intero', 'KG', '01', 0)"));
    for (const QString &sql : usedBy({"Fior di latte"}))
        db::exec(dmGenerale->ta1, sql);
    db::DataSet ds(dmGenerale->ta1, QStringLiteral("tabArticoli"));
    ds.SelectSQL = {QStringLiteral("SELECT id, nome FROM articoli WHERE id = 10")};
    ds.setTable(QStringLiteral("articoli"), {QStringLiteral("ID")});
    // The ingredients' BeforeDelete runs on remove and aborts it, so the article is still there,
    // as the final count shows.
    ds.BeforeDelete = [](db::DataSet &d) { ingredienti::BeforeDelete(d); };
    ds.open();
    ctx.prompter.expectInfo(QStringLiteral("Impossibile cancellare l'ingrediente \"Latte intero\", perchè è un "
                                           "componente delle ricette \"Fior di latte\"!"));
    QVERIFY_THROWS_EXCEPTION(db::Abort, ds.remove());
    ctx.prompter.verifyDone();
    QCOMPARE(db::selectValue(dmGenerale->ta1, "SELECT COUNT(*) FROM articoli WHERE id = 10").toInt(), 1);
}

QTEST_MAIN(TestCancellaRicetta)
#include "tst_cancellaricetta.moc"
