/*
 * Builds the call-log window. It holds a live connection panel; filter panels for provider, user
 * and date range; a list backed by CallLogModel over a CallLogView; switchable total panels;
 * data-volume labels; a progress bar; and the edit, delete, print and export commands. Each
 * filter, sort or edit changes the view first and then goes through RefreshLogView. That method
 * rebuilds the view's rows between the model's BeginRefresh and EndRefresh, then updates totals,
 * column widths and commands. The sort column, date range, column widths and column order are read
 * from the workspace store at construction and written back on close or, if there was no close, on
 * destruction.
 */
#include "gui/calllog/nettimer.h"

#include "base/calllog/allowance.h"
#include "base/calllog/calllogsettings.h"
#include "base/calllog/calllogtexts.h"
#include "base/calllog/logreport.h"
#include "base/core/dateserial.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/platform/paths.h"
#include "gui/calllog/calllogmodel.h"
#include "gui/calllog/clicklabel.h"
#include "gui/calllog/editcall.h"
#include "gui/calllog/reportoutput.h"
#include "gui/calllog/reportprinter.h"
#include "gui/calllog/timerlivepanel.h"
#include "gui/widgets/colours.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrinter>
#include <QProgressBar>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Starting width of each view column, in column order. FitColumns also never leaves a fitted
// column narrower than its entry here.
constexpr std::array<int, CallLogView::ColumnCount> InitialWidths = {86, 70, 75, 60, 60,
                                                                     60, 60, 64, 70, 70};
// Floor for stored widths and for the header's own resizing.
constexpr int MinimumColumnWidth = 25;

