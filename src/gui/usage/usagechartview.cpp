/*
 * Wraps one stacked bar series, a category axis along the bottom and a value axis on the left, all
 * built once in the constructor and refilled by each call to Show. Show rebuilds the bar sets from
 * the data's parts and relabels the axes, so the same chart object is reused on every refresh.
 * Pointing at a bar is passed on as BarHovered with that bar's row.
 */
#include "gui/usage/usagechartview.h"

#include "base/calllog/usagechartdata.h"

#include <QBarCategoryAxis>
#include <QBarSet>
#include <QChart>
#include <QLegend>
#include <QStackedBarSeries>
#include <QValueAxis>

// The chart takes ownership of the series and both axes once addSeries and addAxis have been
// called.
UsageChartView::UsageChartView(QWidget *parent)
    : QChartView(parent), m_series(new QStackedBarSeries), m_categories(new QBarCategoryAxis),
      m_values(new QValueAxis)
{
    auto *chart = new QChart;
    // The chart follows the desktop's light or dark colours.
    const bool dark = palette().color(QPalette::Window).lightness() < 128;
    chart->setTheme(dark ? QChart::ChartThemeDark : QChart::ChartThemeLight);
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->addSeries(m_series);

    QFont small = font();
    // The axis fonts are one point smaller than the widget's but never below 6 points; for
    // example, 9 pt becomes 8 pt and 6.5 pt becomes 6 pt.
    small.setPointSizeF(qMax(6.0, small.pointSizeF() - 1));
    m_categories->setLabelsFont(small);
    m_categories->setLabelsAngle(-90);
    // 31 labels stand upright, each whole; the axis takes the height they need.
    m_categories->setTruncateLabels(false);
    m_categories->setGridLineVisible(false);
    m_values->setLabelsFont(small);
    m_values->setTitleFont(small);
    // Value labels keep at most four significant digits, so 12345.6 is shown as 1.235e+04.
    m_values->setLabelFormat(QStringLiteral("%.4g"));
    chart->addAxis(m_categories, Qt::AlignBottom);
    chart->addAxis(m_values, Qt::AlignLeft);
    // The series is attached only after both axes are on the chart, so the bars are drawn against
    // these two axes.
    m_series->attachAxis(m_categories);
    m_series->attachAxis(m_values);
    chart->legend()->setAlignment(Qt::AlignTop);
    chart->legend()->setFont(small);
    setChart(chart);
    setRenderHint(QPainter::Antialiasing);
    setMinimumSize(320, 200);

    // Leaving a bar reports -1 rather than the index. The bar set is ignored because every stacked
    // part of a bar shares the same row.
    connect(m_series, &QStackedBarSeries::hovered, this,
            [this](bool over, int index, QBarSet *) { Q_EMIT BarHovered(over ? index : -1); });
}

void UsageChartView::Show(const UsageChartData &data, const QStringList &labels,
                          const QString &axisTitle)
{
    // clear() removes and deletes the previous bar sets before new ones are built.
    m_series->clear();
    // Each part becomes one bar set with one value per row, and the stacked sets add up to the
    // height of each bar.
    for (int part = 0; part < data.PartCount(); ++part) {
        auto *set = new QBarSet(data.PartName(part));
        set->append(data.Values(part));
        m_series->append(set);
    }
    m_categories->clear();
    m_categories->append(labels);
    m_values->setTitleText(axisTitle);
    // An empty chart still has a scale to show.
    m_values->setRange(0, data.Highest() > 0 ? data.Highest() : 1);
    // The range is rounded outward to tidy tick values, so the top of the scale can lie above
    // Highest.
    m_values->applyNiceNumbers();
    // A legend is shown only when there are at least two parts to tell apart.
    chart()->legend()->setVisible(data.PartCount() > 1);
}
