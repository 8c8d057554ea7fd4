#pragma once

#include <QSocketNotifier>
#include <functional>
#include <memory>
#include <string>

namespace vardenkol {

// SIGTERM, SIGINT and SIGHUP, turned into a call on the event loop: the handler only writes
// the signal's number to a pipe, and the loop, or any box's loop inside it, reads it and
// calls `stop` with the signal's name. One object a process.
class StopSignals {
 public:
  explicit StopSignals(std::function<void(const std::string& signal)> stop);
  ~StopSignals();
  StopSignals(const StopSignals&) = delete;
  StopSignals& operator=(const StopSignals&) = delete;

 private:
  void received();

  std::function<void(const std::string&)> stop_;
  std::unique_ptr<QSocketNotifier> notifier_;
};

}  // namespace vardenkol
