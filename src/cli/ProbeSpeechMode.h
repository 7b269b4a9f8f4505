#pragma once

namespace vantora::ProbeSpeechMode {

// Checks, against the real speech-dispatcher (or, when it does not answer,
// the program's own voice) and at volume 0, that a line handed over straight
// after an immediate stop is spoken. Prints what the
// service reported; returns 0 when the line was spoken, 1 when not.
int probeSpeech(int argc, char** argv);

}  // namespace vantora::ProbeSpeechMode
