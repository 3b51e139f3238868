// The chapter tree and the commands on a node: found by stored values, written in one transaction.
#include "core/bank/OpenBank.h"
#include "core/bankwrites/BankRows.h"
#include "support/ProgramBank.h"

#include "maintenance/ChapterStatements.h"

#include <functional>

namespace quor::test {
namespace {

// Tests the chapter tree and the commands that add, rename and delete its nodes. SetUp fills 章节
// and timu with the same seven places, and a test runs commands and compares both tables as lines
// of text. A node is addressed by the values on its path: edition, then chapter, then section.
// Null and empty text are different values on that path, which is why this constant and t() are
// kept apart throughout.
const QVariant Null;

// Turns UTF-8 text into a value. An empty string gives an empty text, not a null one, so t("") and
// Null reach different rows.
QVariant t(const char* s)
{
    return QString::fromUtf8(s);
}

class Chapters : public BankRows {
protected:
    void SetUp() override
    {
        // The base class prepares the bank that fill() writes to, so it has to run first.
        BankRows::SetUp();
        fill();
    }

    void fill()
    {
        // Two editions share a chapter name; names hold "'", "\" and "%"; one chapter is empty; Nulls.
        const QList<QVariantList> rows = {
            {t("人教版"), t("第一章 集合"), t("1.1 集合")},  {t("人教版"), t("第一章 集合"), t("1.2 子集")},
            {t("人教版"), t("第二章 函数"), t("2.1 函数")},  {t("北师大版"), t("第一章 集合"), t("1.1 集合")},
            {t("O'Reilly\\x"), t("50%章"), Null},           {t("人教版"), t(""), t("")},
            {Null, Null, t("孤节")},
        };
        // Question numbers are given explicitly and start at 1 on each call. Refilled tables
        // therefore show the same numbers, and expected lines such as "4:北师大版|…" hold for all
        // cases.
        qint64 id = 0;
        for (const QVariantList& r : rows) {
            exec(QStringLiteral("insert into 章节 (教材版本, 章, 节) values (?, ?, ?)"), r);
            exec(QStringLiteral("insert into timu (库编号, 教材版本, 章, 节) values (?, ?, ?, ?)"), QVariantList{++id} + r);
        }
    }

    // Makes null visible, since toString() would turn both null and empty text into an empty
    // string.
    static QString show(const QVariant& v) { return v.isNull() ? QStringLiteral("<null>") : v.toString(); }
    static QStringList triples(const QString& table)
    {
        QStringList out;
        for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("select 教材版本, 章, 节 from ") + table
                                               + QStringLiteral(" order by 编号")))
            out << show(r[0]) + u'|' + show(r[1]) + u'|' + show(r[2]);
        return out;
    }
    static QStringList chapterRows() { return triples(QStringLiteral("章节")); }
    // The number in front ties each line to one question, so a test sees which question moved and
    // not just that some row has the new place.
    static QStringList questionRows()
    {
        QStringList out;
        for (const QVariantList& r : ProgramBank().DBCn.rows(QStringLiteral("select 库编号, 教材版本, 章, 节 from timu order by 库编号")))
            out << r[0].toString() + u':' + show(r[1]) + u'|' + show(r[2]) + u'|' + show(r[3]);
        return out;
    }
};

TEST_F(Chapters, TreeHasOneChainPerTripleInPinyinOrderWithNullsApart)
{
    AddChapter(ProgramBank(), t("人教版"), t("第一章 集合"), t("1.1 集合")); // a duplicate shows once
    QStringList lines;
    // Walks the tree depth first and puts one dash per level before the value. It is a
    // std::function because the lambda has to call itself by name.
    std::function<void(const QList<ChapterBranch>&, int)> walk = [&](const QList<ChapterBranch>& level, int depth) {
        for (const ChapterBranch& b : level) {
            lines << QString(depth, u'-') + show(b.value);
            walk(b.children, depth + 1);
        }
    };
    walk(ChapterTree(ProgramBank()), 0);
    // Null comes first, then the Latin name, then bei before ren. Within 人教版 the empty chapter
    // leads, and 第二章 stands before 第一章 because er sorts before yi.
    EXPECT_EQ(lines, (QStringList{"<null>", "-<null>", "--孤节", "O'Reilly\\x", "-50%章", "--<null>", "北师大版",
                                  "-第一章 集合", "--1.1 集合", "人教版", "-", "--", "-第二章 函数", "--2.1 函数",
                                  "-第一章 集合", "--1.1 集合", "--1.2 子集"}));
    // The path decides the level of the answer: one value gives the chapters of that edition, two
    // give the sections of that chapter.
    EXPECT_EQ(ChapterValues(ProgramBank(), {t("人教版")}), (QVariantList{t(""), t("第二章 函数"), t("第一章 集合")}));
    EXPECT_EQ(ChapterValues(ProgramBank(), {Null, Null}), QVariantList{t("孤节")});
}

