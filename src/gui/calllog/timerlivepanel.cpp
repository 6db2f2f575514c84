/*
 * Builds the live panel of the timer window in three columns. On the left are the provider label
 * with its drop arrow and the Connect and Disconnect buttons. In the middle is a grid of status,
 * tariff, cost, time and period readouts. On the right is a stacked area that swaps between the
 * data volume readouts and a dialling status list. The panel holds no logic of its own: its owner
 * pushes texts in through ShowTexts and ShowData, switches the buttons and the stack, and listens
 * for the three request signals.
 */
#include "gui/calllog/timerlivepanel.h"

#include "base/core/displaytexts.h"
#include "base/timing/datareadouts.h"
#include "gui/calllog/clicklabel.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>

TimerLivePanel::TimerLivePanel(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PanelLive"));
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *left = new QVBoxLayout;
    auto *providerBox = new QGroupBox(tr("Select a Provider"), this);
    auto *providerRow = new QHBoxLayout(providerBox);
    m_providerName = new QLabel(providerBox);
    m_providerName->setObjectName(QStringLiteral("LabelProviderName"));
    m_providerName->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    m_providerName->setMinimumWidth(140);
    m_dialUpArrow = MakeDropArrow(providerBox, QStringLiteral("ButtonDialUps"));
    providerRow->addWidget(m_providerName, 1);
    providerRow->addWidget(m_dialUpArrow);
    connect(m_dialUpArrow, &QToolButton::clicked, this,
            [this] { Q_EMIT DialUpArrowPressed(m_dialUpArrow->mapToGlobal(QPoint(0, 0))); });
    left->addWidget(providerBox);

    auto *buttons = new QHBoxLayout;
    m_connect = new QPushButton(tr("Connect"), this);
    m_connect->setObjectName(QStringLiteral("ButtonConnect"));
    m_disconnect = new QPushButton(tr("Disconnect"), this);
    m_disconnect->setObjectName(QStringLiteral("ButtonDisconnect"));
    connect(m_connect, &QPushButton::clicked, this, &TimerLivePanel::ConnectRequested);
    connect(m_disconnect, &QPushButton::clicked, this, &TimerLivePanel::DisconnectRequested);
    buttons->addWidget(m_connect);
    buttons->addWidget(m_disconnect);
    buttons->addStretch();
    left->addLayout(buttons);
    left->addStretch();
    layout->addLayout(left);

    auto *readouts = new QGridLayout;
    // Makes a readout label with the given object name, and its text can be selected with the
    // mouse. Adding the label to a layout later moves it into that layout's widget, which is how
    // the data labels end up on the data page.
    auto value = [this](const char *name) {
        auto *label = new QLabel(this);
        label->setObjectName(QString::fromLatin1(name));
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return label;
    };
    m_status = value("LabelStatus");
    m_tariff = value("LabelTariff");
    m_rate = value("LabelRate");
    readouts->addWidget(new QLabel(tr("Status :"), this), 0, 0);
    // The three single-value readouts span both the time column and the cost column (columns 1 and
    // 2).
    readouts->addWidget(m_status, 0, 1, 1, 2);
    readouts->addWidget(new QLabel(tr("Tariff :"), this), 1, 0);
    readouts->addWidget(m_tariff, 1, 1, 1, 2);
    readouts->addWidget(new QLabel(tr("Cost :"), this), 2, 0);
    readouts->addWidget(m_rate, 2, 1, 1, 2);
    // Rows 3 to 6 hold the four periods in this order. ShowTexts fills m_times and m_costs by the
    // same index, so these arrays and the arrays there must stay in step.
    const QString rows[4] = {tr("Current :"), tr("Today :"), tr("This month :"), tr("Todate :")};
    const char *timeNames[4] = {"LabelCurrentTime", "LabelTodayTime", "LabelMonthTime",
                                "LabelTodateTime"};
    const char *costNames[4] = {"LabelCurrentCost", "LabelTodayCost", "LabelMonthCost",
                                "LabelTodateCost"};
    for (int r = 0; r < 4; ++r) {
        m_times[size_t(r)] = value(timeNames[r]);
        m_costs[size_t(r)] = value(costNames[r]);
        m_costs[size_t(r)]->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        readouts->addWidget(new QLabel(rows[r], this), 3 + r, 0);
        readouts->addWidget(m_times[size_t(r)], 3 + r, 1);
        readouts->addWidget(m_costs[size_t(r)], 3 + r, 2);
    }
    // The time and cost columns share any extra width equally, while the caption column keeps its
    // natural width.
    readouts->setColumnStretch(1, 1);
    readouts->setColumnStretch(2, 1);
    layout->addLayout(readouts, 1);

    // The status list shares a stack with an empty page, so the room it
    // takes while dialling is kept while it is hidden.
    auto *statusRoom = new QStackedWidget(this);
    statusRoom->setObjectName(QStringLiteral("StatusRoom"));
    // Its height follows the readouts beside it; the list scrolls.
    statusRoom->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Ignored);
    // Out of dialling the room shows the data volume readouts, each caption
    // above its value so they keep to the room's width.
    auto *dataPage = new QWidget(statusRoom);
    dataPage->setObjectName(QStringLiteral("PanelData"));
    auto *dataLayout = new QVBoxLayout(dataPage);
    dataLayout->setContentsMargins(2, 0, 0, 0);
    dataLayout->setSpacing(1);
    m_dataToday = value("LabelDataToday");
    m_dataPeriod = value("LabelDataPeriod");
    m_allowanceLeft = value("LabelAllowanceLeft");
    const std::pair<QString, QLabel *> data[] = {{tr("Data today"), m_dataToday},
                                                 {tr("Data this period"), m_dataPeriod},
                                                 {tr("Allowance left"), m_allowanceLeft}};
    for (const auto &[caption, label] : data) {
        // Each data readout shows a dash until ShowData supplies a text.
        label->setText(QStringLiteral("-"));
        label->setIndent(6);
        dataLayout->addWidget(new QLabel(caption, dataPage));
        dataLayout->addWidget(label);
        dataLayout->addSpacing(4);
    }
    dataLayout->addStretch(1);
    // The page order sets the indexes that ShowStatusList and HideStatusList use: page 0 is this
    // data page and page 1 is the status list added below.
    statusRoom->addWidget(dataPage);
    auto *statusBox = new QGroupBox(tr("Connection status summary"), statusRoom);
    statusBox->setObjectName(QStringLiteral("PanelStatusList"));
    // Its heading does not set the room's width: the readouts beside it come
    // first, and the list wraps its lines to what is left.
    statusBox->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *statusLayout = new QVBoxLayout(statusBox);
    m_statusList = new QListWidget(statusBox);
    m_statusList->setObjectName(QStringLiteral("ListStatus"));
    // Word wrap with no eliding and no horizontal scroll bar makes long status lines wrap within
    // the list's width instead of widening it.
    m_statusList->setWordWrap(true);
    m_statusList->setTextElideMode(Qt::ElideNone);
    m_statusList->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    statusLayout->addWidget(m_statusList);
    statusRoom->addWidget(statusBox);
    m_statusRoom = statusRoom;
    layout->addWidget(statusRoom, 1);
}

