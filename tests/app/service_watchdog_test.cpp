// The watchdog's pings, received on a datagram socket in the service manager's place.

#include "app/service_watchdog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <optional>

#include "environment.h"
#include "temporary_directory.h"

namespace vardenkol {
namespace {

class ServiceManagerSocket : public testing::Test {
 protected:
  void SetUp() override {
    const std::string path = directory_.file("notify");
    // Non-blocking, so recv returns -1 at once when no datagram waits. The polling in receive and
    // the test that expects no ping both depend on that.
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // string::copy adds no terminator; the zeroed address and the byte held back supply it.
    path.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
    // 40000 microseconds are 40 ms, so several pings come quickly. The process ID is this
    // process's own, until a test overrides it.
    environment_.emplace(test_support::Environment{{"NOTIFY_SOCKET", path},
                                                   {"WATCHDOG_USEC", "40000"},
                                                   {"WATCHDOG_PID", std::to_string(getpid())}});
  }

  void TearDown() override { close(socket_); }

  // Runs the event loop until `count` datagrams came, for at most ten seconds.
  std::vector<std::string> receive(std::size_t count) {
    std::vector<std::string> received;
    (void)QTest::qWaitFor([&] {
      char datagram[64];
      // A failed recv adds nothing and the wait polls again.
      const ssize_t got = recv(socket_, datagram, sizeof datagram, 0);
      if (got > 0) received.emplace_back(datagram, static_cast<std::size_t>(got));
      // Each poll adds at most one datagram, so a wait for 3 ends with exactly 3, and the
      // comparison with the whole vector holds.
      return received.size() >= count;
    });
    return received;
  }

  test_support::TemporaryDirectory directory_{"watchdog"};
  std::optional<test_support::EnvironmentInPlace> environment_;
  int socket_ = -1;
};

TEST_F(ServiceManagerSocket, PingsGoOnWhileTheEventLoopRuns) {
  ServiceWatchdog watchdog;
  watchdog.start();
  EXPECT_EQ(receive(3), std::vector<std::string>(3, "WATCHDOG=1"));
}

TEST_F(ServiceManagerSocket, NoPingsForAWatchdogOfAnotherProcess) {
  // Replaces the value from SetUp before the watchdog is built.
  setenv("WATCHDOG_PID", std::to_string(getpid() + 1).c_str(), 1);
  ServiceWatchdog watchdog;
  watchdog.start();
  char datagram[64];
  // No event loop runs here, so this catches only a ping sent directly by start().
  EXPECT_LT(recv(socket_, datagram, sizeof datagram, 0), 0) << "no ping at the start";
}

}  // namespace
}  // namespace vardenkol
