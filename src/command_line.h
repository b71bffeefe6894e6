// A Windows command line split into its words, as the C runtime splits it
// for main's argv. Pure string logic: the Windows platform layer uses it on
// GetCommandLineW(), and the tests check it on any system.
#pragma once

#include <string>
#include <vector>

namespace platform {

// The program's name first, then each argument. Never empty: an empty
// command line gives one empty program name.
std::vector<std::wstring> split_command_line(const wchar_t* command_line);

}  // namespace platform
