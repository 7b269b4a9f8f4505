#pragma once

namespace vantora::C {

// Seconds a quiz verdict stays before the next question.
inline constexpr double answerPause = 1.8;

}  // namespace vantora::C
