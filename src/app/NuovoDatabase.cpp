/*
 * Runs at start-up, before the database is opened. It passes server paths and existing files
 * through untouched; otherwise it asks whether to create the file, then whether to include the
 * demonstration data, and builds the file with ricette::CreaDatabase from the scripts of
 * SqlFolder(). A DbError or standard exception from the creation becomes a single error message,
 * shown after the wait cursor has been restored.
 */
#include "NuovoDatabase.h"

#include "AppConfig.h"
#include "data/dmGenerale.h"
#include "db/DbError.h"
#include "recipes/CreaDatabase.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <optional>

namespace {

// "server:/folder/" or "127.0.0.1/3051:/folder/": reached through a Firebird server. A colon in
// second place is a Windows drive ("C:/...").
bool suServer(const QString &dbPath)
{
    // Examples: "C:/db/" has its colon at index 1 and is local; "srv:/db/" has it at 3 and goes to
    // a server; a path with no colon gives -1 and is local.
    const int colon = dbPath.indexOf(QLatin1Char(':'));
    return colon > 1;
}

} // namespace

bool OffriNuovoDatabase()
{
    if (suServer(AppConfig().DBPath))
        return true;
    const QString file = TdmGenerale::databaseFile();
    if (QFileInfo::exists(file))
        return true;
    const QString title = QStringLiteral("Nuovo database");
    if (!ui::prompter().ask(QStringLiteral("Il database \"%1\" non esiste ancora.\nVuoi crearlo ora?")
                                .arg(QDir::toNativeSeparators(file)),
                            title)) {
        ui::prompter().info(QStringLiteral("Brivola non può lavorare senza database: avviarlo di nuovo per crearlo, "
                                           "oppure indicare in firebird.ini (chiave DBPath) la cartella in cui si trova."),
                            title);
        return false;
    }
    const bool demo = ui::prompter().ask(
        QStringLiteral("Vuoi inserire i dati dimostrativi (fornitori, ingredienti, ricette e movimenti di esempio)?\n"
                       "Rispondi No per iniziare con un database vuoto."),
        title, ui::Icon::Question, false);
    // The file's folder must exist before the engine can create the file. The result is ignored
    // because a failure here shows up as a creation error below.
    QDir().mkpath(QFileInfo(file).absolutePath());
    // The message is kept outside the catch blocks so the error box is shown only after the wait
    // cursor is gone.
    std::optional<QString> failure;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        ricette::CreaDatabase(file, SqlFolder(), demo);
    } catch (const db::DbError &e) {
        failure = e.text();
    } catch (const std::exception &e) {
        failure = QString::fromUtf8(e.what());
    }
    QApplication::restoreOverrideCursor();
    if (failure) {
        ui::prompter().error(
            QStringLiteral("Impossibile creare il database \"%1\":\n%2").arg(QDir::toNativeSeparators(file), *failure));
        return false;
    }
    return true;
}
