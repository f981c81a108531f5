/*
 * Builds a new database file: reads every script first, refuses a file that already exists,
 * creates the file, runs each script on one transaction with a retaining commit after each, then
 * runs the caller's afterScripts, and deletes the file again if anything fails after creation.
 */
#include "CreateDatabase.h"

#include "ScriptRunner.h"
#include "dmGenerale.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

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

    // Set only once create returns, so a failed create never deletes a file this call did not
    // make.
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
                // Names the failing script and at most 500 characters of its statement, keeping
                // the engine's error codes.
                throw db::DbError(f.error.codes(), QStringLiteral("%1\n\n%2:\n%3")
                                                       .arg(f.error.text(), QFileInfo(scripts[i]).fileName(),
                                                            f.statement.left(500)));
            }
            tr.commitRetaining();
        }
        if (opts.afterScripts) {
            opts.afterScripts(tr);
            tr.commitRetaining();
        }
        tr.commit();
        att.close();
    } catch (...) {
        if (created)
            QFile::remove(file);
        throw;
    }
}
