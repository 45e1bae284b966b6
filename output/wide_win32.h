// Text between the program's UTF-8 and the wide characters of Windows' calls
// (output/files_win32.cpp).
#pragma once

#include <string>

std::wstring Wide(const std::string& text);
std::string Narrow(const std::wstring& wide);
