/*
 * Checks the user-file scrambler and the password rules that apply to ruser::Password.
 * ScrambleText and UnscrambleText are tested as same-length inverses under any 16-bit key. The
 * tests use fixed rows, random input with a fixed seed and one output worked by hand. SetPassword,
 * VerifyPassword, IsPasswordDigest, NeedsPasswordUpgrade and IsDamagedPassword are tested on four
 * kinds of stored text: fresh salted digests, the empty password, legacy plain text and malformed
 * digest strings.
 */
#include "base/core/records.h"
#include "base/core/scrambler.h"
#include "base/core/shortstring.h"
#include "base/core/userpasswords.h"

#include <QRandomGenerator>
#include <QTest>

// The user-file scrambler and the password rules of the user records.
class TestScrambler : public QObject
{
    Q_OBJECT

private slots:
    void emptyStaysEmpty();
    void unscrambleUndoesScramble_data();
    void unscrambleUndoesScramble();
    void unscrambleUndoesScrambleForRandomInput();
    void keyChangesTheBytes();
    void knownScrambledBytes();

    void passwordDigest_data();
    void passwordDigest();
    void emptyPassword();
    void legacyPlainPassword();
    void malformedDigestsAreNotDigests_data();
    void malformedDigestsAreNotDigests();
};

void TestScrambler::emptyStaysEmpty()
{
    QCOMPARE(ScrambleText({}, DefaultUserFileKey), QByteArray());
    QCOMPARE(UnscrambleText({}, 0xFFFF), QByteArray());
}

void TestScrambler::unscrambleUndoesScramble_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("key");
    QTest::newRow("name, default key") << QByteArray("Administrator") << int(DefaultUserFileKey);
    QTest::newRow("key 0") << QByteArray("a") << 0;
    QTest::newRow("key 65535") << QByteArray("password") << 65535;
    QTest::newRow("utf-8") << QStringLiteral("Zoë Ångström").toUtf8() << 777;
    QTest::newRow("all byte values") << [] {
        QByteArray all(256, '\0');
        for (int i = 0; i < 256; ++i)
            all[i] = char(i);
        return all;
    }() << 4242;
    QTest::newRow("80 zero bytes") << QByteArray(80, '\0') << 1;
}

void TestScrambler::unscrambleUndoesScramble()
{
    QFETCH(QByteArray, text);
    QFETCH(int, key);
    const QByteArray scrambled = ScrambleText(text, quint16(key));
    QCOMPARE(scrambled.size(), text.size());
    // A one-byte text can come back unchanged: with key 0 the first byte is XORed with the key's
    // high byte 0x00, so "a" stays "a".
    if (text.size() > 1)
        QVERIFY(scrambled != text);
    QCOMPARE(UnscrambleText(scrambled, quint16(key)), text);
}

void TestScrambler::unscrambleUndoesScrambleForRandomInput()
{
    // A fixed seed makes a failing round repeat; lengths run from 0 to 80 and keys range over all
    // 65536 values.
    QRandomGenerator gen(20260302);
    for (int round = 0; round < 500; ++round) {
        const quint16 key = quint16(gen.bounded(65536));
        QByteArray text(gen.bounded(0, 81), Qt::Uninitialized);
        for (char &c : text)
            c = char(gen.bounded(256));
        QCOMPARE(UnscrambleText(ScrambleText(text, key), key), text);
        // And the other way round: every byte string is some scrambled text.
        QCOMPARE(ScrambleText(UnscrambleText(text, key), key), text);
    }
}

void TestScrambler::keyChangesTheBytes()
{
    const QByteArray text("Administrator");
    // These two keys differ only in the low byte, so the first scrambled byte is the same and the
    // difference must come through the running value. 0x0100 and 0x0200 differ in the high byte
    // and so already in the first byte.
    QVERIFY(ScrambleText(text, DefaultUserFileKey) != ScrambleText(text, DefaultUserFileKey + 1));
    QVERIFY(ScrambleText(text, 0x0100) != ScrambleText(text, 0x0200));
    // The wrong key does not give the text back.
    QVERIFY(UnscrambleText(ScrambleText(text, 100), 101) != text);
}

void TestScrambler::knownScrambledBytes()
{
    // Worked by hand from the running value: key 0x1234 gives high byte 0x12
    // for the first byte; then K = ((0x1234 + s) * 52845 + 22719) mod 65536.
    const quint16 key = 0x1234;
    const quint8 first = quint8('A' ^ 0x12);
    // The quint16 cast keeps the low 16 bits, which is the mod 65536 step; the running value takes
    // the scrambled byte, not the plain one.
    const quint16 k1 = quint16((0x1234u + first) * 52845u + 22719u);
    const quint8 second = quint8('B' ^ (k1 >> 8));
    QCOMPARE(ScrambleText("AB", key), QByteArray().append(char(first)).append(char(second)));
}

void TestScrambler::passwordDigest_data()
{
    QTest::addColumn<QString>("password");
    QTest::newRow("simple") << QStringLiteral("letmein");
    QTest::newRow("60 characters") << QString(60, u'p');
    QTest::newRow("non-ascii") << QStringLiteral("pässwörd€");
}

