#include "base/Identity.h"

#include <cstdlib>

// The update tests' programs only: the test that starts one names the feed on
// its local server and the certificate that server uses.
namespace vantora::C {
namespace {

std::string environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

}  // namespace

std::string updateFeed() { return environment("VANTORA_TEST_FEED"); }
std::string updateCertificates() { return environment("VANTORA_TEST_CERTIFICATES"); }

}  // namespace vantora::C
