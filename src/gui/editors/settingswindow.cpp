/*
 * TSettings is a dialog with a tree of sections and records on the left. On the right, a stack
 * shows either a section's explanatory texts or the editor of the selected record, and a bottom
 * bar holds Add, Edit, Delete, Save and Cancel. Selecting a node writes its record index into the
 * section's table, shows that section's editor and applies the page's button rules. Each editor is
 * created once and kept. Editors report the start and end of an edit through EditingChanged, which
 * locks the tree and switches the bar to Save and Cancel. After a Save or Delete the tree is
 * rebuilt from the workspace and the affected record reselected; the window size is read from the
 * settings store on construction and written back in done().
 */
#include "gui/editors/settingswindow.h"

#include "base/core/prompter.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "gui/widgets/colours.h"
#include "gui/widgets/icons.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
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
// Passed to ShadeColour with the palette's button colour to tint the bottom bar when the window is
// first shown.
constexpr int BarShade = -9;
// Every node caption is cut to this many characters.
constexpr int NodeTextCapacity = 255;
// The cut is applied after " (Admin)" is appended, so a long name loses the suffix. An
// 85-character login becomes 93 characters and is cut back to 88.
constexpr int AdminNodeCapacity = 88;

// What a tree node stands for: its section and the index of its record in
// the section's table (the page of the general preferences), -1 for the
// section node itself.
constexpr int SectionRole = Qt::UserRole;
// Holds -1 on section nodes, else the record's index in the section's table, or the page number
// for the general preferences.
constexpr int IndexRole = Qt::UserRole + 1;
// False only on administrator user nodes; read by the users section's button rule.
constexpr int MayDeleteRole = Qt::UserRole + 2;

// The window's size, kept between runs.
const SettingKey &WindowWidthKey = SettingsKeys::SettingsWindow::Width;
const SettingKey &WindowHeightKey = SettingsKeys::SettingsWindow::Height;

const QString SettingsHelpTopic = QStringLiteral("::/Using Tollbeam\\Settings\\Settings.htm");

// A section node (index -1) or a record node.
QTreeWidgetItem *AddNode(QTreeWidget *tree, QTreeWidgetItem *parent, const QString &text,
                         const SettingsPage &page, int index = -1, bool mayDelete = true)
{
    // A null parent makes a top-level node, which is how the section nodes are added.
    auto *node = parent ? new QTreeWidgetItem(parent) : new QTreeWidgetItem(tree);
    node->setText(0, text.left(NodeTextCapacity));
    node->setIcon(0, TollbeamIcon(page.IconName));
    node->setData(0, SectionRole, int(page.Id));
    node->setData(0, IndexRole, index);
    node->setData(0, MayDeleteRole, mayDelete);
    return node;
}

} // namespace

// m_pages is built from m_services after the services have been moved in, so m_services must be
// declared before m_pages in the class.
TSettings::TSettings(SettingsServices services, SettingsSection startSection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      m_services(std::move(services)), m_pages(SettingsPages(m_services)),
      m_startSection(startSection)
{
    setObjectName(QStringLiteral("TSettings"));
    setWindowTitle(tr("Velmora - Tollbeam - Settings"));
    setWindowModality(Qt::WindowModal);
    // The tree is built here and again on the first show, so the first show reflects the workspace
    // as it is at that moment.
    BuildWindow();
    BuildSettingsTree();

    SettingsStore &store = m_services.Work.Store();
    // A stored size below the minimum set in BuildWindow is raised to it; a stored width of 0
    // gives 679.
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
    // Makes room for an editor at its design size whatever the page shown.
    m_stack->setMinimumSize(EditorPanel::DesignWidth, EditorPanel::DesignHeight);
    m_textsPage = new QWidget(m_stack);
    m_textsPage->setObjectName(QStringLiteral("PanelTexts"));
    auto *texts = new QVBoxLayout(m_textsPage);
    // One label per explanatory text; their object names run from LabelText1 up.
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
    // Pads the bar so the first button starts at FirstButtonLeft: 253 − 8 margin − 24 help button
    // − 6 − 6 spacing = 209.
    bar->addSpacing(FirstButtonLeft - 8 - (ButtonHeight + 1) - 6 - 6);
    const auto makeButton = [this, bar](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, m_bottomBar);
        button->setObjectName(QLatin1String(name));
        button->setMinimumSize(ButtonWidth, ButtonHeight);
        // Without this, pressing Enter in an editor field could press whichever bar button last
        // had focus.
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
    // Nothing can be added or edited until a node is selected; Close and Help stay enabled.
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_cancel})
        b->setEnabled(false);

    // Only the new current node is used; vstChange then works out the section and record from the
    // node's roles.
    connect(m_tree, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem *current) { vstChange(current); });
    connect(m_add, &QPushButton::clicked, this, &TSettings::ButtonNewClick);
    connect(m_edit, &QPushButton::clicked, this, &TSettings::ButtonEditClick);
    connect(m_save, &QPushButton::clicked, this, &TSettings::ButtonSaveClick);
    connect(m_cancel, &QPushButton::clicked, this, &TSettings::ButtonCancelClick);
    connect(m_delete, &QPushButton::clicked, this, &TSettings::ButtonDeleteClick);
    // Closing goes through closeEvent, which refuses while an edit is open.
    connect(m_close, &QPushButton::clicked, this, &QWidget::close);
    connect(m_help, &QPushButton::clicked, this, [this] {
        if (m_services.ShowHelp)
            m_services.ShowHelp(SettingsHelpTopic);
    });
}

