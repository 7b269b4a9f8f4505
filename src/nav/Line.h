#pragma once

#include <optional>
#include <string>

namespace vantora {

// One piece of spoken and shown output. Built with each field named where it
// is set, e.g. Line{.text = "Texas.", .channel = Line::Channel::nav, .interrupt = false}.
struct Line {
    // Which kind of output a line is; the spoken-feedback level filters by it.
    enum class Channel { nav, event, help, answer };

    std::string text;
    std::optional<std::string> vo{};  // a different text for the screen reader
    Channel channel = Channel::nav;
    bool interrupt = true;
    bool voiceOverReadsIt = false;
    bool afterReload = false;

    bool operator==(const Line&) const = default;
};

}  // namespace vantora