void TimerLivePanel::ShowTexts(const DisplayTexts &d)
{
    m_providerName->setText(d.ProviderShown());
    m_status->setText(d.StatusText);
    m_tariff->setText(d.TariffText);
    m_rate->setText(d.RateText);
    // Index 0 is the current session, followed by today, this month and to date, in the same order
    // as the caption rows built in the constructor.
    const QString times[4] = {d.DurationText, d.TimeTodayText, d.TimeMonthText, d.TimeTodateText};
    const QString costs[4] = {d.CostText, d.CostTodayText, d.CostMonthText, d.CostTodateText};
    for (int r = 0; r < 4; ++r) {
        m_times[size_t(r)]->setText(times[r]);
        m_costs[size_t(r)]->setText(costs[r]);
    }
}

void TimerLivePanel::ShowData(const DataReadoutTexts &data)
{
    m_dataToday->setText(data.Today);
    m_dataPeriod->setText(data.Period);
    m_allowanceLeft->setText(data.Left);
}

void TimerLivePanel::SetConnectCaptions(const QString &connect, const QString &disconnect)
{
    m_connect->setText(connect);
    m_disconnect->setText(disconnect);
}

void TimerLivePanel::SetConnectButtons(bool online, bool arrowVisible)
{
    // Exactly one of Connect and Disconnect is visible: Disconnect while online, Connect
    // otherwise.
    m_connect->setVisible(!online);
    m_disconnect->setVisible(online);
    m_dialUpArrow->setVisible(arrowVisible);
}

void TimerLivePanel::HideConnectControls()
{
    // Hides all three controls. A later SetConnectButtons call shows one of the two buttons again,
    // and shows the arrow only when asked to.
    m_connect->hide();
    m_disconnect->hide();
    m_dialUpArrow->hide();
}

void TimerLivePanel::SetConnectEnabled(bool enabled)
{
    // Both buttons change together, whichever one is currently shown.
    m_connect->setEnabled(enabled);
    m_disconnect->setEnabled(enabled);
}

void TimerLivePanel::SetArrowEnabled(bool enabled)
{
    m_dialUpArrow->setEnabled(enabled);
}

QWidget *TimerLivePanel::DialUpArrow() const
{
    // The panel keeps ownership of the arrow; callers get it only as a plain widget.
    return m_dialUpArrow;
}

void TimerLivePanel::ClearStatusList()
{
    m_statusList->clear();
}

void TimerLivePanel::AppendStatus(const QString &text)
{
    m_statusList->addItem(text);
    // Scrolling after each addition keeps the newest line in view.
    m_statusList->scrollToBottom();
}

void TimerLivePanel::ShowStatusList()
{
    // Index 1 is the status list page, the second page added in the constructor.
    m_statusRoom->setCurrentIndex(1);
}

void TimerLivePanel::HideStatusList()
{
    // Index 0 is the data volume page, which takes back the room the status list used.
    m_statusRoom->setCurrentIndex(0);
}
