/*
 * A window that pings a host or traces the route to it. EchoToolForm makes a probe, either from
 * the context's factory or an IcmpEchoProbe. It drives the probe through an EchoProbeRun that
 * fills the result table kept in the context. The run's signals update the prompt bar, refresh the
 * EchoResultModel and report busy through the context. The model reads the table by reference and
 * has no rows of its own. Begin gathers the parameters from the fields, while Cancel, closing the
 * window and the destructor all stop the run.
 */
#include "gui/nettools/echotoolform.h"

#include "base/core/prompter.h"
#include "base/nettools/icmpechoprobe.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QSpinBox>
#include <QTableView>
#include <QVBoxLayout>

// The rows of a result table as the grid shows them: hop, address, host
// name and the round-trip time followed by "ms".
class EchoResultModel final : public QAbstractTableModel
{
public:
    // Only a reference to the table is kept, so the table must outlive the model; the form passes
    // the table held in its context.
    EchoResultModel(EchoRunKind kind, const EchoResultTable &results, QObject *parent)
        : QAbstractTableModel(parent), m_kind(kind), m_results(results)
    {
    }

    int rowCount(const QModelIndex &parent = {}) const override
    {
        // The table is flat: a valid parent has no children.
        return parent.isValid() ? 0 : m_results.Count;
    }
    int columnCount(const QModelIndex &parent = {}) const override
    {
        return parent.isValid() ? 0 : 4;
    }
    QVariant data(const QModelIndex &index, int role) const override
    {
        // Rows at or past Count get no data, even though the rows are indexed directly.
        if (role != Qt::DisplayRole || !index.isValid() || index.row() >= m_results.Count)
            return {};
        const EchoResultRow &row = m_results.Rows[size_t(index.row())];
        switch (index.column()) {
        case 0:
            return QString::number(row.Hop);
        case 1:
            return row.Address;
        case 2:
            return row.ReplyHostName;
        default:
            // A silent row shows an empty duration; a round trip of 12 is shown as "12ms".
            return row.Silent ? QString() : QString::number(row.RoundTrip) + tr("ms");
        }
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (role != Qt::DisplayRole || orientation != Qt::Horizontal)
            return {};
        switch (section) {
        case 0:
            // The first column is titled by the run kind, because it holds a ping number or a hop
            // number.
            return m_kind == EchoRunKind::Ping ? tr("Ping") : tr("Hop");
        case 1:
            return tr("IP Address");
        case 2:
            return tr("Hostname");
        default:
            return tr("Duration");
        }
    }
    // A full reset makes the view re-read the row count and every row, whatever the run changed.
    void Refresh()
    {
        beginResetModel();
        endResetModel();
    }

private:
    EchoRunKind m_kind;
    const EchoResultTable &m_results;
};

EchoToolForm::EchoToolForm(EchoRunKind kind, EchoToolContext context, QWidget *parent)
    : QWidget(parent), m_kind(kind), m_context(std::move(context))
{
    // Closing deletes the form, so the destructor follows closeEvent.
    setAttribute(Qt::WA_DeleteOnClose);
    // A factory in the context can replace the ICMP probe, for example to test the form without a
    // network.
    m_probe = m_context.MakeProbe ? m_context.MakeProbe() : std::make_unique<IcmpEchoProbe>();
    m_run = new EchoProbeRun(*m_probe, m_context.Results, this);
    // The window is built before the connections below, because they use the prompt, model, fields
    // and buttons it creates.
    BuildWindow();

    connect(m_run, &EchoProbeRun::PromptChanged, m_prompt, &QLabel::setText);
    connect(m_run, &EchoProbeRun::RowsChanged, m_model, &EchoResultModel::Refresh);
    connect(m_run, &EchoProbeRun::BusyChanged, this, [this](bool busy) {
        if (m_context.SetBusy)
            m_context.SetBusy(busy);
    });
    connect(m_address, &QLineEdit::textChanged, this, &EchoToolForm::UpdateBeginButton);
    connect(m_address, &QLineEdit::returnPressed, this, [this] {
        if (m_begin->isEnabled())
            Begin();
    });
    connect(m_begin, &QPushButton::clicked, this, &EchoToolForm::Begin);
    connect(m_cancel, &QPushButton::clicked, this, &EchoToolForm::Cancel);
    // The check box exists only for a trace, so its connection is made only then.
    if (m_keepGoing) {
        connect(m_keepGoing, &QCheckBox::toggled, this, [this](bool on) {
            if (m_context.KeepGoingChanged)
                m_context.KeepGoingChanged(on);
        });
    }
    auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Escape cancels while focus is anywhere inside the form.
    escape->setContext(Qt::WidgetWithChildrenShortcut);
    connect(escape, &QShortcut::activated, this, &EchoToolForm::Cancel);
    UpdateBeginButton();
}

EchoToolForm::~EchoToolForm()
{
    // The run and its probe go with the window; the rows stay in the workspace.
    m_run->Cancel();
}

