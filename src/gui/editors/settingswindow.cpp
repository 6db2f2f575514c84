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

constexpr int IdRole = Qt::UserRole;
constexpr int MayDeleteRole = Qt::UserRole + 1;

// The window's size, kept between runs.
const SettingKey &WindowWidthKey = SettingsKeys::SettingsWindow::Width;
const SettingKey &WindowHeightKey = SettingsKeys::SettingsWindow::Height;

const QString SettingsHelpTopic = QStringLiteral("::/Using Tollbeam\\Settings\\Settings.htm");

QString Tr(const char *text)
{
    return QCoreApplication::translate("TSettings", text);
}

// The pictures of the node images 0 .. 9: section and record of each kind.
QIcon NodeImage(int image)
{
    static const char *const names[] = {"settings", "settings", "alarms",  "alarms", "provider",
                                        "provider", "tariffs",  "tariffs", "users",  "users"};
    if (image < 0 || image > 9)
        return {};
    return TollbeamIcon(QLatin1String(names[image]));
}

QStringList SectionTexts(int sectionId)
{
    const QString editHint =
        Tr("To initiate edit, you need to click on the button labelled Edit on the bottom of "
           "this screen.");
    switch (sectionId) {
    case 1000:
        return {Tr("You can influence the way Tollbeam behaves and functions, through these "
                   "settings."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: Application "
                   "Settings.The details of the section will then be displayed here, so you can "
                   "edit."),
                editHint};
    case 2000:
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
    case 3000:
        return {Tr("This providers section enables you to monitor your providers cost and time, "
                   "if applicable, by editing their details."),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: My Connection.The "
                   "details of the provider will then be displayed here, so you can edit it."),
                editHint};
    case 4000:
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
    case 5000:
        return {Tr("Users are important for logging who and when the connections are made. In a "
                   "business environment, you may want to share the telephone bill between "
                   "certain users and departments. "),
                Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                   "(if not already opened), then select a section item.eg: John.The details of "
                   "the section will then be displayed here, so you can edit."),
                Tr("You can either edit the user by selecting it and clicking on the edit button "
                   "on the bottom of this screen, or you can create your own users by clicking "
                   "on the Add button on the bottom of this screen.")};
    case 9000:
        return {Tr("This section enables you to edit your user details."),
                Tr("Please select your user name by clicking on the tree view dropdown arrow (if "
                   "not already opened), then select the user.eg: John.The details of the "
                   "section will then be displayed here, so you can edit it."),
                editHint};
    }
    return {QString(), QString(), QString()};
}

QTreeWidgetItem *AddNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text, int id,
                         int image, bool mayDelete = true)
{
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text.left(NodeTextCapacity));
    node->setIcon(0, NodeImage(image));
    node->setData(0, IdRole, id);
    node->setData(0, MayDeleteRole, mayDelete);
    return node;
}

} // namespace

