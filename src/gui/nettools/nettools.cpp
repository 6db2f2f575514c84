/*
 * Builds the descriptors for the main window's four network tools. Trace, Ping and NS Lookup come
 * from one table: Describe finds a tool's row, translates its menu and label texts and hands over
 * its window maker, which builds the tool's form when the main window asks for it. The echo tools
 * each get a context over their own result table in the workspace and the main window's busy
 * animation. The date and time tool instead installs a factory that keeps one clock setter for all
 * its forms.
 */
#include "gui/nettools/nettools.h"
#include "gui/core/toolstores.h"

#include "base/core/workspace.h"
#include "base/platform/clocksetter.h"
#include "gui/core/mainform.h"
#include "gui/nettools/atomictimeform.h"
#include "gui/nettools/nslookupform.h"
#include "gui/nettools/pingform.h"
#include "gui/nettools/traceform.h"

#include <QCoreApplication>
#include <QDBusConnection>

namespace {

// Translates in the NetTools context, the one the table's menu and label texts are marked with.
QString Tr(const char *text)
{
    return QCoreApplication::translate("NetTools", text);
}

// A ping or trace window's context over its result table in the workspace.
EchoToolContext EchoContext(TMainForm &window, EchoResultTable &results)
{
    // The result table and prompter are held by reference, and the busy callback holds the main
    // window by reference, so the form must not outlive them. MakeProbe stays empty, so the real
    // probe is used.
    EchoToolContext context{.Results = results, .Prompts = window.Services().Prompts};
    context.SetBusy = [&window](bool busy) { window.SetBusyAnimation(busy); };
    return context;
}

QWidget *CreateTrace(TMainForm &window, QWidget *parent)
{
    EchoToolContext context = EchoContext(window, window.Services().Tools.TraceResults());
    Workspace &work = window.Services().Work;
    // The keep-going choice starts from the stored setting, and each change is written and synced
    // at once rather than left for a later sync.
    context.KeepGoing = work.Store().Bool(SettingsKeys::Trace::KeepGoing);
    context.KeepGoingChanged = [&work](bool keepGoing) {
        work.Store().Write(SettingsKeys::Trace::KeepGoing, keepGoing);
        work.SyncStore();
    };
    return new TfrmTrace(std::move(context), parent);
}

QWidget *CreatePing(TMainForm &window, QWidget *parent)
{
    return new TPingForm(EchoContext(window, window.Services().Tools.PingResults()), parent);
}

QWidget *CreateNSLookup(TMainForm &window, QWidget *parent)
{
    auto *form = new TNSLookupForm(window.Services().Prompts, parent);
    // The main window is the connection's context, so the link ends when that window goes.
    QObject::connect(form, &TNSLookupForm::BusyChanged, &window, &TMainForm::SetBusyAnimation);
    return form;
}

// The tools whose window needs nothing made beforehand.
struct SimpleTool
{
    ToolId Id;
    const char *Button; // context "LeftToolBar"
    const char *Menu;
    const char *Label;
    const char *Icon;
    Qt::Key Key;
    const char *HelpTopic;
    QWidget *(*Create)(TMainForm &window, QWidget *parent);
};

// Each row holds the id, the toolbar text (handed on untranslated), the menu text, the label, the
// icon name, the shortcut key, the help topic and the window maker.
const SimpleTool SimpleTools[] = {
    {ToolKind::TraceRoute, QT_TRANSLATE_NOOP("LeftToolBar", "Trace"),
     QT_TRANSLATE_NOOP("NetTools", "Trace route"), QT_TRANSLATE_NOOP("NetTools", "Trace Route"),
     "trace", Qt::Key_F8, "Using Tollbeam\\Trace\\Using Trace Route.htm", CreateTrace},
    {ToolKind::Ping, QT_TRANSLATE_NOOP("LeftToolBar", "Ping"),
     QT_TRANSLATE_NOOP("NetTools", "Ping"), QT_TRANSLATE_NOOP("NetTools", "Ping"), "ping",
     Qt::Key_F9, "Using Tollbeam\\Ping\\Using Ping.htm", CreatePing},
    {ToolKind::NSLookup, QT_TRANSLATE_NOOP("LeftToolBar", "NSLookup"),
     QT_TRANSLATE_NOOP("NetTools", "NS Lookup"), QT_TRANSLATE_NOOP("NetTools", "NSLookup"),
     "nslookup", Qt::Key_F11, "Using Tollbeam\\NSLookup\\Using Name Server Lookup.htm",
     CreateNSLookup},
};

ToolDescriptor Describe(ToolId id)
{
    for (const SimpleTool &t : SimpleTools) {
        if (t.Id == id) {
            ToolDescriptor tool(t.Id, t.Button, Tr(t.Menu), Tr(t.Label), QLatin1String(t.Icon),
                                t.Key, QLatin1String(t.HelpTopic));
            tool.SetWindow(t.Create);
            return tool;
        }
    }
    // Only reached for an id that is not in the table; the three callers pass ids that are.
    Q_UNREACHABLE();
}

} // namespace

ToolDescriptor TraceRouteTool()
{
    return Describe(ToolKind::TraceRoute);
}

ToolDescriptor PingTool()
{
    return Describe(ToolKind::Ping);
}

ToolDescriptor NSLookupTool()
{
    return Describe(ToolKind::NSLookup);
}

ToolDescriptor DateTimeTool()
{
    ToolDescriptor tool(ToolKind::DateTime, QT_TRANSLATE_NOOP("LeftToolBar", "DateTime"),
                        Tr("Atomic date and time"), Tr("Date and Time"), QStringLiteral("datetime"),
                        Qt::Key_F10,
                        QStringLiteral("Using Tollbeam\\Date and Time\\Using Date and Time.htm"));
    tool.Install = [](TMainForm &window) -> ToolFactory {
        // One setter for the run; it lives as long as the main window.
        auto *setter = new TimedatedClockSetter(QDBusConnection::systemBus(), {}, &window);
        // Every form this factory makes shares the one setter, and takes the workspace clock and
        // the prompter at the time it is made.
        return [&window, setter](QWidget *parent) {
            const MainServices &s = window.Services();
            auto *form = new TAtomicTimeForm(s.Work.GetClock(), *setter, s.Prompts, parent);
            QObject::connect(form, &TAtomicTimeForm::BusyChanged, &window,
                             &TMainForm::SetBusyAnimation);
            return form;
        };
    };
    return tool;
}
