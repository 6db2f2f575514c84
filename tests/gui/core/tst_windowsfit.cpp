// Every window shows every text whole, at its default size and at its
// minimum size. Run under a larger screen and QT_SCALE_FACTOR=2 by
// scripts/screenshots, which also keeps the pictures.

#include "base/calllog/calledit.h"
#include "base/calllog/usagechartdata.h"
#include "base/calllog/usagestore.h"
#include "base/core/workspace.h"
#include "base/hotweb/hotwebcollection.h"
#include "base/timing/timingtexts.h"
#include "gui/calllog/editcall.h"
#include "gui/core/aboutbox.h"
#include "gui/core/dynamess.h"
#include "gui/core/mainform.h"
#include "gui/core/mainwiring.h"
#include "gui/core/smallapp.h"
#include "gui/core/splash.h"
#include "gui/core/toolhost.h"
#include "gui/dnc/dnctool.h"
#include "gui/editors/settingswindow.h"
#include "gui/hotweb/hotwebtool.h"
#include "gui/nettools/nettools.h"
#include "gui/usage/usagetool.h"
#include "support/gui/mainharness.h"
#include "support/gui/windowfit.h"
#include "support/testrecords.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QPalette>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>

#include <memory>

namespace {

enum class Size
{
    Default,
    Minimum
};

QString SizeName(Size size)
{
    return size == Size::Default ? QStringLiteral("default") : QStringLiteral("minimum");
}

// Shows the window at the size asked, lets its layouts settle and returns
// what it cuts; the picture is kept when the environment asks for it.
QStringList ShownFaults(QWidget &window, Size size, const QString &name)
{
    if (!window.isVisible())
        window.show();
    if (size == Size::Minimum)
        window.resize(window.minimumSize().expandedTo(window.minimumSizeHint()));
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    SaveScreenshot(window, name + u'-' + SizeName(size));
    QStringList faults;
    // The tool-button column scrolls under its arrows.
    for (const QString &fault : CutTexts(window, {QStringLiteral("ToolButtonArea")}))
        faults << QStringLiteral("%1 (%2): %3").arg(name, SizeName(size), fault);
    return faults;
}

// One warning per cut text, so every one of them is seen at once.
void Report(const QStringList &faults)
{
    for (const QString &fault : faults)
        qWarning().noquote() << fault;
    QVERIFY2(faults.isEmpty(),
             qPrintable(QStringLiteral("%1 texts cut (warnings above)").arg(faults.size())));
}

// Three whole sessions of the manual timer, as a first run's user has them.
void RunSessions(MainHarness &h)
{
    for (int seconds : {65, 7, 3725}) {
        h.engine.Connect();
        for (int i = 0; i < seconds; i += 60) {
            h.clock.AdvanceSeconds(qMin(60, seconds - i));
            h.engine.Tick();
        }
        h.engine.Disconnect();
        h.clock.AdvanceSeconds(600);
        h.engine.Tick();
    }
}

// Three weeks of earlier sessions of the first provider, each with its data
// volume, so the Usage tool has bars of every height to show.
void AddUsageHistory(MainHarness &h)
{
    QVERIFY(QDir().mkpath(h.work.Paths().DataDir));
    CallLogTable &log = h.work.CallLog();
    const QString provider = h.work.Providers().Records[0].ProviderName;
    for (int back = 21; back >= 1; --back) {
        const QDateTime start(h.clock.Today().addDays(-back), QTime(9 + back % 8, 0));
        const qint32 seconds = 600 + 317 * ((back * 7) % 13);
        rcalllog e = CallEntry(0, start, seconds, Money(seconds) * 25, 0, h.work.User().Name);
        log.Records[log.Count++] = e;
        const quint64 received = quint64(seconds) * (40000 + 9000 * (back % 5));
        QVERIFY(h.work.RecordUsage({e.StartStamp, provider, e.LogUser, {received, received / 12}}));
    }
}

} // namespace

class TestWindowsFit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();

    void mainWindow_data();
    void mainWindow();
    void settingsWindow_data();
    void settingsWindow();
    void dialogs_data();
    void dialogs();
    void darkTheme();
    void smallMode_data();
    void smallMode();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestWindowsFit::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestWindowsFit::mainWindow_data()
{
    QTest::addColumn<Size>("size");
    QTest::newRow("default") << Size::Default;
    QTest::newRow("minimum") << Size::Minimum;
}

