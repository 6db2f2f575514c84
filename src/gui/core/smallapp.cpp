/*
 * Builds a small, frameless, always-on-top bar of fixed size that stands in for the main window.
 * It shows the connect and disconnect buttons, a status text, one chosen readout, the HotWeb
 * favourites and buttons back to the normal view or to exit. It does not act on these commands
 * itself: it emits signals for its owner, and the owner feeds state back through ShowControls and
 * RefreshReadout. Those two read DisplayTexts held by reference. An event filter on every child
 * and menu catches F2, F3 and F12, and lets the status label drag the bar.
 */
#include "gui/core/smallapp.h"

#include "base/core/displaytexts.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/timing/smallreadouts.h"
#include "gui/hotweb/hotwebicons.h"
#include "gui/widgets/icons.h"

#include <QAction>
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWindow>

namespace {

// A push button as narrow as its caption allows, below the style's usual
// minimum width of a push button: the bar's width is fixed, and the readout
// needs the room.
void FitToCaption(QPushButton *button)
{
    // The padding is the button margin plus the frame width on each side. For example, a margin of
    // 6 and a frame of 2 add 16 pixels to the caption's text advance.
    const QStyle *style = button->style();
    const int padding = 2 * (style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                             style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button));
    button->setMinimumWidth(button->fontMetrics().horizontalAdvance(button->text()) + padding);
}

// The widths of the command list and of the readout list.
constexpr int CommandMenuWidth = 170;
constexpr int ReadoutMenuWidth = 261;
// The favourites pop up this far below the HotWeb button's top-left corner.
constexpr int FavouritesDrop = 23;

} // namespace

// Qt::Tool keeps the bar off the task bar. The texts and favourites are held by reference and must
// outlive the bar. ChooseSlot(0) comes after BuildBar because it writes into m_readout.
Tsmallapp::Tsmallapp(const DisplayTexts &texts, const HotWebCollection &favourites, QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint),
      m_texts(texts), m_favourites(favourites)
{
    setObjectName(QStringLiteral("Tsmallapp"));
    setWindowTitle(tr("Tollbeam"));
    // TopCentre also centres by BarWidth, so the fixed width and the placement stay in step.
    setFixedSize(BarWidth, BarHeight);
    BuildBar();
    BuildMenus();
    ChooseSlot(0);
}

