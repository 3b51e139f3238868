#pragma once
// Two questions for the tests that copy questions out of a bank (slide sets, electronic papers): one
// with a question and an answer document, one with a question document and its answer as text only.
// Header-only: only the executables that link the core include it.
#include "core/bank/ContentDocs.h"
#include "platform/os/FileBytes.h"
#include "support/FixtureStore.h"
#include "support/ProgramBank.h"

#include <QByteArray>
#include <utility>

namespace quor::test {

struct TwoQuestions {
    qint64 withAnswer = 0;
    qint64 textAnswer = 0; // answer text "答案B"
};

inline TwoQuestions addTwoQuestions(FixtureStoreBank& bank)
{
    TwoQuestions t;
    t.withAnswer = bank.addRow(QStringLiteral("timu"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, t.withAnswer, QStringLiteral("ti"), docBytes(300, 1));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, t.withAnswer, QStringLiteral("da"), docBytes(200, 2));
    t.textAnswer = bank.addRow(QStringLiteral("timu"), QStringLiteral("答案B"));
    StoreDocBytes(ProgramBank(), StoreKind::Dat, t.textAnswer, QStringLiteral("ti"), docBytes(250, 3));
    return t;
}

// The question and answer documents a fetch hands out for id (the answer empty when there is none).
inline std::pair<QByteArray, QByteArray> fetchedDocs(qint64 id)
{
    DocFetch f;
    EXPECT_TRUE(GetDoc(ProgramBank(), f, id, QStringLiteral("test")));
    return {ReadWholeFile(f.tiFile), f.daFile.isEmpty() ? QByteArray() : ReadWholeFile(f.daFile)};
}

} // namespace quor::test
