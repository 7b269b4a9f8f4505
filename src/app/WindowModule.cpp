#include "app/WindowModule.h"

#include "cli/ProbeSpeechMode.h"
#include "shell/WindowLaunch.h"

extern "C" {

int vantoraWindowModuleVersion() { return vantora::WindowModule::version; }

int vantoraRunWindow(int argc, char** argv) { return vantora::WindowLaunch::run(argc, argv); }

int vantoraProbeSpeech(int argc, char** argv) { return vantora::ProbeSpeechMode::probeSpeech(argc, argv); }
}
