#include "base/RuntimeLibrary.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

// libzip is installed with the program and linked by nothing in this test:
// asking whether it is loaded never loads it, and once opened it is found.
TEST(RuntimeLibrary, AlreadyLoadedNeverLoadsTheLibrary) {
    const std::string library = "libzip.so.4";
    ASSERT_FALSE(RuntimeLibrary::alreadyLoaded(library));
    ASSERT_FALSE(RuntimeLibrary::alreadyLoaded(library));
    ASSERT_TRUE(RuntimeLibrary::open(library));
    const auto loaded = RuntimeLibrary::alreadyLoaded(library);
    ASSERT_TRUE(loaded);
    void (*entry)() = nullptr;
    EXPECT_TRUE(loaded.find("zip_open", entry));
    EXPECT_FALSE(loaded.find("no_such_entry_point", entry));
}

}  // namespace
}  // namespace vantora
