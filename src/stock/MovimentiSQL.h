#pragma once
// The all-movements list of the operations summary (qTot): every load, production run (as a load
// of its finished product and as the unloads of its ingredients) and other use of a period, with
// the article's running stock after each movement. Held as a list of lines; the window replaces
// the numbered lines below.
#include <QStringList>

namespace db {
class DataSet;
}

namespace movimenti {

// Lines replaced by the period ("   AND d.data = d.data" is the placeholder), by "Mostra acqua"
// and by "Giacenza < 0" (the window rebuilds the statement with TotSQL when that changes: the two
// forms differ in more than that line).
constexpr int LinePeriodo[7] = {8, 15, 23, 32, 40, 45, 50};
constexpr int LineAcqua = 58;
constexpr int LineNegativi = 54;

// The statement with the placeholder period, water left out, with "Giacenza < 0" (negativi) or
// without it.
//
// The listed rows come from four branches joined with UNION ALL (they never share a row: each
// keeps one kind of document, and within a branch the row or document key tells rows apart), the
// descriptions of the reference looked up once per document. With "Giacenza < 0" the running
// stock is not one "GetSaldo" call per listed row but a running sum per article (SUM () OVER (PARTITION BY art_id
// ORDER BY saldo_id)) of the effects of every row of the period's documents, started from the
// article's stock before the period: "GetSaldo" at the period's first date, once per article (an
// article has no rows between that date and its own first row of the period: they would be rows
// of the period). Production heads (the load of the finished product, keyed by the bare date) add
// nothing, as for "GetSaldo"; rows that are not listed (a run without its recipe) still count.
//
// The sum reads only keys and effects: Firebird copies every column of every row through the
// sort buffers of a window, so over the listed columns it would cost more than the calls it
// replaces. It is joined to the listed rows by document and key (a hash join), after
// "Giacenza < 0" has kept the negative figures only.
//
// A reference longer than its 100 characters (a long supplier or recipe name) is cut there instead
// of failing the whole list.
QStringList TotSQL(bool negativi = true);
// Without "Giacenza < 0" (every movement of the period) the statement gives, beside each row, the
// stock of its article before the period (SALDO_APERTURA) and the list counts the running stock on
// as it reads the rows (SaldiTot), which costs nothing beside the rows; with it the statement
// computes the figure (SALDO_LISTA), since only some rows are listed. The line numbers hold for both.
QStringList TotSQLTutti();
// Prepares the list's dataset: the calculated SALDO, the running stock after each movement, from
// SALDO_LISTA or, without it, from SALDO_APERTURA and the rows read so far of the same article
// (and the period's rows the list leaves out, read before the list).
void SaldiTot(db::DataSet &ds);

QString AcquaLine(bool mostraAcqua);
QString NegativiLine(bool on);

} // namespace movimenti
