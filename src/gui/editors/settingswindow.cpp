#include "gui/editors/settingswindow.h"

#include "base/core/prompter.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/gensettings.h"
#include "gui/editors/provideredit.h"
#include "gui/widgets/colours.h"
#include "gui/widgets/icons.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <iterator>

namespace {

// Design measures, in pixels.
constexpr int ClientWidth = 679;
constexpr int ClientHeight = 426;
constexpr int TreeWidth = 229;
constexpr int BottomBarHeight = 37;
constexpr int ButtonWidth = 61;
constexpr int ButtonHeight = 23;
constexpr int FirstButtonLeft = 253;
constexpr int BarShade = -9;
constexpr int NodeTextCapacity = 255;
constexpr int AdminNodeCapacity = 88;

// What a tree node stands for: its section and the index of its record in
// the section's table (the page of the general preferences), -1 for the
// section node itself.
constexpr int SectionRole = Qt::UserRole;
constexpr int IndexRole = Qt::UserRole + 1;
constexpr int MayDeleteRole = Qt::UserRole + 2;

// The window's size, kept between runs.
const SettingKey &WindowWidthKey = SettingsKeys::SettingsWindow::Width;
const SettingKey &WindowHeightKey = SettingsKeys::SettingsWindow::Height;

const QString SettingsHelpTopic = QStringLiteral("::/Using Tollbeam\\Settings\\Settings.htm");

QString Tr(const char *text)
{
    return QCoreApplication::translate("TSettings", text);
}

// The picture of a section's node and of its records' nodes.
QIcon SectionIcon(TSettings::Section section)
{
    switch (section) {
    case TSettings::GeneralSection:
        return TollbeamIcon(QStringLiteral("settings"));
    case TSettings::AlarmsSection:
        return TollbeamIcon(QStringLiteral("alarms"));
    case TSettings::ProvidersSection:
        return TollbeamIcon(QStringLiteral("provider"));
    case TSettings::TariffsSection:
        return TollbeamIcon(QStringLiteral("tariffs"));
    case TSettings::UsersSection:
    case TSettings::OwnDetailsSection:
        return TollbeamIcon(QStringLiteral("users"));
    case TSettings::NoSection:
        break;
    }
    return {};
}

// The section the main window's number opens at: the kinds' own numbers, and
// the general preferences for 0 or any other.
TSettings::Section StartSectionOf(int section)
{
    switch (section) {
    case TSettings::AlarmsSection:
    case TSettings::ProvidersSection:
    case TSettings::TariffsSection:
    case TSettings::UsersSection:
        return TSettings::Section(section);
    }
    return TSettings::GeneralSection;
}

QStringList SectionTexts(TSettings::Section section)
{
    const QString editHint =
        Tr("To initiate edit, you need to click on the button labelled Edit on the bottom of "
           "this screen.");
    switch (section) {
    case TSettings::GeneralSection:
        return {Tr("You can influence the way Tollbeam behaves and functions, through these "
                   "settings."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: Application "
                   "Settings.The details of the section will then be displayed here, so you can "
                   "edit."),
                editHint};
    case TSettings::AlarmsSection:
        return {Tr("Alarms are very useful when you are connected online. How many times have you "
                   "forgotten to disconnect your connection or simply want an alert when your "
                   "browsing experience reaches 5 hours! Or you can even set an alarm for when "
                   "your Providers cost or time reaches a specific limit."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: Alarm 1.The details "
                   "of the section will then be displayed here, so you can edit."),
                Tr("You can either edit the default sample alarm \"Alarm 1\" by selecting it and "
                   "clicking on the edit button on the bottom of this screen, or you can create "
                   "your own alarms by clicking on the Add button on the bottom of this screen.")};
    case TSettings::ProvidersSection:
        return {Tr("This providers section enables you to monitor your providers cost and time, "
                   "if applicable, by editing their details."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: My Connection.The "
                   "details of the provider will then be displayed here, so you can edit it."),
                editHint};
    case TSettings::TariffsSection:
        return {Tr("To benefit from Tollbeam main feature, one of the first things you need to do "
                   "is to set up your Tariffs. This is very useful especially, if you like to "
                   "keep track of your online telephone costs."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: Peak rate 1.The "
                   "details of the section will then be displayed here, so you can edit."),
                Tr("You can either edit and remove the default sample tariffs by selecting it and "
                   "clicking on the edit or delete button on the bottom of this screen, or you "
                   "can create your own tariffs to suit your needs by clicking on the Add button "
                   "on the bottom of this screen.")};
    case TSettings::UsersSection:
        return {Tr("Users are important for logging who and when the connections are made. In a "
                   "business environment, you may want to share the telephone bill between "
                   "certain users and departments. "),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: John.The details of "
                   "the section will then be displayed here, so you can edit."),
                Tr("You can either edit the user by selecting it and clicking on the edit button "
                   "on the bottom of this screen, or you can create your own users by clicking "
                   "on the Add button on the bottom of this screen.")};
    case TSettings::OwnDetailsSection:
        return {Tr("This section enables you to edit your user details."),
                Tr("Please select your user name by clicking on the tree view dropdown arrow (if "
                   "not already opened), then select the user.eg: John.The details of the "
                   "section will then be displayed here, so you can edit it."),
                editHint};
    case TSettings::NoSection:
        break;
    }
    return {QString(), QString(), QString()};
}

