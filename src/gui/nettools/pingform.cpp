#include "gui/nettools/pingform.h"

#include "base/core/workspace.h"
#include "gui/core/mainform.h"
#include "gui/nettools/traceform.h"

TPingForm::TPingForm(EchoToolContext context, QWidget *parent)
    : EchoToolForm(EchoRunKind::Ping, std::move(context), parent)
{
    setObjectName(QStringLiteral("TPingForm"));
}

void RegisterPing(TMainForm &window)
{
    window.RegisterTool(ToolKind::Ping, [&window](QWidget *parent) {
        const MainServices &s = window.Services();
        EchoToolContext context{.Results = s.Work.PingResults(), .Prompts = s.Prompts};
        context.SetBusy = [&window](bool busy) {
            if (busy)
                window.StartBusyAnimation();
            else
                window.StopBusyAnimation();
        };
        return new TPingForm(std::move(context), parent);
    });
}

void RegisterNetTools(TMainForm &window)
{
    RegisterPing(window);
    RegisterTrace(window);
}
