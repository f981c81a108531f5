#pragma once
// Creating a new database as the program's set-up does: the data layer runs the scripts, and the
// demonstration's recipes then get their stored values from the program's own recipe arithmetic.
#include <QString>

namespace ricette {

// Throws db::DbError on failure; a half-created file is removed.
void CreaDatabase(const QString &file, const QString &sqlDir, bool demo);

} // namespace ricette
