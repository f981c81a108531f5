#include "ingredients/RegoleIngrediente.h"

#include "data/dmGenerale.h"
#include "db/DataSet.h"
#include "ingredients/Composition.h"
#include "ui/Prompter.h"

namespace ingredienti {

void BeforeDelete(db::DataSet &ds)
{
    const qint64 id = ds.fieldByName(QStringLiteral("ID")).asInteger();
    db::DataSet &q = dmGenerale->Generica(QStringLiteral("SELECT COUNT(*) FROM righe WHERE art_id = %1").arg(id));
    const qint64 count = q.fields()[0]->asInteger();
    q.close();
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
    if (!ui::prompter().ask(QStringLiteral("Vuoi cancellare definitivamente l'ingrediente selezionato?"),
                            QStringLiteral("Conferma cancellazione"), ui::Icon::Question, false))
        db::abort();
}

void ComposizioneChange(db::DataSet &ds)
{
    dmGenerale->CalcolaTotali(ds);
    const composition::Value secco = composition::valueOf(ds.fieldByName(QStringLiteral("SECCO")).value());
    const db::Decimal acqua = db::Decimal::fromRaw(100 * db::Decimal::Scale) - secco.value_or(db::Decimal());
    db::Field &water = ds.fieldByName(QStringLiteral("ACQUA"));
    if (composition::valueOf(water.value()) != acqua) {
        water.setValue(QVariant::fromValue(acqua));
        dmGenerale->CalcolaTotali(ds);
    }
}

} // namespace ingredienti
