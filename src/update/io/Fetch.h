#pragma once

#include "base/Identity.h"

#include <chrono>
#include <cstddef>
#include <expected>
#include <functional>
#include <string>

// HTTPS GET of the update feed and the release archive.
namespace vantora::AppUpdate {

inline constexpr std::chrono::seconds timeout{30};
inline constexpr std::size_t maxBytes = 125'829'120;
inline constexpr std::size_t maxFeedBytes = 1'048'576;

struct FetchError {
    enum class Kind { status, transport, tooLarge, noData };
    Kind kind = Kind::noData;
    long status = 0;        // for Kind::status
    std::string transport;  // for Kind::transport
    std::string description() const;
};

// How a request reaches the server. The program always uses the defaults:
// the certificates of its identity (the system's store), the 40-second
// overall wait and no hook.
// Tests trust their own throwaway certificate, shorten the wait and stand in
// a name lookup that hangs; certificate and host name checks stay on either way.
struct Transport {
    std::string caFile = C::updateCertificates();
    std::chrono::milliseconds overallCap = timeout + std::chrono::seconds(10);
    // Runs on a thread of its own as the transfer's name lookup would start;
    // the transfer waits for it as it would for the lookup.
    std::function<void()> beforeNameLookup = nullptr;
};

// Blocks the calling thread for at most the overall cap, whatever the network
// or the name lookup does; never call it on the main thread. The transfer runs
// on the calling thread and is over and cleaned up when fetch returns; when
// the cap passes first the caller gets noData, and only a name lookup still
// under way is left, to libcurl's resolver thread. At the program's exit,
// transfers still running elsewhere are stopped before libcurl's global
// state goes, and fetch no longer starts any.
// Only HTTPS is spoken, certificates are always verified, the body is
// abandoned as soon as it grows past limit, and nothing is cached. Where
// libcurl cannot be loaded, every fetch is a transport failure that says so.
std::expected<std::string, FetchError> fetch(const std::string& url, std::size_t limit = maxBytes,
                                             const Transport& transport = {});

// "Vantora/2.1.0": the program's name without spaces, a slash and its version.
std::string userAgent();

}  // namespace vantora::AppUpdate
