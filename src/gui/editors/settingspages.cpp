/*
 * Describes each section of the settings window as a SettingsPage: its node caption, icon, three
 * explanatory texts, record headings, the table it lists, which buttons it offers and the factory
 * that makes its editor. SettingsPages is called with the services the window received. For the
 * general preferences, the providers and the tariffs, a factory given in services.Editors takes
 * precedence over the built-in editor; alarms, users and own details get an editor only if one is
 * given. The button rules read the signed-in user's rights from the workspace on every call, so
 * they follow the current user without the pages being rebuilt.
 */
#include "gui/editors/settingspages.h"

#include "base/core/workspace.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/gensettings.h"
#include "gui/editors/provideredit.h"

#include <QCoreApplication>

namespace {

// Translates under the TSettings context, so these strings from free functions share a context
// with the settings window's own tr() texts.
QString Tr(const char *text)
{
    return QCoreApplication::translate("TSettings", text);
}

// Hands out a pointer to the table's Current field, so the window writes the selected record's
// index straight into the workspace. It works for any table type with Current and Count members.
template <typename Table> SectionTable TableOf(Table &table)
{
    return {&table.Current, table.Count};
}

// The given editor of a section, else the built-in one (or none).
EditorFactory FactoryOf(const SettingsServices &services, SettingsSection section,
                        EditorFactory builtIn = {})
{
    // A provided entry wins even if it holds an empty function. With no entry and no built-in
    // editor the result is empty, and the section then gets no buttons.
    return services.Editors.value(section, std::move(builtIn));
}

// The buttons of a section whose records the user adds, edits and removes
// when `right` allows it: Add on the section, all three on a record.
auto RecordsEditableWith(bool SignedInUser::*right)
{
    // The user is read at each call through the member pointer. For example, with MayEditAlarms
    // false a record node gets {false, false, false} and the section node gets nothing. The third
    // argument, the node's mayDelete flag, is ignored here.
    return [right](const Workspace &work, bool record, bool) {
        const bool may = work.User().*right;
        // The braces fill Add, Edit and Delete in that order, so a record node offers all three or
        // none.
        return record ? PageButtons{may, may, may} : PageButtons{.Add = may};
    };
}

} // namespace