// The hourglass while a long step runs.
class WaitCursor
{
public:
    // Override cursors stack, so each constructor's push is matched by exactly one restore in the
    // destructor. Copying is deleted so that two objects cannot restore for one push.
    WaitCursor() { QGuiApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { QGuiApplication::restoreOverrideCursor(); }
    WaitCursor(const WaitCursor &) = delete;
    WaitCursor &operator=(const WaitCursor &) = delete;
};

// Draws the list's grid lines under each cell's right and bottom edges.
class GridDelegate final : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override
    {
        // The base class paints text and selection first, so the lines lie over them. Saving and
        // restoring the painter keeps the pen from leaking into later cells.
        QStyledItemDelegate::paint(painter, option, index);
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

} // namespace

TfNetTimer::TfNetTimer(NetTimerContext context, QWidget *parent)
    : QWidget(parent), m_ctx(std::move(context)), m_view(m_ctx.Work)
{
    setObjectName(QStringLiteral("TfNetTimer"));
    m_view.SetShowVolumes(true);
    setWindowFlag(Qt::FramelessWindowHint);
    // The hint setting is read once here, and SetHint consults it for every tooltip set
    // afterwards.
    m_showHints = m_ctx.Work.Settings().ShowHint;

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    m_live = new TimerLivePanel(this);
    connect(m_live, &TimerLivePanel::ConnectRequested, this, &TfNetTimer::ConnectRequested);
    connect(m_live, &TimerLivePanel::DisconnectRequested, this, &TfNetTimer::DisconnectRequested);
    connect(m_live, &TimerLivePanel::DialUpArrowPressed, this, &TfNetTimer::DialUpArrowPressed);
    layout->addWidget(m_live);
    layout->addWidget(BuildLogPanel(), 1);

    // ApplyLayout needs the list that BuildLogPanel made. ShowRange comes after it so the panels
    // show the stored range rather than the default.
    ApplyLayout();
    ShowRange();
    UpdateTotalPanels();
    // Only administrators see the user filter's arrow. OpenUserList checks again, because the
    // panel itself stays clickable.
    m_userArrow->setVisible(m_ctx.Work.User().IsAdmin);
    // An IsOnline callback that is not set counts as offline.
    m_live->SetConnectButtons(m_ctx.IsOnline && m_ctx.IsOnline(), true);
    RefreshLiveTexts();
    RefreshLogView();
}

TfNetTimer::~TfNetTimer()
{
    // When closeEvent has already stored the layout it is not written twice; a window destroyed
    // without being closed stores its layout here.
    if (!m_layoutStored)
        StoreLayout();
    // The list and its model read the view, which is gone before the base
    // class takes the child widgets down.
    delete m_list;
    delete m_model;
}

QWidget *TfNetTimer::BuildLogPanel()
{
    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("PanelLog"));
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);

    auto *heading = new QLabel(tr("C a l l   L o g   R e p o r t"), panel);
    heading->setObjectName(QStringLiteral("LabelLogHeading"));
    heading->setAlignment(Qt::AlignCenter);
    QFont headingFont = heading->font();
    headingFont.setBold(true);
    heading->setFont(headingFont);
    layout->addWidget(heading);

    // Filters: provider, user, range start and end, each a panel with an arrow.
    auto *filters = new QHBoxLayout;
    // Each filter is a clickable label that stretches, with a drop arrow beside it. The pair is
    // returned so both can be wired to the same action.
    auto filterPanel = [&](const char *name, const char *arrowName, int minimumWidth,
                           QToolButton **arrowOut) {
        auto *label = new ClickLabel(panel);
        label->setObjectName(QString::fromLatin1(name));
        label->setMinimumWidth(minimumWidth);
        auto *arrow = MakeDropArrow(panel, QString::fromLatin1(arrowName));
        filters->addWidget(label, 1);
        filters->addWidget(arrow);
        if (arrowOut)
            *arrowOut = arrow;
        return std::pair{label, arrow};
    };
    auto [providerPanel, providerArrow] =
        filterPanel("LabelProvider", "ButtonProviderList", 120, nullptr);
    auto [userPanel, userArrow] = filterPanel("LabelUser", "ButtonUserList", 100, nullptr);
    filters->addSpacing(8);
    auto [startPanel, startArrow] = filterPanel("LabelDateStart", "ButtonDateStart", 80, nullptr);
    filters->addWidget(new QLabel(tr("to"), panel));
    auto [endPanel, endArrow] = filterPanel("LabelDateEnd", "ButtonDateEnd", 80, nullptr);
    m_providerPanel = providerPanel;
    m_userPanel = userPanel;
    m_userArrow = userArrow;
    m_startPanel = startPanel;
    m_endPanel = endPanel;
    // The panel and its arrow lead to the same action, so a click on either opens the list or
    // calendar.
    connect(providerPanel, &ClickLabel::Clicked, this, &TfNetTimer::OpenProviderList);
    connect(providerArrow, &QToolButton::clicked, this, &TfNetTimer::OpenProviderList);
    connect(userPanel, &ClickLabel::Clicked, this, &TfNetTimer::OpenUserList);
    connect(userArrow, &QToolButton::clicked, this, &TfNetTimer::OpenUserList);
    connect(startPanel, &ClickLabel::Clicked, this, &TfNetTimer::OpenStartCalendar);
    connect(startArrow, &QToolButton::clicked, this, &TfNetTimer::OpenStartCalendar);
    connect(endPanel, &ClickLabel::Clicked, this, &TfNetTimer::OpenEndCalendar);
    connect(endArrow, &QToolButton::clicked, this, &TfNetTimer::OpenEndCalendar);
    layout->addLayout(filters);

    // The list.
    m_model = new CallLogModel(m_view, this);
    m_list = new QTreeView(panel);
    m_list->setObjectName(QStringLiteral("vstLog"));
    m_list->setModel(m_model);
    m_list->setRootIsDecorated(false);
    m_list->setItemsExpandable(false);
    m_list->setUniformRowHeights(true);
    m_list->setAllColumnsShowFocus(true);
    m_list->setSelectionMode(QAbstractItemView::ExtendedSelection);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setItemDelegate(new GridDelegate(m_list));
    // The view does the sorting, not the list; header clicks go to HeaderClicked, which also sets
    // the mark.
    m_list->setSortingEnabled(false);
    QHeaderView *header = m_list->header();
    header->setMinimumSectionSize(MinimumColumnWidth);
    // The last column takes up any spare width.
    header->setStretchLastSection(true);
    header->setSectionsMovable(true);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    for (int c = 0; c < CallLogView::ColumnCount; ++c) {
        header->setSectionResizeMode(c, QHeaderView::Interactive);
        header->resizeSection(c, InitialWidths[size_t(c)]);
    }
    connect(header, &QHeaderView::sectionClicked, this, &TfNetTimer::HeaderClicked);
    // A column the user resizes is no longer fitted to its contents. FitColumns blocks the
    // header's signals so its own resizing does not count as the user's.
    connect(header, &QHeaderView::sectionResized, this,
            [this](int column) { m_fitColumn[size_t(column)] = false; });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this,
            &TfNetTimer::UpdateEditCommands);
    layout->addWidget(m_list, 1);

    // Total panels, each with its small icon, four to a row so each shows
    // its whole text.
    auto *totals = new QGridLayout;
    totals->setHorizontalSpacing(2);
    int place = 0;
    // Four totals per row: each icon sits in an even grid column and its text in the odd column
    // after it. With place 5 that is row 1, icon in column 2, text in column 3. Only the text
    // columns stretch.
    for (int slot : TotalPanels::Slots) {
        auto *icon = new QToolButton(panel);
        icon->setObjectName(QStringLiteral("ButtonTotal%1").arg(slot));
        icon->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
        icon->setAutoRaise(true);
        SetHint(icon, CallLogTexts::ToggleHint());
        auto *total = new ClickLabel(panel);
        total->setObjectName(QStringLiteral("PanelTotal%1").arg(slot));
        total->setMinimumWidth(70);
        m_totalPanels[size_t(slot)] = total;
        // Each slot starts with its own tag, which decides whether the panel shows the value or
        // the label; ToggleTotal flips it.
        m_totalTags[size_t(slot)] = TotalPanels::StartTag(slot);
        connect(icon, &QToolButton::clicked, this, [this, slot] { ToggleTotal(slot); });
        connect(total, &ClickLabel::Clicked, this, [this, slot] { ToggleTotal(slot); });
        totals->addWidget(icon, place / 4, 2 * (place % 4));
        totals->addWidget(total, place / 4, 2 * (place % 4) + 1);
        totals->setColumnStretch(2 * (place % 4) + 1, 1);
        ++place;
    }
    // The shown entries' data volume, beside the totals of old.
    for (QLabel **volume : {&m_received, &m_sent}) {
        *volume = new QLabel(panel);
        (*volume)->setObjectName(volume == &m_received ? QStringLiteral("PanelTotalReceived")
                                                       : QStringLiteral("PanelTotalSent"));
        (*volume)->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        // The received and sent labels continue the same numbering, and each spans an
        // icon-and-text column pair.
        totals->addWidget(*volume, place / 4, 2 * (place % 4), 1, 2);
        ++place;
    }
    layout->addLayout(totals);

    m_gauge = new QProgressBar(panel);
    m_gauge->setObjectName(QStringLiteral("ProgressLog"));
    m_gauge->setTextVisible(false);
    // Hidden until a refresh or a report shows it.
    m_gauge->hide();
    layout->addWidget(m_gauge);

    // Commands.
    auto *commands = new QHBoxLayout;
    auto command = [&](const QString &caption, const char *name) {
        auto *button = new QPushButton(caption, panel);
        button->setObjectName(QString::fromLatin1(name));
        commands->addWidget(button);
        return button;
    };
    m_editButton = command(tr("Edit entry"), "ButtonEdit");
    m_deleteButton = command(tr("Delete"), "ButtonDelete");
    m_deleteAllButton = command(tr("Delete all"), "ButtonDeleteAll");
    commands->addStretch();
    m_printButton = command(tr("Print"), "ButtonPrint");
    m_exportButton = command(tr("Export"), "ButtonExport");
    connect(m_editButton, &QPushButton::clicked, this, &TfNetTimer::EditEntry);
    connect(m_deleteButton, &QPushButton::clicked, this, &TfNetTimer::DeleteSelected);
    connect(m_deleteAllButton, &QPushButton::clicked, this, &TfNetTimer::DeleteAll);
    connect(m_printButton, &QPushButton::clicked, this, &TfNetTimer::PrintLog);
    connect(m_exportButton, &QPushButton::clicked, this, &TfNetTimer::ExportLog);
    layout->addLayout(commands);
    return panel;
}

