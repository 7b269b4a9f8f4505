#include "speech/ScreenReaderTimings.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(ScreenReaderTimings, PriorityNamesAreCaseSensitive) {
    EXPECT_EQ(priorityFrom("low"), 10);
    EXPECT_EQ(priorityFrom("medium"), 50);
    EXPECT_EQ(priorityFrom("Low"), 90);
    EXPECT_EQ(priorityFrom("high"), 90);
    EXPECT_EQ(priorityFrom(nullptr), 90);
}

TEST(ScreenReaderTimings, TunablesAreReadFromTheEnvironmentOnceAndKept) {
    ::unsetenv("VT_VO_JOIN");
    ::setenv("VT_VO_LEAD", "not a number", 1);
    const ScreenReaderTimings defaults = ScreenReaderTimings::fromEnvironment();
    EXPECT_EQ(defaults.joinWindow, 0.12);
    EXPECT_EQ(defaults.leadIn, 0.5);

    ::setenv("VT_VO_JOIN", "0.3", 1);
    const ScreenReaderTimings read = ScreenReaderTimings::fromEnvironment();
    ::setenv("VT_VO_JOIN", "0.9", 1);
    EXPECT_EQ(read.joinWindow, 0.3);
    ::unsetenv("VT_VO_JOIN");
    ::unsetenv("VT_VO_LEAD");
}

}  // namespace
}  // namespace vantora