std::vector<SettingsPage> SettingsPages(const SettingsServices &services)
{
    Workspace &work = services.Work;
    Prompter &prompts = services.Prompts;
    DialUpService *dialUp = services.DialUp;
    // This hint is shared by the general preferences, the providers and the own details: sections
    // where records are only edited, never added.
    const QString editHint =
        Tr("To initiate edit, you need to click on the button labelled Edit on the bottom of "
           "this screen.");
    // Used by both the users and the own-details sections; the index is ignored, so the heading
    // carries only the name.
    const auto userHeading = [](int, const QString &name) { return Tr("Tollbeam User: ") + name; };

    std::vector<SettingsPage> pages;
    // The general preferences have no Table, so selecting one of their records changes no current
    // index. Edit is offered on a record node only, and Add and Delete never.
    pages.push_back({
        .Id = SettingsSection::General,
        .Title = Tr("General Preferences"),
        .IconName = QStringLiteral("settings"),
        .Texts = {Tr("You can influence the way Tollbeam behaves and functions, through these "
                     "settings."),
                  Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                     "(if not already opened), then select a section item.eg: Application "
                     "Settings.The details of the section will then be displayed here, so you can "
                     "edit."),
                  editHint},
        .RecordHeading = [](int, const QString &name) { return name; },
        .Buttons = [](const Workspace &, bool record, bool) { return PageButtons{.Edit = record}; },
        .Factory = FactoryOf(services, SettingsSection::General,
                             [&work](QWidget *parent) { return new TGenSettings(work, parent); }),
    });
    // There is no built-in alarm editor, so without a factory in services this section offers no
    // buttons at all.
    pages.push_back({
        .Id = SettingsSection::Alarms,
        .Title = Tr("Alarms and Alerts"),
        .IconName = QStringLiteral("alarms"),
        .Texts =
            {Tr("Alarms are very useful when you are connected online. How many times have you "
                "forgotten to disconnect your connection or simply want an alert when your "
                "browsing experience reaches 5 hours! Or you can even set an alarm for when "
                "your Providers cost or time reaches a specific limit."),
             Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                "(if not already opened), then select a section item.eg: Alarm 1.The details "
                "of the section will then be displayed here, so you can edit."),
             Tr("You can either edit the default sample alarm \"Alarm 1\" by selecting it and "
                "clicking on the edit button on the bottom of this screen, or you can create "
                "your own alarms by clicking on the Add button on the bottom of this screen.")},
        .MakesRecords = true,
        .NewRecordHeading = Tr("New alarm"),
        .RecordHeading = [](int, const QString &name) { return Tr("Alarm: ") + name; },
        .Table = [](Workspace &w) { return TableOf(w.Alerts()); },
        .Buttons = RecordsEditableWith(&SignedInUser::MayEditAlarms),
        .Factory = FactoryOf(services, SettingsSection::Alarms),
    });
    // MakesRecords is left false, so providers are never added or deleted; Edit needs both a
    // record node and the MayEditProviders right.
    pages.push_back({
        .Id = SettingsSection::Providers,
        .Title = Tr("Dialup Providers"),
        .IconName = QStringLiteral("provider"),
        .Texts = {Tr("This providers section enables you to monitor your providers cost and time, "
                     "if applicable, by editing their details."),
                  Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                     "(if not already opened), then select a section item.eg: My Connection.The "
                     "details of the provider will then be displayed here, so you can edit it."),
                  editHint},
        .RecordHeading = [](int, const QString &name) { return Tr("Internet Provider: ") + name; },
        .Table = [](Workspace &w) { return TableOf(w.Providers()); },
        .Buttons = [](const Workspace &w, bool record,
                      bool) { return PageButtons{.Edit = record && w.User().MayEditProviders}; },
        .Factory = FactoryOf(services, SettingsSection::Providers,
                             [&work, &prompts, dialUp](QWidget *parent) {
                                 // dialUp may be null, in which case the editor hides its
                                 // connection-properties button.
                                 return new TProviderEdit(work, prompts, dialUp, parent);
                             }),
    });
    // UsedBySession is set here only, so tariffs are the one table whose Delete is blocked while a
    // session is being timed.
    pages.push_back({
        .Id = SettingsSection::Tariffs,
        .Title = Tr("Charges and Tariffs"),
        .IconName = QStringLiteral("tariffs"),
        .Texts =
            {Tr("To benefit from Tollbeam main feature, one of the first things you need to do "
                "is to set up your Tariffs. This is very useful especially, if you like to "
                "keep track of your online telephone costs."),
             Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                "(if not already opened), then select a section item.eg: Peak rate 1.The "
                "details of the section will then be displayed here, so you can edit."),
             Tr("You can either edit and remove the default sample tariffs by selecting it and "
                "clicking on the edit or delete button on the bottom of this screen, or you "
                "can create your own tariffs to suit your needs by clicking on the Add button "
                "on the bottom of this screen.")},
        .MakesRecords = true,
        .NewRecordHeading = Tr("New tariff"),
        .UsedBySession = true,
        .RecordHeading =
            [](int index, const QString &name) {
                // The index is the zero-based node index, so the first tariff named "Peak" is
                // headed "0 Internet Tariff: Peak".
                return QString::number(index) + Tr(" Internet Tariff: ") + name;
            },
        .Table = [](Workspace &w) { return TableOf(w.Tariffs()); },
        .Buttons = RecordsEditableWith(&SignedInUser::MayEditTariffs),
        .Factory = FactoryOf(
            services, SettingsSection::Tariffs,
            [&work, &prompts](QWidget *parent) { return new TCallCharges(work, prompts, parent); }),
    });
    // Only administrators get this section in the tree; everyone else gets the own-details section
    // instead.
    pages.push_back({
        .Id = SettingsSection::Users,
        .Title = Tr("Tollbeam Users"),
        .IconName = QStringLiteral("users"),
        .Texts = {Tr("Users are important for logging who and when the connections are made. In a "
                     "business environment, you may want to share the telephone bill between "
                     "certain users and departments. "),
                  Tr("Please select an item to display by clicking on the tree view dropdown arrow "
                     "(if not already opened), then select a section item.eg: John.The details of "
                     "the section will then be displayed here, so you can edit."),
                  Tr("You can either edit the user by selecting it and clicking on the edit button "
                     "on the bottom of this screen, or you can create your own users by clicking "
                     "on the Add button on the bottom of this screen.")},
        .MakesRecords = true,
        .NewRecordHeading = Tr("New user"),
        .RecordHeading = userHeading,
        .Table = [](Workspace &w) { return TableOf(w.Users()); },
        .Buttons =
            [](const Workspace &, bool record, bool mayDelete) {
                // Add and Edit are offered to anyone who sees this section. Delete follows the
                // node's flag, which is false on administrator nodes, so administrators cannot be
                // deleted here.
                return record ? PageButtons{true, true, mayDelete} : PageButtons{.Add = true};
            },
        .Factory = FactoryOf(services, SettingsSection::Users),
    });
    // Edit is offered on the section node as well as on the record, and the window shows the
    // editor before editing from the section node.
    pages.push_back({
        .Id = SettingsSection::OwnDetails,
        .Title = Tr("Tollbeam User"),
        .IconName = QStringLiteral("users"),
        .Texts = {Tr("This section enables you to edit your user details."),
                  Tr("Please select your user name by clicking on the tree view dropdown arrow (if "
                     "not already opened), then select the user.eg: John.The details of the "
                     "section will then be displayed here, so you can edit it."),
                  editHint},
        .RecordHeading = userHeading,
        .Buttons = [](const Workspace &, bool, bool) { return PageButtons{.Edit = true}; },
        .Factory = FactoryOf(services, SettingsSection::OwnDetails),
    });
    return pages;
}
