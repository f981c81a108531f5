#pragma once
// Creating a new Brivola database: the file (dialect 3, character set WIN1252), then the creation
// script "DB_create.sql" and, for a demonstration installation, "DB_demo.sql", both from sqlDir and
// both run by the same script runner as the upgrades. Whatever the program computes from the
// scripts' rows (the demonstration recipes' stored values) is done by afterScripts, which the
// application gives (see recipes/CreaDatabase.h).
#include "db/Firebird.h"

#include <QString>
#include <functional>

struct CreateDatabaseOptions {
    bool demo = false;
    // Run on the new database after the scripts, before the final commit.
    std::function<void(db::Transaction &)> afterScripts;
};

// Throws db::DbError (or ScriptFailure turned into a DbError naming the statement) on failure;
// a half-created file is removed.
void createBrivolaDatabase(const QString &file, const QString &sqlDir, const CreateDatabaseOptions &opts = {});