void TfNetTimer::SetHint(QWidget *widget, const QString &text)
{
    // With hints off the tooltip is cleared rather than left as it was.
    widget->setToolTip(m_showHints ? text : QString());
}

// ---- Stored layout ----------------------------------------------------------

void TfNetTimer::ApplyLayout()
{
    // Every stored value may be absent. Anything missing or out of range leaves the view's or the
    // header's default in place.
    const CallLogLayout layout = ReadCallLogLayout(m_ctx.Work.Store());
    // A sort column outside 0 to ColumnCount - 1 is ignored.
    if (layout.SortColumn && *layout.SortColumn >= 0 &&
        *layout.SortColumn < CallLogView::ColumnCount)
        m_view.SetSortColumn(*layout.SortColumn);
    // A stored bound that is no date keeps the default.
    const LogFilter &filter = m_view.Filter();
    const double start = layout.DateStart && SerialToDate(*layout.DateStart).isValid()
                             ? *layout.DateStart
                             : filter.DateStart;
    const double end = layout.DateEnd && SerialToDate(*layout.DateEnd).isValid() ? *layout.DateEnd
                                                                                 : filter.DateEnd;
    m_view.SetRange(start, end);

    QHeaderView *header = m_list->header();
    std::vector<std::pair<int, int>> positions; // position, column
    for (int c = 0; c < CallLogView::ColumnCount; ++c) {
        // A column with no stored width is fitted to its contents by FitColumns. A column with a
        // stored width keeps it, raised to at least MinimumColumnWidth.
        m_fitColumn[size_t(c)] = !layout.Widths[size_t(c)];
        if (const auto width = layout.Widths[size_t(c)])
            header->resizeSection(c, qMax(MinimumColumnWidth, *width));
        if (const auto position = layout.Positions[size_t(c)];
            position && *position >= 0 && *position < CallLogView::ColumnCount)
            positions.emplace_back(*position, c);
    }
    // Columns are sorted by stored position and moved lowest first. When the stored positions form
    // a full set, placing a column then never shifts those already placed before it. For example,
    // column 3 stored at 0 and column 0 stored at 1 reach the front in that order.
    std::sort(positions.begin(), positions.end());
    for (const auto &[position, column] : positions)
        header->moveSection(header->visualIndex(column), position);
    // The mark always shows ascending; the view's sort has no direction here.
    header->setSortIndicator(m_view.SortColumn(), Qt::AscendingOrder);
}

