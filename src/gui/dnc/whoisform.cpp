/*
 * Builds the checker window over a shared domain list: a menu bar, a grid on the list model with a
 * line edit laid over the custom column's heading, a button bar, and a read-only details pane
 * under a splitter. Commands go either to the list or to the lookup object. The lookup's signals
 * redraw rows and update the caption. Its busy state switches the controls and the host's
 * animation through SetBusy and BusyChanged. Closing asks about a running lookup and unsaved
 * changes, then stores the custom top-level domain.
 */
#include "gui/dnc/whoisform.h"

#include "base/core/prompter.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/dnc/dncfile.h"
#include "gui/dnc/dncgridmodel.h"

#include <QAction>
#include <QApplication>
#include <QBoxLayout>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTextEdit>

namespace {

const QString CloseWithoutSavingTopic =
    QStringLiteral("::/Application Dialog Messages/Close without saving.htm");

// The name editor: Enter and the arrow keys store the edit and move on.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Set by the form to move the current row by the given step; while it is unset, the keys get
    // the default handling.
    std::function<void(int delta)> Move;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        editor->setObjectName(QStringLiteral("NameEditor"));
        return editor;
    }
    void destroyEditor(QWidget *editor, const QModelIndex &index) const override
    {
        // Deleted later: only the open editor goes by the name.
        editor->setObjectName(QString());
        QStyledItemDelegate::destroyEditor(editor, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress && Move) {
            const int key = static_cast<QKeyEvent *>(event)->key();
            int delta = 0;
            if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Down)
                delta = 1;
            else if (key == Qt::Key_Up)
                delta = -1;
            // Committing before closing stores the typed name through the model's setData. The
            // move then makes the next row current, and CurrentChanged opens that row's editor.
            // The key is consumed so the view does not also act on it.
            if (delta != 0) {
                Q_EMIT commitData(editor);
                Q_EMIT closeEditor(editor, QAbstractItemDelegate::NoHint);
                Move(delta);
                return true;
            }
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }
};

QString Escaped(const QString &text)
{
    return text.toHtmlEscaped();
}

} // namespace

// m_lookup is given m_list and m_servers, so both must be declared before it in order to be built
// first.
TWhoisForm::TWhoisForm(WhoisContext context, QWidget *parent)
    : QWidget(parent), m_context(std::move(context)), m_list(m_context.Domains),
      m_servers(ConfiguredWhoisServers(m_context.Work.Paths().DataDir, m_context.Work.Store(),
                                       &m_serverProblems)),
      m_lookup(m_list, m_servers, this)
{
    setObjectName(QStringLiteral("WhoisForm"));
    SettingsStore &store = m_context.Work.Store();
    // A stored custom top-level domain replaces the list's own; without a stored one, the list
    // keeps the domain it had.
    if (store.Contains(SettingsKeys::Whois::CustomTld))
        m_list.CustomTld = store.Text(SettingsKeys::Whois::CustomTld);
    // A folder already kept in the shared list wins over the one in the settings.
    if (m_list.LastFolder.isEmpty())
        m_list.LastFolder = m_context.Work.Settings().LastDNCFilePath;
    BuildWindow();

    // During a lookup, each changed row is redrawn through the model, and each finished row
    // updates the caption's count of available names.
    connect(&m_lookup, &DncLookup::BusyChanged, this, &TWhoisForm::SetBusy);
    connect(&m_lookup, &DncLookup::RowChanged, m_model, &DncGridModel::RowChanged);
    connect(&m_lookup, &DncLookup::RowDone, this, [this](int, int available) {
        SetCaptionText(tr("Domains available: %1").arg(available));
    });
    // At the end, the whole grid is redrawn and the details pane is reloaded for the current cell,
    // whose whois text may just have arrived.
    connect(&m_lookup, &DncLookup::Finished, this, [this](int available, bool) {
        m_model->AllChanged();
        SetCaptionText(tr("Found domains available: %1").arg(available));
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            ShowDetails(current);
    });
    // Puts every control into its idle state. The BusyChanged emitted here has no listener yet,
    // and because the form is not visible, the host's animation is left alone.
    SetBusy(false);
}

TWhoisForm::~TWhoisForm()
{
    // QWidget's destructor still hides the grid and its header, whose signals
    // must not reach this form's slots once its own part is gone.
    for (QObject *child : findChildren<QObject *>())
        disconnect(child, nullptr, this, nullptr);
}