// Each command on a fresh fixture: the chapter rows and the questions left afterwards.
TEST_F(Chapters, CommandsChangeOnlyTheNodesRowsAndQuestions)
{
    const QStringList allChapters = chapterRows();
    const QStringList allQuestions = questionRows();
    struct Case {
        const char* name;
        std::function<void()> run;
        QStringList chaptersGone;  // rows of the fixture that go (by their text)
        QStringList chaptersAdded; // rows appended
        QStringList questions;     // the questions afterwards; empty = unchanged
        // This flag decides what is compared, not whether the list above is empty. Deleting all
        // chapters with their questions sets it to false and expects an empty list.
        bool questionsUnchanged = true;
    };
    // The delete commands return how many questions went with the node, and 0 when the last
    // argument keeps them. Deleting 人教版 gives 4, for questions 1, 2, 3 and 6.
    const QList<Case> cases = {
        {"delete 人教版\\第一章 keeps 北师大版's chapter of that name",
         [] { EXPECT_EQ(DeleteChapterNode(ProgramBank(), {t("人教版"), t("第一章 集合")}, true), 2); },
         {"人教版|第一章 集合|1.1 集合", "人教版|第一章 集合|1.2 子集"}, {},
         {"3:人教版|第二章 函数|2.1 函数", "4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "6:人教版||",
          "7:<null>|<null>|孤节"},
         false},
        {"delete an edition",
         [] { EXPECT_EQ(DeleteChapterNode(ProgramBank(), {t("人教版")}, true), 4); },
         {"人教版|第一章 集合|1.1 集合", "人教版|第一章 集合|1.2 子集", "人教版|第二章 函数|2.1 函数", "人教版||"}, {},
         {"4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "7:<null>|<null>|孤节"}, false},
        {"delete a section keeping its questions",
         [] { EXPECT_EQ(DeleteChapterNode(ProgramBank(), {t("人教版"), t("第一章 集合"), t("1.2 子集")}, false), 0); },
         {"人教版|第一章 集合|1.2 子集"}, {}, {}, true},
        {"delete the empty chapter matches '' only",
         [] { EXPECT_EQ(DeleteChapterNode(ProgramBank(), {t("人教版"), t("")}, true), 1); },
         {"人教版||"}, {},
         {"1:人教版|第一章 集合|1.1 集合", "2:人教版|第一章 集合|1.2 子集", "3:人教版|第二章 函数|2.1 函数",
          "4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "7:<null>|<null>|孤节"},
         false},
        {"delete a Null section under quote, backslash and percent names",
         [] { EXPECT_EQ(DeleteChapterNode(ProgramBank(), {t("O'Reilly\\x"), t("50%章"), Null}, true), 1); },
         {"O'Reilly\\x|50%章|<null>"}, {},
         {"1:人教版|第一章 集合|1.1 集合", "2:人教版|第一章 集合|1.2 子集", "3:人教版|第二章 函数|2.1 函数",
          "4:北师大版|第一章 集合|1.1 集合", "6:人教版||", "7:<null>|<null>|孤节"},
         false},
        {"delete all, questions kept", [] { EXPECT_EQ(DeleteAllChapters(ProgramBank(), false), 0); }, allChapters, {}, {}, true},
        {"delete all with questions", [] { EXPECT_EQ(DeleteAllChapters(ProgramBank(), true), 7); }, allChapters, {}, {}, false},
        {"add an edition alone", [] { AddChapter(ProgramBank(), t("苏教版"), t(""), t("")); }, {}, {"苏教版||"}, {}, true},
        {"add under a chapter", [] { AddChapter(ProgramBank(), t("人教版"), t("第二章 函数"), t("2.2 性质")); }, {},
         {"人教版|第二章 函数|2.2 性质"}, {}, true},
        {"add a duplicate triple", [] { AddChapter(ProgramBank(), t("人教版"), t("第一章 集合"), t("1.1 集合")); }, {},
         {"人教版|第一章 集合|1.1 集合"}, {}, true},
        {"rename an edition",
         [] { RenameChapterNode(ProgramBank(), {t("北师大版")}, {t("北师大版'2")}); },
         {"北师大版|第一章 集合|1.1 集合"}, {"北师大版'2|第一章 集合|1.1 集合"},
         {"1:人教版|第一章 集合|1.1 集合", "2:人教版|第一章 集合|1.2 子集", "3:人教版|第二章 函数|2.1 函数",
          "4:北师大版'2|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "6:人教版||", "7:<null>|<null>|孤节"},
         false},
        {"rename a chapter onto another merges and keeps sections",
         [] { RenameChapterNode(ProgramBank(), {t("人教版"), t("第二章 函数")}, {t("人教版"), t("第一章 集合")}); },
         {"人教版|第二章 函数|2.1 函数"}, {"人教版|第一章 集合|2.1 函数"},
         {"1:人教版|第一章 集合|1.1 集合", "2:人教版|第一章 集合|1.2 子集", "3:人教版|第一章 集合|2.1 函数",
          "4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "6:人教版||", "7:<null>|<null>|孤节"},
         false},
        {"rename a section moves it under another edition",
         [] {
             // Old and new path have the same length. Question 2 moves to 北师大版, while its
             // neighbour 1 in the same chapter stays.
             RenameChapterNode(ProgramBank(), {t("人教版"), t("第一章 集合"), t("1.2 子集")}, {t("北师大版"), t("第一章 集合"), t("1.2 子集")});
         },
         {"人教版|第一章 集合|1.2 子集"}, {"北师大版|第一章 集合|1.2 子集"},
         {"1:人教版|第一章 集合|1.1 集合", "2:北师大版|第一章 集合|1.2 子集", "3:人教版|第二章 函数|2.1 函数",
          "4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "6:人教版||", "7:<null>|<null>|孤节"},
         false},
        {"rename a Null chapter",
         [] { RenameChapterNode(ProgramBank(), {Null, Null}, {t("X"), t("Y")}); },
         {"<null>|<null>|孤节"}, {"X|Y|孤节"},
         {"1:人教版|第一章 集合|1.1 集合", "2:人教版|第一章 集合|1.2 子集", "3:人教版|第二章 函数|2.1 函数",
          "4:北师大版|第一章 集合|1.1 集合", "5:O'Reilly\\x|50%章|<null>", "6:人教版||", "7:X|Y|孤节"},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both tables are emptied and filled again, so a case never sees the changes of the one
        // before and the lists taken at the start stay valid.
        exec(QStringLiteral("delete from 章节"));
        exec(QStringLiteral("delete from timu"));
        fill();
        c.run();
        // Renamed rows keep their place in 编号 order; compare as sets of rows.
        QStringList expected = allChapters;
        // Takes out one copy per entry, so the lists also check how many equal rows there are.
        for (const QString& gone : c.chaptersGone)
            expected.removeOne(gone);
        // Adding a triple that exists appends a second equal row, and the expected list then holds
        // it twice.
        expected += c.chaptersAdded;
        QStringList actual = chapterRows();
        expected.sort();
        actual.sort();
        EXPECT_EQ(actual, expected);
        // Questions are compared in number order without sorting, because renaming does not change
        // their numbers.
        EXPECT_EQ(questionRows(), c.questionsUnchanged ? allQuestions : c.questions);
    }
}

TEST_F(Chapters, AFailureInsideTheWriteChangesNothing)
{
    const QStringList chapters = chapterRows();
    const QStringList questions = questionRows();
    // The question half fails after the chapter rows were deleted or renamed.
    exec(QStringLiteral("create trigger refuse_d before delete on timu begin select raise(abort, 'refused'); end"));
    // In SQLite an abort raised by a trigger undoes just the failing statement. Earlier changes to
    // 章节 stay in the open transaction, so they disappear only if the command rolls the whole of it
    // back.
    exec(QStringLiteral("create trigger refuse_u before update on timu begin select raise(abort, 'refused'); end"));
    EXPECT_THROW(DeleteChapterNode(ProgramBank(), {t("人教版")}, true), Error);
    EXPECT_THROW(DeleteAllChapters(ProgramBank(), true), Error);
    // The update trigger stops this one, the delete trigger the two above.
    EXPECT_THROW(RenameChapterNode(ProgramBank(), {t("人教版"), t("第一章 集合")}, {t("人教版"), t("新章")}), Error);
    // Compared once after all three failures, so a trace left by any of them would show here.
    EXPECT_EQ(chapterRows(), chapters);
    EXPECT_EQ(questionRows(), questions);
}

} // namespace
} // namespace quor::test
