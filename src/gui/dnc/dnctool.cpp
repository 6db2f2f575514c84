/*
 * Describes the Domain Name Checker to the main window. Its descriptor shares one DncCommands
 * struct between AddCommands, which creates the file actions and the toolbar, and the window
 * factory, which builds a checker form and wires those same actions to it. Each new window
 * connects the actions anew and keeps their enabled state in step with its lookup's busy state.
 */
#include "gui/dnc/dnctool.h"
#include "gui/core/toolstores.h"

#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/core/toolcommands.h"
#include "gui/dnc/whoisform.h"

#include <QAction>
#include <QCoreApplication>
#include <QToolBar>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("DomainCheckerTool", text);
}

// The checker's file items and toolbar.
struct DncCommands
{
    QAction *NewDnc, *OpenDnc, *SaveDnc, *SaveDncAs;
    QAction *DncSelectAll, *DncUnselectAll, *DncCheckSelected, *DncCheckAll, *DncStop,
        *DncDeleteSelected, *DncClearAll;
};

void AddCommands(ToolCommands &t, DncCommands &c)
{
    c.NewDnc = t.Make(Tr("New DNC file"), "NewDncFile", QStringLiteral("new"));
    c.OpenDnc = t.Make(Tr("Open DNC file"), "OpenDncFile", QStringLiteral("open"));
    c.OpenDnc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    c.SaveDnc = t.Make(Tr("Save DNC file"), "SaveDncFile", QStringLiteral("save"));
    c.SaveDnc->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_S));
    c.SaveDncAs = t.Make(Tr("Save DNC as ..."), "SaveDncAs", QStringLiteral("saveas"));
    // The four file actions also go into the shared File menu. The other seven are placed only on
    // the toolbar below.
    t.AddToMenu(ToolCommands::SharedMenu::File, {c.NewDnc, c.OpenDnc, c.SaveDnc, c.SaveDncAs});

    c.DncSelectAll = t.Make(Tr("Select all"), "DncSelectAll", QStringLiteral("select-all"),
                            Tr("Ticks all names"));
    c.DncUnselectAll = t.Make(Tr("unselect all"), "DncUnselectAll", QStringLiteral("unselect-all"),
                              Tr("unticks all names"));
    c.DncCheckSelected = t.Make(Tr("Check selected"), "DncCheckSelected", QStringLiteral("check"),
                                Tr("Go and check ticked names"));
    c.DncCheckAll = t.Make(Tr("Check all"), "DncCheckAll", QStringLiteral("check-all"),
                           Tr("Go and check all names"));
    c.DncStop = t.Make(Tr("Stop"), "DncStop", QStringLiteral("stop"), Tr("Stop the Lookup"));
    c.DncDeleteSelected = t.Make(Tr("Delete selected"), "DncDeleteSelected",
                                 QStringLiteral("delete"), Tr("Delete all ticked names"));
    c.DncClearAll =
        t.Make(Tr("Clear all"), "DncClearAll", QStringLiteral("clear"), Tr("Delete everything"));

    QToolBar *bar = t.AddToolbar("ToolbarDNC");
    bar->addActions({c.NewDnc, c.OpenDnc, c.SaveDnc, c.SaveDncAs});
    bar->addSeparator();
    bar->addActions({c.DncSelectAll, c.DncUnselectAll, c.DncCheckSelected, c.DncCheckAll, c.DncStop,
                     c.DncDeleteSelected, c.DncClearAll});
}

TWhoisForm *CreateChecker(TMainForm &window, const DncCommands &c, QWidget *parent)
{
    // The context gives the form the workspace, the domain list held by the tool stores and the
    // prompter. The busy hooks drive the main window's animation.
    const MainServices &s = window.Services();
    WhoisContext context{.Work = s.Work, .Domains = s.Tools.Domains(), .Prompts = s.Prompts};
    context.StartBusy = [&window] { window.StartBusyAnimation(); };
    context.StopBusy = [&window] { window.StopBusyAnimation(); };
    TWhoisForm *form = CreateWhoisForm(context, parent);

    // Each action is connected with the form as receiver. The connection therefore ends when the
    // form is deleted, and a later window gets connections of its own.
    const std::pair<QAction *, void (TWhoisForm::*)()> forwards[] = {
        {c.NewDnc, &TWhoisForm::NewList},
        {c.OpenDnc, &TWhoisForm::OpenList},
        {c.SaveDnc, &TWhoisForm::Save},
        {c.SaveDncAs, &TWhoisForm::SaveAs},
        {c.DncSelectAll, &TWhoisForm::SelectAll},
        {c.DncUnselectAll, &TWhoisForm::UnselectAll},
        {c.DncCheckSelected, &TWhoisForm::CheckTicked},
        {c.DncCheckAll, &TWhoisForm::CheckAll},
        {c.DncStop, &TWhoisForm::StopLookup},
        {c.DncDeleteSelected, &TWhoisForm::DeleteTicked},
        {c.DncClearAll, &TWhoisForm::DeleteAll},
    };
    for (const auto &[action, slot] : forwards)
        QObject::connect(action, &QAction::triggered, form, slot);
    // During a lookup, every listed command is disabled and Stop is enabled; when idle, the
    // reverse holds.
    auto follow = [&c](bool busy) {
        for (QAction *a :
             {c.NewDnc, c.OpenDnc, c.SaveDnc, c.SaveDncAs, c.DncSelectAll, c.DncUnselectAll,
              c.DncCheckSelected, c.DncCheckAll, c.DncDeleteSelected})
            a->setEnabled(!busy);
        c.DncStop->setEnabled(busy);
    };
    // The commands' owner is the context: the main window's end may delete
    // the actions before this window.
    QObject *commandsOwner = &window.Commands();
    // When the form is destroyed, the actions are put back into their idle state, so they are
    // usable until the next window connects.
    QObject::connect(form, &TWhoisForm::BusyChanged, commandsOwner, follow);
    QObject::connect(form, &QObject::destroyed, commandsOwner, [follow] { follow(false); });
    // The form's constructor announces its first state before these connections exist, so that
    // state is applied here directly.
    follow(form->Busy());
    return form;
}

} // namespace

ToolDescriptor DomainCheckerTool()
{
    // The button text is only marked for translation and is translated later under LeftToolBar. F7
    // is the tool's key.
    ToolDescriptor tool(
        ToolKind::DomainChecker, QT_TRANSLATE_NOOP("LeftToolBar", "DNC"), Tr("Domain Name Checker"),
        Tr("D.N.C."), QStringLiteral("dnc"), Qt::Key_F7,
        QStringLiteral("Using Tollbeam\\Domain Name Checker\\Using the Domain Name Checker.htm"));
    // The struct is created once per descriptor, so the actions that AddCommands fills in are the
    // ones the factory later wires.
    tool.SetCommandsAndWindow<DncCommands>(AddCommands, CreateChecker);
    return tool;
}
