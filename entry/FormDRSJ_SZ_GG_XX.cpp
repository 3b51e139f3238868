/*
 * Lets the user choose up to eight question fields with a value for each, and writes the accepted
 * values into every record of the shared question list. The rows travel between the boxes and a
 * fixed-size file: the constructor reads them, and closing the dialog by whichever button writes
 * them back. Choosing a field refills the value box beside it from the bank, so a field must be
 * set before its value. A combo index, a field position and a slot in a record are the same number
 * throughout.
 */
#include "entry/FormDRSJ_SZ_GG_XX.h"

#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "entry/import/ImportAnalysis.h"
#include "platform/db/Database.h"
#include "platform/os/Error.h"
#include "platform/os/Gb18030.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QSaveFile>
#include <QVBoxLayout>
#include <QtEndian>

namespace quor::entry {

namespace {

const QString kForm = QStringLiteral("FormDRSJ_SZ_GG_XX");
// With 8 rows the values start at 16 and the lengths at 16 + 8 * 255 = 2056, and the assertion
// checks that 2056 + 16 makes 2072. Row 3, for example, has its item at 6, its value at 781 and
// its length at 2062.
constexpr int NeiRongOffset = 2 * GgxxRowCount;
constexpr int LenOffset = NeiRongOffset + GgxxRowCount * GgxxValueBytes;
static_assert(LenOffset + 2 * GgxxRowCount == GgxxFileSize);

// The signed type matters: the stored bytes FF FF read back as -1, no item. The caller makes sure
// that two bytes exist at offset.
qint16 int16At(const QByteArray& bytes, int offset) { return qFromLittleEndian<qint16>(bytes.constData() + offset); }

void putInt16(QByteArray& bytes, int offset, int value)
{
    qToLittleEndian<qint16>(qint16(value), bytes.data() + offset);
}

} // namespace

GGXXType ggxxDefaults()
{
    constexpr int items[GgxxRowCount] = {1, 2, 3, 9, 14, 6, 21, 11};
    GGXXType rows;
    for (int i = 0; i < GgxxRowCount; ++i)
        rows[i].XiangMu = items[i];
    return rows;
}

QByteArray ggxxBytes(const GGXXType& rows)
{
    // Filled with blanks first, so whatever a value does not cover is already padded.
    QByteArray bytes(GgxxFileSize, ' ');
    for (int i = 0; i < GgxxRowCount; ++i) {
        qsizetype kept = 0;
        const QByteArray value = os::toGb18030Prefix(rows[i].NeiRong, GgxxValueBytes, &kept);
        putInt16(bytes, 2 * i, rows[i].XiangMu);
        // Replaces as many bytes as it inserts, so the record keeps its size and the later offsets
        // stay right.
        bytes.replace(NeiRongOffset + i * GgxxValueBytes, value.size(), value);
        // Stores the characters that were kept, not the length of the full text. Of 200 characters
        // at two bytes each, 127 fit in 255 bytes: 254 bytes, one blank and the length 127.
        putInt16(bytes, LenOffset + 2 * i, int(kept));
    }
    return bytes;
}

std::optional<GGXXType> ggxxFromBytes(const QByteArray& bytes)
{
    if (bytes.size() < GgxxFileSize)
        return std::nullopt;
    GGXXType rows;
    for (int i = 0; i < GgxxRowCount; ++i) {
        const int item = int16At(bytes, 2 * i);
        rows[i].XiangMu = item >= 0 && item < GgxxItemCount ? item : -1;
        // Decodes all 255 bytes, padding included; the stored length then cuts the text. A value
        // "ab" comes back as 255 characters and is cut to 2, and blanks typed at its end survive
        // because they were counted.
        QString value = os::fromGb18030(bytes.mid(NeiRongOffset + i * GgxxValueBytes, GgxxValueBytes));
        const int len = int16At(bytes, LenOffset + 2 * i);
        // A file from the old program may end its value in half a character, and counts the whole value.
        if (len > value.size() && value.endsWith(QChar::ReplacementCharacter))
            value.chop(1);
        // A damaged length does no harm to the call: a negative one gives an empty value, one too
        // large keeps the whole text.
        value.truncate(qBound(0, len, int(value.size())));
        // The cut counts UTF-16 units and can fall inside a surrogate pair, whose first half alone
        // is no character.
        if (!value.isEmpty() && value.back().isHighSurrogate())
            value.chop(1);
        rows[i].NeiRong = value;
    }
    return rows;
}

GGXXType readGgxx(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return ggxxDefaults();
    return ggxxFromBytes(file.read(GgxxFileSize)).value_or(ggxxDefaults());
}

void writeGgxx(const QString& path, const GGXXType& rows)
{
    QSaveFile file(path);
    // The order counts: commit() runs only after all 2072 bytes are written, and only commit()
    // replaces the old file. After a failure before that, QSaveFile drops its temporary file and
    // the old rows remain.
    if (!file.open(QIODevice::WriteOnly) || file.write(ggxxBytes(rows)) != GgxxFileSize || !file.commit())
        throw Error(QStringLiteral("无法写入文件：%1").arg(path));
}

QString ggxxPath()
{
    return SysPath(QStringLiteral("ggxx.cfg"));
}

// Must agree with ggxxValueList: 1, 2, 3 and 9 have their own queries there, and the other six
// positions read a lookup table named after the field. A position added here alone takes that
// lookup path.
bool hasValueList(int position)
{
    switch (position) {
    case 1: case 2: case 3: case 9: case 6: case 11: case 14: case 15: case 16: case 25:
        return true;
    default:
        return false;
    }
}

QStringList ggxxValueList(db::Database& db, int position, const QString& itemName)
{
    QList<QVariant> values;
    switch (position) {
    case 1:
        values = db.column(QStringLiteral("select DISTINCT 教材版本 from 章节 order by 教材版本"));
        break;
    // Lists the chapters of the whole table; what other rows have selected does not narrow it, and
    // the same holds for sections.
    case 2:
        values = db.column(QStringLiteral("select DISTINCT 章 from 章节 order by 章"));
        break;
    case 3:
        values = db.column(QStringLiteral("select DISTINCT 节 from 章节 order by 节"));
        break;
    case 9:
        for (const QVariantList& row : db.rows(QStringLiteral("select * from 知识点 order by 知识点")))
            values << row.value(0);
        break;
    default:
        // Leaves before itemName is used as a table name. A table name cannot be bound as a query
        // parameter, so it goes through checkedTable into the text of the query.
        if (!hasValueList(position))
            return {};
        // Each lookup table is named after the field it serves: key 编号 first, the value second.
        for (const QVariantList& row :
             db.rows(QStringLiteral("select * from %1 order by 编号").arg(db.checkedTable(itemName))))
            values << row.value(1);
        break;
    }
    QStringList list;
    list.reserve(values.size());
    for (const QVariant& v : values) {
        // One null fails the whole list, so the caller gets either all the values or none.
        if (v.isNull())
            throw db::DbError(QStringLiteral("无效使用 Null"));
        list << v.toString();
    }
    return list;
}

void applyGgxx(split::TiMuFX& list, const GGXXType& rows, const std::array<bool, GgxxRowCount>& accepted)
{
    for (int i = 0; i < GgxxRowCount; ++i) {
        // The upper bound guards the record's slots, while -1 stands for a row without an item.
        const int slot = rows[i].XiangMu;
        if (!accepted[i] || slot < 0 || slot >= split::SlotCount)
            continue;
        for (split::SplitItem& item : list.items())
            item[slot] = rows[i].NeiRong;
    }
}

FormDRSJ_SZ_GG_XX::FormDRSJ_SZ_GG_XX(OpenBank& bank, QWidget* parent) : QDialog(parent), m_bank(bank)
{
    setObjectName(kForm);
    setWindowTitle(QStringLiteral("设置录入题目的公共信息"));
    setWindowFlag(Qt::WindowStaysOnTopHint);

    auto* layout = new QVBoxLayout(this);
    Frame1 = new QGroupBox(this);
    auto* hint = new QVBoxLayout(Frame1);
    Label1 = new QLabel(
        QStringLiteral("提示：在左边选择要设置的项目，右边选择或输入设置内容，可设置一项或多项，某项内容留空表示不设置此项"),
        Frame1);
    Label1->setWordWrap(true);
    hint->addWidget(Label1);
    layout->addWidget(Frame1);

    auto* grid = new QGridLayout;
    // The names are added in bank order from position 0, so a combo index is the field position.
    // Sorting or filtering these entries would break the value lists, the file and applyGgxx.
    const QStringList items = m_bank.FieldNames.mid(0, GgxxItemCount);
    for (int i = 0; i < GgxxRowCount; ++i) {
        Combo1[i] = new QComboBox(this);
        Combo1[i]->setObjectName(QStringLiteral("Combo1_%1").arg(i));
        Combo1[i]->addItems(items);
        // The first entry added becomes current, so the choice is taken back. This happens before
        // the signal is connected and therefore runs no query.
        Combo1[i]->setCurrentIndex(-1);
        Combo1[i]->setMaxVisibleItems(GgxxItemCount);
        Combo1[i]->setMinimumWidth(120);
        Combo2[i] = new QComboBox(this);
        Combo2[i]->setObjectName(QStringLiteral("Combo2_%1").arg(i));
        Combo2[i]->setEditable(true);
        // Otherwise pressing Enter would add the typed text to the list, and IsList would then
        // accept it as a value of the bank.
        Combo2[i]->setInsertPolicy(QComboBox::NoInsert);
        Combo2[i]->setMinimumWidth(260);
        grid->addWidget(Combo1[i], i, 0);
        grid->addWidget(Combo2[i], i, 1);
        grid->setColumnStretch(1, 1);
        connect(Combo1[i], &QComboBox::currentIndexChanged, this, [this, i] { Combo1_Click(i); });
    }
    layout->addLayout(grid);

    auto* buttons = new QHBoxLayout;
    Command1 = new QPushButton(QStringLiteral("确定"), this);
    Command2 = new QPushButton(QStringLiteral("退出"), this);
    // Keeps Enter in a value box from pressing a button, as QDialog's automatic default would.
    Command1->setAutoDefault(false);
    Command2->setAutoDefault(false);
    buttons->addStretch();
    buttons->addWidget(Command1);
    buttons->addWidget(Command2);
    layout->addLayout(buttons);
    connect(Command1, &QPushButton::clicked, this, &FormDRSJ_SZ_GG_XX::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &FormDRSJ_SZ_GG_XX::Command2_Click);

    // Form_Load: setting an item fills its value list; the value comes after.
    m_path = ggxxPath();
    const GGXXType saved = readGgxx(m_path);
    for (int i = 0; i < GgxxRowCount; ++i) {
        // The signal is connected by now, so a changed index runs Combo1_Click, which empties the
        // value box; the saved text must follow. A position beyond the names this bank offers
        // becomes -1.
        Combo1[i]->setCurrentIndex(saved[i].XiangMu < Combo1[i]->count() ? saved[i].XiangMu : -1);
        Combo2[i]->setEditText(saved[i].NeiRong);
    }
}

// Empties the value box before anything else, since the old value belonged to another field.
// Fields without a list end there and take free text. If the query fails, the list stays empty and
// IsNR_OK turns down whatever is typed.
void FormDRSJ_SZ_GG_XX::Combo1_Click(int index)
{
    QComboBox* box = Combo2[index];
    box->clear();
    box->setEditText(QString());
    const int position = Combo1[index]->currentIndex();
    if (!hasValueList(position))
        return;
    ui::ErrorScope::run(QStringLiteral("Private Sub Combo1_Click/") + kForm, [&] {
        const QStringList values = ggxxValueList(m_bank.DBCn, position, Combo1[index]->currentText());
        box->clear();
        box->addItems(values);
        // Filling the box selects its first value; clearing the index and the text leaves the
        // choice to the user.
        box->setCurrentIndex(-1);
        box->setEditText(QString());
    });
}

// Compares whole texts, case included. An empty list matches nothing, not even an empty text.
bool FormDRSJ_SZ_GG_XX::IsList(const QComboBox* box)
{
    const QString text = box->currentText();
    for (int i = 0; i < box->count(); ++i)
        if (box->itemText(i) == text)
            return true;
    return false;
}

bool FormDRSJ_SZ_GG_XX::IsNR_OK(int index) const
{
    if (index < 0 || index >= GgxxRowCount)
        return false;
    // A row without an item has index -1 and no value list, so it passes here and applyGgxx skips
    // it.
    return !hasValueList(Combo1[index]->currentIndex()) || IsList(Combo2[index]);
}

GGXXType FormDRSJ_SZ_GG_XX::rows() const
{
    GGXXType r;
    for (int i = 0; i < GgxxRowCount; ++i) {
        r[i].XiangMu = Combo1[i]->currentIndex();
        r[i].NeiRong = Combo2[i]->currentText();
    }
    return r;
}

// Checks every row and reports each refused one in its own message. Refused rows are only left
// out: the others still reach the list, and the dialog closes.
void FormDRSJ_SZ_GG_XX::Command1_Click()
{
    const GGXXType r = rows();
    std::array<bool, GgxxRowCount> accepted{};
    for (int i = 0; i < GgxxRowCount; ++i) {
        accepted[i] = IsNR_OK(i);
        if (!accepted[i])
            ui::MsgBox(QStringLiteral("[%1]的内容设置不正确，请重新设置！\r\n[%2]")
                           .arg(Combo1[i]->currentText(), r[i].NeiRong));
    }
    applyGgxx(TiMuFX(), r, accepted);
    accept();
}

void FormDRSJ_SZ_GG_XX::Command2_Click() { reject(); }

// accept(), reject() and the title bar's close button all end here, so the rows are saved after 退出
// as well as after 确定.
void FormDRSJ_SZ_GG_XX::done(int r)
{
    Form_QueryUnload();
    QDialog::done(r);
}

void FormDRSJ_SZ_GG_XX::Form_QueryUnload()
{
    if (m_saved)
        return;
    // Set before the write, so a failed write is not tried again. The rows come straight from the
    // boxes, including those that IsNR_OK refused.
    m_saved = true;
    // The close goes ahead whatever happens to the file.
    ui::ErrorScope::run(QStringLiteral("Private Sub Form_QueryUnload/") + kForm, [&] { writeGgxx(m_path, rows()); });
}

} // namespace quor::entry
