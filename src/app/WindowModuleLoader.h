#pragma once

#include <expected>
#include <string>

// Opens the window module beside the program. The module stays loaded for the
// life of the process.
namespace vantora::WindowModuleLoader {

struct Entries {
    int (*runWindow)(int argc, char** argv);
    int (*probeSpeech)(int argc, char** argv);
};

// The module's entry points, or why it cannot be used: missing, unloadable
// against this program, or of another interface version.
std::expected<Entries, std::string> open(const std::string& path);

// The program's own module, beside the program.
std::string besideProgram();

}  // namespace vantora::WindowModuleLoader
