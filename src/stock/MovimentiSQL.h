#pragma once
// The all-movements list of the operations summary (qTot): every load, production run (as a load
// of its finished product and as the unloads of its ingredients) and other use of a period, with
// the article's running stock after each movement. Held as a list of lines; the window replaces
// the numbered lines below.
#include <QStringList>

namespace movimenti {

// Lines replaced by the period ("   AND d.data = d.data" is the placeholder), by "Mostra acqua"
// and by "Giacenza < 0".
constexpr int LinePeriodo[3] = {16, 21, 26};
constexpr int LineAcqua = 41;
constexpr int LineNegativi = 30;

// The statement with the placeholder period, water left out and the negative-stock filter on.
//
// The running stock is computed in the same read as the rows, not by one "GetSaldo" call per
// listed row: a running sum per article (SUM () OVER (PARTITION BY art_id ORDER BY saldo_id)) of
// the effects of every row of the period's documents, started from the article's stock before the
// period. That opening figure is "GetSaldo" at the first date of the period, once per article: an
// article has no rows between that date and its own first row of the period, since they would be
// rows of the period. Production heads (the load of the finished product, keyed by the bare date)
// add nothing, as for "GetSaldo"; rows that are not listed (a run without its recipe) still count.
//
// The window reads only keys and effects (Firebird copies every column of every row through its
// sort buffers, so a narrow window is several times cheaper than one over the listed columns);
// "Giacenza < 0" filters its result, and only the rows kept read their document, row, article and
// the descriptions of their reference by key.
QStringList TotSQL();

QString AcquaLine(bool mostraAcqua);
QString NegativiLine(bool on);

} // namespace movimenti
