#pragma once

#include "cli/SelfTestChecks.h"

namespace vantora::SelfTest {

// Whether speech-dispatcher answers: a connection that names its output
// module within the given seconds. A missing or silent service fails, never
// hangs. Needs a Qt application object; speaks nothing.
Outcome speechService(double seconds);

}  // namespace vantora::SelfTest