void Tsmallapp::BuildBar()
{
    auto *row = new QHBoxLayout(this);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(2);

    m_logo = new QLabel(this);
    m_logo->setObjectName(QStringLiteral("Logo"));
    m_logo->setPixmap(TollbeamIcon(QStringLiteral("tollbeam")).pixmap(22, 22));
    row->addWidget(m_logo);

    m_menuButton = new QToolButton(this);
    m_menuButton->setObjectName(QStringLiteral("MenuButton"));
    m_menuButton->setArrowType(Qt::DownArrow);
    m_menuButton->setToolTip(tr("Tollbeam Menu"));
    connect(m_menuButton, &QToolButton::clicked, this, &Tsmallapp::OpenCommandMenu);
    row->addWidget(m_menuButton);

    // Both buttons share one hint because at most one of them shows at a time.
    const QString dialHint = tr("Dial or Hang Up the selected connection ");
    m_connect = new QPushButton(tr("Connect"), this);
    m_connect->setObjectName(QStringLiteral("ConnectButton"));
    m_connect->setToolTip(dialHint);
    connect(m_connect, &QPushButton::clicked, this, &Tsmallapp::ConnectRequested);
    m_disconnect = new QPushButton(tr("Disconnect"), this);
    m_disconnect->setObjectName(QStringLiteral("DisconnectButton"));
    m_disconnect->setToolTip(dialHint);
    // Until ShowControls runs, the bar offers only Connect.
    m_disconnect->hide();
    connect(m_disconnect, &QPushButton::clicked, this, &Tsmallapp::DisconnectRequested);
    FitToCaption(m_connect);
    FitToCaption(m_disconnect);
    row->addWidget(m_connect);
    row->addWidget(m_disconnect);

    m_status = new QLabel(tr("Not Connected"), this);
    m_status->setObjectName(QStringLiteral("StatusLabel"));
    // The status is never cut: its width follows its text.
    m_status->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    row->addWidget(m_status);

    // The readout is a flat button so that a click opens the readout list. Its stretch of 1 gives
    // it whatever width the fixed bar has left after the other controls.
    m_readout = new QPushButton(this);
    m_readout->setObjectName(QStringLiteral("ReadoutPanel"));
    m_readout->setToolTip(tr("Click to change"));
    m_readout->setFlat(true);
    m_readout->setStyleSheet(QStringLiteral("text-align: left"));
    m_readout->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    connect(m_readout, &QPushButton::clicked, this, &Tsmallapp::OpenReadoutMenu);
    row->addWidget(m_readout, 1);

    auto *arrows = new QVBoxLayout;
    arrows->setContentsMargins(0, 0, 0, 0);
    arrows->setSpacing(0);
    m_next = new QToolButton(this);
    m_next->setObjectName(QStringLiteral("NextReadout"));
    m_next->setArrowType(Qt::UpArrow);
    m_next->setToolTip(tr("Next"));
    // The two arrows are stacked in one column: Next sits on top and steps forward through the
    // readouts, Previous sits below and steps back.
    m_next->setFixedSize(14, 13);
    connect(m_next, &QToolButton::clicked, this, &Tsmallapp::NextSlot);
    m_previous = new QToolButton(this);
    m_previous->setObjectName(QStringLiteral("PreviousReadout"));
    m_previous->setArrowType(Qt::DownArrow);
    m_previous->setToolTip(tr("Previous"));
    m_previous->setFixedSize(14, 13);
    connect(m_previous, &QToolButton::clicked, this, &Tsmallapp::PreviousSlot);
    arrows->addWidget(m_next);
    arrows->addWidget(m_previous);
    row->addLayout(arrows);

    m_hotWeb = new QPushButton(tr("HotWeb"), this);
    m_hotWeb->setObjectName(QStringLiteral("HotWebButton"));
    m_hotWeb->setToolTip(tr("HotWeb favourites"));
    connect(m_hotWeb, &QPushButton::clicked, this, &Tsmallapp::OpenFavourites);
    FitToCaption(m_hotWeb);
    row->addWidget(m_hotWeb);

    m_back = new QPushButton(tr("<"), this);
    m_back->setObjectName(QStringLiteral("BackButton"));
    m_back->setToolTip(tr("Back to normal view"));
    connect(m_back, &QPushButton::clicked, this, &Tsmallapp::BackRequested);
    m_minimise = new QPushButton(tr("_"), this);
    m_minimise->setObjectName(QStringLiteral("MinimizeButton"));
    m_minimise->setToolTip(tr("Minimize"));
    // A tool window has no task-bar entry to come back from, so the bar is
    // not minimised; the button stays as a disabled placeholder.
    m_minimise->setEnabled(false);
    m_close = new QPushButton(tr("X"), this);
    m_close->setObjectName(QStringLiteral("CloseButton"));
    m_close->setToolTip(tr("Close Tollbeam"));
    connect(m_close, &QPushButton::clicked, this, &Tsmallapp::ExitRequested);
    // Back, minimise and close all get the same fixed width, so their single-character captions
    // take no more room.
    for (QPushButton *b : {m_back, m_minimise, m_close}) {
        b->setFixedWidth(22);
        row->addWidget(b);
    }

    // The bar reads its keys before any control does.
    for (QWidget *child : findChildren<QWidget *>())
        child->installEventFilter(this);
    // The filter goes only on the children that exist at this point. Menus and favourites submenus
    // made later get it explicitly, so F2, F3 and F12 still work while they are open.
    installEventFilter(this);
}

void Tsmallapp::BuildMenus()
{
    m_commandMenu = new QMenu(this);
    m_commandMenu->setObjectName(QStringLiteral("CommandMenu"));
    m_commandMenu->setFixedWidth(CommandMenuWidth);
    // Each menu entry emits one of the bar's own signals, the same ones the buttons and keys emit,
    // so the owner handles one signal per command.
    auto add = [this](const QString &caption, const char *name, void (Tsmallapp::*signal)()) {
        QAction *a = m_commandMenu->addAction(caption);
        a->setObjectName(QLatin1String(name));
        connect(a, &QAction::triggered, this, signal);
    };
    // Order matters: ShowControls enables actions 0 and 1 by index, so Begin Connection and End
    // Connection must stay first and second.
    add(tr("Begin Connection"), "BeginConnection", &Tsmallapp::ConnectRequested);
    add(tr("End Connection"), "EndConnection", &Tsmallapp::DisconnectRequested);
    add(tr("Back to normal view"), "BackToNormalView", &Tsmallapp::BackRequested);
    add(tr("Help"), "SmallHelp", &Tsmallapp::HelpRequested);
    add(tr("About"), "SmallAbout", &Tsmallapp::AboutRequested);
    add(tr("Exit Tollbeam"), "ExitTollbeam", &Tsmallapp::ExitRequested);

    m_readoutMenu = new QMenu(this);
    m_readoutMenu->setObjectName(QStringLiteral("ReadoutMenu"));
    m_readoutMenu->setFixedWidth(ReadoutMenuWidth);
    // Each entry carries its slot number and chooses it when triggered. The captions come from
    // SmallReadoutCaption in slot order.
    for (int slot = 0; slot < SmallReadoutCount; ++slot) {
        QAction *a = m_readoutMenu->addAction(SmallReadoutCaption(slot));
        a->setData(slot);
        connect(a, &QAction::triggered, this, [this, slot] { ChooseSlot(slot); });
    }

    m_favouritesMenu = new QMenu(this);
    m_favouritesMenu->setObjectName(QStringLiteral("FavouritesMenu"));
    m_favouritesMenu->setToolTipsVisible(true);
    for (QMenu *menu : {m_commandMenu, m_readoutMenu, m_favouritesMenu})
        menu->installEventFilter(this);
}

