// Plays the external interface box on a pseudo-terminal that `com1` in the given program
// directory points at, until 'q', Ctrl-C or a termination signal.

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <stdexcept>
#include <vector>

#include "box_protocol.h"
#include "com_link.h"
#include "frame_script.h"
#include "keyboard.h"
#include "options.h"
#include "pseudo_terminal.h"
#include "traffic_text.h"

namespace {

using namespace interface_sim;

// Set by the signal handler and by the 'q' key; the main loop tests it before each wait.
volatile std::sig_atomic_t stopRequested = 0;

void RequestStop(int) {
  stopRequested = 1;
}

// Blocks the stop signals outside ppoll(), so that none slips in between the flag test and
// the wait; returns the mask to wait with.
sigset_t CatchStopSignals() {
  struct sigaction action {};
  action.sa_handler = RequestStop;
  sigset_t stops;
  sigemptyset(&stops);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP}) {
    sigaction(signal, &action, nullptr);
    sigaddset(&stops, signal);
  }
  sigset_t waiting;
  // The mask from before the block is kept in `waiting`; ppoll() puts it in force only while it
  // waits.
  sigprocmask(SIG_BLOCK, &stops, &waiting);
  return waiting;
}

// Joins the line, the link, the box and the script in one loop on one thread. Each round waits for
// input or the next due time, takes in keys, lifts a stale hold on the line and then runs step().
// Keys and script steps both change the one mask in the box, so the latest change wins.
class Simulator {
 public:
  Simulator(const Options& options, std::vector<ScriptStep> script)
      : link_(options.programDirectory, line_.slavePath()),
        box_(options.answerDelay),
        script_(std::move(script)) {}

  void run() {
    const sigset_t waiting = CatchStopSignals();
    Keyboard keyboard;
    say("%s -> %s", link_.path().c_str(), line_.slavePath().c_str());
    if (keyboard.isTerminal()) say("keys 1 to 8 toggle Kanaal 1 to Kanaal 8, q quits");
    // Cleared when standard input ends; an ended input is ready all the time and would make the
    // loop spin.
    bool keys = true;
    while (!stopRequested) {
      pollfd fds[3] = {{line_.masterFd(), POLLIN, 0},
                       {line_.closeWatchFd(), POLLIN, 0},
                       {STDIN_FILENO, POLLIN, 0}};
      const timespec wait = timeUntilDue();
      // A signal ends the wait with an error, and `continue` leads back to the flag test.
      if (ppoll(fds, keys ? 3 : 2, &wait, &waiting) < 0) continue;
      // A closed pipe may report only POLLHUP, so that has to lead to a read as well.
      if (keys && (fds[2].revents & (POLLIN | POLLHUP))) keys = readKeys();
      line_.releaseAfterClose();
      // Runs after a mere timeout too, since script steps and repeated frames fall due without any
      // input.
      step(Clock::now());
    }
    say("stopped; %s removed", link_.path().c_str());
  }

 private:
  // The hidden `this` counts as argument 1, so the format is 2 and its values start at 3.
  __attribute__((format(printf, 2, 3))) void say(const char* format, ...) {
    const std::chrono::duration<double> since = Clock::now() - started_;
    std::printf("%8.3f  ", since.count());
    va_list arguments;
    va_start(arguments, format);
    std::vprintf(format, arguments);
    va_end(arguments);
    std::printf("\n");
  }

