#pragma once

#include <cstddef>
#include <expected>
#include <string>

// Reads a whole file with a limit on its size, so that a file the user (or
// anything else) put in the support folder cannot exhaust memory.
namespace vantora::FileContents {

enum class ReadFailure {
    missing,     // nothing at the path
    unreadable,  // not a regular file, no permission, or a read error
    tooLarge,    // more than the limit
};

std::expected<std::string, ReadFailure> read(const std::string& path, std::size_t maxBytes);

}  // namespace vantora::FileContents