void TfNetTimer::FitColumns()
{
    const QSignalBlocker quiet(m_list->header()); // the user's own sizing is what stops this
    // Columns the user never sized are as wide as their heading and the rows
    // shown, and never narrower than their first width.
    for (int c = 0; c < CallLogView::ColumnCount; ++c) {
        if (!m_fitColumn[size_t(c)])
            continue;
        // Example: a first column whose heading and rows need 60 pixels is widened back to its
        // starting 86.
        m_list->resizeColumnToContents(c);
        if (m_list->header()->sectionSize(c) < InitialWidths[size_t(c)])
            m_list->header()->resizeSection(c, InitialWidths[size_t(c)]);
    }
}

void TfNetTimer::StoreLayout()
{
    // Set first so the destructor does not write the layout a second time.
    m_layoutStored = true;
    CallLogLayout layout;
    layout.SortColumn = m_view.SortColumn();
    layout.DateStart = m_view.Filter().DateStart;
    layout.DateEnd = m_view.Filter().DateEnd;
    const QHeaderView *header = m_list->header();
    for (int c = 0; c < CallLogView::ColumnCount; ++c) {
        // Widths are kept per logical column and Positions as each column's visual place, the form
        // ApplyLayout reads back.
        layout.Widths[size_t(c)] = header->sectionSize(c);
        layout.Positions[size_t(c)] = header->visualIndex(c);
    }
    WriteCallLogLayout(m_ctx.Work.Store(), layout);
}

