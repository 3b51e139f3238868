#pragma once
// The suite's one way to keep a password: a salted, slow hash (Argon2id through libsodium), never
// the password itself. Projection documents and resource packages store the hash text.
#include <QByteArray>
#include <QString>

namespace quor::password {

// The longest hash text hash() returns (libsodium's crypto_pwhash_STRBYTES less its NUL).
constexpr int kMaxHashBytes = 127;

// The hash text of the password's UTF-8, with a fresh salt: two calls give different texts.
// Throws quor::Error when the library cannot be started or runs out of memory.
QByteArray hash(const QString& password);

// True when typed is the password stored as storedHash (exact: case, blanks and every character
// count). An empty or malformed hash matches nothing, and so does one with another algorithm or other
// cost settings than hash() uses: it is refused at once, never computed.
bool verify(const QByteArray& storedHash, const QString& typed);

} // namespace quor::password
