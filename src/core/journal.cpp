/*
 * Flattens text to one line and supplies a journal that discards everything.
 */
#include "core/journal.h"

namespace vardenkol {
namespace {

class Silent : public Journal {
 public:
  void write(Priority, const std::string&) override {}
  void setStatus(const std::string&) override {}
};

}  // namespace

std::string OneLine(const std::string& text) {
  std::string line;
  bool inBreak = false;
  // "a\r\n\r\nb" becomes "a b": only the first break character of a run adds a space.
  for (const char c : text) {
    const bool isBreak = c == '\r' || c == '\n';
    if (isBreak && !inBreak) line += ' ';
    if (!isBreak) line += c;
    inBreak = isBreak;
  }
  return line;
}

Journal& SilentJournal() {
  static Silent journal;
  return journal;
}

}  // namespace vardenkol
