#include <sys/stat.h>

#include <gtest/gtest.h>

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
};

void PrintTo(const ReadCase& readCase, std::ostream* out) {
  *out << readCase.name;
}

std::string quoted(const std::string& text) {
  return '"' + text + "\"\r\n";
}

std::vector<ReadCase> readCases() {
  const std::string limit(kMaxSettingsLineLength, 'a');
  std::string nine;
  for (int line = 1; line <= 9; ++line) nine += quoted("/s/" + std::to_string(line) + ".wav");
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
      {"HugeLineSkipped",
       '"' + std::string(10 << 20, 'x') + "\"\r\n" + quoted("/s/b.wav"),
       {"", "/s/b.wav"}},
  };
}

class SettingsRead : public testing::TestWithParam<ReadCase> {};

TEST_P(SettingsRead, ReadsFieldsLineByLine) {
  TemporaryDirectory directory;
  WriteBytes(directory.file("settings.dat"), GetParam().bytes);

  const auto fields = SettingsFile(directory.file("settings.dat")).readFields();

  ASSERT_TRUE(fields.has_value());
  EXPECT_EQ(*fields, GetParam().fields);
}

INSTANTIATE_TEST_SUITE_P(Forms, SettingsRead, testing::ValuesIn(readCases()),
                         [](const auto& info) { return info.param.name; });

TEST(SettingsReadMissing, NothingWhenNoRegularFileCanBeOpened) {
  TemporaryDirectory directory;
  EXPECT_FALSE(SettingsFile(directory.file("settings.dat")).readFields());

  std::filesystem::create_directory(directory.file("settings.dat"));
  EXPECT_FALSE(SettingsFile(directory.file("settings.dat")).readFields());

  // A FIFO must not block the start-up waiting for a writer.
  ASSERT_EQ(::mkfifo(directory.file("fifo").c_str(), 0600), 0);
  EXPECT_FALSE(SettingsFile(directory.file("fifo")).readFields());
}

}  // namespace
