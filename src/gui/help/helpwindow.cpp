#include "gui/help/helpwindow.h"

#include "base/core/settingskeys.h"
#include "base/core/workspace.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QHelpContentModel>
#include <QHelpContentWidget>
#include <QHelpEngine>
#include <QHelpIndexWidget>
#include <QHelpLink>
#include <QKeySequence>
#include <QLineEdit>
#include <QSplitter>
#include <QTabWidget>
#include <QToolBar>
#include <QVBoxLayout>

namespace {

bool IsHelpAddress(const QUrl &url)
{
    // Only addresses with this scheme are read from the help engine by loadResource.
    return url.scheme() == QLatin1String("qthelp");
}

// Addresses that belong to the desktop rather than to the help pages.
bool IsExternalAddress(const QUrl &url)
{
    // Lower-cased before comparing, so "HTTPS" or "Mailto" links are also sent outside.
    const QString scheme = url.scheme().toLower();
    return scheme == QLatin1String("http") || scheme == QLatin1String("https") ||
           scheme == QLatin1String("mailto") || scheme == QLatin1String("ftp");
}

} // namespace

// ---------------------------------------------------------------------------
// HelpBrowser

HelpBrowser::HelpBrowser(QHelpEngineCore *engine, QWidget *parent)
    : QTextBrowser(parent), m_engine(engine)
{
    // Links are followed by hand: help pages here, everything else outside.
    setOpenLinks(false);
    // With both off, QTextBrowser neither follows a clicked link itself nor opens it with the
    // desktop, so the anchorClicked handler below is the only route a click takes.
    setOpenExternalLinks(false);
    connect(this, &QTextBrowser::anchorClicked, this, [this](const QUrl &url) {
        // A web or mail link goes up to the window; anything else, relative page links included,
        // is loaded in place through setSource, whose doSetSource checks again.
        if (IsExternalAddress(url))
            emit ExternalLinkRequested(url);
        else
            setSource(url);
    });
}

QVariant HelpBrowser::loadResource(int type, const QUrl &name)
{
    QUrl url = name;
    if (url.isRelative() && !source().isEmpty())
        url = source().resolved(url);
    if (IsHelpAddress(url)) {
        // Without an engine there is nothing to read; the null variant leaves the resource
        // missing.
        if (!m_engine)
            return {};
        const QByteArray data = m_engine->fileData(url);
        // A file the collection does not hold comes back empty and is treated like no engine.
        if (data.isEmpty())
            return {};
        // Style sheets go back as text, pages and pictures as raw bytes for QTextDocument to
        // decode.
        if (type == QTextDocument::StyleSheetResource)
            return QString::fromUtf8(data);
        return data;
    }
    // Pages never load anything from outside the help.
    if (IsExternalAddress(url))
        return {};
    // The original name is passed on, not the resolved one, so the base class resolves other
    // schemes itself.
    return QTextBrowser::loadResource(type, name);
}

// Catches navigation that does not come from a click, such as ShowPage, backward or forward, so an
// external address never replaces the page shown.
void HelpBrowser::doSetSource(const QUrl &name, QTextDocument::ResourceType type)
{
    if (IsExternalAddress(name)) {
        emit ExternalLinkRequested(name);
        return;
    }
    QTextBrowser::doSetSource(name, type);
}

// ---------------------------------------------------------------------------
// THelpWindow

