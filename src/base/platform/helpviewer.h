#pragma once

#include <QString>
#include <QUrl>

// Shows pages of the program's help. Callers name a topic the way the message
// dialogs and menus do ("::/Using Tollbeam\Ping\Using Ping.htm", or a full
// "<path>/Tollbeam Help.chm::/Welcome.htm"); the viewer finds the page.
class HelpViewer
{
public:
    virtual ~HelpViewer() = default;

    // Opens the page of the topic, or the welcome page when the help has no
    // such page, and brings the help to the front.
    virtual void ShowHelpTopic(const QString &topic) = 0;
    // Closes the help window, when one is open (the program is ending).
    virtual void CloseHelp() {}
};

// The namespace and virtual folder of the compiled help; together they form the
// root of every page address: qthelp://net.velmora.tollbeam.2/doc/
inline constexpr char HelpNamespace[] = "net.velmora.tollbeam.2";
inline constexpr char HelpVirtualFolder[] = "doc";
// The page shown for an empty topic and for a topic the help does not have.
inline constexpr char HelpWelcomePage[] = "Welcome.htm";
// File name of the help collection inside the shared-data folder.
inline constexpr char HelpCollectionRelativePath[] = "help/Tollbeam Help.qhc";

// The page path inside the help for a topic as callers pass it: anything up to
// and including the last "::" (the help file's own name) is dropped, "\"
// becomes "/", leading slashes, "." segments, ".." segments and a "#anchor" are
// removed, and an empty result is the welcome page.
// "::/Using Tollbeam\Ping\Using Ping.htm" -> "Using Tollbeam/Ping/Using Ping.htm".
QString HelpPagePath(const QString &topic);

// The "#anchor" part of a topic, without the "#"; empty when there is none.
QString HelpTopicAnchor(const QString &topic);

// The address of a page path inside the help:
// "qthelp://net.velmora.tollbeam.2/doc/" + page (with the anchor, if given).
QUrl HelpPageUrl(const QString &pagePath, const QString &anchor = {});

// The help collection shipped in a shared-data folder (see SharedDataDir).
QString HelpCollectionFile(const QString &sharedDataDir);
