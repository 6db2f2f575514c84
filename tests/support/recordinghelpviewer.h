#pragma once

#include "base/platform/helpviewer.h"

#include <QStringList>

// A help viewer that only records the topics it was asked to show.
class RecordingHelpViewer final : public HelpViewer
{
public:
    void ShowHelpTopic(const QString &topic) override { m_topics.append(topic); }
    const QStringList &Topics() const { return m_topics; }

private:
    QStringList m_topics;
};
