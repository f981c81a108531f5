// The update check against a small HTTP server of the test on loopback: the version answers and
// the messages of both modes, the requests' limits (redirect loops, a server that never answers),
// the download's refusals, which leave nothing behind, and the hand-over to a stand-in update
// program (a shell script) that replaces the executable, leaves none, or runs past its limit.
#include "TestDatabase.h"
#include "app/AppConfig.h"
#include "app/frmMain.h"
#include "data/dmGenerale.h"
#include "db/Firebird.h"
#include "services/FrmWebUpdates.h"
#include "support/ScriptedPrompter.h"

#include <QAction>
#include <QApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>
#include <QMenuBar>
#include <QProgressBar>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// A canned answer for one path.
struct Reply {
    int status = 200;
    QByteArray body;
    QByteArray location;        // a redirect's target
    bool silent = false;        // accepts the request and never answers
    qint64 stallAfter = -1;     // sends the headers and this many bytes of the body, then nothing
};

struct Request {
    QString path;
    QString query;
    QByteArray userAgent;
};

// An HTTP/1.1 server on 127.0.0.1 answering each path from its table (404 otherwise). The body goes
// out in small pieces a few milliseconds apart, so that a download arrives block by block.
class TestHttpServer : public QObject {
public:
    TestHttpServer()
    {
        if (!server_.listen(QHostAddress::LocalHost))
            qFatal("test HTTP server cannot listen");
        connect(&server_, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket *socket = server_.nextPendingConnection()) {
                socket->setParent(this);
                connect(socket, &QTcpSocket::readyRead, this, [this, socket] { serve(socket); });
            }
        });
    }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1/brivola/").arg(server_.serverPort()); }
    void route(const QString &path, const Reply &reply) { routes_[QStringLiteral("/brivola/") + path] = reply; }
    QList<Request> requests;

private:
    void serve(QTcpSocket *socket)
    {
        QByteArray &buffer = pending_[socket];
        buffer += socket->readAll();
        const qsizetype end = buffer.indexOf("\r\n\r\n");
        if (end < 0)
            return;
        const QList<QByteArray> lines = buffer.left(end).split('\n');
        buffer.remove(0, end + 4);
        const QList<QByteArray> requestLine = lines.value(0).trimmed().split(' ');
        const QByteArray target = requestLine.value(1);
        Request request;
        const qsizetype q = target.indexOf('?');
        request.path = QString::fromLatin1(q < 0 ? target : target.left(q));
        request.query = q < 0 ? QString() : QString::fromLatin1(target.mid(q + 1));
        for (const QByteArray &line : lines) {
            if (line.toLower().startsWith("user-agent:"))
                request.userAgent = line.mid(11).trimmed();
        }
        requests << request;

        const Reply reply = routes_.value(request.path, Reply{404, "not found"});
        if (reply.silent)
            return;
        QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + (reply.status < 300 ? " OK" : " Errore")
                          + "\r\nContent-Length: " + QByteArray::number(reply.body.size())
                          + "\r\nContent-Type: application/octet-stream\r\nConnection: close\r\n";
        if (!reply.location.isEmpty())
            head += "Location: " + reply.location + "\r\n";
        socket->write(head + "\r\n");
        const QByteArray body = reply.stallAfter >= 0 ? reply.body.left(reply.stallAfter) : reply.body;
        const bool close = reply.stallAfter < 0;
        auto *timer = new QTimer(socket);
        auto sent = std::make_shared<qsizetype>(0);
        connect(timer, &QTimer::timeout, socket, [socket, timer, body, sent, close] {
            const QByteArray piece = body.mid(*sent, 8 * 1024);
            *sent += piece.size();
            socket->write(piece);
            if (*sent >= body.size()) {
                timer->stop();
                if (close)
                    socket->disconnectFromHost();
            }
        });
        timer->start(3);
    }

    QTcpServer server_;
    QHash<QString, Reply> routes_;
    QHash<QTcpSocket *, QByteArray> pending_;
};

// A loopback port where nobody listens.
quint16 closedPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

