#include "stock/MovimentiSQL.h"

namespace movimenti {

QStringList TotSQL()
{
    return {
        QStringLiteral("SELECT r.*, a.nome art_id_desc, s.saldo"),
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

QString AcquaLine(bool mostraAcqua)
{
    return mostraAcqua ? QStringLiteral("   AND a.categoria = a.categoria") : QStringLiteral("   AND a.categoria <> '00'");
}

QString NegativiLine(bool on)
{
    return on ? QStringLiteral("           AND s.saldo < 0") : QString();
}

} // namespace movimenti
