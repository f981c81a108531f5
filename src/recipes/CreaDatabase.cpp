#include "recipes/CreaDatabase.h"

#include "data/CreateDatabase.h"
#include "data/Esplosione.h"
#include "recipes/CalcoliRicetta.h"

#include <QDate>
#include <QHash>
#include <map>

namespace {

// The demonstration's recipes come with their rows only: their stored values (batch weight,
// composition, cost per kilogram) are computed by the program's own recipe arithmetic, as the
// recipe window would store them. A recipe made of other recipes reads their stored values, so
// the recipes are taken in key order and the demonstration's use only ingredients.
void ricalcolaRicette(db::Transaction &tr)
{
    QList<qint64> ids;
    {
        db::Statement st(tr, QStringLiteral("SELECT a.id FROM articoli a JOIN categorie c ON c.categoria = a.categoria"
                                            " WHERE c.tipo = 'R' ORDER BY a.id"));
        auto rs = st.open();
        while (rs->next())
            ids << rs->value(0).toLongLong();
        rs->close();
    }
    for (qint64 id : ids)
        ricette::RicalcolaRicettaSalvata(tr, id);
}

// Stock movements of the demonstration by date: the loads, the other uses, and the runs written so
// far. Every ingredient is kept in stock except water, which comes from the tap.
class Scorte {
public:
    explicit Scorte(db::Transaction &tr)
    {
        db::Statement st(tr, QStringLiteral("SELECT d.genere, d.data, r.art_id, r.quantita FROM righe r "
                                            "JOIN documenti d ON d.id = r.doc_id"));
        auto rs = st.open();
        while (rs->next()) {
            const qint64 art = rs->value(2).toLongLong();
            const db::Decimal q = rs->value(3).value<db::Decimal>();
            const bool load = rs->value(0).toString() == QLatin1String("C");
            moves_[art][rs->value(1).toDate()] += load ? q : -q;
        }
        rs->close();
        db::Statement water(tr, QStringLiteral("SELECT id FROM articoli WHERE categoria = '00'"));
        auto ws = water.open();
        while (ws->next())
            notKept_.insert(ws->value(0).toLongLong(), true);
        ws->close();
    }
    // What taking these rows on day would leave missing, by ingredient: the most the stock of a kept
    // ingredient would fall below zero, on that day or after.
    QHash<qint64, db::Decimal> mancanze(const QList<movimenti::RigaEsplosa> &rows, const QDate &day) const
    {
        QHash<qint64, db::Decimal> need, missing;
        for (const movimenti::RigaEsplosa &r : rows)
            need[r.ingredient] += movimenti::QuantitaMossa(r.use, r.waste);
        for (auto it = need.cbegin(); it != need.cend(); ++it) {
            if (notKept_.contains(it.key()))
                continue;
            db::Decimal stock, worst;
            const auto moves = moves_.value(it.key());
            for (auto m = moves.cbegin(); m != moves.cend(); ++m) {
                stock += m->second;
                if (m->first >= day && it.value() - stock > worst)
                    worst = it.value() - stock;
            }
            if (it.value() - stock > worst)
                worst = it.value() - stock;
            if (worst > db::Decimal())
                missing.insert(it.key(), worst);
        }
        return missing;
    }
    void carica(qint64 article, db::Decimal quantity, const QDate &day) { moves_[article][day] += quantity; }
    void prendi(const QList<movimenti::RigaEsplosa> &rows, const QDate &day)
    {
        for (const movimenti::RigaEsplosa &r : rows)
            moves_[r.ingredient][day] -= movimenti::QuantitaMossa(r.use, r.waste);
    }

private:
    QHash<qint64, std::map<QDate, db::Decimal>> moves_;
    QHash<qint64, bool> notKept_;   // water comes from the tap
};

// The demonstration's season: on the working days of the last eight weeks, one or two runs of
// the demonstration recipes, written by the program's own explosion arithmetic, with a delivery on
// the morning of a run for whatever its ingredients would lack, so that the stock of every
// ingredient a workshop keeps stays positive. Recipes come in turn; the litres vary.
void scriviProduzioni(db::Transaction &tr)
{
    QList<qint64> recipes;
    QHash<qint64, qint64> finalWeight;
    {
        db::Statement st(tr, QStringLiteral("SELECT a.id, a.qta_pf FROM articoli a JOIN categorie c ON c.categoria = a.categoria"
                                            " WHERE c.tipo = 'R' AND EXISTS (SELECT 1 FROM sottoarticoli s WHERE s.art_id_base = a.id)"
                                            " ORDER BY a.id"));
        auto rs = st.open();
        while (rs->next()) {
            recipes << rs->value(0).toLongLong();
            finalWeight.insert(rs->value(0).toLongLong(), rs->value(1).toLongLong());
        }
        rs->close();
    }
    if (recipes.isEmpty())
        return;
    qint64 docId = db::selectValue(tr, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM documenti")).toLongLong();
    qint64 rowId = db::selectValue(tr, QStringLiteral("SELECT COALESCE(MAX(id), 0) FROM righe")).toLongLong();
    Scorte stock(tr);
    // Who delivers each ingredient (its last load), and the first state its state category allows.
    QHash<qint64, qint64> supplierOf;
    QHash<qint64, QVariant> stateOf;
    {
        db::Statement st(tr, QStringLiteral("SELECT r.art_id, d.anagr_id FROM righe r JOIN documenti d ON d.id = r.doc_id "
                                            "WHERE d.genere = 'C' ORDER BY d.data, d.id"));
        auto rs = st.open();
        while (rs->next())
            supplierOf.insert(rs->value(0).toLongLong(), rs->value(1).toLongLong());
        rs->close();
        db::Statement states(tr, QStringLiteral("SELECT a.id, MIN(s.stato) FROM articoli a JOIN stati_cat s "
                                                "ON s.categoria = a.cat_stato GROUP BY a.id"));
        auto ss = states.open();
        while (ss->next())
            stateOf.insert(ss->value(0).toLongLong(), ss->value(1));
        ss->close();
    }
    const QDate today = QDate::currentDate();
    int turn = 0;
    for (QDate day = today.addDays(-56); day < today; day = day.addDays(1)) {
        if (day.dayOfWeek() == Qt::Sunday || day.dayOfWeek() == Qt::Monday)
            continue;   // the shop's days off
        const int runs = day.dayOfWeek() == Qt::Saturday ? 2 : 1;
        for (int n = 0; n < runs; ++n, ++turn) {
            const qint64 recipe = recipes[turn % recipes.size()];
            const QList<movimenti::Componente> components = movimenti::ComponentiRicetta(tr, recipe);
            // 4 to 10 litres. What the stock lacks arrives that morning, in packs of five times the
            // need, from the supplier that delivered it last.
            const db::Decimal litres(4 + (turn * 3) % 7);
            const QList<movimenti::RigaEsplosa> rows = movimenti::RigheEsplosione(components, litres);
            const QHash<qint64, db::Decimal> missing = stock.mancanze(rows, day);
            QHash<qint64, QList<qint64>> bySupplier;
            for (auto it = missing.cbegin(); it != missing.cend(); ++it)
                bySupplier[supplierOf.value(it.key(), 1)] << it.key();
            for (auto it = bySupplier.cbegin(); it != bySupplier.cend(); ++it) {
                ++docId;
                db::exec(tr, QStringLiteral("INSERT INTO documenti (id, genere, data, anno, numero, tipo, anagr_id) "
                                            "VALUES (?, 'C', ?, ?, ?, 'DDT', ?)"),
                         {docId, day, day.year(), QStringLiteral("D-%1").arg(docId), it.key()});
                for (qint64 article : it.value()) {
                    const db::Decimal pack((int(missing.value(article).toScaled(0)) + 1) * 5);
                    db::exec(tr, QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto, stato) "
                                                "VALUES (?, ?, ?, ?, ?, 0, ?)"),
                             {++rowId, docId, article, QVariant::fromValue(pack), QVariant::fromValue(pack),
                              stateOf.value(article)});
                    stock.carica(article, pack, day);
                }
            }
            ++docId;
            const db::Decimal weight = litres * db::Decimal(int(finalWeight.value(recipe))) / db::Decimal(1000);
            db::exec(tr, QStringLiteral("INSERT INTO documenti (id, genere, data, anno, art_id_base, quantita, qta_pf) "
                                        "VALUES (?, 'P', ?, ?, ?, ?, ?)"),
                     {docId, day, day.year(), recipe, QVariant::fromValue(litres), QVariant::fromValue(weight)});
            for (const movimenti::RigaEsplosa &r : rows) {
                const db::Decimal use = r.use.round(2), waste = r.waste.round(2);
                db::exec(tr, QStringLiteral("INSERT INTO righe (id, doc_id, art_id, quantita, qta_uso, qta_scarto) "
                                            "VALUES (?, ?, ?, ?, ?, ?)"),
                         {++rowId, docId, r.ingredient, QVariant::fromValue(use + waste), QVariant::fromValue(use),
                          QVariant::fromValue(waste)});
            }
            stock.prendi(rows, day);
        }
    }
    db::exec(tr, QStringLiteral("UPDATE keygen SET documenti = ?, righe = ?"), {docId, rowId});
}

} // namespace

namespace ricette {

void CreaDatabase(const QString &file, const QString &sqlDir, bool demo)
{
    CreateDatabaseOptions opts;
    opts.demo = demo;
    if (demo)
        opts.afterScripts = [](db::Transaction &tr) {
            ricalcolaRicette(tr);
            scriviProduzioni(tr);
        };
    createBrivolaDatabase(file, sqlDir, opts);
}

} // namespace ricette
