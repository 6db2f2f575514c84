// The desktop program's composition root: it builds the real services and
// hands them to the windows.

#include "base/core/desktophelpers.h"
#include "base/core/filewrite.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupfactory.h"
#include "base/platform/clock.h"
#include "base/platform/displaysettings.h"
#include "base/platform/helpviewer.h"
#include "base/platform/paths.h"
#include "base/platform/shutdownsignals.h"
#include "base/platform/volumemeter.h"
#include "base/timing/sessionusage.h"
#include "base/timing/startconnect.h"
#include "base/timing/timingengine.h"
#include "desktopnotices.h"
#include "gui/core/dynamess.h"
#include "gui/core/mainform.h"
#include "gui/core/mainwiring.h"
#include "gui/core/programtools.h"
#include "gui/core/smallwiring.h"
#include "gui/core/splash.h"
#include "gui/core/toolstores.h"
#include "gui/editors/tooltipswitch.h"
#include "gui/help/helpwindow.h"
#include "gui/platform/desktopshell.h"
#include "gui/platform/qtsoundplayer.h"
#include "gui/platform/qtsystemtray.h"
#include "singleinstance.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QMessageBox>
#include <QProcess>
#include <QScreen>
#include <QSessionManager>
#include <QTimer>

#include <cstdio>

namespace {

// Below 15 bits per pixel the program's pictures look wrong; offer the
// desktop's display settings and end when the user takes them.
bool PassesColourDepthCheck()
{
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen || screen->depth() >= 15)
        return true;
    const auto answer = QMessageBox::question(
        nullptr, QObject::tr("Tollbeam"),
        QObject::tr("Tollbeam requires a display setting of at least 800x600 in 16bit colour. "
                    "\r\nWould you like to change your display settings now?"),
        QMessageBox::Yes | QMessageBox::No);
    if (answer != QMessageBox::Yes)
        return true;
    QStringList command = DisplaySettingsCommand();
    if (!command.isEmpty()) {
        const QString program = command.takeFirst();
        QProcess::startDetached(program, command);
    }
    return false;
}

// For --quit-after-start: nobody sits at the screen, so every message goes to
// standard error and every question is answered Yes (which ends the program
// at the exit question); notices answer as their OK button does.
class UnattendedPrompter final : public Prompter
{
public:
    int AskYesNo(int, const QString &text, const QString & = {}) override { return Note(text); }
    int AskYesNoOptOut(bool, int, const QString &text, const QString & = {}) override
    {
        return Note(text);
    }
    int AskYesNoCancel(int, const QString &text, const QString & = {}) override
    {
        return Note(text);
    }
    int ShowNotice(int, const QString &text, const QString & = {}) override
    {
        Note(text);
        return Cancel;
    }

private:
    static int Note(const QString &text)
    {
        QString line = text;
        line.replace(u'\r', QString()).replace(u'\n', u' ');
        std::fputs(qPrintable(QStringLiteral("tollbeam: ") + line + u'\n'), stderr);
        return Yes;
    }
};

// The desktop program's command line.
struct ProgramOptions
{
    QCommandLineParser Parser;
    QCommandLineOption Help = Parser.addHelpOption();
    QCommandLineOption Version = Parser.addVersionOption();
    QCommandLineOption DataDir{QStringLiteral("data-dir"),
                               QObject::tr("Keep the data files in <dir>."), QStringLiteral("dir")};
    QCommandLineOption Config{QStringLiteral("config"),
                              QObject::tr("Read and write the settings in <file>."),
                              QStringLiteral("file")};
    QCommandLineOption DialUp{QStringLiteral("dialup"),
                              QObject::tr("Use <backend> for connections: networkmanager, "
                                          "simulated or simulated:FILE."),
                              QStringLiteral("backend")};
    // For scripted checks of start-up and exit (the bad-input matrix): sign
    // in as the remembered user with an empty password, show every message on
    // standard error instead of in a dialog, then close as the user would.
    QCommandLineOption QuitAfterStart{
        QStringLiteral("quit-after-start"),
        QObject::tr("Start without dialogs (messages go to standard error), then exit.")};
    // The same without the exit: a run nobody watches (tests that end it with
    // a signal).
    QCommandLineOption NoDialogs{
        QStringLiteral("no-dialogs"),
        QObject::tr("Start without dialogs (messages go to standard error).")};