// For example, with a screen at left 0 and width 1920 and a BarWidth of 600, x is 0 + (1920 - 600)
// / 2 = 660. y is the screen's top edge.
QPoint Tsmallapp::TopCentre(const QRect &screen)
{
    return {screen.left() + (screen.width() - BarWidth) / 2, screen.top()};
}

void Tsmallapp::PlaceOn(const QRect &screen)
{
    move(TopCentre(screen));
}

// An out-of-range slot is clamped first. The text shown on choosing comes from
// SmallReadoutOnChoice, which may differ from the text RefreshReadout writes afterwards.
void Tsmallapp::ChooseSlot(int slot)
{
    m_slot = ClampSmallReadout(slot);
    m_readout->setText(SmallReadoutOnChoice(m_slot, m_texts));
}

// The step, and what happens at the ends, are decided by NextSmallReadout and
// PreviousSmallReadout.
void Tsmallapp::NextSlot()
{
    ChooseSlot(NextSmallReadout(m_slot));
}

void Tsmallapp::PreviousSlot()
{
    ChooseSlot(PreviousSmallReadout(m_slot));
}

// Reads m_texts as they are now, so the owner must update the texts before calling.
void Tsmallapp::RefreshReadout()
{
    m_readout->setText(SmallReadoutEachSecond(m_slot, m_texts));
    m_status->setText(m_texts.StatusText);
}

// Captions change with the controls, so both buttons are refitted. When CommandsAvailable is
// false, neither button shows.
void Tsmallapp::ShowControls(const ConnectControls &controls)
{
    m_connect->setText(controls.ConnectCaption());
    m_disconnect->setText(controls.DisconnectCaption());
    FitToCaption(m_connect);
    FitToCaption(m_disconnect);
    m_connect->setVisible(controls.CommandsAvailable && !controls.Online);
    m_disconnect->setVisible(controls.CommandsAvailable && controls.Online);
    // SmallButtonsEnabled gates only the buttons; the menu actions below follow ConnectEnabled and
    // DisconnectEnabled alone.
    m_connect->setEnabled(controls.SmallButtonsEnabled && controls.ConnectEnabled());
    m_disconnect->setEnabled(controls.SmallButtonsEnabled && controls.DisconnectEnabled());
    const QList<QAction *> commands = m_commandMenu->actions();
    commands.at(0)->setEnabled(controls.ConnectEnabled());
    commands.at(1)->setEnabled(controls.DisconnectEnabled());
}

// Any open list closes first, so at most one of the three is down at a time. The offset is given
// in the coordinates of below.
void Tsmallapp::PopUp(QMenu *menu, QWidget *below, QPoint offset)
{
    CloseDropDowns();
    menu->popup(below->mapToGlobal(offset));
}

void Tsmallapp::OpenCommandMenu()
{
    PopUp(m_commandMenu, m_menuButton, QPoint(0, m_menuButton->height()));
}

void Tsmallapp::OpenReadoutMenu()
{
    PopUp(m_readoutMenu, m_readout, QPoint(1, m_readout->height()));
}

void Tsmallapp::OpenFavourites()
{
    // With no entries, nothing is rebuilt or shown and the previous build stays.
    const QList<FavouritesEntry> entries = BuildFavouritesMenu(m_favourites);
    if (entries.isEmpty())
        return;
    // The menu is rebuilt on every open, so changes to the favourites show the next time it opens.
    m_favouritesMenu->clear();
    // Submenus of the last build go with their parent's clear.
    for (QMenu *old : m_favouritesMenu->findChildren<QMenu *>(Qt::FindDirectChildrenOnly))
        old->deleteLater();
    QAction *manage = m_favouritesMenu->addAction(tr("Manage HotWeb Favourites"));
    manage->setObjectName(QStringLiteral("ManageHotWebFavourites"));
    connect(manage, &QAction::triggered, this, &Tsmallapp::ManageFavouritesRequested);
    m_favouritesMenu->addSeparator();
    FillFavourites(m_favouritesMenu, entries);
    PopUp(m_favouritesMenu, m_hotWeb, QPoint(0, FavouritesDrop));
}

