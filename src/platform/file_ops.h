// Creating a file afresh for writing and renaming files, with the system's
// error numbers, for files the program keeps appending to (its log).
#pragma once

#include <string>

#include "platform/confined_open.h"

namespace tabloom::platform {

// Creates the file for writing (0600), emptying one that is there.
OpenOutcome create_truncated(const std::string& path);
// Renames `from` over `to`; 0 or the error number (ENOENT: no `from`).
int rename_path(const std::string& from, const std::string& to);
// The error number that means "no such file".
int no_such_file_error();

}  // namespace tabloom::platform
