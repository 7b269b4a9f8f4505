#pragma once

#include <QRect>

#include <optional>
#include <vector>

// Where the window's content goes at start: the frame saved by the last run
// when it is still usable on one of the screens, else a default frame centred
// on the main screen.
namespace vantora::WindowPlacement {

inline constexpr int defaultWidth = 900;
inline constexpr int defaultHeight = 620;
inline constexpr int minimumWidth = 720;
inline constexpr int minimumHeight = 520;
// The visible area assumed when there is no screen.
inline constexpr QRect noScreen{0, 0, 1440, 900};

// min(0.9 × visible width, 900) by min(0.85 × visible height, 620), never
// below the minimum size, centred on the visible area.
QRect initial(const QRect& visible);

// The saved frame, shrunk to the screen it is on when that screen is now
// smaller, when its top edge lies on a screen's visible area with enough of
// its width there to take hold of; nothing when it is off every screen.
std::optional<QRect> usable(const QRect& saved, const std::vector<QRect>& visibleAreas);

QRect choose(const std::optional<QRect>& saved, const QRect& mainVisible, const std::vector<QRect>& visibleAreas);

}  // namespace vantora::WindowPlacement