void TfNetTimer::closeEvent(QCloseEvent *event)
{
    // Every close stores the layout and is accepted.
    StoreLayout();
    event->accept();
}

// ---- Live panel ---------------------------------------------------------------

void TfNetTimer::RefreshLiveTexts()
{
    m_live->ShowTexts(m_ctx.Work.Display());
}

// ---- The view -----------------------------------------------------------------

void TfNetTimer::ShowGauge(int maximum)
{
    // The maximum is at least 1, so an empty log still gives a normal bar; a QProgressBar with
    // minimum and maximum both 0 shows a busy indicator instead.
    m_gauge->setRange(0, qMax(1, maximum));
    m_gauge->setValue(0);
    m_gauge->show();
    m_gauge->raise();
}

void TfNetTimer::GaugeAt(int position, bool paint)
{
    m_gauge->setValue(position);
    // With paint set, the bar is repainted at once, for loops during which the event loop does not
    // run. Otherwise the new value waits for the next paint.
    if (paint && m_gauge->isVisible())
        m_gauge->repaint();
}

void TfNetTimer::HideGauge()
{
    m_gauge->hide();
}

void TfNetTimer::RefreshLogView()
{
    {
        // The braces end the wait cursor before the change to the Providers table is announced.
        WaitCursor wait;
        // BeginRefresh must see the row map before the view rebuilds it and EndRefresh after, so
        // the model can tell a repaint from a reset.
        m_model->BeginRefresh();
        // The bar runs over the whole log's record count, and the view reports its progress
        // through the callback.
        ShowGauge(m_ctx.Work.CallLog().Count);
        // The view is told whether the program is online; a missing IsOnline counts as offline.
        m_view.Refresh(m_ctx.IsOnline && m_ctx.IsOnline(), [this](int i) { GaugeAt(i, false); });
        m_model->EndRefresh();
        UpdateTotalPanels();
        // Columns are fitted after EndRefresh so the list measures the new rows.
        FitColumns();
        m_list->viewport()->update();
        HideGauge();
        // The rebuild may drop rows, so the edit commands are checked against whatever selection
        // remains.
        UpdateEditCommands();
    }
    // The provider totals were rebuilt from the log.
    m_ctx.Work.NotifyTableChanged(DataFileId::Providers);
}

void TfNetTimer::UpdateTotalPanels()
{
    const LogTotals &totals = m_view.Totals();
    const QColor face = palette().color(QPalette::Button);
    for (int slot : TotalPanels::Slots) {
        ClickLabel *panel = m_totalPanels[size_t(slot)];
        const int tag = m_totalTags[size_t(slot)];
        // The slot's tag decides what the panel shows. A panel showing a value gets the button
        // colour shaded by 32, so it stands apart from a panel showing a label.
        const bool value = TotalPanels::ShowsValue(tag);
        SetHint(panel, totals.Hint(slot));
        panel->setText((value ? totals.Value(slot) : totals.Label(slot)) + u' ');
        // The panel grows to fit its text but never below 70 pixels.
        panel->setMinimumWidth(qMax(70, panel->sizeHint().width()));
        QPalette p = panel->palette();
        p.setColor(QPalette::Window, value ? ShadeColour(face, 32) : face);
        panel->setPalette(p);
    }
    const ByteCounters volume = m_view.VolumeTotal();
    m_received->setText(tr("Received = %1").arg(VolumeText(volume.Received)));
    m_sent->setText(tr("Sent = %1").arg(VolumeText(volume.Sent)));
}

void TfNetTimer::ToggleTotal(int slot)
{
    // Slots outside 1 to SlotCount, and slots without a panel, are ignored.
    if (slot < 1 || slot > LogTotals::SlotCount || !m_totalPanels[size_t(slot)])
        return;
    m_totalTags[size_t(slot)] = TotalPanels::Toggled(m_totalTags[size_t(slot)]);
    UpdateTotalPanels();
}

