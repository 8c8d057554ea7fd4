// The program as a service manager runs it: its journal on standard error with journald's
// priority prefixes, its status line on a notify socket of the test's own, and its stops.

#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <mutex>
#include <sstream>
#include <thread>

#include "box_driver.h"
#include "exclusive_hold.h"
#include "file_bytes.h"
#include "program_directory.h"
#include "sound_servers.h"
#include "temporary_directory.h"
#include "wait_until.h"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// A datagram socket in the service manager's place, read all along as the manager would.
class NotifySocket {
 public:
  // Binding comes before the reader thread and before any program is started with this path, so no
  // datagram finds the address absent. What arrives before the first poll waits in the socket's
  // queue.
  explicit NotifySocket(const fs::path& path) : path_(path) {
    fd_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // `std::string::copy` writes no terminator. The address starts out zeroed and its last byte is
    // left alone, so the path still ends in a zero.
    path.string().copy(address.sun_path, sizeof(address.sun_path) - 1);
    if (bind(fd_, reinterpret_cast<sockaddr*>(&address), sizeof(address)) != 0) {
      throw std::runtime_error("cannot bind " + path.string());
    }
    reader_ = std::jthread([this](std::stop_token stop) { read(stop); });
  }
  ~NotifySocket() {
    // The thread is joined before the descriptor is closed, or it could poll a closed or reused
    // number. It notices the request within one poll timeout, about 20 ms.
    reader_.request_stop();
    reader_.join();
    close(fd_);
  }

  const fs::path& path() const { return path_; }
  // The STATUS= lines received so far, oldest first.
  std::vector<std::string> statuses() {
    // A copy leaves the lock, so a caller can search it while the reader appends. Two calls may
    // differ: take one copy for a search and its `end()`.
    std::lock_guard lock(mutex_);
    return statuses_;
  }

 private:
  void read(std::stop_token stop) {
    while (!stop.stop_requested()) {
      pollfd socket{fd_, POLLIN, 0};
      // A timeout gives 0 and an error -1. Both go round again, so the stop request is looked at
      // even when nothing arrives.
      if (poll(&socket, 1, 20) <= 0) continue;
      char datagram[4096];
      const ssize_t got = recv(fd_, datagram, sizeof datagram, 0);
      // A failed `recv` gives -1, which becomes length 0: an empty message, which the prefix test
      // below drops.
      const std::string message(datagram, static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
      std::lock_guard lock(mutex_);
      // 7 is the length of "STATUS=", so "STATUS=link: line lost" is kept as "link: line lost". A
      // datagram that starts otherwise is dropped.
      if (message.starts_with("STATUS=")) statuses_.push_back(message.substr(7));
    }
  }

  fs::path path_;
  int fd_ = -1;
  std::mutex mutex_;
  std::vector<std::string> statuses_;
  // Declared last, so that the descriptor, mutex and list the thread uses exist before it starts.
  std::jthread reader_;
};

// A journal line split at its prefix: "<3>line lost" becomes priority 3 and "line lost". The
// numbers are syslog's: 3 error, 4 warning, 6 information.
struct Line {
  int priority;
  std::string text;
};

// The program started with its standard error standing where JOURNAL_STREAM says, as
// journald hands it over, and with the test's notify socket.
class ServiceRun {
 public:
  // The notify socket is bound in the initialiser list, before the program starts. Its file stays
  // in the directory and cannot be bound twice, so each run needs a directory without one.
  ServiceRun(const ProgramDirectory& directory, const test_pulse::SoundServer& server)
      : errors_(directory.path() / "errors"), notify_(directory.path() / "notify") {
    // The empty file has to exist before `stat`, which supplies the device and inode numbers that
    // JOURNAL_STREAM names.
    std::ofstream{errors_};
    struct stat file {};
    stat(errors_.c_str(), &file);
    test_support::Environment environment = server.environment();
    environment.emplace_back("QT_QPA_PLATFORM", "offscreen");
    environment.emplace_back("JOURNAL_STREAM",
                             std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino));
    environment.emplace_back("NOTIFY_SOCKET", notify_.path().string());
    process_ = std::make_unique<test_support::ChildProcess>(
        std::vector<std::string>{(directory.path() / "vardenkol-audio-control").string()},
        environment, test_support::StandardStreams{"/dev/null", "/dev/null", errors_.string()});
  }

