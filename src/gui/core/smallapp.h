#pragma once

#include "base/hotweb/favouritesmenu.h"
#include "base/timing/connectcontrols.h"

#include <QPoint>
#include <QRect>
#include <QWidget>

struct DisplayTexts;
class HotWebCollection;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

// The small-mode bar: a thin frameless tool window kept above the others,
// showing the connection status, one readout chosen from twelve, the
// connect and disconnect buttons, a command menu, the HotWeb favourites and
// a button back to the normal view. It computes nothing: the readouts are
// the display texts the timing engine fills, and every command is forwarded
// as a signal. F2, F3 and F12 work whichever of its controls has the focus.
class Tsmallapp : public QWidget
{
    Q_OBJECT

public:
    static constexpr int BarWidth = 633;
    static constexpr int BarHeight = 31;

    Tsmallapp(const DisplayTexts &texts, const HotWebCollection &favourites,
              QWidget *parent = nullptr);

    // Where the bar goes on a screen: top edge, centred horizontally.
    static QPoint TopCentre(const QRect &screen);
    // Moves the bar to the top centre of `screen`.
    void PlaceOn(const QRect &screen);

    int Slot() const { return m_slot; }
    // Makes `slot` current (a number above the last counts as the last) and
    // shows it with the prefix of a fresh choice.
    void ChooseSlot(int slot);
    void NextSlot();
    void PreviousSlot();
    // The one-second refresh: the current slot with its running prefix, and
    // the status text.
    void RefreshReadout();
    // Connect / Disconnect as the engine's controls say.
    void ShowControls(const ConnectControls &controls);

    // The drop-down lists and their opening.
    QMenu *CommandMenu() const { return m_commandMenu; }
    QMenu *ReadoutMenu() const { return m_readoutMenu; }
    QMenu *FavouritesMenu() const { return m_favouritesMenu; }
    void OpenCommandMenu();
    void OpenReadoutMenu();
    // Rebuilds and opens the favourites; nothing opens without folders.
    void OpenFavourites();
    void CloseDropDowns();

Q_SIGNALS:
    void ConnectRequested();
    void DisconnectRequested();
    void BackRequested();
    void HelpRequested();
    void AboutRequested();
    void ExitRequested();
    void ManageFavouritesRequested();
    void BookmarkChosen(const QString &url);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void BuildBar();
    void BuildMenus();
    void FillFavourites(QMenu *menu, const QList<FavouritesEntry> &entries);
    bool HandleKey(int key);
    void StartMove(const QPointF &globalPos);
    void PopUp(QMenu *menu, QWidget *below, QPoint offset);

    const DisplayTexts &m_texts;
    const HotWebCollection &m_favourites;
    int m_slot = 0;
    bool m_dragging = false;
    QPoint m_dragOffset;

    QLabel *m_logo = nullptr;
    QToolButton *m_menuButton = nullptr;
    QPushButton *m_connect = nullptr;
    QPushButton *m_disconnect = nullptr;
    QLabel *m_status = nullptr;
    QPushButton *m_readout = nullptr;
    QToolButton *m_next = nullptr;
    QToolButton *m_previous = nullptr;
    QPushButton *m_hotWeb = nullptr;
    QPushButton *m_back = nullptr;
    QPushButton *m_minimise = nullptr;
    QPushButton *m_close = nullptr;
    QMenu *m_commandMenu = nullptr;
    QMenu *m_readoutMenu = nullptr;
    QMenu *m_favouritesMenu = nullptr;
};
