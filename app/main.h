// The program as each platform's entry runs it: main_posix.cpp, and main_win32.cpp for Windows.
#pragma once

#include <string>
#include <vector>

#include "app/options.h"

// The program with these arguments (those after its name), or with options already parsed; its
// exit code.
int RunProgram(std::vector<std::string> arguments);
int RunProgram(const Options& options);
// Whether standard error is a terminal, where a headless run shows its progress line. Each
// platform's entry has it.
bool ErrorsToTerminal();
