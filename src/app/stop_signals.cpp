/*
 * Carries a stop signal out of the handler through a non-blocking pipe, file-wide because a plain
 * handler function reaches no object. The constructor makes the pipe and its notifier before it
 * installs the handlers, and the destructor takes the handlers away before it closes the pipe.
 */
#include "app/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <stdexcept>
#include <utility>

namespace vardenkol {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};
int signalPipe[2] = {-1, -1};

void WriteSignal(int signal) {
  // The write may change errno, which the interrupted code may be about to read.
  const int saved = errno;
  const auto number = static_cast<unsigned char>(signal);
  (void)::write(signalPipe[1], &number, 1);
  errno = saved;
}

}  // namespace

StopSignals::StopSignals(std::function<void(const std::string&)> stop) : stop_(std::move(stop)) {
  if (pipe2(signalPipe, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  notifier_ = std::make_unique<QSocketNotifier>(signalPipe[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { received(); });
  struct sigaction action {};
  action.sa_handler = WriteSignal;
  action.sa_flags = SA_RESTART;
  sigemptyset(&action.sa_mask);
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
  for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
  notifier_.reset();
  ::close(signalPipe[0]);
  ::close(signalPipe[1]);
  signalPipe[0] = signalPipe[1] = -1;
}

void StopSignals::received() {
  unsigned char number = 0;
  // One byte a call: signals still waiting keep the pipe readable, so the notifier fires again.
  if (::read(signalPipe[0], &number, 1) != 1) return;
  const char* name = sigabbrev_np(number);
  stop_(std::string("SIG") + (name != nullptr ? name : "?"));
}

}  // namespace vardenkol
