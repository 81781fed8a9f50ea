#pragma once

#include <QByteArray>
#include <QString>
#include <cstdint>

// Byte-wise stream scrambler with a running key. It only keeps passwords out of
// plain sight in the settings tables; it is not encryption.
QByteArray Encrypt(const QByteArray &text, uint32_t startKey, uint32_t multiplier, uint32_t addend);
QByteArray Decrypt(const QByteArray &text, uint32_t startKey, uint32_t multiplier, uint32_t addend);

// The three constants must equal the service's, which scrambles the passwords it
// ships in Master.mdb. They live in the [Scrambler] group of "Pixlane.ini" in the
// home folder (StartKey, Multiplier, Addend) with these built-in defaults.
struct ScramblerKeys {
    uint32_t startKey = 47143;
    uint32_t multiplier = 52845;
    uint32_t addend = 22719;

    static ScramblerKeys load(const QString &homeFolder);
};

// The stored form of a password: StrToByteList(Encrypt(cp1250(password))).
QString ScramblePassword(const QString &password, const ScramblerKeys &keys);
// Reverse of ScramblePassword. Throws PixlaneError on a damaged byte list.
QString UnscramblePassword(const QString &stored, const ScramblerKeys &keys);
