// The "Usage" tool: its choices change the bars, pointing at a bar shows its
// figures, the chart is exported as real PNG and SVG pictures, and the Timer
// menu and the tool button open it.

#include "base/calllog/calllogfixture.h"
#include "base/calllog/usagechartdata.h"
#include "base/calllog/usagestore.h"
#include "gui/calllog/nettimertool.h"
#include "gui/core/lefttoolbar.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/usage/usagechartform.h"
#include "gui/usage/usagetool.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/scriptedprompter.h"

#include <QAbstractBarSeries>
#include <QAbstractScrollArea>
#include <QAction>
#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QHelpEvent>
#include <QImage>
#include <QMenu>
#include <QPushButton>
#include <QSet>
#include <QSqlDatabase>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

#include <memory>

namespace {

// 2^20 = 1,048,576 bytes; the volumes below are whole multiples, so bars in MB come out as whole
// numbers.
constexpr quint64 MiB = quint64(1) << 20;

// Today is 16 December 2026: two providers, a few calls, and the volume of
// two of them in Usage.sqlite.
struct Fixture
{
    // The log's clock is set to 22:00 on the fixture's current day, after the day's calls.
    explicit Fixture(const QString &root) : log(root, CallLogFixture::At(2026, 12, 16, 22))
    {
        // The data directory must exist before the form opens the usage store.
        QDir().mkpath(log.work.Paths().DataDir);
        const int mobile = log.AddProvider(QStringLiteral("Mobile"));
        const int dsl = log.AddProvider(QStringLiteral("DSL"));
        // Today's calls last 1800 s and 600 s, 40 minutes together, and cost 15000 and 5000, which
        // the cost bars show as 1.5 and 0.5, 2.0 in all.
        log.AddEntry(mobile, CallLogFixture::At(2026, 12, 16, 10), 1800, 15000);
        log.AddEntry(dsl, CallLogFixture::At(2026, 12, 16, 11), 600, 5000);
        // A 7200-second call in the previous month, two hours on that month's bar.
        log.AddEntry(mobile, CallLogFixture::At(2026, 11, 2, 9), 7200, 30000);
        // Received comes first, then sent: today's totals are 3 + 5 = 8 MiB received and 1 + 2 = 3
        // MiB sent.
        log.AddVolume(CallLogFixture::At(2026, 12, 16, 10), QStringLiteral("Mobile"), 3 * MiB, MiB);
        log.AddVolume(CallLogFixture::At(2026, 12, 16, 11), QStringLiteral("DSL"), 5 * MiB,
                      2 * MiB);
        // The form is made after the data, so its first chart includes them.
        form = std::make_unique<UsageChartForm>(log.work, prompts);
        form->resize(700, 400);
    }

    void Choose(const char *combo, const QVariant &value)
    {
        // Items are chosen by their data, not their text.
        QComboBox *box = Child<QComboBox>(form.get(), QLatin1String(combo));
        const int index = box->findData(value);
        // A value that is missing fails the test with the combo's name.
        QVERIFY2(index >= 0, combo);
        box->setCurrentIndex(index);
    }

    QAbstractBarSeries *Series() const
    {
        // The first series of the chart; null if there is none or it is not a bar series.
        const QList<QAbstractSeries *> all =
            Child<QChartView>(form.get(), QStringLiteral("UsageChart"))->chart()->series();
        return all.isEmpty() ? nullptr : qobject_cast<QAbstractBarSeries *>(all.first());
    }

    // The values of each stacked part of a bar, bottom first.
    QList<double> Bar(int row) const
    {
        QList<double> parts;
        // The bar sets stack received under sent for volume, and there is a single set otherwise.
        for (const QBarSet *set : Series()->barSets())
            parts.append(set->at(row));
        return parts;
    }

    int BarCount() const
    {
        // Returns -1 without a category axis and -2 when labels are cut, so either case fails the
        // count comparison.
        const QList<QAbstractAxis *> axes =
            Child<QChartView>(form.get(), QStringLiteral("UsageChart"))
                ->chart()
                ->axes(Qt::Horizontal);
        auto *categories = axes.isEmpty() ? nullptr : qobject_cast<QBarCategoryAxis *>(axes[0]);
        // Every label is shown whole.
        if (categories && categories->labelsTruncated())
            return -2;
        return categories ? int(categories->count()) : -1;
    }

