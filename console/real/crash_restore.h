#pragma once
// Gives the terminal back when the process dies of a signal it cannot finish its work after:
// a crash (SIGSEGV, SIGABRT, SIGBUS, SIGFPE) or Ctrl-\ (SIGQUIT). The handler may only use
// async-signal-safe calls, so everything is prepared beforehand: the shell's terminal modes
// and the bytes that reset the screen (attributes, cursor, keypad). It writes them with
// write(2), sets the modes with tcsetattr, and lets the signal take its default action.

#include <termios.h>

#include <string>

namespace console {

// Installs the handlers. `reset` is truncated to what the prepared buffer holds.
void armCrashRestore(int terminalDescriptor, const termios& shellModes, const std::string& reset);
// Puts the default actions back (the terminal has been handed back normally).
void disarmCrashRestore();

}  // namespace console
