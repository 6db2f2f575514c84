#pragma once

#include <QString>

// Plays a .wav file asynchronously, without waiting for it to finish. A
// missing file or a missing sound device is silent.
class SoundPlayer
{
public:
    virtual ~SoundPlayer() = default;
    virtual void Play(const QString &path) = 0;
};
