#pragma once
// The imported-question list: one record of 37 value slots per question or fenced group, in document
// order, and the document (with its change count) the analysis read them from.
#include <QList>
#include <QString>
#include <QVariant>


namespace quor::split {

inline constexpr int SlotCount = 37;

// Slot numbers. 0 to 27 line up with the bank's question columns; 28 to 36 are bookkeeping.
inline constexpr int KuBianHao = 0;
inline constexpr int TiHao = 4;          // question number; first number of a group
inline constexpr int TiShu = 5;          // questions covered (mode 1); empty in mode 2
inline constexpr int TiMuWenBen = 7;     // first question paragraph
inline constexpr int DaAnWenBen = 8;     // answer text
inline constexpr int TiHaoAB = 10;       // "A", "B" or ""
inline constexpr int WenJianMing = 19;   // imported file name without folder and extension
inline constexpr int TiMuDuanQi = 28;    // first / last question paragraph (from 1)
inline constexpr int TiMuDuanZhi = 29;
inline constexpr int DaAnDuanQi = 30;    // first / last answer paragraph
inline constexpr int DaAnDuanZhi = 31;
// A big-question heading before the item: its paragraph up to the one before the item. It belongs to
// no item; a paper built from the list prints it.
inline constexpr int DaTiDuanQi = 32;
inline constexpr int DaTiDuanZhi = 33;
inline constexpr int JieShuTiHao = 34;   // last number of a group
inline constexpr int YiPeiDui = 34;      // answer records: 1 once paired
inline constexpr int TiHaoChang = 35;    // characters the number and separator take (leading blanks included)
inline constexpr int DaAnBiaoChang = 36; // characters the answer label or number takes
// Read from TiHaoChang / DaAnBiaoChang: no number found.
inline constexpr int NoNumber = 1000;

// Slots that were never written read as empty. Only written slots take memory: an analysis of a
// long paper makes tens of thousands of records, each writing about ten of its 37 slots.
class SplitItem {
public:
    // Writable slot (an unwritten one is added, empty).
    QVariant& operator[](int slot);
    const QVariant& operator[](int slot) const;
    bool isEmpty(int slot) const;
    // Empty reads 0, a text the number it begins with.
    double num(int slot) const;
    // Empty reads "", a number its shortest decimal form.
    QString text(int slot) const;

private:
    quint64 m_written = 0;     // bit s: slot s has an entry
    QList<QVariant> m_values;  // the entries, in slot order
};

} // namespace quor::split

// Records move by memcpy when a list grows (a QVariant does).
Q_DECLARE_TYPEINFO(quor::split::SplitItem, Q_RELOCATABLE_TYPE);

namespace quor::split {

// The number a text begins with (blanks skipped, optional sign, digits, one decimal part); 0 when none.
double leadingNumber(QStringView text);
// Shortest decimal form: 3, not 3.0; 2.5 stays 2.5.
QString numText(double value);

// Which document, in which state, paragraph numbers refer to. document 0 means none (or closed).
struct SourceStamp {
    quint64 document = 0;
    quint64 changeCount = 0;
    friend bool operator==(const SourceStamp&, const SourceStamp&) = default;
};

inline const QString SourceChangedText = QStringLiteral("导入文档在分析后已被修改或关闭，请重新分析！");

// TiMuFX with records 1 to TiMuFXCount().
class TiMuFX {
public:
    int TiMuFXCount() const { return int(m_items.size()); }
    bool isEmpty() const { return m_items.isEmpty(); }
    // Record i, counted from 1.
    SplitItem& item(int i) { return m_items[i - 1]; }
    const SplitItem& item(int i) const { return m_items[i - 1]; }
    QList<SplitItem>& items() { return m_items; }
    const QList<SplitItem>& items() const { return m_items; }

    // The records of an analysis and the document state it ended on.
    void assign(QList<SplitItem> items, const SourceStamp& source);
    // Empty list, no source.
    void clear();
    const SourceStamp& source() const { return m_source; }
    // Empty while paragraph numbers still name the analysed paragraphs; else the refusal text.
    // now: the import document as it is (document 0 when it is closed or no longer answers).
    QString sourceCheck(const SourceStamp& now) const;

private:
    QList<SplitItem> m_items;
    SourceStamp m_source;
};

} // namespace quor::split
