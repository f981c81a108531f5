/*
 * Checks an update server for a newer version of the program, downloads its update program while
 * this window shows the progress, and hands over to it. The calls go in order. NewVersionAvailable
 * sets Version, ExpectedSha256 and DownloadAccepted. DownloadUpdate runs only when
 * DownloadAccepted is set, and it sets DownloadComplete once download() has checked the file's
 * size and digest. ApplyUpdate runs only when DownloadComplete is set. Every request goes through
 * get(), which blocks in a local event loop that ignores user input and throws WebUpdateError on
 * failure, while IsOnline is a separate TCP probe of the same host.
 */
#include "FrmWebUpdates.h"

#include "app/AppConfig.h"
#include "app/Cipher.h"
#include "ui/Prompter.h"

#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPainter>
#include <QPointer>
#include <QProcess>
#include <QProgressBar>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QScreen>
#include <QTcpSocket>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtMath>
#include <limits>

// Points at the first window constructed while it is null; that window's destructor sets it back
// to null.
TFrmWebUpdates *FrmWebUpdates = nullptr;

QString &ProgramToStartAtExit()
{
    // One string for the whole run, created on first use; the default StartProgram writes to it
    // and the caller reads it back through the same reference.
    static QString path;
    return path;
}

namespace {

// The answers of myip.php and version.php are a few bytes; anything longer is not theirs.
constexpr qint64 MaxTextAnswer = 64 * 1024;
// A download of this size or less is an error page, not the update program.
constexpr qint64 MinUpdateProgramSize = 1000;

// A version as the server writes it: letters, digits and the usual separators, nothing else.
const QRegularExpression VersionPattern(QStringLiteral("^[0-9A-Za-z][0-9A-Za-z._+-]{0,31}$"));
// Exactly 64 hexadecimal digits in either case; NewVersionAvailable lowers the accepted digest
// before keeping it.
const QRegularExpression Sha256Pattern(QStringLiteral("^[0-9A-Fa-f]{64}$"));

// Blanks and control characters removed at both ends.
QString trimControl(const QString &text)
{
    // Every code unit up to 0x20 (blank, tab, CR, LF, NUL and the other controls) is trimmed at
    // the ends; inner ones stay. Example: "\t2.4\r\n" gives "2.4", while "2 4" is kept as it is.
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && text.at(begin).unicode() <= 0x20)
        ++begin;
    while (end > begin && text.at(end - 1).unicode() <= 0x20)
        --end;
    return text.mid(begin, end - begin);
}

QString seconds(int ms)
{
    // Milliseconds shown as seconds with an Italian decimal comma and at most three significant
    // digits: 15000 gives "15", 1500 gives "1,5".
    return QLocale(QLocale::Italian).toString(ms / 1000.0, 'g', 3);
}

// A small spinning ring of dots: the animation under the progress bar.
class BusyIndicator : public QWidget {
public:
    explicit BusyIndicator(QWidget *parent) : QWidget(parent)
    {
        // Ten steps of 80 ms each, so while running the ring turns once every 800 ms.
        timer_.setInterval(80);
        QObject::connect(&timer_, &QTimer::timeout, this, [this] {
            step_ = (step_ + 1) % Dots;
            update();
        });
    }
    void setRunning(bool running)
    {
        if (running)
            timer_.start();
        else
            timer_.stop();
    }
    bool isRunning() const { return timer_.isActive(); }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        const QPointF centre = QRectF(rect()).center();
        // The dots sit 3 pixels inside the smaller side: a 30×30 widget gives radius 12, and dots
        // of radius 2.5 stay within the 15-pixel half-width.
        const qreal radius = qMin(width(), height()) / 2.0 - 3.0;
        for (int i = 0; i < Dots; ++i) {
            // The dot at the current step is the darkest; the ones behind it fade out.
            const int age = (step_ - i + Dots) % Dots;
            QColor colour(0, 70, 160);
            colour.setAlphaF(1.0 - age / double(Dots));
            p.setBrush(colour);
            const qreal angle = 2 * M_PI * i / Dots;
            p.drawEllipse(centre + QPointF(radius * qCos(angle), radius * qSin(angle)), 2.5, 2.5);
        }
    }

