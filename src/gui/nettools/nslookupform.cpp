/*
 * The NS Lookup window checks the domain, name server and record type typed in, starts a DnsLookup
 * and writes its result into a TimeDnsLog. SetWorking is the one place the busy state changes: it
 * emits BusyChanged and, through UpdateButtons, keeps Lookup off and Cancel on while a lookup
 * runs. A lookup ends in Show, which DnsLookup's Finished signal calls, and Show always turns
 * working off. Closing or destroying the form also ends the busy state.
 */
#include "gui/nettools/nslookupform.h"

#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/nettools/dnslookup.h"
#include "gui/nettools/timednslog.h"
#include "gui/widgets/dropdownmenu.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

QString SectionHeading(DnsSection section)
{
    switch (section) {
    case DnsSection::Answer:
        return TNSLookupForm::tr("Answer section:");
    case DnsSection::Authority:
        return TNSLookupForm::tr("Authority section:");
    case DnsSection::Additional:
        return TNSLookupForm::tr("Additional section:");
    }
    // Reached only for a value outside the three sections, which gets an empty heading.
    return {};
}

DropDownMenu *MakeDropDown(const QString &name, const QStringList &items, QWidget *parent)
{
    auto *drop = new DropDownMenu(240, parent);
    drop->setObjectName(name);
    drop->setText(QStringLiteral("\u25bc"));
    // Each item's id is its index in the list, so the first example has id 0.
    for (int i = 0; i < items.size(); ++i)
        drop->AddItem(items.at(i), i);
    QObject::connect(drop, &QPushButton::clicked, drop, &DropDownMenu::OpenList);
    return drop;
}

} // namespace

