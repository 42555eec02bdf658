// Helpers of the process entry: the console, the command line and UTF-16 to
// UTF-8 conversion. Main thread only.
#ifndef QUILLET_HOST_UTILS_H_
#define QUILLET_HOST_UTILS_H_

#include <string>
#include <vector>

// Gives the process a new console and points standard output and error at
// it. Without a console (AllocConsole fails) nothing changes.
void OpenConsole();

// The command-line arguments after the program name, as UTF-8, in order. An
// argument that cannot be converted keeps its place as an empty string; an
// unsplittable command line gives an empty list.
std::vector<std::string> ReadCommandLineArguments();

// Converts a NUL-terminated UTF-16 text to UTF-8 with the strict policy of
// quillet::win::Utf16ToUtf8Strict. Null, empty and invalid input (such as an
// unpaired surrogate) give an empty string.
std::string ToUtf8(const wchar_t* utf16_string);

#endif  // QUILLET_HOST_UTILS_H_
