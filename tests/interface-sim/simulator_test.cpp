// The simulator as an installer runs it: its own process, reached through com1.

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <vector>

#include "child_process.h"
#include "exclusive_hold.h"
#include "file_bytes.h"
#include "temporary_directory.h"
#include "wait_until.h"

namespace interface_sim {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryDirectory;
using namespace std::chrono_literals;

// The executable goes first and the directory last, after the options a test passes.
std::vector<std::string> SimulatorCommand(std::vector<std::string> arguments,
                                          const fs::path& directory) {
  arguments.insert(arguments.begin(), INTERFACE_SIM_EXECUTABLE);
  arguments.push_back(directory.string());
  return arguments;
}

// Runs the simulator as a child process with its output kept in a file named log in the test's
// directory, so that a failed expectation can show what the program said.
class Simulator {
 public:
  Simulator(const fs::path& directory, const std::vector<std::string>& arguments)
      : log_(directory / "log"),
        process_(SimulatorCommand(arguments, directory), {},
                 {"/dev/null", log_.string(), log_.string()}) {}

  // Ends it as Ctrl-C would; returns its exit status.
  int stop() { return process_.stop(SIGINT, 10s); }
  // The exit status once it ends by itself.
  int wait() {
    // A program still running at the deadline fails the test without stopping it; where no exit
    // status is to be had the result is -1, which differs from the codes 0 and 1 the tests expect.
    EXPECT_TRUE(test_support::WaitUntil([this] { return !process_.running(); }));
    return process_.exitStatus().value_or(-1);
  }
  std::string log() const { return test_support::ReadBytes(log_); }