// A loopback port whose queue of connections is full and never accepted: the system drops new
// connection attempts without an answer, as a host that does not answer does.
class FullQueue {
public:
    FullQueue()
    {
        fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (fd_ < 0 || ::bind(fd_, reinterpret_cast<sockaddr *>(&addr), len) != 0 || ::listen(fd_, 0) != 0
            || ::getsockname(fd_, reinterpret_cast<sockaddr *>(&addr), &len) != 0)
            qFatal("cannot listen");
        port_ = ntohs(addr.sin_port);
        for (int i = 0; i < 4; ++i) {
            auto socket = std::make_unique<QTcpSocket>();
            socket->connectToHost(QHostAddress::LocalHost, port_);
            const bool connected = socket->waitForConnected(300);
            fillers_.push_back(std::move(socket));
            if (!connected)
                break;   // the queue is full now
        }
    }
    ~FullQueue() { ::close(fd_); }
    quint16 port() const { return port_; }

private:
    int fd_ = -1;
    quint16 port_ = 0;
    std::vector<std::unique_ptr<QTcpSocket>> fillers_;
};

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

// A shell script padded with comment lines to size bytes (the server's update program).
QByteArray script(const QByteArray &commands, int size = 4000)
{
    QByteArray text = "#!/bin/sh\n" + commands + "\n";
    while (text.size() < size)
        text += "# aggiornamento di prova\n";
    return text;
}

const QString UpToDate = QStringLiteral("La versione attuale è aggiornata!");
const QString Offline = QStringLiteral("Connessione ad internet non disponibile!");
const QString Restarting = QStringLiteral("L'applicazione verrà ora chiusa e rilanciata\nper applicare gli aggiornamenti");
QString offer(const QString &version)
{
    return QStringLiteral("E' disponibile la versione ") + version + QStringLiteral("\nVuoi scaricarla?");
}

// The program started on a fresh database with Brivola.ini naming the update server, stopped just
// before its start-up timer fires: the menus are still off, the silent check has not run. The
// running executable is a stand-in file in the program folder.
class UpdateContext {
public:
    explicit UpdateContext(const QString &updateUrl)
    {
        writeFile(QStringLiteral("Brivola.ini"),
                  updateUrl.isNull() ? QByteArray("ControlloAgg=1\n") : "ControlloAgg=1\nUpdateUrl=" + updateUrl.toUtf8() + "\n");
        writeFile(QStringLiteral("Brivola"), "old program");
        frm = std::make_unique<TfrmMain>(database.folder());
        frm->OnTerminate = [this] { ++terminations; };
        frm->show();
        if (!QTest::qWaitForWindowExposed(frm.get()))
            qWarning("main window not exposed");
        frm->CreateLongLivedWindows();
        frm->Timer1->stop();
        AppConfig().VatNumber = QStringLiteral("IT 01234567890");

        updates = FrmWebUpdates;
        updates->RequestTimeoutMs = 1500;
        updates->UpdateProgramTimeoutMs = 3000;
        updates->ExecutablePath = file(QStringLiteral("Brivola"));
        updates->StartProgram = [this](const QString &path) {
            started << path;
            return true;
        };
    }
    ~UpdateContext()
    {
        frm.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    QString file(const QString &name) const { return database.folder() + name; }
    void writeFile(const QString &name, const QByteArray &content) const
    {
        QFile f(file(name));
        if (!f.open(QIODevice::WriteOnly) || f.write(content) != content.size())
            qFatal("cannot write %s", qPrintable(name));
    }
    QByteArray readFile(const QString &name) const
    {
        QFile f(file(name));
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    bool menusOn() const { return frm->Caricomagazzino1->isEnabled() && frm->Controllaaggiornamentiora1->isEnabled(); }
    // The start-up tick: the silent check, then the menus.
    void startUp() { frm->Timer1Timer(); }
    // "&Controlla aggiornamenti ora".
    void checkNow() { frm->Controllaaggiornamentiora1->trigger(); }

    TestDatabase database;
    ScriptedPrompter prompter;
    std::unique_ptr<TfrmMain> frm;
    TFrmWebUpdates *updates = nullptr;
    int terminations = 0;
    QStringList started;
};

// Nothing of a refused or failed download is left: no file, no window, no hourglass, the database
// open, the executable in its place.
void verifyNothingLeft(const UpdateContext &ctx)
{
    QVERIFY(!QFileInfo::exists(ctx.file(QStringLiteral("Brivola_upd"))));
    QVERIFY(!ctx.updates->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(dmGenerale->isDatabaseOpen());
    QCOMPARE(ctx.readFile(QStringLiteral("Brivola")), QByteArray("old program"));
    QVERIFY(!QFileInfo::exists(ctx.file(QStringLiteral("Brivola.old"))));
    QCOMPARE(ctx.terminations, 0);
    QVERIFY(ctx.started.isEmpty());
}

} // namespace

class TestWebUpdates : public QObject {
    Q_OBJECT
private slots:
    void cleanupTestCase() { db::engine::shutdown(); }

    void versionAnswers_data();
    void versionAnswers();
    void versionComparedWithoutRegardToCase();
    void failedRequests_data();
    void failedRequests();
    void offline_data();
    void offline();
    void noUpdateAddress();
    void pendingChangesComeFirst();
    void refusedDownloads_data();
    void refusedDownloads();
    void versionWithoutDigestIsNotOffered();
    void installedPackageIsNotSelfUpdated();
    void handOver_data();
    void handOver();
};

// Each answer is checked in both modes: first the silent check of the start-up tick (only the
// question may appear, and the menus come on), then the menu command.
void TestWebUpdates::versionAnswers_data()
{
    QTest::addColumn<int>("status");
    QTest::addColumn<QByteArray>("answer");
    QTest::addColumn<QString>("offered");     // the version offered (declined); empty: no question
    QTest::addColumn<QString>("message");     // the menu's message: "info:" or "error:" + its text
    const QByteArray digest = "\n" + QByteArray(64, 'a') + "\n";
    QTest::newRow("same version") << 200 << QByteArray("2.1.2\n") << "" << "info:" + UpToDate;
    QTest::newRow("same version, blanks and CRLF") << 200 << " 2.1.2 \r\n" + digest << "" << "info:" + UpToDate;
    QTest::newRow("older version offered") << 200 << "2.0.9" + digest << "2.0.9" << "";
    QTest::newRow("newer version offered") << 200 << "2.2.0\r\n" + QByteArray(64, 'F') << "2.2.0" << "";
    QTest::newRow("empty answer") << 200 << QByteArray() << "" << "";
    QTest::newRow("blank first line") << 200 << QByteArray(" \r\n2.2.0\n") << "" << "";
    QTest::newRow("binary answer") << 200 << QByteArray("MZ\x90\x00\x03\x00\x00\x00\x04\x00", 10) << ""
                                   << "error:risposta non valida";
    QTest::newRow("html page") << 200 << QByteArray("<html><body>Servizio sospeso</body></html>") << ""
                               << "error:risposta non valida";
    QTest::newRow("digest not hexadecimal") << 200 << QByteArray("2.2.0\nnon-un-digest\n") << ""
                                            << "error:risposta non valida";
    QTest::newRow("HTTP 500") << 500 << QByteArray("Internal error") << "" << "error:errore HTTP 500";
}

void TestWebUpdates::versionAnswers()
{
    QFETCH(int, status);
    QFETCH(QByteArray, answer);
    QFETCH(QString, offered);
    QFETCH(QString, message);

    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "93.184.216.34\n"});
    server.route(QStringLiteral("version.php"), {status, answer});
    UpdateContext ctx(server.base());

