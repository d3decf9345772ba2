#pragma once
// The failure of a name-file operation. It travels up unhandled to the application's error report,
// which shows the system's description of `code`.
#include <stdexcept>

struct IoError : std::runtime_error {
    explicit IoError(unsigned long errorCode) : std::runtime_error("I/O error"), code(errorCode) {}
    unsigned long code;
};
