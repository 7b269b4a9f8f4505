#pragma once

#include <expected>
#include <string>
#include <string_view>
#include <system_error>

// Replaces a file as a whole: readers and a crash at any moment see either
// the old file or the new one, never a part of either.
namespace vantora::AtomicFile {

// Writes contents to a new temporary file beside path, flushes it to disk,
// renames it over path and flushes the folder. The file gets the permission
// bits of mode, whatever the umask. On failure path is untouched, the
// temporary file is removed and the error says why.
std::expected<void, std::error_code> write(const std::string& path, std::string_view contents, unsigned mode = 0600);

// Removes the temporary files that writes to path left beside it when the
// program was killed midway. Call it only while nothing writes to path.
void removeLeftovers(const std::string& path);

}  // namespace vantora::AtomicFile