void TSettings::BuildSettingsTree()
{
    const Workspace &work = m_services.Work;
    // Blocks currentItemChanged so that clearing and refilling the tree neither resets
    // m_sectionKind nor disables the buttons; callers reselect a node afterwards.
    const QSignalBlocker block(m_tree);
    m_tree->clear();
    m_startNode = nullptr;

    const auto section = [this](SettingsSection id) {
        const SettingsPage &page = Page(id);
        return std::pair{AddNode(m_tree, nullptr, page.Title, page), &page};
    };

    const auto [general, generalPage] = section(SettingsSection::General);
    // The three pages get indices 0 to 2, which vstChange passes to the editor's ShowPage.
    const QString pages[] = {tr("Application settings"), tr("Dates and Times"),
                             tr("On Connection settings")};
    for (int page = 0; page < int(std::size(pages)); ++page)
        AddNode(m_tree, general, pages[page], *generalPage, page);

    const auto [alarms, alarmsPage] = section(SettingsSection::Alarms);
    for (int i = 0; i < work.Alerts().Count; ++i)
        AddNode(m_tree, alarms, work.Alerts().Records[size_t(i)].AlarmDescription, *alarmsPage, i);

    const auto [providers, providersPage] = section(SettingsSection::Providers);
    for (int i = 0; i < work.Providers().Count; ++i)
        AddNode(m_tree, providers, work.Providers().Records[size_t(i)].ProviderName, *providersPage,
                i);

    const auto [tariffs, tariffsPage] = section(SettingsSection::Tariffs);
    for (int i = 0; i < work.Tariffs().Count; ++i)
        AddNode(m_tree, tariffs, work.Tariffs().Records[size_t(i)].TariffName, *tariffsPage, i);

    QTreeWidgetItem *users = nullptr;
    // Administrators see every user; others see only their own details, as a single node with
    // index 0.
    if (work.User().IsAdmin) {
        const auto [node, page] = section(SettingsSection::Users);
        users = node;
        for (int i = 0; i < work.Users().Count; ++i) {
            const ruser &u = work.Users().Records[size_t(i)];
            if (u.IsAdministrator)
                AddNode(m_tree, users, (u.LoginName + tr(" (Admin)")).left(AdminNodeCapacity),
                        *page, i, false);
            else
                AddNode(m_tree, users, u.LoginName, *page, i);
        }
    } else {
        const auto [node, page] = section(SettingsSection::OwnDetails);
        users = node;
        AddNode(m_tree, users, work.User().Name, *page, 0);
    }

    // The users command opens whichever users section the signed-in user has.
    m_startNode = m_startSection == SettingsSection::Users ? users : FindNode(m_startSection);
}

std::optional<SettingsSection> TSettings::NodeSection(const QTreeWidgetItem *node)
{
    if (!node)
        return std::nullopt;
    // The stored int is cast back unchecked; every node is made by AddNode, so the role is always
    // set.
    return SettingsSection(node->data(0, SectionRole).toInt());
}

int TSettings::NodeIndex(const QTreeWidgetItem *node)
{
    // A null node gives -1, the same as a section node.
    return node ? node->data(0, IndexRole).toInt() : -1;
}

bool TSettings::NodeMayDelete(const QTreeWidgetItem *node)
{
    return node && node->data(0, MayDeleteRole).toBool();
}

// Only the first top-level node of the section is searched; if no child has the index the result
// is null, without trying further nodes.
QTreeWidgetItem *TSettings::FindNode(SettingsSection section, int index) const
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
    // Expands the parent so a record node is visible; setCurrentItem then fires
    // currentItemChanged, and vstChange shows the node.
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