  test_support::ChildProcess& process() { return *process_; }
  NotifySocket& notify() { return notify_; }

  // The program's own lines; Qt's and ALSA's, which carry no prefix, are left out.
  std::vector<Line> journal() const {
    std::vector<Line> lines;
    std::istringstream text(test_support::ReadBytes(errors_));
    for (std::string line; std::getline(text, line);) {
      // The prefix is one digit in angle brackets. A line of the prefix alone, "<6>", has size 3
      // and is left out.
      if (line.size() > 3 && line[0] == '<' && line[2] == '>') {
        lines.push_back({line[1] - '0', line.substr(3)});
      }
    }
    return lines;
  }
  std::string errors() const { return test_support::ReadBytes(errors_); }

  // The lines that start with `start`, as "<priority>text".
  std::vector<std::string> linesStartingWith(const std::string& start) const {
    // The match is on the text after the priority and only at its start: "line lost" finds
    // "<3>line lost" but not "<6>link: line lost".
    std::vector<std::string> found;
    for (const Line& line : journal()) {
      if (line.text.starts_with(start)) {
        found.push_back("<" + std::to_string(line.priority) + ">" + line.text);
      }
    }
    return found;
  }
  bool waitForLine(const std::string& start) {
    // Each look reads the whole journal from its beginning, so a line written before the call also
    // satisfies it. To wait for a new event, ask for a text that has not occurred yet.
    return test_support::WaitUntil([&] { return !linesStartingWith(start).empty(); }, 20s, 20ms);
  }

 private:
  fs::path errors_;
  NotifySocket notify_;
  std::unique_ptr<test_support::ChildProcess> process_;
};

// One line, at this priority, starts with `start`.
void ExpectOnce(const ServiceRun& run, int priority, const std::string& start) {
  // The count is asserted because the next check reads the first element. A failure here leaves
  // only this helper; the calling test goes on.
  const auto found = run.linesStartingWith(start);
  ASSERT_EQ(found.size(), 1u) << start << "\n" << run.errors();
  EXPECT_EQ(found[0].substr(0, 3), "<" + std::to_string(priority) + ">") << found[0];
}

class ServiceProgram : public testing::Test {
 protected:
  void SetUp() override {
    if (!test_pulse::pulseaudio.installed()) GTEST_SKIP() << "PulseAudio is not installed";
    server_ = test_pulse::pulseaudio.start();
  }

  std::unique_ptr<test_pulse::SoundServer> server_;
  ProgramDirectory directory_{0.2};
};

