/*
 * Scrambles and unscrambles bytes with a running XOR whose 16-bit state moves on from each
 * scrambled byte, so both directions feed Next the same byte and stay in step.
 */
#include "base/core/scrambler.h"

namespace {
constexpr quint32 Multiplier = 52845;
constexpr quint32 Addend = 22719;

inline quint16 Next(quint16 k, quint8 scrambled)
{
    return quint16((quint32(k) + scrambled) * Multiplier + Addend);
}
} // namespace

void ScrambleBytes(quint8 *bytes, qsizetype length, quint16 key)
{
    quint16 k = key;
    for (qsizetype i = 0; i < length; ++i) {
        bytes[i] = quint8(bytes[i] ^ (k >> 8));
        // bytes[i] now holds the scrambled byte, the same one UnscrambleBytes feeds to Next.
        k = Next(k, bytes[i]);
    }
}

void UnscrambleBytes(quint8 *bytes, qsizetype length, quint16 key)
{
    quint16 k = key;
    for (qsizetype i = 0; i < length; ++i) {
        // Kept before the overwrite, because the state must move on from the scrambled byte, not
        // the recovered one.
        const quint8 scrambled = bytes[i];
        bytes[i] = quint8(scrambled ^ (k >> 8));
        k = Next(k, scrambled);
    }
}

QByteArray ScrambleText(const QByteArray &text, quint16 key)
{
    QByteArray out = text;
    ScrambleBytes(reinterpret_cast<quint8 *>(out.data()), out.size(), key);
    return out;
}

QByteArray UnscrambleText(const QByteArray &text, quint16 key)
{
    QByteArray out = text;
    UnscrambleBytes(reinterpret_cast<quint8 *>(out.data()), out.size(), key);
    return out;
}
