#pragma once

#include "data/StateData.h"
#include "nav/Navigator.h"
#include "settings/Settings.h"
#include "support/RecordingHost.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

namespace vantora::testing {

// One event of a transcript, written as a short readable line:
//   "play move", "call cursorDidMove",
//   "nav int vo | Texas. 48 of 56."  (channel, interrupt or queue, then the
//   flags vo = read by the screen reader, reload = after a reload, and
//   "[vo: ...]" for a separate screen-reader text).
std::string describe(const RecordingHost::Event& event);

// A navigator over the shipped entries file with fresh default settings in a
// scratch file, a recording host, a seeded random source and the Mac words.
class NavigatorTest : public ::testing::Test {
protected:
    NavigatorTest();
    ~NavigatorTest() override;

    // Feeds keys and returns what the host saw, as described events.
    std::vector<std::string> press(std::initializer_list<Key::Kind> keys);
    std::vector<std::string> type(const std::string& text);
    std::vector<std::string> taken();
    // Moves the cursor to the row with this label (which must exist) silently.
    void cursorTo(const std::string& label);
    // Opens the row with this label with Return and forgets what was said.
    void choose(const std::string& label);
    std::vector<std::string> labels() const;
    std::string lastText() const;

    static const StateData& shippedData();

    std::filesystem::path scratch;
    Settings settings;
    std::shared_ptr<RecordingHost> host = std::make_shared<RecordingHost>();
    Navigator navigator;
};

}  // namespace vantora::testing