private:
    static constexpr int Dots = 10;
    QTimer timer_;
    int step_ = 0;
};

} // namespace

// A tool window without a frame; the visible border is drawn by paintEvent instead.
TFrmWebUpdates::TFrmWebUpdates(QWidget *parent) : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("FrmWebUpdates"));
    setWindowTitle(QStringLiteral("Aggiornamenti WEB"));
    setFixedSize(287, 105);
    // Without this, the white Window colour set below would not be painted behind the child
    // widgets.
    setAutoFillBackground(true);
    QPalette pal = palette();
    pal.setColor(QPalette::Window, Qt::white);
    pal.setColor(QPalette::WindowText, Qt::black);
    setPalette(pal);

    Label1 = new QLabel(QStringLiteral("Download in corso..."), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAlignment(Qt::AlignCenter);
    QFont f = Label1->font();
    f.setBold(true);
    Label1->setFont(f);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setFixedHeight(16);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    // Held through a plain QWidget pointer; setAnimationRunning casts it back to BusyIndicator, so
    // it must stay one.
    Animate1 = new BusyIndicator(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setFixedSize(30, 30);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    layout->addWidget(Label1);
    layout->addWidget(ProgressBar1);
    layout->addWidget(Animate1, 0, Qt::AlignHCenter);

    network_ = new QNetworkAccessManager(this);
    // The default restart only records the path for main() to start after the program exits, and
    // reports success.
    StartProgram = [](const QString &path) {
        ProgramToStartAtExit() = path;
        return true;
    };
    OnTerminate = [] { QCoreApplication::exit(0); };

    // Only the first instance becomes the global one; later instances leave it unchanged.
    if (!FrmWebUpdates)
        FrmWebUpdates = this;
}

TFrmWebUpdates::~TFrmWebUpdates()
{
    if (FrmWebUpdates == this)
        FrmWebUpdates = nullptr;
}

void TFrmWebUpdates::paintEvent(QPaintEvent *event)
{
    QWidget::paintEvent(event);
    QPainter p(this);
    p.setPen(Qt::black);
    // Shrunk by one pixel on the right and bottom so that the 1-pixel frame falls inside the
    // widget.
    p.drawRect(rect().adjusted(0, 0, -1, -1));
}

void TFrmWebUpdates::setAnimationRunning(bool running)
{
    static_cast<BusyIndicator *>(Animate1)->setRunning(running);
}

QString TFrmWebUpdates::UpdateProgramPath() const
{
    // ProgramFolder and the name are joined as text, with no separator added; Windows also gets
    // the ".exe" suffix.
    QString path = AppConfig().ProgramFolder + SoftwareName + QStringLiteral("_upd");
#ifdef Q_OS_WIN
    path += QStringLiteral(".exe");
#endif
    return path;
}

QString TFrmWebUpdates::executablePath() const
{
    // An empty ExecutablePath stands for this process's own executable file.
    return ExecutablePath.isEmpty() ? QCoreApplication::applicationFilePath() : ExecutablePath;
}

QString TFrmWebUpdates::OldProgramPath() const
{
    const QFileInfo exe(executablePath());
#ifdef Q_OS_WIN
    // completeBaseName drops only the last suffix, so "C:/App/prog.exe" becomes "C:/App/prog.old".
    return exe.path() + QLatin1Char('/') + exe.completeBaseName() + QStringLiteral(".old");
#else
    // Executables have no extension here: the whole name keeps, ".old" follows it.
    return exe.filePath() + QStringLiteral(".old");
#endif
}

// --- Connection probe ---------------------------------------------------------------------------

bool TFrmWebUpdates::IsOnline()
{
    // An unparsable base address, or one without a host, counts as offline without any network
    // attempt.
    const QUrl url(BaseUrl);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const bool https = url.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0;
    // An explicit port in BaseUrl wins; otherwise https gives 443 and any other scheme gives 80.
    const int port = url.port(https ? 443 : 80);

    QTcpSocket socket;
    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    bool done = false;
    bool online = false;
    // Only the first outcome counts: a timeout after a connection, or an error after a timeout, no
    // longer changes online or quits the loop a second time.
    const auto finish = [&](bool result) {
        if (done)
            return;
        done = true;
        online = result;
        loop.quit();
    };
    connect(&socket, &QTcpSocket::connected, &loop, [&] { finish(true); });
    // Refused: the host is there and answers, only nobody listens on the port.
    connect(&socket, &QAbstractSocket::errorOccurred, &loop,
            [&](QAbstractSocket::SocketError error) { finish(error == QAbstractSocket::ConnectionRefusedError); });
    connect(&limit, &QTimer::timeout, &loop, [&] { finish(false); });
    limit.start(ProbeTimeoutMs);
    socket.connectToHost(url.host(), quint16(port));
    // An error already signalled inside connectToHost has decided the result; starting the loop
    // then would only wait for the timer.
    if (!done)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    // Drops the connection at once, since only reaching the host mattered.
    socket.abort();
    return online;
}

// --- Requests -----------------------------------------------------------------------------------

QUrl TFrmWebUpdates::requestUrl(const QString &script, bool withSoftware, bool withKey) const
{
    // BaseUrl and the script name are joined as plain text, with no separator added.
    QUrl url(BaseUrl + script);
    QByteArray query;
    // With both flags the query is "software=NAME&key=KEY", each value percent-encoded; callers
    // ask for the key only together with the software.
    if (withSoftware)
        query += "software=" + QUrl::toPercentEncoding(SoftwareName);
    if (withKey)
        query += "&key=" + QUrl::toPercentEncoding(Key);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);
    return url;
}