TSettings::TSettings(SettingsServices services, int startSection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(std::move(services)), m_startSection(startSection)
{
    setObjectName(QStringLiteral("TSettings"));
    setWindowTitle(tr("Velmora - Tollbeam - Settings"));
    setModal(true);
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
    m_stack->setMinimumSize(EditorPanel::DesignWidth, EditorPanel::DesignHeight);
    m_textsPage = new QWidget(m_stack);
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

    QTreeWidgetItem *general = AddNode(m_tree, nullptr, tr("General Preferences"), 1000, 0);
    AddNode(m_tree, general, tr("Application settings"), 1001, 1);
    AddNode(m_tree, general, tr("Dates and Times"), 1002, 1);
    AddNode(m_tree, general, tr("On Connection settings"), 1003, 1);

    QTreeWidgetItem *alarms = AddNode(m_tree, nullptr, tr("Alarms and Alerts"), 2000, 2);
    for (int i = 0; i < work.Alerts().Count; ++i)
        AddNode(m_tree, alarms, work.Alerts().Records[size_t(i)].AlarmDescription, 2001 + i, 3);

    QTreeWidgetItem *providers = AddNode(m_tree, nullptr, tr("Dialup Providers"), 3000, 4);
    for (int i = 0; i < work.Providers().Count; ++i)
        AddNode(m_tree, providers, work.Providers().Records[size_t(i)].ProviderName, 3001 + i, 5);

    QTreeWidgetItem *tariffs = AddNode(m_tree, nullptr, tr("Charges and Tariffs"), 4000, 6);
    for (int i = 0; i < work.Tariffs().Count; ++i)
        AddNode(m_tree, tariffs, work.Tariffs().Records[size_t(i)].TariffName, 4001 + i, 7);

    QTreeWidgetItem *users = nullptr;
    if (work.CurrentUserIsAdmin) {
        users = AddNode(m_tree, nullptr, tr("Tollbeam Users"), 5000, 8);
        for (int i = 0; i < work.Users().Count; ++i) {
            const ruser &u = work.Users().Records[size_t(i)];
            if (u.IsAdministrator)
                AddNode(m_tree, users, (u.LoginName + tr(" (Admin)")).left(AdminNodeCapacity),
                        5001 + i, 9, false);
            else
                AddNode(m_tree, users, u.LoginName, 5001 + i, 9);
        }
    } else {
        users = AddNode(m_tree, nullptr, tr("Tollbeam User"), 9000, 8);
        AddNode(m_tree, users, work.CurrentUserName, 9001, 9);
    }

    switch (m_startSection) {
    case 2:
        m_startNode = alarms;
        break;
    case 3:
        m_startNode = providers;
        break;
    case 4:
        m_startNode = tariffs;
        break;
    case 5:
        m_startNode = users;
        break;
    default:
        m_startNode = general;
        break;
    }
}

int TSettings::NodeId(const QTreeWidgetItem *node)
{
    return node ? node->data(0, IdRole).toInt() : 0;
}

bool TSettings::NodeMayDelete(const QTreeWidgetItem *node)
{
    return node && node->data(0, MayDeleteRole).toBool();
}

QTreeWidgetItem *TSettings::FindNode(int id) const
{
    for (int i = 0; i < m_tree->topLevelItemCount(); ++i) {
        QTreeWidgetItem *section = m_tree->topLevelItem(i);
        if (NodeId(section) == id)
            return section;
        for (int j = 0; j < section->childCount(); ++j) {
            if (NodeId(section->child(j)) == id)
                return section->child(j);
        }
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

EditorPanel *TSettings::Editor(int sectionKind) const
{
    return m_editors.value(sectionKind).data();
}

EditorPanel *TSettings::ShownEditor() const
{
    return m_stack->currentWidget() == m_textsPage
               ? nullptr
               : qobject_cast<EditorPanel *>(m_stack->currentWidget());
}

bool TSettings::HasEditor(int sectionKind) const
{
    switch (sectionKind) {
    case GeneralSection:
    case ProvidersSection:
    case TariffsSection:
        return true;
    }
    return m_services.Editors.contains(sectionKind);
}

bool TSettings::SessionActive() const
{
    return m_services.SessionActive && m_services.SessionActive();
}

EditorPanel *TSettings::ShowEditor(int sectionKind)
{
    EditorPanel *editor = Editor(sectionKind);
    if (!editor) {
        if (const EditorFactory factory = m_services.Editors.value(sectionKind)) {
            editor = factory(m_stack);
        } else {
            switch (sectionKind) {
            case GeneralSection:
                editor = new TGenSettings(m_services.Work, m_services.SettingsApplied, m_stack);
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

    const int id = NodeId(node);
    const int section = id / 1000 * 1000;
    const int kind = id / 1000;
    Workspace &work = m_services.Work;
    if (id == section) {
        m_heading->setText(node->text(0));
        const QStringList texts = SectionTexts(id);
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_texts[i]->setText(texts.value(qsizetype(i)));
        m_stack->setCurrentWidget(m_textsPage);
        if (id != 1000)
            m_sectionKind = kind;
        ApplyButtonRules(node);
        return;
    }

    const quint16 index = quint16(id - section - 1);
    switch (kind) {
    case AlarmsSection:
        work.Alerts().Current = index;
        break;
    case ProvidersSection:
        work.Providers().Current = index;
        break;
    case TariffsSection:
        work.Tariffs().Current = index;
        break;
    case UsersSection:
        work.Users().Current = index;
        break;
    }
    m_sectionKind = kind;
    EditorPanel *editor = ShowEditor(kind);
    editor->ShowRecord();
    switch (kind) {
    case GeneralSection:
        editor->ShowPage(id - 1001);
        m_heading->setText(node->text(0));
        break;
    case AlarmsSection:
        m_heading->setText(tr("Alarm: ") + node->text(0));
        break;
    case ProvidersSection:
        m_heading->setText(tr("Internet Provider: ") + node->text(0));
        break;
    case TariffsSection:
        m_heading->setText(QString::number(index) + tr(" Internet Tariff: ") + node->text(0));
        break;
    default:
        m_heading->setText(tr("Tollbeam User: ") + node->text(0));
        break;
    }
    ApplyButtonRules(node);
}

void TSettings::ApplyButtonRules(const QTreeWidgetItem *node)
{
    const Workspace &work = m_services.Work;
    bool add = false;
    bool edit = false;
    bool remove = false;
    const int id = NodeId(node);
    const int kind = id / 1000;
    if (id % 1000 == 0) {
        switch (id) {
        case 2000:
            add = work.MayEditAlarms;
            break;
        case 4000:
            add = work.MayEditTariffs;
            break;
        case 5000:
            add = true;
            break;
        case 9000:
            edit = true;
            break;
        }
    } else {
        switch (kind) {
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
            add = edit = remove = work.MayEditTariffs && !SessionActive();
            break;
        case UsersSection:
            add = edit = true;
            remove = NodeMayDelete(node);
            break;
        case OwnDetailsSection:
            edit = true;
            break;
        }
    }
    if (!HasEditor(kind))
        add = edit = remove = false;
    m_add->setEnabled(add);
    m_edit->setEnabled(edit);
    m_delete->setEnabled(remove);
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
    if (m_sectionKind >= AlarmsSection)
        RebuildAndReselect();
}

void TSettings::ButtonCancelClick()
{
    if (EditorPanel *editor = Editor(m_sectionKind))
        editor->Cancel();
    if (m_editInProgress)
        SetEditState(false);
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
    const int kind = m_sectionKind;
    const Workspace &work = m_services.Work;
    BuildSettingsTree();
    if (m_startNode)
        m_startNode->setExpanded(true);
    // Show the record that was edited (or what took the removed one's place),
    // else the section.
    int current = -1;
    int count = 0;
    switch (kind) {
    case AlarmsSection:
        current = work.Alerts().Current;
        count = work.Alerts().Count;
        break;
    case ProvidersSection:
        current = work.Providers().Current;
        count = work.Providers().Count;
        break;
    case TariffsSection:
        current = work.Tariffs().Current;
        count = work.Tariffs().Count;
        break;
    case UsersSection:
        current = work.Users().Current;
        count = work.Users().Count;
        break;
    case OwnDetailsSection:
        current = 0;
        count = 1;
        break;
    }
    QTreeWidgetItem *target = nullptr;
    if (current >= 0 && current < count)
        target = FindNode(kind * 1000 + 1 + current);
    if (!target)
        target = FindNode(kind * 1000);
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
