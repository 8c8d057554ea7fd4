// The watchdog's pings and the status line, received on a datagram socket in the service
// manager's place; and a manager that never reads its socket.

#include "service/linux/service_watchdog.h"

#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QTest>
#include <QTimer>
#include <algorithm>
#include <cstddef>
#include <optional>

#include "environment.h"
#include "fakes.h"
#include "temporary_directory.h"

namespace vardenkol {
namespace {

using namespace std::chrono_literals;

class ServiceManagerSocket : public ::testing::Test {
 protected:
  void SetUp() override {
    socket_ = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path_.copy(address.sun_path, sizeof(address.sun_path) - 1);
    ASSERT_EQ(bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);
  }

  void TearDown() override { close(socket_); }

  void setWatchdog(const std::string& microseconds, pid_t pid = getpid()) {
    environment_.emplace(test_support::Environment{{"WATCHDOG_USEC", microseconds},
                                                   {"WATCHDOG_PID", std::to_string(pid)}});
  }

  // Every datagram that waits on the socket.
  std::vector<std::string> received() {
    std::vector<std::string> datagrams;
    char datagram[4096];
    for (ssize_t got; (got = recv(socket_, datagram, sizeof datagram, 0)) > 0;) {
      datagrams.emplace_back(datagram, static_cast<std::size_t>(got));
    }
    return datagrams;
  }

  // Runs the event loop until `count` datagrams came, for at most ten seconds.
  std::vector<std::string> receive(std::size_t count) {
    std::vector<std::string> datagrams;
    (void)QTest::qWaitFor([&] {
      for (std::string& datagram : received()) datagrams.push_back(std::move(datagram));
      return datagrams.size() >= count;
    });
    return datagrams;
  }

