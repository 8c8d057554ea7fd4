#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace test_support {

// What /proc tells of a process and its threads, for tests that must see another task
// really held up before they go on.

// The /proc directory of the thread of `pid` called `name`, when it has one.
std::optional<std::filesystem::path> ThreadNamed(pid_t pid, const std::string& name);

// Whether every thread of the process is stopped (by SIGSTOP, say); false once it is gone.
bool Stopped(pid_t pid);

// Waits until the task is held up in a call to something that no longer answers (a stopped
// process, say, once it is stopped): asleep in a call it made after this was called, or
// asleep in one call, without waking, for longer than `longestOwnWait`, the longest the task
// ever waits of its own accord (a poll's timeout, say). False when `patience` runs out first.
[[nodiscard]] bool WaitUntilHeldUp(const std::filesystem::path& task,
                                   std::chrono::milliseconds longestOwnWait,
                                   std::chrono::milliseconds patience);

// The processes of this user whose environment, as they were started with it, holds an entry
// that begins with `entry` ("NAME=value" or the start of one).
std::vector<pid_t> ProcessesStartedWith(const std::string& entry);

// Each process's number and command line, a line each, for a test that found them running.
std::string CommandLines(const std::vector<pid_t>& processes);

}  // namespace test_support
