#include "speech/ScreenReaderTimings.h"

#include <cstdlib>

#include <gtest/gtest.h>

namespace vantora {
namespace {

TEST(ScreenReaderTimings, PriorityNamesAreCaseSensitive) {
    EXPECT_EQ(C::priorityFrom("low"), 10);
    EXPECT_EQ(C::priorityFrom("medium"), 50);
    EXPECT_EQ(C::priorityFrom("Low"), 90);
    EXPECT_EQ(C::priorityFrom("high"), 90);
    EXPECT_EQ(C::priorityFrom(nullptr), 90);
}

TEST(ScreenReaderTimings, TunablesAreReadOnceAndKept) {
    ::setenv("VT_VO_JOIN", "0.3", 1);
    EXPECT_EQ(C::voiceOverJoinWindow(), 0.3);
    ::setenv("VT_VO_JOIN", "0.9", 1);
    EXPECT_EQ(C::voiceOverJoinWindow(), 0.3);
}

}  // namespace
}  // namespace vantora
