#pragma once
// The ways to reach the support service: the remote-support program, the internet-telephony
// hotline, the telephone hotline, and the about box.
#include <QDialog>
#include <QString>

class QLabel;
class QPushButton;

// The support service's addresses, shown in the about box and used by the hotline commands.
inline const QString RemoteSupportProgram = QStringLiteral("TeamViewer");
inline const QString SkypeHotline = QStringLiteral("skype:brivola.assistenza");
inline const QString MakerWebAddress = QStringLiteral("https://www.brivola.it");
inline const QString MakerMailAddress = QStringLiteral("assistenza@brivola.it");
inline const QString MakerLine = QStringLiteral("© Brivola Software");

// Hands file (a program name, a document or an address such as "skype:...") to the system: an
// address goes to the program registered for its scheme, a program name is looked up among the
// installed programs (its own name, then in lower case) and started in folder with parameters.
// False, after a message that says what is missing, when the system has nothing to start it with.
bool LaunchProgram(const QString &file, const QString &parameters = QString(), const QString &folder = QString());

// "Chiamare l'assistenza telefonica al numero: " followed by the hotline's number.
QString HotlineMessage();

// The about box: picture, product, version, maker, the licensed company, web and mail links.
class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    // Fills the version line and the company name (which may have changed since the last showing).
    void FormCreate();

    QLabel *ProductName = nullptr;
    QLabel *Version = nullptr;
    QLabel *Copyright = nullptr;      // the maker's line
    QLabel *Comments = nullptr;       // "Concesso in licenza a:"
    QLabel *CompanyName = nullptr;    // bold, the licensed company
    QLabel *WebLink = nullptr;
    QLabel *MailLink = nullptr;
    QPushButton *OKButton = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
};