    if (!offered.isEmpty())
        ctx.prompter.expectAsk(offer(offered), false);
    QVERIFY(!ctx.menusOn());
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();

    ctx.prompter.reset();
    if (!offered.isEmpty())
        ctx.prompter.expectAsk(offer(offered), false);
    if (message.startsWith(QLatin1String("info:")))
        ctx.prompter.expectInfo(message.mid(5));
    else if (message.startsWith(QLatin1String("error:")))
        ctx.prompter.expectError(message.mid(6));
    ctx.checkNow();
    ctx.prompter.verifyDone();

    // Both checks asked for the public address and the version, never for the program.
    QCOMPARE(server.requests.size(), 4);
    for (const Request &r : std::as_const(server.requests)) {
        QVERIFY(r.path != QLatin1String("/brivola/downloader.php"));
        QCOMPARE(r.userAgent, TFrmWebUpdates::UserAgent.toLatin1());
    }
    QCOMPARE(server.requests.at(1).query, QStringLiteral("software=Brivola"));
    if (status == 200 && message.isEmpty() && offered.isEmpty())
        QVERIFY(ctx.updates->Version.isEmpty());   // an empty answer is not taken as "up to date"
    verifyNothingLeft(ctx);
}

void TestWebUpdates::versionComparedWithoutRegardToCase()
{
    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "1.2.3.4"});
    server.route(QStringLiteral("version.php"), {200, "2.1.2-RC1\n" + sha256Hex("programma")});
    UpdateContext ctx(server.base());
    TFrmWebUpdates &w = *ctx.updates;
    w.BaseUrl = server.base();
    w.SoftwareName = QStringLiteral("Brivola");

    QString version = QStringLiteral("2.1.2-rc1");
    QVERIFY(!w.NewVersionAvailable(version, true));
    QCOMPARE(version, QStringLiteral("2.1.2-rc1"));
    QCOMPARE(w.Version, QStringLiteral("2.1.2-RC1"));
    QCOMPARE(w.PublicAddress, QStringLiteral("1.2.3.4"));

    // Another version replaces the caller's, asked or not.
    version = QStringLiteral("2.1.1");
    QVERIFY(w.NewVersionAvailable(version, false));
    QCOMPARE(version, QStringLiteral("2.1.2-RC1"));
    QVERIFY(w.DownloadAccepted);
    ctx.prompter.verifyDone();
}

