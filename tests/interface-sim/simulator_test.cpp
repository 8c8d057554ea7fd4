// The simulator as an installer runs it: its own process, reached through com1.

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <sstream>
#include <thread>
#include <vector>

#include "temporary_directory.h"

namespace interface_sim {
namespace {

namespace fs = std::filesystem;
using test_support::TemporaryDirectory;
using namespace std::chrono_literals;

class Simulator {
 public:
  Simulator(const fs::path& directory, std::vector<std::string> arguments)
      : log_(directory / "log") {
    arguments.insert(arguments.begin(), INTERFACE_SIM_EXECUTABLE);
    arguments.push_back(directory.string());
    std::vector<char*> argv;
    for (auto& argument : arguments) argv.push_back(argument.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&files, STDOUT_FILENO, log_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_adddup2(&files, STDOUT_FILENO, STDERR_FILENO);
    EXPECT_EQ(posix_spawn(&pid_, argv[0], &files, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&files);
  }
  ~Simulator() {
    if (pid_ > 0) stop();
  }

  // Ends it as Ctrl-C would; returns its exit status.
  int stop() {
    ::kill(pid_, SIGINT);
    return wait();
  }
  int wait() {
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::string log() const {
    std::ostringstream text;
    text << std::ifstream(log_).rdbuf();
    return text.str();
  }

 private:
  fs::path log_;
  pid_t pid_ = -1;
};

// The program's end of the line.
class Port {
 public:
  explicit Port(const fs::path& com1) {
    for (auto deadline = std::chrono::steady_clock::now() + 10s;
         fd_ < 0 && std::chrono::steady_clock::now() < deadline; std::this_thread::sleep_for(20ms))
      fd_ = ::open(com1.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
  }
  ~Port() {
    if (fd_ >= 0) ::close(fd_);
  }
  bool isOpen() const { return fd_ >= 0; }
  void write(const std::string& bytes) {
    ASSERT_EQ(::write(fd_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // Everything that arrives within `period`, or up to `count` bytes.
  std::string read(std::chrono::milliseconds period, std::size_t count = SIZE_MAX) {
    std::string received;
    const auto end = std::chrono::steady_clock::now() + period;
    while (received.size() < count) {
      const auto left =
          std::chrono::ceil<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
      if (left <= 0ms) break;
      pollfd line{fd_, POLLIN, 0};
      if (::poll(&line, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[256];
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
  for (std::size_t at = 0; at + 1 < frames.size(); at += 2) {
    EXPECT_EQ(frames[at], 'X') << "frame at byte " << at;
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
  const std::string frames = port.read(1500ms);
  EXPECT_EQ(frames.size() % 2, 0u);
  EXPECT_GE(frames.size(), 2u * 10);
  EXPECT_EQ(MaskChanges(frames), (std::vector<int>{0x01, 0x05, 0x58, 0x00}));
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

TEST(Simulator, EndsWithAnErrorAndLeavesAForeignComOneAlone) {
  TemporaryDirectory directory;
  const fs::path com1 = directory.path() / "com1";
  fs::create_symlink("/dev/ttyUSB0", com1);
  Simulator simulator(directory.path(), {});
  EXPECT_EQ(simulator.wait(), 1);
  EXPECT_EQ(fs::read_symlink(com1), "/dev/ttyUSB0");
  EXPECT_NE(simulator.log().find("not a link of this tool"), std::string::npos) << simulator.log();
}

}  // namespace
}  // namespace interface_sim
