/*
 * The usage chart window rebuilds its chart from the workspace whenever a choice changes or the
 * window is shown. RefreshIfChanged lets the caller rebuild only when the usage generation or the
 * day has moved since the last build. Hovering a bar reports its row through BarHovered; the form
 * keeps that row so that tooltip events on the view show the bar's figures rather than the general
 * hint. Export asks m_choosePath for a file name and writes the view as PNG or SVG.
 */
#include "gui/usage/usagechartform.h"

#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "gui/usage/chartpicture.h"
#include "gui/usage/usagechartview.h"

#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QHelpEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolTip>
#include <QVBoxLayout>

namespace {

QComboBox *Choice(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QLatin1String(name));
    combo->setSizeAdjustPolicy(QComboBox::AdjustToContents);
    return combo;
}

QLabel *Caption(const QString &text, QWidget *buddy, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setBuddy(buddy);
    return label;
}

} // namespace

UsageChartForm::UsageChartForm(Workspace &work, Prompter &prompts, QWidget *parent)
    : QWidget(parent), m_work(work), m_prompts(prompts)
{
    setObjectName(QStringLiteral("UsageChartForm"));
    setWindowTitle(tr("Usage"));

    m_span = Choice(this, "UsageSpan");
    // Each choice carries its enum value as item data, which Refresh turns back into the query.
    m_span->addItem(tr("31 days"), int(UsageSpan::Days));
    m_span->addItem(tr("12 months"), int(UsageSpan::Periods));
    m_metric = Choice(this, "UsageMetric");
    m_metric->addItem(tr("Time"), int(UsageMetric::Time));
    m_metric->addItem(tr("Cost"), int(UsageMetric::Cost));
    m_metric->addItem(tr("Volume"), int(UsageMetric::Volume));
    m_provider = Choice(this, "UsageProvider");
    m_export = new QPushButton(tr("E&xport..."), this);
    m_export->setObjectName(QStringLiteral("UsageExport"));
    m_export->setToolTip(tr("Save the chart as a PNG or SVG picture"));

    auto *controls = new QHBoxLayout;
    controls->setSpacing(6);
    controls->addWidget(Caption(tr("&Show:"), m_span, this));
    controls->addWidget(m_span);
    controls->addWidget(Caption(tr("&Measure:"), m_metric, this));
    controls->addWidget(m_metric);
    controls->addWidget(Caption(tr("&Provider:"), m_provider, this));
    controls->addWidget(m_provider, 1);
    controls->addWidget(m_export);

    m_view = new UsageChartView(this);
    m_view->setObjectName(QStringLiteral("UsageChart"));
    m_view->setToolTip(tr("Point at a bar to see its figures"));
    // While the pointer rests on a bar its figures stay; the hint is for the rest.
    m_view->viewport()->installEventFilter(this);
    // Tooltip events may reach either the view or its viewport, so both are filtered.
    m_view->installEventFilter(this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 6, 6, 6);
    layout->addLayout(controls);
    layout->addWidget(m_view, 1);

    // The chooser is held as a member; Export calls it, and an empty result means nothing is
    // written.
    m_choosePath = [this](QWidget *parent) {
        const QStringList filters{tr("PNG picture (*.png)"), tr("SVG drawing (*.svg)")};
        QString filter = filters.first();
        // The dialog returns the chosen filter through filter, which is PNG unless the user picks
        // SVG. A name without a png or svg ending then gets the filter's ending: chart with SVG
        // chosen becomes chart.svg, and chart.txt with PNG chosen becomes chart.txt.png.
        QString path = QFileDialog::getSaveFileName(parent, tr("Export the chart"), DefaultPath(),
                                                    filters.join(QStringLiteral(";;")), &filter);
        // A name without a known ending gets the one of the chosen filter.
        if (!path.isEmpty() && !ChartPictureKindOf(path))
            path += filters.indexOf(filter) == 1 ? QStringLiteral(".svg") : QStringLiteral(".png");
        return path;
    };

    // Any choice change rebuilds the chart; the constructor's own Refresh fills the provider list
    // for the first time.
    for (QComboBox *combo : {m_span, m_metric, m_provider})
        connect(combo, &QComboBox::currentIndexChanged, this, &UsageChartForm::Refresh);
    connect(m_export, &QPushButton::clicked, this, &UsageChartForm::Export);
    connect(m_view, &UsageChartView::BarHovered, this, &UsageChartForm::ShowDetails);
    Refresh();
}

