// scripts/wine-run ended from outside: whatever ends it, even a SIGKILL, which runs no trap of
// its own, or the end of the program that started it, takes the prefix with the program and
// the wineserver in it. Each case makes a wine prefix of its own, in a TMPDIR of its own that
// names every process of it.

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>

#include "child_process.h"
#include "file_bytes.h"
#include "process_state.h"
#include "temporary_directory.h"
#include "wait_until.h"
#include "wine_run.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Ending {
  const char* name;
  int signal;
  bool toStarter;  // the signal goes to a shell that started wine-run, not to wine-run
};

TEST(WineRun, EndedFromOutsideLeavesNoProcessOrPrefixBehind) {
  for (const Ending& ending : {Ending{"killed", SIGKILL, false}, Ending{"stopped", SIGTERM, false},
                               Ending{"its starter killed", SIGKILL, true}}) {
    SCOPED_TRACE(ending.name);
    const test_support::TemporaryDirectory home("wine-run-home");
    const test_support::TemporaryDirectory files("wine-run-files");
    const std::string input = files.file("input");
    ASSERT_EQ(mkfifo(input.c_str(), 0600), 0);
    // Held open, so that the player waits for its commands.
    const int held = open(input.c_str(), O_RDWR | O_CLOEXEC);
    ASSERT_GE(held, 0);
    const test_support::Environment environment = {{"TMPDIR", home.path().string()}};
    const test_support::StandardStreams streams = {input, files.file("output"), files.file("log")};
    std::optional<test_windows::WineRun> wine;
    std::optional<test_support::ChildProcess> starter;
    if (ending.toStarter) {
      // Not its last command, so that the shell waits for wine-run rather than becoming it.
      starter.emplace(std::vector<std::string>{"/bin/sh", "-c", "\"$0\" \"$1\"; exit",
                                               VARDENKOL_WINE_RUN, VARDENKOL_WINDOWS_PLAYER},
                      environment, streams);
    } else {
      wine.emplace(std::vector<std::string>{VARDENKOL_WINDOWS_PLAYER}, environment, streams);
    }
    test_support::ChildProcess& run = starter ? *starter : *wine;
    const bool ready = test_support::WaitUntil(
        [&] {
          return test_support::ReadBytes(files.file("output")).starts_with("ready") ||
                 !run.running();
        },
        test_windows::kWineStartPatience, 50ms);
    if (run.exitStatus() == 77) {
      close(held);
      GTEST_SKIP() << "wine cannot run here: " << test_support::ReadBytes(files.file("log"));
    }
    ASSERT_TRUE(ready && run.running()) << test_support::ReadBytes(files.file("log"));
    const std::string named = "WINEPREFIX=" + home.path().string() + "/";
    ASSERT_FALSE(test_support::ProcessesStartedWith(named).empty())
        << "no process names the prefix";

    run.stop(ending.signal, 60s);
    EXPECT_TRUE(test_support::WaitUntil(
        [&] {
          return test_support::ProcessesStartedWith(named).empty() && fs::is_empty(home.path());
        },
        60s, 100ms))
        << test_support::CommandLines(test_support::ProcessesStartedWith(named));
    close(held);
  }
}

}  // namespace