// The heading while a new record is being added.
QString NewRecordHeading(TSettings::Section section)
{
    switch (section) {
    case TSettings::AlarmsSection:
        return Tr("New alarm");
    case TSettings::TariffsSection:
        return Tr("New tariff");
    default:
        return Tr("New user");
    }
}

// The heading over a record's editor.
QString RecordHeading(TSettings::Section section, int index, const QString &name)
{
    switch (section) {
    case TSettings::GeneralSection:
        return name;
    case TSettings::AlarmsSection:
        return Tr("Alarm: ") + name;
    case TSettings::ProvidersSection:
        return Tr("Internet Provider: ") + name;
    case TSettings::TariffsSection:
        return QString::number(index) + Tr(" Internet Tariff: ") + name;
    case TSettings::UsersSection:
    case TSettings::OwnDetailsSection:
    case TSettings::NoSection:
        break;
    }
    return Tr("Tollbeam User: ") + name;
}

// The current index and the count of the table whose records a section
// lists; no index for the general preferences and the own details.
struct SectionTable
{
    quint16 *Current = nullptr;
    int Count = 0;
};

SectionTable TableOf(Workspace &work, TSettings::Section section)
{
    switch (section) {
    case TSettings::AlarmsSection:
        return {&work.Alerts().Current, work.Alerts().Count};
    case TSettings::ProvidersSection:
        return {&work.Providers().Current, work.Providers().Count};
    case TSettings::TariffsSection:
        return {&work.Tariffs().Current, work.Tariffs().Count};
    case TSettings::UsersSection:
        return {&work.Users().Current, work.Users().Count};
    case TSettings::GeneralSection:
    case TSettings::OwnDetailsSection:
    case TSettings::NoSection:
        break;
    }
    return {};
}

// A section node (index -1) or a record node.
QTreeWidgetItem *AddNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text,
                         TSettings::Section section, int index = -1, bool mayDelete = true)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text.left(NodeTextCapacity));
    node->setIcon(0, SectionIcon(section));
    node->setData(0, SectionRole, int(section));
    node->setData(0, IndexRole, index);
    node->setData(0, MayDeleteRole, mayDelete);
    return node;
}

} // namespace