// Recurses into folders, and each submenu gets the bar's filter for the function keys. Each
// bookmark's lambda keeps its own copy of the URL for BookmarkChosen.
void Tsmallapp::FillFavourites(QMenu *menu, const QList<FavouritesEntry> &entries)
{
    for (const FavouritesEntry &entry : entries) {
        if (entry.Type == FavouritesEntry::Kind::Folder) {
            QMenu *sub = menu->addMenu(FolderImage(entry.Icon, false), entry.Caption);
            sub->setToolTipsVisible(true);
            sub->installEventFilter(this);
            FillFavourites(sub, entry.Children);
        } else {
            QAction *a = menu->addAction(MarkerImage(entry.Icon), entry.Caption);
            a->setToolTip(entry.Url);
            a->setData(entry.Url);
            const QString url = entry.Url;
            connect(a, &QAction::triggered, this, [this, url] { Q_EMIT BookmarkChosen(url); });
        }
    }
}

void Tsmallapp::CloseDropDowns()
{
    for (QMenu *menu : {m_commandMenu, m_readoutMenu, m_favouritesMenu})
        menu->hide();
}

// Returns whether the key was one of the bar's three. The filter calls it only for those keys,
// pressed without modifiers.
bool Tsmallapp::HandleKey(int key)
{
    switch (key) {
    case Qt::Key_F2:
        Q_EMIT ConnectRequested();
        return true;
    case Qt::Key_F3:
        Q_EMIT DisconnectRequested();
        return true;
    case Qt::Key_F12:
        Q_EMIT BackRequested();
        return true;
    default:
        return false;
    }
}

bool Tsmallapp::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    // Both event types return true, so neither reaches the watched widget. The signal is emitted
    // once, on KeyPress, with any open list closed first.
    if (type == QEvent::ShortcutOverride || type == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->modifiers() == Qt::NoModifier &&
            (key->key() == Qt::Key_F2 || key->key() == Qt::Key_F3 || key->key() == Qt::Key_F12)) {
            // Claim the key so no shortcut elsewhere takes it, then act on the press.
            event->accept();
            if (type == QEvent::KeyPress) {
                CloseDropDowns();
                HandleKey(key->key());
            }
            return true;
        }
    }
    // The status label serves as the bar's handle: a left press there starts a move and never
    // reaches the label.
    if (watched == m_status && type == QEvent::MouseButtonPress) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        if (mouse->button() == Qt::LeftButton) {
            StartMove(mouse->globalPosition());
            return true;
        }
    }
    // Moves and releases on the label matter only during a fallback drag, when the window manager
    // did not take the move.
    if (watched == m_status && m_dragging &&
        (type == QEvent::MouseMove || type == QEvent::MouseButtonRelease)) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // m_dragOffset keeps the pointer on the same spot of the bar. For example, a press at
        // (700,10) with the bar at (660,0) gives an offset of (40,10), so a move to (800,50) puts
        // the bar at (760,40).
        if (type == QEvent::MouseMove)
            move(mouse->globalPosition().toPoint() - m_dragOffset);
        else
            m_dragging = false;
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void Tsmallapp::StartMove(const QPointF &globalPos)
{
    // The window manager moves the bar when it can, as it would by a caption.
    if (QWindow *handle = windowHandle(); handle && handle->startSystemMove())
        return;
    // The fallback drag is used when there is no native window or startSystemMove returns false.
    m_dragging = true;
    m_dragOffset = globalPos.toPoint() - pos();
}

// A left press on the bar's own free area starts a move as well, and the base handler still runs.
void Tsmallapp::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        StartMove(event->globalPosition());
    QWidget::mousePressEvent(event);
}

void Tsmallapp::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        move(event->globalPosition().toPoint() - m_dragOffset);
    QWidget::mouseMoveEvent(event);
}

void Tsmallapp::mouseReleaseEvent(QMouseEvent *event)
{
    // Any button's release ends a fallback drag.
    m_dragging = false;
    QWidget::mouseReleaseEvent(event);
}

void Tsmallapp::changeEvent(QEvent *event)
{
    // Leaving the bar closes its lists, unless the focus went into one of them.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow() &&
        !QApplication::activePopupWidget())
        CloseDropDowns();
    QWidget::changeEvent(event);
}
