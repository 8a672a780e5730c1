#pragma once

#include "UserSecrets.h"

#include <QByteArrayView>
#include <QString>

#include <array>

// The published MD5 starting words (RFC 1321); the program itself never uses them.
inline constexpr ChainWords kMd5InitialWords = {0x67452301u, 0xEFCDAB89u, 0x98BADCFEu, 0x10325476u};

// MD5 of bytes exactly as RFC 1321 computes it, except that A, B, C, D start from init.
std::array<quint8, 16> Md5Digest(QByteArrayView bytes, const ChainWords& init);

// 32 lowercase hex digits of the digest of the password's code page 936 bytes.
QString PasswordDigest(const QString& password, const ChainWords& init);
// The same with the installation's words (UserSecrets::load()).
QString PasswordDigest(const QString& password);
