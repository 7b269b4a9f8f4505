#pragma once

namespace vantora::SelfTestMode {

// --selftest: checks the program's own parts without a window, one line per
// check ("pass  name: what was seen" or "FAIL  name: what went wrong"), then
// "N passed, M failed". Writes only inside a scratch folder it removes again.
// Returns 0 only when no check failed.
int selfTest(int argc, char** argv);

}  // namespace vantora::SelfTestMode