void TfNetTimer::ShowRange()
{
    const DisplayFormats &formats = m_ctx.Work.Formats();
    // The panels show the filter's current bounds in the short date format, followed by the chosen
    // provider and user captions.
    m_startPanel->setText(formats.ShortDateText(m_view.Filter().StartDate()));
    m_endPanel->setText(formats.ShortDateText(m_view.Filter().EndDate()));
    m_providerPanel->setText(m_view.Filter().Provider.Caption);
    m_userPanel->setText(m_view.Filter().User.Caption);
}

QList<int> TfNetTimer::SelectedRows() const
{
    QList<int> rows;
    // selectedRows lists rows selected across every column; with whole-row selection that is each
    // selected row.
    const QModelIndexList selected = m_list->selectionModel()->selectedRows();
    rows.reserve(selected.size());
    for (const QModelIndex &index : selected)
        rows.append(index.row());
    return rows;
}

bool TfNetTimer::EditCommandsVisible() const
{
    return m_editVisible;
}

bool TfNetTimer::EditCommandsEnabled() const
{
    return m_editEnabled;
}

void TfNetTimer::UpdateEditCommands()
{
    // Without MayEditCallLog the commands are hidden. With it, they are enabled only while
    // something is selected.
    const bool visible = m_ctx.Work.User().MayEditCallLog;
    const bool enabled = visible && m_list->selectionModel()->hasSelection();
    for (QPushButton *b : {m_editButton, m_deleteButton, m_deleteAllButton}) {
        b->setVisible(visible);
        b->setEnabled(enabled);
    }
    // EditCommandsChanged is sent only when either state changes, not on every selection move.
    if (visible != m_editVisible || enabled != m_editEnabled) {
        m_editVisible = visible;
        m_editEnabled = enabled;
        Q_EMIT EditCommandsChanged(visible, enabled);
    }
}

void TfNetTimer::HeaderClicked(int column)
{
    bool sorted = false;
    {
        WaitCursor wait;
        // SortBy's result says whether the order changed; the header mark is set back either way.
        sorted = m_view.SortBy(column);
    }
    // The header moves its mark on every click; it stays on the sort column.
    m_list->header()->setSortIndicator(m_view.SortColumn(), Qt::AscendingOrder);
    if (!sorted)
        return;
    // The model is reset for the reordering before the rows are rebuilt, and the totals and widths
    // follow in RefreshLogView.
    m_model->Reset();
    RefreshLogView();
}

// ---- Filters --------------------------------------------------------------------

void TfNetTimer::ChooseProvider(const FilterChoice &choice)
{
    // Each filter change follows the same order: change the view, show the new captions, rebuild
    // the list.
    m_view.SetProviderFilter(choice);
    ShowRange();
    RefreshLogView();
}

void TfNetTimer::ChooseUser(const FilterChoice &choice)
{
    m_view.SetUserFilter(choice);
    ShowRange();
    RefreshLogView();
}

void TfNetTimer::PickStartDate(QDate date)
{
    m_view.SetRangeStart(date);
    ShowRange();
    RefreshLogView();
}

void TfNetTimer::PickEndDate(QDate date)
{
    m_view.SetRangeEnd(date);
    ShowRange();
    RefreshLogView();
}

