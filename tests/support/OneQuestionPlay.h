/*
 * Building the object creates a document file in a temporary folder, opens it as the global
 * show::DocCn, adds the question and only then loads the bar; destruction takes this down again.
 * DocCn and QVSet are shared by the whole process, so a second object alive at once would replace
 * the first one's document.
 */
#pragma once
// quorshow's player with its bar loaded on a document of one question (题干), the bar's clock stopped.
// Header-only; the test links quor_show.
#include "platform/os/Paths.h"
#include "projection/FormQVTY.h"
#include "projection/store/Document.h"
#include "projection/wptPKG.h"

#include <QTemporaryDir>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>

namespace quor::test {

class OneQuestionPlay {
public:
    OneQuestionPlay()
    {
        const QString path = m_dir.filePath(QStringLiteral("class.QVTY"));
        qvty::SettingsRecord r;
        r.fullScreen = 0;
        EXPECT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
        show::DocCn = std::make_unique<qvty::Document>();
        show::DocCn->openReadOnly(path);
        // The append below needs a writable document.
        show::DocCn->reopenWritable();
        qvty::QuestionFields q;
        q.tmwb = QStringLiteral("题干");
        show::DocCn->appendQuestion(q);
        bar = new show::FormQVTY;
        EXPECT_TRUE(bar->Form_Load());
        bar->Timer1->stop();
        bar->show();
    }
    ~OneQuestionPlay()
    {
        // The bar goes before the document it was loaded on.
        delete bar;
        show::DocCn.reset();
        show::QVSet = {};
    }
    OneQuestionPlay(const OneQuestionPlay&) = delete;
    OneQuestionPlay& operator=(const OneQuestionPlay&) = delete;

    show::FormQVTY* bar = nullptr;

private:
    // Destroyed after the destructor's body, so the folder outlasts the open document.
    QTemporaryDir m_dir;
};

} // namespace quor::test
