#include "stock/MovimentiSQL.h"

namespace movimenti {

QStringList TotSQL()
{
    return {
        QStringLiteral("SELECT d.data, d.genere,"),
        QStringLiteral("       CAST (CASE d.genere WHEN 'C' THEN 'Carico' WHEN 'P' THEN 'Produzione' ELSE 'Altri usi' END AS VARCHAR(10)) genere_desc,"),
        QStringLiteral("       d.id, r.id id_riga, m.art_id,"),
        QStringLiteral("       CAST (CASE WHEN r.id IS NULL OR d.genere = 'P' THEN d.qta_pf ||' Kg. '|| a2.nome"),
        QStringLiteral("                  WHEN d.genere = 'C' THEN t.desc_it ||' - '|| IIF (d.numero IS NULL, '', d.numero) ||' - '|| a1.ragione"),
        QStringLiteral("                  ELSE u.desc_it END AS VARCHAR(100)) riferimento,"),
        QStringLiteral("       IIF (r.id IS NULL, d.qta_pf, IIF (d.genere = 'C', r.quantita, NULL)) carico,"),
        QStringLiteral("       IIF (r.id IS NULL OR d.genere = 'C', NULL, r.quantita) scarico,"),
        QStringLiteral("       m.saldo_id, a.nome art_id_desc, m.saldo"),
        QStringLiteral("  FROM (SELECT m.*"),
        QStringLiteral("          FROM (SELECT m.doc_id, m.riga_id, m.art_id, m.saldo_id,"),
        QStringLiteral("                       SUM (m.effetto) OVER (PARTITION BY m.art_id ORDER BY m.saldo_id) saldo"),
        QStringLiteral("                  FROM (SELECT r.doc_id, r.id riga_id, r.art_id, r.saldo_id,"),
        QStringLiteral("                               IIF (d.genere = 'C', 1, -1) * COALESCE (r.quantita, 0) effetto"),
        QStringLiteral("                          FROM documenti d JOIN righe r ON r.doc_id = d.id"),
        QStringLiteral("                         WHERE d.data IS NOT NULL"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                        UNION ALL"),
        QStringLiteral("                        SELECT d.id, NULL, d.art_id_base, CAST (d.data AS VARCHAR(10)), 0"),
        QStringLiteral("                          FROM documenti d"),
        QStringLiteral("                         WHERE d.genere = 'P'"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                        UNION ALL"),
        QStringLiteral("                        SELECT NULL, NULL, a.id, '', (SELECT g.saldo FROM \"GetSaldo\" (a.id,"),
        QStringLiteral("                               (SELECT MIN (d.data) FROM documenti d"),
        QStringLiteral("                                 WHERE d.data IS NOT NULL"),
        QStringLiteral("   AND d.data = d.data"),
        QStringLiteral("                               )) g)"),
        QStringLiteral("                          FROM articoli a) m) m"),
        QStringLiteral("         WHERE m.doc_id IS NOT NULL"),
        NegativiLine(true),
        QStringLiteral("       ) m"),
        QStringLiteral("       JOIN documenti d ON d.id = m.doc_id"),
        QStringLiteral("       LEFT JOIN righe r ON r.id = m.riga_id"),
        QStringLiteral("       JOIN articoli a ON a.id = m.art_id"),
        QStringLiteral("       LEFT JOIN domini t ON (t.dominio = 'TIPI_DOC' AND t.valore = IIF (d.genere = 'C', d.tipo, NULL))"),
        QStringLiteral("       LEFT JOIN anagrafica a1 ON (a1.id = IIF (d.genere = 'C', d.anagr_id, NULL))"),
        QStringLiteral("       LEFT JOIN articoli a2 ON (a2.id = d.art_id_base)"),
        QStringLiteral("       LEFT JOIN domini u ON (u.dominio = 'ALTRI_USI' AND u.valore = r.tipo_uso)"),
        QStringLiteral(" WHERE d.genere IN ('C', 'P', 'S')"),
        QStringLiteral("   AND (d.genere <> 'P' OR a2.id IS NOT NULL)"),
        AcquaLine(false),
        QStringLiteral("--   AND a.categoria IN (SELECT c.categoria FROM categorie c WHERE c.tipo = 'I')"),
        QStringLiteral(" ORDER BY m.saldo_id"),
    };
}

QString AcquaLine(bool mostraAcqua)
{
    return mostraAcqua ? QStringLiteral("   AND a.categoria = a.categoria") : QStringLiteral("   AND a.categoria <> '00'");
}

QString NegativiLine(bool on)
{
    return on ? QStringLiteral("           AND m.saldo < 0") : QString();
}

} // namespace movimenti
