#pragma once

#include "release/Release.h"
#include "update/io/BundleSignature.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// Builds small application bundles and archives for the install tests.
namespace vantora::AppUpdate::testing {

inline void writeFile(const std::string& path, const std::string& bytes) {
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
}

inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

// A bundle like the real one: the program, the entries file, a sound and a
// library with its version link. `marker` tells copies apart.
inline std::string makeBundle(const std::string& parent, const std::string& marker, const std::string& name = "Vantora.app") {
    namespace fs = std::filesystem;
    const std::string bundle = parent + "/" + name;
    writeFile(bundle + "/vantora", "#!/bin/sh\necho " + marker + "\n");
    fs::permissions(bundle + "/vantora", fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
    writeFile(bundle + "/states.json", "{\"version\": \"" + marker + "\"}");
    writeFile(bundle + "/sounds/move.m4a", std::string(3000, 'm'));
    writeFile(bundle + "/lib/libx.so.1.0", "library " + marker);
    fs::create_symlink("libx.so.1.0", bundle + "/lib/libx.so.1");
    return bundle;
}

// The bundle signed with seed, packed as archive items under "<name>/".
inline std::vector<Release::ZipItem> signedItems(const std::string& bundle, const std::string& seed) {
    BundleSignature::sign(bundle, seed);
    return Release::bundleItems(bundle).value();
}

}  // namespace vantora::AppUpdate::testing
