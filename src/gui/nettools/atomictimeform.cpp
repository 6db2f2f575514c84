/*
 * Asks an Internet time server for the time and offers to set the computer's clock. The
 * constructor builds the fields, the server drop-down, the protocol choice and a log, then
 * connects a DaytimeSession to them. The session sends its headings and lines to the log and tells
 * the form when the clock was updated. It puts its yes/no question to Confirm through a queued
 * call, and Confirm answers with SetClock or KeepClock. GetTime checks the server and starts the
 * session. m_working tracks the busy state, which is reported through BusyChanged and disables the
 * buttons; the session's BusyChanged(false) ends it.
 */
#include "gui/nettools/atomictimeform.h"

#include "base/core/prompter.h"
#include "base/nettools/daytimesession.h"
#include "base/platform/clock.h"
#include "base/platform/clocksetter.h"
#include "gui/nettools/timednslog.h"
#include "gui/widgets/dropdownmenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// These values follow the order of the two addItem calls on the protocol combo box.
enum ProtocolIndex
{
    DaytimeIndex = 0,
    SntpIndex = 1,
};

} // namespace

TAtomicTimeForm::TAtomicTimeForm(const Clock &clock, ClockSetter &setter, Prompter &prompts,
                                 QWidget *parent)
    : QWidget(parent), m_clock(clock), m_prompts(prompts),
      m_session(new DaytimeSession(clock, setter, this))
{
    setObjectName(QStringLiteral("AtomicTimeForm"));
    setWindowTitle(tr("Atomic date and time"));

    QLabel *prompt = MakePromptBar(tr("Select an Internet based time server from the drop down "
                                      "and press the \"Get Time\" button"),
                                   this);

    m_computerTime = new QLineEdit(this);
    m_computerTime->setObjectName(QStringLiteral("ComputerTime"));
    m_computerTime->setReadOnly(true);
    m_computerTime->setFocusPolicy(Qt::NoFocus);

    m_server = new QLineEdit(this);
    m_server->setObjectName(QStringLiteral("ServerField"));
    m_serverDrop = new DropDownMenu(320, this);
    m_serverDrop->setObjectName(QStringLiteral("ServerDropDown"));
    m_serverDrop->setText(QStringLiteral("\u25bc"));
    m_serverDrop->setToolTip(tr("Choose a time server"));
    // Each server's position in the list is used as its item id.
    const QStringList servers = ServerList();
    for (int i = 0; i < servers.size(); ++i)
        m_serverDrop->AddItem(servers.at(i), i);
    m_protocol = new QComboBox(this);
    m_protocol->setObjectName(QStringLiteral("ProtocolChoice"));
    m_protocol->addItem(tr("Daytime (TCP port 13)"));
    m_protocol->addItem(tr("SNTP (UDP port 123)"));
    m_protocol->setToolTip(tr("The protocol for a server written without \"ntp://\""));

    m_getTime = new QPushButton(tr("Get Time"), this);
    m_getTime->setObjectName(QStringLiteral("GetTime"));
    m_getTime->setDefault(true);

    m_log = new TimeDnsLog(this);
    m_log->setObjectName(QStringLiteral("Log"));

    auto *computerLabel = new QLabel(tr("Time on your computer"), this);
    computerLabel->setBuddy(m_computerTime);
    auto *serverLabel = new QLabel(tr("&Use Date and Time server"), this);
    serverLabel->setBuddy(m_server);

    auto *grid = new QGridLayout;
    grid->addWidget(computerLabel, 0, 0);
    grid->addWidget(m_computerTime, 0, 1, 1, 3);
    grid->addWidget(serverLabel, 1, 0);
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(m_serverDrop, 1, 2);
    grid->addWidget(m_protocol, 1, 3);
    grid->addWidget(m_getTime, 2, 3);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(grid);
    layout->addWidget(m_log, 1);

    // textChanged drives both the Get Time button and the automatic protocol switch.
    connect(m_server, &QLineEdit::textChanged, this, &TAtomicTimeForm::UpdateButtons);
    // A server written as "ntp://HOST" is asked with SNTP.
    connect(m_server, &QLineEdit::textChanged, this, [this](const QString &text) {
        // This only ever switches to SNTP. A server without the prefix leaves the current choice
        // as it is.
        if (ParseTimeServer(text).Protocol == TimeProtocol::Sntp)
            m_protocol->setCurrentIndex(SntpIndex);
    });
    // Return acts like the Get Time button, but only when the button is enabled.
    connect(m_server, &QLineEdit::returnPressed, this, [this] {
        if (m_getTime->isEnabled())
            GetTime();
    });
    connect(m_serverDrop, &QPushButton::clicked, m_serverDrop, &DropDownMenu::OpenList);
    connect(m_serverDrop, &DropDownMenu::ItemChosen, this,
            [this](int, int, const QString &text) { m_server->setText(text); });
    connect(m_getTime, &QPushButton::clicked, this, &TAtomicTimeForm::GetTime);
    connect(m_session, &DaytimeSession::Heading, m_log, &TimeDnsLog::AddHeading);
    connect(m_session, &DaytimeSession::Line, m_log, &TimeDnsLog::AddLine);
    connect(m_session, &DaytimeSession::ClockUpdated, this, &TAtomicTimeForm::RefreshComputerTime);
    // Asked once the socket's handler has returned.
    connect(m_session, &DaytimeSession::ConfirmationNeeded, this, &TAtomicTimeForm::Confirm,
            Qt::QueuedConnection);
    // Only the end of work is taken from the session; GetTime itself sets the busy state at the
    // start.
    connect(m_session, &DaytimeSession::BusyChanged, this, [this](bool busy) {
        if (!busy)
            SetWorking(false);
    });

    // The second entry of the list is preselected.
    m_server->setText(servers.value(1));
    RefreshComputerTime();
    UpdateButtons();
}

