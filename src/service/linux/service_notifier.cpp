/*
 * Passes status texts and watchdog pings to a datagram socket from a thread of its own. Callers
 * only leave their request under the mutex and wake the thread, which takes the requests out,
 * sends them with the mutex released and then reports that it is done. Without a usable address or
 * socket no thread runs and requests return at once.
 */
#include "service/linux/service_notifier.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstddef>
#include <cstdlib>
#include <utility>

namespace vardenkol {

ServiceNotifier::ServiceNotifier(const std::string& address) {
  sockaddr_un unix{};
  // The length must stay below the size of sun_path, which leaves room for a path's terminating
  // zero.
  if (address.empty() || address.size() >= sizeof unix.sun_path) return;
  if (address[0] != '/' && address[0] != '@') return;
  address_ = address;
  // Linux marks an abstract name by a zero first byte, written as "@" in the variable.
  if (address_[0] == '@') address_[0] = '\0';
  socket_ = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
  // Started last, when the address and socket that the thread uses are set.
  if (socket_ >= 0) sender_ = std::thread([this] { sendAll(); });
}

ServiceNotifier::~ServiceNotifier() {
  if (sender_.joinable()) {
    {
      // Set under the mutex so that the thread cannot miss it between its check and its wait.
      // Stopping goes before sending: requests still pending are dropped unless flush() came
      // first.
      std::lock_guard lock(mutex_);
      stopping_ = true;
    }
    wake_.notify_all();
    sender_.join();
  }
  if (socket_ >= 0) ::close(socket_);
}

std::string ServiceNotifier::AddressFromEnvironment() {
  const char* address = std::getenv("NOTIFY_SOCKET");
  return address != nullptr ? address : "";
}

void ServiceNotifier::setStatus(const std::string& status) {
  if (socket_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    status_ = "STATUS=" + status;
    asked_ = true;
  }
  wake_.notify_all();
}

void ServiceNotifier::ping() {
  if (socket_ < 0) return;
  {
    std::lock_guard lock(mutex_);
    pingAsked_ = true;
    asked_ = true;
  }
  wake_.notify_all();
}

void ServiceNotifier::flush(std::chrono::milliseconds limit) {
  std::unique_lock lock(mutex_);
  // asked_ is cleared before the sending starts, so sending_ has to cover the time until it ends.
  sent_.wait_for(lock, limit, [this] { return !asked_ && !sending_; });
}

void ServiceNotifier::sendAll() {
  std::unique_lock lock(mutex_);
  for (;;) {
    wake_.wait(lock, [this] { return stopping_ || asked_; });
    if (stopping_) return;
    asked_ = false;
    std::optional<std::string> status = std::exchange(status_, std::nullopt);
    const bool ping = std::exchange(pingAsked_, false);
    sending_ = true;
    lock.unlock();

    // No status counts as taken. A refused one is put back without setting asked_, so the thread
    // sleeps until the next request instead of retrying in a tight loop.
    const bool statusTaken = !status || send(*status);
    if (ping) send("WATCHDOG=1");

    lock.lock();
    // A refused status goes again at the next wake, unless a newer one came meanwhile.
    if (!statusTaken && !status_) status_ = std::move(status);
    sending_ = false;
    sent_.notify_all();
  }
}

bool ServiceNotifier::send(const std::string& message) {
  sockaddr_un unix{};
  unix.sun_family = AF_UNIX;
  address_.copy(unix.sun_path, address_.size());
  // An abstract name is as long as it is; a path ends at its terminating zero.
  const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + address_.size() +
                                             (address_[0] == '\0' ? 0 : 1));
  return ::sendto(socket_, message.data(), message.size(), MSG_DONTWAIT | MSG_NOSIGNAL,
                  reinterpret_cast<const sockaddr*>(&unix), length) >= 0;
}

}  // namespace vardenkol
