/*
 * Builds the About dialog from top to bottom: a black, clickable banner with the program's icon
 * and name, a body with the version, a short description and a web link, and a shaded band of
 * buttons. The dialog keeps no state of its own. Every click hands off to the DesktopHelpers it
 * was given or to the help callback, and Close accepts the dialog.
 */
#include "gui/core/aboutbox.h"

#include "base/core/desktophelpers.h"
#include "gui/widgets/colours.h"
#include "gui/widgets/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// desktop is held by reference, so it must outlive the dialog. showHelp is moved in and later
// called with a help page name.
TfAbout::TfAbout(DesktopHelpers &desktop, std::function<void(const QString &)> showHelp,
                 QWidget *parent)
    : QDialog(parent), m_desktop(desktop), m_showHelp(std::move(showHelp))
{
    setObjectName(QStringLiteral("TfAbout"));
    setWindowTitle(tr("Tollbeam - About"));
    // Turns off the title bar's context help button, so the title bar offers no help of its own.
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Always as large as its texts need, wrapped lines included.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The banner: the program's icon and name on black; a click opens the
    // help's welcome page.
    auto *banner = new QToolButton(this);
    banner->setObjectName(QStringLiteral("Banner"));
    banner->setIcon(TollbeamIcon(QStringLiteral("tollbeam")));
    banner->setIconSize(QSize(64, 64));
    banner->setText(tr("Tollbeam"));
    banner->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    banner->setAutoRaise(true);
    banner->setToolTip(tr("Open the Tollbeam help"));
    banner->setStyleSheet(QStringLiteral(
        "QToolButton { background: black; color: #e0e0e0; font-size: 22px; font-weight: bold;"
        " padding: 12px; border: none; }"));
    // The banner expands horizontally, so its black background spans the full width of the dialog
    // while its height stays fixed.
    banner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    connect(banner, &QToolButton::clicked, this,
            [this] { m_showHelp(QStringLiteral("Welcome.htm")); });
    layout->addWidget(banner);

    auto *body = new QVBoxLayout;
    body->setContentsMargins(16, 12, 16, 12);
    auto *version = new QLabel(tr("Version v.2.00"), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    body->addWidget(version);
    auto *blurb = new QLabel(tr("Times and prices your Internet connections, keeps the call "
                                "log, and hosts a set of Internet tools."),
                             this);
    blurb->setWordWrap(true);
    body->addWidget(blurb);
    auto *link = new QToolButton(this);
    link->setObjectName(QStringLiteral("WebLink"));
    link->setIcon(TollbeamIcon(QStringLiteral("website")));
    link->setText(tr("Visit the Velmora web site"));
    link->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    link->setAutoRaise(true);
    link->setCursor(Qt::PointingHandCursor);
    // The text link and the website button in the band both call the same OpenWebSite helper.
    connect(link, &QToolButton::clicked, this, [this] { m_desktop.OpenWebSite(); });
    body->addWidget(link);
    layout->addLayout(body);

    auto *band = new QWidget(this);
    band->setObjectName(QStringLiteral("BottomBand"));
    // Auto fill is needed for the palette's Window colour to be painted behind the band's buttons.
    band->setAutoFillBackground(true);
    QPalette pal = band->palette();
    // The band's colour is the style's button colour passed through ShadeColour with -9, the same
    // call and amount the message dialog uses for its button band.
    pal.setColor(QPalette::Window, ShadeColour(pal.color(QPalette::Button), -9));
    band->setPalette(pal);
    auto *buttons = new QHBoxLayout(band);
    auto *web = new QPushButton(tr("Velmora website"), band);
    web->setObjectName(QStringLiteral("ButtonWebsite"));
    auto *mail = new QPushButton(tr("Send an e-mail"), band);
    mail->setObjectName(QStringLiteral("ButtonMail"));
    auto *close = new QPushButton(tr("Close this screen"), band);
    close->setObjectName(QStringLiteral("ButtonClose"));
    // As the default button, Close also answers the Enter key.
    close->setDefault(true);
    buttons->addWidget(web);
    buttons->addWidget(mail);
    buttons->addStretch(1);
    buttons->addWidget(close);
    layout->addWidget(band);

    connect(web, &QPushButton::clicked, this, [this] { m_desktop.OpenWebSite(); });
    connect(mail, &QPushButton::clicked, this, [this] { m_desktop.OpenSupportMail(); });
    // Accepting is the only way the dialog's own buttons close it; the web and mail buttons leave
    // it open.
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
}
