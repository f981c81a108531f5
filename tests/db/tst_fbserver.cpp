// The private loopback server of the tests: connections really go through it, several attachments
// see each other's commits and collide as the program's nowait transactions do, logins are checked,
// and the server goes away with its folder when stopped or when the test program dies.
#include "FirebirdServer.h"
#include "TestDatabase.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTest>
#include <QThread>

#include <csignal>
#include <cstdio>
#include <unistd.h>

using namespace db;

namespace {

constexpr qint64 LoginFailed = 335544472; // isc_login
constexpr qint64 NoPrivilege = 335544352; // isc_no_priv

const char *const OrphanMode = "BRIVOLA_FBSERVER_ORPHAN";

// True while pid is a live process (a zombie waiting for its reaper counts as gone).
bool processAlive(qint64 pid)
{
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return false;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("State:"))
            return !line.contains("zombie");
    return true;
}

bool waitUntilGone(qint64 pid, int ms)
{
    QElapsedTimer t;
    t.start();
    while (processAlive(pid) && t.elapsed() < ms)
        QThread::msleep(50);
    return !processAlive(pid);
}

QString identificativo(Transaction &tr) { return selectValue(tr, QStringLiteral("SELECT identificativo FROM codici")).toString(); }

} // namespace

class TstFbServer : public QObject {
    Q_OBJECT
    FirebirdServer server;
    std::unique_ptr<TestDatabase> data;

