#include "recipes/CreaDatabase.h"

#include "data/CreateDatabase.h"
#include "recipes/CalcoliRicetta.h"

namespace {

// The demonstration's recipes come with their rows only: their stored values (batch weight,
// composition, cost per kilogram) are computed by the program's own recipe arithmetic, as the
// recipe window would store them. A recipe made of other recipes reads their stored values, so
// the recipes are taken in key order and the demonstration's use only ingredients.
void ricalcolaRicette(db::Transaction &tr)
{
    QList<qint64> ids;
    {
        db::Statement st(tr, QStringLiteral("SELECT a.id FROM articoli a JOIN categorie c ON c.categoria = a.categoria"
                                            " WHERE c.tipo = 'R' ORDER BY a.id"));
        auto rs = st.open();
        while (rs->next())
            ids << rs->value(0).toLongLong();
        rs->close();
    }
    for (qint64 id : ids)
        ricette::RicalcolaRicettaSalvata(tr, id);
}

} // namespace

namespace ricette {

void CreaDatabase(const QString &file, const QString &sqlDir, bool demo)
{
    CreateDatabaseOptions opts;
    opts.demo = demo;
    if (demo)
        opts.afterScripts = ricalcolaRicette;
    createBrivolaDatabase(file, sqlDir, opts);
}

} // namespace ricette
