#include "CreateDatabase.h"

#include "ScriptRunner.h"
#include "dmGenerale.h"
#include "recipes/CalcoliRicetta.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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
    tr.commitRetaining();
}

} // namespace

void createBrivolaDatabase(const QString &file, const QString &sqlDir, const CreateDatabaseOptions &opts)
{
    const QDir dir(sqlDir);
    QStringList scripts{dir.filePath(QStringLiteral("DB_create.sql"))};
    if (opts.demo)
        scripts << dir.filePath(QStringLiteral("DB_demo.sql"));
    QList<QStringList> contents;
    for (const QString &s : scripts)
        contents << readScriptFile(s); // read everything before creating anything

    if (QFile::exists(file))
        throw db::DbError(QStringLiteral("Il file %1 esiste già").arg(file));

    bool created = false;
    try {
        db::Attachment att;
        att.create(file, TdmGenerale::connectParams());
        created = true;
        db::Transaction tr(att);
        for (int i = 0; i < scripts.size(); ++i) {
            try {
                runScriptLines(tr, contents[i]);
            } catch (const ScriptFailure &f) {
                throw db::DbError(f.error.codes(), QStringLiteral("%1\n\n%2:\n%3")
                                                       .arg(f.error.text(), QFileInfo(scripts[i]).fileName(),
                                                            f.statement.left(500)));
            }
            tr.commitRetaining();
        }
        if (opts.demo)
            ricalcolaRicette(tr);
        tr.commit();
        att.close();
    } catch (...) {
        if (created)
            QFile::remove(file);
        throw;
    }
}
