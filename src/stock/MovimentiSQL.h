#pragma once
// The all-movements list of the operations summary (qTot): every load, production run (as a load
// of its finished product and as the unloads of its ingredients) and other use of a period, with
// the article's running stock after each movement. Held as a list of lines; the window replaces
// the numbered lines below.
#include <QStringList>

namespace movimenti {

// Lines replaced by the period ("   AND d.data = d.data" is the placeholder), by "Mostra acqua"
// and by "Giacenza < 0".
constexpr int LinePeriodo[4] = {8, 15, 23, 32};
constexpr int LineAcqua = 35;
constexpr int LineNegativi = 37;

// The statement with the placeholder period, water left out and the negative-stock filter on.
//
// Its four branches are joined with UNION ALL and the other-use branch joins its rows to the
// documents explicitly. The branches never share a row (each keeps one kind of document, and
// within a branch the row or document key tells rows apart), so this returns exactly the rows a
// plain UNION would, without sorting the whole period to look for duplicates; and with a comma
// join behind a LEFT JOIN the engine read every row of righe for the other uses of a period.
// On ten years of movements the year's list takes a third of the time.
QStringList TotSQL();

QString AcquaLine(bool mostraAcqua);
QString NegativiLine(bool on);

} // namespace movimenti
