#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

namespace vardenkol {

// The service manager's notify protocol (STATUS=…, WATCHDOG=1) on the datagram socket that
// NOTIFY_SOCKET names, sent from a thread of its own and never waiting: a manager that does
// not read its socket holds no thread up. What the socket does not take is lost, and made
// up by the next ping, or the next status change. Without the variable it does nothing.
class ServiceNotifier {
 public:
  // On the socket at `address`: a path, or an abstract name after "@"; empty for none.
  explicit ServiceNotifier(const std::string& address);
  ~ServiceNotifier();
  ServiceNotifier(const ServiceNotifier&) = delete;
  ServiceNotifier& operator=(const ServiceNotifier&) = delete;

  // The address NOTIFY_SOCKET gives; empty outside a service.
  static std::string AddressFromEnvironment();

  // Only the newest status matters: one not sent yet is replaced.
  void setStatus(const std::string& status);
  void ping();

  // Waits, at most `limit`, until everything asked for went to the socket or was refused.
  void flush(std::chrono::milliseconds limit);

 private:
  void sendAll();
  bool send(const std::string& message);

  int socket_ = -1;
  std::string address_;
  std::mutex mutex_;
  std::condition_variable wake_;
  std::condition_variable sent_;
  std::optional<std::string> status_;
  bool pingAsked_ = false;
  bool asked_ = false;  // something new since the thread last looked
  bool sending_ = false;
  bool stopping_ = false;
  std::thread sender_;
};

}  // namespace vardenkol
