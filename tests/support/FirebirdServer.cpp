#include "FirebirdServer.h"

#include "data/dmGenerale.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QSet>
#include <QStandardPaths>
#include <QTcpServer>
#include <QTextStream>
#include <stdexcept>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

constexpr int StartTimeoutMs = 20000;
constexpr int PortAttempts = 3;
// Where the Debian build writes its log, whatever FIREBIRD says.
const char *const ServerLog = "/var/log/firebird/firebird3.0.log";

[[noreturn]] void fail(const QString &why) { throw std::runtime_error(why.toStdString()); }

// The installed server. Debian puts it in /usr/sbin, the upstream packages in /opt/firebird/bin.
QString serverBinary()
{
    return QStandardPaths::findExecutable(QStringLiteral("firebird"),
                                          {QStringLiteral("/usr/sbin"), QStringLiteral("/opt/firebird/bin")});
}

// Firebird's own isql: Debian names it isql-fb, since plain "isql" is unixODBC's.
QString isqlBinary()
{
    QString p = QStandardPaths::findExecutable(QStringLiteral("isql-fb"));
    if (p.isEmpty())
        p = QStandardPaths::findExecutable(QStringLiteral("isql"), {QStringLiteral("/opt/firebird/bin")});
    return p;
}

// The installed folder of firebird.msg, plugins.conf and intl/: /usr/lib/<multiarch>/firebird/3.0
// on Debian.
QString installedRoot()
{
    QStringList candidates;
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &d : lib.entryList(QDir::Dirs | QDir::NoDotAndDotDot))
        candidates << lib.filePath(d + QStringLiteral("/firebird/3.0"));
    candidates << QStringLiteral("/usr/lib/firebird/3.0") << QStringLiteral("/opt/firebird");
    for (const QString &c : candidates)
        if (QFileInfo::exists(c + QStringLiteral("/firebird.msg")))
            return c;
    return {};
}

// A port nobody listens on now: the system picks one for a throwaway listener.
quint16 freePort()
{
    QTcpServer probe;
    if (!probe.listen(QHostAddress::LocalHost, 0))
        fail(QStringLiteral("no free TCP port on 127.0.0.1: %1").arg(probe.errorString()));
    return probe.serverPort();
}

QString quotedSql(const QString &s) { return QLatin1Char('\'') + QString(s).replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\''); }

// The socket inodes of the listeners on 127.0.0.1:port (or any address), from the kernel's table.
QSet<QString> listenerInodes(quint16 port)
{
    QSet<QString> inodes;
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile f(QString::fromLatin1(table));
        if (!f.open(QIODevice::ReadOnly))
            continue;
        QTextStream in(&f);
        in.readLine(); // header
        while (!in.atEnd()) {
            const QStringList cols = in.readLine().simplified().split(QLatin1Char(' '));
            if (cols.size() < 10 || cols[3] != QLatin1String("0A")) // 0A: LISTEN
                continue;
            bool ok = false;
            if (cols[1].section(QLatin1Char(':'), -1).toUInt(&ok, 16) == port && ok)
                inodes.insert(cols[9]);
        }
    }
    return inodes;
}

// The socket inodes that process pid holds open: its fds link to "socket:[INODE]".
QSet<QString> socketInodes(qint64 pid)
{
    QSet<QString> inodes;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    for (const QString &fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[64];
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target - 1);
        if (n <= 0)
            continue;
        const QString link = QString::fromLatin1(target, n);
        if (link.startsWith(QLatin1String("socket:[")) && link.endsWith(QLatin1Char(']')))
            inodes.insert(link.mid(8).chopped(1));
    }
    return inodes;
}

} // namespace

FirebirdServer::FirebirdServer() = default;

FirebirdServer::~FirebirdServer() { stop(); }

db::ConnectParams FirebirdServer::ordinaryUser()
{
    db::ConnectParams p = TdmGenerale::connectParams();
    p.user = QStringLiteral("brivola");
    p.password = QStringLiteral("gelato");
    return p;
}

QString FirebirdServer::folder() const { return dir_ ? dir_->path() + QLatin1Char('/') : QString(); }

QString FirebirdServer::prefix() const { return QStringLiteral("127.0.0.1/%1:").arg(port_); }

bool FirebirdServer::isRunning() const { return proc_ && proc_->state() == QProcess::Running; }

qint64 FirebirdServer::pid() const { return proc_ ? proc_->processId() : 0; }

