/*
 * Checks an update package against a detached libsodium signature. publicKey picks the key for a
 * home folder: the Pixlane.ini entry, or the built-in key when that entry is blank. verify reads
 * "<package>.sig" and the package, and throws PixlaneError with refusalText on any failure, so a
 * caller goes on only when verify returns.
 */
#include "PackageSignature.h"

#include "PixlaneError.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSettings>

#include <sodium.h>

namespace PackageSignature {

QByteArray builtInKey()
{
    // The laboratory's signing key; its private half is never part of the sources.
    return QByteArray::fromBase64("OHm7QII2SYi7xA7/QQXNFGyMKg5fHV6mRX4CdO9LSNM=");
}

QByteArray publicKey(const QString &homeFolder)
{
    const QSettings ini(QDir(homeFolder).filePath(QStringLiteral("Pixlane.ini")), QSettings::IniFormat);
    const QString text = ini.value(QStringLiteral("Update/PublicKey")).toString().trimmed();
    // An absent or blank entry means the built-in key; only a present but bad entry throws.
    if (text.isEmpty())
        return builtInKey();
    // AbortOnBase64DecodingErrors makes stray characters fail instead of being skipped; a 31- or
    // 33-byte result fails the size check as well.
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != crypto_sign_PUBLICKEYBYTES)
        throw PixlaneError(QCoreApplication::translate(
            "PackageSignature", "Veřejný klíč pro aktualizace v souboru Pixlane.ini ([Update] PublicKey) "
                                "není platný; aktualizaci klienta nelze ověřit."));
    return decoded.decoded;
}

QString signatureFile(const QString &packageFile) { return packageFile + QStringLiteral(".sig"); }

QString refusalText()
{
    return QCoreApplication::translate(
        "PackageSignature",
        "Balíček s novou verzí klienta nemá platný podpis laboratoře, proto nebyl použit. "
        "Zkuste aktualizaci později znovu, případně kontaktujte laboratoř.");
}

void verify(const QString &packageFile, const QByteArray &publicKey)
{
    // sodium_init may be called again and again and is negative only on failure; a key shorter
    // than the library reads would be read past its end, so the length is checked first.
    if (sodium_init() < 0 || publicKey.size() != crypto_sign_PUBLICKEYBYTES)
        throw PixlaneError(refusalText());
    QFile sigFile(signatureFile(packageFile));
    if (!sigFile.open(QIODevice::ReadOnly))
        throw PixlaneError(refusalText());
    // Reading one byte more than a signature tells an oversized file apart: 65 bytes read fail
    // exactly as 63 do.
    const QByteArray signature = sigFile.read(crypto_sign_BYTES + 1);
    if (signature.size() != crypto_sign_BYTES)
        throw PixlaneError(refusalText());
    QFile package(packageFile);
    if (!package.open(QIODevice::ReadOnly))
        throw PixlaneError(refusalText());
    // The whole file in one piece: mapped rather than copied.
    const qint64 size = package.size();
    QByteArray copy;
    // A zero-length file gets no mapping; when mapping a non-empty file fails, the bytes go into
    // copy, which must live until the check below.
    const uchar *data = size > 0 ? package.map(0, size) : nullptr;
    if (size > 0 && !data) {
        copy = package.readAll();
        if (copy.size() != size)
            throw PixlaneError(refusalText());
        data = reinterpret_cast<const uchar *>(copy.constData());
    }
    // An empty package is still checked, with a valid pointer and length 0.
    static const uchar empty = 0;
    const int rc = crypto_sign_verify_detached(reinterpret_cast<const uchar *>(signature.constData()),
                                               data ? data : &empty, quint64(size),
                                               reinterpret_cast<const uchar *>(publicKey.constData()));
    if (rc != 0)
        throw PixlaneError(refusalText());
}

} // namespace PackageSignature