const SettingsPage &TSettings::Page(SettingsSection section) const
{
    const auto page = std::find_if(m_pages.begin(), m_pages.end(),
                                   [section](const SettingsPage &p) { return p.Id == section; });
    // Every section used must have a page in SettingsPages.
    Q_ASSERT(page != m_pages.end());
    return *page;
}

EditorPanel *TSettings::Editor(std::optional<SettingsSection> section) const
{
    // Null when there is no section or when that section's editor has not been made yet.
    return section ? m_editors.value(*section).data() : nullptr;
}

bool TSettings::HasEditor(std::optional<SettingsSection> section) const
{
    // Tests for a factory, not for a created editor: a factory-less section still gets an empty
    // panel from ShowEditor, but HasEditor stays false, so it offers no buttons.
    return section && bool(Page(*section).Factory);
}

bool TSettings::SessionActive() const
{
    // Without a SessionActive callback, a session never counts as active.
    return m_services.SessionActive && m_services.SessionActive();
}

EditorPanel *TSettings::ShowEditor(SettingsSection section)
{
    EditorPanel *editor = Editor(section);
    if (!editor) {
        // A section without an editor shows an empty panel.
        const EditorFactory &factory = Page(section).Factory;
        // The editor is parented to the stack and kept in m_editors, so each section's editor is
        // made at most once and keeps its state between selections.
        editor = factory ? factory(m_stack) : new EditorPanel(m_stack);
        m_stack->addWidget(editor);
        m_editors.insert(section, editor);
        connect(editor, &EditorPanel::EditingChanged, this, &TSettings::SetEditState);
    }
    m_stack->setCurrentWidget(editor);
    return editor;
}

void TSettings::vstChange(QTreeWidgetItem *node)
{
    // The tree is disabled while editing; this guard keeps a programmatic selection change from
    // swapping the editor mid-edit.
    if (m_editInProgress)
        return;
    m_sectionKind.reset();
    for (QPushButton *b : {m_add, m_edit, m_delete, m_save, m_cancel})
        b->setEnabled(false);
    if (!node)
        return;

    const SettingsSection section = *NodeSection(node);
    const SettingsPage &page = Page(section);
    const int index = NodeIndex(node);
    // A section node shows the texts. The general preferences leave m_sectionKind empty, so Add
    // and Edit do nothing there; other sections set it, so Add can act from the section node.
    if (index < 0) {
        m_heading->setText(node->text(0));
        const QStringList &texts = page.Texts;
        for (size_t i = 0; i < m_texts.size(); ++i)
            m_texts[i]->setText(texts.value(qsizetype(i)));
        m_stack->setCurrentWidget(m_textsPage);
        if (section != SettingsSection::General)
            m_sectionKind = section;
        ApplyButtonRules(node);
        return;
    }

    // The index must be written before ShowRecord, since the editor shows the table's current
    // record.
    if (page.Table)
        *page.Table(m_services.Work).Current = quint16(index);
    m_sectionKind = section;
    EditorPanel *editor = ShowEditor(section);
    editor->ShowRecord();
    // The general editor is pointed at one of its three pages after loading its record.
    if (section == SettingsSection::General)
        editor->ShowPage(index);
    m_heading->setText(page.RecordHeading(index, node->text(0)));
    ApplyButtonRules(node);
}

void TSettings::ApplyButtonRules(const QTreeWidgetItem *node)
{
    const std::optional<SettingsSection> section = NodeSection(node);
    PageButtons buttons;
    // Without an editor every button stays off, since the default PageButtons are all false.
    if (HasEditor(section))
        buttons =
            Page(*section).Buttons(m_services.Work, NodeIndex(node) >= 0, NodeMayDelete(node));
    const bool add = buttons.Add;
    const bool edit = buttons.Edit;
    const bool remove = buttons.Delete;
    // Add and Edit cannot act while a session is timed (nor can Delete on
    // the tariffs, which the session uses): shown disabled, with the reason.
    const bool online = SessionActive();
    // Delete is held back only for tables the session uses; Add and Edit are blocked during any
    // timed session.
    const bool removeBlocked = online && section && Page(*section).UsedBySession;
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
        // When editing ends, the buttons are worked out again from the selected node.
        ApplyButtonRules(m_tree->currentItem());
    }
}