bool TWhoisForm::Busy() const
{
    return m_list.Busy();
}

QAction *TWhoisForm::MakeAction(const QString &caption, const char *name,
                                void (TWhoisForm::*slot)(), const QString &hint)
{
    auto *action = new QAction(caption, this);
    action->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty()) {
        action->setToolTip(hint);
        action->setStatusTip(hint);
    }
    connect(action, &QAction::triggered, this, slot);
    return action;
}

void TWhoisForm::BuildWindow()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // The window's own menus.
    auto *menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("DncMenuBar"));
    // The menu bar stays inside this window instead of moving into a platform's global menu bar.
    menuBar->setNativeMenuBar(false);
    QMenu *file = menuBar->addMenu(tr("&File"));
    QAction *newList = MakeAction(tr("New"), "MenuNew", &TWhoisForm::NewList);
    QAction *open = MakeAction(tr("Open"), "MenuOpen", &TWhoisForm::OpenList);
    QAction *save = MakeAction(tr("Save"), "MenuSave", &TWhoisForm::Save);
    QAction *saveAs = MakeAction(tr("Save as ..."), "MenuSaveAs", &TWhoisForm::SaveAs);
    QAction *exportSelected =
        MakeAction(tr("Export selected..."), "MenuExportSelected", &TWhoisForm::ExportSelected);
    QAction *exportAvailable =
        MakeAction(tr("Export available..."), "MenuExportAvailable", &TWhoisForm::ExportAvailable);
    auto *exit = new QAction(tr("Exit"), this);
    exit->setObjectName(QStringLiteral("MenuExit"));
    // Exit goes through closeEvent, so the same questions about a running lookup and unsaved
    // changes apply.
    connect(exit, &QAction::triggered, this, &QWidget::close);
    file->addActions({newList, open, save, saveAs});
    file->addSeparator();
    file->addActions({exportSelected, exportAvailable});
    file->addSeparator();
    file->addAction(exit);

    QMenu *edit = menuBar->addMenu(tr("&Edit"));
    QAction *deleteSelected =
        MakeAction(tr("Delete selected"), "MenuDeleteSelected", &TWhoisForm::DeleteTicked);
    QAction *deleteAll = MakeAction(tr("Delete all"), "MenuDeleteAll", &TWhoisForm::DeleteAll);
    QAction *add = MakeAction(tr("Add"), "MenuAdd", &TWhoisForm::Add);
    QAction *selectAll = MakeAction(tr("Select all"), "MenuSelectAll", &TWhoisForm::SelectAll);
    QAction *deselectAll =
        MakeAction(tr("Deselect all"), "MenuDeselectAll", &TWhoisForm::UnselectAll);
    QAction *invert =
        MakeAction(tr("Invert selection"), "MenuInvertSelection", &TWhoisForm::InvertSelection);
    edit->addActions({deleteSelected, deleteAll, add});
    edit->addSeparator();
    edit->addActions({selectAll, deselectAll, invert});

    QMenu *arrange = menuBar->addMenu(tr("&Arrange"));
    QAction *addName = MakeAction(tr("Add domain name"), "MenuAddDomainName", &TWhoisForm::Add);
    QAction *lookUpSelected =
        MakeAction(tr("Look up selected"), "MenuLookUpSelected", &TWhoisForm::CheckTicked);
    QAction *lookUpAll = MakeAction(tr("Look up all"), "MenuLookUpAll", &TWhoisForm::CheckAll);
    m_stop = MakeAction(tr("Stop the Lookup"), "MenuStopLookup", &TWhoisForm::StopLookup);
    // Adding m_stop to the form itself makes Escape work whenever the focus is anywhere inside
    // this window, not only while the menu is open.
    m_stop->setShortcut(QKeySequence(Qt::Key_Escape));
    m_stop->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    addAction(m_stop);
    QAction *sort = MakeAction(tr("Sort by name"), "MenuSortByName", &TWhoisForm::SortByName);
    arrange->addActions({addName, lookUpSelected, lookUpAll, m_stop});
    arrange->addSeparator();
    arrange->addAction(sort);
    // These are the menu actions disabled during a lookup; m_stop is left out because it is
    // enabled only then.
    m_busyOff = {newList, open,           save,        saveAs, exportSelected, exportAvailable,
                 addName, lookUpSelected, lookUpAll,   sort,   deleteSelected, deleteAll,
                 add,     selectAll,      deselectAll, invert};
    layout->addWidget(menuBar);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("DncSplitter"));
    layout->addWidget(splitter, 1);
    auto *upper = new QWidget(splitter);
    auto *upperLayout = new QVBoxLayout(upper);
    upperLayout->setContentsMargins(0, 0, 0, 0);

    auto makeButton = [this](const QString &caption, const char *name, void (TWhoisForm::*slot)(),
                             const QString &hint) {
        auto *button = new QPushButton(caption, this);
        button->setObjectName(QString::fromLatin1(name));
        button->setToolTip(hint);
        connect(button, &QPushButton::clicked, this, slot);
        return button;
    };

    // Caption bar.
    auto *captionBar = new QHBoxLayout;
    m_caption = new QLabel(this);
    m_caption->setObjectName(QStringLiteral("CaptionText"));
    captionBar->addWidget(m_caption, 1);
    m_saveResults = makeButton(tr("Save results"), "SaveResultsButton", &TWhoisForm::Save, {});
    m_deleteTicked = makeButton(tr("Delete ticked"), "DeleteTickedButton",
                                &TWhoisForm::DeleteTicked, tr("Delete all ticked names"));
    m_deleteAll = makeButton(tr("Delete All"), "DeleteAllButton", &TWhoisForm::DeleteAll,
                             tr("Delete everything"));
    captionBar->addWidget(m_saveResults);
    captionBar->addWidget(m_deleteTicked);
    captionBar->addWidget(m_deleteAll);
    upperLayout->addLayout(captionBar);
    SetCaptionText(tr("Found domains available: %1").arg(0));

    // The grid.
    m_model = new DncGridModel(m_list, this);
    m_grid = new QTableView(upper);
    m_grid->setObjectName(QStringLiteral("DomainGrid"));
    m_grid->setModel(m_model);
    QFont font(QStringLiteral("Verdana"));
    font.setPixelSize(11);
    m_grid->setFont(font);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectItems);
    // Editors open only from code, through CurrentChanged, Add and Edit. The view still checks the
    // model's flags when they call edit.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setStyleSheet(
        QStringLiteral("QTableView { gridline-color: silver; selection-background-color: #FFFFC4;"
                       " selection-color: black; }"));
    QHeaderView *header = m_grid->horizontalHeader();
    header->setSectionsClickable(true);
    // Column widths in pixels, indexed by column. The name column stretches to take the space the
    // fixed columns leave.
    const int widths[] = {60, 130, 75, 65, 65, 65, 65};
    for (int c = 0; c < DncGridModel::ColumnCount; ++c) {
        header->setSectionResizeMode(c, c == DncGridModel::NameColumn ? QHeaderView::Stretch
                                                                      : QHeaderView::Fixed);
        header->resizeSection(c, widths[c]);
    }
    // Clicking a result heading switches that column's selection; the grid is repainted as well.
    connect(header, &QHeaderView::sectionClicked, this, [this](int section) {
        if (m_model->ToggleColumn(section))
            m_grid->viewport()->update();
    });
    auto *delegate = new NameDelegate(m_grid);
    // Moves to the name cell one row up or down. At the first or the last row the move is ignored,
    // and the editor that was just closed stays closed.
    delegate->Move = [this](int delta) {
        const int row = m_grid->currentIndex().row() + delta;
        if (row < 0 || row >= DomainList::RowCount)
            return;
        const QModelIndex next = m_model->index(row, DncGridModel::NameColumn);
        m_grid->setCurrentIndex(next);
    };
    m_grid->setItemDelegateForColumn(DncGridModel::NameColumn, delegate);
    // Making a cell current shows its details and, for a name cell, opens its editor.
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &current) { CurrentChanged(current); });
    upperLayout->addWidget(m_grid, 1);

    // The custom box is a child of the header so that it scrolls and paints with it. User edits
    // are trimmed into the list as they are typed.
    m_customTld = new QLineEdit(header);
    m_customTld->setObjectName(QStringLiteral("CustomTldEdit"));
    m_customTld->setText(m_list.CustomTld);
    m_customTld->setToolTip(tr("Your own top-level domain, for example .co.uk"));
    connect(m_customTld, &QLineEdit::textEdited, this,
            [this](const QString &text) { m_list.CustomTld = text.trimmed(); });
    // The box must follow its section whenever columns resize, the header's geometry changes or
    // the header itself is resized; the event filter catches that last case.
    connect(header, &QHeaderView::sectionResized, this, &TWhoisForm::PlaceCustomBox);
    connect(header, &QHeaderView::geometriesChanged, this, &TWhoisForm::PlaceCustomBox);
    header->installEventFilter(this);

    // Button bar.
    auto *buttons = new QHBoxLayout;
    m_add = makeButton(tr("Add"), "AddButton", &TWhoisForm::Add, tr("Add a name to the list"));
    m_edit = makeButton(tr("Edit"), "EditButton", &TWhoisForm::Edit, tr("Edit the names"));
    m_selectAll = makeButton(tr("Select All"), "SelectAllButton", &TWhoisForm::SelectAll,
                             tr("Ticks all names"));
    m_unselectAll = makeButton(tr("Unselect all"), "UnselectAllButton", &TWhoisForm::UnselectAll,
                               tr("unticks all names"));
    m_checkTicked = makeButton(tr("Check ticked"), "CheckTickedButton", &TWhoisForm::CheckTicked,
                               tr("Go and check ticked names"));
    m_checkAll = makeButton(tr("Check all"), "CheckAllButton", &TWhoisForm::CheckAll,
                            tr("Go and check all names"));
    for (QPushButton *b : {m_add, m_edit, m_selectAll, m_unselectAll, m_checkTicked, m_checkAll})
        buttons->addWidget(b);
    buttons->addStretch(1);
    m_referral = new QCheckBox(tr("Ask IANA for unknown top-level domains"), this);
    m_referral->setObjectName(QStringLiteral("IanaReferralBox"));
    m_referral->setToolTip(
        tr("Looks up the whois server of a top-level domain the table does not know at "
           "whois.iana.org"));
    // Each toggle sets the lookup's AllowIanaReferral.
    connect(m_referral, &QCheckBox::toggled, this,
            [this](bool on) { m_lookup.AllowIanaReferral = on; });
    upperLayout->addLayout(buttons);
    upperLayout->addWidget(m_referral);

    // Details pane.
    m_details = new QTextEdit(splitter);
    m_details->setObjectName(QStringLiteral("DetailsPane"));
    m_details->setReadOnly(true);
    // The custom context menu is built at each request from the pane's own actions and shown at
    // the clicked point.
    m_details->setContextMenuPolicy(Qt::CustomContextMenu);
    auto *selectText = new QAction(tr("Select all text"), m_details);
    selectText->setObjectName(QStringLiteral("SelectAllText"));
    connect(selectText, &QAction::triggered, m_details, &QTextEdit::selectAll);
    auto *copy = new QAction(tr("Copy to clipboard"), m_details);
    copy->setObjectName(QStringLiteral("CopyToClipboard"));
    connect(copy, &QAction::triggered, m_details, &QTextEdit::copy);
    m_details->addActions({selectText, copy});
    connect(m_details, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        QMenu menu(this);
        menu.addActions(m_details->actions());
        menu.exec(m_details->viewport()->mapToGlobal(at));
    });
    splitter->addWidget(upper);
    splitter->addWidget(m_details);
    // The grid part gets three shares of any extra height for each one the details pane gets.
    splitter->setStretchFactor(0, 3);
    splitter->setStretchFactor(1, 1);
    // Places the box once the widgets exist; afterwards, the header's signals and resize events
    // keep it in place.
    PlaceCustomBox();
}

