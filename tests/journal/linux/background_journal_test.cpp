// The journal on pipes of the test's own: one as its standard error, one as the descriptor 2
// that the rest of the process writes to.

#include "journal/linux/background_journal.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QtGlobal>
#include <future>
#include <regex>
#include <sstream>
#include <thread>

#include "environment.h"
#include "journal/linux/qt_messages.h"
#include "wait_until.h"

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

struct Pipe {
  Pipe() {
    if (pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
  }
  ~Pipe() {
    for (const int end : ends) ::close(end);
  }
  // Hands the writing end over to whoever closes it.
  int takeWritingEnd() { return std::exchange(ends[1], -1); }

  int ends[2] = {-1, -1};
};

// Standard error as the test holds it: a pipe whose reading end it reads when it chooses.
class StandardError {
 public:
  StandardError() { fcntl(pipe_.ends[0], F_SETFL, O_NONBLOCK); }

  // A description of the writing end for the journal; the test keeps its own.
  int forJournal() const { return fcntl(pipe_.ends[1], F_DUPFD_CLOEXEC, 0); }
  bool blocking() const { return (fcntl(pipe_.ends[1], F_GETFL) & O_NONBLOCK) == 0; }
  std::string journaldStream() const {
    struct stat file {};
    fstat(pipe_.ends[1], &file);
    return std::to_string(file.st_dev) + ":" + std::to_string(file.st_ino);
  }

  // Fills it as a reader that has stopped leaves it; returns how many bytes it holds.
  int fill() {
    const int filler = ::open(("/proc/self/fd/" + std::to_string(pipe_.ends[1])).c_str(),
                              O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    while (::write(filler, "\n", 1) > 0) {
    }
    ::close(filler);
    return unread();
  }
  // The bytes in the pipe, looked at without making room.
  int unread() const {
    int bytes = 0;
    ioctl(pipe_.ends[0], FIONREAD, &bytes);
    return bytes;
  }
  // Everything read so far, the filling left out.
  const std::string& read() {
    char buffer[65536];
    for (ssize_t got; (got = ::read(pipe_.ends[0], buffer, sizeof buffer)) > 0;) {
      text_.append(buffer, static_cast<std::size_t>(got));
    }
    while (text_.starts_with('\n')) text_.erase(0, 1);
    return text_;
  }
  std::vector<std::string> lines() {
    std::vector<std::string> lines;
    std::istringstream text(read());
    for (std::string line; std::getline(text, line);) lines.push_back(line);
    return lines;
  }

 private:
  Pipe pipe_;
  std::string text_;
};

class JournalOnPipes : public ::testing::Test {
 protected:
  // The journal on the test's pipes, and the test's end of the foreign one.
  std::unique_ptr<BackgroundJournal> start() {
    const int foreign = foreign_.ends[0];
    foreign_.ends[0] = -1;
    fcntl(foreign, F_SETFL, O_NONBLOCK);
    return std::make_unique<BackgroundJournal>(errors_.forJournal(), foreign, notifier_);
  }
  // Writes as ALSA does to descriptor 2: blocking, so a reader that falls behind holds it.
  void writeForeign(const std::string& text) {
    const char* at = text.data();
    for (std::size_t left = text.size(); left > 0;) {
      const ssize_t written = ::write(foreign_.ends[1], at, left);
      if (written <= 0) throw std::runtime_error("write failed");
      at += written;
      left -= static_cast<std::size_t>(written);
    }
  }

