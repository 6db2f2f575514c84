#pragma once

#include "base/platform/helpviewer.h"

#include <QStringList>

// A help viewer that only records the topics it was asked to show.
class RecordingHelpViewer final : public HelpViewer
{
public:
    void ShowHelpTopic(const QString &topic) override { m_topics.append(topic); }
    void CloseHelp() override { ++m_closes; }
    const QStringList &Topics() const { return m_topics; }
    int Closes() const { return m_closes; }

private:
    QStringList m_topics;
    int m_closes = 0;
};