TSettings::TSettings(SettingsServices services, int startSection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(std::move(services)), m_startSection(StartSectionOf(startSection))
{
    setObjectName(QStringLiteral("TSettings"));
    setWindowTitle(tr("Velmora - Tollbeam - Settings"));
    setWindowModality(Qt::WindowModal);
    BuildWindow();
    BuildSettingsTree();

    SettingsStore &store = m_services.Work.Store();
    resize(qMax(minimumWidth(), store.Int(WindowWidthKey)),
           qMax(minimumHeight(), store.Int(WindowHeightKey)));
}

TSettings::~TSettings() = default;

void TSettings::BuildWindow()
{
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(8, 8, 8, 8);
    body->setSpacing(20);
    m_tree = new QTreeWidget(this);
    m_tree->setObjectName(QStringLiteral("vst"));
    m_tree->setColumnCount(1);
    m_tree->header()->hide();
    m_tree->setFixedWidth(TreeWidth);
    m_tree->setSelectionMode(QAbstractItemView::SingleSelection);
    body->addWidget(m_tree);

    auto *right = new QVBoxLayout;
    right->setSpacing(6);
    m_heading = new QLabel(tr("Tollbeam Settings and Preferences"), this);
    m_heading->setObjectName(QStringLiteral("LabelHeading"));
    m_heading->setAutoFillBackground(true);
    m_heading->setMargin(6);
    QFont headingFont = m_heading->font();
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    QPalette headingPalette = m_heading->palette();
    headingPalette.setColor(QPalette::Window, headingPalette.color(QPalette::Dark));
    headingPalette.setColor(QPalette::WindowText, Qt::white);
    m_heading->setPalette(headingPalette);
    right->addWidget(m_heading);

    m_stack = new QStackedWidget(this);
    m_stack->setObjectName(QStringLiteral("PanelEditor"));
    m_stack->setMinimumSize(EditorPanel::DesignWidth, EditorPanel::DesignHeight);
    m_textsPage = new QWidget(m_stack);
    m_textsPage->setObjectName(QStringLiteral("PanelTexts"));
    auto *texts = new QVBoxLayout(m_textsPage);
    for (size_t i = 0; i < m_texts.size(); ++i) {
        m_texts[i] = new QLabel(m_textsPage);
        m_texts[i]->setObjectName(QStringLiteral("LabelText%1").arg(i + 1));
        m_texts[i]->setWordWrap(true);
        m_texts[i]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        texts->addWidget(m_texts[i]);
    }
    texts->addStretch(1);
    m_stack->addWidget(m_textsPage);
    right->addWidget(m_stack, 1);
    body->addLayout(right, 1);
    outer->addLayout(body, 1);

    m_bottomBar = new QWidget(this);
    m_bottomBar->setObjectName(QStringLiteral("PanelBottom"));
    m_bottomBar->setFixedHeight(BottomBarHeight);
    m_bottomBar->setAutoFillBackground(true);
    auto *bar = new QHBoxLayout(m_bottomBar);
    bar->setContentsMargins(8, 0, 8, 0);
    bar->setSpacing(6);
    m_help = new QPushButton(TollbeamIcon(QStringLiteral("help")), QString(), m_bottomBar);
    m_help->setObjectName(QStringLiteral("ButtonHelp"));
    m_help->setToolTip(tr("Help"));
    m_help->setFixedSize(ButtonHeight + 1, ButtonHeight + 1);
    bar->addWidget(m_help);
    bar->addSpacing(FirstButtonLeft - 8 - (ButtonHeight + 1) - 6 - 6);
    const auto makeButton = [this, bar](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, m_bottomBar);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        button->setAutoDefault(false);
        bar->addWidget(button);
        return button;
    };
    m_add = makeButton(tr("Add"), "ButtonNew");
    m_edit = makeButton(tr("Edit"), "ButtonEdit");
    m_delete = makeButton(tr("Delete"), "ButtonDelete");
    m_save = makeButton(tr("Save"), "ButtonSave");
    m_cancel = makeButton(tr("Cancel"), "ButtonCancel");
    bar->addStretch(1);
    m_close = makeButton(tr("Close"), "ButtonClose");
    outer->addWidget(m_bottomBar);

    setMinimumSize(ClientWidth, ClientHeight);
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_cancel})
        b->setEnabled(false);

    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { vstChange(current); });
    connect(m_add, &QPushButton::clicked, this, &TSettings::ButtonNewClick);
    connect(m_edit, &QPushButton::clicked, this, &TSettings::ButtonEditClick);
    connect(m_save, &QPushButton::clicked, this, &TSettings::ButtonSaveClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSettings::ButtonCancelClick);
    connect(m_delete, &QPushButton::clicked, this, &TSettings::ButtonDeleteClick);
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_services.ShowHelp)
            m_services.ShowHelp(SettingsHelpTopic);
    });
}

