/*
 * Registers the usage chart as a main-window tool, giving its caption, icon name and help page.
 * Its window factory builds a chart form wired to the timing engine and the workspace, so the
 * chart keeps itself current while it is open.
 */
#include "gui/usage/usagetool.h"

#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "gui/core/mainform.h"
#include "gui/usage/usagechartform.h"

#include <QCoreApplication>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("UsageTool", text);
}

QWidget *CreateChart(TMainForm &window, QWidget *parent)
{
    const MainServices &s = window.Services();
    auto *form = new UsageChartForm(s.Work, s.Prompts, parent);
    // Log and settings changes force a full refresh. Each engine tick refreshes only when
    // RefreshIfChanged finds a reason to. The form is the context of each connection, so the
    // connections end when the form is destroyed.
    QObject::connect(&s.Engine, &TimingEngine::LogChanged, form, &UsageChartForm::Refresh);
    QObject::connect(&s.Work, &Workspace::SettingsChanged, form, &UsageChartForm::Refresh);
    QObject::connect(&s.Engine, &TimingEngine::Ticked, form, &UsageChartForm::RefreshIfChanged);
    return form;
}

} // namespace

ToolDescriptor UsageTool()
{
    ToolDescriptor tool(ToolKind::Usage, QT_TRANSLATE_NOOP("LeftToolBar", "Usage"),
                        Tr("Usage chart"), Tr("Usage"), QStringLiteral("usage"), {},
                        QStringLiteral("Using Tollbeam\\Usage\\Using the Usage Chart.htm"));
    tool.SetWindow(CreateChart);
    return tool;
}
