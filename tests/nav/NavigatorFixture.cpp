#include "NavigatorFixture.h"

#include "support/ShippedData.h"
#include "text/Unicode.h"

#include <algorithm>
#include <unistd.h>

namespace vantora::testing {
namespace {

const char* channelName(Line::Channel channel) {
    switch (channel) {
        case Line::Channel::nav: return "nav";
        case Line::Channel::event: return "event";
        case Line::Channel::help: return "help";
        case Line::Channel::answer: return "answer";
    }
    return "?";
}

std::filesystem::path freshScratch() {
    static int counter = 0;
    auto path = std::filesystem::temp_directory_path() /
                ("vantora-nav-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    std::filesystem::create_directories(path);
    return path;
}

}  // namespace

std::string describe(const RecordingHost::Event& event) {
    using Kind = RecordingHost::Event::Kind;
    if (event.kind == Kind::play) return "play " + event.text;
    if (event.kind == Kind::call) return "call " + event.text;
    const Line& line = *event.line;
    std::string flags = std::string(channelName(line.channel)) + (line.interrupt ? " int" : " queue");
    if (line.voiceOverReadsIt) flags += " vo";
    if (line.afterReload) flags += " reload";
    if (line.vo) flags += " [vo: " + *line.vo + "]";
    return flags + " | " + line.text;
}

const StateData& NavigatorTest::shippedData() { return testing::shippedData(); }

NavigatorTest::NavigatorTest()
    : scratch(freshScratch()),
      settings((scratch / "settings.json").string(), false),
      navigator(shippedData(), settings, Words::of(Words::Profile::mac),
                std::make_shared<StandardRandom>(20261214)) {
    navigator.setHost(host);
}

NavigatorTest::~NavigatorTest() {
    settings.flush();
    std::error_code ignored;
    std::filesystem::remove_all(scratch, ignored);
}

std::vector<std::string> NavigatorTest::taken() {
    std::vector<std::string> lines;
    for (const auto& event : host->takeEvents()) lines.push_back(describe(event));
    return lines;
}

std::vector<std::string> NavigatorTest::press(std::initializer_list<Key::Kind> keys) {
    for (const auto kind : keys) navigator.handle(Key::of(kind));
    return taken();
}

std::vector<std::string> NavigatorTest::type(const std::string& text) {
    for (const auto& character : Unicode::graphemes(text)) navigator.handle(Key::typed(character));
    return taken();
}

void NavigatorTest::cursorTo(const std::string& label) {
    const auto& rows = navigator.menu->items();
    const auto found = std::find_if(rows.begin(), rows.end(), [&](const MenuItemPtr& row) { return row->label == label; });
    ASSERT_NE(found, rows.end()) << label;
    navigator.selectionMoved(static_cast<int>(found - rows.begin()));
}

void NavigatorTest::choose(const std::string& label) {
    cursorTo(label);
    navigator.activate();
    host->takeEvents();
}

std::vector<std::string> NavigatorTest::labels() const {
    std::vector<std::string> result;
    for (const auto& row : navigator.menu->items()) result.push_back(row->label);
    return result;
}

std::string NavigatorTest::lastText() const {
    const Line* line = host->lastLine();
    return line ? line->text : "";
}

}  // namespace vantora::testing
