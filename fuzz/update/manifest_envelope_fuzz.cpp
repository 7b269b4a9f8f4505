// Feeds arbitrary bytes to the feed-document reader. One trusted key is a
// fixed throwaway key, so inputs that carry its signature reach the manifest
// reading too; the canonical form of whatever parses must be pure ASCII, and
// nothing with a NUL byte in it parses.
#include "update/CanonicalJson.h"
#include "update/Crypto.h"
#include "update/JsonReader.h"
#include "update/Manifest.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

const std::vector<std::string>& keys() {
    static const std::vector<std::string> trusted = {
        "not a key", vantora::AppUpdate::publicKeyB64ForSeed(std::string(32, 'F'))};
    return trusted;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace vantora::AppUpdate;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const auto release = parseEnvelope(bytes, keys());
    if (!release && release.error().sentence.empty()) std::abort();
    if (const auto document = readJson(bytes)) {
        if (bytes.find('\0') != std::string_view::npos) std::abort();
        for (const unsigned char c : canonical(*document)) {
            if (c > 0x7E || c < 0x20) std::abort();
        }
    }
    (void)evaluate(bytes, "2.1.0", keys());
    return 0;
}
