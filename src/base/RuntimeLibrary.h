#pragma once

#include <string>

namespace vantora {

// A system library opened when first needed instead of linked, so that a
// start or a mode that never uses it does not pay for loading it and the
// libraries it brings. It is never closed: what it set up stays valid for
// the program's life.
class RuntimeLibrary {
  public:
    // The library by its file name (a soname such as "libcurl.so.4"); an
    // empty handle when it cannot be opened.
    static RuntimeLibrary open(const std::string& fileName);
    // The library only when the program has loaded it already, usually as
    // another library's dependency; it is never loaded here.
    static RuntimeLibrary alreadyLoaded(const std::string& fileName);

    explicit operator bool() const { return handle != nullptr; }

    // Points entry at the named function; false when the library lacks it.
    template <typename Function>
    bool find(const char* symbol, Function& entry) const {
        entry = reinterpret_cast<Function>(address(symbol));
        return entry != nullptr;
    }

  private:
    explicit RuntimeLibrary(void* handle) : handle(handle) {}
    void* address(const char* symbol) const;

    void* handle = nullptr;
};

}  // namespace vantora