void TfNetTimer::OpenProviderList()
{
    const QList<FilterChoice> choices = m_view.ProviderChoices();
    // No menu opens when there is nothing to choose.
    if (choices.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupProviders"));
    // The menu deletes itself once closed, so each opening builds a fresh list of choices.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(m_providerPanel->width());
    for (const FilterChoice &choice : choices) {
        QAction *action = menu->addAction(choice.Caption);
        // Each action keeps its own copy of the choice it sets.
        connect(action, &QAction::triggered, this, [this, choice] { ChooseProvider(choice); });
    }
    // The menu opens just below the panel's left edge.
    menu->popup(m_providerPanel->mapToGlobal(QPoint(0, m_providerPanel->height())));
}

void TfNetTimer::OpenUserList()
{
    // Only administrators may filter by user.
    if (!m_ctx.Work.User().IsAdmin)
        return;
    const QList<FilterChoice> choices = m_view.UserChoices();
    if (choices.isEmpty())
        return;
    auto *menu = new QMenu(this);
    menu->setObjectName(QStringLiteral("PopupUsers"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setMinimumWidth(m_userPanel->width());
    for (const FilterChoice &choice : choices) {
        QAction *action = menu->addAction(choice.Caption);
        connect(action, &QAction::triggered, this, [this, choice] { ChooseUser(choice); });
    }
    menu->popup(m_userPanel->mapToGlobal(QPoint(0, m_userPanel->height())));
}

void TfNetTimer::OpenStartCalendar()
{
    OpenCalendar(m_startPanel, true);
}

void TfNetTimer::OpenEndCalendar()
{
    OpenCalendar(m_endPanel, false);
}

void TfNetTimer::OpenCalendar(QWidget *panel, bool start)
{
    auto *popup = new QFrame(this, Qt::Popup | Qt::FramelessWindowHint);
    popup->setObjectName(QStringLiteral("PopupCalendar"));
    // Deleted once closed, so every opening makes a new calendar.
    popup->setAttribute(Qt::WA_DeleteOnClose);
    popup->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *calendar = new QCalendarWidget(popup);
    calendar->setObjectName(QStringLiteral("Calendar"));
    // Opens on the bound it changes.
    const QDate bound = start ? m_view.Filter().StartDate() : m_view.Filter().EndDate();
    // Opens on the bound being changed, or on today when that bound is not a valid date.
    calendar->setSelectedDate(bound.isValid() ? bound : m_ctx.Work.GetClock().Today());
    auto *layout = new QVBoxLayout(popup);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(calendar);
    auto picked = [this, popup, start](QDate date) {
        // The popup is closed first. WA_DeleteOnClose deletes it later, so the calendar still
        // exists while this runs.
        popup->close();
        if (start)
            PickStartDate(date);
        else
            PickEndDate(date);
    };
    // A mouse click, Enter and a double click all pick the date.
    connect(calendar, &QCalendarWidget::clicked, this, picked);
    connect(calendar, &QCalendarWidget::activated, this, picked);
    // Placed just under the panel, two pixels left and up.
    popup->move(panel->mapToGlobal(QPoint(-2, panel->height() - 2)));
    popup->show();
}

// ---- Commands --------------------------------------------------------------------

void TfNetTimer::DeleteSelected()
{
    // Requires edit rights and a current row; otherwise nothing is asked.
    if (!m_ctx.Work.User().MayEditCallLog || !m_list->currentIndex().isValid())
        return;
    const QList<int> rows = SelectedRows();
    if (rows.isEmpty())
        return;
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation, CallLogTexts::DeleteSelectedQuestion(),
                               CallLogTexts::DeleteHelpTopic()) != Prompter::Yes)
        return;
    // The selected list rows are handed to the view as they stand.
    m_view.DeleteRows(rows);
    RefreshLogView();
    // After the deletion the old rows hold other entries, so the selection is cleared and the
    // commands are checked again.
    m_list->clearSelection();
    UpdateEditCommands();
}

void TfNetTimer::DeleteAll()
{
    if (!m_ctx.Work.User().MayEditCallLog)
        return;
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation, CallLogTexts::DeleteAllQuestion(),
                               CallLogTexts::DeleteHelpTopic()) != Prompter::Yes)
        return;
    {
        WaitCursor wait;
        // Deletes the entries the filters show, not the whole log.
        m_view.DeleteAllShown();
    }
    RefreshLogView();
}

void TfNetTimer::EditEntry()
{
    if (!m_ctx.Work.User().MayEditCallLog)
        return;
    // Maps the current list row to its index in the log's records; a negative index means there is
    // no entry.
    const int index = m_view.LogIndex(m_list->currentIndex().row());
    if (index < 0)
        return;
    Workspace &work = m_ctx.Work;
    const rcalllog &entry = work.CallLog().Records[size_t(index)];
    TEditCall editor(m_view.ProviderName(entry.LogProvider),
                     CallEditRules::FromEntry(entry, work.GetClock().Today()),
                     work.Formats().DecimalSeparator(), m_ctx.ShowHelp, this);
    editor.setWindowModality(Qt::WindowModal);
    if (editor.exec() != QDialog::Accepted)
        return;
    // Only an accepted edit is written, straight into the log's record, and the list is then
    // rebuilt.
    CallEditRules::Store(editor.Values(), work.CallLog().Records[size_t(index)]);
    RefreshLogView();
}

