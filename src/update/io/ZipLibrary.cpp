#include "update/io/ZipLibrary.h"

#include "base/RuntimeLibrary.h"

#include <optional>

namespace vantora::AppUpdate {
namespace {

std::optional<ZipLibrary> load() {
    const auto library = RuntimeLibrary::open("libzip.so.4");
    ZipLibrary entries;
    const bool complete = library.find("zip_open", entries.open) && library.find("zip_discard", entries.discard) &&
                          library.find("zip_get_num_entries", entries.getNumEntries) &&
                          library.find("zip_get_name", entries.getName) &&
                          library.find("zip_file_get_external_attributes", entries.fileGetExternalAttributes) &&
                          library.find("zip_fopen_index", entries.fopenIndex) &&
                          library.find("zip_fread", entries.fread) && library.find("zip_fclose", entries.fclose);
    if (!complete) return std::nullopt;
    return entries;
}

}  // namespace

const ZipLibrary* ZipLibrary::get() {
    static const std::optional<ZipLibrary> opened = load();
    return opened ? &*opened : nullptr;
}

}  // namespace vantora::AppUpdate