QByteArray TFrmWebUpdates::get(const QUrl &url, QIODevice *sink)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::UserAgentHeader, UserAgent);
    // Redirects are followed, but never from https down to http, and a loop ends with an error.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setMaximumRedirectsAllowed(MaxRedirects);
    // AlwaysNetwork means no cached answer can stand in for the server's current one.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);

    QNetworkReply *reply = network_->get(request);
    // Runs on every exit, a throw included. The disconnect stops the lambdas, which capture this
    // frame's locals, from firing after return, and deleteLater frees the reply once control is
    // back in the event loop.
    const auto dispose = qScopeGuard([reply] {
        reply->disconnect();
        reply->deleteLater();
    });

    QEventLoop loop;
    QTimer limit;
    limit.setSingleShot(true);
    // For a text answer the timer is started only once, so the whole request must end within
    // RequestTimeoutMs; take() restarts it on each block only when writing to a sink.
    limit.setInterval(RequestTimeoutMs);
    bool timedOut = false;
    bool tooLong = false;
    QString writeError;
    QByteArray body;

    qint64 received = 0;
    // The bar follows every block: its maximum is the announced size, its position the bytes so far
    // (in kilobytes when the size would not fit its range). Without an announced size it only shows
    // that the transfer goes on.
    const auto showProgress = [&] {
        const qint64 total = reply->header(QNetworkRequest::ContentLengthHeader).toLongLong();
        // With no Content-Length, or a zero one, the range 0..0 turns the bar into a busy
        // indicator.
        if (total <= 0) {
            ProgressBar1->setRange(0, 0);
            return;
        }
        // A size beyond int's range is shown in kilobytes: 3,221,225,472 bytes becomes a maximum
        // of 3,145,728.
        const int shift = total > std::numeric_limits<int>::max() ? 10 : 0;
        // The range is set again only when the maximum changes, not on every block.
        if (ProgressBar1->maximum() != int(total >> shift))
            ProgressBar1->setRange(0, int(total >> shift));
        // qMin holds the bar at its maximum when more bytes arrive than were announced.
        ProgressBar1->setValue(int(qMin(received, total) >> shift));
    };
    const auto take = [&] {
        const QByteArray block = reply->readAll();
        if (block.isEmpty())
            return;
        if (sink) {
            limit.start();   // a download is bounded by its silences, not by its length
            // A short write aborts the transfer and keeps the file's error text for the message.
            if (sink->write(block) != block.size()) {
                writeError = sink->errorString();
                reply->abort();
                return;
            }
            received += block.size();
            showProgress();
        } else {
            body += block;
            // Past 64 KiB a text answer is abandoned instead of growing in memory.
            if (body.size() > MaxTextAnswer) {
                tooLong = true;
                reply->abort();
            }
        }
    };
    connect(reply, &QNetworkReply::readyRead, &loop, take);
    connect(&limit, &QTimer::timeout, &loop, [&] {
        timedOut = true;
        reply->abort();
    });
    // finished also arrives after each of the aborts above, so every way out of the loop passes
    // through here.
    connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    limit.start();
    // A reply that has already finished never emits finished again, so the loop would only end at
    // the timeout.
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    limit.stop();
    // Collects whatever the last readyRead left in the reply; after one of this function's own
    // aborts, nothing more is wanted.
    if (!timedOut && !tooLong && writeError.isEmpty())
        take();

    // Zero when no HTTP answer arrived at all, for example when the connection was refused.
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    QString reason;
    // This function's own reasons come first because its aborts also leave the reply with an
    // OperationCanceledError, whose text would hide the real cause.
    if (timedOut)
        reason = QStringLiteral("il server non ha risposto entro %1 secondi").arg(seconds(RequestTimeoutMs));
    else if (tooLong)
        reason = QStringLiteral("la risposta è troppo lunga");
    else if (!writeError.isEmpty())
        reason = QStringLiteral("impossibile scrivere il file: %1").arg(writeError);
    else if (reply->error() == QNetworkReply::TooManyRedirectsError)
        reason = QStringLiteral("troppi reindirizzamenti (più di %1)").arg(MaxRedirects);
    else if (reply->error() == QNetworkReply::InsecureRedirectError)
        reason = QStringLiteral("reindirizzamento da https a http rifiutato");
    else if (status >= 300)
        reason = QStringLiteral("errore HTTP %1 %2")
                     .arg(status)
                     .arg(reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString())
                     .trimmed();
    else if (reply->error() != QNetworkReply::NoError)
        reason = reply->errorString();
    // The URL in the message drops the query and user info, so the Key sent to downloader.php
    // never appears in it.
    if (!reason.isEmpty())
        throw WebUpdateError(QStringLiteral("Impossibile contattare il server degli aggiornamenti (%1): %2.")
                                 .arg(url.toString(QUrl::RemoveQuery | QUrl::RemoveUserInfo), reason));
    return body;
}

