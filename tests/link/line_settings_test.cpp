/*
 * Checks ParseLineSettings on text of the form baud rate, parity, data bits and stop bits, parted
 * by commas. One table pairs accepted texts with the value expected in each field, the other lists
 * texts that must give no settings.
 */
#include "link/line_settings.h"

#include <gtest/gtest.h>

namespace vardenkol {
namespace {

using Parity = LineSettings::Parity;
using StopBits = LineSettings::StopBits;

struct ValidCase {
  const char* text;
  int baudRate;
  LineSettings::Parity parity;
  int dataBits;
  LineSettings::StopBits stopBits;
};

TEST(LineSettingsTest, ParsesEveryField) {
  // The lower-case e must parse like a capital, and 1.5 is the one stop value that is not a whole
  // number.
  const ValidCase cases[] = {
      {"19200,N,8,1", 19200, Parity::None, 8, StopBits::One},
      {"9600,e,7,2", 9600, Parity::Even, 7, StopBits::Two},
      {"300,O,5,1.5", 300, Parity::Odd, 5, StopBits::OneAndHalf},
      {"115200,M,6,1", 115200, Parity::Mark, 6, StopBits::One},
      {"1200,S,8,1", 1200, Parity::Space, 8, StopBits::One},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<LineSettings> parsed = ParseLineSettings(c.text);
    // An ASSERT, because the checks below dereference the optional; a failure here also ends the
    // loop.
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->baudRate, c.baudRate);
    EXPECT_EQ(parsed->parity, c.parity);
    EXPECT_EQ(parsed->dataBits, c.dataBits);
    EXPECT_EQ(parsed->stopBits, c.stopBits);
  }
}

TEST(LineSettingsTest, RejectsMalformedText) {
  const char* const cases[] = {
      "",
      "19200,N,8",
      "19200,N,8,1,",
      "19200,N,8,1,1",
      "19200;N;8;1",
      "fast,N,8,1",
      "0,N,8,1",
      "-9600,N,8,1",
      "19200 ,N,8,1",
      "19200,X,8,1",
      "19200,NN,8,1",
      "19200,N,9,1",
      "19200,N,4,1",
      "19200,N,8,3",
      "19200,N,8,",
  };
  for (const char* text : cases) {
    EXPECT_FALSE(ParseLineSettings(text)) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace vardenkol
