#include "gui/platform/qtsoundplayer.h"

#include <QFileInfo>
#include <QSoundEffect>
#include <QTimer>
#include <QUrl>

QtSoundPlayer::QtSoundPlayer(QObject *parent) : QObject(parent) {}

void QtSoundPlayer::Play(const QString &path)
{
    const QFileInfo file(path);
    if (path.isEmpty() || !file.isFile() || !file.isReadable())
        return;

    auto *effect = new QSoundEffect(this);
    connect(effect, &QSoundEffect::statusChanged, effect, [effect] {
        if (effect->status() == QSoundEffect::Error)
            effect->deleteLater();
    });
    connect(effect, &QSoundEffect::playingChanged, effect, [effect] {
        if (!effect->isPlaying())
            effect->deleteLater();
    });
    // Should neither signal ever come (a stuck audio back end), the effect
    // still goes away in the end.
    QTimer::singleShot(std::chrono::minutes(10), effect, &QObject::deleteLater);
    effect->setSource(QUrl::fromLocalFile(file.absoluteFilePath()));
    // Playing starts as soon as the file has loaded.
    effect->play();
}
