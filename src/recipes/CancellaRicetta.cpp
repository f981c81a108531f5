/*
 * Each check counts references with a one-value query and stops at the first count above zero: it
 * shows that refusal and aborts, so at most one refusal appears and the later checks run only when
 * the earlier ones pass. The final question aborts unless the user confirms.
 */
#include "recipes/CancellaRicetta.h"

#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ui/Prompter.h"

namespace {

// Runs a COUNT statement on the data module's generic dataset, reads the first field of its single
// record, and closes the dataset before returning the count.
qint64 conta(const QString &sql)
{
    db::DataSet &q = dmGenerale->Generica(sql);
    const qint64 n = q.fields()[0]->asInteger();
    q.close();
    return n;
}

} // namespace

namespace ricette {

void ConfermaCancellazioneRicetta(qint64 id, const QString &nome)
{
    // Every refusal starts with this prefix, which quotes the recipe's name; db::abort ends the
    // check right after its message.
    const QString prefisso = QStringLiteral("Impossibile cancellare la ricetta \"%1\"").arg(nome);
    // Production runs of the recipe.
    const qint64 produzioni = conta(QStringLiteral("SELECT COUNT(*) FROM documenti WHERE art_id_base = %1").arg(id));
    if (produzioni > 0) {
        ui::prompter().info(prefisso + QStringLiteral(", perchè è utilizzata in %1 movimenti!").arg(produzioni));
        db::abort();
    }
    // The recipe as the article of movement rows.
    const qint64 righe = conta(QStringLiteral("SELECT COUNT(*) FROM righe WHERE art_id = %1").arg(id));
    if (righe > 0) {
        ui::prompter().info(prefisso +
                            QStringLiteral(", perchè è utilizzata come ingrediente in %1 movimenti!").arg(righe));
        db::abort();
    }
    // A recipe that is a component of other recipes stays: they would lose it.
    if (const QStringList recipes = dmGenerale->RicetteCheUsano(id); !recipes.isEmpty()) {
        ui::prompter().info(prefisso + QStringLiteral(", perchè è un componente delle ricette %1!")
                                           .arg(TdmGenerale::ElencoRicette(recipes)));
        db::abort();
    }
    if (!ui::prompter().ask(QStringLiteral("Cancellare l'intera ricetta?"), QStringLiteral("Conferma cancellazione"),
                            ui::Icon::Question, false))
        db::abort();
}

} // namespace ricette
