/*
 * Drives the Linux serial port class over a pseudo-terminal: com1 in a temporary directory links
 * to the slave side, so the port under test opens the slave while the test plays the peer on the
 * master. The cases cover bytes in both directions, opening and closing, refusal while another
 * holder has the device, and a line that hangs up. Failures are compared by their exact message.
 * Reads poll without an event loop; only the loss cases run one, to see that a dead port leaves it
 * idle.
 */
#include "link/linux/com_port.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <QEventLoop>
#include <QSerialPort>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <functional>

#include "core/failure.h"
#include "pty_pair.h"
#include "temporary_directory.h"
#include "wait_until.h"

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

constexpr const char* kLostText = "De verbinding met de externe interface op COM1 is verbroken.";

// Holds each value from 0 to 255 once, so a line mode that translates or swallows control bytes,
// such as a carriage return or XON, shows up as a difference.
std::string AllBytes() {
  std::string bytes;
  for (int value = 0; value < 256; ++value) bytes += static_cast<char>(value);
  return bytes;
}

// Reads until `count` bytes have come or a generous deadline has passed; no event loop runs.
std::string InputUntil(SerialPort& port, std::size_t count) {
  std::string received;
  (void)test_support::WaitUntil(
      [&] {
        received += port.input();
        return received.size() >= count;
      },
      5s);
  // After the deadline this can be short or empty; callers compare the bytes themselves, so a
  // failed test shows what did come.
  return received;
}

// A step that succeeds yields a marker that matches none of the expected messages, so a missing
// failure also fails the comparison. Exceptions of other types pass through.
std::string FailureText(const std::function<void()>& step) {
  try {
    step();
  } catch (const Failure& failure) {
    return failure.what();
  }
  return "(no failure)";
}

// Adds user and system time, since a loop spinning on a dead descriptor spends part of its time in
// the kernel.
std::chrono::microseconds CpuTime() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  const auto time = [](const timeval& t) {
    return std::chrono::seconds(t.tv_sec) + std::chrono::microseconds(t.tv_usec);
  };
  return time(usage.ru_utime) + time(usage.ru_stime);
}

// Runs the loop for 300 ms of wall time and allows less than 100 ms of processor time: an idle
// loop needs next to none, a spinning one close to the full 300.
void ExpectIdleEventLoop() {
  const auto before = CpuTime();
  QEventLoop loop;
  QTimer::singleShot(300ms, &loop, &QEventLoop::quit);
  loop.exec();
  EXPECT_LT(CpuTime() - before, 100ms) << "the event loop spins on the port";
}

std::string ProgramDirectoryWithCom1(const test_support::TemporaryDirectory& directory,
                                     const std::string& target) {
  const std::filesystem::path& dir = directory.path();
  // create_symlink fails on an existing name, so the old entry goes first; this lets a test
  // redirect com1 after the fixture has made it.
  std::filesystem::remove(dir / "com1");
  std::filesystem::create_symlink(target, dir / "com1");
  return dir.string();
}

class ComPortTest : public ::testing::Test {
 protected:
  void SetUp() override { Configure(port_); }

  static void Configure(ComPort& port) {
    port.setCommPort(1);
    port.setSettings("19200,N,8,1");
    // With a length of 0 one read takes all that waits, which the 512-byte case below relies on.
    port.setInputLen(0);
  }

  // The order of these members matters: port_ is initialised from the directory and the slave
  // path, so both must be declared before it.
  testing::PtyPair pty_;
  test_support::TemporaryDirectory directory_{"com-port"};
  ComPort port_{ProgramDirectoryWithCom1(directory_, pty_.slavePath())};
};

TEST_F(ComPortTest, InputReturnsEveryByteWithoutTheEventLoop) {
  port_.setPortOpen(true);
  pty_.write(AllBytes());
  EXPECT_EQ(InputUntil(port_, 256), AllBytes());
  EXPECT_EQ(port_.input(), "");
}

TEST_F(ComPortTest, BytesThatWaitedBeforeAReadComeInThatOneRead) {
  port_.setPortOpen(true);
  pty_.write(AllBytes());
  pty_.write(AllBytes());
  // No polling is needed: write() returns only once its bytes wait on the slave, so a single read
  // must deliver all 512.
  EXPECT_EQ(port_.input(), AllBytes() + AllBytes());
}

TEST_F(ComPortTest, WhatWaitedBeforeTheOpenIsNotRead) {
  pty_.write("Yes");
  port_.setPortOpen(true);
  pty_.write("Ok");
  // An open that kept the old bytes would give a string starting with "Yes" here.
  EXPECT_EQ(InputUntil(port_, 2), "Ok");
}

TEST_F(ComPortTest, InputLenLimitsEachRead) {
  port_.setInputLen(2);
  port_.setPortOpen(true);
  pty_.write("abcde");
  std::string received;
  (void)test_support::WaitUntil(
      [&] {
        const std::string part = port_.input();
        EXPECT_LE(part.size(), 2u);
        received += part;
        return received.size() >= 5;
      },
      5s);
  EXPECT_EQ(received, "abcde");
}

TEST_F(ComPortTest, OutputSendsExactlyTheGivenBytes) {
  port_.setPortOpen(true);
  port_.output(AllBytes());
  port_.output("Ok?");
  EXPECT_EQ(pty_.read(259, 5s), AllBytes() + "Ok?");
  // The 259 bytes are 256 plus 3; this second read catches anything sent beyond them.
  EXPECT_EQ(pty_.read(1, 100ms), "");
}

