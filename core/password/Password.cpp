#include "core/password/Password.h"

#include "platform/os/Error.h"

#include <sodium.h>

#include <algorithm>

namespace quor::password {

namespace {

constexpr unsigned long long kOpsLimit = crypto_pwhash_OPSLIMIT_INTERACTIVE;
constexpr size_t kMemLimit = crypto_pwhash_MEMLIMIT_INTERACTIVE;
// Salt and hash lengths in unpadded base64 (16 and 32 bytes).
constexpr int kSaltChars = 22;
constexpr int kDigestChars = 43;

void ensureStarted()
{
    if (sodium_init() < 0)
        throw Error(QStringLiteral("密码库无法初始化！"));
}

bool isBase64(const QByteArray& text)
{
    return std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '+' || c == '/';
    });
}

// True when storedHash has exactly the form hash() gives: the algorithm, its version and this
// program's cost settings. The costs come from the file, so any other would let a file make a
// check as slow and as large as it likes.
bool isOwnForm(const QByteArray& storedHash)
{
    static const QByteArray prefix = QByteArrayLiteral("$argon2id$v=19$m=") + QByteArray::number(quint64(kMemLimit / 1024))
        + ",t=" + QByteArray::number(kOpsLimit) + ",p=1$";
    if (!storedHash.startsWith(prefix) || storedHash.size() != prefix.size() + kSaltChars + 1 + kDigestChars)
        return false;
    const QByteArray rest = storedHash.mid(prefix.size());
    return rest.at(kSaltChars) == '$' && isBase64(rest.left(kSaltChars)) && isBase64(rest.mid(kSaltChars + 1));
}

} // namespace

QByteArray hash(const QString& password)
{
    static_assert(crypto_pwhash_STRBYTES - 1 == kMaxHashBytes);
    ensureStarted();
    const QByteArray utf8 = password.toUtf8();
    char out[crypto_pwhash_STRBYTES] = {};
    if (crypto_pwhash_str(out, utf8.constData(), static_cast<unsigned long long>(utf8.size()),
                          kOpsLimit, kMemLimit)
        != 0)
        throw Error(QStringLiteral("内存不足，无法保存密码！"));
    return QByteArray(out);
}

bool verify(const QByteArray& storedHash, const QString& typed)
{
    if (!isOwnForm(storedHash))
        return false;
    ensureStarted();
    const QByteArray hashText = storedHash; // NUL-terminated copy for the library
    const QByteArray utf8 = typed.toUtf8();
    return crypto_pwhash_str_verify(hashText.constData(), utf8.constData(),
                                    static_cast<unsigned long long>(utf8.size()))
        == 0;
}

} // namespace quor::password
