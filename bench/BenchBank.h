#pragma once
// The generated bank the browsing and query benchmarks share: made once by makebank (beside the
// benchmark) and kept. QUOR_BENCH_QUESTIONS sets its size (default 100,000), QUOR_BENCH_BANKS the
// folder the banks are kept in (default the temporary folder); a 1,000,000-question bank takes
// about 18 GB.
#include "bench/ProgramBank.h"
#include "core/bank/BankOpening.h"
#include "core/bank/ContentStore.h"
#include "core/bank/OpenBank.h"
#include "core/bank/ProgramState.h"
#include "core/windows/BankBoxes.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace quor::bench {

inline int questionCount()
{
    bool ok = false;
    const int n = qEnvironmentVariableIntValue("QUOR_BENCH_QUESTIONS", &ok);
    return ok && n > 0 ? n : 100'000;
}

inline QString bankPath()
{
    const QString root = qEnvironmentVariableIsEmpty("QUOR_BENCH_BANKS") ? QDir::tempPath()
                                                                         : qEnvironmentVariable("QUOR_BENCH_BANKS");
    return QDir(root).filePath(QStringLiteral("quor-bench-browse-%1/bench.TDB").arg(questionCount()));
}

// Any box is a failure of the run: it is printed and answered with its first button. Installed
// for the object's lifetime.
class PrintedBoxes : public ui::MessageBoxes {
public:
    PrintedBoxes() : m_previous(install(this)) {}
    ~PrintedBoxes() override { install(m_previous); }
    ui::Answer show(const ui::MessageBox& box) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        ++shown;
        return box.buttons == ui::Buttons::YesNoCancel || box.buttons == ui::Buttons::YesNo ? ui::Answer::Yes
                                                                                              : ui::Answer::Ok;
    }
    int shown = 0;

private:
    ui::MessageBoxes* m_previous;
};

// Makes the bank when it is not there yet; false when makebank failed.
inline bool ensureBank()
{
    if (QFileInfo::exists(bankPath()))
        return true;
    QDir().mkpath(QFileInfo(bankPath()).path());
    QProcess p;
    p.setProcessChannelMode(QProcess::ForwardedChannels);
    p.start(QCoreApplication::applicationDirPath() + QStringLiteral("/makebank"),
            {QStringLiteral("--count"), QString::number(questionCount()), bankPath()});
    return p.waitForFinished(-1) && p.exitCode() == 0 && QFileInfo::exists(bankPath());
}

// Opens path as the program's bank through TestTk alone (no boxes); false when it is refused.
inline bool openBankAt(const QString& path)
{
    OpenBank& bank = ProgramBank();
    bank.DBPath = path;
    bank.BankOpen = true;
    return TestTk(ProgramBank()).opened;
}

// Makes the bank when needed and opens it as the program's bank (TestTk); false, with the reason
// printed, when there is none or it is refused. Boxes it raises go to the installed service.
inline bool openBank()
{
    OpenBank& bank = ProgramBank();
    if (!ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bankPath()));
        return false;
    }
    bank.DBPath = bankPath();
    bank.BankOpen = true;
    if (!OpenBankInBoxes(ProgramBank())) {
        std::fprintf(stderr, "bank refused\n");
        return false;
    }
    std::printf("bank: %d questions, %s\n", questionCount(), qPrintable(bankPath()));
    return true;
}

// Makes the bank when needed and opens a copy of its database, made in folder, as the program's
// bank, so that the run never writes the kept bank. The question store beside the copy is a link to
// the bank's (it is only read); the paper store is small and may be written, so it is copied. Returns
// the copy's path, or an empty one with the reason printed.
inline QString openBankCopy(const QString& folder)
{
    OpenBank& bank = ProgramBank();
    if (!ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bankPath()));
        return {};
    }
    const QFileInfo from(bankPath());
    const QDir to(folder);
    const QString copied = to.filePath(from.fileName());
    bool ok = QFile::copy(from.filePath(), copied);
    for (const char* store : {"dat.cdx", "dat1.bin", "sjk.cdx", "sjk1.bin"}) {
        const QString name = QString::fromLatin1(store);
        const QString source = from.dir().filePath(name);
        if (!ok || !QFileInfo::exists(source))
            continue;
        ok = name.startsWith(QLatin1String("sjk")) ? QFile::copy(source, to.filePath(name))
                                                   : QFile::link(source, to.filePath(name));
    }
    if (!ok) {
        std::fprintf(stderr, "no copy of the bank at %s\n", qPrintable(bankPath()));
        return {};
    }
    bank.DBPath = copied;
    bank.BankOpen = true;
    if (!OpenBankInBoxes(ProgramBank())) {
        std::fprintf(stderr, "bank refused\n");
        return {};
    }
    std::printf("bank: %d questions, a copy of %s\n", questionCount(), qPrintable(bankPath()));
    return copied;
}

} // namespace quor::bench
