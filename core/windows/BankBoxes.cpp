#include "core/windows/BankBoxes.h"

#include "core/bank/BankOpening.h"
#include "core/bank/BankReplace.h"
#include "core/bank/Module1.h"
#include "core/bank/OpenBank.h"
#include "core/windows/FormJDT.h"
#include "platform/ui/ErrorScope.h"
#include "platform/ui/MessageBoxes.h"

#include <QDir>
#include <QStringList>
#include <memory>

namespace quor {

using ui::ErrorScope;

namespace {

StepRunner stepsOf(ErrorScope& s)
{
    return [&s](const std::function<void()>& step) { return s.step(step); };
}

// Who holds the locks and since when, and whether to take them over.
QString takeOverQuestion(OpenBank& bank, const QList<ForeignLock>& locks)
{
    QStringList holders;
    for (const ForeignLock& l : locks) {
        QString who;
        if (!l.linkTarget.isEmpty())
            who = QStringLiteral("无法识别（锁定文件是指向“%1”的符号链接，解除锁定只删除这个链接）")
                      .arg(QDir::toNativeSeparators(l.linkTarget));
        else if (!l.readable)
            who = QStringLiteral("无法识别（锁定文件为空或已损坏）");
        else
            who = QStringLiteral("计算机“%1”上的程序 %2（进程 %3）").arg(l.host, l.app).arg(l.pid);
        const QString holder = QStringLiteral("锁定者：%1\n锁定时间：%2")
                                   .arg(who, l.since.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")));
        if (!holders.contains(holder))
            holders << holder;
    }
    return bank.DBPath + QStringLiteral("\n题库已被锁定。\n") + holders.join(u'\n')
        + QStringLiteral("\n\n如果确认没有其它程序正在使用此题库，可以解除锁定并打开题库。是否解除锁定？");
}

// OpenDB under its error box, with the progress window while a bank's search index is built (its
// first opening).
BankOpenResult openDBInBox(OpenBank& bank, const StoreCheck& checkStore)
{
    BankOpenResult r;
    std::unique_ptr<FormJDT> jdt;
    const auto indexProgress = [&jdt](int percent) {
        if (!jdt) {
            jdt = std::make_unique<FormJDT>();
            jdt->show();
        }
        jdt->setProgress(percent, QString::number(percent) + QLatin1Char('%'));
    };
    ErrorScope::run(kOpenDBProc, [&](ErrorScope& s) { r = OpenDB(bank, stepsOf(s), indexProgress, checkStore); });
    return r;
}

// An opening whose locks of another computer or unreadable ones are shown and, after 是, taken over
// and the opening tried again from the start.
BankOpenResult withTakeOver(OpenBank& bank, const std::function<BankOpenResult()>& opening)
{
    for (;;) {
        const BankOpenResult r = opening();
        if (r.foreignLocks.isEmpty())
            return r;
        if (ui::question(takeOverQuestion(bank, r.foreignLocks)) != ui::Answer::Yes)
            return {}; // the user's own answer: nothing more to say
        if (!ErrorScope::run(kOpenDBProc, [&] { TakeOverLocks(r.foreignLocks); }))
            return {};
    }
}

// The refusal of r, or what the user should know about a bank that opened.
bool shown(const BankOpenResult& r)
{
    if (!r.message.isEmpty())
        ui::MsgBox(r.message);
    else if (r.opened && !r.notice.isEmpty())
        ui::warning(r.notice);
    return r.opened;
}

} // namespace

bool OpenDBInBoxes(OpenBank& bank)
{
    return shown(withTakeOver(bank, [&bank] { return openDBInBox(bank, {}); }));
}

QString SharedFolderNotice(const QStringList& otherBanks)
{
    return QStringLiteral("题库所在的文件夹中还有题库文件“%1”，它们与本题库共用题目内容文件：在一个题库中保存的题目"
                          "会替换另一个题库中编号相同的题目。")
               .arg(otherBanks.join(QStringLiteral("”、“")))
        + kSeparateBanksAdvice;
}

bool OpenBankInBoxes(OpenBank& bank)
{
    // The bank open already keeps its lock: opened again (a refresh), it says nothing new.
    const bool another = bank.BankOpen && !HoldsBankLock(bank, bank.DBPath);
    const BankOpening inBoxes{[](const std::function<void()>& step) {
                                  return ErrorScope::runThrough(kTestTkProc, step);
                              },
                              [&bank](const StoreCheck& checkStore) { return openDBInBox(bank, checkStore); }};
    if (!shown(withTakeOver(bank, [&] { return OpenBankWithStore(bank, inBoxes); })))
        return false;
    if (const QStringList others = another ? OtherBankFiles(bank.DBPath) : QStringList(); !others.isEmpty())
        ui::information(SharedFolderNotice(others));
    return true;
}

bool GetDocInBox(OpenBank& bank, DocFetch& rec, qint64 id, const QString& folder)
{
    if (id <= 0 || id == rec.id)
        return false;
    bool fetched = false;
    ErrorScope::run(kGetDocProc, [&](ErrorScope& s) { fetched = GetDoc(bank, rec, id, folder, stepsOf(s)); });
    return fetched;
}

void DuQuShiJuanInBox(OpenBank& bank, OpenPaper& paper, const QString& name)
{
    QStringList deleted;
    ErrorScope::run(kDuQuShiJuanProc, [&](ErrorScope& s) { deleted = DuQuShiJuan(bank, paper, name, stepsOf(s)); });
    for (const QString& note : deleted)
        ui::MsgBox(note);
}

bool SaveSetStepInBox(const std::function<void()>& save)
{
    return ErrorScope::run(kSaveSetProc, [&] { save(); });
}

bool SaveSetInBox()
{
    return SaveSetStepInBox(SaveSet);
}

void DftSetInitInBox()
{
    DftSetInit(SaveSetStepInBox);
}

void LoadSetFileInBoxes()
{
    const QString message = LoadSetFile(SaveSetStepInBox);
    if (!message.isEmpty())
        ui::MsgBox(message);
}

void MakeDocInPicInBox(const office::WordDoc& doc, office::DocPane*& hwnd, QWidget* pic)
{
    hwnd = nullptr;
    ErrorScope::run(kMakeDocInPicProc, [&](ErrorScope& s) { MakeDocInPic(doc, hwnd, pic, stepsOf(s)); });
}

void GetOrderByInBox(OpenBank& bank)
{
    ErrorScope::run(kGetOrderByProc, [&bank] { GetOrderBy(bank); });
}

} // namespace quor
