#include "core/password/Password.h"

#include "platform/os/Error.h"

#include <sodium.h>

namespace quor::password {

namespace {

void ensureStarted()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("密码库无法初始化！"));
}

} // namespace

QByteArray hash(const QString& password)
{
    static_assert(crypto_pwhash_STRBYTES - 1 == kMaxHashBytes);
    ensureStarted();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw Error(QStringLiteral("内存不足，无法保存密码！"));
    return QByteArray(out);
}

bool verify(const QByteArray& storedHash, const QString& typed)
{
    if (storedHash.isEmpty() || storedHash.size() > kMaxHashBytes)
        return false;
    ensureStarted();
    const QByteArray hashText = storedHash; // NUL-terminated copy for the library
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace quor::password