void TestWebUpdates::failedRequests_data()
{
    QTest::addColumn<QString>("failure");
    QTest::addColumn<QString>("message");   // part of the menu's error; empty: a plain notice instead
    QTest::newRow("redirect loop") << "loop" << "troppi reindirizzamenti";
    QTest::newRow("server never answers") << "silent" << "non ha risposto entro 1,5 secondi";
    QTest::newRow("answer stops halfway") << "stall" << "non ha risposto entro 1,5 secondi";
    QTest::newRow("no myip.php") << "nomyip" << "errore HTTP 404";
    QTest::newRow("nobody listens on the port") << "refused" << "Impossibile contattare il server";
    QTest::newRow("redirect followed") << "moved" << "";
}

void TestWebUpdates::failedRequests()
{
    QFETCH(QString, failure);
    QFETCH(QString, message);

    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "1.2.3.4"});
    QString base = server.base();
    const QByteArray self = base.toLatin1() + "version.php?software=Brivola";
    if (failure == QLatin1String("loop"))
        server.route(QStringLiteral("version.php"), {302, "", self});
    else if (failure == QLatin1String("silent"))
        server.route(QStringLiteral("version.php"), Reply{200, "2.1.2\n", {}, true});
    else if (failure == QLatin1String("stall"))
        server.route(QStringLiteral("version.php"), Reply{200, "2.1.2\n", {}, false, 2});
    else if (failure == QLatin1String("nomyip"))
        server.route(QStringLiteral("myip.php"), {404, "not found"});
    else if (failure == QLatin1String("refused"))
        base = QStringLiteral("http://127.0.0.1:%1/brivola/").arg(closedPort());
    else if (failure == QLatin1String("moved")) {
        server.route(QStringLiteral("version.php"), {301, "", base.toLatin1() + "nuovo/version.php?software=Brivola"});
        server.route(QStringLiteral("nuovo/version.php"), {200, "2.1.2\n"});
    }
    UpdateContext ctx(base);

    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();

    ctx.prompter.reset();
    if (message.isEmpty())
        ctx.prompter.expectInfo(UpToDate);
    else
        ctx.prompter.expectError(message);
    ctx.checkNow();
    ctx.prompter.verifyDone();
    verifyNothingLeft(ctx);
}

void TestWebUpdates::offline_data()
{
    QTest::addColumn<bool>("fullQueue");
    QTest::newRow("host name that does not resolve") << false;
    QTest::newRow("host that does not answer in time") << true;
}

void TestWebUpdates::offline()
{
    QFETCH(bool, fullQueue);
    FullQueue queue;
    UpdateContext ctx(fullQueue ? QStringLiteral("http://127.0.0.1:%1/").arg(queue.port())
                                : QStringLiteral("https://aggiornamenti.brivola.invalid/"));
    ctx.updates->ProbeTimeoutMs = 300;
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();

    ctx.prompter.expectInfo(Offline);
    ctx.checkNow();
    ctx.prompter.verifyDone();
    verifyNothingLeft(ctx);
}

void TestWebUpdates::noUpdateAddress()
{
    UpdateContext ctx{QString()};
    QCOMPARE(AppConfig().UpdateBaseUrl, QString());
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();

    ctx.prompter.expectInfo(
        QStringLiteral("Nessun indirizzo per gli aggiornamenti configurato (chiave UpdateUrl in Brivola.ini)."));
    ctx.checkNow();
    ctx.prompter.verifyDone();
}