// --- The check ----------------------------------------------------------------------------------

bool TFrmWebUpdates::NewVersionAvailable(QString &version, bool ask)
{
    // version may be this window's own Version, which the answer overwrites.
    const QString current = version;
    // Reset first, so a check that fails or finds nothing leaves no earlier acceptance or digest
    // for DownloadUpdate to use.
    DownloadAccepted = false;
    ExpectedSha256.clear();

    // If this request fails, it throws before the version is even asked for.
    PublicAddress = trimControl(QString::fromUtf8(get(requestUrl(QStringLiteral("myip.php"), false, false))));

    const QByteArray answer = get(requestUrl(QStringLiteral("version.php"), true, false));
    // CRLF is tried first, so "2.4\r\nABC…" splits into the version and the digest rather than
    // into three lines.
    const QStringList lines = QString::fromUtf8(answer).split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    // An empty answer has no line at all; a final line break does not start another one.
    Version = answer.isEmpty() ? QString() : trimControl(lines.value(0));
    // When no version is announced, the result is "no update" rather than an error.
    if (Version.isEmpty())
        return false;
    const QString digest = trimControl(lines.value(1));
    // The answer must hold a valid version, no NUL byte anywhere, and a digest that is either
    // absent or exactly 64 hex digits; anything else is rejected.
    if (!VersionPattern.match(Version).hasMatch() || answer.contains('\0')
        || (!digest.isEmpty() && !Sha256Pattern.match(digest).hasMatch())) {
        // Cleared so that no rejected text stays in Version after the throw.
        Version.clear();
        throw WebUpdateError(QStringLiteral("Il server degli aggiornamenti ha dato una risposta non valida alla "
                                            "richiesta della versione."));
    }
    ExpectedSha256 = digest.toLower();
    // The same version in any case, such as "2.4A" against "2.4a", means no update, and no digest
    // is required then; Version now holds the server's spelling.
    if (Version.compare(current, Qt::CaseInsensitive) == 0)
        return false;
    // Without the digest there is no way to tell the server's program from anything else: the
    // version is not offered for a download that would be refused.
    if (ExpectedSha256.isEmpty())
        throw WebUpdateError(QStringLiteral("E' disponibile la versione %1, ma il server degli aggiornamenti non ne "
                                            "indica l'impronta SHA-256: l'aggiornamento non può essere scaricato.")
                                 .arg(Version));

    // The caller's variable changes only when a newer version has been found.
    version = Version;
    bool accepted = true;
    if (ask)
        accepted = ui::prompter().ask(QStringLiteral("E' disponibile la versione ") + Version + QStringLiteral("\n")
                                          + QStringLiteral("Vuoi scaricarla?"),
                                      QStringLiteral("Conferma"), ui::Icon::Question, true);
    // With ask false, every new version that comes with a digest is accepted at once.
    DownloadAccepted = accepted;
    return accepted;
}