void TSettings::BuildSettingsTree()
{
    const Workspace &work = m_services.Work;
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    m_startNode = nullptr;

    QTreeWidgetItem *general = AddNode(m_tree, nullptr, tr("General Preferences"), GeneralSection);
    const QString pages[] = {tr("Application settings"), tr("Dates and Times"),
                             tr("On Connection settings")};
    for (int page = 0; page < int(std::size(pages)); ++page)
        AddNode(m_tree, general, pages[page], GeneralSection, page);

    QTreeWidgetItem *alarms = AddNode(m_tree, nullptr, tr("Alarms and Alerts"), AlarmsSection);
    for (int i = 0; i < work.Alerts().Count; ++i)
        AddNode(m_tree, alarms, work.Alerts().Records[size_t(i)].AlarmDescription, AlarmsSection,
                i);

    QTreeWidgetItem *providers = AddNode(m_tree, nullptr, tr("Dialup Providers"), ProvidersSection);
    for (int i = 0; i < work.Providers().Count; ++i)
        AddNode(m_tree, providers, work.Providers().Records[size_t(i)].ProviderName,
                ProvidersSection, i);

    QTreeWidgetItem *tariffs = AddNode(m_tree, nullptr, tr("Charges and Tariffs"), TariffsSection);
    for (int i = 0; i < work.Tariffs().Count; ++i)
        AddNode(m_tree, tariffs, work.Tariffs().Records[size_t(i)].TariffName, TariffsSection, i);

    QTreeWidgetItem *users = nullptr;
    if (work.CurrentUserIsAdmin) {
        users = AddNode(m_tree, nullptr, tr("Tollbeam Users"), UsersSection);
        for (int i = 0; i < work.Users().Count; ++i) {
            const ruser &u = work.Users().Records[size_t(i)];
            if (u.IsAdministrator)
                AddNode(m_tree, users, (u.LoginName + tr(" (Admin)")).left(AdminNodeCapacity),
                        UsersSection, i, false);
            else
                AddNode(m_tree, users, u.LoginName, UsersSection, i);
        }
    } else {
        users = AddNode(m_tree, nullptr, tr("Tollbeam User"), OwnDetailsSection);
        AddNode(m_tree, users, work.CurrentUserName, OwnDetailsSection, 0);
    }

    // The users command opens whichever users section the signed-in user has.
    m_startNode = m_startSection == UsersSection ? users : FindNode(m_startSection);
}

TSettings::Section TSettings::NodeSection(const QTreeWidgetItem *node)
{
    return node ? Section(node->data(0, SectionRole).toInt()) : NoSection;
}

int TSettings::NodeIndex(const QTreeWidgetItem *node)
{
    return node ? node->data(0, IndexRole).toInt() : -1;
}

bool TSettings::NodeMayDelete(const QTreeWidgetItem *node)
{
    return node && node->data(0, MayDeleteRole).toBool();
}

QTreeWidgetItem *TSettings::FindNode(Section section, int index) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *node = m_tree->topLevelItem(i);
        if (NodeSection(node) != section)
            continue;
        if (index < 0)
            return node;
        for (int j = 0; j < node->childCount(); ++j) {
            if (NodeIndex(node->child(j)) == index)
                return node->child(j);
        }
        return nullptr;
    }
    return nullptr;
}

void TSettings::SelectNode(QTreeWidgetItem *node)
{
    if (!node)
        return;
    if (node->parent())
        node->parent()->setExpanded(true);
    m_tree->setCurrentItem(node);
    node->setSelected(true);
}

QString TSettings::Heading() const
{
    return m_heading->text();
}

QStringList TSettings::ExplanatoryTexts() const
{
    return {m_texts[0]->text(), m_texts[1]->text(), m_texts[2]->text()};
}

EditorPanel *TSettings::Editor(Section sectionKind) const
{
    return m_editors.value(sectionKind).data();
}

bool TSettings::HasEditor(Section sectionKind) const
{
    switch (sectionKind) {
    case GeneralSection:
    case ProvidersSection:
    case TariffsSection:
        return true;
    case AlarmsSection:
    case UsersSection:
    case OwnDetailsSection:
    case NoSection:
        break;
    }
    return m_services.Editors.contains(sectionKind);
}

bool TSettings::SessionActive() const
{
    return m_services.SessionActive && m_services.SessionActive();
}

