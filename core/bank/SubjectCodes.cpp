/*
 * Splits a numeric id into stage and subject digits, looks both up in shared tables that each call
 * refills, and joins the entries into a name and a code.
 */
#include "core/bank/SubjectCodes.h"

#include "core/bank/ProgramState.h"
#include "platform/os/Error.h"

namespace quor {

namespace {

void refillTables()
{
    StageCodes = {QString(), QStringLiteral("xx"), QStringLiteral("cz"), QStringLiteral("gz")};
    StageNames = {QString(), QStringLiteral("小学"), QStringLiteral("初中"), QStringLiteral("高中")};
    SubjectCodes = {QString(),           QStringLiteral("yw"), QStringLiteral("sx"), QStringLiteral("yy"),
                    QStringLiteral("wl"), QStringLiteral("hx"), QStringLiteral("sw"), QStringLiteral("ls"),
                    QStringLiteral("dl"), QStringLiteral("zz")};
    SubjectNames = {QString(),             QStringLiteral("语文"), QStringLiteral("数学"), QStringLiteral("英语"),
                    QStringLiteral("物理"), QStringLiteral("化学"), QStringLiteral("生物"), QStringLiteral("历史"),
                    QStringLiteral("地理"), QStringLiteral("政治")};
}

} // namespace

QString GetKMIDorPY(int id, QString& name, QString& code, int direction)
{
    // Runs before the direction check, so the shared tables are filled even when nothing is
    // decoded.
    refillTables();
    name.clear();
    code.clear();
    if (direction != 2)
        return QString();
    int n = id;
    if (n < 10)
        return QString();
    // 64 becomes 34, so stage 3 and subject 4; 75 becomes 45, whose stage 4 throws below.
    const bool oldSystem = n >= 40;
    if (oldSystem)
        n -= 30;
    const int stage = n / 10;
    const int subject = n - 10 * stage;
    if (subject == 0)
        return QStringLiteral("标志不正确！   错误标志：") + QString::number(id);
    // Only the stage needs a bound check: subject is 1 to 9 here and its tables hold ten entries.
    // Both outputs are still empty on the throw.
    if (stage >= int(StageCodes.size()))
        throw Error(QStringLiteral("下标越界：学科标志 %1 没有对应的学段").arg(id));
    name = StageNames[stage] + SubjectNames[subject];
    code = (StageCodes[stage] + SubjectCodes[subject]).toUpper();
    if (oldSystem) {
        name += QStringLiteral("旧体系");
        code += u'J';
    }
    return QString();
}

} // namespace quor