THelpWindow::THelpWindow(QHelpEngine *engine, Workspace *work, QWidget *parent)
    : QWidget(parent, Qt::Window), m_engine(engine), m_work(work)
{
    setObjectName(QStringLiteral("THelpWindow"));
    setWindowTitle(tr("Tollbeam Help"));

    m_browser = new HelpBrowser(engine, this);
    m_browser->setObjectName(QStringLiteral("HelpBrowser"));
    m_browser->setFrameShape(QFrame::NoFrame);

    m_navigation = new QTabWidget(this);
    m_navigation->setObjectName(QStringLiteral("HelpNavigation"));
    // With no engine there are no contents or index tabs; the pane is hidden further down and only
    // the browser remains, for ShowProblem's text.
    if (m_engine) {
        QHelpContentWidget *contents = m_engine->contentWidget();
        contents->setObjectName(QStringLiteral("HelpContents"));
        m_navigation->addTab(contents, tr("Contents"));
        // Contents entries go through ShowPage, so external ones open outside like clicked links.
        connect(contents, &QHelpContentWidget::linkActivated, this, &THelpWindow::ShowPage);
        // The engine reads the table of contents in the background; once it is
        // there, open its first level and mark the page on show.
        connect(m_engine->contentModel(), &QHelpContentModel::contentsCreated, this, [this] {
            // A page may already be on show when the contents arrive, so its entry is marked here
            // as well as on each source change.
            m_engine->contentWidget()->expandToDepth(0);
            FollowSource(m_browser->source());
        });

        auto *indexPage = new QWidget(m_navigation);
        auto *indexLayout = new QVBoxLayout(indexPage);
        indexLayout->setContentsMargins(2, 2, 2, 2);
        auto *lookFor = new QLineEdit(indexPage);
        lookFor->setObjectName(QStringLiteral("HelpIndexFilter"));
        lookFor->setPlaceholderText(tr("Look for"));
        lookFor->setClearButtonEnabled(true);
        QHelpIndexWidget *index = m_engine->indexWidget();
        index->setObjectName(QStringLiteral("HelpIndex"));
        indexLayout->addWidget(lookFor);
        indexLayout->addWidget(index);
        m_navigation->addTab(indexPage, tr("Index"));
        connect(lookFor, &QLineEdit::textChanged, index,
                [index](const QString &text) { index->filterIndices(text); });
        // Enter in the filter field opens the selected keyword as if it had been activated in the
        // list.
        connect(lookFor, &QLineEdit::returnPressed, index, &QHelpIndexWidget::activateCurrentItem);
        connect(index, &QHelpIndexWidget::documentActivated, this,
                [this](const QHelpLink &document, const QString &) { ShowPage(document.url); });
        // A keyword with several documents opens the first of them.
        connect(index, &QHelpIndexWidget::documentsActivated, this,
                [this](const QList<QHelpLink> &documents, const QString &) {
                    if (!documents.isEmpty())
                        ShowPage(documents.constFirst().url);
                });
    }

    m_splitter = new QSplitter(Qt::Horizontal, this);
    m_splitter->setObjectName(QStringLiteral("HelpSplitter"));
    m_splitter->addWidget(m_navigation);
    m_splitter->addWidget(m_browser);
    // Extra width goes to the page, not the navigation pane; 230 and 620 are only the starting
    // widths before RestoreLayout.
    m_splitter->setStretchFactor(0, 0);
    m_splitter->setStretchFactor(1, 1);
    m_splitter->setSizes({230, 620});
    m_navigation->setVisible(m_engine != nullptr);

    // Needs m_browser, since the actions connect to its backward and forward, and must run before
    // the toolbar takes the actions.
    BuildActions();

    auto *toolbar = new QToolBar(this);
    toolbar->setObjectName(QStringLiteral("HelpToolbar"));
    toolbar->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    toolbar->addAction(m_back);
    toolbar->addAction(m_forward);
    toolbar->addSeparator();
    toolbar->addAction(m_home);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(m_splitter, 1);

    connect(m_browser, &QTextBrowser::backwardAvailable, m_back, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::forwardAvailable, m_forward, &QAction::setEnabled);
    connect(m_browser, &QTextBrowser::sourceChanged, this, &THelpWindow::FollowSource);
    connect(m_browser, &HelpBrowser::ExternalLinkRequested, this, &THelpWindow::OpenExternal);

    resize(860, 600);
    // Restoring after resize lets saved geometry override the default 860 by 600; with nothing
    // saved the default stays.
    RestoreLayout();
}

