#pragma once
// The record rules that the ingredient card and the ingredient table share, written once so that
// both windows behave alike whichever dataset they edit (each window has its own list of
// ingredients, with the columns ID, NOME and the six composition percentages).
namespace db {
class DataSet;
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

} // namespace ingredienti
