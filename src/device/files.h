#pragma once

#include <string>

// Plain files, opened by name in the working directory. Every failure of the
// file system becomes a numbered error.

// The whole content of the named file, byte for byte. Error 53 when there is
// no such file, 70 when it may not be read, 75 for a directory, and so on.
std::string readWholeFile(const std::string& name);

// The error number of a failed file operation's errno.
int errnoToErrorNumber(int errnoValue);
