#pragma once

#include <QRect>

#include <optional>
#include <string>
#include <string_view>

// The window's last content frame in the support folder, a small JSON object
// {"x":…,"y":…,"width":…,"height":…}. A damaged file reads as no frame.
namespace vantora::WindowFrameFile {

std::optional<QRect> parse(std::string_view text);
std::string format(const QRect& frame);
// The frame saved at path, or nothing when the file is missing, too large or
// damaged.
std::optional<QRect> read(const std::string& path);

}  // namespace vantora::WindowFrameFile
