// Loaded into a test's office (LD_PRELOAD): a thread that the office's X11 plugin resumes runs for a fifth of
// a second before the plugin goes on. The office's selection manager, as its thread starts, looks whether the
// plugin has made the pipe that wakes it yet; when the thread wins that race, as it often does on a loaded
// computer, it asks the display server every second who owns the clipboard, for as long as the office runs.
#include <dlfcn.h>
#include <time.h>

#include <cstring>

extern "C" void osl_resumeThread(void* thread)
{
    using Resume = void (*)(void*);
    static const auto real = reinterpret_cast<Resume>(dlvsym(RTLD_NEXT, "osl_resumeThread", "UDK_3_0_0"));
    real(thread);
    Dl_info caller{};
    if (dladdr(__builtin_return_address(0), &caller) && caller.dli_fname
        && std::strstr(caller.dli_fname, "libvclplug_gen")) {
        const timespec fifth{0, 200000000};
        nanosleep(&fifth, nullptr);
    }
}
