// Runtime error texts by number, and the checked subscript every array access goes through.
#include <cmath>
#include <string>

#include "platform/platform.h"

std::string error_text(int number) {
    switch (number) {
        case kIllegalFunctionCall: return "Illegal function call";
        case kOverflow: return "Overflow";
        case kSubscriptOutOfRange: return "Subscript out of range";
        case kDivisionByZero: return "Division by zero";
        case kBadFileNameOrNumber: return "Bad file name or number";
        case kFileNotFound: return "File not found";
        case 54: return "Bad file mode";
        case 55: return "File already open";
        case kDiskFull: return "Disk full";
        case 62: return "Input past end of file";
        case 64: return "Bad file name";
        case 67: return "Too many files";
        case kPermissionDenied: return "Permission denied";
        case kPathFileAccessError: return "Path/File access error";
        case kPathNotFound: return "Path not found";
        default: return "Unprintable error";
    }
}

std::optional<int> checked_subscript(double index, int lower, int upper, std::source_location where) {
    // Compared in double before any conversion, so NaN and huge indices fail
    // the test instead of wrapping into range.
    const double rounded = std::nearbyint(index);
    if (rounded >= lower && rounded <= upper) [[likely]]
        return static_cast<int>(rounded);
    raise_runtime_error(kSubscriptOutOfRange, error_text(kSubscriptOutOfRange), where);
    return std::nullopt;
}