    // Members are destroyed in reverse order, so form, declared last, goes before the log whose
    // workspace it uses.
    CallLogFixture log;
    ScriptedPrompter prompts;
    std::unique_ptr<UsageChartForm> form;
};

} // namespace

class TestUsageChartForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void choicesChangeTheBars_data();
    void choicesChangeTheBars();
    void followsNewUsage();
    void pointingAtABarShowsItsFigures();
    void exportWritesPictures_data();
    void exportWritesPictures();
    void exportFailureIsTold();
    void opensFromTheMainWindow_data();
    void opensFromTheMainWindow();

private:
    // Made anew in init for every test.
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestUsageChartForm::init()
{
    // Without the SQLite driver every test is skipped, not failed.
    if (!QSqlDatabase::isDriverAvailable(QStringLiteral("QSQLITE")))
        QSKIP("Qt's SQLite driver (libqt6sql6-sqlite) is not installed");
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestUsageChartForm::choicesChangeTheBars_data()
{
    QTest::addColumn<UsageSpan>("span");
    QTest::addColumn<UsageMetric>("metric");
    QTest::addColumn<QString>("provider");
    QTest::addColumn<int>("bars");
    QTest::addColumn<int>("row");
    QTest::addColumn<QList<double>>("parts");
    // An empty provider value stands for all providers, the combo's first item.
    const QString all;
    // Days: row 30 is today. Time in minutes: no day of the 31 reaches two hours.
    QTest::newRow("days, time") << UsageSpan::Days << UsageMetric::Time << all << 31 << 30
                                << QList<double>{40.0};
    // Today's cost: 15000 + 5000 = 20000 shown as 2.0.
    QTest::newRow("days, cost") << UsageSpan::Days << UsageMetric::Cost << all << 31 << 30
                                << QList<double>{2.0};
    // Two stacked parts: 8 MiB received and 3 MiB sent.
    QTest::newRow("days, volume") << UsageSpan::Days << UsageMetric::Volume << all << 31 << 30
                                  << QList<double>{8.0, 3.0};
    // Only DSL's 5000: 0.5.
    QTest::newRow("days, DSL's cost") << UsageSpan::Days << UsageMetric::Cost
                                      << QStringLiteral("DSL") << 31 << 30 << QList<double>{0.5};
    // Only Mobile's volume: 3 MiB received, 1 MiB sent.
    QTest::newRow("days, Mobile's volume")
        << UsageSpan::Days << UsageMetric::Volume << QStringLiteral("Mobile") << 31 << 30
        << QList<double>{3.0, 1.0};
    // Months: row 11 is December, row 10 November; time in hours.
    QTest::newRow("months, time") << UsageSpan::Periods << UsageMetric::Time << all << 12 << 10
                                  << QList<double>{2.0};
    // December's cost is today's 2.0; November's call is not in this bar.
    QTest::newRow("months, cost") << UsageSpan::Periods << UsageMetric::Cost << all << 12 << 11
                                  << QList<double>{2.0};
}

void TestUsageChartForm::choicesChangeTheBars()
{
    QFETCH(UsageSpan, span);
    QFETCH(UsageMetric, metric);
    QFETCH(QString, provider);
    QFETCH(int, bars);
    QFETCH(int, row);
    QFETCH(QList<double>, parts);
    Fixture f(m_dir->path());
    f.form->show();
    QComboBox *providers = Child<QComboBox>(f.form.get(), QStringLiteral("UsageProvider"));
    QCOMPARE(providers->count(), 3); // all, Mobile, DSL
    QCOMPARE(providers->currentData().toString(), QString());
    f.Choose("UsageSpan", int(span));
    f.Choose("UsageMetric", int(metric));
    f.Choose("UsageProvider", provider);
    QCOMPARE(f.BarCount(), bars);
    QCOMPARE(f.Series()->barSets().size(), parts.size());
    // Every set holds one value per bar.
    for (const QBarSet *set : f.Series()->barSets())
        QCOMPARE(set->count(), bars);
    QCOMPARE(f.Bar(row), parts);
}

void TestUsageChartForm::followsNewUsage()
{
    Fixture f(m_dir->path());
    f.form->show();
    f.Choose("UsageMetric", int(UsageMetric::Volume));
    // Row 29, the day before today, starts empty.
    QCOMPARE(f.Bar(29), (QList<double>{0.0, 0.0}));
    f.log.AddVolume(CallLogFixture::At(2026, 12, 15, 8), QStringLiteral("Mobile"), 4 * MiB, 0);
    // The bars change only after RefreshIfChanged reads the new volume: 4 MiB received gives 4.0.
    f.form->RefreshIfChanged();
    QCOMPARE(f.Bar(29), (QList<double>{4.0, 0.0}));
}

void TestUsageChartForm::pointingAtABarShowsItsFigures()
{
    Fixture f(m_dir->path());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    f.Choose("UsageMetric", int(UsageMetric::Volume));
    QAbstractBarSeries *series = f.Series();
    // The hover is emitted by hand for bar 30, today, instead of moving the mouse.
    Q_EMIT series->hovered(true, 30, series->barSets().first());
    QTRY_VERIFY(QToolTip::isVisible());
    const QStringList lines = QToolTip::text().split(u'\n');
    QCOMPARE(lines.value(0), QStringLiteral("Wednesday, 16/12/2026"));
    QCOMPARE(lines.value(1), QStringLiteral("Calls: 2"));
    // 1800 + 600 s = 40 minutes.
    QCOMPARE(lines.value(2), QStringLiteral("Time: 00:40:00"));
    QCOMPARE(lines.value(3), QStringLiteral("Cost: ") + f.log.work.Formats().FormatMoney(20000));
    // 8 MiB = 8 × 1,048,576 = 8,388,608 bytes.
    QCOMPARE(lines.value(4), QStringLiteral("Received: 8.0 MB (8,388,608 bytes)"));
    QCOMPARE(lines.value(5), QStringLiteral("Sent: 3.0 MB (3,145,728 bytes)"));
    // The pointer rests on the bar: the view's own tooltip time comes, and
    // the figures stay.
    const QString figures = QToolTip::text();
    auto *view = Child<QAbstractScrollArea>(f.form.get(), QStringLiteral("UsageChart"));
    const QPoint inside = view->viewport()->rect().center();
    // A tooltip request at the viewport's centre, as the view gets while the pointer rests there.
    QHelpEvent rest(QEvent::ToolTip, inside, view->viewport()->mapToGlobal(inside));
    QCoreApplication::sendEvent(view->viewport(), &rest);
    QCOMPARE(QToolTip::text(), figures);
    Q_EMIT series->hovered(false, 30, series->barSets().first());
    QTRY_VERIFY(!QToolTip::isVisible());
    // Off the bars the hint is shown again.
    QHelpEvent away(QEvent::ToolTip, inside, view->viewport()->mapToGlobal(inside));
    // This request goes to the view itself, not its viewport.
    QCoreApplication::sendEvent(view, &away);
    QTRY_COMPARE(QToolTip::text(), QStringLiteral("Point at a bar to see its figures"));
}

void TestUsageChartForm::exportWritesPictures_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("format"); // for QImage; empty: SVG
    QTest::newRow("PNG") << QStringLiteral("chart.png") << QByteArray("PNG");
    QTest::newRow("PNG, capital ending") << QStringLiteral("chart.PNG") << QByteArray("PNG");
    QTest::newRow("SVG") << QStringLiteral("chart.svg") << QByteArray();
}

