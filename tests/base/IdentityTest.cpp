#include "base/Identity.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(Identity, UpdateFeedIsHttpsWithTheFixedPath) {
    EXPECT_TRUE(C::updateFeed().starts_with("https://"));
    EXPECT_TRUE(C::updateFeed().ends_with("/updates/vantora-linux.json"));
}

// Only the update tests' own programs trust another certificate.
TEST(Identity, TheProgramTrustsTheSystemsCertificatesForUpdates) {
    EXPECT_TRUE(C::updateCertificates().empty());
}

}  // namespace
}  // namespace vantora