  timespec timeUntilDue() const {
    std::optional<Clock::time_point> due = box_.nextSend();
    if (connectedAt_ && nextStep_ < script_.size()) {
      const Clock::time_point change = *connectedAt_ + script_[nextStep_].at;
      if (!due || change < *due) due = change;
    }
    // A second at most, so nothing hangs on a missed wake-up.
    auto left = std::chrono::nanoseconds(std::chrono::seconds(1));
    // An overdue time gives zero, so ppoll() returns at once; 30 ms ahead becomes 0 s and
    // 30,000,000 ns.
    if (due) left = std::clamp<std::chrono::nanoseconds>(*due - Clock::now(), {}, left);
    return {static_cast<time_t>(left.count() / 1'000'000'000),
            static_cast<long>(left.count() % 1'000'000'000)};
  }

  // False once standard input has ended or asked to quit.
  bool readKeys() {
    char keys[64];
    const ssize_t got = ::read(STDIN_FILENO, keys, sizeof keys);
    if (got <= 0) return false;
    for (ssize_t at = 0; at < got; ++at) {
      if (keys[at] == 'q') stopRequested = 1;
      if (keys[at] >= '1' && keys[at] <= '8') {
        // Flips one bit: '3' is bit 2, so mask 0x01 becomes 0x05 and the next '3' brings back
        // 0x01.
        box_.setMask(static_cast<std::uint8_t>(box_.mask() ^ (1u << (keys[at] - '1'))));
        say("sensors %s", DescribeMask(box_.mask()).c_str());
      }
    }
    return true;
  }

  // The order matters: input first, then the script, then sending. A script step at 0 seconds is
  // thus already in the first frame after the box connects.
  void step(Clock::time_point now) {
    const std::string received = line_.readAvailable();
    if (!received.empty()) {
      say("<- \"%s\"", Printable(received).c_str());
      const bool wasConnected = box_.connected();
      box_.receive(received, now);
      if (box_.connected() && !wasConnected) {
        say("connected: a frame on every change, repeated every %lld ms while a sensor is active",
            static_cast<long long>(BoxProtocol::kFramePeriod.count()));
        // Script times count from here, and a new connection plays the script from its beginning.
        connectedAt_ = now;
        nextStep_ = 0;
        lastShown_.reset();
      }
    }
    // After a late wake-up several steps may be due; all are applied in order, and the frame
    // carries the last mask.
    while (connectedAt_ && nextStep_ < script_.size() &&
           *connectedAt_ + script_[nextStep_].at <= now) {
      box_.setMask(script_[nextStep_++].mask);
      say("script: sensors %s", DescribeMask(box_.mask()).c_str());
    }
    const std::string due = box_.send(now);
    // Only the part that the line accepted is reported; the rest is dropped, not kept for later.
    report(due.substr(0, line_.write(due)));
  }

  // Answers as they are; frames only when their mask differs from the last one shown.
  void report(const std::string& sent) {
    // Answers hold no 'X', so the first one starts the frame, even if the mask byte has the same
    // value.
    const std::size_t frame = sent.find('X');
    if (frame != 0 && !sent.empty()) say("-> \"%s\"", Printable(sent.substr(0, frame)).c_str());
    // The line may have taken the 'X' without its mask, as in "YesX"; then there is no mask to
    // show.
    if (frame == std::string::npos || frame + 1 >= sent.size()) return;
    const auto mask = static_cast<std::uint8_t>(sent[frame + 1]);
    if (lastShown_ == mask) return;
    say("-> X %s", DescribeMask(mask).c_str());
    lastShown_ = mask;
  }

  const Clock::time_point started_ = Clock::now();
  // Must stay ahead of link_, whose initialiser asks it for the slave path. Destruction goes the
  // other way, so the link is removed before the line closes.
  PseudoTerminal line_;
  ComLink link_;
  BoxProtocol box_;
  std::vector<ScriptStep> script_;
  std::size_t nextStep_ = 0;
  std::optional<Clock::time_point> connectedAt_;
  std::optional<std::uint8_t> lastShown_;
};

}  // namespace

int main(int argc, char** argv) {
  // Line buffering shows each message at once even when the output goes to a pipe or a file.
  std::setvbuf(stdout, nullptr, _IOLBF, 0);
  try {
    const Options options = ParseOptions(argc, argv);
    std::vector<ScriptStep> script;
    // Read before the simulator exists, so a bad script leaves the program directory untouched.
    if (options.script) script = ReadFrameScriptFile(*options.script);
    // The temporary ends with this statement, or when an exception leaves run(), and its members
    // then clean up.
    Simulator(options, std::move(script)).run();
    return 0;
  } catch (const std::exception& error) {
    std::fprintf(stderr, "interface-sim: %s\n%s\n", error.what(), kUsage);
    return 1;
  }
}
