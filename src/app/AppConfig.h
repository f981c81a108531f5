#pragma once
// The configuration and installation values of the program run, readable everywhere.
#include <QString>

inline const QString ProgramVersion = QStringLiteral("2.1.2");

// The support hotline used when Brivola.ini does not name one (or cannot be read).
inline const QString DefaultAssistTel = QStringLiteral("+39 0521 290741");

struct AppConfigData {
    QString ProgramFolder;   // folder of the executable, always ending with "/"
    QString DBPath;          // folder (or "host:folder/") of db.fdb, ending with a separator
    QString DBUser;          // server account from firebird.ini; empty: the program's own
    QString DBPassword;      // its password from firebird.ini; empty: the program's own
    QString AssistTel;       // hotline telephone number
    bool ControlloAgg = true;
    bool AutoBackup = true;
    QString BackupDrive;     // root path of the backup drive, empty when there is none
    QString CompanyName;
    QString VatNumber;
    QString RecipePassword;
    // The update server's base address from the key UpdateUrl of Brivola.ini: an http or https
    // address with a host, always ending with "/"; empty when none is configured (no update check).
    QString UpdateBaseUrl;
};

AppConfigData &AppConfig();

// The program folder of a program whose executable lies in exeDir: exeDir itself, unless a file
// "installazione.ini" beside the executable names another with its key ProgramFolder (an installed
// program, whose own folder the users cannot write). A leading "~/" stands for the user's home
// folder; the folder is created when missing. Always ends with "/".
QString ResolveProgramFolder(const QString &exeDir);

// The folder of the SQL scripts (creation and upgrades), ending with "/": "Sql/" in ProgramFolder
// when there is one, else "Sql/" beside the executable (an installed program keeps them there).
QString SqlFolder();

// The configuration files, all in ProgramFolder.
QString BrivolaIniPath();
QString FirebirdIniPath();

// The base address of the update server written as value: trimmed, with a "/" added at the end
// when missing. Empty when the value is empty, not a valid address, has no host, or its scheme is
// neither http nor https.
QString NormalizeUpdateUrl(const QString &value);

// Reads AssistTel, ControlloAgg, AutoBackup and UpdateUrl from Brivola.ini. A missing or unreadable file
// gives the built-in hotline and both switches on, without any message. A key that is missing
// from a readable file gives an empty hotline, or a switch that is on; a missing or unusable
// UpdateUrl leaves UpdateBaseUrl empty.
void ReadBrivolaIni(AppConfigData &config);

// Reads DBPath from firebird.ini; a missing file, a read error, a missing key or an empty value
// leaves the database in ProgramFolder. The optional keys User and Password name the account the
// program uses on a Firebird server; each one missing or empty leaves the program's own.
void ReadFirebirdIni(AppConfigData &config);
