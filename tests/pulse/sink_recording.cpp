/*
 * Records a sink's monitor through a named pipe and notes when each read returned, so that frames
 * can be matched to moments and back. A reader thread cuts parec's bytes into whole frames and
 * appends them under mutex_, which the accessors take too. Shutting down goes in order: parec, the
 * thread, then the pipe.
 */
#include "sink_recording.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

#include "wait_until.h"

namespace test_pulse {

namespace {

constexpr double rate = 48000;
constexpr std::size_t channels = sink_channels.size();
// One second at the sink's rate: how far to either side of a frame bound_of() looks for reads.
constexpr std::size_t nearby_frames = 48000;

// Accepts a negative count, which bound_of() passes for reads that ended before the frame.
SinkRecording::Clock::duration frames_long(double frames) {
  return std::chrono::duration_cast<SinkRecording::Clock::duration>(
      std::chrono::duration<double>(frames / rate));
}

}  // namespace

SinkRecording::SinkRecording(const SoundServer& server) : pipe_(server.directory() / "sink.pipe") {
  if (::mkfifo(pipe_.c_str(), 0600) != 0) {
    throw std::runtime_error("mkfifo: " + std::string(std::strerror(errno)));
  }
  try {
    // Opened before parec, without waiting for it, so that neither side blocks the other.
    fd_ = ::open(pipe_.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    parec_ = std::make_unique<test_support::ChildProcess>(
        std::vector<std::string>{"parec", "--server=" + server.server_address(),
                                 "--device=" + sink_name + ".monitor", "--raw",
                                 "--format=float32le", "--rate=48000", "--channels=8",
                                 "--channel-map=" + joined_sink_channels(), "--latency-msec=5"},
        server.environment(), test_support::StandardStreams::loggedTo(pipe_.string()));
    reader_ = std::jthread([this](const std::stop_token& stop) { read_all(stop); });
  } catch (...) {
    // A constructor that throws gets no destructor call, so what was started is taken down here.
    stop();
    throw;
  }
  const bool arrived = test_support::WaitUntil([this] {
    std::lock_guard lock(mutex_);
    return !reads_.empty();
  });
  if (!arrived) {
    stop();
    throw std::runtime_error("parec recorded nothing");
  }
}

SinkRecording::~SinkRecording() {
  stop();
}

void SinkRecording::stop() {
  parec_.reset();
  // Asked, not only left to see the pipe close: a parec that never opened it closes nothing.
  if (reader_.joinable()) {
    reader_.request_stop();
    reader_.join();
  }
  // Closed after the join, since the reader uses fd_ without a lock.
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  ::unlink(pipe_.c_str());  // a later recording of the same server makes its own
}

void SinkRecording::read_all(const std::stop_token& stop) {
  std::vector<char> partial;
  bool writer_seen = false;
  while (!stop.stop_requested()) {
    pollfd pipe{fd_, POLLIN, 0};
    ::poll(&pipe, 1, 100);
    char chunk[16384];
    const ssize_t got = ::read(fd_, chunk, sizeof chunk);
    // Taken before the lock, so that waiting for an accessor does not make the read look later.
    const Clock::time_point now = Clock::now();
    // A read of 0 means no one has the pipe open for writing. Before the first bytes parec may
    // just not have opened it yet; afterwards it is the end.
    if (got == 0 && writer_seen) return;
    if (got <= 0) continue;
    writer_seen = true;
    partial.insert(partial.end(), chunk, chunk + got);
    // Counts floats, in whole frames: 100 bytes at 32 a frame give 3 frames, so 24 floats, and the
    // last 4 bytes stay in partial for the next read.
    const std::size_t whole = partial.size() / (sizeof(float) * channels) * channels;
    std::lock_guard lock(mutex_);
    const std::size_t before = samples_.size();
    samples_.resize(before + whole);
    std::memcpy(samples_.data() + before, partial.data(), whole * sizeof(float));
    partial.erase(partial.begin(),
                  partial.begin() + static_cast<std::ptrdiff_t>(whole * sizeof(float)));
    reads_.push_back({now, samples_.size() / channels});
  }
}

std::vector<float> SinkRecording::frames() const {
  std::lock_guard lock(mutex_);
  return samples_;
}

std::vector<float> SinkRecording::channel(std::size_t index) const {
  std::lock_guard lock(mutex_);
  return sink_channel(samples_, index);
}

SinkRecording::Clock::time_point SinkRecording::time_of(std::size_t frame) const {
  std::lock_guard lock(mutex_);
  return bound_of(frame);
}

SinkRecording::Clock::time_point SinkRecording::bound_of(std::size_t frame) const {
  // Stops at 0, as the unsigned subtraction would wrap.
  const std::size_t from = frame > nearby_frames ? frame - nearby_frames : 0;
  auto read = std::lower_bound(reads_.begin(), reads_.end(), from,
                               [](const Read& r, std::size_t n) { return r.frames_so_far < n; });
  Clock::time_point bound = Clock::time_point::max();
  for (; read != reads_.end() && read->frames_so_far <= frame + nearby_frames; ++read) {
    const double ahead = static_cast<double>(read->frames_so_far) - static_cast<double>(frame);
    bound = std::min(bound, read->returned - frames_long(ahead));
  }
  return bound;
}

// Goes the other way from time_of(), counting from the first read at or after the given time. If
// that read ends at frame 48000 with a bound of 2.00 s, 1.90 s gives 48000 - 4800 = 43200.
std::size_t SinkRecording::frame_at(Clock::time_point time) const {
  std::lock_guard lock(mutex_);
  // Near a read the frames follow the sink's clock, so one bound places them all.
  const auto after = std::find_if(reads_.begin(), reads_.end(),
                                  [&](const Read& read) { return read.returned >= time; });
  // A time later than the last read gives the number of frames so far.
  if (after == reads_.end()) return reads_.empty() ? 0 : reads_.back().frames_so_far;
  const std::size_t near = after->frames_so_far;
  const double offset = std::chrono::duration<double>(time - bound_of(near)).count() * rate;
  return static_cast<std::size_t>(std::max(0.0, static_cast<double>(near) + offset));
}

std::vector<float> sink_channel(const std::vector<float>& frames, std::size_t channel) {
  std::vector<float> samples;
  samples.reserve(frames.size() / channels);
  for (std::size_t i = channel; i < frames.size(); i += channels) samples.push_back(frames[i]);
  return samples;
}

}  // namespace test_pulse
