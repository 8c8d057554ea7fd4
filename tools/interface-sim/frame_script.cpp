/*
 * Turns a text of times and masks into a list of steps in time order. ReadFrameScriptFile() opens
 * and checks the file, reads it whole within the size limit and hands the text to
 * ReadFrameScript(), which parses it line by line. The first bad line ends the reading with an
 * exception, so a caller never gets part of a script.
 */
#include "frame_script.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <sstream>
#include <stdexcept>
#include <string>

namespace interface_sim {
namespace {

bool ParseSeconds(const std::string& word, std::chrono::milliseconds& at) {
  double seconds = 0;
  const auto [end, error] =
      std::from_chars(word.data(), word.data() + word.size(), seconds, std::chars_format::fixed);
  // The whole word must be used up, so "1e3" fails at the "e". The negated comparison also refuses
  // "nan", and the upper limit keeps the conversion to milliseconds in range.
  if (error != std::errc{} || end != word.data() + word.size() || !(seconds >= 0) || seconds > 1e6)
    return false;
  // Rounds to the nearest millisecond: "0.5" becomes 500 and "0.0004" becomes 0.
  at = std::chrono::milliseconds(std::llround(seconds * 1000));
  return true;
}

bool ParseMask(const std::string& word, std::uint8_t& mask) {
  const bool hex = word.starts_with("0x") || word.starts_with("0X");
  // from_chars() does not accept a "0x" prefix itself, so it is skipped here; "0x" alone leaves
  // nothing to parse and is refused below.
  const char* begin = word.data() + (hex ? 2 : 0);
  const char* end = word.data() + word.size();
  unsigned value = 0;
  const auto [stop, error] = std::from_chars(begin, end, value, hex ? 16 : 10);
  if (begin == end || error != std::errc{} || stop != end || value > 255) return false;
  mask = static_cast<std::uint8_t>(value);
  return true;
}

constexpr const char* kTooLarge = "larger than 1 MiB";

std::runtime_error ScriptError(const std::filesystem::path& path, const std::string& why) {
  return std::runtime_error("script " + path.string() + ": " + why);
}

// Up to one byte past the limit, so that a file that grew after fstat() is still caught.
std::string ReadBounded(int fd, const std::filesystem::path& path) {
  std::string text(kMaxScriptBytes + 1, '\0');
  std::size_t got = 0;
  while (got < text.size()) {
    const ssize_t read = ::read(fd, text.data() + got, text.size() - got);
    if (read == 0) break;
    if (read < 0 && errno == EINTR) continue;
    if (read < 0) throw ScriptError(path, std::strerror(errno));
    // read() may return less than asked for, so the loop goes on to the end of the file or a full
    // buffer.
    got += static_cast<std::size_t>(read);
  }
  if (got > kMaxScriptBytes) throw ScriptError(path, kTooLarge);
  text.resize(got);
  return text;
}

}  // namespace

std::vector<ScriptStep> ReadFrameScriptFile(const std::filesystem::path& path) {
  // Non-blocking, so that opening a FIFO does not wait for a writer.
  const struct Descriptor {
    // The destructor closes the file on each way out, the exceptions included.
    int fd;
    ~Descriptor() {
      if (fd >= 0) ::close(fd);
    }
  } file{::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC)};
  struct stat status {};
  // The checks use the open descriptor, not the path, so they hold for the very file that is read
  // afterwards.
  if (file.fd < 0 || fstat(file.fd, &status) != 0) throw ScriptError(path, std::strerror(errno));
  if (!S_ISREG(status.st_mode)) throw ScriptError(path, "not a regular file");
  if (static_cast<std::uintmax_t>(status.st_size) > kMaxScriptBytes)
    throw ScriptError(path, kTooLarge);
  std::istringstream in(ReadBounded(file.fd, path));
  return ReadFrameScript(in);
}

std::vector<ScriptStep> ReadFrameScript(std::istream& in) {
  std::vector<ScriptStep> steps;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    // Without a '#', find() gives npos and substr() keeps the whole line.
    std::istringstream words(line.substr(0, line.find('#')));
    std::string time, mask, extra;
    // Blank and comment lines are skipped but still counted, so the number in an error matches the
    // file.
    if (!(words >> time)) continue;
    ScriptStep step{};
    // A third word is an error. Equal times are allowed, and their steps keep the order of the
    // file.
    if (!(words >> mask) || words >> extra || !ParseSeconds(time, step.at) ||
        !ParseMask(mask, step.mask) || (!steps.empty() && step.at < steps.back().at))
      throw std::runtime_error("script line " + std::to_string(number) +
                               ": expected '<seconds> <mask>' in time order, got '" + line + "'");
    steps.push_back(step);
  }
  return steps;
}

}  // namespace interface_sim
