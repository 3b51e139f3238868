#pragma once
// The 100,000-question bank the browsing and query benchmarks share: made once by makebank (beside
// the benchmark) in the temporary folder and kept there.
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

// Any box is a failure of the run: it is printed and answered with its first button.
class PrintedBoxes : public ui::MessageBoxes {
public:
    ui::Answer show(const ui::MessageBox& box) override
    {
        std::fprintf(stderr, "box: %s\n", qPrintable(box.text));
        ++shown;
        return box.buttons == ui::Buttons::YesNoCancel || box.buttons == ui::Buttons::YesNo ? ui::Answer::Yes
                                                                                              : ui::Answer::Ok;
    }
    int shown = 0;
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

} // namespace quor::bench
