/*
 * Brings stop signals out of their handler and into the event loop through a pipe. The handler
 * writes a small record, the socket notifier sees the pipe become readable, and the reader turns
 * the record into a reason for the callback. The handler finds the pipe through a process-wide
 * atomic, which also serves as the claim that admits one object at a time.
 */
#include "service/linux/stop_signals.h"

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#include <stdexcept>
#include <utility>

namespace vardenkol {
namespace {

constexpr int kStopSignals[] = {SIGTERM, SIGINT, SIGHUP};

// The writing end of the pipe of the object that stands now; -1 between objects.
std::atomic<int> signalPipe{-1};

struct Received {
  int signal;
  pid_t sender;  // 0 when the kernel sent it (a terminal that hung up)
};

void WriteSignal(int signal, siginfo_t* info, void*) {
  // The handler may interrupt code that is about to read errno, and write() can change it.
  const int saved = errno;
  // The sender's process id is taken only for signals sent by kill or sigqueue; others get 0.
  const bool fromProcess = info->si_code == SI_USER || info->si_code == SI_QUEUE;
  const Received received{signal, fromProcess ? info->si_pid : 0};
  // Smaller than PIPE_BUF, so written whole or not at all.
  (void)::write(signalPipe.load(), &received, sizeof received);
  errno = saved;
}

std::string ProcessName(pid_t pid) {
  std::string name;
  // A sender that has already ended has no such file, and the name stays empty.
  std::getline(std::ifstream("/proc/" + std::to_string(pid) + "/comm"), name);
  return name;
}

}  // namespace

StopSignals::StopSignals(std::function<void(const std::string&)> stop) : stop_(std::move(stop)) {
  // Non-blocking, so that a handler facing a full pipe loses its record instead of hanging the
  // thread it interrupted.
  if (pipe2(pipe_, O_CLOEXEC | O_NONBLOCK) != 0) {
    throw std::runtime_error(std::string("pipe2: ") + std::strerror(errno));
  }
  int none = -1;
  // Succeeds only while the slot holds -1. The destructor does not run after a throw from here, so
  // the pipe is closed by hand.
  if (!signalPipe.compare_exchange_strong(none, pipe_[1])) {
    ::close(pipe_[0]);
    ::close(pipe_[1]);
    throw std::logic_error("the stop signals are handled already");
  }
  notifier_ = std::make_unique<QSocketNotifier>(pipe_[0], QSocketNotifier::Read);
  QObject::connect(notifier_.get(), &QSocketNotifier::activated, [this] { received(); });
  struct sigaction action {};
  action.sa_sigaction = WriteSignal;
  // SA_RESTART lets many interrupted system calls resume instead of failing with EINTR; SA_SIGINFO
  // supplies the sender.
  action.sa_flags = SA_RESTART | SA_SIGINFO;
  sigemptyset(&action.sa_mask);
  // The handlers go in last, once the pipe and its notifier are ready for them.
  for (const int signal : kStopSignals) sigaction(signal, &action, nullptr);
}

StopSignals::~StopSignals() {
  // Default handling comes back before the pipe is withdrawn; from here on a stop signal ends the
  // process.
  for (const int signal : kStopSignals) std::signal(signal, SIG_DFL);
  signalPipe.store(-1);
  notifier_.reset();
  ::close(pipe_[0]);
  ::close(pipe_[1]);
}

void StopSignals::received() {
  Received received{};
  // Takes one record per activation; the notifier fires again while more are waiting.
  if (::read(pipe_[0], &received, sizeof received) != sizeof received) return;
  // The abbreviation comes without its prefix, "TERM" for SIGTERM, and is null for an unknown
  // number.
  const char* name = sigabbrev_np(received.signal);
  std::string reason = std::string("SIG") + (name != nullptr ? name : "?") + " received";
  if (received.sender > 0) {
    reason += " from process " + std::to_string(received.sender);
    const std::string sender = ProcessName(received.sender);
    if (!sender.empty()) reason += " (" + sender + ")";
  }
  stop_(reason);
}

}  // namespace vardenkol