void TSettings::ButtonNewClick()
{
    if (SessionActive() || m_editInProgress)
        return;
    if (!m_sectionKind || !Page(*m_sectionKind).MakesRecords || !HasEditor(m_sectionKind))
        return;
    // If a section node was selected, this switches the stack from the texts to the editor before
    // Add.
    EditorPanel *editor = ShowEditor(*m_sectionKind);
    editor->ShowRecord();
    editor->Add();
    // The heading names the record being made, not the one shown before.
    if (editor->IsEditing()) {
        m_headingBeforeAdd = m_heading->text();
        m_heading->setText(Page(*m_sectionKind).NewRecordHeading);
    }
}

void TSettings::ButtonEditClick()
{
    if (SessionActive() || m_editInProgress || !HasEditor(m_sectionKind))
        return;
    // The own-details section node shows the texts, so its editor is brought up and loaded before
    // editing.
    if (m_sectionKind == SettingsSection::OwnDetails) {
        ShowEditor(SettingsSection::OwnDetails)->ShowRecord();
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
    // An editor that refuses the save stays in editing, so the window leaves the tree locked and
    // the heading as it is.
    if (editor->IsEditing())
        return; // refused: the edit stays open
    m_headingBeforeAdd.clear();
    // The tree shows the records' names; the general preferences have none.
    if (m_sectionKind != SettingsSection::General)
        RebuildAndReselect();
}

void TSettings::ButtonCancelClick()
{
    if (EditorPanel *editor = Editor(m_sectionKind))
        editor->Cancel();
    // The window's edit state is cleared here too, whether or not the editor reported the end of
    // the edit.
    if (m_editInProgress)
        SetEditState(false);
    // Only set when an Add was begun, so a cancelled Edit keeps the record's heading.
    if (!m_headingBeforeAdd.isEmpty())
        m_heading->setText(m_headingBeforeAdd);
    m_headingBeforeAdd.clear();
}

void TSettings::ButtonDeleteClick()
{
    if (m_editInProgress)
        return;
    if (!m_sectionKind || !Page(*m_sectionKind).MakesRecords)
        return;
    // The table must not change under a running session.
    if (Page(*m_sectionKind).UsedBySession && SessionActive())
        return;
    EditorPanel *editor = Editor(m_sectionKind);
    if (!editor)
        return;
    editor->Delete();
    // Rebuilds so the removed record's node goes and its neighbour, or the section, is selected.
    RebuildAndReselect();
}

void TSettings::RebuildAndReselect()
{
    // Kept because selecting the target fires vstChange, which resets m_sectionKind.
    const std::optional<SettingsSection> section = m_sectionKind;
    BuildSettingsTree();
    if (m_startNode)
        m_startNode->setExpanded(true);
    // Show the record that was edited (or what took the removed one's place),
    // else the section.
    QTreeWidgetItem *target = nullptr;
    if (section == SettingsSection::OwnDetails) {
        target = FindNode(*section, 0);
    } else if (section && Page(*section).Table) {
        const SectionTable table = Page(*section).Table(m_services.Work);
        // If Current is not below Count, for example 2 when only two records are left, the section
        // node is selected instead.
        if (*table.Current < table.Count)
            target = FindNode(*section, *table.Current);
    }
    if (!target && section)
        target = FindNode(*section);
    if (target) {
        // Selection fires vstChange, which shows the record or texts and sets m_sectionKind and
        // the buttons again.
        SelectNode(target);
    } else {
        // With nothing to select the window falls back to the texts, with no section active.
        m_sectionKind.reset();
        m_stack->setCurrentWidget(m_textsPage);
    }
}

void TSettings::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first show tints the bar, rebuilds the tree and selects the start node; later shows
    // keep the current selection.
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
    // Warns and refuses while an edit is open, so unsaved editor fields are never dropped by
    // closing.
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
    // Escape arrives here, so it is refused in the same way as the close button.
    if (!MayClose())
        return;
    QDialog::reject();
}

void TSettings::done(int result)
{
    // Storing the size here covers every way the dialog ends.
    StoreSize();
    QDialog::done(result);
}

void TSettings::StoreSize()
{
    SettingsStore &store = m_services.Work.Store();
    store.Write(WindowWidthKey, width());
    store.Write(WindowHeightKey, height());
    // Flushes the store at once so the size is kept even if the program ends soon after.
    m_services.Work.SyncStore();
}

void OpenSettingsWindow(const SettingsServices &services, SettingsSection section, QWidget *parent)
{
    // The dialog is modal and local: it is destroyed, and its editors with it, when exec returns.
    TSettings window(services, section, parent);
    window.exec();
}
