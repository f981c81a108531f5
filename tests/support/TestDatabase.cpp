/*
 * Gives each test its own copy of a database built from the project's SQL scripts. The database is
 * created only once per process for each demo value, and each TestDatabase copies that template
 * file into its own folder rather than building it again.
 */
#include "TestDatabase.h"

#include "recipes/CreaDatabase.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <map>
#include <memory>

namespace {

// One template per process and kind, removed when the test program ends.
QString templateFile(bool demo)
{
    // The map is static and keyed by demo, so each template and its folder last until the program
    // exits.
    static std::map<bool, std::unique_ptr<QTemporaryDir>> dirs;
    auto &d = dirs[demo];
    if (!d) {
        d = std::make_unique<QTemporaryDir>();
        ricette::CreaDatabase(d->filePath(QStringLiteral("template.fdb")), TestDatabase::sqlDir(), demo);
    }
    return d->filePath(QStringLiteral("template.fdb"));
}

} // namespace

TestDatabase::TestDatabase(bool demo)
{
    const QString src = templateFile(demo);
    // qFatal stops the whole test program, because a test cannot run without its database.
    if (!QFile::copy(src, file()))
        qFatal("cannot copy the template database");
    QFile::setPermissions(file(), QFile::ReadOwner | QFile::WriteOwner | QFile::ReadGroup | QFile::WriteGroup);
}

TestDatabase::~TestDatabase() = default;

QString TestDatabase::folder() const { return dir_.path() + QLatin1Char('/'); }

QString TestDatabase::sqlDir() { return QStringLiteral(BRIVOLA_SQL_DIR); }