TAtomicTimeForm::~TAtomicTimeForm()
{
    // Stops the main window's busy animation if the form goes away in the middle of a query.
    if (m_working)
        Q_EMIT BusyChanged(false);
}

// The three fixed hosts come first. Then time-LETTER-SITE hosts are added for sites g, wwv and b,
// with letters a to e, skipping duplicates. For example, letter a with site g gives
// time-a-g.nist.gov, which is already listed, so it is skipped. That leaves 13 new hosts out of
// 15, then two university hosts, one pool entry and ten numbered or regional pools, 29 entries in
// all.
QStringList TAtomicTimeForm::ServerList()
{
    // The window's own three, then the ones added when it opens.
    QStringList list = {
        QStringLiteral("time.nist.gov"),
        QStringLiteral("time-a-g.nist.gov"),
        QStringLiteral("time-b-g.nist.gov"),
    };
    for (const char *site : {"g", "wwv", "b"}) {
        for (const char *letter : {"a", "b", "c", "d", "e"}) {
            const QString host = QStringLiteral("time-%1-%2.nist.gov")
                                     .arg(QLatin1String(letter), QLatin1String(site));
            if (!list.contains(host))
                list.append(host);
        }
    }
    list.append(QStringLiteral("utcnist.colorado.edu"));
    list.append(QStringLiteral("utcnist2.colorado.edu"));
    list.append(QStringLiteral("ntp://pool.ntp.org"));
    for (const char *pool : {"0", "1", "2", "3", "europe", "north-america", "asia", "oceania",
                             "south-america", "africa"})
        list.append(QStringLiteral("ntp://%1.pool.ntp.org").arg(QLatin1String(pool)));
    return list;
}

QString TAtomicTimeForm::ComputerTimeText(const QDateTime &local)
{
    // Formats the time with the default locale, so the weekday and month names follow the user's
    // language.
    return QLocale().toString(local, QStringLiteral("h:mm ap dddd, d MMMM yyyy"));
}

void TAtomicTimeForm::SetTimeoutMs(int ms)
{
    m_session->SetTimeoutMs(ms);
}

void TAtomicTimeForm::GetTime()
{
    // The text is trimmed here, but the button's enabled state looks at the untrimmed text. A
    // field holding only spaces can therefore reach the empty-server error below.
    const QString server = m_server->text().trimmed();
    if (server.isEmpty()) {
        m_prompts.ShowNotice(Prompter::Error, tr("Please specify a date and time server name."));
        return;
    }
    const TimeProtocol protocol =
        m_protocol->currentIndex() == SntpIndex ? TimeProtocol::Sntp : TimeProtocol::Daytime;
    // The chosen protocol is the default for the parse; a server that yields no host is refused
    // before any work starts.
    if (ParseTimeServer(server, protocol).Host.isEmpty()) {
        m_prompts.ShowNotice(Prompter::Error,
                             tr("\"%1\" is not a server name. Write a host name or address, "
                                "optionally followed by \":\" and a port number.")
                                 .arg(server));
        return;
    }
    // Busy is set before the session starts, so the drop-down and button are disabled for the
    // whole query.
    SetWorking(true);
    m_log->Clear();
    m_session->Start(server, protocol);
}

void TAtomicTimeForm::Confirm(const QString &question)
{
    // A queued question that arrives after the session stopped awaiting an answer, for example
    // after a cancel, is ignored.
    if (!m_session->AwaitingConfirmation())
        return;
    // The window may be closed while the question stands.
    const QPointer<DaytimeSession> session(m_session);
    const bool yes = m_prompts.AskYesNo(Prompter::Confirmation, question) == Prompter::Yes;
    // The QPointer becomes null if the session, a child of this form, was deleted while the
    // question was open.
    if (!session)
        return;
    if (yes)
        session->SetClock();
    else
        session->KeepClock();
}

void TAtomicTimeForm::SetWorking(bool working)
{
    // The state only changes on a real transition, so BusyChanged is never emitted twice in a row
    // with the same value.
    if (m_working == working)
        return;
    m_working = working;
    Q_EMIT BusyChanged(working);
    UpdateButtons();
}

void TAtomicTimeForm::UpdateButtons()
{
    m_serverDrop->setEnabled(!m_working);
    // Get Time needs an idle form and a non-empty server field; the drop-down needs only an idle
    // form.
    m_getTime->setEnabled(!m_working && !m_server->text().isEmpty());
}

void TAtomicTimeForm::RefreshComputerTime()
{
    m_computerTime->setText(ComputerTimeText(m_clock.Now()));
}

void TAtomicTimeForm::closeEvent(QCloseEvent *event)
{
    // The session is cancelled first, and then the busy state is cleared here without waiting for
    // the session's own signal.
    m_session->Cancel();
    SetWorking(false);
    event->accept();
}
