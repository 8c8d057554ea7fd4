/*
 * Checks how the bytes of a settings file become a list of fields, one a line, and where the
 * reading gives up. A table of byte strings goes through a temporary directory and SettingsFile,
 * and both the fields and the flag for a read cut short are compared. Two more tests take the
 * edges: the parser fed by a callback that fails part way, and a sparse file far past the read
 * bound. The last test takes paths where no regular file can be opened, which must give an empty
 * optional.
 */
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

#include "config/linux/settings_file.h"
#include "config/linux/settings_reader.h"
#include "file_bytes.h"
#include "temporary_directory.h"

namespace {

using test_support::TemporaryDirectory;
using test_support::WriteBytes;

using vardenkol::kMaxSettingsLineLength;
using vardenkol::SettingsFile;
using Fields = std::vector<std::string>;

struct ReadCase {
  std::string name;
  std::string bytes;
  Fields fields;
  // A ninth line left unused does not count as cut: OnlyEightLinesRead keeps this false.
  bool cut = false;  // the read stops short of the file's end
};

// GoogleTest finds this by argument-dependent lookup; without it a failing case would be shown as
// the raw bytes of the struct.
void PrintTo(const ReadCase& readCase, std::ostream* out) {
  *out << readCase.name;
}

// Quotes inside the text are not escaped, so a reader has to go by the outermost pair:
// QuotesInsidePathKept depends on it.
std::string quoted(const std::string& text) {
  return '"' + text + "\"\r\n";
}

std::vector<ReadCase> readCases() {
  const std::string limit(kMaxSettingsLineLength, 'a');
  std::string eightLongest;
  for (int line = 1; line <= 8; ++line) eightLongest += limit + "\r\n";
  // A first line three bytes too long pushes the eighth line's end past the bound.
  std::string pastTheBound = limit + "aaa\r\n";
  for (int line = 2; line <= 8; ++line) pastTheBound += limit + "\r\n";
  std::string nine;
  for (int line = 1; line <= 9; ++line) nine += quoted("/s/" + std::to_string(line) + ".wav");
  // An empty expected field is a line refused in its place, so that the paths after it keep their
  // channel. A line that the bound cuts through gets no entry at all: LineAcrossTheBoundDropped
  // expects seven fields from eight lines. The literals with a NUL in them give their length, 13,
  // because a std::string made from the bare literal would end at the NUL.
  return {
      {"SavedForm",
       quoted("/s/a b,c.wav") + quoted(" ") + quoted("/s/é.wav"),
       {"/s/a b,c.wav", " ", "/s/é.wav"}},
      {"EmptyFile", "", {}},
      {"LineFeedOnly", "\"/s/a.wav\"\n\"/s/b.wav\"\n", {"/s/a.wav", "/s/b.wav"}},
      {"LastLineWithoutLineEnd", quoted("/s/a.wav") + "\"/s/b.wav\"", {"/s/a.wav", "/s/b.wav"}},
      {"TextOutsideQuotesIgnored", "  \"/s/a.wav\" x\r\n", {"/s/a.wav"}},
      {"QuotesInsidePathKept", quoted("/s/say \"hi\".wav"), {"/s/say \"hi\".wav"}},
      {"NoClosingQuote", "\"/s/a.wav\r\n" + quoted("/s/b.wav"), {"/s/a.wav", "/s/b.wav"}},
      {"UnquotedLineWhole", "/s/a, b.wav \r\n/s/c.wav", {"/s/a, b.wav ", "/s/c.wav"}},
      {"EmptyLinesKeepTheirChannel",
       quoted("/s/a.wav") + "\r\n\n" + quoted("/s/d.wav"),
       {"/s/a.wav", "", "", "/s/d.wav"}},
      {"NulInFieldEmpties",
       std::string("\"/s/a\0.wav\"\r\n", 13) + quoted("/s/b.wav"),
       {"", "/s/b.wav"}},
      // A CR short of the line end would make the save refuse the whole file.
      {"CrInFieldEmpties", "\"/s/a\r.wav\"\r\n\"/s/b.wav\"\r\r\n", {"", "/s/b.wav"}},
      {"NulOutsideFieldIgnored", std::string("\"/s/a.wav\"\0\r\n", 13), {"/s/a.wav"}},
      {"InvalidUtf8PassesUnchanged", quoted("/s/\xff\xfe.wav"), {"/s/\xff\xfe.wav"}},
      {"OnlyEightLinesRead",
       nine,
       {"/s/1.wav", "/s/2.wav", "/s/3.wav", "/s/4.wav", "/s/5.wav", "/s/6.wav", "/s/7.wav",
        "/s/8.wav"}},
      {"LineAtLengthLimitKept", limit + "\r\n" + quoted("/s/b.wav"), {limit, "/s/b.wav"}},
      {"LineOverLengthLimitEmpty", limit + "a\r\n" + quoted("/s/b.wav"), {"", "/s/b.wav"}},
      {"LineOverLengthLimitWithoutCrEmpty", limit + "a\n" + quoted("/s/b.wav"), {"", "/s/b.wav"}},
      {"LastLineOverLengthLimitEmpty", quoted("/s/a.wav") + limit + "a", {"/s/a.wav", ""}},
      {"EightLongestLinesReadWhole", eightLongest, Fields(8, limit)},
      {"EightLongestLinesAndMoreReadAsEight", eightLongest + "\"/s/nine.wav\"", Fields(8, limit)},
      {"LineAcrossTheBoundDropped",
       pastTheBound,
       {"", limit, limit, limit, limit, limit, limit},
       true},
      {"HugeLineEndsTheRead",
       '"' + std::string(10 << 20, 'x') + "\"\r\n" + quoted("/s/b.wav"),
       {},
       true},
  };
}

class SettingsRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, ReadsFieldsLineByLine) {
  TemporaryDirectory directory;
  WriteBytes(directory.file("settings.dat"), GetParam().bytes);

