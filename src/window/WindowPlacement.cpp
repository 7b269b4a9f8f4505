#include "window/WindowPlacement.h"

#include <algorithm>

namespace vantora::WindowPlacement {
namespace {

// How much of the window's top edge must be on a screen for the user to be
// able to reach the title bar and drag the window back.
constexpr int graspWidth = 120;
constexpr int graspHeight = 60;

int fitted(int saved, int minimum, int available) { return std::clamp(saved, minimum, std::max(available, minimum)); }

QRect shrunkInto(const QRect& saved, const QRect& area) {
    QRect frame = saved;
    frame.setWidth(fitted(saved.width(), minimumWidth, area.width()));
    frame.setHeight(fitted(saved.height(), minimumHeight, area.height()));
    if (frame.width() < saved.width()) frame.moveLeft(area.left());
    if (frame.height() < saved.height()) frame.moveTop(area.top());
    return frame;
}

bool graspable(const QRect& saved, const QRect& area) {
    const bool topOnArea = saved.top() >= area.top() && saved.top() <= area.bottom() - graspHeight;
    const int sharedWidth = std::min(saved.right(), area.right()) - std::max(saved.left(), area.left()) + 1;
    return topOnArea && sharedWidth >= graspWidth;
}

}  // namespace

QRect initial(const QRect& visible) {
    const int width = std::max(std::min(static_cast<int>(0.9 * visible.width()), defaultWidth), minimumWidth);
    const int height = std::max(std::min(static_cast<int>(0.85 * visible.height()), defaultHeight), minimumHeight);
    QRect frame(0, 0, width, height);
    frame.moveCenter(visible.center());
    return frame;
}

std::optional<QRect> usable(const QRect& saved, const std::vector<QRect>& visibleAreas) {
    if (saved.width() < minimumWidth || saved.height() < minimumHeight) return std::nullopt;
    for (const QRect& area : visibleAreas) {
        if (graspable(saved, area)) return shrunkInto(saved, area);
    }
    return std::nullopt;
}

QRect choose(const std::optional<QRect>& saved, const QRect& mainVisible, const std::vector<QRect>& visibleAreas) {
    if (saved) {
        if (const auto frame = usable(*saved, visibleAreas)) return *frame;
    }
    return initial(mainVisible);
}

}  // namespace vantora::WindowPlacement
