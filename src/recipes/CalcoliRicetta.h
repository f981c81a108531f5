#pragma once
// The arithmetic of a recipe: the grams and shares of each component row, the batch weight and
// composition of the recipe, its cost, its calories, the certification values, and the colours
// against the balancing ranges and certification parameters of its category. Nothing here needs a
// window: the recipe window, the recipe table and the demonstration data all use it.
//
// Numbers are db::Decimal (4 places): every product and quotient is computed exactly and rounded
// once, half to even, to 4 places. Empty (std::nullopt) is a value of its own, distinct from 0; in
// arithmetic an empty operand counts as 0.
#include "db/Decimal.h"
#include "ingredients/Composition.h"

#include <QColor>
#include <QStringList>
#include <array>
#include <optional>

namespace db {
class DataSet;
class Transaction;
}

namespace ricette {

using Valore = std::optional<db::Decimal>;

// The six nutrients of a composition, in this order everywhere below.
enum Nutriente { Zuccheri, Grassi, Proteine, Lattosio, AltriSolidi, Acqua };
inline constexpr int NumNutrienti = 6;
inline constexpr const char *CampiNutrienti[NumNutrienti] = {"ZUCCHERI", "GRASSI", "PROTEINE",
                                                             "LATTOSIO", "ALTRI_SOLIDI", "ACQUA"};
// The grams fields of the six nutrients ("ZUCCHERI_QTA", ...).
inline constexpr const char *CampiQta[NumNutrienti] = {"ZUCCHERI_QTA", "GRASSI_QTA", "PROTEINE_QTA",
                                                       "LATTOSIO_QTA", "ALTRI_SOLIDI_QTA", "ACQUA_QTA"};
using Nutrienti = std::array<Valore, NumNutrienti>;

// The colours of values against ranges.
inline const QColor RossoChiaro{0xFF, 0x40, 0x40}; // outside a balancing range
inline const QColor Rosso{0xFF, 0x00, 0x00};       // below a certification parameter; unpriced row
inline const QColor Verde{0x00, 0xFF, 0x00};       // inside the range
inline const QColor Giallo{0xFF, 0xFF, 0x00};      // background of an "Extra" row

// --- component rows ------------------------------------------------------------------------------

// What a row reads from its component's article.
struct Componente {
    Nutrienti composizione; // percent
    Valore prezzo;          // per kilogram (per 1,000 recipe grams)
    Valore percScarto;      // average waste, percent; empty when the component has none
};

// The computed fields of a row.
struct CampiRiga {
    composition::Totals totali;   // the component's SLNG, SECCO, TOTALE (percent)
    Nutrienti qta;                // X_QTA: grams of each nutrient; empty when X is 0 or empty
    Valore slngQta, seccoQta;     // the same for SLNG and SECCO
    db::Decimal totaleQta;        // grams covered by the known composition
    db::Decimal perc;             // share of the batch weight, percent (100 when the batch is 0)
    db::Decimal percNv;           // share of the certification quantity (0 for "Extra")
};

// qtaPf: the recipe's batch weight; qtaNv: its certification quantity (rounded here to whole grams).
CampiRiga CalcolaRiga(db::Decimal quantita, bool extra, const Componente &componente, db::Decimal qtaPf,
                      db::Decimal qtaNv);

// Cost of a row: QUANTITA x PREZZO / 1000 x (100 + PERC_SCARTO) / 100; empty without a price.
Valore CostoRiga(db::Decimal quantita, const Componente &componente);

// The quantity unloaded from stock per batch: QUANTITA x MOLT, rounded once to 3 places.
db::Decimal QtaScarico(db::Decimal quantita, db::Decimal molt);

// A quantity rescaled so that the largest one (qmax, not 0) becomes 1,000 g: quantita x 1000 / qmax,
// rounded once to whole grams, half away from zero.
db::Decimal QuantitaNormalizzata(db::Decimal quantita, db::Decimal qmax);

// --- recipe totals ---------------------------------------------------------------------------------

// The row being edited, whose values are not stored yet: its component is left out of the stored
// sums and its own values are added.
struct RigaInModifica {
    qint64 componente = 0;  // ART_ID_INGR
    db::Decimal quantita;
    bool extra = false;
    Componente valori;
};

// One aggregate read over the stored rows of a recipe, leaving out the component escluso (0: none).
struct SommeRighe {
    qint64 totale = 0;   // sum of QUANTITA, truncated to whole grams
    qint64 totaleNv = 0; // the same over the rows that are not "Extra"
    Nutrienti qta;       // sum of X x QUANTITA / 100, 2 places; empty when no row has X
    Valore costo;        // sum of the row costs, 4 places; empty when no row is priced
};
SommeRighe LeggiSomme(db::Transaction &tr, qint64 ricetta, qint64 escluso = 0);

// The values a recomputation writes into the recipe.
struct TotaliRicetta {
    db::Decimal qtaNv;       // whole grams
    db::Decimal qtaPf;       // whole grams
    Nutrienti qta;           // X_QTA of the batch
    Valore prezzoTot;        // cost of one batch, 4 places
    bool conPercentuali = false; // qtaPf is not 0: the fields below are meant
    Nutrienti percentuali;   // X_QTA x 100 / QTA_PF, 2 places (the stored columns); an empty X_QTA counts 0
    Valore prezzo;           // PREZZO_TOT x 1000 / QTA_PF, 2 places; an empty PREZZO_TOT counts 0
};
TotaliRicetta CalcolaTotaliRicetta(const SommeRighe &somme, const RigaInModifica *riga = nullptr);

// The recomputation of a recipe record (CalcolaQtaPF): reads the sums of the stored rows of the
// record's ID except riga's component, adds riga, and writes QTA_NV, QTA_PF, the six X_QTA,
// PREZZO_TOT and, when QTA_PF is not 0, the six percentages and PREZZO into the current record of
// ricetta, each only when it differs; the first write puts the record in edit. The stored columns
// tell empty from 0; the values that are only shown (QTA_NV, the grams, PREZZO_TOT) compare as
// numbers. Returns the totals.
TotaliRicetta CalcolaQtaPF(db::DataSet &ricetta, const RigaInModifica *riga = nullptr);

// Writes the totals into the current record as CalcolaQtaPF does.
void ScriviTotali(db::DataSet &ricetta, const TotaliRicetta &totali);

// The stored values of a recipe (QTA_PF, the six percentages, PREZZO) recomputed from its stored
// rows exactly as CalcolaQtaPF with no row in edit, and written with one update in tr. A recipe
// that uses other recipes as components reads their stored values: recompute those first.
TotaliRicetta RicalcolaRicettaSalvata(db::Transaction &tr, qint64 ricetta);

// --- display values ----------------------------------------------------------------------------------

struct FattoriCalorie {
    db::Decimal carboidrati{4}, proteine{4}, grassi{9}; // kilocalories per gram
};
// The factors of the single row of the calorie table (CARBOIDRATI, PROTEINE, GRASSI).
FattoriCalorie LeggiFattoriCalorie(const db::DataSet &tabCalorie);

struct ValoriVisualizzati {
    composition::Totals totali;  // the recipe's SLNG, SECCO, TOTALE in percent
    Valore slngQta, seccoQta;    // grams
    Valore prezzoKg;             // PREZZO_TOT x 1000 / QTA_PF; empty when QTA_PF is 0
    std::optional<qint64> calorie, calorieEtto; // empty when QTA_PF is 0
};
ValoriVisualizzati CalcolaValoriVisualizzati(const composition::Percentages &percentuali, const Nutrienti &qta,
                                             db::Decimal qtaPf, const Valore &prezzoTot,
                                             const FattoriCalorie &fattori);

// --- certification -----------------------------------------------------------------------------------

enum Certificazione { LatteDerivati, Tuorlo, Slng, GrassiLatte, Frutta };
inline constexpr int NumCertificazioni = 5;
inline constexpr const char *CampiCertificazione[NumCertificazioni] = {"LATTE_DERIVATI", "TUORLO", "SLNG",
                                                                       "GRASSI_LATTE", "FRUTTA"};
using ValoriCertificazione = std::array<Valore, NumCertificazioni>;

// The statement of the five values of the recipe :ID (columns named as CampiCertificazione), over
// its posted rows that are not "Extra"; the divisions are the database's exact decimal ones. With
// no such rows, or when their quantities add up to 0, every value is empty.
QStringList CertificazioneSQL();
ValoriCertificazione LeggiCertificazione(db::Transaction &tr, qint64 ricetta);

// --- colours -------------------------------------------------------------------------------------------

// A recipe percentage against its category's range: neutral (nullopt) without a minimum or when
// minimum and maximum are both 0; light red outside [min, max] (an empty maximum counts 0); green
// inside, bounds included.
std::optional<QColor> ColoreBilanciamento(const Valore &valore, const Valore &minimo, const Valore &massimo);
// A certification value against its parameter: neutral when the value is empty or the parameter 0 or
// empty; red below the parameter; green otherwise.
std::optional<QColor> ColoreCertificazione(const Valore &valore, const Valore &parametro);

struct ColoriRiga {
    std::optional<QColor> sfondo, testo;
};
// A component row with a component and a quantity: red text when its component has no price (empty
// or 0), yellow background when "Extra". Any other row: default colours.
ColoriRiga ColoreRiga(bool conComponente, const Valore &quantita, bool extra, const Valore &prezzo);

// MIN_SLNG / MAX_SLNG of a balancing row: proteins + lactose, an empty value counting 0; empty only
// when the category has no balancing row.
Valore SommaSlng(bool rigaPresente, const Valore &proteine, const Valore &lattosio);

} // namespace ricette