// The update closes the database: with changes pending the menu command stops at the usual message.
void TestWebUpdates::pendingChangesComeFirst()
{
    TestHttpServer server;
    UpdateContext ctx(server.base());
    ctx.startUp();
    ctx.prompter.reset();   // the silent check found no server answers
    server.requests.clear();
    dmGenerale->AfterChange();
    ctx.prompter.expectInfo(QStringLiteral("Modifiche in sospeso! Salvare o annullare prima di contiunuare."));
    ctx.checkNow();
    ctx.prompter.verifyDone();
    QVERIFY(server.requests.isEmpty());
}

// A download the user accepted and the program refused: the reason is told in both modes.
void TestWebUpdates::refusedDownloads_data()
{
    QTest::addColumn<QByteArray>("program");
    QTest::addColumn<QByteArray>("digest");   // announced with the version
    QTest::addColumn<int>("status");
    QTest::addColumn<qint64>("stallAfter");
    QTest::addColumn<QString>("message");
    const QByteArray good = script("exit 0");
    const QByteArray thousand = script("exit 0", 1000).left(1000);
    QTest::newRow("exactly 1000 bytes") << thousand << sha256Hex(thousand) << 200 << qint64(-1) << "1000 byte";
    QTest::newRow("digest mismatch") << good << sha256Hex("altro programma") << 200 << qint64(-1)
                                     << "non corrisponde all'impronta SHA-256";
    QTest::newRow("HTTP 500") << good << sha256Hex(good) << 500 << qint64(-1) << "errore HTTP 500";
    QTest::newRow("download stops halfway") << good << sha256Hex(good) << 200 << qint64(2000)
                                            << "non ha risposto entro";
}

void TestWebUpdates::refusedDownloads()
{
    QFETCH(QByteArray, program);
    QFETCH(QByteArray, digest);
    QFETCH(int, status);
    QFETCH(qint64, stallAfter);
    QFETCH(QString, message);

    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "1.2.3.4"});
    server.route(QStringLiteral("version.php"), {200, "2.2.0\n" + digest});
    server.route(QStringLiteral("downloader.php"), Reply{status, program, {}, false, stallAfter});
    UpdateContext ctx(server.base());
    // A stale update program of an earlier attempt does not survive either.
    ctx.writeFile(QStringLiteral("Brivola_upd"), script("exit 0"));

    ctx.prompter.expectAsk(offer(QStringLiteral("2.2.0")), true);
    ctx.prompter.expectError(message);
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();
    verifyNothingLeft(ctx);

    ctx.prompter.reset();
    ctx.prompter.expectAsk(offer(QStringLiteral("2.2.0")), true);
    ctx.prompter.expectError(message);
    ctx.checkNow();
    ctx.prompter.verifyDone();
    verifyNothingLeft(ctx);
    const int downloads = int(std::count_if(server.requests.cbegin(), server.requests.cend(), [](const Request &r) {
        return r.path == QLatin1String("/brivola/downloader.php");
    }));
    QCOMPARE(downloads, 2);
}

// A version announced without the digest of its program is not offered: from the menu the user is
// told why, the start-up check says nothing; nothing is downloaded.
void TestWebUpdates::versionWithoutDigestIsNotOffered()
{
    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "1.2.3.4"});
    server.route(QStringLiteral("version.php"), {200, "2.2.0\n"});
    server.route(QStringLiteral("downloader.php"), {200, script("exit 0")});
    UpdateContext ctx(server.base());
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();

    ctx.prompter.expectError(QStringLiteral("E' disponibile la versione 2.2.0, ma il server degli aggiornamenti non ne "
                                            "indica l'impronta SHA-256: l'aggiornamento non può essere scaricato."));
    ctx.checkNow();
    ctx.prompter.verifyDone();
    verifyNothingLeft(ctx);
    for (const Request &r : std::as_const(server.requests))
        QVERIFY(r.path != QLatin1String("/brivola/downloader.php"));
}

// A program installed as a system package is updated by its package: no request is made.
void TestWebUpdates::installedPackageIsNotSelfUpdated()
{
    TestHttpServer server;
    server.route(QStringLiteral("version.php"), {200, "2.2.0\n" + sha256Hex("x")});
    UpdateContext ctx(server.base());
    ctx.writeFile(QStringLiteral("installazione.ini"), "ProgramFolder=~/.local/share/Brivola\n");
    ctx.startUp();
    QVERIFY(ctx.menusOn());
    ctx.prompter.verifyDone();
    ctx.prompter.expectInfo(QStringLiteral("Brivola è installato come pacchetto del sistema: per aggiornarlo "
                                           "installare il pacchetto della nuova versione."));
    ctx.checkNow();
    ctx.prompter.verifyDone();
    QVERIFY(server.requests.isEmpty());
}

