/*
 * Reads a recipe's components with their average waste and turns a run quantity into one row per
 * component.
 */
#include "data/Esplosione.h"

namespace movimenti {

QList<Componente> ComponentiRicetta(db::Transaction &tr, qint64 recipe)
{
    QList<Componente> out;
    // The LEFT JOIN keeps components that have no average waste; a null waste or quantity per unit
    // becomes a default Decimal.
    db::Statement st(tr, QStringList{QStringLiteral("SELECT a.art_id_ingr, a.qta_scarico, s.perc_scarto"),
                                     QStringLiteral("  FROM sottoarticoli a LEFT JOIN scarto_medio s ON (s.art_id = a.art_id_ingr)"),
                                     QStringLiteral(" WHERE a.art_id_base = ") + QString::number(recipe) +
                                         QStringLiteral(" ORDER BY a.progr")}
                             .join(QLatin1Char('\n')));
    auto rs = st.open();
    while (rs->next()) {
        const QVariant perUnit = rs->value(1), waste = rs->value(2);
        out.append({rs->value(0).toLongLong(), perUnit.isNull() ? db::Decimal() : perUnit.value<db::Decimal>(),
                    waste.isNull() ? db::Decimal() : waste.value<db::Decimal>()});
    }
    rs->close();
    return out;
}

QList<RigaEsplosa> RigheEsplosione(const QList<Componente> &components, db::Decimal quantity)
{
    QList<RigaEsplosa> rows;
    for (const Componente &c : components) {
        RigaEsplosa r;
        r.ingredient = c.ingredient;
        r.use = quantity * c.perUnit;
        if (c.wastePercent > db::Decimal() && c.wastePercent < db::Decimal(100))
            r.waste = r.use * c.wastePercent / (db::Decimal(100) - c.wastePercent);
        rows.append(r);
    }
    return rows;
}

// Rounding each part first can differ from rounding the sum: 1.004 and 1.004 give 2.00, not 2.01.
db::Decimal QuantitaMossa(db::Decimal use, db::Decimal waste) { return use.round(2) + waste.round(2); }

} // namespace movimenti