void TestUsageChartForm::exportWritesPictures()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, format);
    Fixture f(m_dir->path());
    f.form->show();
    QVERIFY(QTest::qWaitForWindowExposed(f.form.get()));
    const QString path = m_dir->filePath(name);
    int asked = 0;
    // Replaces the file dialog: each call is counted and returns the test's path.
    f.form->SetPathChooser([&](QWidget *) {
        ++asked;
        return path;
    });
    Child<QPushButton>(f.form.get(), QStringLiteral("UsageExport"))->click();
    QCOMPARE(asked, 1);
    // The user is told where it went.
    QCOMPARE(f.prompts.CallCount(), 1);
    QCOMPARE(f.prompts.Calls().first().kind, int(Prompter::Information));
    // The message shows the path with native separators, so it is converted before the search.
    QVERIFY(f.prompts.Calls().first().text.contains(QDir::toNativeSeparators(path)));
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray bytes = file.readAll();
    if (format.isEmpty()) {
        QVERIFY(bytes.startsWith("<?xml"));
        QVERIFY(bytes.contains("<svg"));
        // Drawn as vectors: shapes and texts, not one embedded picture.
        QVERIFY(bytes.contains("<rect"));
        QVERIFY(bytes.contains("<text"));
        QVERIFY(!bytes.contains("<image"));
    } else {
        QImage image;
        QVERIFY(image.loadFromData(bytes, format.constData()));
        QVERIFY(!image.isNull());
        const QSize view = Child<QChartView>(f.form.get(), QStringLiteral("UsageChart"))->size();
        // The picture is the view's size times the device pixel ratio; a ratio of 2 doubles both
        // sides.
        QCOMPARE(image.size(), view * image.devicePixelRatio());
        // More than a blank picture.
        QSet<QRgb> colours;
        // Every fourth pixel in both directions is sampled; more than two colours means something
        // was drawn.
        for (int y = 0; y < image.height(); y += 4) {
            for (int x = 0; x < image.width(); x += 4)
                colours.insert(image.pixel(x, y));
        }
        QVERIFY(colours.size() > 2);
    }
}