TNSLookupForm::TNSLookupForm(Prompter &prompts, QWidget *parent)
    : QWidget(parent), m_prompts(prompts), m_lookup(new DnsLookup(this))
{
    setObjectName(QStringLiteral("NSLookupForm"));
    setWindowTitle(tr("NS Lookup"));

    QLabel *prompt =
        MakePromptBar(tr("Please enter domain such as: \"%1\", choose type then press Lookup")
                          .arg(ExampleDomains().constFirst()),
                      this);

    m_domain = new QLineEdit(this);
    m_domain->setObjectName(QStringLiteral("DomainField"));
    m_domainDrop = MakeDropDown(QStringLiteral("DomainDropDown"), ExampleDomains(), this);
    m_server = new QLineEdit(SystemNameServer(), this);
    m_server->setObjectName(QStringLiteral("ServerField"));
    m_serverDrop = MakeDropDown(QStringLiteral("ServerDropDown"), ExampleServers(), this);
    m_type = new QComboBox(this);
    m_type->setObjectName(QStringLiteral("TypeChoice"));
    for (DnsType t : DnsOfferedTypes)
        m_type->addItem(DnsTypeName(t), int(t));
    // No type is chosen at first, so Lookup stays off until one is picked.
    m_type->setCurrentIndex(-1);
    m_lookupButton = new QPushButton(tr("Lookup"), this);
    m_lookupButton->setObjectName(QStringLiteral("LookupButton"));
    m_lookupButton->setDefault(true);
    m_cancelButton = new QPushButton(tr("Cancel Lookup"), this);
    m_cancelButton->setObjectName(QStringLiteral("CancelButton"));
    m_log = new TimeDnsLog(this);
    m_log->setObjectName(QStringLiteral("Log"));

    auto *domainLabel = new QLabel(tr("&Domain to lookup"), this);
    domainLabel->setBuddy(m_domain);
    auto *serverLabel = new QLabel(tr("&Nameserver"), this);
    serverLabel->setBuddy(m_server);
    auto *typeLabel = new QLabel(tr("&Type"), this);
    typeLabel->setBuddy(m_type);

    auto *grid = new QGridLayout;
    grid->addWidget(domainLabel, 0, 0);
    grid->addWidget(m_domain, 0, 1);
    grid->addWidget(m_domainDrop, 0, 2);
    grid->addWidget(serverLabel, 1, 0);
    grid->addWidget(m_server, 1, 1);
    grid->addWidget(m_serverDrop, 1, 2);
    grid->addWidget(typeLabel, 2, 0);
    grid->addWidget(m_type, 2, 1);
    grid->addWidget(m_lookupButton, 0, 3);
    grid->addWidget(m_cancelButton, 1, 3);
    grid->setColumnStretch(1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(prompt);
    layout->addLayout(grid);
    layout->addWidget(m_log, 1);

    // Choosing an item writes it into the field; that fires textChanged, which updates the
    // buttons.
    connect(m_domainDrop, &DropDownMenu::ItemChosen, m_domain,
            [this](int, int, const QString &text) { m_domain->setText(text); });
    connect(m_serverDrop, &DropDownMenu::ItemChosen, m_server,
            [this](int, int, const QString &text) { m_server->setText(text); });
    for (QLineEdit *field : {m_domain, m_server}) {
        connect(field, &QLineEdit::textChanged, this, &TNSLookupForm::UpdateButtons);
        // Return in either field looks up only when the Lookup button is enabled, so not while a
        // lookup runs or while a field or the type is missing.
        connect(field, &QLineEdit::returnPressed, this, [this] {
            if (m_lookupButton->isEnabled())
                Lookup();
        });
    }
    connect(m_type, &QComboBox::currentIndexChanged, this, &TNSLookupForm::UpdateButtons);
    connect(m_lookupButton, &QPushButton::clicked, this, &TNSLookupForm::Lookup);
    connect(m_cancelButton, &QPushButton::clicked, this, &TNSLookupForm::CancelLookup);
    connect(m_lookup, &DnsLookup::Finished, this, &TNSLookupForm::Show);
    // Sets the first state, in which Lookup and Cancel are both off.
    UpdateButtons();
}

TNSLookupForm::~TNSLookupForm()
{
    // Turns the busy animation back off when the form goes away during a lookup.
    if (m_working)
        Q_EMIT BusyChanged(false);
}

QStringList TNSLookupForm::ExampleDomains()
{
    return {QStringLiteral("debian.org"), QStringLiteral("kernel.org"),
            QStringLiteral("wikipedia.org")};
}

QStringList TNSLookupForm::ExampleServers()
{
    return {QStringLiteral("one.one.one.one"), QStringLiteral("dns.google"),
            QStringLiteral("dns.quad9.net")};
}

void TNSLookupForm::SetTimeoutMs(int ms)
{
    m_lookup->SetTimeoutMs(ms);
}

void TNSLookupForm::Lookup()
{
    // The domain field is replaced by HostOfUrl of its text before any check. The server is
    // checked before the domain, so with both empty only the server notice shows.
    m_domain->setText(HostOfUrl(m_domain->text()));
    if (m_server->text().trimmed().isEmpty()) {
        m_prompts.ShowNotice(Prompter::Error, tr("Please specify a server name."));
        return;
    }
    const QString domain = m_domain->text().trimmed();
    if (domain.isEmpty()) {
        m_prompts.ShowNotice(Prompter::Error, tr("Please specify a Domain name."));
        return;
    }
    // With no type chosen, returns without a notice.
    if (m_type->currentIndex() < 0)
        return;
    // Working is set before Start, so the buttons are locked before any result can arrive.
    SetWorking(true);
    m_log->Clear();
    m_log->AddHeading(m_domain->text());
    m_lookup->Start(domain, DnsType(m_type->currentData().toInt()), m_server->text().trimmed());
}

void TNSLookupForm::CancelLookup()
{
    m_lookup->Cancel();
}

void TNSLookupForm::Show(const DnsResult &result)
{
    if (result.Result == DnsResult::Outcome::Answered) {
        if (result.AnyFellBack)
            m_log->AddLine(tr("The server does not answer ALL; the six types were asked one by "
                              "one."));
        // Records are grouped in a fixed section order, and a heading is written only before a
        // section's first record. Records Answer A, Additional B, Answer C print as: Answer
        // section:, A, C, Additional section:, B; the empty Authority section gets no heading.
        for (DnsSection section :
             {DnsSection::Answer, DnsSection::Authority, DnsSection::Additional}) {
            bool headed = false;
            for (const DnsRecord &r : result.Records) {
                if (r.Section != section)
                    continue;
                if (!headed)
                    m_log->AddLine(SectionHeading(section));
                headed = true;
                m_log->AddLine(r.Text);
            }
        }
    } else if (result.Result == DnsResult::Outcome::Cancelled) {
        // A cancelled lookup gets only the failure description; every other outcome first says
        // host unavailable.
        m_log->AddLine(DescribeDnsFailure(result, DnsType(m_type->currentData().toInt())));
    } else {
        m_log->AddLine(tr("host unavailable"));
        m_log->AddLine(DescribeDnsFailure(result, DnsType(m_type->currentData().toInt())));
    }
    // Each result ends with a rule, and working ends here whatever the outcome.
    m_log->AddRule();
    SetWorking(false);
}

void TNSLookupForm::SetWorking(bool working)
{
    // BusyChanged fires only when the state flips, so a repeated SetWorking(false) emits nothing
    // more.
    if (m_working == working)
        return;
    m_working = working;
    Q_EMIT BusyChanged(working);
    UpdateButtons();
}

void TNSLookupForm::UpdateButtons()
{
    // Fields are checked untrimmed here, so spaces alone enable Lookup; Lookup's own trimmed
    // checks then give the notice.
    const bool filled =
        !m_domain->text().isEmpty() && !m_server->text().isEmpty() && m_type->currentIndex() >= 0;
    m_lookupButton->setEnabled(filled && !m_working);
    m_cancelButton->setEnabled(m_working);
    m_domainDrop->setEnabled(!m_working);
    m_serverDrop->setEnabled(!m_working);
}

void TNSLookupForm::closeEvent(QCloseEvent *event)
{
    // Closing cancels any lookup and clears the busy state itself, then lets the window close.
    m_lookup->Cancel();
    SetWorking(false);
    event->accept();
}