bool TWhoisForm::eventFilter(QObject *watched, QEvent *event)
{
    // A resize of the header can change its height, and the box's height follows that.
    if (watched == m_grid->horizontalHeader() && event->type() == QEvent::Resize)
        PlaceCustomBox();
    return QWidget::eventFilter(watched, event);
}

void TWhoisForm::PlaceCustomBox()
{
    // Over the right part of the custom column's heading, after its check box.
    QHeaderView *header = m_grid->horizontalHeader();
    const int section = DncGridModel::FirstResultColumn + CustomColumn;
    // The box starts 20 pixels into the section, leaving room for the check mark, and is 22 pixels
    // narrower than the section. For a 65-pixel section, that gives a 43-pixel box starting 20
    // pixels in. The minimums keep it at least 10 pixels wide and 12 high.
    const int left = header->sectionViewportPosition(section) + 20;
    const int width = header->sectionSize(section) - 22;
    m_customTld->setGeometry(left, 1, qMax(width, 10), qMax(header->height() - 2, 12));
}

void TWhoisForm::SetCaptionText(const QString &text)
{
    m_caption->setText(text);
}

void TWhoisForm::SetBusy(bool on)
{
    if (on && m_grid->indexWidget(m_grid->currentIndex())) {
        // The name editor goes; what it holds is stored first.
        m_grid->setCurrentIndex(
            m_model->index(m_grid->currentIndex().row(), DncGridModel::StatusColumn));
    }
    // During a lookup, the custom box can still be read but not edited.
    m_customTld->setReadOnly(on);
    for (QPushButton *b : {m_edit, m_add, m_deleteAll, m_saveResults})
        b->setEnabled(!on);
    for (QAction *a : std::as_const(m_busyOff))
        a->setEnabled(!on);
    m_stop->setEnabled(on);
    if (on && m_context.StartBusy)
        m_context.StartBusy();
    // While the form is hidden, as during construction, going idle leaves the host's animation
    // untouched.
    if (!on && m_context.StopBusy && isVisible())
        m_context.StopBusy();
    // The host's tool actions listen to this signal to follow the busy state.
    Q_EMIT BusyChanged(on);
}

