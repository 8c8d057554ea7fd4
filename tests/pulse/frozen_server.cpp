#include "frozen_server.h"

#include <signal.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <stdexcept>

#include "process_state.h"
#include "wait_until.h"

namespace test_pulse {

namespace {

// The process that listens on the unix socket at `path`, as the kernel tells a client.
std::optional<pid_t> listener_of(const std::filesystem::path& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  const std::string name = path.string();
  if (name.size() >= sizeof(address.sun_path)) return std::nullopt;
  std::memcpy(address.sun_path, name.c_str(), name.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return std::nullopt;
  std::optional<pid_t> pid;
  ucred peer{};
  socklen_t size = sizeof(peer);
  if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0 &&
      getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.pid > 0) {
    pid = peer.pid;
  }
  close(fd);
  return pid;
}

}  // namespace

FrozenServer::FrozenServer(const SoundServer& server) {
  for (const auto& entry : std::filesystem::recursive_directory_iterator(server.directory())) {
    if (!entry.is_socket()) continue;
    const std::optional<pid_t> pid = listener_of(entry.path());
    if (!pid || *pid == getpid()) continue;
    if (std::find(stopped_.begin(), stopped_.end(), *pid) != stopped_.end()) continue;
    if (kill(*pid, SIGSTOP) == 0) stopped_.push_back(*pid);
  }
  if (stopped_.empty()) throw std::runtime_error("no process of the sound server to stop");
  // kill() only sends the signal; each thread stops once the kernel next runs it.
  const bool stopped = test_support::WaitUntil(
      [this] { return std::all_of(stopped_.begin(), stopped_.end(), test_support::Stopped); });
  if (!stopped) {
    for (pid_t pid : stopped_) kill(pid, SIGCONT);
    throw std::runtime_error("a process of the sound server did not stop");
  }
}

FrozenServer::~FrozenServer() {
  for (pid_t pid : stopped_) kill(pid, SIGCONT);
}

bool output_held_up(pid_t pid) {
  using namespace std::chrono_literals;
  // Longer than the output ever waits on its device of its own accord (100 ms at a time).
  constexpr auto longest_own_wait = 200ms;
  // The output's thread names itself once it first runs, which on a loaded machine can be
  // after the server was stopped.
  std::optional<std::filesystem::path> output;
  const bool named = test_support::WaitUntil(
      [&] { return (output = test_support::ThreadNamed(pid, "bass-output")).has_value(); }, 1s);
  return named && test_support::WaitUntilHeldUp(*output, longest_own_wait, 1s);
}

}  // namespace test_pulse
