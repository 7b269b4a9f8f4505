#include "update/io/LastCheck.h"

#include "base/Paths.h"
#include "base/AtomicFile.h"
#include "base/FileContents.h"
#include "update/JsonReader.h"

#include <chrono>
#include <filesystem>

namespace vantora::AppUpdate {
namespace {

// Far more than the record ever needs; a larger file is not a record.
constexpr std::size_t maxRecordBytes = 64 * 1024;

}  // namespace

double lastChecked(const std::string& dir) {
    const auto bytes = FileContents::read(Paths::join(dir, stampFile), maxRecordBytes);
    if (!bytes) return 0;
    const auto record = readJson(*bytes);
    if (!record || !record->is_object()) return 0;
    const auto found = record->find("last_check");
    if (found == record->end() || !found->is_number()) return 0;
    return found->get<double>();
}

void stampCheck(const std::string& dir, double when) {
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    nlohmann::json record = nlohmann::json::object();
    record["last_check"] = when;
    (void)AtomicFile::write(Paths::join(dir, stampFile), record.dump() + "\n");
}

bool shouldCheck(const std::string& dir, int intervalHours, double now) {
    const double elapsed = now - lastChecked(dir);
    return elapsed < 0 || elapsed >= intervalHours * 3600.0;
}

double secondsSince1970() {
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

}  // namespace vantora::AppUpdate