// The server reads firebird.conf, databases.conf, plugins.conf and firebird.msg from the folder
// named by FIREBIRD, and its character sets module from intl/ under it (the installed fbintl.conf
// says $(root)/intl); its plugins and its log stay at the installed places. Lock files go to our
// own lock/ through FIREBIRD_LOCK, so nothing is shared with another server or with the test
// program's engine.
QProcessEnvironment FirebirdServer::environment() const
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    for (const char *v : {"ISC_USER", "ISC_PASSWORD", "FIREBIRD_MSG", "FIREBIRD_BOOT_BUILD"})
        env.remove(QString::fromLatin1(v));
    env.insert(QStringLiteral("FIREBIRD"), folder());
    env.insert(QStringLiteral("FIREBIRD_LOCK"), folder() + QStringLiteral("lock"));
    env.insert(QStringLiteral("FIREBIRD_TMP"), folder() + QStringLiteral("tmp"));
    return env;
}

void FirebirdServer::prepareFolder()
{
    const QString installed = installedRoot();
    if (installed.isEmpty())
        fail(QStringLiteral("Firebird 3 is not installed: no firebird.msg under /usr/lib/*/firebird/3.0"));
    const QDir root(folder());
    root.mkpath(QStringLiteral("lock"));
    root.mkpath(QStringLiteral("tmp"));
    root.mkpath(QStringLiteral("intl"));
    for (const QString &name : {QStringLiteral("firebird.msg"), QStringLiteral("plugins.conf")}) {
        const QString src = installed + QLatin1Char('/') + name;
        if (QFileInfo::exists(src) && !QFile::link(src, root.filePath(name)))
            fail(QStringLiteral("cannot link %1 into %2").arg(src, folder()));
    }
    // The character sets module is copied, not linked: through a link the server loads it but then
    // finds none of its character sets (WIN1252, the databases' own, included).
    const QString intl = QStringLiteral("intl/libfbintl.so");
    if (!QFile::copy(installed + QLatin1Char('/') + intl, root.filePath(intl)))
        fail(QStringLiteral("cannot copy %1/%2 into %3").arg(installed, intl, folder()));

    QFile aliases(root.filePath(QStringLiteral("databases.conf")));
    if (!aliases.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(aliases.fileName()));
    QTextStream(&aliases) << "security.db = " << folder() << "security3.fdb\n{\n\tRemoteAccess = false\n}\n";
}

void FirebirdServer::writeConfig()
{
    QFile conf(QDir(folder()).filePath(QStringLiteral("firebird.conf")));
    if (!conf.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(conf.fileName()));
    QTextStream(&conf) << "# Private test server: loopback only, its own port and security database.\n"
                       << "RemoteServicePort = " << port_ << "\n"
                       << "RemoteBindAddress = 127.0.0.1\n"
                       << "SecurityDatabase = " << folder() << "security3.fdb\n"
                       << "ServerMode = Super\n"
                       << "UdfAccess = None\n";
}

// The security database is made by isql with the embedded engine under our FIREBIRD folder, so
// that CREATE USER writes into this file and not the machine's: the test program itself cannot do
// it, its engine reads the machine's configuration.
void FirebirdServer::createSecurityDatabase()
{
    const QString isql = isqlBinary();
    if (isql.isEmpty())
        fail(QStringLiteral("isql-fb not found (package firebird3.0-utils)"));
    const db::ConnectParams sysdba = TdmGenerale::connectParams();
    const db::ConnectParams user = ordinaryUser();
    const QString script = folder() + QStringLiteral("security.sql");
    QFile f(script);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        fail(QStringLiteral("cannot write %1").arg(script));
    QTextStream(&f) << "CREATE DATABASE " << quotedSql(folder() + QStringLiteral("security3.fdb")) << " USER 'SYSDBA';\n"
                    << "CREATE USER SYSDBA PASSWORD " << quotedSql(sysdba.password) << ";\n"
                    << "CREATE USER " << user.user << " PASSWORD " << quotedSql(user.password) << ";\n"
                    << "COMMIT;\n";
    f.close();

    QProcess p;
    p.setProcessEnvironment(environment());
    p.setWorkingDirectory(folder());
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(isql, {QStringLiteral("-b"), QStringLiteral("-q"), QStringLiteral("-i"), script});
    if (!p.waitForFinished(StartTimeoutMs) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        p.kill();
        p.waitForFinished();
        fail(QStringLiteral("creating the security database failed (%1):\n%2")
                 .arg(isql, QString::fromLocal8Bit(p.readAll())));
    }
}

