#pragma once
// The record rules that the ingredient card and the ingredient table share, written once so that
// both windows behave alike whichever dataset they edit (each window has its own list of
// ingredients, with the columns ID, NOME and the six composition percentages).
#include "db/Decimal.h"

#include <QString>

namespace db {
class DataSet;
class Field;
}

namespace ingredienti {

// Before an ingredient is deleted: an ingredient used in document rows is never deleted (the
// message tells in how many rows it is used); otherwise the user confirms. Throws db::Abort when
// the deletion must not happen.
void BeforeDelete(db::DataSet &ds);

// A composition value other than water changed: the totals are computed again and the water
// becomes 100 - total solids (an empty total counting as 0) when it differs; the totals follow.
// The dataset is in edit; its SLNG, SECCO and TOTALE fields may be calculated fields.
void ComposizioneChange(db::DataSet &ds);

// The five composition fields whose change runs ComposizioneChange (water is typed freely).
inline constexpr const char *CampiComposizione[] = {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI"};

// --- limits of what can be typed ------------------------------------------------------------------
// An ingredient's composition feeds every recipe that uses it, so an impossible value is refused
// as it is typed (the field keeps its previous value), with a message that names the field and the
// value:
// - each of the six percentages lies between 0 and 100 (empty stays allowed);
// - a solid may not take the total solids above 100, where the water would become negative (a
//   change that lowers total solids already above 100 is accepted, so that old data can be put
//   right); the grand total may still differ from 100 when the water is typed, as "Tot.(100%)" shows;
// - the price is not negative and fits its column (NUMERIC(9,2)).
inline constexpr const char *CampiPercentuali[] = {"ZUCCHERI", "GRASSI", "PROTEINE", "LATTOSIO", "ALTRI_SOLIDI", "ACQUA"};
inline const db::Decimal PrezzoMassimo = db::Decimal::fromRaw(99999999900);   // 9.999.999,99

// The caption of a column in the messages ("Zuccheri", "Altri solidi", "Prezzo unitario").
QString NomeCampo(const QString &column);
// The checks above, for the OnValidate of a field; each shows its message and aborts silently.
void ValidaPercentuale(db::Field &f);
void ValidaPrezzo(db::Field &f);
// Installs the checks on the six percentages and the price of the dataset (declared fields, before
// it is opened).
void ImpostaLimiti(db::DataSet &ds);

} // namespace ingredienti
