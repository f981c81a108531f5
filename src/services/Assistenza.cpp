/*
 * Hands files, addresses and program names to the system for the support commands, builds the
 * telephone-hotline message, and builds the about box. LaunchProgram tries the text first as an
 * address whose scheme has two or more letters, and otherwise as an executable found by name (as
 * given, then in lower case) that is started detached. Each failure shows a message and returns
 * false. The about box routes its two links through LaunchProgram, and FormCreate fills the
 * version and licensed company when the box is built and again each time it is shown.
 */
#include "Assistenza.h"

#include "app/AppConfig.h"
#include "ui/Prompter.h"

#include <QDesktopServices>
#include <QFrame>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QScreen>
#include <QStandardPaths>
#include <QUrl>
#include <QVBoxLayout>

bool LaunchProgram(const QString &file, const QString &parameters, const QString &folder)
{
    // In strict mode, malformed text is invalid and so falls through to the program lookup.
    const QUrl url(file, QUrl::StrictMode);
    // "skype:..." or "https://...": the program registered for the scheme. A one-letter scheme is a
    // Windows drive, not an address.
    if (url.isValid() && url.scheme().size() > 1) {
        if (QDesktopServices::openUrl(url))
            return true;
        ui::prompter().info(QStringLiteral("Nessun programma installato su questo computer può aprire l'indirizzo \"%1\".")
                                .arg(file));
        return false;
    }
    QString program = QStandardPaths::findExecutable(file);
    // A name given with capitals still finds an executable whose file name is in lower case.
    if (program.isEmpty())
        program = QStandardPaths::findExecutable(file.toLower());
    if (program.isEmpty()) {
        ui::prompter().info(QStringLiteral("Il programma \"%1\" non è installato su questo computer.").arg(file));
        return false;
    }
    // splitCommand splits parameters at spaces while keeping quoted parts whole, so empty
    // parameters pass no arguments. An empty folder leaves the started program in this process's
    // working directory.
    if (!QProcess::startDetached(program, QProcess::splitCommand(parameters), folder)) {
        ui::prompter().info(QStringLiteral("Impossibile avviare il programma \"%1\".").arg(program));
        return false;
    }
    return true;
}

QString HotlineMessage()
{
    return QStringLiteral("Chiamare l'assistenza telefonica al numero: ") + AppConfig().AssistTel;
}

namespace {

QLabel *centred(const QString &name, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

// A link opened by one click; the text is what the system is given.
QLabel *link(const QString &name, const QString &text, const QString &target, QWidget *parent)
{
    // Both target and text are HTML-escaped, so a quote or ampersand in them cannot break the
    // anchor markup.
    QLabel *label = centred(name, QStringLiteral("<a href=\"%1\">%2</a>").arg(target.toHtmlEscaped(), text.toHtmlEscaped()),
                            parent);
    label->setTextFormat(Qt::RichText);
    label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    // Qt does not open the link itself; a click reaches LaunchProgram, which shows its own message
    // when nothing can open the address.
    label->setOpenExternalLinks(false);
    QObject::connect(label, &QLabel::linkActivated, label, [](const QString &address) { LaunchProgram(address); });
    return label;
}

} // namespace

TAboutBox::TAboutBox(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("Info"));
    setModal(true);
    // Only a title and a close button, with the fixed size below: the box cannot be resized,
    // minimised or maximised.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(241, 204);

    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("Panel1"));
    panel->setFrameShape(QFrame::StyledPanel);
    panel->setFrameShadow(QFrame::Sunken);

    auto *picture = new QLabel(panel);
    picture->setObjectName(QStringLiteral("ProgramIcon"));
    picture->setFixedSize(40, 40);
    picture->setPixmap(QPixmap(QStringLiteral(":/images/main.png"))
                           .scaled(40, 40, Qt::KeepAspectRatio, Qt::SmoothTransformation));
    ProductName = new QLabel(QStringLiteral("Brivola"), panel);
    ProductName->setObjectName(QStringLiteral("ProductName"));
    QFont big = ProductName->font();
    big.setBold(true);
    big.setPointSizeF(big.pointSizeF() * 1.3);
    ProductName->setFont(big);
    Version = new QLabel(QStringLiteral("Versione 0.0.0"), panel);
    Version->setObjectName(QStringLiteral("Version"));
    Copyright = new QLabel(MakerLine, panel);
    Copyright->setObjectName(QStringLiteral("Copyright"));

    auto *head = new QGridLayout;
    head->setHorizontalSpacing(8);
    head->setVerticalSpacing(0);
    head->addWidget(picture, 0, 0, 3, 1, Qt::AlignTop);
    head->addWidget(ProductName, 0, 1);
    head->addWidget(Version, 1, 1);
    head->addWidget(Copyright, 2, 1);

    Comments = centred(QStringLiteral("Comments"), QStringLiteral("Concesso in licenza a:"), panel);
    CompanyName = centred(QStringLiteral("CompanyName"), QString(), panel);
    QFont bold = CompanyName->font();
    bold.setBold(true);
    CompanyName->setFont(bold);
    CompanyName->setWordWrap(true);
    // The link shows the web address without its scheme but opens the full address.
    WebLink = link(QStringLiteral("WebLink"), QString(MakerWebAddress).remove(QStringLiteral("https://")),
                   MakerWebAddress, panel);
    MailLink = link(QStringLiteral("MailLink"), MakerMailAddress, QStringLiteral("mailto:") + MakerMailAddress, panel);

    auto *panelLayout = new QVBoxLayout(panel);
    panelLayout->setContentsMargins(8, 8, 8, 6);
    panelLayout->setSpacing(2);
    panelLayout->addLayout(head);
    panelLayout->addSpacing(6);
    panelLayout->addWidget(Comments);
    panelLayout->addWidget(CompanyName);
    panelLayout->addStretch();
    panelLayout->addWidget(WebLink);
    panelLayout->addWidget(MailLink);

    OKButton = new QPushButton(QStringLiteral("OK"), this);
    OKButton->setObjectName(QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    connect(OKButton, &QPushButton::clicked, this, &QDialog::accept);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(panel, 1);
    layout->addWidget(OKButton, 0, Qt::AlignHCenter);

    // Fills the labels before the first showing; showEvent repeats this so that a changed company
    // name appears.
    FormCreate();
}

void TAboutBox::FormCreate()
{
    Version->setText(QStringLiteral("Versione ") + ProgramVersion);
    CompanyName->setText(AppConfig().CompanyName);
}

void TAboutBox::showEvent(QShowEvent *event)
{
    FormCreate();
    // Centres the box on the primary screen's available area at every showing; with no screen, the
    // box keeps its position.
    if (QScreen *screen = QGuiApplication::primaryScreen())
        move(screen->availableGeometry().center() - rect().center());
    QDialog::showEvent(event);
}
