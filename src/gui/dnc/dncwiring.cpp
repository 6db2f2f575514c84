/*
 * Registers a factory with the main window that builds a checker form and drives it from the DNC
 * actions in the window's main commands. The factory forwards each action to the matching form
 * slot and keeps the actions' enabled state in step with the form's lookup.
 */
#include "gui/dnc/dncwiring.h"

#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/dnc/whoisform.h"

#include <QAction>

void RegisterDomainChecker(TMainForm &window, ShowHelpFunction showHelp)
{
    Q_UNUSED(showHelp); // the form's questions carry their topics to the prompter
    window.RegisterTool(ToolKind::DomainChecker, [&window](QWidget *parent) {
        const MainServices &s = window.Services();
        WhoisContext context{.Work = s.Work, .Prompts = s.Prompts};
        context.StartBusy = [&window] { window.StartBusyAnimation(); };
        context.StopBusy = [&window] { window.StopBusyAnimation(); };
        TWhoisForm *form = CreateWhoisForm(context, parent);

        MainCommands &c = window.Commands();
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
        // While busy, all listed actions are disabled and Stop is enabled; when idle, the reverse
        // holds.
        auto follow = [&c](bool busy) {
            for (QAction *a :
                 {c.NewDnc, c.OpenDnc, c.SaveDnc, c.SaveDncAs, c.DncSelectAll, c.DncUnselectAll,
                  c.DncCheckSelected, c.DncCheckAll, c.DncDeleteSelected})
                a->setEnabled(!busy);
            c.DncStop->setEnabled(busy);
        };
        // The commands' own object is the context: the main window's end may
        // delete them before this window.
        QObject::connect(form, &TWhoisForm::BusyChanged, &c, follow);
        // When the form goes, the actions return to their idle state, so they stay usable after
        // the window has closed.
        QObject::connect(form, &QObject::destroyed, &c, [follow] { follow(false); });
        // The form's constructor has already announced its first state, before these connections
        // existed, so that state is applied here directly.
        follow(form->Busy());
        return form;
    });
}
