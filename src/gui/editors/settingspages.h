#pragma once

#include "base/core/settingssection.h"
#include "gui/editors/editorpanel.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <vector>

class DialUpService;
class Prompter;
class Workspace;

// What the settings window works with. The main window passes its own.
struct SettingsServices
{
    Workspace &Work;
    Prompter &Prompts;
    // Shows a help topic (the window's help button).
    std::function<void(const QString &topic)> ShowHelp = {};
    // Whether a connection is active: no Add or Edit then, and the tariff
    // buttons are offered only while none is.
    std::function<bool()> SessionActive = {};
    // Null when there is no dial-up service; the provider editor then hides
    // "Dailup Connection Properties".
    DialUpService *DialUp = nullptr;
    // Editors of further sections (alarms, users, own details); a factory
    // given for the general preferences, the providers or the tariffs
    // replaces the built-in editor. A section without an editor shows an
    // empty panel and offers no buttons.
    QHash<SettingsSection, EditorFactory> Editors = {};
};

// The current index and the count of the table whose records a section
// lists.
struct SectionTable
{
    quint16 *Current = nullptr;
    int Count = 0;
};

// Which of Add, Edit and Delete a node offers to the signed-in user.
struct PageButtons
{
    bool Add = false;
    bool Edit = false;
    bool Delete = false;
};

// One section of the settings window: its node, its texts, what its records
// allow and the editor that shows them.
struct SettingsPage
{
    SettingsSection Id;
    QString Title;    // the section node's caption
    QString IconName; // the picture of the section's node and its records'
    // The three explanatory texts shown on the section node.
    QStringList Texts;
    // Add makes records and Delete removes them; the heading while adding.
    bool MakesRecords = false;
    QString NewRecordHeading = {};
    // The session uses the table: no Delete while a session is timed.
    bool UsedBySession = false;
    // The heading over a record's editor.
    std::function<QString(int index, const QString &name)> RecordHeading;
    // The table whose records the section lists; empty for the general
    // preferences (their records are pages) and the own details.
    std::function<SectionTable(Workspace &work)> Table = {};
    // The buttons on the section's node (record false) and on a record's.
    std::function<PageButtons(const Workspace &work, bool record, bool mayDelete)> Buttons;
    // Makes the section's editor; empty: an empty panel and no buttons.
    EditorFactory Factory = {};
};

// The pages of every section, the editors made from `services`.
std::vector<SettingsPage> SettingsPages(const SettingsServices &services);
