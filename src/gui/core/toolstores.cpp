/*
 * Holds the tools' data for the run and links the bookmark collection's file to the workspace
 * settings. Start loads the file the settings name, and each later settings save copies the
 * collection's name and folder back into them.
 */
#include "gui/core/toolstores.h"

#include "base/core/workspace.h"
#include "base/hotweb/hotwebrecovery.h"

ToolStores::ToolStores(Workspace &work, QObject *parent) : QObject(parent), m_work(work)
{
    m_hotWeb.SetDataFolder(work.Paths().DataDir);
    connect(&work, &Workspace::SettingsAboutToBeSaved, this, &ToolStores::KeepFileNames);
}

void ToolStores::Start()
{
    const MainSettings &settings = m_work.Settings();
    m_hotWeb.HotWebFileName =
        settings.OpenFilename.isEmpty() ? HotWebCollection::UntitledName() : settings.OpenFilename;
    m_hotWeb.HotWebFilePath = settings.LastHotWebFilePath;
    m_hotWebStartLoad = m_hotWeb.LoadHotWebFile(m_hotWeb.HotWebFileName);
    m_hotWebStarted = true;
}

void ToolStores::KeepFileNames(MainSettings &settings) const
{
    // Before Start, the settings keep the names they were read with.
    if (!m_hotWebStarted)
        return;
    settings.OpenFilename = m_hotWeb.HotWebFileName;
    settings.LastHotWebFilePath = m_hotWeb.HotWebFilePath;
}

SaveResult ToolStores::KeepUnsavedWork() const
{
    return KeepUnsavedHotWeb(m_hotWeb);
}
