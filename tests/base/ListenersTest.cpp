#include "base/Listeners.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vantora {
namespace {

TEST(Listeners, CallsEachInOrderAndHonoursChangesMadeWhileCalling) {
    Listeners<int> news;
    std::vector<std::string> calls;
    Listeners<int>::Id second = 0;
    news.add([&](int value) {
        calls.push_back("first " + std::to_string(value));
        news.remove(second);  // removed before its turn: not called
        news.add([&](int later) { calls.push_back("added " + std::to_string(later)); });
    });
    second = news.add([&](int) { calls.push_back("second"); });
    news(1);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 1"}));
    calls.clear();
    news(2);
    EXPECT_EQ(calls, (std::vector<std::string>{"first 2", "added 2"}));
}

TEST(Listeners, NoneIsEmptyAndCallingItDoesNothing) {
    Listeners<> news;
    EXPECT_TRUE(news.empty());
    news();
    const auto id = news.add([] {});
    EXPECT_FALSE(news.empty());
    news.remove(id);
    EXPECT_TRUE(news.empty());
}

}  // namespace
}  // namespace vantora
