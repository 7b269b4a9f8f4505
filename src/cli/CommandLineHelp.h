#pragma once

#include <ostream>

// What --help and --version print: the usage of every option, its exit
// status and the environment variable the program reads; and the version.
namespace vantora::CommandLineHelp {

// Prints the usage; returns the exit status 0.
int printUsage(std::ostream& out);

// Prints the program's name and version; returns the exit status 0.
int printVersion(std::ostream& out);

}  // namespace vantora::CommandLineHelp
