#pragma once
// The start every benchmark program shares: a folder of its own for the run (the program folder,
// settings and recent banks under home/, files the run makes beside it), never the current folder or
// the user's; the application, on the offscreen platform when there is no X display or the widgets
// need none; the office when the figures need it; Google Benchmark's flags. The office is quit when
// the object goes.
#include "core/bank/ProgramState.h"
#include "platform/office/OfficeApp.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <memory>
#include <vector>

namespace quor::bench {

struct ProgramNeeds {
    enum class Office { No, WithDisplay, Yes };
    Office office = Office::No;
    bool offscreen = false; // the widgets are never shown, even under X
};

class Program {
public:
    Program(int& argc, char** argv, ProgramNeeds needs = {})
        : m_display(!qEnvironmentVariableIsEmpty("DISPLAY"))
    {
        if (needs.offscreen || !m_display)
            qputenv("QT_QPA_PLATFORM", "offscreen");
        qputenv("QUOR_HOME", m_dir.filePath(QStringLiteral("home")).toUtf8());
        m_app = std::make_unique<QApplication>(argc, argv);
        InitProgramPaths();
        QDir().mkpath(SysDir);
        using Office = ProgramNeeds::Office;
        if (needs.office == Office::Yes || (needs.office == Office::WithDisplay && m_display)) {
            try {
                office::OfficeApp::instance().ensureRunning();
                // Timed as the programs the teacher works in run.
                office::OfficeApp::instance().limitEachAction();
                m_office = true;
            } catch (const std::exception& e) {
                std::printf("office not available (%s): the office figures are skipped\n", e.what());
            }
        }
        benchmark::Initialize(&argc, argv);
    }
    ~Program()
    {
        if (m_office)
            office::OfficeApp::instance().quit();
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // An X display: panes and visible documents can be shown.
    bool display() const { return m_display; }
    bool office() const { return m_office; }
    // The run's folder, for the files it makes; removed at the end.
    const QTemporaryDir& dir() const { return m_dir; }

    int run()
    {
        benchmark::RunSpecifiedBenchmarks();
        benchmark::Shutdown();
        return 0;
    }

private:
    QTemporaryDir m_dir;
    bool m_display;
    std::unique_ptr<QApplication> m_app;
    bool m_office = false;
};

inline double median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t m = v.size() / 2;
    return v.size() % 2 ? v[m] : (v[m - 1] + v[m]) / 2;
}

inline double msSince(const QElapsedTimer& t) { return double(t.nsecsElapsed()) / 1e6; }

} // namespace quor::bench
