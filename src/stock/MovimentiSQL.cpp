/*
 * Builds the Firebird statement of the stock movement list as a list of text lines, and gives that
 * list a running stock column. Rows come from four branches (loads 'C', production output and
 * consumption 'P', other uses 'S') joined with articles and a subquery s. TotSQL(true) computes
 * the stock in SQL and keeps only the rows where it is negative. TotSQLTutti rewrites s to give
 * each article's opening stock and leaves the running stock to SaldiTot. Lines are addressed by
 * index (LinePeriodo, LineNegativi), so each line keeps its place and a dropped line becomes an
 * empty string.
 */
#include "stock/MovimentiSQL.h"

#include "db/DataSet.h"
#include "db/Firebird.h"

#include <QHash>
#include <array>
#include <memory>
#include <vector>

namespace movimenti {

QStringList TotSQL(bool negativi)
{
    // The full list is built from the negative-only one (TotSQLTutti calls TotSQL(true)), so the
    // two functions never recurse.
    if (!negativi)
        return TotSQLTutti();
    // Index 0 is the select list, 1–33 the four branches, 34–55 the subquery s, and 56–60 the
    // join, filters and order. In s, each article's stock is a SUM over saldo_id of +quantity for
    // loads and −quantity otherwise. It starts from a row with an empty saldo_id, which sorts
    // first and holds GetSaldo at the earliest dated document; production heads add 0, and rows
    // with a null doc_id drop out after the sum.
    return {
        QStringLiteral("SELECT r.*, a.nome art_id_desc, CAST (NULL AS NUMERIC(18,2)) saldo_apertura, s.saldo saldo_lista"),
        QStringLiteral("  FROM (SELECT d.data, d.genere, CAST ('Carico' AS VARCHAR(10)) genere_desc, d.id, r.id id_riga, r.art_id,"),
        QStringLiteral("               CAST (SUBSTRING (t.desc_it ||' - '|| IIF (d.numero IS NULL, '', d.numero) ||' - '|| a1.ragione FROM 1 FOR 100) AS VARCHAR(100)) riferimento,"),
        QStringLiteral("               r.quantita carico, NULL scarico, saldo_id"),
        QStringLiteral("          FROM documenti d LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = d.tipo)"),
        QStringLiteral("               LEFT JOIN anagrafica a1 ON (a1.id = d.anagr_id), righe r"),
        QStringLiteral("         WHERE r.doc_id = d.id"),
        QStringLiteral("           AND d.genere = 'C'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, NULL id_riga, d.art_id_base art_id,"),
        QStringLiteral("               CAST (SUBSTRING (d.qta_pf ||' Kg. '|| a2.nome FROM 1 FOR 100) AS VARCHAR(100)),"),
        QStringLiteral("               d.qta_pf carico, NULL scarico, CAST (d.data AS VARCHAR(10)) saldo_id"),
        QStringLiteral("          FROM documenti d, articoli a2"),
        QStringLiteral("         WHERE d.genere = 'P'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("           AND a2.id = d.art_id_base"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT d.data, d.genere, 'Produzione' genere_desc, d.id, r.id id_riga, r.art_id,"),
        QStringLiteral("               CAST (SUBSTRING (d.qta_pf ||' Kg. '|| a2.nome FROM 1 FOR 100) AS VARCHAR(100)),"),
        QStringLiteral("               NULL carico, r.quantita scarico, saldo_id"),
        QStringLiteral("          FROM documenti d, righe r, articoli a2"),
        QStringLiteral("         WHERE d.genere = 'P'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("           AND r.doc_id = d.id"),
        QStringLiteral("           AND a2.id = d.art_id_base"),
        QStringLiteral("        UNION ALL"),
        QStringLiteral("        SELECT d.data, d.genere, 'Altri usi' genere_desc, d.id, r.id id_riga, r.art_id,"),
        QStringLiteral("              CAST (t.desc_it AS VARCHAR(100)) riferimento,"),
        QStringLiteral("               NULL carico, r.quantita scarico, saldo_id"),
        QStringLiteral("          FROM documenti d JOIN righe r ON r.doc_id = d.id LEFT JOIN domini t ON (t.dominio = 'ALTRI_USI' AND t.valore = r.tipo_uso)"),
        QStringLiteral("         WHERE d.genere = 'S'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("           AND r.doc_id = d.id) r, articoli a,"),
        QStringLiteral("       (SELECT s.doc_id, s.saldo_id, s.saldo"),
        QStringLiteral("          FROM (SELECT s.doc_id, s.saldo_id,"),
        QStringLiteral("                       SUM (s.effetto) OVER (PARTITION BY s.art_id ORDER BY s.saldo_id) saldo"),
        QStringLiteral("                  FROM (SELECT r.doc_id, r.art_id, r.saldo_id, IIF (d.genere = 'C', 1, -1) * COALESCE (r.quantita, 0) effetto"),
        QStringLiteral("                          FROM documenti d JOIN righe r ON r.doc_id = d.id"),
        QStringLiteral("                         WHERE d.data IS NOT NULL"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                        UNION ALL"),
        QStringLiteral("                        SELECT d.id, d.art_id_base, CAST (d.data AS VARCHAR(10)), 0"),
        QStringLiteral("                          FROM documenti d"),
        QStringLiteral("                         WHERE d.genere = 'P'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                        UNION ALL"),
        QStringLiteral("                        SELECT NULL, a.id, '', (SELECT g.saldo FROM \"GetSaldo\" (a.id,"),
        QStringLiteral("                                                 (SELECT MIN (d.data) FROM documenti d"),
        QStringLiteral("                                                   WHERE d.data IS NOT NULL"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                                                 )) g)"),
        QStringLiteral("                          FROM articoli a) s) s"),
        QStringLiteral("         WHERE s.doc_id IS NOT NULL"),
        NegativiLine(true),
        QStringLiteral("       ) s"),
        QStringLiteral(" WHERE a.id = r.art_id"),
        QStringLiteral("   AND s.doc_id = r.id AND s.saldo_id = r.saldo_id"),
        AcquaLine(false),
        QStringLiteral("--   AND a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')"),
        QStringLiteral(" ORDER BY r.saldo_id"),
    };
}

// Turns the negative-only statement into the full list, whose running stock SaldiTot computes from
// each article's opening stock.
QStringList TotSQLTutti()
{
    // The same rows, beside each the stock of its article before the period: the list counts on
    // from there (SaldiTot). The period's lines keep their places, the unused ones inside the
    // first date's condition, where a repeated condition changes nothing.
    QStringList l = TotSQL(true);
    // Here saldo_lista is null and the opening stock comes from s, which tells SaldiTot to compute
    // SALDO itself.
    l[0] = QStringLiteral("SELECT r.*, a.nome art_id_desc, s.saldo_apertura, CAST (NULL AS NUMERIC(18,2)) saldo_lista");
    for (int i = 34; i <= 55; ++i)
        l[i].clear();
    // s becomes one row per article: its id and GetSaldo's stock at the earliest dated document.
    l[34] = QStringLiteral("       (SELECT a.id art_id, (SELECT g.saldo FROM \"GetSaldo\" (a.id,");
    l[35] = QStringLiteral("                                 (SELECT MIN (d.data) FROM documenti d");
    l[36] = QStringLiteral("                                   WHERE d.data IS NOT NULL");
    // The three period lines that fell inside the old s are put back inside the MIN (d.data)
    // condition, so any text later placed at those indexes lands there.
    for (int line : {LinePeriodo[4], LinePeriodo[5], LinePeriodo[6]})
        l[line] = QStringLiteral("   AND d.data = d.data");
    l[51] = QStringLiteral("                                 )) g) saldo_apertura");
    l[52] = QStringLiteral("          FROM articoli a");
    // The empty line is what SaldiTot's BeforeOpen reads as the sign that it must compute the
    // stock itself.
    l[LineNegativi] = NegativiLine(false);
    l[55] = QStringLiteral("       ) s");
    // Joined by article instead of by document and saldo_id, so every row gets its article's
    // opening stock.
    l[57] = QStringLiteral("   AND s.art_id = r.art_id");
    return l;
}

QString AcquaLine(bool mostraAcqua)
{
    // True gives a condition that any non-null category passes; false drops category '00'.
    return mostraAcqua ? QStringLiteral("   AND a.categoria = a.categoria") : QStringLiteral("   AND a.categoria <> '00'");
}

QString NegativiLine(bool on)
{
    // Off gives an empty string, which keeps the line's place and is exactly what BeforeOpen
    // tests.
    return on ? QStringLiteral("           AND s.saldo < 0") : QString();
}

void SaldiTot(db::DataSet &ds)
{
    struct Stato {
        // Rows of the period that the list leaves out (a run whose recipe is missing), by article
        // in stock order with their effect: they count for the stock all the same.
        QHash<qint64, QList<QPair<QString, db::Decimal>>> nascoste;
        QHash<qint64, int> prossima;          // the next left-out row of each article to count
        QHash<qint64, db::Decimal> corrente;  // each article's stock after its last record
        std::vector<db::Decimal> saldi;       // the stock after each record computed so far
        std::array<int, 7> campi{};           // ART_ID, SALDO_ID, ID_RIGA, CARICO, SCARICO, SALDO_APERTURA, SALDO_LISTA
        db::Field *saldo = nullptr;
    };
    // Shared by both handlers through the shared_ptr, so it lives as long as the dataset keeps
    // either of them.
    auto stato = std::make_shared<Stato>();
    ds.declareField(QStringLiteral("SALDO_APERTURA"), db::FieldType::Decimal);
    ds.declareField(QStringLiteral("SALDO_LISTA"), db::FieldType::Decimal);
    db::Field &saldo = ds.addCalculatedField(QStringLiteral("SALDO"), db::FieldType::Decimal);
    saldo.scale = 2;
    saldo.displayFormat = QStringLiteral("#,##0.00");

    // Runs before each open: it resets the hidden rows, the saved figures and the cached field
    // pointer, so indexes are looked up again.
    ds.BeforeOpen = [stato](db::DataSet &d) {
        stato->nascoste.clear();
        stato->saldi.clear();
        stato->saldo = nullptr;
        if (!d.SelectSQL.value(LineNegativi).isEmpty())
            return;   // "Giacenza < 0": the statement gives the stock
        // Selects the period's rows that none of the four branches shows: no genere or an unknown
        // one, or production whose base article is missing. Loads are excluded, so every effect is
        // minus its quantity (5 gives −5). The period comes from the dataset's own LinePeriodo[0],
        // and the order by article, then saldo_id, is the order OnCalcFields consumes.
        const QString sql = QStringLiteral("SELECT r.art_id, r.saldo_id, IIF (d.genere = 'C', 1, -1) * COALESCE (r.quantita, 0)\n"
                                           "  FROM documenti d JOIN righe r ON r.doc_id = d.id\n"
                                           " WHERE d.data IS NOT NULL\n") +
                            d.SelectSQL.value(LinePeriodo[0]) +
                            QStringLiteral("\n   AND (d.genere IS NULL OR d.genere NOT IN ('C', 'P', 'S')\n"
                                           "        OR (d.genere = 'P' AND NOT EXISTS (SELECT 1 FROM articoli a2 WHERE a2.id = d.art_id_base)))\n"
                                           " ORDER BY r.art_id, r.saldo_id");
        db::Statement st(d.transaction(), sql);
        auto rs = st.open();
        while (rs->next()) {
            const QVariant q = rs->value(2);
            stato->nascoste[rs->value(0).toLongLong()].append(
                {rs->value(1).toString(), q.isNull() ? db::Decimal() : q.value<db::Decimal>()});
        }
    };
    ds.OnCalcFields = [stato](db::DataSet &d) {
        // The first call after opening caches the seven field indexes and the SALDO field.
        if (!stato->saldo) {
            int i = 0;
            for (const char *name : {"ART_ID", "SALDO_ID", "ID_RIGA", "CARICO", "SCARICO", "SALDO_APERTURA", "SALDO_LISTA"})
                stato->campi[size_t(i++)] = d.fieldByName(QString::fromLatin1(name)).index();
            stato->saldo = &d.fieldByName(QStringLiteral("SALDO"));
        }
        const int record = d.recNo();
        const auto valore = [&](int campo) { return d.valueAt(record, stato->campi[size_t(campo)]); };
        const QVariant lista = valore(6);
        // A set SALDO_LISTA (the negative-only variant) or no current record is copied to SALDO as
        // it is.
        if (!lista.isNull() || record < 0) {
            stato->saldo->setValue(lista);
            return;
        }
        // Computed again on its own (not in reading order): the figure it had.
        if (record != 0 && record != int(stato->saldi.size())) {
            if (record < int(stato->saldi.size()))
                stato->saldo->setValue(QVariant::fromValue(stato->saldi[size_t(record)]));
            return;
        }
        // Record 0 starts a new pass, dropping all per-article progress.
        if (record == 0) {
            stato->saldi.clear();
            stato->corrente.clear();
            stato->prossima.clear();
        }
        const qint64 art = valore(0).toLongLong();
        const QString chiave = valore(1).toString();
        const auto dec = [](const QVariant &v) { return v.isNull() ? db::Decimal() : v.value<db::Decimal>(); };
        // An article's first row starts from its SALDO_APERTURA; a null one becomes the default
        // Decimal.
        auto it = stato->corrente.find(art);
        if (it == stato->corrente.end())
            it = stato->corrente.insert(art, dec(valore(5)));
        // Left-out rows of the article before this movement.
        const auto nascoste = stato->nascoste.constFind(art);
        // Left-out rows whose saldo_id sorts before this row's, compared as strings, are added
        // first, and each only once thanks to prossima. Example: opening 10, left-out "A1" −2 and
        // "C5" −1, current "B3" loading 4. Adding −2 gives 8, then +4 gives 12, and "C5" waits for
        // a later row.
        if (nascoste != stato->nascoste.cend()) {
            int &n = stato->prossima[art];
            while (n < nascoste->size() && nascoste->at(n).first < chiave)
                *it += nascoste->at(n++).second;
        }
        // A run's head (no row) adds nothing; a load adds, any other row takes away.
        if (!valore(2).isNull())
            *it += valore(3).isNull() ? db::Decimal() - dec(valore(4)) : dec(valore(3));
        // saldi[i] keeps record i's stock, so an out-of-order recalculation can reuse it.
        stato->saldi.push_back(*it);
        stato->saldo->setValue(QVariant::fromValue(*it));
    };
}

} // namespace movimenti