    QString remote() const { return server.prefix() + data->file(); }

private slots:
    void initTestCase()
    {
        data = std::make_unique<TestDatabase>();
        try {
            server.start();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(server.isRunning());
    }
    void cleanupTestCase()
    {
        server.stop();
        engine::shutdown();
    }

    // The name with the prefix reaches the server process over TCP, and while the server holds
    // the file the test program's embedded engine cannot open it behind its back.
    void attachmentGoesThroughServer()
    {
        Attachment att;
        att.open(remote(), TdmGenerale::connectParams());
        Transaction tr(att);
        tr.start();
        Statement q(tr, QStringLiteral("SELECT mon$server_pid, TRIM(mon$remote_protocol) FROM mon$attachments "
                                       "WHERE mon$attachment_id = CURRENT_CONNECTION"));
        auto rs = q.open();
        QVERIFY(rs->next());
        QCOMPARE(rs->value(0).toLongLong(), server.pid());
        QCOMPARE(rs->value(1).toString(), QStringLiteral("TCPv4"));
        rs->close();

        Attachment embedded;
        QVERIFY_THROWS_EXCEPTION(DbError, embedded.open(data->file(), TdmGenerale::connectParams()));
    }

    void commitSeenByOtherAttachment()
    {
        Attachment a, b;
        a.open(remote(), TdmGenerale::connectParams());
        b.open(remote(), TdmGenerale::connectParams());
        Transaction ta(a), tb(b);
        ta.start();
        tb.start();
        const QString before = identificativo(tb);
        const QString text = QStringLiteral("Gelateria Brivido è più fresca");
        QCOMPARE(exec(ta, QStringLiteral("UPDATE codici SET identificativo = ?"), {text}), 1);
        QCOMPARE(identificativo(tb), before); // not committed yet
        ta.commit();
        QCOMPARE(identificativo(tb), text); // read committed: the other's commit shows at once
        tb.commit();
    }

    // Nowait: the second writer of a row is refused at once while the first has not committed,
    // and succeeds in a fresh transaction once the first has.
    void concurrentUpdateConflictsAtOnce()
    {
        Attachment a, b;
        a.open(remote(), TdmGenerale::connectParams());
        b.open(remote(), TdmGenerale::connectParams());
        Transaction ta(a), tb(b);
        ta.start();
        tb.start();
        exec(ta, QStringLiteral("UPDATE codici SET piva = 'A'"));

        QElapsedTimer t;
        t.start();
        try {
            exec(tb, QStringLiteral("UPDATE codici SET piva = 'B'"));
            QFAIL("the second update went through");
        } catch (const DbError &e) {
            QVERIFY2(e.isLockConflict(), qPrintable(e.text()));
        }
        QVERIFY2(t.elapsed() < 3000, "the second update waited instead of failing at once");
        tb.rollback();

        ta.commit();
        tb.start();
        QCOMPARE(exec(tb, QStringLiteral("UPDATE codici SET piva = 'B'")), 1);
        tb.commit();
    }

    void wrongLoginRefused_data()
    {
        QTest::addColumn<QString>("user");
        QTest::addColumn<QString>("password");
        QTest::newRow("sysdba, wrong password") << "sysdba" << "frostvan";
        QTest::newRow("ordinary user, sysdba's password") << FirebirdServer::ordinaryUser().user
                                                           << TdmGenerale::connectParams().password;
        QTest::newRow("unknown user") << "gelataio" << "gelato";
    }
    void wrongLoginRefused()
    {
        QFETCH(QString, user);
        QFETCH(QString, password);
        ConnectParams p = TdmGenerale::connectParams();
        p.user = user;
        p.password = password;
        Attachment att;
        try {
            att.open(remote(), p);
            QFAIL("the login was accepted");
        } catch (const DbError &e) {
            QVERIFY2(e.hasCode(LoginFailed), qPrintable(e.text()));
        }
        QVERIFY(!att.isOpen());
    }

    // The ordinary user logs in to any database but needs grants on the objects SYSDBA owns.
    void ordinaryUserWorksAfterGrants()
    {
        Attachment att;
        att.open(remote(), FirebirdServer::ordinaryUser());
        Transaction tr(att);
        tr.start();
        QCOMPARE(selectValue(tr, QStringLiteral("SELECT CURRENT_USER FROM rdb$database")).toString(),
                 FirebirdServer::ordinaryUser().user.toUpper());
        try {
            identificativo(tr);
            QFAIL("read without a grant");
        } catch (const DbError &e) {
            QVERIFY2(e.hasCode(NoPrivilege), qPrintable(e.text()));
        }
        tr.rollback();
        att.close();

        server.grantOrdinaryUser(data->file());
        att.open(remote(), FirebirdServer::ordinaryUser());
        tr.start();
        QCOMPARE(exec(tr, QStringLiteral("UPDATE codici SET identificativo = 'Da brivola'")), 1);
        QCOMPARE(identificativo(tr), QStringLiteral("Da brivola"));
        tr.commit();
    }

    // Two servers side by side on their own ports; stop() ends the process, removes the folder,
    // and the prefix no longer answers.
    void stopEndsServerAndRemovesFolder()
    {
        FirebirdServer other;
        try {
            other.start();
        } catch (const std::exception &e) {
            QFAIL(e.what());
        }
        QVERIFY(other.port() != server.port());
        const qint64 pid = other.pid();
        const QString folder = other.folder();
        const QString prefix = other.prefix();
        QVERIFY(QDir(folder).exists());
        other.stop();
        QVERIFY(!processAlive(pid));
        QVERIFY(!QDir(folder).exists());
        Attachment att;
        QVERIFY_THROWS_EXCEPTION(DbError, att.open(prefix + data->file(), TdmGenerale::connectParams()));
    }

    // A test program that dies without running a destructor takes its server with it.
    void serverDiesWithCrashedTestProgram()
    {
        QProcess child;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(OrphanMode), QStringLiteral("1"));
        child.setProcessEnvironment(env);
        child.start(QCoreApplication::applicationFilePath(), {});
        QVERIFY(child.waitForFinished(60000));
        QCOMPARE(child.exitStatus(), QProcess::CrashExit);
        const QStringList out = QString::fromLocal8Bit(child.readAllStandardOutput()).split(QLatin1Char('\n'));
        QVERIFY2(out.size() >= 2, qPrintable(out.join(QLatin1Char('\n'))));
        const qint64 pid = out[0].toLongLong();
        QVERIFY(pid > 0);
        const bool gone = waitUntilGone(pid, 10000);
        if (!gone)
            ::kill(pid_t(pid), SIGKILL);
        QDir(out[1]).removeRecursively(); // the crashed program could not remove it
        QVERIFY2(gone, "the server outlived the crashed test program");
    }
};

// In orphan mode the program starts a server, says its process id and folder, and kills itself.
int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsSet(OrphanMode)) {
        QCoreApplication app(argc, argv);
        FirebirdServer s;
        s.start();
        std::printf("%lld\n%s\n", s.pid(), qPrintable(s.folder()));
        std::fflush(stdout);
        ::kill(::getpid(), SIGKILL);
    }
    QCoreApplication app(argc, argv);
    TstFbServer t;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&t, argc, argv);
}

#include "tst_fbserver.moc"
