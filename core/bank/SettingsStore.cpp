#include "core/bank/SettingsStore.h"

#include "core/bank/OpenBank.h"
#include "core/bank/TypeKeys.h"
#include "core/bank/MdlSYS.h"
#include "core/bank/ProgramState.h"
#include "core/bank/TimuColumns.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"
#include "platform/os/TextFile.h"

#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <iterator>

namespace quor {

std::array<SettingPair, SettingCount> DFTSet;

namespace {

// The stored defaults; only DftSetInit fills and reads it.
std::array<SettingPair, SettingCount> DFTSetDefault;

bool isNumber(const QVariant& value)
{
    const int type = value.typeId();
    return type == QMetaType::Double || type == QMetaType::Int || type == QMetaType::LongLong;
}

// A decimal number: optional sign, digits, optional point and digits ("0,0,0,0" is not one).
bool readsAsNumber(const QString& text)
{
    static const QRegularExpression number(QStringLiteral("^[+-]?(\\d+\\.?\\d*|\\.\\d+)$"));
    return number.match(text).hasMatch();
}

QVariant storedValue(const QString& text)
{
    return readsAsNumber(text) ? QVariant(text.toDouble()) : QVariant(text);
}

// Reads the file into a copy; throws Error with the failure's description. The copy is taken only
// when every line read.
std::array<SettingPair, SettingCount> readSettings(const QString& path)
{
    const std::optional<QStringList> lines = os::readTextLines(path);
    if (!lines)
        throw Error(QStringLiteral("文件未找到。"));
    std::array<SettingPair, SettingCount> set = DFTSet;
    for (int p = 0; p < SettingCount; ++p) {
        if (p >= lines->size())
            throw Error(QStringLiteral("输入超出文件尾。"));
        const QStringList parts = lines->at(p).split(u'/');
        if (parts.size() < 3)
            throw Error(QStringLiteral("下标越界。"));
        const double target = std::nearbyint(db::val(parts[0]));
        if (!(target >= 0 && target < SettingCount))
            throw Error(QStringLiteral("下标越界。"));
        SettingPair& entry = set[size_t(target)];
        // On the sort line a number is no valid key list: the value stays as it was.
        const bool keepNumbers = p == cSouSuoPaiXu;
        if (!(keepNumbers && readsAsNumber(parts[1])))
            entry.value1 = storedValue(parts[1]);
        // value2 is the rest of the line: a fallback text may hold "/" itself.
        const QString rest = parts.mid(2).join(u'/');
        if (!(keepNumbers && readsAsNumber(rest)))
            entry.value2 = storedValue(rest);
    }
    return set;
}

// Moves a damaged settings file out of the way so the defaults do not overwrite it. False when it
// could not be moved.
bool keepAside(const QString& path)
{
    if (!QFileInfo::exists(path))
        return true;
    QString aside = path + QStringLiteral(".bad");
    for (int n = 1; QFileInfo::exists(aside); ++n)
        aside = path + QStringLiteral(".bad%1").arg(n);
    return QFile::rename(path, aside);
}

void fillDefaults()
{
    const QString hidden = QStringLiteral("     否");
    for (int i = 0; i < TimuColumnCount; ++i)
        DFTSetDefault[i] = {hidden, QString()};
    const std::pair<int, double> shown[] = {{colId, 750},     {colChapter, 1155},      {colSection, 1290},
                                            {colType, 750},   {colQuestionText, 6540}, {colAnswerText, 930},
                                            {colSource, 1500}};
    for (const auto& [column, width] : shown)
        DFTSetDefault[column] = {QStringLiteral("是"), width};
    DFTSetDefault[cHangGao] = {900.0, QStringLiteral("1")};
    DFTSetDefault[cZiHao] = {10.0, QStringLiteral("宋体")};
    DFTSetDefault[cZiDongSuoFang] = {1.0, QString()};
    DFTSetDefault[cXianShiDaAn] = {1.0, QString()};
    DFTSetDefault[cMeiYeTiShu] = {500.0, QString()};
    DFTSetDefault[cChaRuTiHao] = {1.0, QStringLiteral("1,***")};
    DFTSetDefault[cTiMuDanAnPaiBan] = {1.0, QStringLiteral("0,0,0,0")};
    DFTSetDefault[cChaRuTiMuXinXi] = {1.0, QStringLiteral("1,17,1,-1,-1")};
    DFTSetDefault[cDaoChuFanWei] = {1.0, QString()};
    DFTSetDefault[cChaRuTiHaoDC] = {1.0, QStringLiteral("1,***")};
    DFTSetDefault[cTiMuDanAnPaiBanDC] = {1.0, QString()};
    DFTSetDefault[cChaRuTiMuXinXiDC] = {1.0, QStringLiteral("1,-1,-1,-1,-1")};
    DFTSetDefault[cSouSuoPaiXu] = {QStringLiteral("6,-1,-1,-1"), QStringLiteral("0,-1,-1,-1")};
}

// A column name as it may stand in the clause: plain names as they are, others quoted.
QString orderColumn(const QString& name)
{
    static const QRegularExpression plain(QStringLiteral("^[\\p{L}_][\\p{L}\\p{N}_]*$"));
    if (plain.match(name).hasMatch())
        return name;
    return u'"' + QString(name).replace(u'"', QStringLiteral("\"\"")) + u'"';
}

} // namespace

QString SettingText(const QVariant& value)
{
    return isNumber(value) ? NumText(value.toDouble()) : value.toString();
}

double SettingNumber(const QVariant& value)
{
    return isNumber(value) ? value.toDouble() : db::val(value.toString());
}

std::optional<qint32> SettingWholeNumber(const QVariant& value)
{
    if (isNumber(value))
        return db::clng(value.toDouble());
    const QString text = value.toString().trimmed();
    if (!readsAsNumber(text))
        return std::nullopt;
    return db::clng(text.toDouble());
}

QString SettingsFilePath()
{
    return SysPath(QStringLiteral("设置.cfg"));
}

void SaveSet()
{
    QString text;
    for (int i = 0; i < SettingCount; ++i) {
        text += QString::number(i) + u'/' + SettingText(DFTSet[i].value1) + u'/' + SettingText(DFTSet[i].value2)
              + QStringLiteral("\r\n");
    }
    os::writeTextFile(SettingsFilePath(), text);
}

QString LoadSetFile(const StepRunner& save)
{
    const QString path = SettingsFilePath();
    // A first start has no file yet: the defaults, without a word.
    if (!QFileInfo::exists(path)) {
        DftSetInit(save);
        return QString();
    }
    QString message;
    try {
        DFTSet = readSettings(path);
        return QString();
    } catch (const Error& e) {
        message = e.text() + QStringLiteral("加载设置文件出错！\n\n系统将载入默认设置作为当前设置。");
    }
    if (keepAside(path)) {
        DftSetInit(save);
    } else {
        fillDefaults();
        DFTSet = DFTSetDefault; // the damaged file stays where it is, not overwritten
    }
    return message;
}

void DftSetInit(const StepRunner& save)
{
    fillDefaults();
    DFTSet = DFTSetDefault;
    save(SaveSet);
}

SettingPair DefaultSetting(int index)
{
    if (index < 0 || index >= SettingCount)
        throw Error(QStringLiteral("下标越界。"));
    fillDefaults();
    return DFTSetDefault[size_t(index)];
}

namespace {

// Text columns of the question table by position: they sort in pinyin order, as lists of Chinese
// text do. Numbers and dates (stored as sortable text) keep their own order.
bool sortsAsText(int position)
{
    static const int notText[] = {0, 4, 5, 17, 18, 22, 23, 27, 28}; // 库编号 题号 题数 最后引用 引用次数 录入时间 更新时间 升级包序号 自定义4
    return std::find(std::begin(notText), std::end(notText), position) == std::end(notText);
}

QString orderByClause(OpenBank& bank)
{
    const QStringList keys = SettingText(DFTSet[cSouSuoPaiXu].value1).split(u',');
    const QStringList directions = SettingText(DFTSet[cSouSuoPaiXu].value2).split(u',');
    if (keys.size() < 4 || directions.size() < 4)
        throw Error(QStringLiteral("下标越界：排序设置应有四项（%1 / %2）")
                        .arg(keys.join(u','), directions.join(u',')));
    QStringList terms;
    const bool typeKeys = bank.DBCn.isOpen() && HasTypeKeys(bank.DBCn);
    for (int i = 0; i < 4; ++i) {
        const QString key = keys[i].trimmed();
        if (!readsAsNumber(key) || key.toDouble() < 0)
            continue;
        double d = db::val(directions[i]);
        if (d < 0)
            d = 0;
        if (d != 0 && d != 1)
            throw Error(QStringLiteral("下标越界：排序方向 %1 无效").arg(directions[i]));
        const double index = std::nearbyint(key.toDouble());
        if (index >= bank.FieldNames.size() || bank.FieldNames[qsizetype(index)].isEmpty())
            throw Error(QStringLiteral("下标越界：排序字段 %1 不在字段表中").arg(key));
        // The unary plus keeps the engine from walking a column's index for the order: a filtered
        // list (a tree node, a type) is then read by its own condition and only its rows are sorted.
        // The type sorts by its stored key where the bank has one: the same order, served by an index.
        const QString column = int(index) == colType && typeKeys ? u'+' + TypeKeyColumn
                                                                 : u'+' + orderColumn(bank.FieldNames[qsizetype(index)])
                + (sortsAsText(int(index)) ? QStringLiteral(" COLLATE zh") : QString());
        terms += column + (d == 0 ? QStringLiteral(" ASC") : QStringLiteral(" desc"));
    }
    // No key at all: no clause, rather than a bare " Order By".
    return terms.isEmpty() ? QString() : QStringLiteral(" Order By ") + terms.join(u',');
}

} // namespace

void GetOrderBy(OpenBank& bank)
{
    bank.OrderBySQL = orderByClause(bank);
}

} // namespace quor
