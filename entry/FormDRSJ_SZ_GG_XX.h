#pragma once
// "设置录入题目的公共信息": eight rows of (question field, value) that "确定" writes into every record
// of the imported-question list. The rows persist in SysDir + "ggxx.cfg", a 2072-byte record:
//   0     8 x int16   item of each row (the question field's position, -1 for none)
//   16    8 x 255     value bytes (GB18030, blank-padded, cut at a character boundary)
//   2056  8 x int16   value length in characters (UTF-16 units)
// little-endian, no header.
#include "core/bank/OpenBank.h"
#include "entry/split/SplitItem.h"

#include <QDialog>
#include <QString>
#include <QStringList>

#include <array>
#include <optional>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace quor::db {
class Database;
}

namespace quor::entry {

inline constexpr int GgxxRowCount = 8;
inline constexpr int GgxxValueBytes = 255;
inline constexpr int GgxxFileSize = 2072;
// Items offered: the question fields at positions 0 to 26.
inline constexpr int GgxxItemCount = 27;

struct GgxxRow {
    int XiangMu = -1; // field position, -1 for no item
    QString NeiRong;  // the value
    friend bool operator==(const GgxxRow&, const GgxxRow&) = default;
};
using GGXXType = std::array<GgxxRow, GgxxRowCount>;

// 教材版本, 章, 节, 知识点, 考试类型, 题型, the field at 21 and 难度, all values empty.
GGXXType ggxxDefaults();
// The file's bytes; each value cut after at most 255 bytes at a character boundary.
QByteArray ggxxBytes(const GGXXType& rows);
// The rows of a record; nullopt when there are fewer than 2072 bytes. Items outside 0 to 26 read as -1.
std::optional<GGXXType> ggxxFromBytes(const QByteArray& bytes);
// The rows kept in the file, or the defaults when it is missing or short.
GGXXType readGgxx(const QString& path);
// Replaces the file with the rows, synced. Throws quor::Error.
void writeGgxx(const QString& path, const GGXXType& rows);
QString ggxxPath();

// True for the ten field positions whose values come from the bank.
bool hasValueList(int position);
// The values the bank knows for that position (empty list for the others). itemName names the lookup
// table of 题型, 难度 and the like. Throws db::DbError on a failing query or a null value.
QStringList ggxxValueList(db::Database& db, int position, const QString& itemName);

// Writes each accepted row's value into its item's slot of every record, in row order (a later row with
// the same item wins). Rows without an item are left out.
void applyGgxx(split::TiMuFX& list, const GGXXType& rows, const std::array<bool, GgxxRowCount>& accepted);

class FormDRSJ_SZ_GG_XX : public QDialog {
    Q_OBJECT
public:
    // Form_Load: the item lists from the bank's field names, then the rows of ggxx.cfg.
    explicit FormDRSJ_SZ_GG_XX(OpenBank& bank, QWidget* parent = nullptr);

    // True when row index's value is acceptable: in its list, for an item that has one.
    bool IsNR_OK(int index) const;
    // The rows as the boxes show them.
    GGXXType rows() const;

    std::array<QComboBox*, GgxxRowCount> Combo1{};
    std::array<QComboBox*, GgxxRowCount> Combo2{};
    QPushButton* Command1; // 确定
    QPushButton* Command2; // 退出
    QGroupBox* Frame1;
    QLabel* Label1;

public Q_SLOTS:
    void Command1_Click();
    void Command2_Click();

protected:
    void done(int r) override;

private:
    void Combo1_Click(int index);
    static bool IsList(const QComboBox* box);
    // Form_QueryUnload: saves the rows, once.
    void Form_QueryUnload();

    OpenBank& m_bank;
    QString m_path;
    bool m_saved = false;
};

} // namespace quor::entry