void TfNetTimer::PrintLog()
{
    // Printing asks first; exporting asks for a file name instead.
    if (m_ctx.Prompts.AskYesNo(Prompter::Confirmation, CallLogTexts::PrintQuestion()) !=
        Prompter::Yes)
        return;
    WriteLogReport(true, QString());
}

void TfNetTimer::ExportLog()
{
    // An injected chooser replaces the file dialog when one is given. An empty name means the user
    // cancelled.
    const QString fileName =
        m_ctx.ChooseExportFile ? m_ctx.ChooseExportFile(this) : AskExportFile(this);
    if (fileName.isEmpty())
        return;
    // A name without an extension gets .txt.
    WriteLogReport(false, WithDefaultSuffix(fileName, QStringLiteral("txt")));
}

bool TfNetTimer::WriteLogReport(bool toPrinter, const QString &fileName)
{
    bool ok = false;
    QStringList lines;
    {
        WaitCursor wait;
        // Pending paints and timers run once; user input waits until the
        // report is written, so the log and the totals stay as they are.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        ShowGauge(m_ctx.Work.CallLog().Count);
        lines = LogReportLines(m_view, m_ctx.Work.GetClock().Today(),
                               [this](int i) { GaugeAt(i, true); });
        // Printing builds the same lines but writes no file; its result comes from PrintReport.
        if (!toPrinter)
            ok = WriteLogReportFile(fileName, lines).Ok;
        HideGauge();
    }
    if (toPrinter)
        return PrintReport(lines);
    // Saving reports either failure or the saved file's name; printing reports through
    // PrintReport.
    if (!ok)
        m_ctx.Prompts.ShowNotice(Prompter::Warning, CallLogTexts::ReportErrorMessage());
    else
        m_ctx.Prompts.ShowNotice(Prompter::Information, CallLogTexts::ReportSaved(fileName));
    return ok;
}

bool TfNetTimer::PrintReport(const QStringList &lines)
{
    // The pages are shown before they print; a computer without a printer
    // saves them as PDF instead of failing.
    std::unique_ptr<QPrinter> printer = m_ctx.MakePrinter ? m_ctx.MakePrinter() : DefaultPrinter();
    if (printer) {
        const PrintResult printed = m_ctx.Preview ? m_ctx.Preview(*printer, lines, this)
                                                  : PreviewAndPrint(*printer, lines, this);
        // A print that is neither printed nor failed shows nothing and returns false.
        if (printed == PrintResult::Failed)
            m_ctx.Prompts.ShowNotice(Prompter::Warning, CallLogTexts::ReportErrorMessage());
        return printed == PrintResult::Printed;
    }
    // With no printer the report goes to a PDF file. The injected chooser is used when one is
    // given, and an empty choice cancels.
    const QString chosen = m_ctx.ChoosePdfFile ? m_ctx.ChoosePdfFile(this) : AskPdfFile(this);
    if (chosen.isEmpty())
        return false;
    // A name without an extension gets .pdf.
    const QString path = WithDefaultSuffix(chosen, QStringLiteral("pdf"));
    if (!SaveReportAsPdf(path, lines)) {
        m_ctx.Prompts.ShowNotice(Prompter::Warning, CallLogTexts::ReportErrorMessage());
        return false;
    }
    m_ctx.Prompts.ShowNotice(Prompter::Information, CallLogTexts::ReportSaved(path));
    return true;
}

TfNetTimer *CreateNetTimer(const NetTimerContext &context, QWidget *parent)
{
    // The context is copied into the window, which keeps it for its whole lifetime.
    return new TfNetTimer(context, parent);
}
