#pragma once

#include <QChartView>
#include <QStringList>

class QBarCategoryAxis;
class QStackedBarSeries;
class QValueAxis;
class UsageChartData;

// Draws the bars of a usage chart: one stacked bar per row, its parts in
// the order of the data, the value axis titled with the unit. Says which
// bar the pointer is over.
class UsageChartView : public QChartView
{
    Q_OBJECT

public:
    explicit UsageChartView(QWidget *parent = nullptr);

    void Show(const UsageChartData &data, const QStringList &labels, const QString &axisTitle);
    QStackedBarSeries *Series() const { return m_series; }

Q_SIGNALS:
    // The row of the bar under the pointer; -1 when it left the bar.
    void BarHovered(int row);

private:
    QStackedBarSeries *m_series;
    QBarCategoryAxis *m_categories;
    QValueAxis *m_values;
};