void TestWindowsFit::mainWindow()
{
    QFETCH(Size, size);
    MainHarness h(m_dir->path());
    auto window = h.OpenWhole();
    QTRY_VERIFY(h.prompter.CallCount() >= 1); // the first run's notice
    QStringList faults = ShownFaults(*window, size, QStringLiteral("main-first-run"));

    h.engine.Connect();
    QVERIFY(h.engine.SessionActive());
    for (int i = 0; i < 3; ++i) {
        h.clock.AdvanceSeconds(1);
        h.engine.Tick();
    }
    faults += ShownFaults(*window, size, QStringLiteral("main-session"));
    h.engine.Disconnect();

    AddUsageHistory(h);
    RunSessions(h);
    QVERIFY(h.work.CallLog().Count >= 3);
    faults += ShownFaults(*window, size, QStringLiteral("main-call-log"));

    const struct
    {
        ToolId kind;
        const char *name;
    } tools[] = {{ToolKind::HotWeb, "tool-hotweb"},
                 {ToolKind::DomainChecker, "tool-dnc"},
                 {ToolKind::TraceRoute, "tool-trace"},
                 {ToolKind::Ping, "tool-ping"},
                 {ToolKind::DateTime, "tool-date-and-time"},
                 {ToolKind::NSLookup, "tool-nslookup"},
                 {ToolKind::Usage, "usage"}};
    for (const auto &tool : tools) {
        window->OpenTool(tool.kind);
        QVERIFY2(window->Tools().Exists(tool.kind), tool.name);
        faults += ShownFaults(*window, size, QLatin1String(tool.name));
    }
    // The Usage tool (open last) once more with the volume's stacked bars.
    auto *metric = window->findChild<QComboBox *>(QStringLiteral("UsageMetric"));
    QVERIFY(metric);
    metric->setCurrentIndex(metric->findData(int(UsageMetric::Volume)));
    faults += ShownFaults(*window, size, QStringLiteral("usage-volume"));
    Report(faults);
}

void TestWindowsFit::settingsWindow_data()
{
    mainWindow_data();
}

void TestWindowsFit::settingsWindow()
{
    QFETCH(Size, size);
    MainHarness h(m_dir->path());
    auto window = h.OpenWhole();
    QTRY_VERIFY(h.prompter.CallCount() >= 1);
    TSettings settings(MainSettingsServices(*window, {}), SettingsSection::General, window.get());
    auto *tree = settings.findChild<QTreeWidget *>(QStringLiteral("vst"));
    QVERIFY(tree);
    QStringList faults;
    int shown = 0;
    // Each section's node and its first record: every editor the window has.
    // The window builds its tree again when first shown, so it is shown
    // first and nodes are found afresh by their place each time.
    settings.show();
    QCoreApplication::processEvents();
    for (int top = 0; top < tree->topLevelItemCount(); ++top) {
        for (const int child : {-1, 0}) {
            QTreeWidgetItem *node = tree->topLevelItem(top);
            if (child >= 0) {
                if (node->childCount() == 0)
                    continue;
                node = node->child(child);
            }
            tree->setCurrentItem(node);
            const QString name = QStringLiteral("settings-%1-%2")
                                     .arg(int(*TSettings::NodeSection(node)))
                                     .arg(TSettings::NodeIndex(node));
            faults += ShownFaults(settings, size, name);
            ++shown;
        }
    }
    QVERIFY(shown >= 6);
    Report(faults);
}

void TestWindowsFit::dialogs_data()
{
    mainWindow_data();
}

void TestWindowsFit::dialogs()
{
    QFETCH(Size, size);
    MainHarness h(m_dir->path());
    QStringList faults;
    {
        TSplash login(h.work.Files(), h.work.Store(), h.prompter, h.clock, {});
        faults += ShownFaults(login, size, QStringLiteral("log-in"));
    }
    {
        TfAbout about(h.desktop, {});
        faults += ShownFaults(about, size, QStringLiteral("about"));
    }
    {
        CallEdit values;
        values.StartDate = values.EndDate = h.clock.Today();
        values.StartHour = 9;
        values.EndHour = 10;
        values.EntryDuration = 3600;
        values.Cost = 123;
        TEditCall edit(QStringLiteral("Demo Mobile"), values, u'.', {});
        faults += ShownFaults(edit, size, QStringLiteral("edit-entry"));
    }
    Report(faults);
}