void TWhoisForm::Refresh()
{
    m_model->AllChanged();
    m_grid->viewport()->update();
}

void TWhoisForm::CurrentChanged(const QModelIndex &current)
{
    if (!current.isValid())
        return;
    ShowDetails(current);
    // A name cell opens straight into its editor, so the user can type as soon as a name is
    // reached. During a lookup, the cell is only shown.
    if (current.column() == DncGridModel::NameColumn && !Busy())
        m_grid->edit(current);
}

void TWhoisForm::ShowDetails(const QModelIndex &index)
{
    m_details->clear();
    const int column = index.column() - DncGridModel::FirstResultColumn;
    // Only result cells of named rows have details; any other cell leaves the pane empty.
    if (column < 0 || m_list.Row(index.row()).IsEmpty())
        return;
    const rdncGridOutput &row = m_list.Row(index.row());
    const QString rule = QStringLiteral("<hr style=\"height:1px; border:none; color:#808080;"
                                        " background-color:#808080\"/>");
    // The heading is the full domain: the row's name plus the column's top-level domain. For the
    // custom column, the domain is taken from the edit box, whose text may not be in the list yet.
    QString html =
        QStringLiteral("<p style=\"font-family:Verdana; font-size:14pt;"
                       " color:#2B3A55\">%1</p>")
            .arg(Escaped(row.Name + (column == CustomColumn ? m_customTld->text()
                                                            : m_list.ColumnTld(column))));
    html += rule;
    // Carriage returns are dropped and the whois text is split into lines, each escaped into a
    // paragraph of its own. An empty line becomes a non-breaking space so that it keeps its
    // height.
    const QStringList lines = QString(row.Whois[size_t(column)]).remove(u'\r').split(u'\n');
    for (const QString &line : lines)
        html += QStringLiteral("<p style=\"font-family:Verdana; font-size:8pt; color:black;"
                               " margin:0\">%1</p>")
                    .arg(line.isEmpty() ? QStringLiteral("&nbsp;") : Escaped(line));
    html += rule;
    m_details->setHtml(html);
}