EditorPanel *TSettings::ShowEditor(Section sectionKind)
{
    EditorPanel *editor = Editor(sectionKind);
    if (!editor) {
        if (const EditorFactory factory = m_services.Editors.value(sectionKind)) {
            editor = factory(m_stack);
        } else {
            switch (sectionKind) {
            case GeneralSection:
                editor = new TGenSettings(m_services.Work, m_stack);
                break;
            case ProvidersSection:
                editor = new TProviderEdit(m_services.Work, m_services.Prompts, m_services.DialUp,
                                           m_stack);
                break;
            case TariffsSection:
                editor = new TCallCharges(m_services.Work, m_services.Prompts, m_stack);
                break;
            default:
                // A section whose editor comes later shows an empty panel.
                editor = new EditorPanel(m_stack);
                break;
            }
        }
        m_stack->addWidget(editor);
        m_editors.insert(sectionKind, editor);
        connect(editor, &EditorPanel::EditingChanged, this, &TSettings::SetEditState);
    }
    m_stack->setCurrentWidget(editor);
    return editor;
}

void TSettings::vstChange(QTreeWidgetItem *node)
{
    if (m_editInProgress)
        return;
    m_sectionKind = NoSection;
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_cancel})
        b->setEnabled(false);
    if (!node)
        return;

    const Section section = NodeSection(node);
    const int index = NodeIndex(node);
    if (index < 0) {
        m_heading->setText(node->text(0));
        const QStringList texts = SectionTexts(section);
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_texts[i]->setText(texts.value(qsizetype(i)));
        m_stack->setCurrentWidget(m_textsPage);
        if (section != GeneralSection)
            m_sectionKind = section;
        ApplyButtonRules(node);
        return;
    }

    if (quint16 *current = TableOf(m_services.Work, section).Current)
        *current = quint16(index);
    m_sectionKind = section;
    EditorPanel *editor = ShowEditor(section);
    editor->ShowRecord();
    if (section == GeneralSection)
        editor->ShowPage(index);
    m_heading->setText(RecordHeading(section, index, node->text(0)));
    ApplyButtonRules(node);
}

void TSettings::ApplyButtonRules(const QTreeWidgetItem *node)
{
    const Workspace &work = m_services.Work;
    bool add = false;
    bool edit = false;
    bool remove = false;
    const Section section = NodeSection(node);
    if (NodeIndex(node) < 0) {
        switch (section) {
        case AlarmsSection:
            add = work.MayEditAlarms;
            break;
        case TariffsSection:
            add = work.MayEditTariffs;
            break;
        case UsersSection:
            add = true;
            break;
        case OwnDetailsSection:
            edit = true;
            break;
        case GeneralSection:
        case ProvidersSection:
        case NoSection:
            break;
        }
    } else {
        switch (section) {
        case GeneralSection:
            edit = true;
            break;
        case AlarmsSection:
            add = edit = remove = work.MayEditAlarms;
            break;
        case ProvidersSection:
            edit = work.MayEditProviders;
            break;
        case TariffsSection:
            add = edit = remove = work.MayEditTariffs;
            break;
        case UsersSection:
            add = edit = true;
            remove = NodeMayDelete(node);
            break;
        case OwnDetailsSection:
            edit = true;
            break;
        case NoSection:
            break;
        }
    }
    if (!HasEditor(section))
        add = edit = remove = false;
    // Add and Edit cannot act while a session is timed (nor can Delete on
    // the tariffs, which the session uses): shown disabled, with the reason.
    const bool online = SessionActive();
    const bool removeBlocked = online && section == TariffsSection;
    const QString whyNot = tr("Not while a session is being timed: disconnect first.");
    m_add->setEnabled(add && !online);
    m_add->setToolTip(add && online ? whyNot : QString());
    m_edit->setEnabled(edit && !online);
    m_edit->setToolTip(edit && online ? whyNot : QString());
    m_delete->setEnabled(remove && !removeBlocked);
    m_delete->setToolTip(remove && removeBlocked ? whyNot : QString());
    m_save->setEnabled(false);
    m_cancel->setEnabled(false);
}

void TSettings::SetEditState(bool editing)
{
    m_editInProgress = editing;
    m_tree->setEnabled(!editing);
    if (editing) {
        m_add->setEnabled(false);
        m_edit->setEnabled(false);
        m_delete->setEnabled(false);
        m_save->setEnabled(true);
        m_cancel->setEnabled(true);
    } else {
        ApplyButtonRules(m_tree->currentItem());
    }
}

