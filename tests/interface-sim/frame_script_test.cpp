/*
 * Feeds scenario text to the script reader, first through a string stream and then through real
 * paths. A line holds a time in seconds and a sensor mask from 0 to 255, and the result is a list
 * of steps in milliseconds whose times may repeat but not go back. Errors arrive as
 * std::runtime_error, and their text is checked because it has to lead the user to the faulty line
 * or path.
 */
#include "frame_script.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "temporary_directory.h"

namespace interface_sim {
namespace {

using std::chrono::milliseconds;

TEST(FrameScript, ReadsTimesAndMasks) {
  // Besides the two number bases, the text holds a comment line, an empty line, a comment after a
  // mask, leading blanks, a capital 0X and a carriage return before the last newline.
  std::istringstream in(
      "# a scenario\n"
      "\n"
      "0      0x05   # Kanaal 1 and 3\n"
      "  1.25 255\n"
      "1.25   0X0a\n"
      "3      0\r\n");
  const auto steps = ReadFrameScript(in);
  // Fatal on purpose: the loop below indexes expected by the size of steps, so a longer result
  // would run past the array.
  ASSERT_EQ(steps.size(), 4u);
  // 1.25 seconds becomes 1250 ms. Both steps at that time are kept, in the order of the text.
  const ScriptStep expected[] = {{milliseconds(0), 0x05},
                                 {milliseconds(1250), 0xff},
                                 {milliseconds(1250), 0x0a},
                                 {milliseconds(3000), 0x00}};
  for (std::size_t at = 0; at < steps.size(); ++at) {
    EXPECT_EQ(steps[at].at, expected[at].at) << at;
    EXPECT_EQ(steps[at].mask, expected[at].mask) << at;
  }
}

TEST(FrameScript, RejectsMalformedLinesNamingTheLine) {
  // Too few or too many fields, masks just over 255 in both bases, signs, units, words, a bare 0x,
  // trailing letters, an exponent and nan.
  const char* const bad[] = {
      "1",    "1 0x05 2", "1 256", "1 0x100", "1 -1",  "-1 5",
      "1s 5", "one 5",    "1 0x",  "1 5x",    "1e3 5", "nan 5",
  };
  for (const char* line : bad) {
    std::istringstream in(std::string("0 0\n") + line + "\n");
    try {
      ReadFrameScript(in);
      ADD_FAILURE() << "accepted '" << line << "'";
    } catch (const std::runtime_error& error) {
      EXPECT_NE(std::string(error.what()).find("line 2"), std::string::npos) << error.what();
    }
  }
}

TEST(FrameScript, RejectsTimesThatGoBack) {
  std::istringstream in("2 1\n1 0\n");
  EXPECT_THROW(ReadFrameScript(in), std::runtime_error);
}

// What --script is given: only a regular file of bounded size is read, and anything else is
// refused at once, naming the path and why (a FIFO must not wait for a writer, /dev/zero must
// not be read on).
TEST(FrameScript, ReadsARegularFileOfBoundedSizeAndRefusesAnythingElse) {
  namespace fs = std::filesystem;
  test_support::TemporaryDirectory directory;
  // The stream is a temporary, so the file is flushed and closed before its path is returned.
  const auto write = [&](const char* name, const std::string& text) {
    std::ofstream(directory.path() / name) << text;
    return directory.path() / name;
  };
  // The first line takes 7 bytes and the comment of '#' fills the rest, which makes exactly
  // kMaxScriptBytes. The case over the limit adds one more '#'.
  const std::string atLimit = "1 0x05\n" + std::string(kMaxScriptBytes - 7, '#');
  struct Case {
    const char* name;
    std::function<fs::path()> make;
    const char* refusal;  // none: read
  };
  const Case cases[] = {
      {"a regular file", [&] { return write("scenario", "0.5 0x05\n2.5 0\n"); }, nullptr},
      {"a file at the limit", [&] { return write("long", atLimit); }, nullptr},
      {"a file over the limit", [&] { return write("huge", atLimit + "#"); }, "larger than 1 MiB"},
      {"/dev/zero", [] { return fs::path("/dev/zero"); }, "not a regular file"},
      {"a FIFO",
       [&] {
         const fs::path fifo = directory.path() / "fifo";
         // No writer is opened, so a reader that opened the FIFO in blocking mode would hang the
         // test here.
         EXPECT_EQ(mkfifo(fifo.c_str(), 0600), 0);
         return fifo;
       },
       "not a regular file"},
      {"a directory", [&] { return directory.path(); }, "not a regular file"},
      {"a missing file", [&] { return directory.path() / "missing"; }, "No such file or directory"},
  };
  for (const Case& c : cases) {
    const fs::path path = c.make();
    try {
      const auto steps = ReadFrameScriptFile(path);
      EXPECT_EQ(c.refusal, nullptr) << c.name << " was read";
      ASSERT_FALSE(steps.empty()) << c.name;
      // Both readable kinds of file start with mask 0x05, so one check serves them.
      EXPECT_EQ(steps.front().mask, 0x05) << c.name;
    } catch (const std::runtime_error& error) {
      // Fatal because refusal is joined to a string next, which a null pointer would not survive.
      ASSERT_NE(c.refusal, nullptr) << c.name << ": " << error.what();
      EXPECT_EQ(std::string(error.what()), "script " + path.string() + ": " + c.refusal) << c.name;
    }
  }
}

}  // namespace
}  // namespace interface_sim