TEST_F(ServiceProgram, JournalsEachEventOnceAtItsPriorityAndTellsItInTheStatusLine) {
  // Held by pointer so that the test can take the line down midway while the program runs on.
  auto box = std::make_unique<BoxDriver>(directory_.path(), Clock::duration::zero());
  ServiceRun run(directory_, *server_);
  ASSERT_TRUE(box->waitConnected(20s)) << run.errors();
  // Bit n of the mask is channel n, named Kanaal n + 1: 0x04 is bit 2, so Kanaal 3.
  ASSERT_TRUE(box->sendMask(0x04));
  ASSERT_TRUE(run.waitForLine("sensors: Kanaal 3 active")) << run.errors();
  ASSERT_TRUE(run.waitForLine("Kanaal 3 plays")) << run.errors();
  ASSERT_TRUE(box->sendMask(0x00));
  ASSERT_TRUE(run.waitForLine("sensors: all free")) << run.errors();
  server_->stop();
  ASSERT_TRUE(run.waitForLine("sound server lost")) << run.errors();
  server_->start();
  ASSERT_TRUE(run.waitForLine("sound server back")) << run.errors();
  box.reset();  // the line goes down
  ASSERT_TRUE(run.waitForLine("line lost")) << run.errors();
  // The status is sent from the journal's own thread, soon after the line.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] {
        const auto statuses = run.notify().statuses();
        return !statuses.empty() && statuses.back().starts_with("link: line lost");
      },
      5s, 20ms));
  // The stop comes before the counts below, so they are taken from a finished journal, the
  // shutdown's lines included.
  EXPECT_EQ(run.process().stop(SIGTERM, 5s), 0) << run.errors();

  ExpectOnce(run, 6, "start in " + directory_.path().string());
  ExpectOnce(run, 6, "COM1 open");
  ExpectOnce(run, 6, "interface found");
  ExpectOnce(
      run, 6,
      "audio device: the default output through PulseAudio, 8 channels (FL,FR,RL,RR,FC,LFE,SL,SR)");
  // Only the count is checked here; the priority is left open.
  EXPECT_EQ(run.linesStartingWith("real-time scheduling").size(), 1u) << run.errors();
  ExpectOnce(run, 6, "sensors: Kanaal 3 active");
  // The "(sensor)" ending tells this play from the test run's. More than one is allowed, as a
  // sensor that stays active starts its sound again.
  EXPECT_FALSE(run.linesStartingWith("Kanaal 3 plays kanaal3.wav on the rear left speaker (sensor)")
                   .empty());
  ExpectOnce(run, 3, "line lost");
  ExpectOnce(run, 3, "sound server lost");
  ExpectOnce(run, 6, "sound server back");
  ExpectOnce(run, 6, "SIGTERM received");
  ExpectOnce(run, 6, "exit 0 after the shutdown");
  EXPECT_EQ(run.linesStartingWith("Kanaal 1: loaded").size(), 1u) << run.errors();

  const auto statuses = run.notify().statuses();
  // The whole history is searched, since later statuses replaced this one. The first match dates
  // from before the line was lost, so its link part still tells of the interface found.
  const auto sensed = std::find_if(statuses.begin(), statuses.end(), [](const std::string& s) {
    return s.find("last sensor: Kanaal 3 active at ") != std::string::npos;
  });
  ASSERT_NE(sensed, statuses.end()) << testing::PrintToString(statuses);
  EXPECT_TRUE(sensed->starts_with("link: interface found")) << *sensed;
  const std::string& last = statuses.back();
  const std::size_t plays = last.find("plays: ");
  ASSERT_NE(plays, std::string::npos) << last;
  // 7 skips "plays: ", and `stoi` stops at the first character after the number.
  EXPECT_GE(std::stoi(last.substr(plays + 7)), 9) << "the test run's eight and the sensor's";
  // The server and the line were both lost during the run, so the last status must name a failure.
  EXPECT_EQ(last.find("last failure: none"), std::string::npos) << last;
}

constexpr const char* kLineBox = "De verbinding met de externe interface op COM1 is verbroken.";

// An empty list does not count as no box: at least one status must have come, and the newest must
// not mention a waiting box.
bool NoBoxWaits(NotifySocket& notify) {
  return test_support::WaitUntil(
      [&] {
        const auto statuses = notify.statuses();
        return !statuses.empty() && statuses.back().find("box waiting") == std::string::npos;
      },
      5s, 20ms);
}

TEST_F(ServiceProgram, TheLineBoxGoesOnceTheLineIsBackAndTheInterfaceAnswers) {
  auto box = std::make_unique<BoxDriver>(directory_.path(), Clock::duration::zero());
  ServiceRun run(directory_, *server_);
  ASSERT_TRUE(box->waitConnected(20s)) << run.errors();
  // The old box is destroyed before the new one is made. Assigning directly would construct the
  // second while the first still held the line.
  box.reset();
  ASSERT_TRUE(run.waitForLine(std::string("box opened: ") + kLineBox)) << run.errors();

  box = std::make_unique<BoxDriver>(directory_.path(), Clock::duration::zero());
  ASSERT_TRUE(box->waitConnected(20s)) << run.errors();
  ASSERT_TRUE(run.waitForLine("box closed by the program")) << run.errors();
  EXPECT_TRUE(NoBoxWaits(run.notify()));
  ASSERT_TRUE(box->sendMask(0x02));
  EXPECT_TRUE(run.waitForLine("Kanaal 2 plays")) << run.errors();

  ExpectOnce(run, 6, std::string("box closed by the program, the line is back: ") + kLineBox);
  // The colon matters: "box closed by the program" does not start with "box closed: ", so this
  // rules out the other kind of closing.
  EXPECT_TRUE(run.linesStartingWith("box closed: ").empty()) << run.errors();
  ExpectOnce(run, 6, "line back");
}

