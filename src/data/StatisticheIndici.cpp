/*
 * Refreshes the selectivity of every active index on non-system tables in one transaction. It
 * first reads the index names, then sends SET STATISTICS for each one and commits; any database
 * error drops the whole refresh silently.
 */
#include "data/StatisticheIndici.h"

#include "db/DbError.h"
#include "db/Firebird.h"

#include <QStringList>

void AggiornaStatisticheIndici(db::Attachment &att)
{
    try {
        db::Transaction tr(att);
        tr.start();
        QStringList indexes;
        {
            db::Statement s(tr, QStringLiteral("SELECT TRIM (rdb$index_name) FROM rdb$indices "
                                               "WHERE COALESCE (rdb$system_flag, 0) = 0 "
                                               "AND COALESCE (rdb$index_inactive, 0) = 0"));
            auto rs = s.open();
            while (rs->next())
                indexes << rs->value(0).toString();
        }
        // Double quotes inside a name are doubled, so each name stays a single quoted identifier.
        for (QString name : indexes)
            att.executeImmediate(tr, QStringLiteral("SET STATISTICS INDEX \"%1\"").arg(name.replace(QLatin1Char('"'), QStringLiteral("\"\""))));
        tr.commit();
    } catch (const db::DbError &) {
        // The old figures stay; the program works the same, only some lists may be slower.
    }
}
