/*
 * Moves the user between the main window and the small bar, building the bar on first use.
 * RegisterSmallMode gives the main window a SmallModeHost as a QObject child, so the host lives
 * and dies with the window, and ties the window's SmallMode action to SwitchToSmall. The host
 * builds the bar lazily in Bar(), wiring its signals to the engine, the main window's actions and
 * the desktop helpers, and the engine's tick and control changes back to the bar. Because the bar
 * deletes itself on close, the QPointer then reads null and the next switch builds a fresh bar.
 */
#include "gui/core/smallwiring.h"
#include "gui/core/toolstores.h"

#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/core/smallapp.h"
#include "gui/hotweb/hotwebtool.h"

#include <QAction>
#include <QPointer>
#include <QScreen>

namespace {

// Holds the main window's reference to the bar; the reference clears itself
// when the bar is closed.
class SmallModeHost : public QObject
{
public:
    explicit SmallModeHost(TMainForm &window) : QObject(&window), m_window(window) {}

    ~SmallModeHost() override
    {
        // Set before the delete so the bar's destroyed handler does not re-show a main window that
        // is itself being destroyed.
        m_leaving = true;
        delete m_bar.data();
    }

    void SwitchToSmall()
    {
        // Reuses the live bar or builds and wires a new one.
        Tsmallapp *bar = Bar();
        // Without a screen the bar keeps whatever position it had.
        if (QScreen *screen = m_window.screen())
            bar->PlaceOn(screen->geometry());
        m_window.hide();
        bar->show();
        bar->raise();
        bar->activateWindow();
    }

    void BackToNormal()
    {
        // The bar may already have been closed and deleted; then only the main window comes back.
        if (m_bar) {
            // Any open drop-down is closed first so none stays on screen above a hidden bar.
            m_bar->CloseDropDowns();
            m_bar->hide();
        }
        m_window.show();
        m_window.raise();
        m_window.activateWindow();
    }

private:
    Tsmallapp *Bar()
    {
        if (m_bar)
            return m_bar;
        const MainServices &s = m_window.Services();
        TimingEngine &engine = s.Engine;
        MainCommands &c = m_window.Commands();
        // No parent, so the bar is a top-level window of its own; it keeps references to the
        // display texts and the favourites, which therefore must outlive it.
        auto *bar = new Tsmallapp(s.Work.Display(), s.Tools.HotWeb());
        // Closing the bar destroys it, which clears m_bar and fires the destroyed handler below.
        bar->setAttribute(Qt::WA_DeleteOnClose);
        m_bar = bar;

        QObject::connect(bar, &Tsmallapp::ConnectRequested, &engine, &TimingEngine::Connect);
        QObject::connect(bar, &Tsmallapp::DisconnectRequested, &engine, &TimingEngine::Disconnect);
        QObject::connect(bar, &Tsmallapp::BackRequested, this, [this] { BackToNormal(); });
        QObject::connect(bar, &Tsmallapp::HelpRequested, c.HowToUse, &QAction::trigger);
        QObject::connect(bar, &Tsmallapp::AboutRequested, c.About, &QAction::trigger);
        QObject::connect(bar, &Tsmallapp::ExitRequested, this, [this, &c] {
            // A refused exit leaves the user with the normal view.
            BackToNormal();
            c.Exit->trigger();
        });
        QObject::connect(bar, &Tsmallapp::ManageFavouritesRequested, this, [this] {
            BackToNormal();
            m_window.OpenTool(ToolKind::HotWeb);
        });
        DesktopHelpers &desktop = s.Desktop;
        QObject::connect(bar, &Tsmallapp::BookmarkChosen, this,
                         [&desktop](const QString &url) { desktop.OpenDocument(url); });
        // With the bar as receiver, these engine connections end by themselves when the bar is
        // deleted.
        QObject::connect(&engine, &TimingEngine::Ticked, bar, &Tsmallapp::RefreshReadout);
        QObject::connect(&engine, &TimingEngine::ControlsChanged, bar, &Tsmallapp::ShowControls);
        // Closing the bar by the window manager never leaves the program
        // without a window.
        QObject::connect(bar, &QObject::destroyed, this, [this] {
            // Shows the window only when the host is not being torn down and the window is still
            // hidden.
            if (!m_leaving && !m_window.isVisible())
                m_window.show();
        });
        // The bar starts with the engine's current controls rather than waiting for the next
        // ControlsChanged.
        bar->ShowControls(engine.Controls());
        return bar;
    }

    TMainForm &m_window;
    QPointer<Tsmallapp> m_bar;
    bool m_leaving = false;
};

} // namespace

void RegisterSmallMode(TMainForm &window)
{
    auto *host = new SmallModeHost(window);
    QAction *small = window.Commands().SmallMode;
    QObject::connect(small, &QAction::triggered, host, [host] { host->SwitchToSmall(); });
    // Enabled only once the action's handler is connected.
    small->setEnabled(true);
}
