/*
 * Checks the helpers for temporary names, random numbers, text conversion, template copies, window
 * pictures and file dialogs. Tests that touch files run on the HelpersTest fixture, which points
 * the global program folders into a temporary folder; the pure text and number tests need no
 * fixture. Several helpers complete their arguments in place, so the tests check the variables
 * passed in as well as the result. The dialog tests drive a real QFileDialog through runDialog or
 * put a scripted chooser in its place.
 */
#include "HelpersFixture.h"

#include "core/windows/CommonDialog.h"
#include "core/windows/FileChooser.h"
#include "core/bank/MdlSYS.h"
#include "platform/os/Error.h"
#include "platform/ui/MessageBoxes.h"
#include "support/PrintQt.h"

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QImage>
#include <QLineEdit>
#include <QRegularExpression>
#include <QTimer>
#include <QWidget>

#include <map>
#include <set>

using namespace quor;
using quor::ui::Answer;
using quor::ui::ScriptedMessageBoxes;

namespace {

using MdlSYSTest = test::HelpersTest;

TEST_F(MdlSYSTest, TmpNameCompletesFolderAndExtension)
{
    // Both are completed in place: the folder gains its trailing separator and the extension its
    // dot. The path is built from the completed forms, which is why folder.size() can be used to
    // cut out the name.
    QString folder = root(), ext = QStringLiteral("doc");
    const QString path = GetTmpName(folder, ext, 6);
    EXPECT_EQ(folder, root() + u'/');
    EXPECT_EQ(ext, QStringLiteral(".doc"));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[a-z]{6}\\.doc$")).match(path.mid(folder.size())).hasMatch())
        << path.toStdString();
    EXPECT_TRUE(path.startsWith(folder));
    // The function hands out a free name and creates nothing; the caller has to make the file.
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST_F(MdlSYSTest, TakenNamesGrowByTheCounter)
{
    QString folder = root() + u'/', ext = QStringLiteral(".bin");
    // A copy of the generator's state. Putting it back makes the next call draw the same letters,
    // which is how the test forces a collision.
    const std::mt19937 saved = RandomEngine();
    const QString first = GetTmpName(folder, ext, 6);
    const QString letters = first.mid(folder.size(), 6);
    test::writeFile(first, "x");
    test::writeFile(folder + letters + "1.bin", "x");
    RandomEngine() = saved; // the same letters are drawn again
    // With letters "abcdef" the taken names are abcdef.bin and abcdef1.bin. The counter is
    // appended to the last name tried, so 1 and then 2 give abcdef12.bin.
    EXPECT_EQ(GetTmpName(folder, ext, 6), folder + letters + "12.bin");

    // Folders: the counter replaces the previous one.
    RandomEngine() = saved;
    const QString dir = TempFolder(root());
    ASSERT_EQ(dir, root() + u'/' + letters);
    QDir().mkpath(dir);
    QDir().mkpath(dir + "1");
    RandomEngine() = saved;
    // The counter starts again from the bare letters here: abcdef and abcdef1 are taken, so the
    // result is abcdef2, not abcdef12.
    EXPECT_EQ(TempFolder(root()), dir + "2");
    EXPECT_FALSE(QFileInfo::exists(dir + "2"));
}

TEST(RandomHelpers, IntRngCoversTheWholeRangeOnly)
{
    std::set<int> seen;
    // With 2000 draws the chance of missing one of six values is negligible, so the exact
    // comparison does not make the test flaky.
    for (int i = 0; i < 2000; ++i)
        seen.insert(GetIntRng(1, 6));
    EXPECT_EQ(seen, (std::set<int>{1, 2, 3, 4, 5, 6}));

    // Bounds of 40000 raise an Error, although the range would hold one value.
    EXPECT_THROW(GetIntRng(40000, 40000), Error);
}

TEST(RandomHelpers, SjsKeepsItsEndsAndDrawsTheLowEndHalfAsOften)
{
    std::map<double, int> count;
    for (int i = 0; i < 200000; ++i)
        ++count[GetSJS(0, 255)];
    // The map is sorted by key, so its first and last keys are the smallest and largest numbers
    // drawn.
    EXPECT_EQ(count.begin()->first, 0);
    EXPECT_EQ(count.rbegin()->first, 255);
    EXPECT_EQ(count.size(), 256u);
    // Indexing a map inserts missing keys, so this must come after the size check. An ordinary
    // value turns up about 780 times in 200000 draws. The low end is expected at half of that and
    // the high end at one and a half times; the wide limits absorb the random spread.
    const double ratioLow = double(count[0]) / count[1];
    const double ratioHigh = double(count[255]) / count[254];
    EXPECT_GT(ratioLow, 0.3);
    EXPECT_LT(ratioLow, 0.7);
    EXPECT_GT(ratioHigh, 1.2);
    EXPECT_LT(ratioHigh, 1.8);
}

TEST(TextHelpers, DblToByte)
{
    const std::pair<QVariant, int> cases[] = {
        {QVariant(123456789012.0), 132}, // one root: 351,364 mod 256
        {QVariant(QStringLiteral("123456789012")), 132},
        {QVariant(QStringLiteral("300abc")), 44},
        {QVariant(255.0), 255},
        {QVariant(256.0), 0},
        {QVariant(1000.0), 32}, // "1000" is too long for 3: root 31.6 rounds to 32
        {QVariant(2.5), 2},     // rounding goes to the even neighbour
        {QVariant(-5.0), -5},
    };
    ScriptedMessageBoxes none;
    // The limit for each case, by position. A number with more characters than its limit is
    // replaced by its root before the remainder by 256 is taken. "300abc" counts as 300, which
    // fits in 5, so no root is taken and 300 - 256 gives 44.
    const int limits[] = {9, 9, 5, 3, 3, 3, 5, 5};
    int i = 0;
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(DblToByte(value, limits[i++]), expected) << value.toString().toStdString();

    // Too long for 3, so a root would be needed, and a negative number has none.
    EXPECT_THROW(DblToByte(QVariant(-123456.0), 3), Error);
}

TEST(TextHelpers, FileNamePieces)
{
    ScriptedMessageBoxes none;
    EXPECT_EQ(GetWJM(QStringLiteral("D:\\试卷\\2008期中.doc")), QStringLiteral("2008期中"));
    EXPECT_EQ(GetWJM(QStringLiteral("/home/t/paper.v2.doc")), QStringLiteral("paper.v2"));
    EXPECT_EQ(GetWJM(QStringLiteral("name.doc")), QStringLiteral("name"));
    QString base, ext;
    // Unlike GetWJM this keeps the folder in the base name, and it returns the extension in lower
    // case without its dot.
    GetExet(QStringLiteral("D:\\a\\b.DOC"), base, ext);
    EXPECT_EQ(base, QStringLiteral("D:\\a\\b"));
    EXPECT_EQ(ext, QStringLiteral("doc"));

    // The dot in the folder "t.d" does not count as an extension, so both names are refused.
    for (const QString& bad : {QStringLiteral("/home/t.d/paper"), QStringLiteral("noext")}) {
        EXPECT_THROW(GetWJM(bad), Error) << bad.toStdString();
        EXPECT_THROW(GetExet(bad, base, ext), Error) << bad.toStdString();
    }
}

TEST(TextHelpers, TextConversions)
{
    QString letters = QStringLiteral("ＡＢＥ选Ｃ");
    // The argument is converted in place as well as returned. The full-width Ｅ stays as it is
    // while Ａ, Ｂ and Ｃ change.
    EXPECT_EQ(QuanJiaoToBanJiao(letters), QStringLiteral("ABＥ选C"));
    EXPECT_EQ(letters, QStringLiteral("ABＥ选C"));

    // A field of 500 characters: three letters, a NUL and 496 spaces. The trailing spaces go, but
    // the NUL stays and ends the trimming.
    QString field = QStringLiteral("abc") + QChar(0) + QString(496, u' ');
    EXPECT_EQ(GetJGtxt(field), QStringLiteral("abc") + QChar(0));
    EXPECT_EQ(GetJGtxt(QString(500, u' ')), QString());

    const QString a = GetGUID(), b = GetGUID();
    EXPECT_NE(a, b);
    const QRegularExpression form(QStringLiteral("^\\{[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{12}\\}$"));
    EXPECT_TRUE(form.match(a).hasMatch()) << a.toStdString();
}

TEST_F(MdlSYSTest, MakeResCopiesTheTemplateAskingBeforeItReplaces)
{
    test::writeFile(AppDir + "MYQV.dll", "template");
    const QString target = root() + "/out.QVTY";
    int asked = 0;
    // Builds the question callback with a fixed answer; the shared counter shows whether MakeRes
    // asked at all.
    auto answer = [&](bool yes) {
        return [&asked, yes] {
            ++asked;
            return yes;
        };
    };

    QString name = QStringLiteral("MYQV.dll");
    EXPECT_EQ(MakeRes(name, target, answer(true)), MakeResResult::Made);
    EXPECT_EQ(asked, 0); // nothing to replace: no question
    EXPECT_EQ(name, AppDir + "MYQV.dll");
    EXPECT_EQ(test::fileBytes(target), QByteArray("template"));

    test::writeFile(target, "mine");
    QFile(target).setPermissions(QFileDevice::ReadOwner); // read-only is replaced too
    // MakeRes replaces the name with the full path it looked at, so the bare name is set again
    // before each call.
    name = QStringLiteral("MYQV.dll");
    EXPECT_EQ(MakeRes(name, target, answer(false)), MakeResResult::Kept);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(test::fileBytes(target), QByteArray("mine"));

    name = QStringLiteral("myqv.DLL"); // found without regard to case
    EXPECT_EQ(MakeRes(name, target, answer(true)), MakeResResult::Made);
    EXPECT_EQ(asked, 2);
    EXPECT_EQ(test::fileBytes(target), QByteArray("template"));

    name = QStringLiteral("MYUDB.dll");
    EXPECT_EQ(MakeRes(name, root() + "/pkg.udb", answer(true)), MakeResResult::Missing);
    // The name is completed even when the template is missing, so the caller can append it to the
    // message.
    EXPECT_EQ(kMakeResMissing + name, QStringLiteral("系统文件丢失，丢失文件为：") + AppDir + "MYUDB.dll");
    EXPECT_FALSE(QFileInfo::exists(root() + "/pkg.udb"));
}

TEST_F(MdlSYSTest, BackgroundPictureComesFromTheWindowsName)
{
    // The picture is half the window's size. Point (10, 10) lies on it and (70, 50) beyond it; a
    // tiled picture would be red at both.
    QImage red(40, 30, QImage::Format_RGB32);
    red.fill(Qt::red);
    ASSERT_TRUE(red.save(PicDir + "FormPKG.jpg", "JPG"));

    QWidget form;
    form.setObjectName(QStringLiteral("FormPKG"));
    form.resize(80, 60);
    QString file;
    LoadBjPic(file, &form);
    EXPECT_EQ(file, PicDir + "FormPKG.jpg");
    const QImage shot = form.grab().toImage();
    const QColor inside = shot.pixelColor(10, 10);
    // JPEG is lossy, so the colour is tested against limits and not for equality.
    EXPECT_GT(inside.red(), 200);
    EXPECT_LT(inside.green(), 60);
    EXPECT_NE(shot.pixelColor(70, 50), inside); // drawn once, not tiled

    QWidget other;
    other.setObjectName(QStringLiteral("FormNone"));
    const QString before = other.styleSheet();
    QString none;
    LoadBjPic(none, &other);
    // Without a picture the file name is still filled in, with the extension in capitals, and the
    // window's style is left untouched.
    EXPECT_EQ(none, PicDir + "FormNone.JPG");
    EXPECT_EQ(other.styleSheet(), before);
}

TEST(FileDialogs, FilterConversion)
{
    // The input alternates description and patterns, split by bars. Semicolons become spaces,
    // pairs are joined by two semicolons, and "*.*" becomes "*" so that names without a dot match
    // too.
    EXPECT_EQ(QtFileFilter(QStringLiteral("Excel文件|*.xls;*.xlsx")), QStringLiteral("Excel文件 (*.xls *.xlsx)"));
    EXPECT_EQ(QtFileFilter(TDBFilter), QStringLiteral("quorbank文件 (*.TDB *.MDB)"));
    EXPECT_EQ(QtFileFilter(QStringLiteral("*.xls|*.xls|所有文件|*.*")), QStringLiteral("*.xls (*.xls);;所有文件 (*)"));
}

// Runs ShowFileDialog and lets act handle the dialog once it is shown.
QString runDialog(const QString& filter, int mode, std::function<void(QFileDialog*)> act)
{
    // ShowFileDialog blocks until the dialog closes, so the handler is queued first and runs
    // inside the dialog's own event loop. It must accept or reject the dialog, or the call would
    // not return.
    QTimer::singleShot(0, [act] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog)
            ADD_FAILURE() << "no file dialog shown";
        // This also runs with a null pointer when no dialog was found, so each handler checks for
        // that first.
        act(dialog);
    });
    return ShowFileDialog(filter, mode);
}