void TestWebUpdates::handOver_data()
{
    QTest::addColumn<QByteArray>("commands");   // what the stand-in update program does
    QTest::addColumn<bool>("replaces");         // it leaves a new executable
    QTest::addColumn<bool>("timeout");          // it is still running at the limit
    QTest::newRow("replaces the executable") << QByteArray("printf 'new program' > \"$(dirname \"$0\")/Brivola\"")
                                              << true << false;
    QTest::newRow("leaves no executable") << QByteArray("exit 0") << false << false;
    QTest::newRow("runs past the limit") << QByteArray("exec sleep 30") << false << true;
}

void TestWebUpdates::handOver()
{
    QFETCH(QByteArray, commands);
    QFETCH(bool, replaces);
    QFETCH(bool, timeout);

    const QByteArray program = script(commands, 300 * 1024);
    TestHttpServer server;
    server.route(QStringLiteral("myip.php"), {200, "1.2.3.4"});
    server.route(QStringLiteral("version.php"), {200, "2.2.0\r\n" + sha256Hex(program).toUpper() + "\r\n"});
    server.route(QStringLiteral("downloader.php"), {200, program});
    UpdateContext ctx(server.base());
    ctx.updates->UpdateProgramTimeoutMs = timeout ? 500 : 10000;
    ctx.writeFile(QStringLiteral("Brivola.old"), "older program");
    const QString update = ctx.file(QStringLiteral("Brivola_upd"));

    // The window is up while the bar moves; one view of it is kept for the screenshots.
    QList<int> positions;
    bool hiddenWhileMoving = false;
    connect(ctx.updates->ProgressBar1, &QProgressBar::valueChanged, this, [&](int value) {
        positions << value;
        hiddenWhileMoving = hiddenWhileMoving || !ctx.updates->isVisible();
        const QString dir = qEnvironmentVariable("BRIVOLA_SCREENSHOTS");
        if (positions.size() == 3 && !dir.isEmpty() && QTest::currentDataTag() == QByteArray("replaces the executable"))
            ctx.updates->grab().save(dir + QStringLiteral("/webupdates-download.png"));
    });

    ctx.prompter.expectAsk(offer(QStringLiteral("2.2.0")), true);
    ctx.prompter.expectInfo(Restarting);
    if (timeout)
        ctx.prompter.expectInfo(QStringLiteral("Timeout: ") + update);
    ctx.startUp();
    ctx.prompter.verifyDone();

    // The download: every block moved the bar, up to the whole size.
    QVERIFY2(positions.size() >= 3, qPrintable(QString::number(positions.size())));
    QCOMPARE(positions.last(), int(program.size()));
    QCOMPARE(ctx.updates->ProgressBar1->maximum(), int(program.size()));
    QVERIFY(std::is_sorted(positions.cbegin(), positions.cend()));
    QVERIFY(!hiddenWhileMoving);
    QVERIFY(!ctx.updates->isVisible());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(QFileInfo(update).size(), program.size());
    QVERIFY(QFileInfo(update).isExecutable());

    // The requests, each with the program's User-Agent; the key is the VAT number.
    QStringList asked;
    for (const Request &r : std::as_const(server.requests)) {
        asked << r.path.mid(9) + (r.query.isEmpty() ? QString() : QLatin1Char('?') + r.query);
        QCOMPARE(r.userAgent, QByteArray("Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12"));
    }
    QCOMPARE(asked, QStringList({"myip.php", "version.php?software=Brivola", "myip.php",
                                 "downloader.php?software=Brivola&key=IT%2001234567890"}));

    // The hand-over: the database closed, the executable kept as .old, the restart when there is
    // something to restart, and the end of the program.
    QVERIFY(!dmGenerale->isDatabaseOpen());
    QCOMPARE(ctx.readFile(QStringLiteral("Brivola.old")), QByteArray("old program"));
    QCOMPARE(ctx.readFile(QStringLiteral("Brivola")), replaces ? QByteArray("new program") : QByteArray());
    QCOMPARE(QFileInfo::exists(ctx.file(QStringLiteral("Brivola"))), replaces);
    QCOMPARE(ctx.started, replaces ? QStringList{ctx.file(QStringLiteral("Brivola"))} : QStringList());
    QCOMPARE(ctx.terminations, 1);
    QVERIFY(ctx.menusOn());
}

QTEST_MAIN(TestWebUpdates)
#include "tst_webupdates.moc"
