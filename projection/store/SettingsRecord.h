#pragma once
// The settings record of a projection document: one fixed 2,215-byte image in the SetBin row's SETBin
// column and, with the timing byte plus one, in the defaults file QVSET.cfg. Every field keeps its
// offset; the two 1,040-byte password areas hold a salted hash instead of the password:
//   area[0..7]    double 0 (no password) or -1 (a hash follows)
//   area[8..135]  the hash text, NUL-padded; the rest of the area zero
#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace quor::qvty {

constexpr int kRecordSize = 2215;
constexpr int kPwdAreaSize = 1040;
constexpr int kOffPwdOpen = 0;
constexpr int kOffPwdEdit = 1040;
constexpr int kOffFullScreen = 2080;
constexpr int kOffZoom = 2082;
constexpr int kOffTimingMode = 2084;
constexpr int kOffTimePerQuestion = 2085;
constexpr int kOffAutoNext = 2093;
constexpr int kOffTemplateName = 2095;
constexpr int kTemplateNameSize = 120;
// The longest password the settings dialog accepts, in characters.
constexpr int kMaxPasswordChars = 128;

// 0 不计时, 1 记录总时间, 2 每题正计时, 3 每题倒计时.
enum TimingMode : quint8 { NoTiming = 0, TotalTime = 1, CountUp = 2, CountDown = 3 };

struct SettingsRecord {
    // Hash texts (password::hash); empty when there is no password. An area this reader cannot
    // make sense of reads as a hash that matches nothing, so it never opens without a password.
    QByteArray openHash;
    QByteArray editHash;
    qint16 fullScreen = 0; // -1 full screen, 0 not
    qint16 zoom = 0;       // percent; 0 or less leaves the zoom alone
    quint8 timingMode = NoTiming;
    double timePerQuestion = 0; // minutes
    qint16 autoNext = 0;        // -1 ticked
    // The template's file name as stored: GBK, blank-padded; all zero when no name was ever set.
    QByteArray templateNameBytes = QByteArray(kTemplateNameSize, '\0');

    bool hasOpenPassword() const { return !openHash.isEmpty(); }
    bool hasEditPassword() const { return !editHash.isEmpty(); }

    // Hashes the password into the record; an empty text removes it. Throws quor::Error
    // "密码位数超过128位！" (record unchanged) for more than 128 characters.
    void setOpenPassword(const QString& password);
    void setEditPassword(const QString& password);

    // The template name without its padding; setTemplateName stores it as GBK, blank-padded and
    // cut at a character boundary to 120 bytes.
    QString templateName() const;
    void setTemplateName(const QString& name);

    // The 2,215-byte image. decode() of an image that is missing, empty or shorter reads as the
    // cleared record (no passwords, every field zero).
    QByteArray encode() const;
    static SettingsRecord decode(const QByteArray& image);

    // The defaults file image: the timing byte holds the choice plus one.
    QByteArray encodeDefaults() const;
    static SettingsRecord decodeDefaults(const QByteArray& image);

    bool operator==(const SettingsRecord&) const = default;
};

// True when typed opens a password stored as hash (password::verify).
bool checkPassword(const QByteArray& hash, const QString& typed);

// The record a new document gets from the one in memory: full screen on, and without an edit
// password its maker did not confirm in this run (editConfirmed false after a refused or skipped
// edit password).
SettingsRecord recordForNewDocument(const SettingsRecord& inMemory, bool editConfirmed);

// The defaults file: os::setDir() + "QVSET.cfg". read returns false (record untouched) when the file
// is missing; write replaces it whole (temporary name, synced, renamed) and throws quor::Error.
QString defaultsFilePath();
bool readDefaults(SettingsRecord& record, const QString& path = defaultsFilePath());
void writeDefaults(const SettingsRecord& record, const QString& path = defaultsFilePath());

} // namespace quor::qvty
