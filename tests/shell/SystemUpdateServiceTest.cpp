#include "shell/SystemUpdateService.h"

#include "shell/ShellTexts.h"

#include <gtest/gtest.h>

namespace vantora {
namespace {

// Without a support folder there is nowhere to keep an update: the check
// says so and asks nothing of the update host.
TEST(SystemUpdateServiceTest, WithoutASupportFolderNoUpdateIsOffered) {
    SystemUpdateService service(Words::of(Words::defaultProfile), SystemUpdateService::Folders{"", "/tmp"},
                                AppUpdate::RunningCopy{}, "");
    const AppUpdate::CheckResult result = service.check();
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().sentence, ShellTexts::noUpdatesWithoutSupportFolder);
}

}  // namespace
}  // namespace vantora