// Starts the server on port_; true once it owns the listener. False with the reason when it ended
// or when another process took the port in the meantime (the caller picks another port).
bool FirebirdServer::launch(QString *why)
{
    proc_ = std::make_unique<QProcess>();
    proc_->setProcessEnvironment(environment());
    proc_->setWorkingDirectory(folder());
    proc_->setProcessChannelMode(QProcess::MergedChannels);
    // The server dies with the test program, even when that crashes or is killed by a timeout.
    const pid_t parent = ::getpid();
    proc_->setChildProcessModifier([parent] {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (::getppid() != parent)
            ::_exit(127);
    });
    proc_->start(serverBinary(), {});
    if (!proc_->waitForStarted(StartTimeoutMs)) {
        *why = QStringLiteral("cannot run %1: %2").arg(serverBinary(), proc_->errorString());
        return false;
    }

    QElapsedTimer t;
    t.start();
    while (t.elapsed() < StartTimeoutMs) {
        if (proc_->waitForFinished(100)) {
            *why = QStringLiteral("the server ended with code %1").arg(proc_->exitCode());
            return false;
        }
        const QSet<QString> listeners = listenerInodes(port_);
        if (listeners.isEmpty())
            continue;
        if (listeners.intersects(socketInodes(proc_->processId())))
            return true;
        *why = QStringLiteral("port %1 was taken by another process").arg(port_);
        return false;
    }
    *why = QStringLiteral("port %1 not listening after %2 s").arg(port_).arg(StartTimeoutMs / 1000);
    return false;
}

void FirebirdServer::start()
{
    stop();
    if (serverBinary().isEmpty())
        fail(QStringLiteral("the Firebird server is not installed (package firebird3.0-server)"));
    dir_ = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/brivola-fbserver-XXXXXX"));
    if (!dir_->isValid())
        fail(QStringLiteral("cannot make a temporary folder: %1").arg(dir_->errorString()));

    port_ = freePort();
    prepareFolder();
    writeConfig();
    createSecurityDatabase();

    QFile log(QString::fromLatin1(ServerLog));
    const qint64 logStart = log.size();
    QString why;
    for (int attempt = 1; attempt <= PortAttempts; ++attempt) {
        if (launch(&why))
            return;
        const QString output = QString::fromLocal8Bit(proc_->readAll());
        proc_->kill();
        proc_->waitForFinished();
        if (!why.contains(QLatin1String("taken")) || attempt == PortAttempts) {
            QString logged;
            if (log.open(QIODevice::ReadOnly) && log.seek(logStart))
                logged = QString::fromLocal8Bit(log.read(8192));
            const QString msg = QStringLiteral("Firebird server in %1 did not start: %2\nOutput:\n%3\nIn %4:\n%5")
                                    .arg(folder(), why, output, log.fileName(), logged);
            stop();
            fail(msg);
        }
        port_ = freePort();
        writeConfig();
    }
}

// Firebird 3.0.11 in Super mode can hang for good on SIGTERM during the ten seconds or so after a
// login, while it keeps the security database open: after a short wait the server is killed.
// Nothing committed is lost by that: a commit has handed its pages to the system before returning.
void FirebirdServer::stop()
{
    if (proc_) {
        if (proc_->state() != QProcess::NotRunning) {
            proc_->terminate();
            if (!proc_->waitForFinished(2000)) {
                proc_->kill();
                proc_->waitForFinished(5000);
            }
        }
        proc_.reset();
    }
    dir_.reset();
    port_ = 0;
}

void FirebirdServer::grantOrdinaryUser(const QString &path) const
{
    db::Attachment att;
    att.open(prefix() + path, TdmGenerale::connectParams());
    db::Transaction tr(att);
    tr.start();
    const QString user = ordinaryUser().user.toUpper();
    att.executeImmediate(tr, QStringLiteral(R"(
EXECUTE BLOCK AS
  DECLARE n VARCHAR(80);
BEGIN
  FOR SELECT '"' || REPLACE(TRIM(rdb$relation_name), '"', '""') || '"' FROM rdb$relations
      WHERE COALESCE(rdb$system_flag, 0) = 0 INTO :n DO
    EXECUTE STATEMENT 'GRANT ALL ON ' || n || ' TO %1';
  FOR SELECT '"' || REPLACE(TRIM(rdb$procedure_name), '"', '""') || '"' FROM rdb$procedures
      WHERE COALESCE(rdb$system_flag, 0) = 0 AND rdb$package_name IS NULL INTO :n DO
    EXECUTE STATEMENT 'GRANT EXECUTE ON PROCEDURE ' || n || ' TO %1';
  FOR SELECT '"' || REPLACE(TRIM(rdb$generator_name), '"', '""') || '"' FROM rdb$generators
      WHERE COALESCE(rdb$system_flag, 0) = 0 INTO :n DO
    EXECUTE STATEMENT 'GRANT USAGE ON SEQUENCE ' || n || ' TO %1';
END)").arg(user));
    tr.commit();
}
