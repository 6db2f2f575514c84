#pragma once

#include "base/platform/helpviewer.h"

#include <QTextBrowser>
#include <QUrl>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QHelpEngine;
class QHelpEngineCore;
class Workspace;
class QSplitter;
class QTabWidget;

// A text browser that reads qthelp:// pages, their style sheet and their
// pictures from the help engine. Links that leave the help (web and mail
// addresses) are not followed here: they are handed on with
// ExternalLinkRequested so the desktop can open them.
class HelpBrowser : public QTextBrowser
{
    Q_OBJECT

public:
    explicit HelpBrowser(QHelpEngineCore *engine, QWidget *parent = nullptr);

    QVariant loadResource(int type, const QUrl &name) override;

signals:
    void ExternalLinkRequested(const QUrl &url);

protected:
    void doSetSource(const QUrl &name, QTextDocument::ResourceType type) override;

private:
    QHelpEngineCore *m_engine;
};

// The help window: the table of contents and the keyword index on the left,
// the page on the right, and Back, Forward and Home. It is a top-level window
// of its own so that it can stay open beside the main window. Its size and the
// splitter position are kept in the workspace's settings (group "Help") when a
// workspace is given.
class THelpWindow : public QWidget
{
    Q_OBJECT

public:
    explicit THelpWindow(QHelpEngine *engine, Workspace *work = nullptr, QWidget *parent = nullptr);
    ~THelpWindow() override;

    // Shows a page of the help (a qthelp:// address).
    void ShowPage(const QUrl &url);
    // Shows a short text in place of a page, for when the help is missing.
    void ShowProblem(const QString &text);

    HelpBrowser *Browser() const { return m_browser; }

    // Who opens web and mail addresses found in the pages; by default the
    // desktop's handler for them.
    void SetExternalLinkHandler(std::function<void(const QUrl &)> handler);

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void BuildActions();
    void OpenExternal(const QUrl &url);
    void FollowSource(const QUrl &url);
    void SaveLayout();
    void RestoreLayout();

    QHelpEngine *m_engine;
    Workspace *m_work;
    HelpBrowser *m_browser = nullptr;
    QSplitter *m_splitter = nullptr;
    QTabWidget *m_navigation = nullptr;
    QAction *m_back = nullptr;
    QAction *m_forward = nullptr;
    QAction *m_home = nullptr;
    std::function<void(const QUrl &)> m_externalLinkHandler;
};

// HelpViewer on Qt Help: opens the compiled collection ("Tollbeam Help.qhc")
// read-only on first use and shows topics in one THelpWindow, created when the
// first topic is asked for and kept, hidden or shown, until the viewer goes.
class QtHelpViewer final : public HelpViewer
{
public:
    explicit QtHelpViewer(const QString &collectionFile, Workspace *work = nullptr);
    ~QtHelpViewer() override;

    QtHelpViewer(const QtHelpViewer &) = delete;
    QtHelpViewer &operator=(const QtHelpViewer &) = delete;

    void ShowHelpTopic(const QString &topic) override;
    void CloseHelp() override;

    // The address the topic opens: its page when the collection has it, else
    // the welcome page. Empty when the collection cannot be opened.
    QUrl ResolveTopic(const QString &topic);

    // The window, once a topic has been shown; null before.
    THelpWindow *Window() const { return m_window.get(); }

private:
    bool EnsureEngine();

    QString m_collectionFile;
    Workspace *m_work;
    std::unique_ptr<QHelpEngine> m_engine;
    bool m_engineTried = false;
    bool m_engineReady = false;
    // Declared after the engine so that it goes first: the window shows the
    // engine's contents and index widgets.
    std::unique_ptr<THelpWindow> m_window;
};
