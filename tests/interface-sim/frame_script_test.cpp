#include "frame_script.h"

#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

namespace interface_sim {
namespace {

using std::chrono::milliseconds;

TEST(FrameScript, ReadsTimesAndMasks) {
  std::istringstream in(
      "# a scenario\n"
      "\n"
      "0      0x05   # Kanaal 1 and 3\n"
      "  1.25 255\n"
      "1.25   0X0a\n"
      "3      0\r\n");
  const auto steps = ReadFrameScript(in);
  ASSERT_EQ(steps.size(), 4u);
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

}  // namespace
}  // namespace interface_sim