void TSettings::ButtonNewClick()
{
    if (SessionActive() || m_editInProgress)
        return;
    if (m_sectionKind != AlarmsSection && m_sectionKind != TariffsSection &&
        m_sectionKind != UsersSection)
        return;
    if (!HasEditor(m_sectionKind))
        return;
    EditorPanel *editor = ShowEditor(m_sectionKind);
    editor->ShowRecord();
    editor->Add();
    // The heading names the record being made, not the one shown before.
    if (editor->IsEditing()) {
        m_headingBeforeAdd = m_heading->text();
        m_heading->setText(NewRecordHeading(m_sectionKind));
    }
}

void TSettings::ButtonEditClick()
{
    if (SessionActive() || m_editInProgress || !HasEditor(m_sectionKind))
        return;
    if (m_sectionKind == OwnDetailsSection) {
        ShowEditor(OwnDetailsSection)->ShowRecord();
    }
    if (EditorPanel *editor = Editor(m_sectionKind))
        editor->Edit();
}

void TSettings::ButtonSaveClick()
{
    EditorPanel *editor = Editor(m_sectionKind);
    if (!editor)
        return;
    editor->Save();
    if (editor->IsEditing())
        return; // refused: the edit stays open
    m_headingBeforeAdd.clear();
    // The tree shows the records' names; the general preferences have none.
    if (m_sectionKind != GeneralSection)
        RebuildAndReselect();
}

void TSettings::ButtonCancelClick()
{
    if (EditorPanel *editor = Editor(m_sectionKind))
        editor->Cancel();
    if (m_editInProgress)
        SetEditState(false);
    if (!m_headingBeforeAdd.isEmpty())
        m_heading->setText(m_headingBeforeAdd);
    m_headingBeforeAdd.clear();
}

void TSettings::ButtonDeleteClick()
{
    if (m_editInProgress)
        return;
    if (m_sectionKind != AlarmsSection && m_sectionKind != TariffsSection &&
        m_sectionKind != UsersSection)
        return;
    // The table must not change under a running session.
    if (m_sectionKind == TariffsSection && SessionActive())
        return;
    EditorPanel *editor = Editor(m_sectionKind);
    if (!editor)
        return;
    editor->Delete();
    RebuildAndReselect();
}

void TSettings::RebuildAndReselect()
{
    const Section section = m_sectionKind;
    BuildSettingsTree();
    if (m_startNode)
        m_startNode->setExpanded(true);
    // Show the record that was edited (or what took the removed one's place),
    // else the section.
    QTreeWidgetItem *target = nullptr;
    if (section == OwnDetailsSection) {
        target = FindNode(section, 0);
    } else if (const SectionTable table = TableOf(m_services.Work, section);
               table.Current && *table.Current < table.Count) {
        target = FindNode(section, *table.Current);
    }
    if (!target)
        target = FindNode(section);
    if (target) {
        SelectNode(target);
    } else {
        m_sectionKind = NoSection;
        m_stack->setCurrentWidget(m_textsPage);
    }
}

void TSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_firstShow)
        return;
    m_firstShow = false;
    QPalette barPalette = m_bottomBar->palette();
    barPalette.setColor(QPalette::Window, ShadeColour(palette().color(QPalette::Button), BarShade));
    m_bottomBar->setPalette(barPalette);
    BuildSettingsTree();
    if (m_startNode) {
        m_startNode->setExpanded(true);
        SelectNode(m_startNode);
        m_tree->setFocus();
    }
}

bool TSettings::MayClose()
{
    if (!m_editInProgress)
        return true;
    m_services.Prompts.ShowNotice(Prompter::Warning,
                                  tr("To keep the integrity of your data, please Save or Cancel "
                                     "your current edit before closing this window."));
    return false;
}

void TSettings::closeEvent(QCloseEvent *event)
{
    if (!MayClose()) {
        event->ignore();
        return;
    }
    QDialog::closeEvent(event);
}

void TSettings::reject()
{
    if (!MayClose())
        return;
    QDialog::reject();
}

void TSettings::done(int result)
{
    StoreSize();
    QDialog::done(result);
}

void TSettings::StoreSize()
{
    SettingsStore &store = m_services.Work.Store();
    store.Write(WindowWidthKey, width());
    store.Write(WindowHeightKey, height());
    m_services.Work.SyncStore();
}

void OpenSettingsWindow(const SettingsServices &services, int section, QWidget *parent)
{
    TSettings window(services, section, parent);
    window.exec();
}
