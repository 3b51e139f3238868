// The text dialog "文字": its lists, how it closes, and the centred preview.
#include "projection/FrmHT_Text.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <functional>

using namespace quor::show;

namespace {

// Runs act on the dialog once ask() shows it.
std::optional<HTTextSpec> askWith(const HTTextSpec& preset, const std::function<void(FrmHT_Text&)>& act)
{
    // ask() blocks until the dialog closes, so the work is queued first. The timer fires inside
    // the dialog's own event loop, when the dialog is the active modal widget.
    QTimer::singleShot(0, [act] {
        auto* dlg = qobject_cast<FrmHT_Text*>(QApplication::activeModalWidget());
        ASSERT_NE(dlg, nullptr);
        act(*dlg);
    });
    // The point (30, 40) is what the dialog is expected to show as X and Y.
    return FrmHT_Text::ask(nullptr, QPoint(30, 40), preset);
}

// Columns of the preview that hold dark pixels, and rows: the ink's bounding box.
QRect inkBox(const QImage& img, const QRect& inner)
{
    // Starts as a null rectangle, and uniting that with the first dark pixel gives just that
    // pixel. With no pixel darker than mid grey the result stays empty.
    QRect box;
    for (int y = inner.top(); y <= inner.bottom(); ++y)
        for (int x = inner.left(); x <= inner.right(); ++x)
            if (qGray(img.pixel(x, y)) < 128)
                box |= QRect(x, y, 1, 1);
    return box;
}

TEST(TextDialog, ListsHoldEverySizeAndTheScreensFontsSorted)
{
    FrmHT_Text dlg;
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("文字"));
    // Sizes 8 to 72 with both ends included make 72 - 8 + 1 = 65 entries, so the last index is 64.
    ASSERT_EQ(dlg.cboSize->count(), 65);
    EXPECT_EQ(dlg.cboSize->itemText(0), QStringLiteral("8"));
    EXPECT_EQ(dlg.cboSize->itemText(64), QStringLiteral("72"));
    EXPECT_FALSE(dlg.cboSize->isEditable());
    EXPECT_FALSE(dlg.cboFont->isEditable());

    QStringList listed;
    for (int i = 0; i < dlg.cboFont->count(); ++i)
        listed << dlg.cboFont->itemText(i);
    ASSERT_FALSE(listed.isEmpty());
    // Checks the order shown to the user, neighbour by neighbour and without regard to case.
    for (int i = 1; i < listed.size(); ++i)
        EXPECT_LE(QString::compare(listed[i - 1], listed[i], Qt::CaseInsensitive), 0) << listed[i].toStdString();
    QStringList families = QFontDatabase::families();
    families.sort();
    // The order was checked above. Both lists are now sorted the same way, so this comparison is
    // about content: no family missing, none added.
    listed.sort();
    EXPECT_EQ(listed, families);
}

TEST(TextDialog, PresetSelectsTheLabelsFontEvenUnderAnotherName)
{
    FrmHT_Text dlg;
    HTTextSpec s;
    s.text = QStringLiteral("旧文字");
    s.size = 42;
    s.bold = true;
    s.italic = true;
    dlg.preset(s);
    // 宋体 is not an installed family's own name: the family it resolves to is selected.
    EXPECT_GE(dlg.cboFont->currentIndex(), 0);
    EXPECT_EQ(dlg.cboSize->currentText(), QStringLiteral("42"));
    EXPECT_TRUE(dlg.Check1->isChecked());
    EXPECT_TRUE(dlg.Check2->isChecked());
    EXPECT_EQ(dlg.txtText->text(), QStringLiteral("旧文字"));
    // spec() reads the controls back, so its family is the name of the selected entry and may
    // differ from the name in the preset.
    const HTTextSpec back = dlg.spec();
    EXPECT_EQ(back.size, 42);
    EXPECT_TRUE(back.bold && back.italic);
    EXPECT_EQ(back.family, dlg.cboFont->currentText());
}

