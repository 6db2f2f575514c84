#pragma once

#include "base/calllog/usagechartdata.h"

#include <QDate>
#include <QWidget>

#include <functional>

class Prompter;
class QComboBox;
class QPushButton;
class UsageChartView;
class Workspace;

// The "Usage" tool: time, cost or volume as bars per day for the last 31
// days or per billing period for the last 12, of one provider or of all;
// pointing at a bar shows its figures, and the chart can be exported as a
// PNG or SVG picture.
class UsageChartForm : public QWidget
{
    Q_OBJECT

public:
    // Asks where to export the chart; an empty path cancels.
    using PathChooser = std::function<QString(QWidget *parent)>;

    UsageChartForm(Workspace &work, Prompter &prompts, QWidget *parent = nullptr);

    void SetPathChooser(PathChooser chooser) { m_choosePath = std::move(chooser); }
    const UsageChartData &Data() const { return m_data; }

public Q_SLOTS:
    // Reads the call log and the usage database again.
    void Refresh();
    // Refreshes when the usage database was written or the day changed
    // since the last refresh.
    void RefreshIfChanged();
    void Export();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void FillProviders();
    void ShowDetails(int row);
    QString DetailsOf(int row);
    QString DefaultPath();

    Workspace &m_work;
    Prompter &m_prompts;
    PathChooser m_choosePath;
    QComboBox *m_span;
    QComboBox *m_metric;
    QComboBox *m_provider;
    QPushButton *m_export;
    UsageChartView *m_view;
    UsageChartData m_data;
    quint64 m_generation = 0;
    QDate m_today;
    int m_hoveredRow = -1; // the bar under the pointer
};
