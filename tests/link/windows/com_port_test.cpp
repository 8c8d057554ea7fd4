// The serial port on Win32 where no port answers to the name; the line to a real peer is
// exercised by the Windows program's end-to-end tests.
#include <windows.h>

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/failure.h"
#include "link/windows/com_port.h"
#include "text/windows/error_text.h"

namespace {

using vardenkol::Failure;
using vardenkol::WindowsComPort;

std::string FailureOf(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return {};
}

TEST(WindowsComPortTest, AMissingPortIsRefusedWithTheSystemsReason) {
  WindowsComPort port;
  port.setCommPort(250);
  port.setSettings("19200,N,8,1");
  port.setInputLen(0);
  EXPECT_EQ(FailureOf([&] { port.setPortOpen(true); }), "De COMpoort COM250 is niet gevonden.");
  EXPECT_FALSE(port.portOpen());
  EXPECT_EQ(port.refusalReason(), vardenkol::SystemErrorText(ERROR_FILE_NOT_FOUND));
  EXPECT_FALSE(port.refusalReason().empty());
  EXPECT_EQ(FailureOf([&] { port.input(); }), "De COMpoort COM250 is niet open.");
  EXPECT_EQ(FailureOf([&] { port.output("Ok?"); }), "De COMpoort COM250 is niet open.");
  EXPECT_EQ(FailureOf([&] { port.setPortOpen(false); }), "");
}

}  // namespace
