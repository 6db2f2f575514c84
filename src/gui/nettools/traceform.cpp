#include "gui/nettools/traceform.h"

#include "base/core/workspace.h"
#include "gui/core/mainform.h"

TfrmTrace::TfrmTrace(EchoToolContext context, QWidget *parent)
    : EchoToolForm(EchoRunKind::Trace, std::move(context), parent)
{
    setObjectName(QStringLiteral("TfrmTrace"));
}

void RegisterTrace(TMainForm &window)
{
    window.RegisterTool(ToolKind::TraceRoute, [&window](QWidget *parent) {
        const MainServices &s = window.Services();
        EchoToolContext context{.Results = s.Work.TraceResults(), .Prompts = s.Prompts};
        context.SetBusy = [&window](bool busy) {
            if (busy)
                window.StartBusyAnimation();
            else
                window.StopBusyAnimation();
        };
        return new TfrmTrace(std::move(context), parent);
    });
}
