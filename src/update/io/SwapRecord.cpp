/*
 * Identifies folders by device, inode and birth time, and keeps the swap record as a small text
 * file in which each line is a key, a space and a value. writeSwapRecord builds the text and hands
 * it to AtomicFile; readSwapRecord splits it into fields and rebuilds the record, giving nothing
 * if a needed part is missing or malformed. identify supplies the identities that isStill compares
 * before removeIfStill deletes a folder.
 */
#include "update/io/SwapRecord.h"

#include "base/AtomicFile.h"
#include "base/FileContents.h"
#include "base/Paths.h"

#include <array>
#include <charconv>
#include <filesystem>
#include <map>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace vantora::AppUpdate {
namespace {

// Far more than any record needs; a larger file is not a record.
constexpr std::size_t maxRecordBytes = 16384;

// Used in both directions, by nameOf when writing and by stateNamed when reading. A state left out
// here would be written without a name, and its record then refused on reading.
constexpr std::array<std::pair<SwapRecord::State, std::string_view>, 5> stateNames{{
    {SwapRecord::State::staged, "staged"},
    {SwapRecord::State::pending, "pending"},
    {SwapRecord::State::trying, "trying"},
    {SwapRecord::State::confirmed, "confirmed"},
    {SwapRecord::State::undone, "undone"},
}};

std::string_view nameOf(SwapRecord::State state) {
    for (const auto& [each, name] : stateNames) {
        if (each == state) return name;
    }
    return {};
}

std::optional<SwapRecord::State> stateNamed(std::string_view name) {
    for (const auto& [each, eachName] : stateNames) {
        if (eachName == name) return each;
    }
    return std::nullopt;
}

// The path comes last because it may hold spaces; folderFrom takes whatever follows the third
// number whole.
std::string folderLine(const FolderId& folder) {
    return std::to_string(folder.device) + " " + std::to_string(folder.inode) + " " + std::to_string(folder.born) +
           " " + folder.path;
}

// Takes one number and the single space after it off the front: "2049 131 0 /opt/app" gives 2049
// and leaves "131 0 /opt/app". A number that overflows or has no space after it fails and leaves
// the text as it was.
template <typename Number>
bool readNumber(std::string_view& text, Number& number) {
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
    if (error != std::errc{} || end == text.data() + text.size() || *end != ' ') return false;
    text.remove_prefix(static_cast<std::size_t>(end - text.data()) + 1);
    return true;
}

// "<device> <inode> <birth> <path>"
std::optional<FolderId> folderFrom(std::string_view text) {
    FolderId folder;
    if (!readNumber(text, folder.device) || !readNumber(text, folder.inode) || !readNumber(text, folder.born) ||
        text.empty()) {
        return std::nullopt;
    }
    folder.path = std::string(text);
    return folder;
}

// Splits each line at its first space, so values may hold more of them. A last line without its
// line break voids the whole text, which catches a file cut short within a line. Of a repeated
// key, emplace keeps the first value.
std::optional<std::map<std::string, std::string, std::less<>>> fieldsOf(std::string_view text) {
    std::map<std::string, std::string, std::less<>> fields;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        if (end == std::string_view::npos) return std::nullopt;
        const std::string_view line = text.substr(0, end);
        text.remove_prefix(end + 1);
        const std::size_t space = line.find(' ');
        if (space == std::string_view::npos) return std::nullopt;
        fields.emplace(std::string(line.substr(0, space)), std::string(line.substr(space + 1)));
    }
    return fields;
}

}  // namespace

std::optional<FolderId> identify(const std::string& path) {
    struct statx info {};
    if (path.empty() || ::statx(AT_FDCWD, path.c_str(), AT_SYMLINK_NOFOLLOW, STATX_TYPE | STATX_INO | STATX_BTIME,
                                &info) != 0) {
        return std::nullopt;
    }
    // The mask tells which fields were filled in; without the type, nothing shows that this is a
    // folder.
    if ((info.stx_mask & STATX_TYPE) == 0 || !S_ISDIR(info.stx_mode)) return std::nullopt;
    // Seconds and nanoseconds become one number: 5 s and 7 ns give 5000000007.
    const std::uint64_t born = (info.stx_mask & STATX_BTIME) != 0
                                   ? static_cast<std::uint64_t>(info.stx_btime.tv_sec) * 1000000000u +
                                         info.stx_btime.tv_nsec
                                   : 0;
    return FolderId{path, makedev(info.stx_dev_major, info.stx_dev_minor), info.stx_ino, born};
}

bool isStill(const FolderId& folder) {
    const auto now = identify(folder.path);
    return now && *now == folder;
}

void removeIfStill(const FolderId& folder) {
    if (!isStill(folder)) return;
    std::error_code ignored;
    // remove_all deletes a link inside the folder but not what it points to, and this overload
    // puts file system errors in ignored instead of throwing.
    std::filesystem::remove_all(folder.path, ignored);
}

// Empty when there is no support folder, so nothing is read or written.
std::string swapRecordFile() {
    const std::string folder = Paths::dataDir();
    return folder.empty() ? "" : Paths::join(folder, swapRecordFileName);
}

std::optional<SwapRecord> readSwapRecord(const std::string& path) {
    const auto text = FileContents::read(path, maxRecordBytes);
    if (!text) return std::nullopt;
    const auto fields = fieldsOf(*text);
    if (!fields) return std::nullopt;
    const auto field = [&](std::string_view key) -> std::optional<std::string> {
        const auto found = fields->find(key);
        if (found == fields->end()) return std::nullopt;
        return found->second;
    };
    SwapRecord record;
    const auto state = stateNamed(field("state").value_or(""));
    const auto staging = folderFrom(field("staging").value_or(""));
    if (!state || !staging) return std::nullopt;
    record.state = *state;
    record.staging = *staging;
    // A staged record needs only these two fields; the rest of the struct keeps its defaults.
    if (record.state == SwapRecord::State::staged) return record;
    const auto oldCopy = folderFrom(field("old").value_or(""));
    const auto newCopy = folderFrom(field("new").value_or(""));
    const auto target = field("target");
    const auto oldVersion = field("old-version");
    const auto newVersion = field("new-version");
    // A version may be blank but its line must be there; half a swap record counts as none.
    if (!oldCopy || !newCopy || !target || !oldVersion || !newVersion) return std::nullopt;
    record.target = *target;
    record.oldCopy = *oldCopy;
    record.newCopy = *newCopy;
    record.oldVersion = *oldVersion;
    record.newVersion = *newVersion;
    return record;
}

bool writeSwapRecord(const std::string& path, const SwapRecord& record) {
    // A line break inside a value would start a new line, which fieldsOf would take for another
    // field or reject, so nothing is written.
    for (const std::string* value : {&record.staging.path, &record.target, &record.oldCopy.path, &record.newCopy.path,
                                     &record.oldVersion, &record.newVersion}) {
        if (value->find('\n') != std::string::npos) return false;
    }
    std::string text = "state " + std::string(nameOf(record.state)) + "\n";
    text += "staging " + folderLine(record.staging) + "\n";
    if (record.state != SwapRecord::State::staged) {
        text += "target " + record.target + "\n";
        text += "old " + folderLine(record.oldCopy) + "\n";
        text += "new " + folderLine(record.newCopy) + "\n";
        text += "old-version " + record.oldVersion + "\n";
        text += "new-version " + record.newVersion + "\n";
    }
    return AtomicFile::write(path, text).has_value();
}

// A record that is already gone is no error here.
void removeSwapRecord(const std::string& path) {
    std::error_code ignored;
    std::filesystem::remove(path, ignored);
}

}  // namespace vantora::AppUpdate
