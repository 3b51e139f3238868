#pragma once
// Processor time of the calling thread: a check that one piece of work costs far less than another
// reads this rather than the wall clock, which a loaded machine stretches at random.
#include <QtGlobal>

#include <ctime>

namespace quor::test {

inline qint64 threadCpuNs()
{
    timespec t {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000000000 + t.tv_nsec;
}

} // namespace quor::test
