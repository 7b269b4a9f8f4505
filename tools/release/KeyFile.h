#pragma once

#include <expected>
#include <string>

// The publisher's key file: the 32-byte Ed25519 seed in Base64 on one line,
// in a file of the publisher's own that no other user may read or change.
namespace vantora::Release {

// The seed, or why the file is refused: it belongs to another user, others
// may read or change it, or it does not hold a key.
std::expected<std::string, std::string> readKeyFile(const std::string& path);

// Makes a new key in a file that must not exist yet (mode 0600).
bool writeNewKeyFile(const std::string& path);

}  // namespace vantora::Release
