#include "app/WindowModuleLoader.h"

#include "app/WindowModule.h"
#include "base/Paths.h"

#include <dlfcn.h>

namespace vantora::WindowModuleLoader {

namespace {

template <typename Function>
Function lookUp(void* library, const char* symbol) {
    return reinterpret_cast<Function>(::dlsym(library, symbol));
}

}  // namespace

std::string besideProgram() { return Paths::join(Paths::programDir(), WindowModule::fileName); }

std::expected<Entries, std::string> open(const std::string& path) {
    void* library = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* reason = ::dlerror();
        return std::unexpected(reason != nullptr ? std::string(reason) : path + ": cannot be opened");
    }
    const auto version = lookUp<int (*)()>(library, WindowModule::versionSymbol);
    const Entries entries{lookUp<int (*)(int, char**)>(library, WindowModule::runWindowSymbol),
                          lookUp<int (*)(int, char**)>(library, WindowModule::probeSpeechSymbol)};
    if (version == nullptr || entries.runWindow == nullptr || entries.probeSpeech == nullptr) {
        ::dlclose(library);
        return std::unexpected(path + ": not a window module of this program");
    }
    if (const int found = version(); found != WindowModule::version) {
        ::dlclose(library);
        return std::unexpected(path + ": interface version " + std::to_string(found) + ", not " +
                               std::to_string(WindowModule::version));
    }
    return entries;
}

}  // namespace vantora::WindowModuleLoader
