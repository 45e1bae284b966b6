// The handlers of the signals that reach the show, which each platform's InstallBreakKeyHandler
// installs (signals_posix.cpp, signals_win32.cpp): the break key, and the signals that end the
// run, both called with the signal's number.
#pragma once

extern "C" void OnBreak(int signal);
extern "C" void OnEnd(int signal);
