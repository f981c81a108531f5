#include "recipes/CalcoliRicetta.h"

#include "db/DataSet.h"
#include "db/Firebird.h"

namespace ricette {

namespace {

using i128 = __int128;
using composition::valueOf;
using composition::variantOf;

constexpr int64_t Scale = db::Decimal::Scale;

// n / d rounded half to even (d != 0).
i128 divHalfEven(i128 n, i128 d)
{
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    const i128 r = n % d;
    if (r == 0)
        return q;
    const i128 twice = (r < 0 ? -r : r) * 2;
    if (twice > d || (twice == d && q % 2 != 0))
        q += n < 0 ? -1 : 1;
    return q;
}

db::Decimal fromRaw(i128 raw) { return db::Decimal::fromRaw(int64_t(raw)); }

// a x b / c, computed exactly and rounded once to 4 places.
db::Decimal mulDiv(db::Decimal a, db::Decimal b, db::Decimal c)
{
    return fromRaw(divHalfEven(i128(a.raw()) * b.raw(), c.raw()));
}

// a x b / c rounded once to the given number of places (at most 4).
db::Decimal mulDivRounded(db::Decimal a, db::Decimal b, db::Decimal c, int places)
{
    i128 unit = 1;
    for (int i = places; i < db::Decimal::Places; ++i)
        unit *= 10;
    // a.raw * b.raw / c.raw is the result in ten-thousandths; one more division by unit gives it in
    // units of the wanted place, rounded once.
    return fromRaw(divHalfEven(i128(a.raw()) * b.raw(), i128(c.raw()) * unit) * unit);
}

// The integer nearest to value (half to even).
qint64 nearestInteger(db::Decimal value) { return qint64(divHalfEven(value.raw(), Scale)); }

db::Decimal orZero(const Valore &v) { return v.value_or(db::Decimal()); }

Valore somma(const Valore &a, const Valore &b)
{
    if (!a && !b)
        return std::nullopt;
    return orZero(a) + orZero(b);
}

composition::Percentages percentagesOf(const Nutrienti &n)
{
    return {n[Zuccheri], n[Grassi], n[Proteine], n[Lattosio], n[AltriSolidi], n[Acqua]};
}

// Writes v into the field when it differs; the first write puts the record in edit. A stored column
// tells empty from 0 (the empty is written as such). A value that is only shown compares as a number,
// so that an empty sum becoming 0 does not leave the recipe with a change that has nothing to save.
enum class Confronto { Esatto, Numerico };

void assign(db::DataSet &ds, const char *name, const Valore &v, Confronto confronto = Confronto::Esatto)
{
    db::Field *f = ds.findField(QString::fromLatin1(name));
    if (!f)
        return;
    const Valore old = valueOf(f->value());
    if (confronto == Confronto::Esatto ? old == v : orZero(old) == orZero(v))
        return;
    if (!ds.isEditing())
        ds.edit();
    if (f->type() == db::FieldType::Integer && v)
        f->setValue(QVariant::fromValue(qlonglong(nearestInteger(*v))));
    else
        f->setValue(variantOf(v));
}

Valore decimalOf(const QVariant &v) { return valueOf(v); }

} // namespace

// --- component rows ------------------------------------------------------------------------------

Valore CostoRiga(db::Decimal quantita, const Componente &componente)
{
    if (!componente.prezzo)
        return std::nullopt;
    const db::Decimal perc = db::Decimal(100) + orZero(componente.percScarto);
    // Q x P / 1000 x (100 + S) / 100: the raw product holds ten-thousandths to the third power.
    const i128 n = i128(quantita.raw()) * componente.prezzo->raw() * perc.raw();
    return fromRaw(divHalfEven(n, i128(Scale) * Scale * 100000));
}

db::Decimal QtaScarico(db::Decimal quantita, db::Decimal molt) { return mulDivRounded(quantita, molt, 1, 3); }

db::Decimal QuantitaNormalizzata(db::Decimal quantita, db::Decimal qmax)
{
    i128 n = i128(quantita.raw()) * 1000;
    i128 d = qmax.raw();
    if (d < 0) {
        n = -n;
        d = -d;
    }
    i128 q = n / d;
    const i128 r = n % d;
    if ((r < 0 ? -r : r) * 2 >= d && r != 0)
        q += n < 0 ? -1 : 1;
    return fromRaw(q * Scale);
}

CampiRiga CalcolaRiga(db::Decimal quantita, bool extra, const Componente &componente, db::Decimal qtaPf,
                      db::Decimal qtaNv)
{
    CampiRiga r;
    const Nutrienti &c = componente.composizione;
    r.totali = composition::calcolaTotali(percentagesOf(c), std::nullopt);
    const auto grams = [&](const Valore &x) -> Valore {
        if (!x || x->isZero())
            return std::nullopt;
        return mulDiv(quantita, *x, db::Decimal(100));
    };
    for (int i = 0; i < NumNutrienti; ++i)
        r.qta[i] = grams(c[i]);
    r.slngQta = grams(r.totali.slng);
    r.seccoQta = grams(r.totali.secco);
    r.totaleQta = mulDiv(quantita, orZero(r.totali.totale), db::Decimal(100));
    r.perc = qtaPf.isZero() ? db::Decimal(100) : mulDiv(quantita, db::Decimal(100), qtaPf);
    const db::Decimal nv = db::Decimal(int(nearestInteger(qtaNv)));
    if (extra)
        r.percNv = db::Decimal();
    else
        r.percNv = nv.isZero() ? db::Decimal(100) : mulDiv(quantita, db::Decimal(100), nv);
    return r;
}

// --- recipe totals ---------------------------------------------------------------------------------

SommeRighe LeggiSomme(db::Transaction &tr, qint64 ricetta, qint64 escluso)
{
    // The nutrient sums divide the exact sum of the products once; the cost likewise. Firebird keeps
    // the scale of a decimal division, so the quotients are then rounded by the casts.
    static const QString sql = QStringLiteral(
        "SELECT CAST (TRUNC (COALESCE (SUM (s.quantita), 0)) AS BIGINT),"
        "       CAST (TRUNC (COALESCE (SUM (IIF (s.no_peso = 0, s.quantita, 0)), 0)) AS BIGINT),"
        "       CAST (SUM (a.zuccheri * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.grassi * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.proteine * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.lattosio * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.altri_solidi * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.acqua * s.quantita) / 100 AS NUMERIC(18,2)),"
        "       CAST (SUM (a.prezzo * s.quantita * (100 + COALESCE (sm.perc_scarto, 0))) / 100000 AS NUMERIC(18,4))"
        "  FROM sottoarticoli s"
        "  JOIN articoli a ON a.id = s.art_id_ingr"
        "  LEFT JOIN scarto_medio sm ON sm.art_id = s.art_id_ingr"
        " WHERE s.art_id_base = ? AND s.art_id_ingr <> ?");
    db::Statement st(tr, sql);
    st.setParam(0, ricetta);
    st.setParam(1, escluso);
    auto rs = st.open();
    SommeRighe s;
    if (rs->next()) {
        s.totale = rs->value(0).toLongLong();
        s.totaleNv = rs->value(1).toLongLong();
        for (int i = 0; i < NumNutrienti; ++i)
            s.qta[i] = decimalOf(rs->value(2 + i));
        s.costo = decimalOf(rs->value(8));
    }
    rs->close();
    return s;
}

TotaliRicetta CalcolaTotaliRicetta(const SommeRighe &somme, const RigaInModifica *riga)
{
    TotaliRicetta t;
    t.qtaPf = db::Decimal(int(somme.totale));
    t.qtaNv = db::Decimal(int(somme.totaleNv));
    t.qta = somme.qta;
    t.prezzoTot = somme.costo;
    if (riga) {
        const db::Decimal intera = db::Decimal(int(nearestInteger(riga->quantita)));
        t.qtaPf += intera;
        if (!riga->extra)
            t.qtaNv += intera;
        // The row's grams of every nutrient its component states (0 included), so that the totals are
        // the same before and after the row is posted.
        for (int i = 0; i < NumNutrienti; ++i) {
            const Valore &x = riga->valori.composizione[i];
            if (x)
                t.qta[i] = orZero(t.qta[i]) + mulDiv(riga->quantita, *x, db::Decimal(100));
        }
        t.prezzoTot = somma(t.prezzoTot, CostoRiga(riga->quantita, riga->valori));
    }
    if (!t.qtaPf.isZero()) {
        // The stored columns are arithmetic on the sums, where an empty operand counts as 0: a
        // nutrient that no component states, or a batch that no component prices, is stored as 0.00.
        t.conPercentuali = true;
        for (int i = 0; i < NumNutrienti; ++i)
            t.percentuali[i] = mulDivRounded(orZero(t.qta[i]), db::Decimal(100), t.qtaPf, 2);
        t.prezzo = mulDivRounded(orZero(t.prezzoTot), db::Decimal(1000), t.qtaPf, 2);
    }
    return t;
}

void ScriviTotali(db::DataSet &ricetta, const TotaliRicetta &t)
{
    assign(ricetta, "QTA_NV", t.qtaNv, Confronto::Numerico);
    assign(ricetta, "QTA_PF", t.qtaPf);
    for (int i = 0; i < NumNutrienti; ++i)
        assign(ricetta, CampiQta[i], t.qta[i], Confronto::Numerico);
    assign(ricetta, "PREZZO_TOT", t.prezzoTot, Confronto::Numerico);
    if (!t.conPercentuali)
        return;   // no batch: the percentages and the price keep what they were
    assign(ricetta, "PREZZO", t.prezzo);
    for (int i = 0; i < NumNutrienti; ++i)
        assign(ricetta, CampiNutrienti[i], t.percentuali[i]);
}

TotaliRicetta CalcolaQtaPF(db::DataSet &ricetta, const RigaInModifica *riga)
{
    const qint64 id = ricetta.fieldByName(QStringLiteral("ID")).asInteger();
    const SommeRighe somme = LeggiSomme(ricetta.transaction(), id, riga ? riga->componente : 0);
    const TotaliRicetta t = CalcolaTotaliRicetta(somme, riga);
    ScriviTotali(ricetta, t);
    return t;
}

TotaliRicetta RicalcolaRicettaSalvata(db::Transaction &tr, qint64 ricetta)
{
    const TotaliRicetta t = CalcolaTotaliRicetta(LeggiSomme(tr, ricetta));
    if (!t.conPercentuali) {
        db::exec(tr, QStringLiteral("UPDATE articoli SET qta_pf = ? WHERE id = ?"),
                 {qlonglong(0), ricetta});
        return t;
    }
    QVariantList params{qlonglong(nearestInteger(t.qtaPf))};
    for (int i = 0; i < NumNutrienti; ++i)
        params << variantOf(t.percentuali[i]);
    params << variantOf(t.prezzo) << ricetta;
    db::exec(tr,
             QStringLiteral("UPDATE articoli SET qta_pf = ?, zuccheri = ?, grassi = ?, proteine = ?, lattosio = ?,"
                            " altri_solidi = ?, acqua = ?, prezzo = ? WHERE id = ?"),
             params);
    return t;
}

// --- display values ----------------------------------------------------------------------------------

FattoriCalorie LeggiFattoriCalorie(const db::DataSet &tabCalorie)
{
    FattoriCalorie f;
    if (!tabCalorie.active() || tabCalorie.isEmpty())
        return f;
    f.carboidrati = tabCalorie.fieldByName(QStringLiteral("CARBOIDRATI")).asDecimal();
    f.proteine = tabCalorie.fieldByName(QStringLiteral("PROTEINE")).asDecimal();
    f.grassi = tabCalorie.fieldByName(QStringLiteral("GRASSI")).asDecimal();
    return f;
}

ValoriVisualizzati CalcolaValoriVisualizzati(const composition::Percentages &percentuali, const Nutrienti &qta,
                                             db::Decimal qtaPf, const Valore &prezzoTot,
                                             const FattoriCalorie &fattori)
{
    ValoriVisualizzati v;
    v.totali = composition::calcolaTotali(percentuali, std::nullopt);
    v.slngQta = somma(qta[Proteine], qta[Lattosio]);
    if (qta[Zuccheri] || qta[Grassi] || v.slngQta || qta[AltriSolidi])
        v.seccoQta = orZero(qta[Zuccheri]) + orZero(qta[Grassi]) + orZero(v.slngQta) + orZero(qta[AltriSolidi]);
    if (qtaPf.isZero())
        return v;
    v.prezzoKg = mulDiv(orZero(prezzoTot), db::Decimal(1000), qtaPf);
    // The three products summed exactly (ten-thousandths squared), then the nearest integer.
    const i128 kcal = i128((orZero(qta[Zuccheri]) + orZero(qta[Lattosio])).raw()) * fattori.carboidrati.raw() +
                      i128(orZero(qta[Grassi]).raw()) * fattori.grassi.raw() +
                      i128((orZero(qta[Proteine]) + orZero(qta[AltriSolidi])).raw()) * fattori.proteine.raw();
    v.calorie = qint64(divHalfEven(kcal, i128(Scale) * Scale));
    v.calorieEtto = qint64(divHalfEven(i128(*v.calorie) * 100 * Scale, qtaPf.raw()));
    return v;
}

// --- certification -----------------------------------------------------------------------------------

QStringList CertificazioneSQL()
{
    // Quantities have 3 places: the numerators are brought to 3 places too, so that the database's
    // decimal quotient has 6.
    return {
        QStringLiteral("SELECT 100 * SUM (IIF (a.categoria = '01', s.quantita, 0)) / NULLIF (SUM (s.quantita), 0) latte_derivati,"),
        QStringLiteral("       100 * SUM (IIF (UPPER (a.nome) LIKE '%TUORLO%', s.quantita, 0)) / NULLIF (SUM (s.quantita), 0) tuorlo,"),
        QStringLiteral("       CAST (SUM ((COALESCE (a.proteine, 0) + COALESCE (a.lattosio, 0)) * s.quantita) AS NUMERIC(18,3))"
                       " / NULLIF (SUM (s.quantita), 0) slng,"),
        QStringLiteral("       CAST (SUM (IIF (a.categoria = '01', COALESCE (a.grassi, 0), 0) * s.quantita) AS NUMERIC(18,3))"
                       " / NULLIF (SUM (s.quantita), 0) grassi_latte,"),
        QStringLiteral("       100 * SUM (IIF (a.categoria IN ('10', '11', '12', '13', '14'), s.quantita, 0))"
                       " / NULLIF (SUM (s.quantita), 0) frutta"),
        QStringLiteral("  FROM sottoarticoli s JOIN articoli a ON a.id = s.art_id_ingr"),
        QStringLiteral(" WHERE s.art_id_base = :ID AND s.no_peso = 0"),
    };
}

ValoriCertificazione LeggiCertificazione(db::Transaction &tr, qint64 ricetta)
{
    db::Statement st(tr, CertificazioneSQL().join(QLatin1Char('\n')));
    st.setParam(QStringLiteral("ID"), ricetta);
    auto rs = st.open();
    ValoriCertificazione v;
    if (rs->next())
        for (int i = 0; i < NumCertificazioni; ++i)
            v[i] = decimalOf(rs->value(i));
    rs->close();
    return v;
}

// --- colours -------------------------------------------------------------------------------------------

std::optional<QColor> ColoreBilanciamento(const Valore &valore, const Valore &minimo, const Valore &massimo)
{
    if (!minimo || (minimo->isZero() && orZero(massimo).isZero()))
        return std::nullopt;
    const db::Decimal v = orZero(valore);
    if (v > orZero(massimo) || v < *minimo)
        return RossoChiaro;
    return Verde;
}

std::optional<QColor> ColoreCertificazione(const Valore &valore, const Valore &parametro)
{
    if (!valore || !parametro || parametro->isZero())
        return std::nullopt;
    if (*parametro > *valore)
        return Rosso;
    return Verde;
}

ColoriRiga ColoreRiga(bool conComponente, const Valore &quantita, bool extra, const Valore &prezzo)
{
    ColoriRiga c;
    if (!conComponente || !quantita)
        return c;
    if (!prezzo || prezzo->isZero())
        c.testo = Rosso;
    if (extra)
        c.sfondo = Giallo;
    return c;
}

Valore SommaSlng(bool rigaPresente, const Valore &proteine, const Valore &lattosio)
{
    if (!rigaPresente)
        return std::nullopt;
    return orZero(proteine) + orZero(lattosio);
}

} // namespace ricette
