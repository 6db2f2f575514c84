#pragma once

#include "base/dnc/domainlist.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/nettools/echoresults.h"

#include <QObject>

class Workspace;
struct MainSettings;

// The tools' own data, held for the whole run beside the workspace: the
// bookmark collection (its file is the settings' "open file"), the domain
// list and the rows of the last ping and of the last trace route.
class ToolStores : public QObject
{
    Q_OBJECT

public:
    explicit ToolStores(Workspace &work, QObject *parent = nullptr);

    // Loads the bookmark file of the last run, once the workspace has read
    // its settings; a missing one leaves the collection empty and keeps its
    // name. From then on the settings name the collection's file.
    void Start();

    // The program ends without asking: the bookmark collection's unsaved
    // changes go to their recovery file beside its file (never over it),
    // which the manager offers back at its next start.
    SaveResult KeepUnsavedWork() const;

    HotWebCollection &HotWeb() { return m_hotWeb; }
    const HotWebCollection &HotWeb() const { return m_hotWeb; }
    // What the start-up load of the bookmark file found.
    const HotWebLoadResult &HotWebStartLoad() const { return m_hotWebStartLoad; }
    DomainList &Domains() { return m_domains; }
    EchoResultTable &PingResults() { return m_pingResults; }
    EchoResultTable &TraceResults() { return m_traceResults; }

private:
    void KeepFileNames(MainSettings &settings) const;

    Workspace &m_work;
    HotWebCollection m_hotWeb;
    HotWebLoadResult m_hotWebStartLoad;
    bool m_hotWebStarted = false;
    DomainList m_domains;
    EchoResultTable m_pingResults;
    EchoResultTable m_traceResults;
};
