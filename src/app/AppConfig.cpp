/*
 * Holds one configuration shared by the whole process and the functions that fill it from files in
 * the program folder. ResolveProgramFolder picks that folder, and its result must be stored in
 * ProgramFolder before anything else runs, since the ini paths, SqlFolder and the readers all
 * append file names to it. Each reader first resets its own fields to their defaults and then
 * overwrites only what a readable file supplies, so calling it again never keeps values from an
 * earlier read.
 */
#include "AppConfig.h"

#include "IniFile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QUrl>

AppConfigData &AppConfig()
{
    // A function-local static: it is built on the first call, and every caller gets the same
    // object.
    static AppConfigData config;
    return config;
}

QString BrivolaIniPath() { return AppConfig().ProgramFolder + QStringLiteral("Brivola.ini"); }
QString FirebirdIniPath() { return AppConfig().ProgramFolder + QStringLiteral("firebird.ini"); }

QString ResolveProgramFolder(const QString &exeDir)
{
    QString folder = QDir::fromNativeSeparators(exeDir);
    IniFile ini;
    const QString marker = QDir(folder).filePath(QStringLiteral("installazione.ini"));
    if (QFileInfo::exists(marker) && ini.load(marker)) {
        QString named = QDir::fromNativeSeparators(ini.value(QStringLiteral("ProgramFolder")).value_or(QString()).trimmed());
        // Only a bare "~" or a leading "~/" is expanded, so "~/Brivola" becomes the home folder
        // plus "/Brivola"; a form like "~user" stays as written.
        if (named == QLatin1String("~") || named.startsWith(QLatin1String("~/")))
            named = QDir::homePath() + named.mid(1);
        // An empty or missing ProgramFolder key keeps the executable's folder.
        if (!named.isEmpty()) {
            QDir().mkpath(named);
            folder = named;
        }
    }
    // The trailing "/" lets callers append file names directly: "/opt/b" becomes "/opt/b/".
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

QString SqlFolder()
{
    const QString own = AppConfig().ProgramFolder + QStringLiteral("Sql/");
    if (QFileInfo(own).isDir())
        return own;
    return QCoreApplication::applicationDirPath() + QStringLiteral("/Sql/");
}

namespace {
// A switch is off only when its value is exactly "0"; anything else, a missing key included, is on.
bool switchValue(const IniFile &ini, const QString &key)
{
    return ini.value(key).value_or(QString()) != QLatin1String("0");
}
} // namespace

QString NormalizeUpdateUrl(const QString &value)
{
    QString text = value.trimmed();
    if (text.isEmpty())
        return QString();
    if (!text.endsWith(QLatin1Char('/')))
        text += QLatin1Char('/');
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty() || url.hasQuery() || url.hasFragment())
        return QString();
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return QString();
    return url.toString(QUrl::FullyEncoded);
}

void ReadBrivolaIni(AppConfigData &config)
{
    // These defaults survive when the file is missing or unreadable.
    config.AssistTel = DefaultAssistTel;
    config.ControlloAgg = true;
    config.AutoBackup = true;
    config.UpdateBaseUrl.clear();

    const QString path = config.ProgramFolder + QStringLiteral("Brivola.ini");
    if (!QFileInfo::exists(path))
        return;
    IniFile ini;
    if (!ini.load(path))
        return;   // unreadable: the defaults, without a message
    // A readable file without the key gives an empty hotline, not DefaultAssistTel.
    config.AssistTel = ini.value(QStringLiteral("AssistTel")).value_or(QString());
    config.ControlloAgg = switchValue(ini, QStringLiteral("ControlloAgg"));
    config.AutoBackup = switchValue(ini, QStringLiteral("AutoBackup"));
    config.UpdateBaseUrl = NormalizeUpdateUrl(ini.value(QStringLiteral("UpdateUrl")).value_or(QString()));
}

void ReadFirebirdIni(AppConfigData &config)
{
    config.DBPath.clear();
    config.DBUser.clear();
    config.DBPassword.clear();
    const QString path = config.ProgramFolder + QStringLiteral("firebird.ini");
    IniFile ini;
    if (QFileInfo::exists(path) && ini.load(path)) {
        config.DBPath = ini.value(QStringLiteral("DBPath")).value_or(QString());
        config.DBUser = ini.value(QStringLiteral("User")).value_or(QString()).trimmed();
        config.DBPassword = ini.value(QStringLiteral("Password")).value_or(QString());
    }
    // An empty DBPath, whether read or left cleared, places the database in ProgramFolder.
    if (config.DBPath.isEmpty())
        config.DBPath = config.ProgramFolder;
}