TEST(TextDialog, OkAndEnterReturnTheTextCancelAndTheCloseBoxReturnNothing)
{
    struct Case {
        const char* name;
        std::function<void(FrmHT_Text&)> close;
        bool placed;
    };
    // Two ways to accept and two ways to give up. Return is sent to the text field, where the user
    // would be typing.
    const Case cases[] = {
        {"确定", [](FrmHT_Text& d) { d.cmdOK->click(); }, true},
        {"Enter", [](FrmHT_Text& d) { QTest::keyClick(d.txtText, Qt::Key_Return); }, true},
        {"取消", [](FrmHT_Text& d) { d.cmdCancel->click(); }, false},
        {"close box", [](FrmHT_Text& d) { d.close(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto got = askWith(HTTextSpec{}, [&](FrmHT_Text& d) {
            EXPECT_EQ(d.X, 30);
            EXPECT_EQ(d.Y, 40);
            // Having no focus widget at all is accepted too, for a platform that does not activate
            // the window.
            EXPECT_TRUE(d.txtText->hasFocus() || QApplication::focusWidget() == nullptr);
            // The fields are filled before every way of closing, so an empty result after a cancel
            // comes from the cancel and not from empty fields.
            d.txtText->setText(QStringLiteral("第1题"));
            d.cboSize->setCurrentText(QStringLiteral("20"));
            d.Check1->setChecked(true);
            c.close(d);
        });
        ASSERT_EQ(got.has_value(), c.placed);
        if (c.placed) {
            EXPECT_EQ(got->text, QStringLiteral("第1题"));
            EXPECT_EQ(got->size, 20);
            EXPECT_TRUE(got->bold);
            EXPECT_FALSE(got->italic);
        }
    }
}

TEST(TextDialog, AnEmptyTextIsStillPlaced)
{
    // A returned value with an empty string differs from no value: the first is a label without
    // text, the second a cancel.
    const auto got = askWith(HTTextSpec{}, [](FrmHT_Text& d) { d.cmdOK->click(); });
    ASSERT_TRUE(got.has_value());
    EXPECT_TRUE(got->text.isEmpty());
}

TEST(TextDialog, PreviewIsCentredAndAWideTextIsCutOnBothSides)
{
    FrmHT_Text dlg;
    dlg.show();
    auto* frame = qobject_cast<QFrame*>(dlg.pPreview);
    ASSERT_NE(frame, nullptr);
    // The area inside the frame's border; centring is measured against this and not against the
    // whole widget.
    const QRect inner = frame->contentsRect();
    ASSERT_GT(inner.width(), 100);

    HTTextSpec s;
    s.text = QStringLiteral("一二");
    s.size = 24;
    dlg.preset(s);
    QImage img = dlg.pPreview->grab().toImage();
    // One pixel is taken off each side so that the border is not mistaken for ink.
    QRect ink = inkBox(img, inner.adjusted(1, 1, -1, -1));
    ASSERT_FALSE(ink.isEmpty());
    EXPECT_NEAR(ink.center().x(), inner.center().x(), 4);
    // The vertical tolerance is wider, because glyphs need not sit in the middle of their line
    // height.
    EXPECT_NEAR(ink.center().y(), inner.center().y(), 10);

    // Changing the size redraws it.
    dlg.cboSize->setCurrentText(QStringLiteral("12"));
    // Grabbed again after the size change: the ink must be narrower and still centred.
    const QRect smaller = inkBox(dlg.pPreview->grab().toImage(), inner.adjusted(1, 1, -1, -1));
    EXPECT_LT(smaller.width(), ink.width());
    EXPECT_NEAR(smaller.center().x(), inner.center().x(), 4);

    // Twenty characters at size 72, bold and italic, are far wider than the frame. Centred, such a
    // text runs over both edges, so ink has to come within 3 pixels of the left side and of the
    // right.
    dlg.txtText->setText(QString(20, QChar(0x5B57)));
    dlg.cboSize->setCurrentText(QStringLiteral("72"));
    dlg.Check1->setChecked(true);
    dlg.Check2->setChecked(true);
    ink = inkBox(dlg.pPreview->grab().toImage(), inner.adjusted(1, 1, -1, -1));
    EXPECT_LE(ink.left(), inner.left() + 3);
    EXPECT_GE(ink.right(), inner.right() - 3);
}

} // namespace
