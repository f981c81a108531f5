#pragma once
// The arithmetic of a production run's explosion, apart from any dataset: the rows a run of a
// recipe needs, one per component in their order (duplicates kept), each with the quantity the
// recipe requires and the expected waste from the ingredient's average waste. Used by the movement
// rules of the data module and by whatever writes production runs without a window.
#include "db/Decimal.h"
#include "db/Firebird.h"

#include <QList>

namespace movimenti {

struct RigaEsplosa {
    qint64 ingredient = 0;
    db::Decimal use;     // QTA_USO: run quantity × the component's quantity per unit
    db::Decimal waste;   // QTA_SCARTO: use × P / (100 − P), P the ingredient's average waste
};

// The components of the recipe read on tr, with their average waste.
struct Componente {
    qint64 ingredient = 0;
    db::Decimal perUnit;
    db::Decimal wastePercent;
};
QList<Componente> ComponentiRicetta(db::Transaction &tr, qint64 recipe);

// The rows of a run of quantity of those components. An average waste outside 0 to below 100
// cannot be and gives no waste.
QList<RigaEsplosa> RigheEsplosione(const QList<Componente> &components, db::Decimal quantity);

// The quantity a row moves, as stored: use and waste each with the two places they are stored with.
db::Decimal QuantitaMossa(db::Decimal use, db::Decimal waste);

} // namespace movimenti
