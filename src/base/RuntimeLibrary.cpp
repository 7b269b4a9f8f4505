#include "base/RuntimeLibrary.h"

#include <dlfcn.h>

namespace vantora {

RuntimeLibrary RuntimeLibrary::open(const std::string& fileName) {
    return RuntimeLibrary(::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL));
}

RuntimeLibrary RuntimeLibrary::alreadyLoaded(const std::string& fileName) {
    return RuntimeLibrary(::dlopen(fileName.c_str(), RTLD_NOW | RTLD_LOCAL | RTLD_NOLOAD));
}

void* RuntimeLibrary::address(const char* symbol) const {
    return handle != nullptr ? ::dlsym(handle, symbol) : nullptr;
}

}  // namespace vantora
