// 投影设置 on a document made by the store: what each button stores, and what it leaves alone.
#include "projection/FormQVSet.h"
#include "projection/ShowState.h"
#include "projection/wptPKG.h"
#include "projection/store/Document.h"
#include "platform/os/Paths.h"
#include "platform/ui/MessageBoxes.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include "projection/TypeText.h"
#include <gtest/gtest.h>
#include <string>

using namespace quor;
using namespace quor::show;
using ui::Answer;

namespace {

QByteArray fileBytes(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

class SettingsDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        path = dir.filePath(QStringLiteral("课堂.QVTY"));
        QFile::remove(qvty::defaultsFilePath());
        QDir(os::programDir() + QStringLiteral("模板")).removeRecursively();
        qvty::SettingsRecord r;
        r.setOpenPassword(QStringLiteral("open1"));
        r.setEditPassword(QStringLiteral("edit1"));
        r.zoom = 150;
        r.timingMode = qvty::CountUp;
        r.timePerQuestion = 1.5;
        r.autoNext = -1;
        r.setTemplateName(QStringLiteral("没有了.doc"));
        ASSERT_TRUE(qvty::createDocument(path, r, os::appDir() + qvty::kTemplateFile));
        AskPassword = [](PwdPrompt, const QString&, const QByteArray&) { return true; };
        ASSERT_TRUE(OpenDB(path));
        stored = DocCn->settingsImage();
    }
    void TearDown() override
    {
        AskPassword = nullptr;
        DocCn.reset();
        DocReadOnly = false;
    }
    // The record as the file holds it now, read by a connection of its own.
    qvty::SettingsRecord onDisk() const
    {
        qvty::Document d;
        d.openReadOnly(path);
        return d.readSettings();
    }

    QTemporaryDir dir;
    QString path;
    QByteArray stored;
};

} // namespace

TEST_F(SettingsDialog, LoadsTheRecordWithoutShowingAPassword)
{
    FormQVSet f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("投影设置"));
    EXPECT_EQ(f.TextpwdOpen->text(), kPwdPlaceholder);
    EXPECT_EQ(f.TextPWDEdit->text(), kPwdPlaceholder);
    // Both boxes stay masked while the user types into them.
    for (QLineEdit* e : {f.TextpwdOpen, f.TextPWDEdit}) {
        e->setFocus();
        test::typeText(e, QStringLiteral("x"));
        EXPECT_EQ(e->echoMode(), QLineEdit::Password);
        EXPECT_NE(e->displayText(), e->text());
    }
    EXPECT_TRUE(f.CheckFull->isChecked()); // a new document plays full screen
    EXPECT_EQ(f.TextZoom->text(), QStringLiteral("150"));
    EXPECT_EQ(f.ComboJS->currentText(), QStringLiteral("每题正计时"));
    EXPECT_EQ(f.TextTime->text(), QStringLiteral("1.5"));
    EXPECT_TRUE(f.CheckAuto->isChecked());
    // A template the folders no longer hold stays chosen.
    EXPECT_EQ(f.ComboMB->currentText(), QStringLiteral("没有了.doc"));
    EXPECT_EQ(f.ComboMB->itemText(0), kNoTemplate);
    EXPECT_NE(f.ComboMB->findText(QStringLiteral("标准模板.doc")), -1);
    EXPECT_TRUE(f.Command1->isEnabled());
}

TEST_F(SettingsDialog, UntouchedKeepsClearedRemovesTypedReplaces)
{
    const QString guid = DocCn->guid();
    ASSERT_FALSE(guid.isEmpty());
    const qvty::SettingsRecord before = onDisk();
    {
        FormQVSet f;
        f.TextZoom->setText(QStringLiteral("120.5abc"));
        f.ComboJS->setCurrentIndex(3);
        f.CheckFull->setChecked(false);
        f.Command1->click();
        EXPECT_EQ(f.result(), QDialog::Accepted);
    }
    qvty::SettingsRecord r = onDisk();
    EXPECT_EQ(r.openHash, before.openHash);
    EXPECT_EQ(r.editHash, before.editHash);
    EXPECT_EQ(r.zoom, 120); // halves to the even neighbour
    EXPECT_EQ(r.timingMode, qvty::CountDown);
    EXPECT_EQ(r.fullScreen, 0);
    EXPECT_EQ(DocCn->guid(), guid);
    EXPECT_EQ(QVSet, r);
    {
        FormQVSet f;
        f.TextpwdOpen->selectAll();
        QTest::keyClick(f.TextpwdOpen, Qt::Key_Backspace);
        f.TextPWDEdit->selectAll();
        test::typeText(f.TextPWDEdit, QStringLiteral("新密码"));
        f.Command1->click();
    }
    r = onDisk();
    EXPECT_FALSE(r.hasOpenPassword());
    EXPECT_TRUE(qvty::checkPassword(r.editHash, QStringLiteral("新密码")));
    EXPECT_FALSE(qvty::checkPassword(r.editHash, QStringLiteral("edit1")));
    EXPECT_EQ(DocCn->guid(), guid);
}

