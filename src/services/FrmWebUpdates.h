#pragma once
// The update check and download ("Aggiornamenti WEB"). The window holds the state of one check and
// is shown only while the update program downloads: a borderless white box with a black frame,
// "Download in corso...", a progress bar and a busy animation.
//
// The update server answers three GET requests under its base address: "myip.php" (the caller's
// public address, kept), "version.php?software=NAME" (first line: the latest version; second line:
// the SHA-256 of the update program, in hexadecimal) and "downloader.php?software=NAME&key=KEY"
// (the update program). The update program is run only when its digest matches the announced one.
#include <QString>
#include <QWidget>
#include <functional>
#include <stdexcept>

class QIODevice;
class QLabel;
class QNetworkAccessManager;
class QProgressBar;
class QUrl;

// A failed request or a refused download, with the Italian text to show the user.
class WebUpdateError : public std::runtime_error {
public:
    explicit WebUpdateError(const QString &text) : std::runtime_error(text.toStdString()), text_(text) {}
    const QString &text() const { return text_; }

private:
    QString text_;
};

class TFrmWebUpdates : public QWidget {
    Q_OBJECT
public:
    explicit TFrmWebUpdates(QWidget *parent = nullptr);
    ~TFrmWebUpdates() override;

    // State of one check, filled by the caller before it starts.
    QString BaseUrl;            // http or https address of the update server, ending with "/"
    QString SoftwareName;       // "Brivola"
    QString Key;                // the installation's key, sent with the download request
    QString Version;            // the caller's version; after the check, the server's answer
    bool DownloadAccepted = false;
    bool DownloadComplete = false;
    QString PublicAddress;      // the answer of "myip.php"; kept, not used further
    QString ExpectedSha256;     // the digest announced with the version, lower case; empty when none

    // Limits, shortened by the tests.
    int ProbeTimeoutMs = 1000;           // connection probe of IsOnline, name resolution included
    int RequestTimeoutMs = 15000;        // a text request as a whole; a download without data for that long
    int MaxRedirects = 10;               // more than that ends the request with an error
    int UpdateProgramTimeoutMs = 60000;  // the update program's run, after which it is killed
    // The running executable that the update replaces; empty: this process's own.
    QString ExecutablePath;
    // Starts the program at the path once more after the update (the restart). The default asks for
    // the start at the program's exit, once its folder lock is released (ProgramToStartAtExit).
    std::function<bool(const QString &path)> StartProgram;
    // Ends the program after the hand-over.
    std::function<void()> OnTerminate;

    // True when the update server's host answers a connection attempt on its port within
    // ProbeTimeoutMs (a refusal counts: the host is there); false when the name cannot be resolved,
    // the attempt times out or the network cannot be reached.
    bool IsOnline();
    // Asks the server for the latest version. False when the answer is empty or equals version
    // (without regard to case); otherwise version takes the new value and, when ask is true, the
    // user is asked whether to download it (No gives false). Throws WebUpdateError when a request
    // fails or the answer is not a version.
    bool NewVersionAvailable(QString &version, bool ask);
    // Downloads the update program next to the executable, with the window showing the progress.
    // True when a file of more than 1000 bytes matching the announced digest is there; nothing is
    // left behind otherwise. Throws WebUpdateError with the reason when the download fails or is
    // refused (no digest announced, digest mismatch, answer too short).
    bool DownloadUpdate();
    // The hand-over: the executable is moved to its ".old" name, the update program runs (killed
    // after UpdateProgramTimeoutMs), the executable is started again when the update program left
    // one, and the program ends through OnTerminate. The database must be closed before.
    void ApplyUpdate();

    // ProgramFolder + SoftwareName + "_upd" (with the platform's executable suffix).
    QString UpdateProgramPath() const;
    QString executablePath() const;
    // The executable's path with ".old" for its extension.
    QString OldProgramPath() const;

    static inline const QString UserAgent =
        QStringLiteral("Mozilla/5.0 (Windows; U; Windows NT 6.0; it;rv:1.8.1.12");

    QLabel *Label1 = nullptr;
    QProgressBar *ProgressBar1 = nullptr;
    QWidget *Animate1 = nullptr;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    // base + script, with "?software=" + the software name and "&key=" + the key when asked for.
    QUrl requestUrl(const QString &script, bool withSoftware, bool withKey) const;
    // GET url. Without a sink the answer is returned (bounded in size and, as a whole, in time);
    // with one it is written there block by block, the progress bar following, and the time limit
    // counts from the last block received.
    QByteArray get(const QUrl &url, QIODevice *sink = nullptr);
    // The download into the update program's file; throws on failure, leaving the file to the caller.
    void download(const QString &path);
    void setAnimationRunning(bool running);

    QNetworkAccessManager *network_ = nullptr;
};

extern TFrmWebUpdates *FrmWebUpdates;

// The program that main() starts once this run has ended and released its folder: the restart
// after an update. Empty when there is none.
QString &ProgramToStartAtExit();
