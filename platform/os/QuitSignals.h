#pragma once
// A polite kill (SIGTERM, SIGINT, SIGHUP) ends the program through its event loop, so that main() gets to
// run its clean-up (quitting the office it started) instead of dying on the spot.
namespace quor::os {

// Installs the handlers once; call after the application object exists. Each signal makes the event loop
// leave with exit code 128 + the signal's number. The handlers reset to the default on delivery, so a
// second signal of the same kind ends a program that no longer answers.
void quitOnSignals();

// The signal that asked the program to end, 0 when none came. main() checks it before entering the event
// loop: a request that arrived while no loop ran would otherwise be lost.
int quitSignal();

} // namespace quor::os