    ProgramOptions()
    {
        Parser.setApplicationDescription(
            QObject::tr("Times and prices your Internet connections and keeps a call log."));
        Parser.addOptions({NoDialogs, DataDir, Config, DialUp, QuitAfterStart});
    }

    // Reads the arguments: -1 to go on, or the status to exit with once the
    // help, the version or a usage error (one line on stderr, status 2, as
    // tollbeam-cli's) has been printed.
    int Read(const QStringList &arguments)
    {
        if (!Parser.parse(arguments)) {
            std::fprintf(stderr, "tollbeam: %s\n", qPrintable(Parser.errorText()));
            return 2;
        }
        if (Parser.isSet(Help))
            Parser.showHelp(0);
        if (Parser.isSet(Version))
            Parser.showVersion();
        if (!Parser.positionalArguments().isEmpty()) {
            std::fprintf(stderr, "tollbeam: %s\n",
                         qPrintable(QObject::tr("Unexpected argument '%1'.")
                                        .arg(Parser.positionalArguments().constFirst())));
            return 2;
        }
        if (Parser.isSet(DialUp) && !IsDialUpChoice(Parser.value(DialUp))) {
            std::fprintf(stderr, "tollbeam: %s\n",
                         qPrintable(UnknownDialUpChoiceText(Parser.value(DialUp))));
            return 2;
        }
        return -1;
    }
};

// The arguments without those Qt's GUI application takes for itself
// ("-platform offscreen", "-style fusion", "-reverse", ...), which it removes
// only once it exists.
QStringList WithoutQtGuiOptions(const QStringList &arguments)
{
    static const QStringList withValue{QStringLiteral("platform"),
                                       QStringLiteral("platformpluginpath"),
                                       QStringLiteral("platformtheme"),
                                       QStringLiteral("plugin"),
                                       QStringLiteral("qwindowgeometry"),
                                       QStringLiteral("qwindowicon"),
                                       QStringLiteral("qwindowtitle"),
                                       QStringLiteral("session"),
                                       QStringLiteral("display"),
                                       QStringLiteral("geometry"),
                                       QStringLiteral("name"),
                                       QStringLiteral("title"),
                                       QStringLiteral("visual"),
                                       QStringLiteral("style"),
                                       QStringLiteral("stylesheet")};
    static const QStringList alone{QStringLiteral("reverse"), QStringLiteral("widgetcount"),
                                   QStringLiteral("nograb"), QStringLiteral("dograb"),
                                   QStringLiteral("sync")};
    QStringList kept;
    for (qsizetype i = 0; i < arguments.size(); ++i) {
        const QString &arg = arguments[i];
        if (i == 0 || !arg.startsWith(u'-') || arg == u"--") {
            kept << arg;
            continue;
        }
        const QString name =
            arg.mid(arg.startsWith(QStringLiteral("--")) ? 2 : 1).section(u'=', 0, 0);
        if (name.startsWith(QStringLiteral("qmljsdebugger")) || alone.contains(name))
            continue;
        if (withValue.contains(name)) {
            if (!arg.contains(u'='))
                ++i; // its value
            continue;
        }
        kept << arg;
    }
    return kept;
}

} // namespace

