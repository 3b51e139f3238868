/*
 * Checks the lookup that turns a numeric id into a subject name and a letter code. The tens digit
 * selects the school stage and the units digit the subject; ids from 41 up stand for the old
 * system and are first reduced by 30. The name and code come back through reference arguments,
 * while the return value carries a message for a malformed id. The lookup tables are shared by the
 * program, and a call also changes their element 0.
 */
#include "core/bank/ProgramState.h"
#include "core/bank/SubjectCodes.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"

#include <gtest/gtest.h>

using namespace quor;
using quor::ui::Answer;
using quor::ui::ScriptedMessageBoxes;

namespace {

TEST(SubjectCodes, IdsGiveNameAndCode)
{
    struct Case {
        int id;
        QString name;
        QString code;
    };
    // For 64, taking off 30 leaves 34: stage 3 and subject 4, so the name is that of 34 plus 旧体系
    // and the code gets a final J.
    const Case cases[] = {
        {34, QStringLiteral("高中物理"), QStringLiteral("GZWL")},
        {64, QStringLiteral("高中物理旧体系"), QStringLiteral("GZWLJ")},
        {11, QStringLiteral("小学语文"), QStringLiteral("XXYW")},
        {27, QStringLiteral("初中历史"), QStringLiteral("CZLS")},
        {19, QStringLiteral("小学政治"), QStringLiteral("XXZZ")},
        {39, QStringLiteral("高中政治"), QStringLiteral("GZZZ")},
        {41, QStringLiteral("小学语文旧体系"), QStringLiteral("XXYWJ")},
        {58, QStringLiteral("初中地理旧体系"), QStringLiteral("CZDLJ")},
        {69, QStringLiteral("高中政治旧体系"), QStringLiteral("GZZZJ")},
        // below 10: nothing, silently
        {9, QString(), QString()},
        {5, QString(), QString()},
        {0, QString(), QString()},
        {-3, QString(), QString()},
    };
    ScriptedMessageBoxes none;
    for (const Case& c : cases) {
        // Filled beforehand, so the empty results show that the call clears both arguments.
        QString name = QStringLiteral("old"), code = QStringLiteral("old");
        EXPECT_EQ(GetKMIDorPY(c.id, name, code, 2), QString()) << c.id;
        EXPECT_EQ(name, c.name) << c.id;
        EXPECT_EQ(code, c.code) << c.id;
    }
}

TEST(SubjectCodes, ZeroSubjectDigitShowsTheMessage)
{
    // 70 becomes 40 after the old-system step, which is also stage 4. It still gives the message
    // and no exception, so the zero digit is decided before the stage.
    for (int id : {10, 30, 40, 70}) {
        QString name = QStringLiteral("old"), code = QStringLiteral("old");
        const QString shown = GetKMIDorPY(id, name, code, 2);
        EXPECT_TRUE(name.isEmpty());
        EXPECT_TRUE(code.isEmpty());
        EXPECT_EQ(shown, QStringLiteral("标志不正确！   错误标志：") + QString::number(id));
    }
}

TEST(SubjectCodes, StageBeyondTheTableIsAnErrorBox)
{
    QString name, code;
    EXPECT_THROW((void)GetKMIDorPY(75, name, code, 2), Error); // 45 after the old-system step: stage 4
    EXPECT_TRUE(name.isEmpty());
    EXPECT_TRUE(code.isEmpty());
    EXPECT_TRUE(kGetKMIDorPYProc.contains(QStringLiteral("GetKMIDorPY")));
}

TEST(SubjectCodes, ConversionEmptiesElementZeroOfTheTables)
{
    // Dirties element 0 first. Even id 5, which yields no name, must clean it.
    SubjectCodes[0] = QStringLiteral("wlj");
    SubjectNames[0] = QStringLiteral("物理旧体系");
    QString name, code;
    ScriptedMessageBoxes none;
    EXPECT_EQ(GetKMIDorPY(5, name, code, 2), QString());
    EXPECT_TRUE(SubjectCodes[0].isEmpty());
    EXPECT_TRUE(SubjectNames[0].isEmpty());
    EXPECT_TRUE(StageCodes[0].isEmpty());
    // Elements other than 0 have to survive the cleaning.
    EXPECT_EQ(SubjectNames[9], QStringLiteral("政治"));
}

} // namespace
