#pragma once
// The second view of a document's SETBin image: twenty scrambled strings (301 signed 16-bit numbers
// each: a length, then per character its GBK code plus kPwdAddend plus its position). Nothing of
// this system writes it; a document that carries a user-list request in it is not played.
#include <QByteArray>
#include <QString>
#include <QStringList>

namespace quor::qvty {

constexpr int kPwdAddend = 1024;
constexpr int kStringBlockSize = 12040;
constexpr int kStringCount = 20;
constexpr int kDecodedStrings = 15;

// Strings 0 to 14 of image (zero-padded when shorter). A length outside 0 to 300 or a code that is
// no GBK character makes that string empty.
QStringList decodeStringBlock(const QByteArray& image);

// A block holding the given strings (tests and tools; at most 20, each at most 300 characters).
QByteArray encodeStringBlock(const QStringList& strings);

// False when the strings ask for a user list: string 10 starts with "使用用户名单", or string 11
// or 12 is not empty.
bool playAllowed(const QStringList& strings);

} // namespace quor::qvty
