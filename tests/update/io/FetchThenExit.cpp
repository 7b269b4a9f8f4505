// Fetches that fail or are given up at the cap, from several threads at once,
// each kind picked by the seed. With "after", main returns as soon as the last
// fetch has returned, so whatever a transfer leaves running meets the
// program's exit; the program prints each fetch whose outcome was not the
// expected one and then ends with 1. With "during", main returns after a
// moment while the threads are still fetching, with no wait cut short: the
// exit meets the transfers themselves.
// Usage: fetch_then_exit after|during SEED THREADS FETCHES PORT CERTIFICATE
// where PORT is a local HTTPS server's, whose certificate is CERTIFICATE.

#include "update/io/Fetch.h"

#include "NameThatHangs.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <chrono>
#include <cstdio>
#include <mutex>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace vantora::AppUpdate;
using namespace std::chrono_literals;

struct Kind {
    const char* name;
    std::string url;
    Transport transport;
    std::optional<FetchError::Kind> failure;  // none: the body arrives
};

// A port on 127.0.0.1 that takes connections and never answers.
int silentPort() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(listener, 128) != 0) {
        return 0;
    }
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    return ntohs(address.sin_port);
}

std::vector<Kind> kinds(int port, const std::string& certificate, std::chrono::milliseconds shortCap) {
    using enum FetchError::Kind;
    const std::string server = "https://127.0.0.1:" + std::to_string(port);
    const Transport trusting{certificate};
    const Transport trustingBriefly{certificate, shortCap};
    return {
        {"trusted", server + "/echo", trusting, std::nullopt},
        {"self-signed", server + "/echo", Transport{}, transport},
        {"wrong name", "https://localhost:" + std::to_string(port) + "/echo", trusting, transport},
        {"unknown name", "https://does-not-resolve.invalid/feed", trusting, transport},
        {"silent server", "https://127.0.0.1:" + std::to_string(silentPort()) + "/feed", trustingBriefly, noData},
        {"hanging lookup", "https://" + std::string(vantora::testing::nameThatHangs) + "/feed", trustingBriefly,
         noData},
    };
}

std::optional<std::string> mismatch(const Kind& kind) {
    const auto outcome = fetch(kind.url, maxFeedBytes, kind.transport);
    const bool expected = kind.failure ? !outcome && outcome.error().kind == *kind.failure : outcome.has_value();
    if (expected) return std::nullopt;
    return std::string(kind.name) + ": " + (outcome ? "a body arrived" : outcome.error().description());
}

void fetchSome(const std::vector<Kind>& all, unsigned seed, int fetchCount, std::vector<std::string>& mismatches,
               std::mutex& mutex) {
    std::mt19937 random(seed);
    std::uniform_int_distribution<std::size_t> anyKind(0, all.size() - 1);
    for (int f = 0; f < fetchCount; ++f) {
        if (auto wrong = mismatch(all[anyKind(random)])) {
            const std::lock_guard lock(mutex);
            mismatches.push_back(std::move(*wrong));
        }
    }
}

int fetchThenExit(const std::vector<Kind>& all, unsigned seed, int threadCount, int fetchCount) {
    std::mutex mutex;
    std::vector<std::string> mismatches;
    std::vector<std::thread> threads;
    for (int t = 0; t < threadCount; ++t) {
        threads.emplace_back(
            [&, t] { fetchSome(all, seed + static_cast<unsigned>(t), fetchCount, mismatches, mutex); });
    }
    for (auto& thread : threads) thread.join();
    for (const auto& line : mismatches) std::fprintf(stderr, "%s\n", line.c_str());
    return mismatches.empty() ? 0 : 1;
}

// The threads own all they use, since they outlive main; what they find is not looked at.
int exitWhileFetching(const std::vector<Kind>& all, unsigned seed, int threadCount, int fetchCount) {
    for (int t = 0; t < threadCount; ++t) {
        std::thread([all, seed, t, fetchCount] {
            std::mutex mutex;
            std::vector<std::string> ignored;
            fetchSome(all, seed + static_cast<unsigned>(t), fetchCount, ignored, mutex);
        }).detach();
    }
    std::mt19937 random(seed);
    std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution(50, 500)(random)));
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::string mode = argc == 7 ? argv[1] : "";
    if (mode != "after" && mode != "during") {
        std::fputs("usage: fetch_then_exit after|during SEED THREADS FETCHES PORT CERTIFICATE\n", stderr);
        return 2;
    }
    const unsigned seed = std::stoul(argv[2]);
    const int threadCount = std::stoi(argv[3]);
    const int fetchCount = std::stoi(argv[4]);
    const auto shortCap = mode == "after" ? std::chrono::milliseconds(300) : Transport{}.overallCap;
    const std::vector<Kind> all = kinds(std::stoi(argv[5]), argv[6], shortCap);
    if (mode == "after") return fetchThenExit(all, seed, threadCount, fetchCount);
    return exitWhileFetching(all, seed, threadCount, fetchCount);
}
