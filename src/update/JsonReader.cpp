#include "update/JsonReader.h"

#include <exception>

namespace vantora::AppUpdate {
namespace {

// Thrown from the parser's callback to stop at once; nothing else throws it.
struct TooDeep {};

// Stops the parse as soon as a container opens below maxJsonDepth. The depth
// the library gives is that of the container holding the new one.
bool boundDepth(int depth, nlohmann::json::parse_event_t event, nlohmann::json&) {
    using Event = nlohmann::json::parse_event_t;
    const bool opens = event == Event::object_start || event == Event::array_start;
    if (opens && depth >= maxJsonDepth) throw TooDeep{};
    return true;
}

}  // namespace

std::optional<nlohmann::json> readJson(std::string_view bytes) {
    // The library's reader takes a NUL byte for the end of the input.
    if (bytes.find('\0') != std::string_view::npos) return std::nullopt;
    nlohmann::json root;
    try {
        root = nlohmann::json::parse(bytes.begin(), bytes.end(), boundDepth, false);
    } catch (const TooDeep&) {
        return std::nullopt;
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (!root.is_object() && !root.is_array()) return std::nullopt;
    return root;
}

}  // namespace vantora::AppUpdate