TEST_F(ServiceProgram, AComOneMissingAtStartIsLinkedWhenItAppears) {
  directory_.linkComOneToNothing();  // to the adapter's name, which comes when it is plugged in
  ServiceRun run(directory_, *server_);
  ASSERT_TRUE(run.waitForLine("COM1 refused")) << run.errors();
  std::this_thread::sleep_for(7s);  // two looks at least
  EXPECT_TRUE(run.linesStartingWith("COM1 open").empty()) << run.errors();

  // The box gets a directory of its own, so the program's com1 stays the dangling link. The
  // symlink below supplies that link's target, and the port appears without com1 being touched.
  test_support::TemporaryDirectory adapter("vardenkol-adapter");
  BoxDriver box(adapter.path(), Clock::duration::zero());
  fs::create_symlink(box.linePath(), directory_.path() / "no-such-port");
  ASSERT_TRUE(box.waitConnected(10s)) << run.errors();
  ASSERT_TRUE(box.sendMask(0x04));
  EXPECT_TRUE(run.waitForLine("Kanaal 3 plays")) << run.errors();

  ExpectOnce(run, 3, "COM1 refused: De COMpoort COM1 is niet gevonden. (missing: ");
  ExpectOnce(run, 6, "COM1 open, after it was refused at start-up");
  // One question and one confirmation: the handshake succeeded at its first attempt once the port
  // was there.
  EXPECT_EQ(box.received(), "Ok?Ok!");
}

// Each stop signal, with the start-up's box waiting for OK over a sound it refused.
class StopSignal : public ServiceProgram, public testing::WithParamInterface<int> {};

TEST_P(StopSignal, RunsTheWindowsShutdownEvenWithABoxOpen) {
  // Written before the program starts, so that loading channel 8 fails and the error box is open
  // when the signal comes.
  test_support::WriteBytes(directory_.path() / "kanaal8.wav", "RIFF, but not a sound");
  BoxDriver box(directory_.path(), Clock::duration::zero());
  ServiceRun run(directory_, *server_);
  ASSERT_TRUE(run.waitForLine("box opened: Can't play the file")) << run.errors();
  // Checked while the program runs, so that the opposite result at the end shows the port was let
  // go.
  ASSERT_EQ(test_support::ExclusiveHold(directory_.path() / "com1"), true)
      << "the program holds its port";

  // Exit 0 means the signal was handled: a program ended by SIGTERM itself would give 128 + 15 =
  // 143.
  EXPECT_EQ(run.process().stop(GetParam(), 5s), 0) << run.errors();
  ExpectOnce(
      run, 3,
      "Kanaal 8: refused " + (directory_.path() / "kanaal8.wav").string() + ", error code 41");
  ExpectOnce(run, 4, "box opened: Can't play the file");
  // `sigabbrev_np` gives the name without its prefix, "TERM" for SIGTERM, so "SIG" is put before
  // it.
  ExpectOnce(run, 6, std::string("SIG") + sigabbrev_np(GetParam()) + " received");
  ExpectOnce(run, 6, "exit 0 after the shutdown: port closed, audio library freed");
  EXPECT_EQ(test_support::ExclusiveHold(directory_.path() / "com1"), false)
      << "the port was closed";
}

INSTANTIATE_TEST_SUITE_P(ServiceProgram, StopSignal, testing::Values(SIGTERM, SIGINT, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

}  // namespace
}  // namespace e2e