void TestUsageChartForm::exportFailureIsTold()
{
    Fixture f(m_dir->path());
    f.form->show();
    // An empty path counts as cancelled: no prompt and no file.
    f.form->SetPathChooser([](QWidget *) { return QString(); });
    Child<QPushButton>(f.form.get(), QStringLiteral("UsageExport"))->click();
    QCOMPARE(f.prompts.CallCount(), 0); // cancelled: nothing to tell
    // The folder "missing" does not exist, so writing the file fails.
    const QString path = m_dir->filePath(QStringLiteral("missing/chart.png"));
    f.form->SetPathChooser([path](QWidget *) { return path; });
    f.prompts.Queue(0);
    Child<QPushButton>(f.form.get(), QStringLiteral("UsageExport"))->click();
    QCOMPARE(f.prompts.CallCount(), 1);
    QCOMPARE(f.prompts.Calls().first().kind, int(Prompter::Warning));
    QVERIFY(f.prompts.Calls().first().text.contains(QStringLiteral("chart.png")));
    // A failed export leaves no file behind.
    QVERIFY(!QFile::exists(path));
}

void TestUsageChartForm::opensFromTheMainWindow_data()
{
    QTest::addColumn<bool>("fromMenu");
    QTest::newRow("Timer menu") << true;
    QTest::newRow("tool button") << false;
}

void TestUsageChartForm::opensFromTheMainWindow()
{
    QFETCH(bool, fromMenu);
    MainHarness h(m_dir->path());
    auto window = h.OpenWhole();
    window->show();
    // The Internet timer is opened first so the test can see Usage take its place.
    window->OpenTool(ToolKind::InternetTimer);
    MainCommands &c = window->Commands();
    QAction *open = c.OpenAction(ToolKind::Usage);
    QVERIFY(open->isEnabled());
    // The Timer menu holds the same QAction the commands give out.
    QVERIFY(Child<QMenu>(window.get(), QStringLiteral("TimerMenu"))->actions().contains(open));
    QToolButton *button =
        Child<QToolButton>(&window->LeftBar(), QStringLiteral("ToolButton_Usage"));
    QVERIFY(button->isEnabled());
    QVERIFY(!button->isChecked());
    if (fromMenu)
        open->trigger();
    else
        button->click();
    QVERIFY(window->Tools().Exists(ToolKind::Usage));
    // Opening Usage closed the timer window.
    QVERIFY(!window->Tools().Exists(ToolKind::InternetTimer));
    QVERIFY(button->isChecked());
    auto *form = Child<UsageChartForm>(window->ToolArea(), QStringLiteral("UsageChartForm"));
    QVERIFY(form->isVisible());
    // The chart opens on days, one bar per day.
    QCOMPARE(form->Data().Rows().size(), UsageChartData::DayBars);
}

QTEST_MAIN(TestUsageChartForm)
#include "tst_usagechartform.moc"
