/*
 * Scrambles passwords for the settings tables and back. A password becomes cp1250 bytes, is run
 * through the running-key scrambler and is stored as a byte-list string; unscrambling undoes those
 * steps in reverse order. The three keys come from Pixlane.ini, each falling back to its built-in
 * default.
 */
#include "Crypt32.h"

#include "Text1250.h"
#include "Utils.h"

#include <QSettings>

namespace {

template <bool Scrambling>
QByteArray run(const QByteArray &in, uint32_t key, uint32_t mult, uint32_t add)
{
    QByteArray out(in.size(), Qt::Uninitialized);
    for (qsizetype i = 0; i < in.size(); ++i) {
        const uint8_t b = uint8_t(in[i]);
        // Only bits 8 to 15 of the running key mask each byte; with the default start key 47143
        // (0xB827) the first mask is 0xB8, so 0x41 becomes 0xF9.
        const uint8_t c = b ^ uint8_t((key >> 8) & 0xFF);
        out[i] = char(c);
        // The scrambled byte drives the key in both directions, so Decrypt inverts Encrypt.
        const uint8_t feed = Scrambling ? c : b;
        // The uint32_t arithmetic wraps modulo 2^32.
        key = (uint32_t(feed) + key) * mult + add;
    }
    return out;
}

} // namespace

QByteArray Encrypt(const QByteArray &text, uint32_t k, uint32_t m, uint32_t a) { return run<true>(text, k, m, a); }
QByteArray Decrypt(const QByteArray &text, uint32_t k, uint32_t m, uint32_t a) { return run<false>(text, k, m, a); }

ScramblerKeys ScramblerKeys::load(const QString &homeFolder)
{
    ScramblerKeys keys;
    QSettings ini(homeFolder + QStringLiteral("Pixlane.ini"), QSettings::IniFormat);
    ini.beginGroup(QStringLiteral("Scrambler"));
    auto read = [&](const char *name, uint32_t &value) {
        bool ok = false;
        const uint v = ini.value(QLatin1String(name)).toString().toUInt(&ok);
        // A missing or non-numeric value, or one of 65536 or more, leaves the default.
        if (ok && v < 65536)
            value = v;
    };
    read("StartKey", keys.startKey);
    read("Multiplier", keys.multiplier);
    read("Addend", keys.addend);
    return keys;
}

QString ScramblePassword(const QString &password, const ScramblerKeys &k)
{
    return StrToByteList(Encrypt(Text1250::encode(password), k.startKey, k.multiplier, k.addend));
}

QString UnscramblePassword(const QString &stored, const ScramblerKeys &k)
{
    return Text1250::decode(Decrypt(ByteListToStr(stored), k.startKey, k.multiplier, k.addend));
}
