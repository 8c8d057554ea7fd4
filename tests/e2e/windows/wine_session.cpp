/*
 * Talks to a Windows program through two FIFOs, one line out and one line back. The constructor
 * makes the FIFOs, starts wine-run on them and waits for "ready"; ask then writes a command, and
 * read_line takes the answer out of pending_, which keeps whatever arrived beyond it. The
 * destructor sends quit and waits for wine-run to end.
 */
#include "wine_session.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <system_error>

#include "wait_until.h"

namespace test_windows {

namespace {

// Stopping the prefix's wineserver and removing the prefix take a few seconds more.
constexpr auto stop_patience = std::chrono::seconds(60);

int open_fifo(const std::string& path) {
  if (mkfifo(path.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category());
  // Read and write, so that neither side waits for the other to open it.
  const int fd = open(path.c_str(), O_RDWR | O_CLOEXEC);
  if (fd < 0) throw std::system_error(errno, std::generic_category());
  return fd;
}

}  // namespace

WineSession::WineSession(const std::string& program,
                         const std::vector<std::string>& wine_run_options,
                         const test_support::Environment& environment)
    : dir_("wine-session") {
  if (!std::filesystem::exists(program)) {
    throw std::runtime_error(program +
                             " is missing: build the windows preset first (scripts/test does)");
  }
  input_ = open_fifo(dir_.file("input"));
  output_ = open_fifo(dir_.file("output"));
  std::vector<std::string> arguments = wine_run_options;
  arguments.push_back(program);
  wine_ = std::make_unique<WineRun>(
      arguments, environment,
      test_support::StandardStreams{dir_.file("input"), dir_.file("output"), dir_.file("log")});
  try {
    if (const std::string ready = read_line(kWineStartPatience); ready != "ready") {
      throw std::runtime_error("the program began with \"" + ready + "\"");
    }
  } catch (const std::runtime_error&) {
    // Status 77 is wine-run's word that wine cannot run, so it becomes the exception that lets a
    // suite skip; other failures pass on unchanged.
    if (wine_->exitStatus() == 77) throw WineCannotRun(log());
    throw;
  }
}

WineSession::~WineSession() {
  // wine-run stops the prefix's wineserver and removes the prefix once the program has ended.
  try {
    ask("quit", std::chrono::seconds(10));
  } catch (const std::exception&) {
    // Ended already, or stuck: wine-run's end ends it.
  }
  close(input_);
  (void)test_support::WaitUntil([this] { return !wine_->running(); }, stop_patience,
                                std::chrono::milliseconds(20));
  // Closed only after the wait, so that the program's last output still has a reader. A wine-run
  // that outlasts the wait is stopped when wine_ is destroyed, which comes before dir_ goes with
  // the FIFOs and the log.
  close(output_);
}

std::string WineSession::ask(const std::string& command, std::chrono::milliseconds patience) {
  const std::string line = command + "\n";
  // A short write counts as a failure too, so no answer is awaited for half a command.
  if (write(input_, line.data(), line.size()) != static_cast<ssize_t>(line.size())) {
    throw std::system_error(errno, std::generic_category(), "writing to the program");
  }
  return read_line(patience);
}

// Wine's Z: drive is the Linux root, so an absolute path needs only the drive; its slashes stay.
std::string WineSession::windows_path(const std::filesystem::path& path) {
  return "Z:" + path.string();
}

std::string WineSession::read_line(std::chrono::milliseconds patience) {
  const auto deadline = std::chrono::steady_clock::now() + patience;
  for (;;) {
    // Looked at before the deadline, so a line already held is returned even with no patience
    // left.
    if (const auto end = pending_.find('\n'); end != std::string::npos) {
      std::string line = pending_.substr(0, end);
      pending_.erase(0, end + 1);
      // Wine's console writes CR LF.
      if (!line.empty() && line.back() == '\r') line.pop_back();
      return line;
    }
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0 || !wine_->running()) {
      throw std::runtime_error("the Windows program did not answer; wine's log:\n" + log());
    }
    pollfd ready{output_, POLLIN, 0};
    // Waits at most 100 ms at a time, so that an ended program is noticed soon rather than after
    // the whole patience.
    if (poll(&ready, 1, static_cast<int>(std::min<long long>(left.count(), 100))) <= 0) continue;
    char bytes[256];
    const ssize_t got = read(output_, bytes, sizeof bytes);
    if (got > 0) pending_.append(bytes, static_cast<std::size_t>(got));
  }
}

std::string WineSession::log() const {
  std::ostringstream text;
  text << std::ifstream(dir_.file("log")).rdbuf();
  return text.str();
}

std::string backslashed_path(const std::filesystem::path& path) {
  std::string windows = WineSession::windows_path(path);
  for (char& c : windows) c = c == '/' ? '\\' : c;
  return windows;
}

// For example é, C3 A9 in UTF-8: C3 & 03 is 3, shifted to C0, and A9 & 3F is 29, together E9.
// ASCII bytes pass through as they are.
std::string in_ansi_code_page(const std::string& utf8) {
  std::string ansi;
  for (std::size_t at = 0; at < utf8.size(); ++at) {
    const auto byte = static_cast<unsigned char>(utf8[at]);
    if (byte < 0x80) {
      ansi += utf8[at];
    } else {
      // Two bytes in UTF-8; 1252 holds these characters as their own number.
      ansi += static_cast<char>(((byte & 0x03) << 6) | (utf8[++at] & 0x3F));
    }
  }
  return ansi;
}

}  // namespace test_windows
