#pragma once
// The header record of a resource package (".udb"): 1,459 bytes in sjbbz.info, packed, integers
// little-endian, texts in GBK. Every window that reads or writes a header keeps a record of its own:
// a header read by the import window never leaks into an export, and the reverse.
#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <array>

namespace quor::exchange {

struct UDBinfo {
    static constexpr int Size = 1459;
    static constexpr int PwdSize = 129;  // elements 0 to 128 of PwdA and PwdB
    static constexpr int KMCodeSize = 4;
    static constexpr int WeiYiBZSize = 50;
    // Text field widths in bytes (the text, a NUL, spaces up to the width).
    static constexpr int TMXXSize = 500, SJXXSize = 500, ZZRSize = 20, FBTimeSize = 100;

    qint16 KMID = 0;     // subject id of the exporting bank
    QByteArray KMCode;   // 4 letters, no NUL
    QString TMXX;        // description of the questions
    qint32 TMS = 0;      // question count as the export window showed it
    QString SJXX;        // description of the papers
    qint32 SJS = 0;      // paper count as shown
    QString ZZR;         // author
    QString FBTime;      // release time
    // PwdA[0]: 0 without a password, 1 with one; then the password hash text, zero-padded.
    std::array<quint8, PwdSize> PwdA{};
    // Random bytes, except the check positions, which repeat PwdA[0].
    std::array<quint8, PwdSize> PwdB{};
    QByteArray WeiYiBZ;  // 50 bytes: KMCode, export date yyyyMMdd, a GUID text in braces

    // bytes must be exactly Size long; throws quor::Error otherwise. A text field reads up to its
    // first NUL; one without a NUL reads as empty.
    static UDBinfo fromBytes(const QByteArray& bytes);
    // The Size-byte image. Texts longer than their width - 1 bytes are cut at a character boundary,
    // so that each keeps its NUL; KMCode and WeiYiBZ are cut or space-padded to their widths.
    QByteArray toBytes() const;
};

// The text field image: GBK bytes of text cut at a character boundary to at most width - 1 bytes,
// one NUL, spaces up to width.
QByteArray fitText(const QString& text, int width);

// The first four characters of a subject's letter code, upper case ("GZWL" from "GZWLJ"),
// space-padded when shorter.
QByteArray kmCodeOf(const QString& code);

// The Chinese name and letter code of subject id (GetKMIDorPY); both empty where the id names none.
struct SubjectTexts {
    QString name;
    QString code;
};
SubjectTexts subjectTextsOf(int id);

// KMCode + date as yyyyMMdd + a new GUID text: always 50 characters.
QByteArray newWeiYiBZ(const QByteArray& kmCode);

// --- Package password ---

// Elements of PwdB that repeat PwdA[0].
inline constexpr std::array<int, 3> kPwdCheckPositions{7, 64, 121};
// The longest password in characters.
inline constexpr int kMaxPwdChars = 128;
// Shown followed directly by the number of characters typed.
inline const QString kPwdTooLong = QStringLiteral("密码位数超过128位！");

// Fills PwdA and PwdB for password (empty: none, PwdA all zero). A password of more than
// kMaxPwdChars characters throws quor::Error(kPwdTooLong + count) and changes nothing.
void setPassword(UDBinfo& info, const QString& password);
// The header asks for a password (PwdA[0] is not 0).
bool hasPassword(const UDBinfo& info);
// True when typed opens the package: always for a package without a password.
bool checkPassword(const UDBinfo& info, const QString& typed);
// The check positions of PwdB repeat PwdA[0], and PwdA[0] is 0 or 1.
bool headerIntact(const UDBinfo& info);

} // namespace quor::exchange