  StandardError errors_;
  Pipe foreign_;
  ServiceNotifier notifier_{""};
};

TEST_F(JournalOnPipes, AStuckStandardErrorHoldsNoWriterUpAndTheLinesItLostAreCountedThenTold) {
  const int filled = errors_.fill();
  const auto journal = start();
  EXPECT_TRUE(errors_.blocking()) << "the description that others share stays as it was";

  constexpr int kOwnLines = 1000;
  constexpr int kForeignLines = 20000;  // some 400 kB
  auto foreign = std::async(std::launch::async, [&] {
    std::string text;
    for (int line = 0; line < kForeignLines; ++line) {
      text += "plugin line " + std::to_string(line) + "\n";
    }
    writeForeign(text);
  });
  for (int line = 0; line < kOwnLines; ++line) {
    journal->write(Priority::Info, "own line " + std::to_string(line));
  }
  // Far more than a pipe holds: it only goes in as fast as the journal reads it.
  ASSERT_EQ(foreign.wait_for(10s), std::future_status::ready) << "a writer of descriptor 2 waits";
  // Nothing written: standard error has had no room all along.
  journal->flush(100ms);
  EXPECT_EQ(errors_.unread(), filled);

  // Read again, it gets what the queue held, then how many were lost.
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return errors_.read().find("journal lines dropped") != std::string::npos; }, 10s));
  journal->finish(10s);
  int written = 0;
  int dropped = 0;
  const std::regex dropReport(
      R"(warning: (\d+) journal lines dropped: standard error was too slow)");
  const std::regex limitReport(R"(warning: (\d+) lines? from standard error left out)");
  for (const std::string& line : errors_.lines()) {
    std::smatch report;
    if (std::regex_search(line, report, dropReport) ||
        std::regex_search(line, report, limitReport)) {
      dropped += std::stoi(report[1]);
    } else {
      EXPECT_TRUE(line.find("own line ") != std::string::npos ||
                  line.find("warning: plugin line ") != std::string::npos)
          << line;
      ++written;
    }
  }
  EXPECT_LE(written, static_cast<int>(LineQueue::kLimit) + 1);
  EXPECT_EQ(written + dropped, kOwnLines + kForeignLines);
}

TEST_F(JournalOnPipes, AForeignLineThatRepeatsIsWrittenOnceAndItsRepeatsAreToldAtTheEnd) {
  const auto journal = start();
  std::string text;
  for (int repeat = 0; repeat < 50; ++repeat) text += "ALSA lib pulse.c: Unable to connect\n";
  writeForeign(text + "ALSA lib another line\n");
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return errors_.read().find("another line") != std::string::npos; }, 10s));
  auto lines = errors_.lines();
  ASSERT_EQ(lines.size(), 2u) << errors_.read();
  EXPECT_TRUE(lines[0].ends_with("warning: ALSA lib pulse.c: Unable to connect")) << lines[0];
  EXPECT_TRUE(lines[1].ends_with("warning: ALSA lib another line")) << lines[1];

  // The program ends well within the minute after which the repeats would be told.
  journal->finish(10s);
  lines = errors_.lines();
  ASSERT_EQ(lines.size(), 3u) << errors_.read();
  EXPECT_TRUE(lines[2].ends_with(
      "warning: repeated 49 times in the last minute: ALSA lib pulse.c: Unable to connect"))
      << lines[2];
}

TEST_F(JournalOnPipes, TenThousandDifferentForeignLinesASecondAreHeldToTheLimitAndCounted) {
  const auto journal = start();
  constexpr int kSeconds = 2;
  constexpr int kPerSecond = 10000;
  for (int second = 0; second < kSeconds; ++second) {
    const auto next = std::chrono::steady_clock::now() + 1s;
    std::string text;
    for (int line = 0; line < kPerSecond; ++line) {
      text += "plugin line " + std::to_string(second * kPerSecond + line) + "\n";
    }
    writeForeign(text);
    std::this_thread::sleep_until(next);
  }
  journal->finish(10s);
  int written = 0;
  int leftOut = 0;
  const std::regex limitReport(R"(warning: (\d+) lines from standard error left out$)");
  for (const std::string& line : errors_.lines()) {
    std::smatch report;
    if (std::regex_search(line, report, limitReport)) {
      leftOut += std::stoi(report[1]);
    } else {
      ++written;
    }
  }
  // The limit's second starts at the first line, so the lines may span one more of them.
  EXPECT_LE(written, static_cast<int>(SourceLimit::kPerSecond) * (kSeconds + 1));
  EXPECT_EQ(written + leftOut, kSeconds * kPerSecond);
}

TEST_F(JournalOnPipes, UnderJournaldEveryLineCarriesItsPriority) {
  const test_support::EnvironmentInPlace journald({{"JOURNAL_STREAM", errors_.journaldStream()}});
  const auto journal = start();
  const QtMessagesToJournal qt(*journal);
  journal->write(Priority::Error, "sound server lost");
  writeForeign("ALSA lib pulse.c: Unable to connect\n");
  ASSERT_TRUE(test_support::WaitUntil(
      [&] { return errors_.read().find("Unable to connect") != std::string::npos; }, 10s));
  qWarning("no such font");
  journal->write(Priority::Info, "sound server back");
  journal->flush(10s);
  EXPECT_EQ(errors_.lines(), (std::vector<std::string>{
                                 "<3>sound server lost",
                                 "<4>ALSA lib pulse.c: Unable to connect",
                                 "<4>Qt: no such font",
                                 "<6>sound server back",
                             }));
}

}  // namespace
}  // namespace vardenkol
