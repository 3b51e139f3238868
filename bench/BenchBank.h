#pragma once
// The 100,000-question bank the browsing and query benchmarks share: made once by makebank (beside
// the benchmark) in the temporary folder and kept there.
#include "core/BankState.h"
#include "core/ContentStore.h"
#include "platform/ui/MessageBoxes.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

#include <cstdio>

namespace quor::bench {

inline constexpr int kQuestions = 100'000;

inline QString bankPath()
{
    return QDir::temp().filePath(QStringLiteral("quor-bench-browse-%1/bench.TDB").arg(kQuestions));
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
            {QStringLiteral("--count"), QString::number(kQuestions), bankPath()});
    return p.waitForFinished(600'000) && p.exitCode() == 0 && QFileInfo::exists(bankPath());
}

// Makes the bank when needed and opens it as the program's bank (TestTk); false, with the reason
// printed, when there is none or it is refused. Boxes it raises go to the installed service.
inline bool openBank()
{
    if (!ensureBank()) {
        std::fprintf(stderr, "no bank at %s\n", qPrintable(bankPath()));
        return false;
    }
    DBPath = bankPath();
    BankOpen = true;
    if (!TestTk()) {
        std::fprintf(stderr, "bank refused\n");
        return false;
    }
    std::printf("bank: %d questions, %s\n", kQuestions, qPrintable(bankPath()));
    return true;
}

} // namespace quor::bench