TEST_F(MdlSYSTest, FileDialogTitlesModesAndCancel)
{
    const std::tuple<int, QString, QFileDialog::AcceptMode> modes[] = {
        {0, QString(), QFileDialog::AcceptOpen},
        {1, QStringLiteral("保存文件"), QFileDialog::AcceptSave},
        {2, QStringLiteral("打开文件"), QFileDialog::AcceptOpen},
    };
    for (const auto& [mode, title, accept] : modes) {
        const QString chosen = runDialog(TDBFilter, mode, [&](QFileDialog* d) {
            if (!d)
                return;
            EXPECT_EQ(d->windowTitle(), title);
            EXPECT_EQ(d->acceptMode(), accept);
            EXPECT_EQ(d->nameFilters(), QStringList{QtFileFilter(TDBFilter)});
            d->reject();
        });
        EXPECT_EQ(chosen, QString()) << mode;
    }
}

TEST_F(MdlSYSTest, FileDialogReturnsTheChosenPath)
{
    const QString bank = root() + QStringLiteral("/物理.tdb");
    test::writeFile(bank, "bank");
    const QString chosen = runDialog(TDBFilter, 2, [&](QFileDialog* d) {
        if (!d)
            return;
        d->setDirectory(root());
        d->selectFile(bank);
        // QFileDialog makes accept() protected, while QDialog has it public; the call is virtual
        // and still reaches the file dialog's version.
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(chosen, bank);
}

// A name typed without the dialog's own extension gets it, also when the name holds a dot; a name that
// ends in one of the dialog's extensions (any case) stays as typed, and so do open dialogs and cancels.
TEST_F(MdlSYSTest, SaveDialogsAddTheirOwnExtension)
{
    const QString udb = QStringLiteral("资源文件|*.udb");
    const QString qvty = QStringLiteral("quorshow文件|*.QVTY");
    const QString any = QStringLiteral("所有文件|*.*");
    const struct {
        QString filter, typed, expected;
        // Cases are saves unless they say otherwise; the last one is an open request and keeps its
        // name as typed.
        FileRequest::Kind kind = FileRequest::Save;
    } cases[] = {
        {udb, "walkpkg", "walkpkg.udb"},
        {qvty, "slides", "slides.QVTY"},
        {qvty, "slides.qvty", "slides.qvty"},
        {TDBFilter, "初二.物理", "初二.物理.TDB"},
        {TDBFilter, "题库v1.2", "题库v1.2.TDB"},
        {TDBFilter, "2025.1期中", "2025.1期中.TDB"},
        {TDBFilter, "旧.mdb", "旧.mdb"},
        {any, "x", "x"},
        {udb, "walkpkg", "walkpkg", FileRequest::Open},
    };
    // The text after the last dot counts as an extension only if the filter lists it. In "题库v1.2"
    // the ".2" is not listed, so the filter's first extension, .TDB, is added; "旧.mdb" matches
    // *.MDB and stays.
    for (const auto& c : cases) {
        ScriptedFileChooser chooser{root() + u'/' + c.typed};
        EXPECT_EQ(chooseFile({c.kind, QString(), c.filter, QString()}), root() + u'/' + c.expected)
            << c.typed.toStdString();
    }
    ScriptedFileChooser cancel{QString()};
    // An empty path means cancelled and must not turn into a bare ".udb".
    EXPECT_EQ(chooseFile({FileRequest::Save, QString(), udb, QString()}), QString());
    // The real save dialog too.
    const QString chosen = runDialog(TDBFilter, 1, [&](QFileDialog* d) {
        if (!d)
            return;
        d->setDirectory(root());
        d->selectFile(QStringLiteral("题库v1.2"));
        static_cast<QDialog*>(d)->accept();
    });
    EXPECT_EQ(chosen, root() + QStringLiteral("/题库v1.2.TDB"));
}

} // namespace
