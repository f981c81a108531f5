/*
 * Computes an article's composition totals from its percentages and converts field values to and
 * from optional decimals. applyTo reads the current record, runs calcolaTotali and writes back
 * only the totals that differ.
 */
#include "ingredients/Composition.h"

#include "db/DataSet.h"

namespace composition {

namespace {
db::Decimal orZero(const Value &v) { return v.value_or(db::Decimal()); }
} // namespace

Totals calcolaTotali(const Percentages &p, const Value &previousSecco)
{
    Totals t;
    // Example: proteins 3 and lactose 4.5 give SLNG 7.5, sugars 10 with the rest empty give SECCO
    // 17.5, and with no water TOTALE is 17.5.
    if (p.proteine || p.lattosio)
        t.slng = orZero(p.proteine) + orZero(p.lattosio);
    // When the four operands are all empty, a SECCO that held a value becomes zero rather than
    // empty.
    if (p.zuccheri || p.grassi || t.slng || p.altriSolidi)
        t.secco = orZero(p.zuccheri) + orZero(p.grassi) + orZero(t.slng) + orZero(p.altriSolidi);
    else if (previousSecco)
        t.secco = db::Decimal();
    if (t.secco || p.acqua)
        t.totale = orZero(t.secco) + orZero(p.acqua);
    return t;
}

Value valueOf(const QVariant &v)
{
    if (v.isNull() || !v.isValid())
        return std::nullopt;
    if (v.userType() == qMetaTypeId<db::Decimal>())
        return v.value<db::Decimal>();
    if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Float)
        return db::Decimal::fromDouble(v.toDouble());
    if (v.typeId() == QMetaType::QString)
        return db::Decimal::parse(v.toString());
    // Any other type is read as a whole number and scaled to the decimal's raw form, so an integer
    // 5 becomes raw 5 × Scale, the decimal 5.
    return db::Decimal::fromRaw(v.toLongLong() * db::Decimal::Scale);
}

QVariant variantOf(const Value &v) { return v ? QVariant::fromValue(*v) : QVariant(); }

void applyTo(db::DataSet &ds)
{
    auto get = [&](const char *name) { return valueOf(ds.fieldByName(QString::fromLatin1(name)).value()); };
    const Percentages p{get("ZUCCHERI"), get("GRASSI"), get("PROTEINE"), get("LATTOSIO"), get("ALTRI_SOLIDI"),
                        get("ACQUA")};
    // The record's current SECCO decides whether an all-empty set of solids gives 0 or stays
    // empty.
    const Totals t = calcolaTotali(p, get("SECCO"));
    auto put = [&](const char *name, const Value &v) {
        db::Field &f = ds.fieldByName(QString::fromLatin1(name));
        // A total is written only when it differs, and empty and 0 count as different values.
        if (valueOf(f.value()) != v)
            f.setValue(variantOf(v));
    };
    put("SLNG", t.slng);
    put("SECCO", t.secco);
    put("TOTALE", t.totale);
}

} // namespace composition