  SettingsFile settings(directory.file("settings.dat"));
  const auto fields = settings.readFields();

  // The dereference below needs a value, so an empty optional has to end the test here.
  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(*fields, GetParam().fields);
  EXPECT_EQ(settings.lastReadCut(), GetParam().cut);
}

// GoogleTest takes only unique names of letters, digits and underscores, which binds the name of a
// new case.
INSTANTIATE_TEST_SUITE_P(Forms, SettingsRead, testing::ValuesIn(readCases()),
                         [](const auto& info) { return info.param.name; });

// A read error drops the line it interrupts, even at a chunk's end, and ends the reading.
TEST(SettingsReadFailing, KeepsOnlyTheLinesReadWhole) {
  // The first chunk stops inside the second line. A failure at chunk 1 must therefore drop the
  // half-read b.wav, while one at chunk 2, after both were delivered, keeps the two finished
  // lines.
  const std::vector<std::string> chunks = {quoted("/s/a.wav") + "\"/s/b", ".wav\"\r\n"};
  for (std::size_t failsAt = 0; failsAt <= chunks.size(); ++failsAt) {
    std::size_t next = 0;
    const auto parsed = vardenkol::ParseSettingsFields([&](char* buffer, std::size_t size) {
      if (next == failsAt) return std::ptrdiff_t{-1};
      const std::string& chunk = chunks.at(next++);
      EXPECT_LE(chunk.size(), size);
      std::copy(chunk.begin(), chunk.end(), buffer);
      return static_cast<std::ptrdiff_t>(chunk.size());
    });
    const Fields expected[] = {{}, {"/s/a.wav"}, {"/s/a.wav", "/s/b.wav"}};
    EXPECT_EQ(parsed.fields, expected[failsAt]) << "failing at chunk " << failsAt;
  }
}

// A sparse file of ten gigabytes, as a damaged disk may leave one: read no further than eight
// of the longest lines, so that the start-up goes on at once.
TEST(SettingsReadHuge, StopsAtTheBound) {
  TemporaryDirectory directory;
  const std::string path = directory.file("settings.dat");
  WriteBytes(path, quoted("/s/a.wav"));
  // Growing the file fills it with zero bytes, so a second line begins that never meets a line
  // feed. It is dropped at the bound, which leaves one field and the cut flag set.
  std::filesystem::resize_file(path, std::uintmax_t{10} << 30);
  SettingsFile settings(path);

  const auto fields = settings.readFields();

  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(*fields, Fields{"/s/a.wav"});
  EXPECT_TRUE(settings.lastReadCut());
  EXPECT_EQ(std::filesystem::file_size(path), std::uintmax_t{10} << 30) << "the file stays";
}

TEST(SettingsReadMissing, NothingWhenNoRegularFileCanBeOpened) {
  TemporaryDirectory directory;
  EXPECT_FALSE(SettingsFile(directory.file("settings.dat")).readFields());

  // Linux lets a directory be opened for reading, so a successful open alone does not prove that
  // there is a file to read.
  std::filesystem::create_directory(directory.file("settings.dat"));
  EXPECT_FALSE(SettingsFile(directory.file("settings.dat")).readFields());

  // A FIFO must not block the start-up waiting for a writer.
  ASSERT_EQ(::mkfifo(directory.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(SettingsFile(directory.file("fifo")).readFields());
}

}  // namespace