THelpWindow::~THelpWindow()
{
    // closeEvent saves when the user closes the window; a window destroyed while still shown gets
    // no close event, so it saves here.
    if (isVisible())
        SaveLayout();
}

void THelpWindow::BuildActions()
{
    m_back = new QAction(QIcon::fromTheme(QStringLiteral("go-previous")), tr("&Back"), this);
    m_back->setObjectName(QStringLiteral("ActionBack"));
    m_back->setShortcut(QKeySequence::Back);
    m_back->setEnabled(false);
    connect(m_back, &QAction::triggered, m_browser, &QTextBrowser::backward);

    m_forward = new QAction(QIcon::fromTheme(QStringLiteral("go-next")), tr("&Forward"), this);
    m_forward->setObjectName(QStringLiteral("ActionForward"));
    m_forward->setShortcut(QKeySequence::Forward);
    m_forward->setEnabled(false);
    connect(m_forward, &QAction::triggered, m_browser, &QTextBrowser::forward);

    m_home = new QAction(QIcon::fromTheme(QStringLiteral("go-home")), tr("&Home"), this);
    m_home->setObjectName(QStringLiteral("ActionHome"));
    m_home->setShortcut(QKeySequence(Qt::ALT | Qt::Key_Home));
    // Home points into the collection, so it is offered only when an engine exists.
    m_home->setEnabled(m_engine != nullptr);
    connect(m_home, &QAction::triggered, this,
            [this] { ShowPage(HelpPageUrl(QString::fromLatin1(HelpWelcomePage))); });

    // The window is top level: its shortcuts need to live on it.
    addAction(m_back);
    addAction(m_forward);
    addAction(m_home);
}

void THelpWindow::ShowPage(const QUrl &url)
{
    // An invalid address, such as the empty one ResolveTopic returns when the collection cannot be
    // opened, is ignored.
    if (!url.isValid())
        return;
    if (IsExternalAddress(url)) {
        OpenExternal(url);
        return;
    }
    m_browser->setSource(url);
}

void THelpWindow::ShowProblem(const QString &text)
{
    // History is cleared so Back cannot return to a page shown before the problem.
    m_browser->clearHistory();
    m_browser->setPlainText(text);
    setWindowTitle(tr("Tollbeam Help"));
}

void THelpWindow::SetExternalLinkHandler(std::function<void(const QUrl &)> handler)
{
    m_externalLinkHandler = std::move(handler);
}

void THelpWindow::OpenExternal(const QUrl &url)
{
    // A handler given with SetExternalLinkHandler replaces the desktop; without one
    // QDesktopServices opens the address.
    if (m_externalLinkHandler)
        m_externalLinkHandler(url);
    else
        QDesktopServices::openUrl(url);
}

void THelpWindow::FollowSource(const QUrl &url)
{
    const QString title = m_browser->documentTitle().trimmed();
    setWindowTitle(title.isEmpty() ? tr("Tollbeam Help") : tr("Tollbeam Help - %1").arg(title));

    // Keep the table of contents on the page being read.
    if (m_engine && m_engine->contentWidget()) {
        QUrl page = url;
        // Contents entries address whole pages, so ".../page.htm#step2" is looked up as
        // ".../page.htm"; a page with no entry leaves the selection as it is.
        page.setFragment(QString());
        const QModelIndex item = m_engine->contentWidget()->indexOf(page);
        if (item.isValid())
            m_engine->contentWidget()->setCurrentIndex(item);
    }
}

void THelpWindow::closeEvent(QCloseEvent *event)
{
    SaveLayout();
    QWidget::closeEvent(event);
}