// Under a desktop's dark theme the windows are dark too, and every text stays
// readable: where the design paints a background of its own (the message
// header, the domain grid's stripes, the prompt bars), its texts keep their
// own colours with it.
void TestWindowsFit::darkTheme()
{
    const QPalette before = QApplication::palette();
    QApplication::setPalette(DarkDesktopPalette());
    const auto restore = qScopeGuard([&] { QApplication::setPalette(before); });
    MainHarness h(m_dir->path());
    QStringList faults;
    const auto check = [&faults](QWidget &window, const QString &name) {
        ShownFaults(window, Size::Default, QStringLiteral("dark-") + name);
        for (const QString &fault : UnreadableTexts(window))
            faults << QStringLiteral("%1: %2").arg(name, fault);
    };
    {
        auto window = h.OpenWhole();
        QTRY_VERIFY(h.prompter.CallCount() >= 1);
        QVERIFY2(window->palette().color(QPalette::Window).lightness() < 100,
                 "the main window keeps a light background under a dark theme");
        h.engine.Connect();
        h.clock.AdvanceSeconds(1);
        h.engine.Tick();
        check(*window, QStringLiteral("main-session"));
        h.engine.Disconnect();
        RunSessions(h);
        check(*window, QStringLiteral("main-call-log"));
        for (const ToolId kind :
             {ToolKind::HotWeb, ToolKind::DomainChecker, ToolKind::TraceRoute, ToolKind::Ping,
              ToolKind::DateTime, ToolKind::NSLookup, ToolKind::Usage}) {
            window->OpenTool(kind);
            check(*window, QStringLiteral("tool-%1").arg(window->Tools().Registry().IndexOf(kind)));
        }
        TSettings settings(MainSettingsServices(*window, {}), SettingsSection::General,
                           window.get());
        auto *tree = settings.findChild<QTreeWidget *>(QStringLiteral("vst"));
        QVERIFY(tree);
        for (int top = 0; top < tree->topLevelItemCount(); ++top) {
            tree->setCurrentItem(tree->topLevelItem(top));
            check(settings, QStringLiteral("settings-%1").arg(top));
        }
    }
    TDynaMess message;
    message.Prepare(TDynaMess::VariantYesNo, Prompter::Confirmation,
                    QStringLiteral("Disconnect now?"));
    check(message, QStringLiteral("message"));
    TfAbout about(h.desktop, {});
    check(about, QStringLiteral("about"));
    Report(faults);
}

void TestWindowsFit::smallMode_data()
{
    QTest::addColumn<QString>("status");
    QTest::newRow("modem, not connected") << TimingTexts::NotConnectedModem();
    QTest::newRow("connecting") << TimingTexts::Connecting();
    QTest::newRow("via network") << TimingTexts::UsesPrefix() + TimingTexts::ViaNetwork();
}

// The small-mode bar keeps its fixed size: the status and every readout,
// with the figures of a log in use, are shown whole in it.
void TestWindowsFit::smallMode()
{
    QFETCH(QString, status);
    MainHarness h(m_dir->path());
    auto window = h.OpenWhole();
    AddUsageHistory(h);
    RunSessions(h);
    DisplayTexts texts = h.work.Display();
    texts.StatusText = status;
    HotWebCollection favourites;
    Tsmallapp bar(texts, favourites);
    bar.show();
    bar.RefreshReadout();
    QStringList faults;
    // Each slot's text as chosen and as the next second writes it.
    for (int slot = 0; slot < 12; ++slot) {
        bar.ChooseSlot(slot);
        faults += ShownFaults(bar, Size::Default, QStringLiteral("small-mode-slot%1").arg(slot));
        bar.RefreshReadout();
        faults +=
            ShownFaults(bar, Size::Default, QStringLiteral("small-mode-slot%1-tick").arg(slot));
    }
    Report(faults);
}

QTEST_MAIN(TestWindowsFit)
#include "tst_windowsfit.moc"
