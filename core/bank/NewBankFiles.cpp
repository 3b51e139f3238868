#include "core/bank/NewBankFiles.h"

#include "core/bank/ContentStore.h"
#include "core/bank/MdlSYS.h"
#include "platform/os/Error.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace quor {

namespace {

// Long enough for the check block (16 bytes) and the shift byte (27); varied per file.
constexpr int kMinKeyLen = 30;
constexpr int kMaxKeyLen = 600;

// Key-block bytes and position shifts are never 0.
quint8 randomByte()
{
    return quint8(1 + RandomEngine()() % 255);
}

// A header and key block; the shift is stored XORed with key byte 27, as TestTk undoes it.
QByteArray storeFileHead(const char* tag, const std::array<quint8, 25>& idBlock, quint8 subjectId, quint8 shift)
{
    ContainerHeader h;
    std::copy_n(tag, 4, h.tag.begin());
    h.idBlock = idBlock;
    h.subjectId = subjectId;
    h.keyLen = qint16(kMinKeyLen + int(RandomEngine()() % (kMaxKeyLen - kMinKeyLen + 1)));
    QByteArray key(h.keyLen, '\0');
    for (char& c : key)
        c = char(randomByte());
    h.shift = quint8(shift ^ quint8(key.at(ContainerHeader::ShiftKeyByte - 1)));
    return h.toBytes() + key;
}

} // namespace

void CreateStoreFiles(const QString& dir, quint8 subjectId)
{
    struct File {
        QString name;
        const char* tag;
        quint8 shift;
    };
    // The data files' own shift bytes are never read; they are random like the rest.
    const QStringList names = FirstStoreFileNames();
    const File files[] = {{names[0], "CDX.", randomByte()},
                          {names[1], "BIN.", randomByte()},
                          {names[2], "CDX.", randomByte()},
                          {names[3], "BIN.", randomByte()}};
    for (const File& f : files) {
        if (QFileInfo::exists(dir + QLatin1Char('/') + f.name))
            throw Error(QStringLiteral("题库文件已存在：") + dir + QLatin1Char('/') + f.name);
    }
    std::array<quint8, 25> idBlock;
    for (quint8& b : idBlock)
        b = randomByte();
    // Each file is written whole under a temporary name beside its place, synced, then renamed into
    // place (never over a file), and the folder synced: after a crash a store file is either
    // there whole or not at all.
    const QString stamp = QStringLiteral(".new-%1").arg(QCoreApplication::applicationPid());
    auto temporary = [&](const File& f) { return dir + QStringLiteral("/.") + f.name + stamp; };
    QStringList placed;
    try {
        for (const File& f : files) {
            QFile file(temporary(f));
            OpenStoreFile(file, QIODevice::WriteOnly | QIODevice::Truncate);
            WriteAt(file, 0, storeFileHead(f.tag, idBlock, subjectId, f.shift));
            if (f.name == IndexFileName(StoreKind::Dat)) {
                file.close();
                setWJTCRC(file.fileName());
                OpenStoreFile(file, QIODevice::ReadWrite);
            }
            SyncFile(file);
            file.close();
            if (file.error() != QFileDevice::NoError)
                throw Error(QStringLiteral("文件写入失败：") + file.fileName());
        }
        for (const File& f : files) {
            const QString target = dir + QLatin1Char('/') + f.name;
            if (!QFile::rename(temporary(f), target)) // refuses a name that exists
                throw Error(QStringLiteral("文件写入失败：") + target);
            placed << target;
        }
        SyncDir(dir);
    } catch (...) {
        for (const File& f : files)
            QFile::remove(temporary(f));
        for (const QString& p : placed)
            QFile::remove(p);
        throw;
    }
}

} // namespace quor
