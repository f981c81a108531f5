#pragma once
// The checks before a recipe is deleted, shared by the recipe window and the recipe table: a recipe
// that has production runs, or that is the article of movement rows, is kept (with a message naming
// the count); otherwise the user confirms the deletion of the whole recipe. The recipe window's
// lock is that window's own rule and is checked there, before this.
#include <QString>

namespace ricette {

// Shows the refusal or asks the confirmation; throws db::Abort (silent) when the recipe must stay.
// Meant for the BeforeDelete handler of a recipe dataset.
void ConfermaCancellazioneRicetta(qint64 id, const QString &nome);

} // namespace ricette
