#pragma once

#include "release/Release.h"

#include <expected>
#include <string>
#include <vector>

// The options of "vantora-release pack", read strictly: each known option at
// most once and followed by its value, every required one present.
namespace vantora::Release {

struct PackOptions {
    Request request;
    std::string keyFile;
};

// The options after "pack", or what is wrong with them (for a usage error):
// an unknown option or stray word, an option given twice, an option without
// a value (another option's name where its value belongs counts as none), or
// a required option missing.
std::expected<PackOptions, std::string> readPackOptions(const std::vector<std::string>& arguments);

}  // namespace vantora::Release