  test_support::TemporaryDirectory directory_{"watchdog"};
  std::string path_ = directory_.file("notify");
  std::optional<test_support::EnvironmentInPlace> environment_;
  int socket_ = -1;
  testing::FakeJournal journal_;
};

TEST_F(ServiceManagerSocket, PingsGoOnWhileTheEventLoopRuns) {
  setWatchdog("40000");
  ServiceNotifier notifier(path_);
  ServiceWatchdog watchdog(notifier, journal_);
  watchdog.start();
  EXPECT_EQ(receive(3), std::vector<std::string>(3, "WATCHDOG=1"));
  EXPECT_TRUE(journal_.lines.empty());
}

TEST_F(ServiceManagerSocket, NoPingsForAWatchdogOfAnotherProcess) {
  setWatchdog("40000", getpid() + 1);
  ServiceNotifier notifier(path_);
  ServiceWatchdog watchdog(notifier, journal_);
  watchdog.start();
  QTest::qWait(100);
  EXPECT_TRUE(received().empty());
}

TEST_F(ServiceManagerSocket, AnAbstractAddressIsReachedToo) {
  const std::string name = "vardenkol-notify-" + std::to_string(getpid());
  const int abstract = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  name.copy(address.sun_path + 1, name.size());
  ASSERT_EQ(bind(abstract, reinterpret_cast<sockaddr*>(&address),
                 static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size())),
            0);
  ServiceNotifier notifier("@" + name);
  notifier.setStatus("link: interface found");
  notifier.flush(10s);
  char datagram[64];
  const ssize_t got = recv(abstract, datagram, sizeof datagram, 0);
  close(abstract);
  EXPECT_EQ(std::string(datagram, static_cast<std::size_t>(std::max<ssize_t>(got, 0))),
            "STATUS=link: interface found");
}

struct PeriodCase {
  const char* name;
  std::string microseconds;
  std::size_t fewestPings;  // that come: the one at the start, then the timer's
  std::size_t mostPings;    // in the first half second
  std::string warning;      // the journal's line, or empty for none
};

void PrintTo(const PeriodCase& period, std::ostream* out) {
  *out << period.name;
}

class WatchdogPeriod : public ServiceManagerSocket,
                       public ::testing::WithParamInterface<PeriodCase> {};

TEST_P(WatchdogPeriod, PingsAtAnIntervalATimerCanFollowAndSaysWhatItMadeOfThePeriod) {
  setWatchdog(GetParam().microseconds);
  ServiceNotifier notifier(path_);
  ServiceWatchdog watchdog(notifier, journal_);
  watchdog.start();
  // No more than so many in the first half second: no timer spins, however busy the machine.
  QTest::qWait(500);
  notifier.flush(10s);
  const std::size_t first = received().size();
  EXPECT_LE(first, GetParam().mostPings);
  // And at least so many once the timer has had its turns, which a busy machine may delay.
  const std::size_t fewest = GetParam().fewestPings;
  const std::size_t pings = first + receive(fewest > first ? fewest - first : 0).size();
  EXPECT_GE(pings, fewest);
  if (GetParam().warning.empty()) {
    EXPECT_TRUE(journal_.lines.empty()) << journal_.lines.front().text;
  } else {
    ASSERT_EQ(journal_.lines.size(), 1u);
    EXPECT_EQ(journal_.lines[0],
              (testing::JournalLine{Priority::Warning, "service watchdog: WATCHDOG_USEC=\"" +
                                                           GetParam().microseconds + "\" " +
                                                           GetParam().warning}));
  }
}

const std::string kTooLong = "is too long a period: pinging every 86400000 ms";
const std::string kGarbled = "is no number of microseconds: no pings";

INSTANTIATE_TEST_SUITE_P(
    ServiceManagerSocket, WatchdogPeriod,
    ::testing::Values(PeriodCase{"ThirtySeconds", "30000000", 1, 1, ""},
                      PeriodCase{"FortyMilliseconds", "40000", 5, 30, ""},
                      // Half of it fills 32 bits of milliseconds with zeros: no spinning at 0 ms.
                      PeriodCase{"TwoToTheThirtyThreeMilliseconds", "8589934592000", 1, 1,
                                 kTooLong},
                      PeriodCase{"LargestNumber", "18446744073709551615", 1, 1, kTooLong},
                      PeriodCase{"BeyondAnyNumber", "99999999999999999999999", 1, 1, kTooLong},
                      PeriodCase{"Zero", "0", 5, 60, "is too short a period: pinging every 10 ms"},
                      PeriodCase{"Negative", "-40000", 0, 0, kGarbled},
                      PeriodCase{"Letters", "thirty", 0, 0, kGarbled},
                      PeriodCase{"TrailingUnit", "30s", 0, 0, kGarbled},
                      PeriodCase{"Empty", "", 0, 0, kGarbled}),
    [](const auto& info) { return std::string(info.param.name); });

// Fills the socket's queue, as a service manager that does not read it leaves it.
void Fill(const std::string& path) {
  const int sender = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  path.copy(address.sun_path, sizeof(address.sun_path) - 1);
  const std::string datagram(1024, 'x');
  while (sendto(sender, datagram.data(), datagram.size(), 0, reinterpret_cast<sockaddr*>(&address),
                sizeof address) > 0) {
  }
  close(sender);
}

TEST_F(ServiceManagerSocket, AManagerThatDoesNotReadItsSocketHoldsNoEventLoopUp) {
  Fill(path_);
  setWatchdog("40000");
  ServiceNotifier notifier(path_);
  ServiceWatchdog watchdog(notifier, journal_);
  watchdog.start();
  int ticks = 0;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout,
                   [&] { notifier.setStatus("plays: " + std::to_string(++ticks)); });
  tick.start(5ms);
  // The event loop goes on with every ping and status refused.
  EXPECT_TRUE(QTest::qWaitFor([&] { return ticks >= 40; }, 10000)) << ticks;

  // Read again, the socket gets the newest status at the next wake.
  tick.stop();
  const std::string last = "STATUS=plays: " + std::to_string(ticks);
  std::vector<std::string> datagrams;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        for (std::string& datagram : received()) datagrams.push_back(std::move(datagram));
        return std::find(datagrams.begin(), datagrams.end(), last) != datagrams.end();
      },
      10000));
}

}  // namespace
}  // namespace vardenkol