TEST_F(ComPortTest, ClosingIsHarmlessAndReadsNeedAnOpenPort) {
  port_.setPortOpen(false);
  EXPECT_FALSE(port_.portOpen());
  EXPECT_EQ(FailureText([&] { port_.input(); }), "De COMpoort COM1 is niet open.");
  EXPECT_EQ(FailureText([&] { port_.output("Ok?"); }), "De COMpoort COM1 is niet open.");

  port_.setPortOpen(true);
  EXPECT_TRUE(port_.portOpen());
  port_.setPortOpen(false);
  port_.setPortOpen(false);
  EXPECT_FALSE(port_.portOpen());
}

TEST_F(ComPortTest, MalformedSettingsFail) {
  EXPECT_EQ(FailureText([&] { port_.setSettings("19200,N,8"); }),
            "Ongeldige instellingen voor de COMpoort: \"19200,N,8\"");
}

TEST_F(ComPortTest, OpeningAMissingPortFails) {
  // port_ already exists, so the link's new target counts only because it is followed when the
  // port opens.
  ProgramDirectoryWithCom1(directory_, directory_.file("absent"));
  EXPECT_EQ(FailureText([&] { port_.setPortOpen(true); }), "De COMpoort COM1 is niet gevonden.");
  EXPECT_FALSE(port_.portOpen());
}

// Who else holds the port's device.
enum class Holder { ComPortSameDirectory, ComPortOtherDirectory, QSerialPortOnDevice };

void PrintTo(Holder holder, std::ostream* out) {
  // Indexed by the enumerator's value, so the names must stay in the order of Holder. They also
  // become test names, which have to be unique and free of spaces.
  constexpr const char* kNames[] = {"ComPortSameDirectory", "ComPortOtherDirectory",
                                    "QSerialPortOnDevice"};
  *out << kNames[static_cast<int>(holder)];
}

class ComPortInUseTest : public ComPortTest, public ::testing::WithParamInterface<Holder> {};

TEST_P(ComPortInUseTest, OpeningAPortInUseFailsUntilItIsFreed) {
  test_support::TemporaryDirectory otherDirectory{"com-port"};
  // This port reaches the device through a com1 of its own, so the refusal has to depend on the
  // device and not on the path used to open it.
  ComPort otherPort(ProgramDirectoryWithCom1(otherDirectory, pty_.slavePath()));
  Configure(otherPort);
  ComPort sameDirectoryPort(directory_.path().string());
  Configure(sameDirectoryPort);
  QSerialPort devicePort(QString::fromStdString(pty_.slavePath()));

  std::function<void()> release;
  switch (GetParam()) {
    case Holder::ComPortSameDirectory:
      sameDirectoryPort.setPortOpen(true);
      release = [&] { sameDirectoryPort.setPortOpen(false); };
      break;
    case Holder::ComPortOtherDirectory:
      otherPort.setPortOpen(true);
      release = [&] { otherPort.setPortOpen(false); };
      break;
    case Holder::QSerialPortOnDevice:
      ASSERT_TRUE(devicePort.open(QIODevice::ReadWrite));
      release = [&] { devicePort.close(); };
      break;
  }

  EXPECT_EQ(FailureText([&] { port_.setPortOpen(true); }),
            "De COMpoort COM1 is al in gebruik of niet toegankelijk.");
  EXPECT_FALSE(port_.portOpen());
  release();
  port_.setPortOpen(true);
  EXPECT_TRUE(port_.portOpen());
}

INSTANTIATE_TEST_SUITE_P(Holders, ComPortInUseTest,
                         ::testing::Values(Holder::ComPortSameDirectory,
                                           Holder::ComPortOtherDirectory,
                                           Holder::QSerialPortOnDevice),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

struct LossCase {
  const char* name;
  bool eventLoopRunsFirst;  // Qt's notifier sees the hang-up before our next call does
  bool inputFirst;          // else output is the first call after the loss
};

void PrintTo(const LossCase& loss, std::ostream* out) {
  *out << loss.name;
}

class ComPortLossTest : public ComPortTest, public ::testing::WithParamInterface<LossCase> {};

TEST_P(ComPortLossTest, LostLineIsReportedOnceAndClosed) {
  port_.setPortOpen(true);
  // The line worked before it went away.
  port_.output("Ok?");
  ASSERT_EQ(pty_.read(3, 5s), "Ok?");
  pty_.write("Yes");
  ASSERT_EQ(InputUntil(port_, 3), "Yes");
  pty_.closeMaster();
  if (GetParam().eventLoopRunsFirst) ExpectIdleEventLoop();

  const std::function<void()> read = [&] { port_.input(); };
  const std::function<void()> write = [&] { port_.output("Ok?"); };
  // The first call after the loss reports it and closes the port, also when the event loop saw the
  // hang-up earlier; the calls after it get the ordinary "niet open" message.
  EXPECT_EQ(FailureText(GetParam().inputFirst ? read : write), kLostText);
  EXPECT_FALSE(port_.portOpen());
  EXPECT_EQ(FailureText(read), "De COMpoort COM1 is niet open.");
  EXPECT_EQ(FailureText(write), "De COMpoort COM1 is niet open.");
  // A notifier left active on the hung-up line would keep firing, so the loop is measured again
  // after the close.
  ExpectIdleEventLoop();
  port_.setPortOpen(false);
}

INSTANTIATE_TEST_SUITE_P(Losses, ComPortLossTest,
                         ::testing::Values(LossCase{"SeenByInput", false, true},
                                           LossCase{"SeenByOutput", false, false},
                                           LossCase{"SeenByEventLoopThenInput", true, true},
                                           LossCase{"SeenByEventLoopThenOutput", true, false}),
                         [](const auto& info) { return ::testing::PrintToString(info.param); });

}  // namespace
}  // namespace vardenkol
