#include "link/line_settings.h"

#include <gtest/gtest.h>

namespace vardenkol {
namespace {

struct ValidCase {
  const char* text;
  qint32 baudRate;
  QSerialPort::Parity parity;
  QSerialPort::DataBits dataBits;
  QSerialPort::StopBits stopBits;
};

TEST(LineSettingsTest, ParsesEveryField) {
  const ValidCase cases[] = {
      {"19200,N,8,1", 19200, QSerialPort::NoParity, QSerialPort::Data8, QSerialPort::OneStop},
      {"9600,e,7,2", 9600, QSerialPort::EvenParity, QSerialPort::Data7, QSerialPort::TwoStop},
      {"300,O,5,1.5", 300, QSerialPort::OddParity, QSerialPort::Data5, QSerialPort::OneAndHalfStop},
      {"115200,M,6,1", 115200, QSerialPort::MarkParity, QSerialPort::Data6, QSerialPort::OneStop},
      {"1200,S,8,1", 1200, QSerialPort::SpaceParity, QSerialPort::Data8, QSerialPort::OneStop},
  };
  for (const ValidCase& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<LineSettings> parsed = ParseLineSettings(c.text);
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