void UsageChartForm::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing rebuilds, so a hidden form catches up with changes made in the meantime.
    Refresh();
}

void UsageChartForm::FillProviders()
{
    const QString current = m_provider->currentData().toString();
    // Signals are blocked so that clearing and refilling the list does not call Refresh from
    // inside Refresh.
    const QSignalBlocker quiet(m_provider);
    m_provider->clear();
    m_provider->addItem(tr("All providers"), QString());
    // Names follow the all-providers item at index 0. Below, findData gives -1 for a name no
    // longer listed, and qMax turns that into 0.
    for (const QString &name : UsageChartData::ProviderNames(m_work.Providers()))
        m_provider->addItem(name, name);
    // A provider that is gone leaves the chart at all providers.
    m_provider->setCurrentIndex(qMax(0, m_provider->findData(current)));
}

void UsageChartForm::Refresh()
{
    FillProviders();
    UsageChartQuery query;
    query.Span = UsageSpan(m_span->currentData().toInt());
    query.Metric = UsageMetric(m_metric->currentData().toInt());
    query.Provider = m_provider->currentData().toString();
    query.Today = m_work.GetClock().Today();
    // Looking at the chart never makes a usage database.
    m_hoveredRow = -1; // the bars are made anew
    m_data = UsageChartData::Build(m_work.Providers(), m_work.CallLog(), m_work.ExistingUsage(),
                                   m_work.Store(), query);
    // The generation and date of this build are kept for RefreshIfChanged.
    m_generation = m_work.UsageGeneration();
    m_today = query.Today;
    m_view->Show(m_data, m_data.Labels(m_work.Formats(), locale()),
                 m_data.AxisTitle(m_work.Formats()));
}

void UsageChartForm::RefreshIfChanged()
{
    // A new day alone also rebuilds, so date-bound spans move on even with no new usage.
    if (m_work.UsageGeneration() != m_generation || m_work.GetClock().Today() != m_today)
        Refresh();
}

QString UsageChartForm::DetailsOf(int row)
{
    return m_data.Details(row, m_work.Formats(), locale());
}

void UsageChartForm::ShowDetails(int row)
{
    m_hoveredRow = row;
    // A negative row means the pointer has left the bars, so the tooltip is hidden.
    if (row < 0) {
        QToolTip::hideText();
        return;
    }
    QToolTip::showText(QCursor::pos(), DetailsOf(row), m_view);
}

bool UsageChartForm::eventFilter(QObject *watched, QEvent *event)
{
    // While a bar is hovered, a tooltip event shows that bar's figures at the event's position and
    // is consumed, so the view's general hint never shows over a bar. Otherwise normal handling
    // shows the hint.
    if (event->type() == QEvent::ToolTip && m_hoveredRow >= 0 &&
        (watched == m_view || watched == m_view->viewport())) {
        QToolTip::showText(static_cast<QHelpEvent *>(event)->globalPos(), DetailsOf(m_hoveredRow),
                           m_view);
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

QString UsageChartForm::DefaultPath()
{
    // The suggested file is always a PNG in the home folder, named after the span shown.
    const QString name = m_data.Span() == UsageSpan::Days ? QStringLiteral("usage-days.png")
                                                          : QStringLiteral("usage-months.png");
    return QDir::home().filePath(name);
}

void UsageChartForm::Export()
{
    // With no chooser, or a cancelled dialog, nothing happens.
    const QString path = m_choosePath ? m_choosePath(this) : QString();
    if (path.isEmpty())
        return;
    // An unknown ending falls back to PNG.
    const ChartPictureKind kind = ChartPictureKindOf(path).value_or(ChartPictureKind::Png);
    const QString problem = WriteChartPicture(*m_view, path, kind, tr("Usage"));
    if (!problem.isEmpty()) {
        // Both notices show the path with the platform's separators.
        m_prompts.ShowNotice(Prompter::Warning, tr("The chart could not be saved as %1: %2")
                                                    .arg(QDir::toNativeSeparators(path), problem));
        return;
    }
    m_prompts.ShowNotice(Prompter::Information,
                         tr("The chart was saved as %1.").arg(QDir::toNativeSeparators(path)));
}
