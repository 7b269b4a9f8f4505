#pragma once

#include <thread>
#include <vector>

// Stands in for the C library's fsync in the test program that links it and
// notes which threads flush files to disk, so that a test can tell whether a
// save made its caller wait for the disk. Flushing itself still happens.
namespace vantora::testing::FsyncRecorder {

void start();
// The threads that flushed since start, one entry per flush.
std::vector<std::thread::id> stop();

}  // namespace vantora::testing::FsyncRecorder
