#include "base/Lifetime.h"

#include <functional>
#include <gtest/gtest.h>
#include <optional>

namespace vantora {
namespace {

TEST(Lifetime, GuardedWorkRunsOnlyWhileItsOwnerExists) {
    int runs = 0;
    std::function<void(int)> work;
    Lifetime::Witness witness = [&] {
        Lifetime owner;
        work = owner.guard([&runs](int step) { runs += step; });
        work(1);
        EXPECT_TRUE(owner.witness());
        return owner.witness();
    }();
    work(10);
    EXPECT_EQ(runs, 1);
    EXPECT_FALSE(witness);
}

TEST(Lifetime, ACopyHasALifetimeOfItsOwn) {
    std::optional<Lifetime> original(std::in_place);
    const Lifetime copy = *original;
    const auto ofCopy = copy.witness();
    original.reset();
    EXPECT_TRUE(ofCopy);
}

}  // namespace
}  // namespace vantora
