#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace vardenkol {

// SIGTERM, SIGINT and SIGHUP, turned into a call on the event loop: the handler only writes
// the signal and its sender to this object's pipe, and the loop, or any box's loop inside it,
// reads it and calls `stop` with a reason such as "SIGTERM received from process 1 (systemd)".
// A handler is the process's, so only one object at a time.
class StopSignals {
 public:
  explicit StopSignals(std::function<void(const std::string& reason)> stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void received();

  std::function<void(const std::string&)> stop_;
  int pipe_[2] = {-1, -1};
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vardenkol
