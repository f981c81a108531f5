/*
 * Implements the shared ingredient rules: the field checks that ImpostaLimiti installs, the guard
 * before a deletion and the water recompute after a solid changes. Each refusal shows a message
 * and then calls db::abort, which stops the caller's edit, post or delete. The percentage check
 * reckons total solids with composition::calcolaTotali, reading the fields through
 * composition::valueOf.
 */
#include "ingredients/RegoleIngrediente.h"

#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "db/Format.h"
#include "ingredients/Composition.h"
#include "ui/Prompter.h"

#include <QHash>

namespace ingredienti {

namespace {

// Numbers in the messages read as the windows show them: 1234.5 gives "1.234,50".
QString numero(db::Decimal d) { return db::formatNumber(d, QStringLiteral("#,##0.00")); }

[[noreturn]] void rifiuta(const QString &message)
{
    ui::prompter().info(message);
    db::abort();
}

} // namespace

QString NomeCampo(const QString &column)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("ZUCCHERI"), QStringLiteral("Zuccheri")},
        {QStringLiteral("GRASSI"), QStringLiteral("Grassi")},
        {QStringLiteral("PROTEINE"), QStringLiteral("Proteine")},
        {QStringLiteral("LATTOSIO"), QStringLiteral("Lattosio")},
        {QStringLiteral("ALTRI_SOLIDI"), QStringLiteral("Altri solidi")},
        {QStringLiteral("ACQUA"), QStringLiteral("Acqua")},
        {QStringLiteral("PREZZO"), QStringLiteral("Prezzo unitario")},
    };
    // The column is matched in upper case, and an unknown column comes back unchanged.
    return names.value(column.toUpper(), column);
}

void ValidaPercentuale(db::Field &f)
{
    if (f.isNull())
        return;
    const db::Decimal v = f.asDecimal();
    const QString nome = NomeCampo(f.name());
    if (v < db::Decimal(0) || v > db::Decimal(100))
        rifiuta(QStringLiteral("%1: %2 non è un valore valido. Inserire una percentuale compresa tra 0 e 100!")
                    .arg(nome, numero(v)));
    // Water is typed freely; only a solid can push total solids over 100.
    if (f.name() == QLatin1String("ACQUA"))
        return;
    // The field already holds the new value; the total solids shown are still those before it.
    db::DataSet &ds = f.dataSet();
    const auto get = [&ds](const char *name) { return composition::valueOf(ds.fieldByName(QString::fromLatin1(name)).value()); };
    const composition::Value prima = get("SECCO");
    const composition::Value secco =
        composition::calcolaTotali({get("ZUCCHERI"), get("GRASSI"), get("PROTEINE"), get("LATTOSIO"), get("ALTRI_SOLIDI"),
                                    get("ACQUA")},
                                   prima)
            .secco;
    // A change is refused only when the new SECCO is over 100 and higher than before. With SECCO
    // at 102, a change giving 101 passes; from 90, a change giving 105 is refused. An empty
    // previous SECCO counts as lower.
    if (secco && *secco > db::Decimal(100) && (!prima || *secco > *prima))
        rifiuta(QStringLiteral("%1: con %2 il totale secco arriverebbe a %3, oltre il 100%, e l'acqua diventerebbe negativa. "
                               "Ridurre prima gli altri valori!")
                    .arg(nome, numero(v), numero(*secco)));
}

void ValidaPrezzo(db::Field &f)
{
    if (f.isNull())
        return;
    const db::Decimal v = f.asDecimal();
    const QString nome = NomeCampo(f.name());
    if (v < db::Decimal(0))
        rifiuta(QStringLiteral("%1: %2 non è un valore valido. Il prezzo non può essere negativo!").arg(nome, numero(v)));
    // Both limits are inclusive: 0 and PrezzoMassimo themselves pass.
    if (v > PrezzoMassimo)
        rifiuta(QStringLiteral("%1: %2 non è un valore valido. Il prezzo non può superare %3!")
                    .arg(nome, numero(v), numero(PrezzoMassimo)));
}

void ImpostaLimiti(db::DataSet &ds)
{
    // All six percentages, water included, get the range check, and the price gets its own check.
    for (const char *name : CampiPercentuali)
        ds.declareField(QString::fromLatin1(name), db::FieldType::Decimal).OnValidate = ValidaPercentuale;
    ds.declareField(QStringLiteral("PREZZO"), db::FieldType::Decimal).OnValidate = ValidaPrezzo;
}

void BeforeDelete(db::DataSet &ds)
{
    const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
    // The id goes into the text as a number, and the shared query is closed once the count has
    // been read.
    db::DataSet &q = dmGenerale->Generica(QStringLiteral("SELECT COUNT(*) FROM righe WHERE art_id = %1").arg(id));
    const qint64 count = q.fields()[0]->asInteger();
    q.close();
    // The checks run from document rows to recipes to the user's confirmation, so the user is
    // asked only when nothing forbids the deletion.
    if (count > 0) {
        ui::prompter().info(QStringLiteral("Impossibile cancellare l'ingrediente \"%1\", perchè è utilizzato in %2 movimenti!")
                                .arg(ds.fieldByName(QStringLiteral("NOME")).asString())
                                .arg(count));
        db::abort();
    }
    // A component of recipes stays: the recipes would lose it (the database refuses it anyway).
    if (const QStringList recipes = dmGenerale->RicetteCheUsano(id); !recipes.isEmpty()) {
        ui::prompter().info(QStringLiteral("Impossibile cancellare l'ingrediente \"%1\", perchè è un componente "
                                           "delle ricette %2!")
                                .arg(ds.fieldByName(QStringLiteral("NOME")).asString(),
                                     TdmGenerale::ElencoRicette(recipes)));
        db::abort();
    }
    // Declining the question also aborts the deletion.
    if (!ui::prompter().ask(QStringLiteral("Vuoi cancellare definitivamente l'ingrediente selezionato?"),
                            QStringLiteral("Conferma cancellazione"), ui::Icon::Question, false))
        db::abort();
}

void ComposizioneChange(db::DataSet &ds)
{
    // The totals are brought up to date first, so SECCO already holds the changed solid. Example:
    // sugars 20, fats 5, SLNG 7.5 and other solids 2.5 give SECCO 35, so the water becomes 65 and
    // TOTALE 100.
    dmGenerale->CalcolaTotali(ds);
    const composition::Value secco = composition::valueOf(ds.fieldByName(QStringLiteral("SECCO")).value());
    // 100 as a decimal is raw 100 × Scale; an empty SECCO counts as 0, which makes the water 100.
    const db::Decimal acqua = db::Decimal::fromRaw(100 * db::Decimal::Scale) - secco.value_or(db::Decimal());
    db::Field &water = ds.fieldByName(QStringLiteral("ACQUA"));
    if (composition::valueOf(water.value()) != acqua) {
        water.setValue(QVariant::fromValue(acqua));
        // The water just written changes TOTALE, so the totals are computed once more.
        dmGenerale->CalcolaTotali(ds);
    }
}

} // namespace ingredienti