void EchoToolForm::BuildWindow()
{
    const bool ping = m_kind == EchoRunKind::Ping;
    m_prompt = new QLabel(EchoProbeRun::InitialPrompt(m_kind), this);
    m_prompt->setObjectName(QStringLiteral("PromptLine"));
    m_prompt->setAutoFillBackground(true);
    QPalette bar = m_prompt->palette();
    bar.setColor(QPalette::Window, QColor(0x20, 0x20, 0x20));
    bar.setColor(QPalette::WindowText, Qt::white);
    m_prompt->setPalette(bar);
    m_prompt->setMargin(4);

    m_address = new QLineEdit(this);
    m_address->setObjectName(QStringLiteral("AddressEdit"));
    m_number = new QSpinBox(this);
    m_timeout = new QSpinBox(this);
    m_timeout->setObjectName(QStringLiteral("TimeoutEdit"));
    // The timeout runs from 1 to 3600 seconds, with 10 as the default.
    m_timeout->setRange(1, 3600);
    m_timeout->setValue(10);
    // The same spin box is the ping count for a ping and the packet size in bytes for a trace.
    if (ping) {
        m_number->setObjectName(QStringLiteral("PingCountEdit"));
        m_number->setRange(1, 255);
        m_number->setValue(5);
    } else {
        m_number->setObjectName(QStringLiteral("PacketSizeEdit"));
        m_number->setRange(0, 65500);
        m_number->setValue(56);
    }
    m_begin = new QPushButton(ping ? tr("Begin Ping") : tr("Begin Trace"), this);
    m_begin->setObjectName(QStringLiteral("BeginButton"));
    m_cancel = new QPushButton(ping ? tr("Cancel Ping") : tr("Cancel Trace"), this);
    m_cancel->setObjectName(QStringLiteral("CancelButton"));

    auto *addressLabel =
        new QLabel(ping ? tr("URL Address to &ping") : tr("URL Address to &trace"), this);
    addressLabel->setBuddy(m_address);
    auto *numberLabel =
        new QLabel(ping ? tr("&Number of 'Pings'") : tr("Packet &size (bytes)"), this);
    numberLabel->setBuddy(m_number);
    auto *timeoutLabel = new QLabel(tr("Time&out (seconds)"), this);
    timeoutLabel->setBuddy(m_timeout);

    m_model = new EchoResultModel(m_kind, m_context.Results, this);
    m_grid = new QTableView(this);
    m_grid->setObjectName(QStringLiteral("ResultsGrid"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(18);
    m_grid->setFont(QFont(QStringLiteral("Verdana"), 8));
    QHeaderView *header = m_grid->horizontalHeader();
    // The address column is wider for a ping; the host name column then stretches to fill the
    // rest.
    const int widths[] = {38, ping ? 211 : 162, 255, 85};
    for (int c = 0; c < 4; ++c)
        header->resizeSection(c, widths[c]);
    header->setSectionResizeMode(2, QHeaderView::Stretch);

    auto *fields = new QGridLayout;
    fields->addWidget(addressLabel, 0, 0);
    fields->addWidget(m_address, 0, 1, 1, 3);
    fields->addWidget(numberLabel, 1, 0);
    fields->addWidget(m_number, 1, 1);
    fields->addWidget(timeoutLabel, 1, 2);
    fields->addWidget(m_timeout, 1, 3);
    fields->addWidget(m_begin, 0, 4);
    fields->addWidget(m_cancel, 1, 4);
    fields->setColumnStretch(1, 1);
    fields->setColumnStretch(3, 1);
    if (!ping) {
        m_keepGoing = new QCheckBox(tr("&Go on past routers that do not answer"), this);
        m_keepGoing->setObjectName(QStringLiteral("KeepGoingCheck"));
        m_keepGoing->setToolTip(tr("List a router that does not answer as \"*\" and ask the "
                                   "next one, up to %1 hops")
                                    .arg(EchoProbeRun::TraceHopLimit));
        // The box starts from the context's KeepGoing value, and toggling it reports back through
        // KeepGoingChanged.
        m_keepGoing->setChecked(m_context.KeepGoing);
        fields->addWidget(m_keepGoing, 2, 1, 1, 4);
    }

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_prompt);
    layout->addLayout(fields);
    layout->addWidget(m_grid, 1);
}

void EchoToolForm::UpdateBeginButton()
{
    m_begin->setEnabled(!m_address->text().isEmpty());
}

void EchoToolForm::Begin()
{
    EchoRunParameters parameters;
    parameters.Kind = m_kind;
    parameters.TimeoutSeconds = m_timeout->value();
    if (m_kind == EchoRunKind::Ping) {
        // A ping always uses a size of 56. Its count is given as a function that reads the spin
        // box, so the run gets the box's value at the moment it asks, not at Begin.
        parameters.Size = 56;
        QSpinBox *count = m_number;
        parameters.Limit = [count] { return count->value(); };
    } else {
        parameters.Size = m_number->value();
        // In this branch the run is a trace, so the check box exists.
        parameters.KeepGoing = m_keepGoing->isChecked();
    }
    const EchoRunStart start = m_run->Begin(m_address->text(), parameters);
    // The field is replaced by the host the run reports, even when the run did not start.
    m_address->setText(start.Host);
    if (!start.Started) {
        // A run that does not start is reported with the empty-address message.
        m_context.Prompts.ShowNotice(Prompter::Error, EchoProbeRun::EmptyAddressText());
        return;
    }
    // The host is selected, so the next thing typed replaces it.
    m_address->selectAll();
}

void EchoToolForm::Cancel()
{
    m_run->Cancel();
}

void EchoToolForm::closeEvent(QCloseEvent *event)
{
    // The run is stopped before the base class handles the close and the form is deleted.
    m_run->Cancel();
    QWidget::closeEvent(event);
}
