#pragma once
// Gives the terminal back when the process dies of a signal it cannot finish its work after:
// a crash (SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT, SIGTRAP, SIGSYS), Ctrl-\ (SIGQUIT) or the
// CPU time limit (SIGXCPU). The handler may only use async-signal-safe calls, so everything
// is prepared beforehand: the shell's terminal modes and the bytes that reset the screen
// (attributes, keypad, cursor, and the cursor under the grid so that the shell's prompt lands
// below it). It writes them with write(2), sets the modes with tcsetattr, and lets the signal
// take its default action.

#include <termios.h>

#include <string>

namespace console {

// Installs the handlers. `reset` is truncated to what the prepared buffer holds.
void armCrashRestore(int terminalDescriptor, const termios& shellModes, const std::string& reset);
// New reset bytes for a handler already armed (the window's size changed).
void updateCrashReset(const std::string& reset);
// Puts the default actions back (the terminal has been handed back normally).
void disarmCrashRestore();

}  // namespace console