void TFrmWebUpdates::download(const QString &path)
{
    QFile file(path);
    // Truncate ensures older content never mixes with the new download.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw WebUpdateError(QStringLiteral("Impossibile creare il file %1: %2.").arg(path, file.errorString()));

    // Asked again before the download; if it fails, the download ends before it starts.
    PublicAddress = trimControl(QString::fromUtf8(get(requestUrl(QStringLiteral("myip.php"), false, false))));
    // Back to a determinate bar, since an earlier download may have left it in busy mode.
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    get(requestUrl(QStringLiteral("downloader.php"), true, true), &file);
    // Flushed before the size is read from disk, so buffered data is counted.
    if (!file.flush())
        throw WebUpdateError(QStringLiteral("Impossibile scrivere il file %1: %2.").arg(path, file.errorString()));
    file.close();

    const qint64 size = QFileInfo(path).size();
    // 1000 bytes or fewer are refused, while 1001 bytes pass on to the digest check.
    if (size <= MinUpdateProgramSize)
        throw WebUpdateError(QStringLiteral("Il server degli aggiornamenti non ha inviato il programma di "
                                            "aggiornamento (%1 byte ricevuti).")
                                 .arg(size));
    // ExpectedSha256 is in lower case. The refused file is removed by DownloadUpdate's catch, not
    // here.
    if (Sha256FileHex(path) != ExpectedSha256)
        throw WebUpdateError(QStringLiteral("Il programma di aggiornamento scaricato non corrisponde all'impronta "
                                            "SHA-256 indicata dal server: è stato eliminato e non verrà eseguito."));
}

