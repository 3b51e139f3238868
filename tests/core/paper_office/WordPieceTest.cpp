// Pieces: a long document built from small hidden documents joined every few items.
#include "core/bank/WordPiece.h"
#include "platform/office/WordDoc.h"
#include "support/OfficeTestEnv.h"
#include "support/PrintQt.h"

#include <QFile>

#include <gtest/gtest.h>

using namespace quor;
using office::WordDoc;

namespace {

const auto* const kEnv = test::addOfficeTestEnv(test::OfficeView::Headless);

// Items 1..n, each a bold heading and a plain line, through pieces of three items.
QString build(int n)
{
    WordDoc target = WordDoc::createHidden();
    {
        Piece piece(target, 3);
        for (int i = 1; i <= n; ++i) {
            piece.doc().appendParagraph(QStringLiteral("题%1").arg(i), true, 255);
            piece.doc().appendParagraph(QStringLiteral("行%1").arg(i), false, -1);
            piece.itemDone();
            if (piece.full() || i == n)
                piece.flush();
        }
        EXPECT_EQ(piece.items(), 0);
    }
    const QString text = target.text();
    target.close();
    return text;
}

TEST(WordPiece, JoinsEveryFewItemsInOrder)
{
    // The target keeps its own first paragraph and no empty paragraph stands between pieces.
    EXPECT_EQ(build(7),
              QStringLiteral("\r题1\r行1\r题2\r行2\r题3\r行3\r题4\r行4\r题5\r行5\r题6\r行6\r题7\r行7\r"));
    EXPECT_EQ(build(0), QStringLiteral("\r"));
}

TEST(WordPiece, AnUnflushedPieceIsDropped)
{
    WordDoc target = WordDoc::createHidden();
    WordDoc kept;
    {
        Piece piece(target);
        piece.doc().appendParagraph(QStringLiteral("不要"), false, -1);
        piece.itemDone();
        kept = piece.doc();
        EXPECT_FALSE(piece.full());
    }
    EXPECT_FALSE(kept.answers());
    EXPECT_EQ(target.text(), QStringLiteral("\r"));
    target.close();
}

// Kept pieces join a second document in the same order, and go with the Piece; unkept ones never stay.
TEST(WordPiece, KeptPiecesJoinAnotherDocumentAndGoWithThePiece)
{
    WordDoc target = WordDoc::createHidden();
    WordDoc second = WordDoc::createHidden();
    QStringList files;
    {
        Piece piece(target, 1);
        piece.keepJoined();
        for (const QString& t : {QStringLiteral("甲"), QStringLiteral("乙")}) {
            piece.doc().appendParagraph(t, false, -1);
            piece.itemDone();
            piece.flush();
        }
        files = piece.joined();
        ASSERT_EQ(files.size(), 2);
        for (const QString& f : files)
            EXPECT_TRUE(QFile::exists(f)) << f.toStdString();
        for (const QString& f : files)
            second.appendFile(f);
    }
    for (const QString& f : files)
        EXPECT_FALSE(QFile::exists(f)) << f.toStdString();
    EXPECT_EQ(target.text(), QStringLiteral("\r甲\r乙\r"));
    EXPECT_EQ(second.text(), target.text());
    target.close();
    second.close();

    WordDoc plain = WordDoc::createHidden();
    {
        Piece piece(plain, 1);
        piece.doc().appendParagraph(QStringLiteral("丙"), false, -1);
        piece.itemDone();
        piece.flush();
        EXPECT_TRUE(piece.joined().isEmpty());
    }
    plain.close();
}

} // namespace
