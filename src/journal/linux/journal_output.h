#pragma once

#include <string_view>

namespace vardenkol {

// Where the journal's lines go: the real standard error, written without ever waiting. A
// pipe or terminal is opened again as a description of its own, which alone is made
// non-blocking, so that the shell or the service manager that shares the original one does
// not find it changed; journald's stream socket is sent to without waiting instead.
class JournalOutput {
 public:
  // Takes over `descriptor` (-1: the lines go nowhere).
  explicit JournalOutput(int descriptor);
  ~JournalOutput();
  JournalOutput(const JournalOutput&) = delete;
  JournalOutput& operator=(const JournalOutput&) = delete;

  // Whether it is the stream that journald handed this process (JOURNAL_STREAM names its
  // device and inode), so that lines take journald's priority prefix.
  bool toJournald() const { return toJournald_; }
  // The descriptor to poll for room.
  int descriptor() const { return descriptor_; }

  // How many bytes of `bytes` it took now, none when it has no room. Bytes that can never go
  // out (the reader is gone) count as taken.
  std::size_t write(std::string_view bytes);

 private:
  int descriptor_ = -1;
  bool socket_ = false;
  bool toJournald_ = false;
};

}  // namespace vardenkol
