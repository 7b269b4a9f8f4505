#include "window/WindowFrameFile.h"

#include "base/FileContents.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cstdint>

namespace vantora::WindowFrameFile {
namespace {

// X11 coordinates and sizes are 16-bit.
constexpr std::int64_t coordinateLimit = 32767;
constexpr std::size_t maxFileBytes = 1024;

std::optional<int> number(const nlohmann::json& object, const char* key, std::int64_t lowest) {
    const auto found = object.find(key);
    if (found == object.end() || !found->is_number_integer()) return std::nullopt;
    const std::int64_t value = found->get<std::int64_t>();
    if (value < lowest || value > coordinateLimit) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace

std::optional<QRect> parse(std::string_view text) {
    const nlohmann::json object = nlohmann::json::parse(text, nullptr, false);
    if (!object.is_object()) return std::nullopt;
    const auto x = number(object, "x", -coordinateLimit);
    const auto y = number(object, "y", -coordinateLimit);
    const auto width = number(object, "width", 1);
    const auto height = number(object, "height", 1);
    if (!x || !y || !width || !height) return std::nullopt;
    return QRect(*x, *y, *width, *height);
}

std::string format(const QRect& frame) {
    const nlohmann::json object = {
        {"x", frame.x()}, {"y", frame.y()}, {"width", frame.width()}, {"height", frame.height()}};
    return object.dump() + "\n";
}

std::optional<QRect> read(const std::string& path) {
    const auto contents = FileContents::read(path, maxFileBytes);
    if (!contents) return std::nullopt;
    return parse(*contents);
}

}  // namespace vantora::WindowFrameFile