int main(int argc, char *argv[])
{
    QApplication::setOrganizationName(QStringLiteral("Velmora"));
    QApplication::setApplicationName(QStringLiteral("Tollbeam"));
    QApplication::setApplicationVersion(QStringLiteral(TOLLBEAM_VERSION));
    QApplication::setDesktopFileName(QStringLiteral(TOLLBEAM_APP_ID));
    // The command line is read before the GUI starts: help, version and
    // mistakes need no display, so they work over ssh and in scripts.
    {
        QCoreApplication usage(argc, argv);
        ProgramOptions options;
        if (const int status = options.Read(WithoutQtGuiOptions(QCoreApplication::arguments()));
            status >= 0)
            return status;
    }
    QApplication app(argc, argv);
    // The program ends when the main window closes, not when the last window
    // shown does: the main window may be hidden in the tray while the help
    // window closes.
    QApplication::setQuitOnLastWindowClosed(false);
    ProgramOptions options;
    if (const int status = options.Read(QCoreApplication::arguments()); status >= 0)
        return status;
    const QCommandLineParser &parser = options.Parser;
    const QCommandLineOption &dataDir = options.DataDir;
    const QCommandLineOption &config = options.Config;
    const QCommandLineOption &dialup = options.DialUp;
    const QCommandLineOption &quitAfterStart = options.QuitAfterStart;
    const bool unattended = parser.isSet(quitAfterStart) || parser.isSet(options.NoDialogs);

    if (!unattended && !PassesColourDepthCheck())
        return 0;

    const Workspace::Environment env = SystemEnvironment(
        parser.value(dataDir), parser.value(config), QCoreApplication::applicationFilePath());
    MakePrivateFolder(env.Paths.DataDir);

    SystemClock clock;
    Workspace work(env, clock);

    const QString shared = SharedDataDir(QCoreApplication::applicationDirPath());
    // The help window keeps its size in the program's settings file.
    QtHelpViewer help(HelpCollectionFile(shared), &work);
    auto showHelp = [&help](const QString &topic) { help.ShowHelpTopic(topic); };
    DialogPrompter dialogs(nullptr, showHelp);
    UnattendedPrompter unattendedPrompts;
    Prompter &prompter = unattended ? static_cast<Prompter &>(unattendedPrompts) : dialogs;
    SingleInstance instance(work);
    if (!instance.Claim(prompter))
        return instance.ExitStatus();

    QtSoundPlayer sounds;
    DesktopShell shell;
    DesktopSettings desktopSettings;
    desktopSettings.PlayApplicationSounds = [&work] {
        return work.Settings().PlayApplicationSounds;
    };
    desktopSettings.WebSiteAddress = [&work] { return work.Settings().WebSiteAddress; };
    desktopSettings.SupportMailAddress = [&work] { return work.Settings().SupportMailAddress; };
    DesktopHelpers desktop(sounds, shell, shared + QStringLiteral("/sounds/default"),
                           desktopSettings);

    {
        TSplash splash(work.Files(), work.Store(), prompter, clock, showHelp);
        if (unattended) {
            splash.TryLogin();
            if (splash.result() != QDialog::Accepted)
                return 1;
        } else if (splash.exec() != QDialog::Accepted) {
            return 0;
        }
    }

    // The dial-up backend: --dialup, else the stored choice.
    const QString backend = parser.isSet(dialup)
                                ? parser.value(dialup)
                                : work.Store().Text(SettingsKeys::Main::DialUpBackend);
    QString dialUpError;
    std::unique_ptr<DialUpService> dialUp = MakeDialUpService(backend, nullptr, &dialUpError);
    if (!dialUpError.isEmpty())
        prompter.ShowNotice(Prompter::Warning, dialUpError);
    TimingEngine engine(work, clock, *dialUp, prompter, desktop);
    engine.SetKeepJournal(true);
    // Each session's data volume: the backend's own counters (the simulated
    // one's), else the kernel's for the connection's interface or, for the
    // manual timer, the default route's.
    SysfsVolumeMeter systemCounters;
    VolumeMeter *counters = dialUp->OwnVolumeMeter() ? dialUp->OwnVolumeMeter() : &systemCounters;
    SessionUsage usage(*counters, [] { return DefaultRouteInterface(); });
    engine.SetSessionUsage(&usage);

    // Hints follow the ShowHint setting across the whole program.
    ToolTipSwitch toolTips;
    app.installEventFilter(&toolTips);

    ToolStores tools(work);
    QtSystemTray tray;
    TMainForm window(MainServices{work, prompter, desktop, help, engine, *dialUp, tools, tray},
                     ProgramTools());
    QObject::connect(&window, &TMainForm::Closed, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);
    dialogs.SetParent(&window);
    toolTips.SetEnabled(work.Settings().ShowHint);
    window.InstallTools();
    RegisterSmallMode(window);
    RegisterSettingsWindow(window, showHelp, toolTips);
    AlarmWiring alarms(window, clock);
    DesktopNotices notices(window, alarms.Monitor());
    instance.ShowOnRequest(window);
    window.ShowAtStart();
    StartConnect startConnect(engine, *dialUp, work.Settings().ConnectOnStartup);
    // A termination signal or the desktop session's end closes as the user
    // would, asking nothing.
    ShutdownSignals shutdownSignals;
    QObject::connect(&shutdownSignals, &ShutdownSignals::Requested, &window,
                     &TMainForm::CloseWithoutQuestions);
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&window](QSessionManager &) { window.CloseWithoutQuestions(); });
    if (parser.isSet(quitAfterStart)) {
        // After the start's own queued steps (the start-up messages).
        QTimer::singleShot(0, &window,
                           [&window] { QTimer::singleShot(0, &window, &QWidget::close); });
    }
    return app.exec();
}
