#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace bass_bench {

// What this process holds, read from /proc and the allocator.

// A figure of /proc/self/status in KiB: "VmRSS:" (resident now) or "VmHWM:" (its peak).
std::size_t status_kilobytes(const std::string& field);
// Heap handed out and not yet freed, in bytes: tells a leak from a fragmented heap.
std::size_t heap_bytes();
std::size_t open_descriptors();
// CPU time so far, in seconds, of the threads of this process with this name.
double thread_cpu_seconds(const std::string& name);
// CPU time so far, in seconds, of all threads of these processes (0 is this one), those that
// have ended included.
double process_cpu_seconds(const std::vector<pid_t>& pids = {0});

// One running thread's figures so far, from the scheduler's own counts: its time on a CPU in
// nanoseconds (not in the 100 Hz ticks of the stat files) and how often it gave the CPU up
// to wait, which is how often it woke.
struct ThreadFigures {
  pid_t pid = 0;
  pid_t tid = 0;
  std::string name;
  double cpu_seconds = 0;
  std::uint64_t wakeups = 0;
};
// Every running thread of these processes (0 is this one).
std::vector<ThreadFigures> thread_figures(const std::vector<pid_t>& pids = {0});

// The running processes other than this one whose environment holds `entry` ("NAME=value"):
// what a benchmark started under wine, whose wineserver and Windows processes are not its
// children.
std::vector<pid_t> processes_with(const std::string& entry);

}  // namespace bass_bench
