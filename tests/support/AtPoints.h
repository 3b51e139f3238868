#pragma once
// A test acting as the product passes its named points (platform/os/TestPoints.h).
#include "platform/os/TestPoints.h"

#include <algorithm>
#include <initializer_list>
#include <utility>
#include <vector>

namespace quor::test {

// The handler of every point while it lives; the one before it comes back after.
class AtPoints {
public:
    explicit AtPoints(TestPointHandler act) : m_before(InstallTestPointHandler(std::move(act))) {}
    ~AtPoints() { InstallTestPointHandler(std::move(m_before)); }
    AtPoints(const AtPoints&) = delete;
    AtPoints& operator=(const AtPoints&) = delete;

private:
    TestPointHandler m_before;
};

// A handler that gives the step of the given points to act and lets the others pass.
template <class F> TestPointHandler AtSteps(std::initializer_list<TestPoint> points, F act)
{
    return [which = std::vector<TestPoint>(points), act = std::move(act)](TestPoint p, const QString& step, int) {
        if (std::find(which.begin(), which.end(), p) != which.end())
            act(step);
    };
}

} // namespace quor::test
