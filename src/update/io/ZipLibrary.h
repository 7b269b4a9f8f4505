#pragma once

#include <zip.h>

// libzip's entry points, from its library opened on first use: only
// unpacking an update needs it.
namespace vantora::AppUpdate {

struct ZipLibrary {
    decltype(&::zip_open) open = nullptr;
    decltype(&::zip_discard) discard = nullptr;
    decltype(&::zip_get_num_entries) getNumEntries = nullptr;
    decltype(&::zip_get_name) getName = nullptr;
    decltype(&::zip_file_get_external_attributes) fileGetExternalAttributes = nullptr;
    decltype(&::zip_fopen_index) fopenIndex = nullptr;
    decltype(&::zip_fread) fread = nullptr;
    decltype(&::zip_fclose) fclose = nullptr;

    // The library, opened once on any thread; nullptr when it cannot be
    // opened or lacks an entry point.
    static const ZipLibrary* get();
};

}  // namespace vantora::AppUpdate
