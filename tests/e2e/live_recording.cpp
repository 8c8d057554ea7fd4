/*
 * Records what a sink plays and tells when each frame was heard. parec writes the sink's monitor
 * into a named pipe, a reader thread moves the bytes into samples_, and each read may also tighten
 * the estimate firstFrame_. Callers of frames() and timeOf() share both with that thread, so
 * mutex_ guards them. Destruction ends parec first and joins the thread before fd_ is closed,
 * because the thread reads from it.
 */
#include "live_recording.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>

namespace e2e {
namespace {

using namespace std::chrono_literals;

constexpr std::size_t kSinkChannels = test_pulse::sink_channels.size();

std::string ChannelMap() {
  std::string map;
  for (const char* channel : test_pulse::sink_channels)
    map += (map.empty() ? "" : ",") + std::string(channel);
  return map;
}

}  // namespace

LiveRecording::LiveRecording(const test_pulse::SoundServer& server)
    : pipe_(server.directory() / "monitor.pipe") {
  if (::mkfifo(pipe_.c_str(), 0600) != 0)
    throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
  // Opened before parec, without waiting for it, so that neither side blocks the other.
  fd_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK);
  parec_ = std::make_unique<test_pulse::ChildProcess>(
      std::vector<std::string>{"parec", "--server=" + server.server_address(),
                               "--device=speakers.monitor", "--raw", "--format=float32le",
                               "--rate=48000", "--channels=8", "--channel-map=" + ChannelMap(),
                               "--latency-msec=5"},
      server.environment(), pipe_.string());
  reader_ = std::thread([this] { read(); });
  // samples_ and firstFrame_ change under one lock, so once samples are seen here timeOf() has a
  // real bound instead of time_point::max().
  std::unique_lock lock(mutex_);
  if (!arrived_.wait_for(lock, 10s, [this] { return !samples_.empty(); }))
    throw std::runtime_error("parec recorded nothing");
}

LiveRecording::~LiveRecording() {
  parec_.reset();  // its end of the pipe closes, which ends the reader
  reader_.join();
  ::close(fd_);
  ::unlink(pipe_.c_str());  // a later recording of the same server makes its own
}

void LiveRecording::read() {
  std::vector<char> partial;
  // A pipe that no writer has opened yet reads 0 bytes, just like one whose writer has closed;
  // only after the first data does 0 mean the end.
  bool writerSeen = false;
  for (;;) {
    pollfd pipe{fd_, POLLIN, 0};
    ::poll(&pipe, 1, 100);
    char chunk[16384];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    const Clock::time_point now = Clock::now();
    if (got == 0 && writerSeen) return;
    if (got <= 0) continue;
    writerSeen = true;
    partial.insert(partial.end(), chunk, chunk + got);
    // A read can end inside a float: 4098 bytes give 1024 floats, and the other 2 bytes wait in
    // partial for the next read.
    const std::size_t whole = partial.size() / sizeof(float);
    std::lock_guard lock(mutex_);
    const std::size_t before = samples_.size();
    samples_.resize(before + whole);
    std::memcpy(samples_.data() + before, partial.data(), whole * sizeof(float));
    partial.erase(partial.begin(),
                  partial.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
    const auto heard = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
        static_cast<double>(samples_.size() / kSinkChannels) / 48000));
    // With 4800 frames in by 130 ms, frame 0 was heard by 30 ms; 9600 in by 210 ms bring that down
    // to 10 ms.
    firstFrame_ = std::min(firstFrame_, now - heard);
    arrived_.notify_all();
  }
}

std::vector<float> LiveRecording::frames() const {
  std::lock_guard lock(mutex_);
  // Leaves out a frame still incomplete: of 20 samples the first 16 are returned, two frames of
  // eight.
  return {samples_.begin(),
          samples_.begin() +
              static_cast<std::ptrdiff_t>(samples_.size() / kSinkChannels * kSinkChannels)};
}

// The answer for one frame can move earlier between two calls, as later reads lower firstFrame_.
Clock::time_point LiveRecording::timeOf(std::size_t frame) const {
  std::lock_guard lock(mutex_);
  return firstFrame_ + std::chrono::duration_cast<Clock::duration>(
                           std::chrono::duration<double>(static_cast<double>(frame) / 48000));
}

}  // namespace e2e