void THelpWindow::SaveLayout()
{
    // Without a workspace the layout is neither saved nor restored.
    if (!m_work)
        return;
    SettingsStore &store = m_work->Store();
    store.Write(SettingsKeys::Help::Geometry, saveGeometry());
    store.Write(SettingsKeys::Help::Splitter, m_splitter->saveState());
    m_work->SyncStore();
}

void THelpWindow::RestoreLayout()
{
    if (!m_work)
        return;
    const SettingsStore &store = m_work->Store();
    const QByteArray geometry = store.Value(SettingsKeys::Help::Geometry).toByteArray();
    const QByteArray splitter = store.Value(SettingsKeys::Help::Splitter).toByteArray();
    // Empty values mean nothing was saved yet; skipping them keeps the default size and splitter
    // widths.
    if (!geometry.isEmpty())
        restoreGeometry(geometry);
    if (!splitter.isEmpty())
        m_splitter->restoreState(splitter);
}

// ---------------------------------------------------------------------------
// QtHelpViewer

QtHelpViewer::QtHelpViewer(const QString &collectionFile, Workspace *work)
    : m_collectionFile(collectionFile), m_work(work)
{
}

QtHelpViewer::~QtHelpViewer()
{
    // The window holds the engine's contents and index widgets: it goes first.
    m_window.reset();
    m_engine.reset();
}

bool QtHelpViewer::EnsureEngine()
{
    // The engine is set up at most once per viewer; later calls return the first result, so a
    // collection installed after a failed try is seen only by a new viewer.
    if (m_engineTried)
        return m_engineReady;
    m_engineTried = true;

    // Never let the engine create an empty collection where the real one is
    // missing.
    if (!QFileInfo(m_collectionFile).isFile())
        return false;

    m_engine = std::make_unique<QHelpEngine>(m_collectionFile);
    // The installed collection lives in a folder the user cannot write to.
    m_engine->setReadOnly(true);
    // On failure the engine is dropped, so m_engine is non-null only when ready.
    if (!m_engine->setupData()) {
        m_engine.reset();
        return false;
    }
    // The collection must register the program's own namespace; one without it is treated like a
    // missing collection.
    m_engineReady =
        m_engine->registeredDocumentations().contains(QString::fromLatin1(HelpNamespace));
    if (!m_engineReady)
        m_engine.reset();
    return m_engineReady;
}

QUrl QtHelpViewer::ResolveTopic(const QString &topic)
{
    if (!EnsureEngine())
        return {};
    // If the collection holds data for the topic's page, the address carries the topic's anchor;
    // otherwise the welcome page is shown rather than an empty browser.
    const QString page = HelpPagePath(topic);
    if (!m_engine->fileData(HelpPageUrl(page)).isEmpty())
        return HelpPageUrl(page, HelpTopicAnchor(topic));
    return HelpPageUrl(QString::fromLatin1(HelpWelcomePage));
}

void QtHelpViewer::CloseHelp()
{
    // Closing only hides the window; the viewer keeps it and the next ShowHelpTopic shows it
    // again.
    if (m_window)
        m_window->close();
}

void QtHelpViewer::ShowHelpTopic(const QString &topic)
{
    // Tried before the window exists, because the window is built with or without the engine and
    // keeps that for its life.
    const bool ready = EnsureEngine();
    if (!m_window)
        m_window = std::make_unique<THelpWindow>(ready ? m_engine.get() : nullptr, m_work);

    if (ready) {
        m_window->ShowPage(ResolveTopic(topic));
    } else {
        m_window->ShowProblem(
            QCoreApplication::translate("QtHelpViewer", "The Tollbeam help could not be opened.\n\n"
                                                        "It is expected in:\n%1\n\n"
                                                        "Please reinstall Tollbeam.")
                .arg(m_collectionFile));
    }

    // A minimized window is restored first, then raised and activated so help comes to the front
    // even when already open.
    if (m_window->isMinimized())
        m_window->showNormal();
    else
        m_window->show();
    m_window->raise();
    m_window->activateWindow();
}
