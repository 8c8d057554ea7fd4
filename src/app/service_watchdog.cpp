#include "app/service_watchdog.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstdlib>
#include <string_view>

namespace vardenkol {

namespace {

// The service manager's variables, or nothing when it asked for no watchdog or for one of
// another process.
struct WatchdogRequest {
  std::string socketPath;
  std::chrono::microseconds period;
};

std::optional<WatchdogRequest> RequestFromServiceManager() {
  const char* socketPath = std::getenv("NOTIFY_SOCKET");
  const char* period = std::getenv("WATCHDOG_USEC");
  if (socketPath == nullptr || *socketPath == '\0' || period == nullptr) return std::nullopt;
  if (const char* pid = std::getenv("WATCHDOG_PID")) {
    if (std::strtoll(pid, nullptr, 10) != getpid()) return std::nullopt;
  }
  const long long microseconds = std::strtoll(period, nullptr, 10);
  if (microseconds <= 0) return std::nullopt;
  return WatchdogRequest{socketPath, std::chrono::microseconds(microseconds)};
}

}  // namespace

ServiceWatchdog::ServiceWatchdog() {
  const auto request = RequestFromServiceManager();
  if (!request) return;
  socketPath_ = request->socketPath;
  timer_.setInterval(
      std::max(std::chrono::duration_cast<std::chrono::milliseconds>(request->period / 2),
               std::chrono::milliseconds(1)));
  QObject::connect(&timer_, &QTimer::timeout, [this] { ping(); });
}

void ServiceWatchdog::start() {
  if (!socketPath_) return;
  ping();
  timer_.start();
}

void ServiceWatchdog::ping() const {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  if (socketPath_->size() >= sizeof(address.sun_path)) return;
  socketPath_->copy(address.sun_path, socketPath_->size());
  // A leading "@" names a socket in the abstract namespace.
  if (address.sun_path[0] == '@') address.sun_path[0] = '\0';
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + socketPath_->size());

  const int socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (socketFd < 0) return;
  constexpr std::string_view kAlive = "WATCHDOG=1";
  // A lost ping is made up by the next one; the program goes on either way.
  (void)sendto(socketFd, kAlive.data(), kAlive.size(), MSG_NOSIGNAL,
               reinterpret_cast<const sockaddr*>(&address), length);
  close(socketFd);
}

}  // namespace vardenkol