void TWhoisForm::Add()
{
    if (Busy())
        return;
    // The first empty row is preferred. When every row is named, the current row is edited
    // instead, or row 0 when no row is current.
    const int empty = m_list.FirstEmptyRow();
    const int row = empty >= 0 ? empty : qMax(m_grid->currentIndex().row(), 0);
    const QModelIndex index = m_model->index(row, DncGridModel::NameColumn);
    m_grid->setCurrentIndex(index);
    m_grid->scrollTo(index);
    // No second edit is started when an editor is already open on that cell.
    if (!m_grid->indexWidget(index))
        m_grid->edit(index);
}

void TWhoisForm::Edit()
{
    if (Busy())
        return;
    const QModelIndex index =
        m_model->index(qMax(m_grid->currentIndex().row(), 0), DncGridModel::NameColumn);
    // Focus comes first, so the editor that opens takes the keyboard.
    m_grid->setFocus();
    m_grid->setCurrentIndex(index);
    if (!m_grid->indexWidget(index))
        m_grid->edit(index);
}

void TWhoisForm::SelectAll()
{
    // The grid is redrawn only when the list reports a change.
    if (m_list.SelectAll())
        Refresh();
}

void TWhoisForm::UnselectAll()
{
    if (m_list.UnselectAll())
        Refresh();
}

