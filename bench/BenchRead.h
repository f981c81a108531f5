#pragma once
// What the stock benchmarks share: reading every row and column of a statement as a grid would,
// and the best of several timed runs.
#include "db/Firebird.h"

#include <QElapsedTimer>
#include <QVariantList>
#include <algorithm>
#include <functional>

namespace stockbench {

// The best of n timed runs after one untimed warm-up, in milliseconds: the machine is shared, and
// the best run is the one least disturbed by others.
inline double timeMs(int n, const std::function<void()> &f)
{
    f();
    double best = 1e18;
    for (int i = 0; i < n; ++i) {
        QElapsedTimer e;
        e.start();
        f();
        best = std::min(best, double(e.nsecsElapsed()) / 1e6);
    }
    return best;
}

// Reads every row and every column, as a grid would; the number of rows.
inline int readAll(db::Transaction &tr, const QString &sql, const QVariantList &params = {})
{
    db::Statement s(tr, sql);
    for (int i = 0; i < params.size(); ++i)
        s.setParam(i, params[i]);
    auto rs = s.open();
    int n = 0;
    while (rs->next()) {
        for (int c = 0; c < rs->columnCount(); ++c)
            (void)rs->value(c);
        ++n;
    }
    return n;
}

} // namespace stockbench
