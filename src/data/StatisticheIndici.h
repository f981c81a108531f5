#pragma once
// Fresh selectivity figures for the indexes of the program's tables. Firebird computes them only
// when an index is created, which for a workshop's database is when it was empty: with those
// figures the optimizer reads every movement row to list one year of movements instead of going
// from the dated documents to their rows. Refreshing them costs one pass over each index (a few
// hundred milliseconds on ten years of movements).
namespace db {
class Attachment;
}

// Recomputes the statistics of every active index of the database's own tables, in a transaction
// of its own. It is only an aid to the optimizer: a failure (a user without the right to do it,
// an index being changed by another desktop) leaves the old figures and is not reported.
void AggiornaStatisticheIndici(db::Attachment &att);
