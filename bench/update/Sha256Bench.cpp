// SHA-256 of a 120 MiB archive (the largest download allowed): in memory as
// the download check does it, streamed from a file, and the system's
// sha256sum on the same file for comparison.
#include "update/Crypto.h"
#include "update/io/Fetch.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using vantora::AppUpdate::maxBytes;

const std::string& archiveBytes() {
    static const std::string bytes = [] {
        std::string text(maxBytes, '\0');
        unsigned state = 12345;
        for (char& c : text) {
            state = state * 1103515245u + 12345u;
            c = static_cast<char>(state >> 24);
        }
        return text;
    }();
    return bytes;
}

const std::string& archiveFile() {
    static const std::string path = [] {
        const std::string name = "/tmp/vantora-sha256-bench.bin";
        std::ofstream(name, std::ios::binary) << archiveBytes();
        return name;
    }();
    return path;
}

void setBytes(benchmark::State& state) {
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(maxBytes));
}

void Sha256InMemory(benchmark::State& state) {
    const std::string& bytes = archiveBytes();
    for (auto _ : state) benchmark::DoNotOptimize(vantora::AppUpdate::sha256Hex(bytes));
    setBytes(state);
}
BENCHMARK(Sha256InMemory)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Sha256FromFile(benchmark::State& state) {
    const std::string& path = archiveFile();
    for (auto _ : state) benchmark::DoNotOptimize(vantora::AppUpdate::sha256HexOfFile(path));
    setBytes(state);
}
BENCHMARK(Sha256FromFile)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

void Sha256sumTool(benchmark::State& state) {
    const std::string command = "sha256sum " + archiveFile() + " >/dev/null";
    for (auto _ : state) {
        if (std::system(command.c_str()) != 0) state.SkipWithError("sha256sum failed");
    }
    setBytes(state);
}
BENCHMARK(Sha256sumTool)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace
