#pragma once

#include "update/CanonicalJson.h"
#include "update/Crypto.h"

#include <nlohmann/json.hpp>

#include <string>

// Throwaway Ed25519 keys for the update tests; the publisher's keys never
// appear in the repository.
namespace vantora::AppUpdate::testing {

inline std::string seed(char fill) { return std::string(32, fill); }
inline const std::string trustedSeed = seed('T');
inline const std::string strangerSeed = seed('S');

inline std::string keyFor(const std::string& seed) { return publicKeyB64ForSeed(seed); }

inline nlohmann::json manifest(const std::string& version) {
    return {{"product", "Vantora"}, {"version", version}, {"url", "https://example.invalid/Vantora-9.9.9.zip"},
            {"sha256", "AB12"}, {"size", 1234}, {"notes", "  \n Faster lists. \n"}};
}

inline std::string envelope(const nlohmann::json& manifest, const std::string& seed) {
    return nlohmann::json{{"manifest", manifest}, {"signature", signBase64(canonical(manifest), seed)}}.dump();
}

}  // namespace vantora::AppUpdate::testing
