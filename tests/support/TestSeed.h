#pragma once

#include <cstdint>
#include <optional>

namespace vantora::testing {

// The seed of a randomised test run: VANTORA_TEST_SEED when it is set, so
// that a failing run can be repeated, else a fresh one. Nothing when the
// variable holds anything but a whole number that fits.
std::optional<std::uint32_t> testSeed();

}  // namespace vantora::testing