 private:
  // Declared before process_ because the child's start uses this path, and members are initialised
  // in the order of declaration.
  fs::path log_;
  test_support::ChildProcess process_;
};

// The program's end of the line.
class Port {
 public:
  // Waits for the simulator to make its link.
  explicit Port(const fs::path& com1) {
    (void)test_support::WaitUntil(
        [&] { return (fd_ = ::open(com1.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) >= 0; }, 10s,
        20ms);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  // The constructor gives up after 10 seconds without throwing, so a test asks this before it
  // reads or writes.
  bool isOpen() const { return fd_ >= 0; }
  int fd() const { return fd_; }
  void write(const std::string& bytes) {
    // The descriptor does not block, so a full line would show up here as a short or failed write
    // instead of a wait.
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything that arrives within `period`, or up to `count` bytes.
  std::string read(std::chrono::milliseconds period, std::size_t count = SIZE_MAX) {
    std::string received;
    // One deadline for the whole call: bytes that keep coming do not extend it.
    const auto end = std::chrono::steady_clock::now() + period;
    while (received.size() < count) {
      // Rounded up, so that a remainder below a millisecond becomes a wait of 1 ms. Rounded down
      // it would give poll a timeout of 0 and end the read early.
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left <= 0ms) break;
      pollfd line{fd_, POLLIN, 0};
      // A timeout or an interrupted wait goes back to the deadline check, which decides whether to
      // end.
      if (::poll(&line, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[256];
      // Asks for no more than is still wanted, so bytes beyond `count` stay on the line for the
      // next read. That lets "Yes" be read alone and the silence after it be checked.
      const ssize_t got = ::read(fd_, chunk, std::min(sizeof chunk, count - received.size()));
      if (got > 0) received.append(chunk, static_cast<std::size_t>(got));
    }
    return received;
  }

 private:
  int fd_ = -1;
};

// The masks of back-to-back frames, each change once.
std::vector<int> MaskChanges(const std::string& frames) {
  std::vector<int> masks;
  // Steps by frames of two bytes, 'X' and a mask; a half frame at the end is left out. The frames
  // 01 01 05 05 00 give 01, 05, 00.
  for (std::size_t at = 0; at + 1 < frames.size(); at += 2) {
    EXPECT_EQ(frames[at], 'X') << "frame at byte " << at;
    // Through unsigned char, since a mask of 0x80 or more could turn negative as a plain char.
    const int mask = static_cast<unsigned char>(frames[at + 1]);
    if (masks.empty() || masks.back() != mask) masks.push_back(mask);
  }
  return masks;
}

TEST(Simulator, AnswersTheHandshakeThenPlaysItsScriptAndRemovesItsLink) {
  TemporaryDirectory directory;
  std::ofstream(directory.path() / "scenario") << "0 0x01\n0.4 0x05\n0.8 0x58\n1.0 0\n";
  const fs::path com1 = directory.path() / "com1";
  Simulator simulator(directory.path(), {"--script", (directory.path() / "scenario").string()});
  Port port(com1);
  ASSERT_TRUE(port.isOpen()) << simulator.log();

  EXPECT_EQ(port.read(300ms), "") << "nothing before the question";
  port.write("Ok?");
  EXPECT_EQ(port.read(5s, 3), "Yes") << simulator.log();
  EXPECT_EQ(port.read(300ms), "") << "no frames before the confirmation";
  port.write("Ok!");
  // The last step is due at 1.0 s, so this period covers the whole script with time to spare.
  const std::string frames = port.read(1500ms);
  EXPECT_EQ(frames.size() % 2, 0u);
  // The script has four steps, so ten frames or more mean that a mask is repeated while it holds.
  EXPECT_GE(frames.size(), 2u * 10);
  EXPECT_EQ(MaskChanges(frames), (std::vector<int>{0x01, 0x05, 0x58, 0x00}));
  // The frame before the last still carries 0x58, which proves that mask 0 was sent a single time.
  // The explicit length keeps the final zero byte in the expected string.
  EXPECT_EQ(frames.substr(frames.size() - 4), std::string("X\x58X\0", 4))
      << "all sensors free: the frame goes once";

  EXPECT_EQ(simulator.stop(), 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(com1))) << simulator.log();
}

TEST(Simulator, NeverAnswersWhenToldSo) {
  TemporaryDirectory directory;
  Simulator simulator(directory.path(), {"--answer-delay", "never"});
  Port port(directory.path() / "com1");
  ASSERT_TRUE(port.isOpen()) << simulator.log();
  port.write("Ok?");
  EXPECT_EQ(port.read(1500ms), "");
}

TEST(Simulator, ReleasesTheLineOfAProgramThatWasKilledWhileHoldingItExclusive) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  Simulator simulator(directory.path(), {});
  // This temporary waits for the link to appear and closes the line again at the end of the
  // statement, so the child below can open it without retrying.
  ASSERT_TRUE(Port(com1).isOpen()) << simulator.log();

  const pid_t program = fork();
  ASSERT_GE(program, 0);
  if (program == 0) {
    const int fd = ::open(com1.c_str(), O_RDWR | O_NOCTTY);
    // Exclusive mode belongs to the terminal and not to the descriptor, so it can outlast the
    // process that set it. _exit leaves without running the destructors copied from the parent,
    // which would otherwise remove the directory.
    if (fd < 0 || ioctl(fd, TIOCEXCL) != 0) _exit(1);
    // SIGKILL cannot be caught, so the child has no chance to give up the hold.
    raise(SIGKILL);
  }
  int status = 0;
  ASSERT_EQ(waitpid(program, &status, 0), program);
  // A child that failed to open or hold the line exits with 1 and is caught here, before the
  // release is tested on a line that was not held.
  ASSERT_TRUE(WIFSIGNALED(status)) << "the program could not hold the line";

  EXPECT_TRUE(
      test_support::WaitUntil([&] { return test_support::ExclusiveHold(com1) != true; }, 2s))
      << simulator.log();
  // The wait above ends once the hold is no longer reported as true; this asks for a definite
  // false.
  EXPECT_EQ(test_support::ExclusiveHold(com1), false);
  EXPECT_EQ(simulator.stop(), 0);
}

TEST(Simulator, EndsWithAnErrorAndLeavesAForeignComOneAlone) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  fs::create_symlink("/dev/ttyUSB0", com1);
  Simulator simulator(directory.path(), {});
  // The program has to end by itself here, with no signal sent.
  EXPECT_EQ(simulator.wait(), 1);
  EXPECT_EQ(fs::read_symlink(com1), "/dev/ttyUSB0");
  EXPECT_NE(simulator.log().find("not a link of this tool"), std::string::npos) << simulator.log();
}

}  // namespace
}  // namespace interface_sim