bool TFrmWebUpdates::DownloadUpdate()
{
    // Proceeds only after NewVersionAvailable accepted a version in this check.
    if (!DownloadAccepted)
        return false;
    DownloadComplete = false;
    const QString path = UpdateProgramPath();
    // A leftover update program from an earlier run must go first; if it cannot be removed,
    // nothing is downloaded.
    if (QFile::exists(path) && !QFile::remove(path))
        throw WebUpdateError(QStringLiteral("Impossibile sostituire il file %1.").arg(path));
    // Without the digest there is no way to tell the server's program from anything else.
    if (ExpectedSha256.isEmpty())
        throw WebUpdateError(QStringLiteral("Il server degli aggiornamenti non ha indicato l'impronta SHA-256 "
                                            "del programma di aggiornamento: l'aggiornamento non viene scaricato."));

    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Centred on the primary screen's available area; without a primary screen the window stays
    // where it is.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    setAnimationRunning(true);
    show();
    raise();
    // Lets the window paint before get() blocks, while user input stays excluded.
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    // Restores the cursor, stops the animation and hides the window, on success and on a throw
    // alike.
    const auto restore = qScopeGuard([this] {
        setAnimationRunning(false);
        QApplication::restoreOverrideCursor();
        hide();
    });

    // On any failure, partial or refused file alike, what download() wrote is removed before the
    // error goes on to the caller.
    try {
        download(path);
    } catch (...) {
        QFile::remove(path);
        throw;
    }
    DownloadComplete = true;
    return true;
}

// --- The hand-over ------------------------------------------------------------------------------

void TFrmWebUpdates::ApplyUpdate()
{
    // Proceeds only after a download that passed the size and digest checks.
    if (!DownloadComplete)
        return;
    const QString exe = executablePath();
    const QString old = OldProgramPath();
    const QString update = UpdateProgramPath();

    // QFile::rename does not overwrite an existing target, so an earlier ".old" file is removed
    // first.
    if (QFile::exists(old))
        QFile::remove(old);
    if (!QFile::rename(exe, old)) {
        // The update program could not replace the executable either: the program restarts as it is.
        ui::prompter().error(QStringLiteral("Impossibile rinominare %1 in %2: l'aggiornamento non viene applicato.")
                                 .arg(exe, old));
        // The update program is discarded; the executable keeps its name and is restarted below.
        QFile::remove(update);
    } else {
        ui::prompter().info(QStringLiteral("L'applicazione verrà ora chiusa e rilanciata") + QStringLiteral("\n")
                            + QStringLiteral("per applicare gli aggiornamenti"));
        // Adds execute permission for owner, user, group and others, since the freshly written
        // file may lack it.
        QFile::setPermissions(update, QFile::permissions(update) | QFileDevice::ExeOwner | QFileDevice::ExeUser
                                          | QFileDevice::ExeGroup | QFileDevice::ExeOther);
        QProcess process;
        process.setProgram(update);
        // The update program runs from its own folder, with its output and errors discarded.
        process.setWorkingDirectory(QFileInfo(update).absolutePath());
        process.setStandardOutputFile(QProcess::nullDevice());
        process.setStandardErrorFile(QProcess::nullDevice());
        process.start();
        // waitForStarted waits up to its default of 30 seconds.
        if (!process.waitForStarted()) {
            ui::prompter().error(QStringLiteral("Impossibile avviare il programma di aggiornamento %1: %2.")
                                     .arg(update, process.errorString()));
            // Nothing replaced the executable: it goes back to its name so that the restart finds it.
            if (!QFile::exists(exe))
                QFile::rename(old, exe);
        } else if (!process.waitForFinished(UpdateProgramTimeoutMs)) {
            // The update program ran longer than UpdateProgramTimeoutMs: it is killed and then
            // waited for, so no process is left behind.
            process.kill();
            process.waitForFinished();
            ui::prompter().info(QStringLiteral("Timeout: ") + update);
        }
    }

    // Whatever the update program left at the executable's path runs next; nothing when it left none.
    if (QFile::exists(exe) && StartProgram)
        StartProgram(exe);
    // Called last, whether or not the update was applied; the default ends the event loop with
    // code 0.
    if (OnTerminate)
        OnTerminate();
}
