// How settings.dat is read. The save writes `"path"` CR LF per channel; anything else on disk
// (an edited file, a damaged one) is read so that no channel ever gets another channel's path
// or a part of one:
//  - A line ends at LF; one CR before it (or before the end of the file) is dropped.
//  - A line with a double quote: the field is the text between its first and its last double
//    quote, so a saved path that itself holds quotes reads back whole. Text before the first
//    and after the last quote is ignored. With a single quote, the field is the rest of the line.
//  - A line without a double quote is the field as it stands (spaces and commas included).
//  - An empty line is an empty field: each line keeps its own channel.
//  - A field holding a NUL byte or a CR is empty (no path has one, and the save refuses them);
//    other bytes pass unchanged.
//  - A line longer than kMaxSettingsLineLength is an empty field; the rest of it is skipped.
//  - The last line counts without a line end; a read error drops the line it interrupts and
//    ends the reading. Lines after the eighth are not read, nor bytes past
//    kMaxSettingsFileLength: the line that goes on past them is dropped.
#include "config/settings_format.h"

#include <algorithm>

#include "core/channel_count.h"
#include "core/channel_name.h"
#include "core/failure.h"

namespace vardenkol {

namespace {

// The file read byte by byte through a buffer.
class ByteSource {
 public:
  explicit ByteSource(const ReadChunk& read) : read_(read) {}

  // The next byte, or -1 at the end of the file, on a read error or at the bound.
  int next() {
    if (position_ == size_ && !refill()) return -1;
    return static_cast<unsigned char>(buffer_[position_++]);
  }
  bool failed() const { return failed_; }
  bool cut() const { return cut_; }

 private:
  bool refill() {
    if (failed_ || cut_) return false;
    const std::size_t left = kMaxSettingsFileLength - consumed_;
    // At the bound, one byte more tells a file that ends there from one that goes on.
    const std::ptrdiff_t count =
        read_(buffer_.data(), std::max<std::size_t>(1, std::min(left, buffer_.size())));
    if (count < 0) failed_ = true;
    if (count <= 0) return false;
    if (left == 0) {
      cut_ = true;
      return false;
    }
    position_ = 0;
    size_ = static_cast<std::size_t>(count);
    consumed_ += size_;
    return true;
  }

  const ReadChunk& read_;
  std::string buffer_ = std::string(64 * 1024, '\0');
  std::size_t position_ = 0;
  std::size_t size_ = 0;
  std::size_t consumed_ = 0;
  bool failed_ = false;
  bool cut_ = false;
};

enum class Line { None, Read, TooLong };

Line ReadLine(ByteSource& source, std::string& text) {
  text.clear();
  bool any = false;
  bool tooLong = false;
  for (int byte = source.next(); byte != '\n'; byte = source.next()) {
    if (byte < 0) {
      if (source.failed() || source.cut() || !any) return Line::None;
      break;
    }
    any = true;
    if (text.size() < kMaxSettingsLineLength + 1) {
      text.push_back(static_cast<char>(byte));  // one more than allowed, for a CR to drop
    } else {
      tooLong = true;
    }
  }
  if (!text.empty() && text.back() == '\r') text.pop_back();
  if (tooLong || text.size() > kMaxSettingsLineLength) return Line::TooLong;
  return Line::Read;
}

std::string FieldOf(const std::string& line) {
  const std::size_t first = line.find('"');
  const std::size_t last = line.rfind('"');
  std::string field;
  if (first == std::string::npos) {
    field = line;
  } else if (last == first) {
    field = line.substr(first + 1);
  } else {
    field = line.substr(first + 1, last - first - 1);
  }
  if (field.find_first_of(std::string("\0\r", 2)) != std::string::npos) field.clear();
  return field;
}

}  // namespace

SettingsFields ParseSettingsFields(const ReadChunk& read) {
  ByteSource source(read);
  SettingsFields parsed;
  std::string line;
  while (parsed.fields.size() < static_cast<std::size_t>(kChannelCount)) {
    const Line result = ReadLine(source, line);
    if (result == Line::None) break;
    parsed.fields.push_back(result == Line::TooLong ? std::string() : FieldOf(line));
  }
  parsed.cut = source.cut();
  return parsed;
}

void CheckSettingsField(int channel, const std::string& field, const std::string& notSaved) {
  if (field.find_first_of(std::string("\r\n\0", 3)) != std::string::npos) {
    throw Failure(notSaved + ": het pad van " + ChannelName(channel) +
                  " bevat een regeleinde of een nulteken.");
  }
}

std::string SettingsLine(const std::string& field) {
  return '"' + field + "\"\r\n";
}

}  // namespace vardenkol