void TWhoisForm::InvertSelection()
{
    if (m_list.InvertSelection())
        Refresh();
}

void TWhoisForm::RunLookup(bool allNamed)
{
    if (Busy())
        return;
    // An edit in progress belongs to the list before the lookup reads it.
    if (m_grid->indexWidget(m_grid->currentIndex()))
        m_grid->setCurrentIndex(
            m_model->index(m_grid->currentIndex().row(), DncGridModel::StatusColumn));
    // The lookup reads the custom top-level domain from the list.
    m_list.CustomTld = m_customTld->text().trimmed();
    // Lines of the servers' file that could not be used are said once, at
    // the first lookup that would have used them.
    if (!m_serverProblems.isEmpty()) {
        m_context.Prompts.ShowNotice(
            Prompter::Warning,
            tr("These lines of the whois servers' file could not be used and are left out:") +
                QStringLiteral("\n\n") + m_serverProblems.join(u'\n'));
        m_serverProblems.clear();
    }
    // True checks every named row; false checks only the ticked ones.
    m_lookup.Run(allNamed);
}

void TWhoisForm::CheckTicked()
{
    RunLookup(false);
}

void TWhoisForm::CheckAll()
{
    RunLookup(true);
}

void TWhoisForm::StopLookup()
{
    m_lookup.Stop();
}

void TWhoisForm::SortByName()
{
    if (Busy())
        return;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    m_list.SortByName();
    QApplication::restoreOverrideCursor();
    Refresh();
}

void TWhoisForm::DeleteTicked()
{
    if (m_list.DeleteTicked())
        Refresh();
}

void TWhoisForm::DeleteAll()
{
    if (!m_list.DeleteAll())
        return;
    // Making the first row's number cell current closes any name editor and returns to the top.
    m_grid->setCurrentIndex(m_model->index(0, DncGridModel::NumColumn));
    Refresh();
}

void TWhoisForm::NewList()
{
    if (!m_list.New())
        return;
    // The pane is cleared directly because no current change fires when that cell was already
    // current.
    m_grid->setCurrentIndex(m_model->index(0, DncGridModel::NumColumn));
    m_details->clear();
    Refresh();
}

