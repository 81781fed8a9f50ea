#pragma once

#include <QByteArray>
#include <QString>

// The authenticity of a client package: an Ed25519 detached signature of the
// whole package file (raw 64 bytes in "<package>.sig") made with the
// laboratory's private key, checked against the public key built into the client
// and the updater. Only the local Pixlane.ini of the home folder may name
// another key ([Update] PublicKey = base64 of the raw 32 bytes), which is how
// tests and the demo laboratory sign their own packages.
namespace PackageSignature {

// The built-in key, base64 of the raw 32 bytes.
QByteArray builtInKey();
// The key in force for this home folder. Throws PixlaneError when Pixlane.ini
// names a key that is not 32 bytes of base64: a typo must not fall back silently.
QByteArray publicKey(const QString &homeFolder);

// "<package>.sig"
QString signatureFile(const QString &packageFile);

// Throws PixlaneError with refusalText() when the signature file is missing, is
// not 64 bytes, or does not match the package under the key; also when the
// package cannot be read.
void verify(const QString &packageFile, const QByteArray &publicKey);

QString refusalText();

} // namespace PackageSignature
