#pragma once
// The database keeps, beside the movement rows, per-article figures that save reading the whole
// history (totals, months, running balances). A change of a row only leaves a mark; the marks are
// folded into the figures when the transaction that made them is saved. A save that met another
// desktop folding the same article leaves its marks for later, and until then every reader
// computes that article's recent figures from its rows: right, only slower. The program folds
// what was left at every start.
namespace db {
class Attachment;
}

// Folds every mark left by earlier saves, in a transaction of its own. A failure (another desktop
// folding at the same moment) leaves the marks for the next save and is not reported.
void ConsolidaSaldi(db::Attachment &att);
