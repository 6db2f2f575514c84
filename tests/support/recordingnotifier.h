#pragma once

#include "base/platform/notifier.h"

#include <QList>
#include <QPair>
#include <QStringList>

// Keeps what it was asked to post: title and message, and their kinds, in
// order.
class RecordingNotifier final : public Notifier
{
public:
    QList<QPair<QString, QString>> Posted;
    QList<NoticeKind> Kinds;

    void Notify(NoticeKind kind, const QString &title, const QString &message) override
    {
        Posted.append({title, message});
        Kinds.append(kind);
    }

    QStringList Messages() const
    {
        QStringList messages;
        for (const auto &[title, message] : Posted)
            messages << message;
        return messages;
    }
};
