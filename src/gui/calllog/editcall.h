#pragma once

#include "base/calllog/calledit.h"
#include "gui/core/dynamess.h" // HelpTopicFunction

#include <QDialog>

#include <array>

class QDateEdit;
class QLineEdit;
class QSpinBox;

// The call-log entry editor: the provider (read only), the start and end
// times of day (corrected as they are typed), the two dates, the duration
// (|end - start| of the times of day, read only) and the cost.
class TEditCall : public QDialog
{
    Q_OBJECT

public:
    TEditCall(const QString &providerName, const CallEdit &values, QChar decimalSeparator,
              HelpTopicFunction help, QWidget *parent = nullptr);

    // The values as they stand; a cost that is no number keeps the entry's.
    CallEdit Values() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void TimeChanged(int field);
    void ShowDuration(qint64 seconds);

    CallEdit m_original;
    QChar m_decimalSeparator;
    HelpTopicFunction m_help;
    std::array<QSpinBox *, 6> m_time{};
    std::array<QLineEdit *, 3> m_duration{};
    QDateEdit *m_startDate = nullptr;
    QDateEdit *m_endDate = nullptr;
    QLineEdit *m_cost = nullptr;
    bool m_centred = false;
};
