#include "core/bank/MdlShiJuan.h"

#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "platform/db/Jet.h"
#include "platform/os/Error.h"

#include <algorithm>
#include <cmath>

namespace quor {

OpenPaper::OpenPaper(OpenBank& bank) : m_bank(bank)
{
    m_bankCallback = AddBankChangedCallback(bank, [this] { ClearOpenPaper(*this); });
}

OpenPaper::~OpenPaper()
{
    RemoveBankChangedCallback(m_bank, m_bankCallback);
}

void ClearOpenPaper(OpenPaper& paper)
{
    static_cast<PaperWork&>(paper) = PaperWork();
}

namespace {

// Paper rows per insert statement: their values stay far below the engine's limit of bound values.
constexpr int kRowsPerInsert = 500;

Error outOfRange()
{
    return Error(QStringLiteral("下标越界"));
}

// Element k of a table, as the old arrays gave it: an index outside the table is an error.
template <class Table>
const auto& at(const Table& table, qsizetype k)
{
    if (k < 0 || k >= qsizetype(table.size()))
        throw outOfRange();
    return table[k];
}

// A whole number from a stored or typed value; halves to even, as the old conversions did.
int wholeNumber(const QVariant& v)
{
    bool ok = false;
    const double d = v.toDouble(&ok);
    const auto n = ok ? db::clng(d) : std::nullopt;
    if (!n)
        throw Error(QStringLiteral("类型不匹配"));
    return *n;
}

BigQuestion& bigQuestion(std::vector<BigQuestion>& bigQuestions, const QVariant& no)
{
    const int k = wholeNumber(no);
    if (k < 1 || k >= int(bigQuestions.size()))
        throw outOfRange();
    return bigQuestions[k];
}

// Numeric value of the character at 1-based position k of code; a non-digit counts 0.
int digitAt(const QString& code, int k)
{
    const QChar c = code.at(k - 1);
    return (c >= QLatin1Char('0') && c <= QLatin1Char('9')) ? c.unicode() - '0' : 0;
}

// k in 1 and 2 where NumberSeparators(k) is sep, as text; the default digit when neither, so the
// code keeps five digits and the template name stays behind them.
QString separatorDigit(const QString& sep, int fallback)
{
    for (int k = 1; k <= 2; ++k) {
        if (NumberSeparators[k] == sep)
            return QString::number(k);
    }
    return QString::number(fallback);
}

// Reads the header row: big-question count, names and notes, format code. False without a header.
bool readHeader(OpenBank& bank, OpenPaper& paper, const StepRunner& step, const QString& name, QString& code)
{
    db::Recordset rs;
    step([&] { rs.open(bank.DBCn, QStringLiteral("select * from 组卷 where 库编号=0 and 试卷名=?"), {name}); });
    if (!rs.isOpen() || rs.eof())
        return false;
    QString list;
    step([&] { paper.BigQuestionCount = rs.value(QStringLiteral("大题号")); });
    step([&] { list = rs.value(QStringLiteral("大题名和大题说明")).toString(); });
    step([&] { code = rs.value(QStringLiteral("试卷格式")).toString(); });
    int count = 0;
    step([&] {
        count = wholeNumber(paper.BigQuestionCount);
        if (count < 1)
            throw outOfRange();
        paper.BigQuestions.assign(count + 1, BigQuestion{});
    });
    if (list.isEmpty())
        return true;
    // "'name1'name2" + chr(3) + "'note1'note2": index 0 of each part is the text before the first "'".
    QStringList names, notes;
    step([&] {
        const QStringList halves = list.split(QChar(3));
        names = at(halves, 0).split(QLatin1Char('\''));
        notes = at(halves, 1).split(QLatin1Char('\''));
    });
    for (int k = 1; k <= count; ++k) {
        step([&] { bigQuestion(paper.BigQuestions, k).name = at(names, k); });
        step([&] { bigQuestion(paper.BigQuestions, k).note = at(notes, k); });
    }
    return true;
}

} // namespace

QStringList DuQuShiJuan(OpenBank& bank, OpenPaper& openPaper, const QString& name, const StepRunner& step)
{
    QStringList deleted;
    QString code;
    if (!readHeader(bank, openPaper, step, name, code))
        return deleted;

    // The question rows with their timu rows in one statement; a question gone from timu
    // leaves the timu columns (from position 4) null.
    db::Recordset rs;
    step([&] {
        rs.open(bank.DBCn,
                QStringLiteral("select z.大题号, z.小题号, z.大题名称, z.库编号, t.* from 组卷 z "
                               "left join timu t on t.库编号=z.库编号 "
                               "where z.库编号>0 and z.试卷名=? order by z.大题号, z.小题号, z.rowid"),
                {name});
    });
    const int n = rs.isOpen() ? rs.recordCount() : 0;

    Paper paper(n + 1);
    paper[0].bigNo = qint16(n);
    paper[0].name = name;
    SJGSFromCode(code, paper[0]);
    if (n == 0) {
        // A paper without questions is loaded as such, not mixed with the previous paper.
        openPaper.SDZJPaper = std::move(paper);
        return deleted;
    }
    for (int i = 1; i <= n; ++i) {
        PaperItem& item = paper[i];
        step([&] { openPaper.CurBigQuestion = rs.value(0); });
        step([&] {
            // A question above the first big question (大题号 0, or outside the header's list) has no
            // big question to name or count: it is read all the same.
            const int k = wholeNumber(openPaper.CurBigQuestion);
            if (k < 1 || k >= int(openPaper.BigQuestions.size()))
                return;
            BigQuestion& big = openPaper.BigQuestions[size_t(k)];
            big.name = rs.value(2).toString();
            ++big.count;
        });
        step([&] {
            item.smallNo = qint16(wholeNumber(rs.value(1)));
            item.bigNo = qint16(wholeNumber(rs.value(0)));
        });
        step([&] {
            if (!rs.isNull(4)) {
                item.bigNo = qint16(wholeNumber(openPaper.CurBigQuestion));
                for (int j = 0; j < 29; ++j)
                    item.values[j] = rs.value(4 + j);
            } else {
                const QString id = rs.value(3).toString();
                deleted << QString::number(i) + QStringLiteral("::") + id + QStringLiteral("::") + id;
                item.values[7] = QStringLiteral("题目已被删除！");
                item.note = QStringLiteral("题目已被删除！");
            }
        });
        step([&] { rs.moveNext(); });
    }
    openPaper.SDZJPaper = std::move(paper);
    return deleted;
}

void SaveShiJuanTiMu(OpenBank& bank, const Paper& paper)
{
    const PaperItem& header = at(paper, 0);
    const QString name = header.name;
    db::Transaction transaction(bank.DBCn);
    bank.DBCn.execute(QStringLiteral("delete from 组卷 where 库编号>0 and 试卷名=?"), {name});
    const QString insert = QStringLiteral(
        "insert into 组卷 (试卷名, 大题号, 小题号, 大题名称, 大题说明, 库编号, 题型, 教材版本, 章, 节, 知识点, "
        "考试类型, 难度) values ");
    const QString row = QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // Many rows per statement, in paper order.
    for (int first = 1; first <= header.bigNo; first += kRowsPerInsert) {
        const int last = std::min<int>(header.bigNo, first + kRowsPerInsert - 1);
        QStringList rows;
        QVariantList values;
        for (int i = first; i <= last; ++i) {
            const PaperItem& item = at(paper, i);
            const auto& v = item.values;
            rows << row;
            values << name << item.bigNo << item.smallNo << item.name << item.note << v[0] << v[6] << v[1] << v[2] << v[3] << v[9] << v[14]
                   << v[11];
        }
        bank.DBCn.execute(insert + rows.join(u','), values);
    }
    transaction.commit();
}

namespace {

void checkAttributes(const QVariantList& attributes)
{
    if (attributes.size() != 7)
        throw Error(QStringLiteral("题目属性个数不正确：") + QString::number(attributes.size()));
}

} // namespace

int InsertPaperQuestion(OpenBank& bank, const QString& paper, int big, const BigQuestion& bq, std::optional<int> behind,
                        qint64 id, const QVariantList& attributes)
{
    checkAttributes(attributes);
    db::Transaction transaction(bank.DBCn);
    int small = 1;
    if (behind) {
        // Room behind the picked question: only the later questions of its big question move.
        bank.DBCn.execute(QStringLiteral("update 组卷 set 小题号=小题号+1 "
                                         "where 试卷名=? and 大题号=? and 小题号>? and 库编号>0"),
                          {paper, big, *behind});
        small = *behind + 1;
    } else {
        const QVariant max =
            bank.DBCn.scalar(QStringLiteral("select max(小题号) from 组卷 where 试卷名=? and 大题号=? and 库编号>0"),
                             {paper, big});
        if (!max.isNull())
            small = max.toInt() + 1;
    }
    bank.DBCn.execute(QStringLiteral("insert into 组卷 (试卷名, 大题号, 小题号, 大题名称, 大题说明, 库编号, "
                                     "题型, 教材版本, 章, 节, 知识点, 考试类型, 难度) "
                                     "values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList{paper, big, small, bq.name, bq.note, id} + attributes);
    transaction.commit();
    return small;
}

void InsertSlideQuestion(OpenBank& bank, const QString& set, qint64 id, const QVariantList& attributes)
{
    checkAttributes(attributes);
    bank.DBCn.execute(QStringLiteral(
                          "insert into 投影片 (幻灯片名, 库编号, 题型, 教材版本, 章, 节, 知识点, 考试类型, 难度) "
                          "values (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                      QVariantList{set, id} + attributes);
}

void ReSort(OpenBank& bank, const QString& name)
{
    // One statement, so the paper is renumbered whole or not at all.
    bank.DBCn.execute(QStringLiteral("update 组卷 set 小题号=r.n from "
                                     "(select rowid as rid, row_number() over (order by 小题号, rowid) as n "
                                     "from 组卷 where 试卷名=? and 小题号>0) as r "
                                     "where 组卷.rowid=r.rid"),
                      {name});
}

void SJGSFromCode(const QVariant& codeValue, PaperItem& item)
{
    const QString code = codeValue.toString();
    if (code.size() < 5)
        return;
    // A separator digit beyond the table leaves its field as it was.
    const auto separator = [](int d, QString& field) {
        if (d < int(NumberSeparators.size()))
            field = NumberSeparators[d];
    };
    item.bigStyle = qint16(digitAt(code, 1));
    separator(digitAt(code, 2), item.bigSep);
    if (digitAt(code, 3) == 3) {
        item.smallLeft = QStringLiteral("(");
        item.smallRight = QStringLiteral(")");
    } else {
        item.smallLeft = QString();
        separator(digitAt(code, 3), item.smallRight);
    }
    item.continuity = qint16(digitAt(code, 4));
    item.answerPlace = qint16(digitAt(code, 5));
    item.templateName = code.mid(5);
}

QString SJGSToCode(const PaperItem& item)
{
    // Defaults of "12112": "、" behind the big-question numeral, "." behind small numbers.
    QString code = QString::number(item.bigStyle) + separatorDigit(item.bigSep, 2);
    code += item.smallLeft.isEmpty() ? separatorDigit(item.smallRight, 1) : QStringLiteral("3");
    code += QString::number(item.continuity) + QString::number(item.answerPlace);
    return code + item.templateName;
}

QString GetXuHao(const QVariant& n, const PaperItem& item)
{
    if (n.isNull() || !n.isValid())
        return QString();
    bool ok = false;
    const double number = n.toDouble(&ok);
    if (!ok)
        throw Error(QStringLiteral("类型不匹配"));
    if (item.bigStyle == 3)
        return QString();
    if (number >= 13)
        return n.toString();
    const int k = wholeNumber(number);
    if (item.bigStyle == 1)
        return at(ChineseNumerals, k);
    if (item.bigStyle == 2)
        return at(RomanNumerals, k);
    return QString();
}

qint16 GetXuHaoNum(const QVariant& value)
{
    const QString text = value.toString();
    for (int k = 12; k >= 1; --k) {
        if (text == ChineseNumerals[k] || text == RomanNumerals[k])
            return qint16(k);
    }
    const double number = db::val(text);
    if (number <= 12)
        return -1;
    const auto rounded = db::clng(number);
    if (!rounded || *rounded > 32767)
        throw Error(QStringLiteral("溢出"));
    return qint16(*rounded);
}

} // namespace quor