QString TWhoisForm::Choose(WhoisContext::FileKind kind, const QString &suggested)
{
    // A chooser in the context replaces the dialog entirely.
    if (m_context.ChooseFile)
        return m_context.ChooseFile(kind, suggested);
    QFileDialog dialog(this);
    dialog.setDirectory(m_list.LastFolder);
    if (kind == WhoisContext::OpenList) {
        dialog.setAcceptMode(QFileDialog::AcceptOpen);
        dialog.setFileMode(QFileDialog::ExistingFile);
    } else {
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.selectFile(suggested);
    }
    const bool report = kind == WhoisContext::SaveReport;
    dialog.setNameFilter(report ? tr("Text files (*.txt)") : tr("DNC Data files (*.dnc)"));
    dialog.setDefaultSuffix(report ? QStringLiteral("txt") : QStringLiteral("dnc"));
    // An empty string means the dialog was cancelled, and every caller treats it as nothing
    // chosen.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

void TWhoisForm::OpenList()
{
    if (Busy())
        return;
    const QString path = Choose(WhoisContext::OpenList, {});
    if (path.isEmpty())
        return;
    // A failure to read the file and content that is not a domain list are reported with different
    // messages; either one stops before the window is updated.
    const DncReadResult read = ReadDncFile(path, m_list);
    if (!read.Error.isEmpty()) {
        m_context.Prompts.ShowNotice(Prompter::Warning,
                                     tr("Cannot read %1: %2").arg(path, read.Error));
        return;
    }
    if (!read.Ok) {
        m_context.Prompts.ShowNotice(
            Prompter::Warning, tr("%1 is not a domain-name list; nothing was changed.").arg(path));
        return;
    }
    // setText does not emit textEdited; the list's custom domain has already come from the file.
    m_customTld->setText(m_list.CustomTld);
    m_grid->setCurrentIndex(m_model->index(0, DncGridModel::NumColumn));
    m_details->clear();
    Refresh();
    // The list has a fixed number of rows, so a longer file is cut at DomainList::RowCount. With
    // LeftOut at 5, for example, the notice says the first RowCount names were read and 5 were
    // left out.
    if (read.LeftOut > 0)
        m_context.Prompts.ShowNotice(
            Prompter::Information,
            tr("%1 holds more names than the list's %2 rows: the first %2 were read and "
               "%3 were left out.")
                .arg(path)
                .arg(DomainList::RowCount)
                .arg(read.LeftOut));
}

bool TWhoisForm::WriteTo(const QString &path)
{
    // The box's trimmed text goes into the list, so the file holds the custom domain that is on
    // screen.
    m_list.CustomTld = m_customTld->text().trimmed();
    const SaveResult result = WriteDncFile(path, m_list);
    if (!result.Ok) {
        m_context.Prompts.ShowNotice(Prompter::Warning,
                                     tr("Cannot write %1: %2").arg(path, result.Error));
        return false;
    }
    // The list's LastFolder is copied into the settings only after a successful write.
    m_context.Work.Settings().LastDNCFilePath = m_list.LastFolder;
    return true;
}

void TWhoisForm::Save()
{
    if (Busy())
        return;
    // A list that was never saved still carries the untitled name, so Save asks for a path first.
    if (m_list.FileName == DomainList::UntitledName()) {
        SaveAs();
        return;
    }
    WriteTo(m_list.FileName);
}

void TWhoisForm::SaveAs()
{
    if (Busy())
        return;
    // The proposal is the current file's name without its folder; the dialog starts in the list's
    // LastFolder.
    const QString path = Choose(WhoisContext::SaveList, QFileInfo(m_list.FileName).fileName());
    if (!path.isEmpty())
        WriteTo(path);
}

void TWhoisForm::Export(bool availableOnly)
{
    if (Busy())
        return;
    const QString path = Choose(WhoisContext::SaveReport, {});
    if (path.isEmpty())
        return;
    // With availableOnly set, the report is limited to names found available; ExportSelected
    // passes false.
    const SaveResult result = WriteSelectedDomainsReport(path, m_list, availableOnly);
    if (!result.Ok)
        m_context.Prompts.ShowNotice(Prompter::Warning,
                                     tr("Cannot write %1: %2").arg(path, result.Error));
}

void TWhoisForm::ExportSelected()
{
    Export(false);
}

void TWhoisForm::ExportAvailable()
{
    Export(true);
}

void TWhoisForm::closeEvent(QCloseEvent *event)
{
    Prompter &prompts = m_context.Prompts;
    // A running lookup must be confirmed away first. Any answer but Yes leaves the window open and
    // the lookup running.
    if (Busy()) {
        if (prompts.AskYesNo(Prompter::Confirmation,
                             tr("D.N.C. is still busy looking up certain domains. Are you sure "
                                "you want to stop the lookup and close this screen.")) !=
            Prompter::Yes) {
            event->ignore();
            return;
        }
        m_lookup.Stop();
    }
    // Yes saves, No closes without saving and Cancel keeps the window open. The help topic goes
    // along with the question.
    if (m_list.Modified) {
        const int answer = prompts.AskYesNoCancel(
            Prompter::Confirmation, tr("Do you want to save changes to ") + m_list.FileName,
            CloseWithoutSavingTopic);
        if (answer == Prompter::Cancel) {
            event->ignore();
            return;
        }
        if (answer == Prompter::Yes) {
            Save();
            if (m_list.Modified) {
                // Not saved (cancelled or failed): the list stays on screen.
                event->ignore();
                return;
            }
        }
    }
    // Before every accepted close, the custom top-level domain is written and the settings store
    // is synced, so the next window reads it back.
    m_list.CustomTld = m_customTld->text().trimmed();
    m_context.Work.Store().Write(SettingsKeys::Whois::CustomTld, m_list.CustomTld);
    m_context.Work.SyncStore();
    event->accept();
}

// The context is moved into the form, which becomes a child of parent.
TWhoisForm *CreateWhoisForm(WhoisContext context, QWidget *parent)
{
    return new TWhoisForm(std::move(context), parent);
}