void TestScrambler::passwordDigest()
{
    QFETCH(QString, password);
    ruser user;
    SetPassword(user, password);
    QVERIFY(IsPasswordDigest(user.Password));
    // The stored text must be a digest and must not contain the typed password anywhere.
    QVERIFY(!user.Password.contains(password));
    // Fitting to the record's text capacity changes nothing, so the digest survives a record's
    // text field; even the 60-character row must give a digest that fits.
    QCOMPARE(FitShortString(user.Password, ruser::TextCapacity), user.Password);

    QVERIFY(VerifyPassword(user, password));
    // A change of case, an extra or missing last character, and the empty string must each fail.
    QVERIFY(!VerifyPassword(user, password.toUpper()));
    QVERIFY(!VerifyPassword(user, password + u'x'));
    QVERIFY(!VerifyPassword(user, password.chopped(1)));
    QVERIFY(!VerifyPassword(user, QString()));

    // A fresh salt each time: the same password never gives the same text.
    ruser again;
    SetPassword(again, password);
    QVERIFY(again.Password != user.Password);
    QVERIFY(VerifyPassword(again, password));

    // The stored text survives the record's bytes.
    std::array<quint8, ruser::Size> bytes{};
    user.ToBytes(bytes.data());
    QVERIFY(VerifyPassword(ruser::FromBytes(bytes.data()), password));
}

void TestScrambler::emptyPassword()
{
    ruser user;
    SetPassword(user, QStringLiteral("something"));
    SetPassword(user, QString());
    QCOMPARE(user.Password, QString());
    QVERIFY(!IsPasswordDigest(user.Password));
    // An empty stored password is neither a digest nor plain text to upgrade, and only the empty
    // string verifies against it.
    QVERIFY(!NeedsPasswordUpgrade(user));
    QVERIFY(VerifyPassword(user, QString()));
    QVERIFY(!VerifyPassword(user, QStringLiteral(" ")));
}

void TestScrambler::legacyPlainPassword()
{
    ruser user;
    user.Password = QStringLiteral("Secret");
    // Stored plain text is accepted only on an exact match and is flagged for upgrade to a digest.
    QVERIFY(NeedsPasswordUpgrade(user));
    QVERIFY(VerifyPassword(user, QStringLiteral("Secret")));
    QVERIFY(!VerifyPassword(user, QStringLiteral("secret")));
    QVERIFY(!VerifyPassword(user, QStringLiteral("Secret ")));
    QVERIFY(!VerifyPassword(user, QStringLiteral("Secre")));
}

void TestScrambler::malformedDigestsAreNotDigests_data()
{
    // The salt is 16 bytes and the hash 24 bytes, both in unpadded base64. The rows pin the
    // accepted form: the pbkdf2-sha256 scheme, iterations from 1 to 1000000, and every field
    // present and decodable.
    const QString salt = QString::fromLatin1(
        QByteArray(16, 's').toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
    const QString hash = QString::fromLatin1(
        QByteArray(24, 'h').toBase64(QByteArray::Base64Encoding | QByteArray::OmitTrailingEquals));
    QTest::addColumn<QString>("stored");
    QTest::addColumn<bool>("digest");
    QTest::newRow("well formed") << u"$pbkdf2-sha256$1000$"_qs + salt + u'$' + hash << true;
    QTest::newRow("other scheme") << u"$pbkdf2-sha1$1000$"_qs + salt + u'$' + hash << false;
    QTest::newRow("zero iterations") << u"$pbkdf2-sha256$0$"_qs + salt + u'$' + hash << false;
    QTest::newRow("a million rounds") << u"$pbkdf2-sha256$1000000$"_qs + salt + u'$' + hash << true;
    QTest::newRow("one round past a million")
        << u"$pbkdf2-sha256$1000001$"_qs + salt + u'$' + hash << false;
    QTest::newRow("ten million rounds")
        << u"$pbkdf2-sha256$10000000$"_qs + salt + u'$' + hash << false;
    QTest::newRow("absurd iterations")
        << u"$pbkdf2-sha256$2000000000$"_qs + salt + u'$' + hash << false;
    QTest::newRow("missing hash") << u"$pbkdf2-sha256$1000$"_qs + salt << false;
    QTest::newRow("bad base64") << u"$pbkdf2-sha256$1000$!!!!$"_qs + hash << false;
    QTest::newRow("plain text") << u"pbkdf2"_qs << false;
}

void TestScrambler::malformedDigestsAreNotDigests()
{
    QFETCH(QString, stored);
    QFETCH(bool, digest);
    QCOMPARE(IsPasswordDigest(stored), digest);
    ruser user;
    user.Password = stored;
    if (digest) {
        // A well-formed digest built from filler bytes must not accept an arbitrary password.
        QVERIFY(!VerifyPassword(user, QStringLiteral("anything")));
    } else if (stored.startsWith(u"$pbkdf2-sha256$")) {
        // A damaged record is neither a digest nor a plain password: typing
        // its own text does not sign in, and no log-in re-stores it.
        QVERIFY(IsDamagedPassword(stored));
        QVERIFY(!VerifyPassword(user, stored));
        QVERIFY(!NeedsPasswordUpgrade(user));
    }
}

QTEST_GUILESS_MAIN(TestScrambler)
#include "tst_scrambler.moc"
