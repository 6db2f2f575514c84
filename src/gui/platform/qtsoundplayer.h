#pragma once

#include "base/platform/soundplayer.h"

#include <QObject>

// Plays .wav files with QSoundEffect. Each call starts its own effect, so
// sounds may overlap; an effect frees itself when it has finished or failed.
// A missing file, an unreadable file or no audio device makes no sound and
// no message.
class QtSoundPlayer final : public QObject, public SoundPlayer
{
    Q_OBJECT
public:
    explicit QtSoundPlayer(QObject *parent = nullptr);

    void Play(const QString &path) override;
};
