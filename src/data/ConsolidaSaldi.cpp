#include "data/ConsolidaSaldi.h"

#include "db/DbError.h"
#include "db/Firebird.h"

void ConsolidaSaldi(db::Attachment &att)
{
    try {
        db::Transaction tr(att);
        tr.start();
        db::exec(tr, "EXECUTE PROCEDURE saldi_consolida");
        tr.commit();
    } catch (const db::DbError &) {
        // The marks stay; the figures are right either way.
    }
}
