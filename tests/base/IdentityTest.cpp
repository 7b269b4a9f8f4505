#include "base/Identity.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(Identity, UpdateFeedIsHttpsWithTheFixedPath) {
    EXPECT_TRUE(C::updateFeed().starts_with("https://"));
    EXPECT_TRUE(C::updateFeed().ends_with("/updates/vantora-linux.json"));
}

}  // namespace
}  // namespace vantora