TEST_F(SettingsDialog, TooLongPasswordStopsBothButtons)
{
    const QString pw129(129, QLatin1Char('a'));
    for (int box = 0; box < 2; ++box) {
        for (int button = 0; button < 2; ++button) {
            SCOPED_TRACE(box * 2 + button);
            FormQVSet f;
            QLineEdit* e = box == 0 ? f.TextpwdOpen : f.TextPWDEdit;
            e->selectAll();
            test::typeText(e, pw129);
            ui::ScriptedMessageBoxes boxes{Answer::Ok};
            (button == 0 ? f.Command1 : f.Command4)->click();
            ASSERT_EQ(boxes.shown().size(), 1);
            EXPECT_EQ(boxes.shown().at(0).text, kPwdTooLong);
            EXPECT_NE(f.result(), QDialog::Accepted);
            EXPECT_EQ(DocCn->settingsImage(), stored);
            EXPECT_FALSE(QFile::exists(qvty::defaultsFilePath()));
        }
    }
    // 128 characters are accepted, counted as characters: 128 outside the basic plane are 256
    // UTF-16 units.
    const QString wide = QString::fromUcs4(std::u32string(128, U'\U0002000B').c_str(), 128);
    for (const QString& pw : {QString(128, QLatin1Char('b')), wide}) {
        FormQVSet f;
        f.TextpwdOpen->setText(pw);
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        f.Command1->click();
        EXPECT_TRUE(boxes.shown().isEmpty());
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_TRUE(qvty::checkPassword(onDisk().openHash, pw));
    }
}

TEST_F(SettingsDialog, TemplateChosenAndNone)
{
    // The user's own folder wins over the installed one for the same name.
    const QString userDir = os::programDir() + QStringLiteral("模板");
    QDir().mkpath(userDir);
    {
        QFile f(userDir + QStringLiteral("/标准模板.doc"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("user's template");
        QFile other(userDir + QStringLiteral("/笔记.txt"));
        ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    }
    {
        FormQVSet f;
        EXPECT_EQ(f.ComboMB->findText(QStringLiteral("笔记.txt")), -1);
        f.ComboMB->setCurrentText(QStringLiteral("标准模板.doc"));
        f.Command1->click();
    }
    EXPECT_EQ(DocCn->playTemplate(), QByteArray("user's template"));
    EXPECT_EQ(onDisk().templateName(), QStringLiteral("标准模板.doc"));
    {
        FormQVSet f;
        EXPECT_EQ(f.ComboMB->currentText(), QStringLiteral("标准模板.doc"));
        f.ComboMB->setCurrentIndex(0);
        f.Command1->click();
    }
    EXPECT_TRUE(DocCn->playTemplate().isEmpty());
    EXPECT_EQ(onDisk().templateName(), kNoTemplate);
    FormQVSet f;
    EXPECT_EQ(f.ComboMB->currentText(), kNoTemplate);
}

TEST_F(SettingsDialog, DefaultsRoundTripAndMissingFile)
{
    {
        FormQVSet f;
        ui::ScriptedMessageBoxes boxes{Answer::Ok};
        f.Command3->click();
        ASSERT_EQ(boxes.shown().size(), 1);
        EXPECT_EQ(boxes.shown().at(0).text, kNoDefaults);
        EXPECT_EQ(f.TextZoom->text(), QStringLiteral("150"));
    }
    {
        FormQVSet f;
        f.ComboJS->setCurrentIndex(3);
        f.TextTime->setText(QStringLiteral("2"));
        f.Command4->click();
    }
    const QByteArray defaults = fileBytes(qvty::defaultsFilePath());
    ASSERT_EQ(defaults.size(), qvty::kRecordSize);
    EXPECT_EQ(quint8(defaults.at(qvty::kOffTimingMode)), 4);
    // The defaults file holds hashes only: the password's text is nowhere in it.
    EXPECT_FALSE(defaults.contains("open1"));
    // The document itself is unchanged by 设为默认.
    EXPECT_EQ(DocCn->settingsImage(), stored);

    FormQVSet f;
    f.ComboJS->setCurrentIndex(0);
    f.TextTime->setText(QStringLiteral("9"));
    f.Command3->click();
    EXPECT_EQ(f.ComboJS->currentText(), QStringLiteral("每题倒计时"));
    EXPECT_EQ(f.TextTime->text(), QStringLiteral("2"));
    // The defaults carry the document's passwords as hashes; the boxes show placeholders.
    EXPECT_EQ(f.TextpwdOpen->text(), kPwdPlaceholder);
    f.Command1->click();
    const qvty::SettingsRecord r = onDisk();
    EXPECT_EQ(r.timingMode, qvty::CountDown);
    EXPECT_TRUE(qvty::checkPassword(r.openHash, QStringLiteral("open1")));
}

TEST_F(SettingsDialog, CancelCloseBoxAndReadOnlyStoreNothing)
{
    {
        FormQVSet f;
        f.show();
        f.TextZoom->setText(QStringLiteral("300"));
        f.Command2->click();
        EXPECT_EQ(f.result(), QDialog::Rejected);
    }
    {
        FormQVSet f;
        f.show();
        f.TextZoom->setText(QStringLiteral("300"));
        f.close();
    }
    EXPECT_EQ(DocCn->settingsImage(), stored);
    DocReadOnly = true;
    FormQVSet f;
    EXPECT_FALSE(f.Command1->isEnabled());
}
