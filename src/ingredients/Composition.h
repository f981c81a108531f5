#pragma once
// The composition totals of an article: non-fat milk solids, total solids and the grand total,
// computed from the six percentages. Every window that shows a composition uses this one rule.
#include "db/Decimal.h"

#include <optional>

namespace db {
class DataSet;
}

namespace composition {

using Value = std::optional<db::Decimal>;   // empty is a value of its own, distinct from 0

struct Percentages {
    Value zuccheri, grassi, proteine, lattosio, altriSolidi, acqua;
};

struct Totals {
    Value slng, secco, totale;
};

// SLNG = proteins + lactose (empty when both are empty); SECCO = sugars + fats + SLNG + other
// solids in that order, and when all four are empty it stays empty if previousSecco is empty or
// becomes 0 if it held a value; TOTALE = SECCO + water (empty when both are empty). An empty
// operand counts as 0.
Totals calcolaTotali(const Percentages &p, const Value &previousSecco);

// The field value as an optional decimal, and back.
Value valueOf(const QVariant &v);
QVariant variantOf(const Value &v);

// Reads ZUCCHERI, GRASSI, PROTEINE, LATTOSIO, ALTRI_SOLIDI, ACQUA and the current SECCO of the
// dataset's current record and writes SLNG, SECCO and TOTALE into it (each only when it
// differs). The three fields must be calculated fields (set from OnCalcFields) or the dataset must
// be in edit.
void applyTo(db::DataSet &ds);

} // namespace composition
