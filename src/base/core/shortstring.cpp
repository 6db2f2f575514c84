/*
 * Reads and writes length-prefixed byte fields and converts between their bytes and text, clamping
 * every length to the field's capacity.
 */
#include "base/core/shortstring.h"

#include <QStringDecoder>

#include <cstring>

QByteArray ReadShortStringBytes(const quint8 *field, int capacity)
{
    // field must hold capacity + 1 bytes; a length byte of 200 in a field of capacity 30 reads 30
    // bytes.
    const int length = qMin(int(field[0]), capacity);
    return QByteArray(reinterpret_cast<const char *>(field + 1), length);
}

void WriteShortStringBytes(quint8 *field, int capacity, const QByteArray &bytes)
{
    const int length = qMin(int(bytes.size()), capacity);
    field[0] = quint8(length);
    if (length > 0)
        std::memcpy(field + 1, bytes.constData(), size_t(length));
}

QString DecodeText(const QByteArray &bytes)
{
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    // Stateless decoding flags any invalid sequence, and then the whole text is read as Latin-1,
    // which accepts every byte.
    if (utf8.hasError())
        return QString::fromLatin1(bytes);
    return text;
}

QByteArray EncodeText(const QString &text, int capacity)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= capacity)
        return bytes;
    // Step back over continuation bytes so no character is cut in half.
    int cut = capacity;
    // Example: "aé" is 61 C3 A9; with capacity 2, byte 2 is the continuation byte A9, so the cut
    // moves to 1 and only "a" is kept.
    while (cut > 0 && (quint8(bytes[cut]) & 0xC0) == 0x80)
        --cut;
    bytes.truncate(cut);
    return bytes;
}
