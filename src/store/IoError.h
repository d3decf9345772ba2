#pragma once
// The failure of a name-file operation: a system error in the platform's own code space, so that the
// application's error report, which knows no store, shows the system's description of it.
#include <system_error>

struct IoError : std::system_error {
    explicit IoError(unsigned long errorCode)
        : std::system_error(static_cast<int>(errorCode), std::system_category(), "I/O error"), code(errorCode) {}
    unsigned long code; // the same Win32 code as code().value(), as the system hands it out
};
