#pragma once

#include <array>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "bass/closable_renderer.h"
#include "bass/gate.h"
#include "bass/output.h"
#include "bass/read_ahead.h"
#include "bass/silence_watch.h"
#include "bass/speaker.h"
#include "bass/stream.h"

namespace bass {

// An initialised device: its output, the streams that play on it, and the mixer.
//
// Streams are added, removed and started by one caller at a time (the C functions hold their
// lock around each call); the mixer runs on the output's thread and sees them through an
// immutable list that is swapped atomically, so it never waits for the program. The device is
// opened on a thread of the engine's own, never the caller's; one that goes away is opened
// again there, about once a second. Destroying the engine takes well under a second whatever
// the device does: a device thread still held up by the sound server is left behind with only
// what it owns.
class Engine final : private Renderer {
 public:
  // Opens the output on the engine's device thread and waits for it; on failure returns null
  // and sets `error` to a BASS code.
  static std::unique_ptr<Engine> open(OutputOpener opener, std::uint32_t rate, int channels,
                                      int& error);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::uint32_t rate() const { return rate_; }
  int channels() const { return channels_; }
  // Open: false while the device is gone and the device thread looks for it again. Losses:
  // how often it went since the engine opened it, a silent output given up included. Both as
  // of one moment, so that a loss and its return between two looks are seen.
  struct DeviceState {
    bool open;
    std::uint64_t losses;
  };
  DeviceState device_state() const;
  // What the device as last opened plays through (Output::name).
  const char* output_name() const { return output_name_.load(); }
  // Underruns of the device since the engine opened it, over every reopen.
  std::uint64_t underruns() const { return underruns_.load(); }
  // Stretches without a request for frames, and the outputs given up for one.
  const SilenceWatch& silence() const { return silence_; }
  // The sink the output plays on, where it follows the server's sinks; an empty name otherwise.
  SinkPlace sink_place() const;
  // The device's own period as last opened, where the output knows it.
  DevicePeriod device_period() const {
    return {device_period_frames_.load(), smallest_period_.load()};
  }
  // The interleaved slot that carries `speaker` on the device as last opened, if it has it.
  std::optional<int> slot_of(Speaker speaker) const;
  // Returns once the disk thread has answered every round the mixer asked for so far. For a
  // device on simulated time, whose periods come faster than a disk.
  void wait_for_read_ahead() const { read_ahead_.wait_until_answered(); }

  void add(std::uint32_t handle, std::shared_ptr<Stream> stream, Speaker speaker);
  // Stops the stream before the next period; false when the handle is not here.
  bool remove(std::uint32_t handle);
  // The stream of `handle`, or null.
  Stream* find(std::uint32_t handle) const;
  // Starts the stream of a handle that find() knows; a BASS code when it cannot
  // (BASS_NO_ERROR otherwise).
  int play(std::uint32_t handle);

 private:
  struct Placed {
    Stream* stream;
    Speaker speaker;
  };
  using MixList = std::vector<Placed>;
  struct Held {
    std::shared_ptr<Stream> stream;
    Speaker speaker;
  };

  // What the engine and its device thread share. The thread holds it, so that a thread held up
  // in a device call that returns after the engine has gone touches only this.
  struct DeviceKeeping {
    DeviceKeeping(Engine& owner, OutputOpener opener, std::uint32_t rate, int channels)
        : opener(std::move(opener)), rate(rate), channels(channels), engine(owner) {}
    // Closes the running output's way to the mixer, if there is one; waits for a call under way.
    void close_mixer();
    // Gives the running output up when it has not been asked for frames for too long while a
    // channel plays; true when it did.
    bool give_up_if_silent();

    const OutputOpener opener;
    const std::uint32_t rate;
    const int channels;
    // The device thread's way in, closed when the engine goes.
    Gate<Engine> engine;
    std::mutex mutex;
    // The running output's way to the mixer, closed before the output is let go or when the
    // engine goes; a thread it left held up in the server finds it closed when it comes back.
    std::shared_ptr<ClosableRenderer> mixer;
    std::condition_variable changed;
    bool stopping = false;
    bool lost = false;               // the output reported its device gone
    std::optional<int> first_open;   // the BASS code of the first attempt, once made
    bool ended = false;              // the thread holds no output and reaches no engine now
    std::unique_ptr<Output> output;  // the device thread's alone
  };

  Engine(std::uint32_t rate, int channels);
  void place(const std::vector<std::optional<Speaker>>& layout);
  void render(float* interleaved, std::size_t frames) override;
  void device_lost() override;
  void underrun() override;
  void placed(const SinkPlace& place) override;
  bool sounded() override { return sounded_.load(std::memory_order_relaxed); }
  void rest(std::shared_ptr<Waker> waker) override;
  // The device thread, with the mixer closed: what played is over, as at a loss.
  void give_up_silent_output(SilenceWatch::Clock::duration gap);
  void publish_mix_list();
  bool lost() const { return (changes_.load() & 1) != 0; }
  // Counts a change only where there is one: a reopen that fails is no second loss.
  void set_open(bool open);
  // Runs `visit` on each stream of the mix list, as the mixer does. One visitor at a time
  // (asserted in debug builds): the output's thread while an output runs, the device thread
  // only while none does.
  template <typename Visit>
  void visit_mix_list(Visit visit);
  // The device thread: opens the device, and again each time it goes, until stopped.
  static void keep_device_open(std::shared_ptr<DeviceKeeping> keeping);
  // One attempt; a BASS code.
  static int open_device(DeviceKeeping& keeping);
  // Starts an output that an attempt opened and that fits the frame, into `held`; a BASS code.
  int take(std::unique_ptr<Output> output, std::unique_ptr<Output>& held);

  const std::uint32_t rate_;
  const int channels_;
  // The slot of each speaker, -1 where the device has none. Changed only while no output
  // runs, so the mixer reads it without waiting.
  std::array<std::atomic<int>, speaker_count> slots_;
  std::map<std::uint32_t, Held> streams_;
  ReadAhead read_ahead_;

  std::atomic<MixList*> mix_list_;
  // Odd while the one visitor uses a mix list; a second visitor at the same time would make it
  // even, and a swap could then free the list under it.
  std::atomic<std::uint64_t> mixer_epoch_{0};
  // Every change of the device between open and gone, odd while it is gone: one load tells
  // both the state and the losses.
  std::atomic<std::uint64_t> changes_{0};
  std::atomic<const char*> output_name_{""};
  std::atomic<std::uint64_t> underruns_{0};
  SilenceWatch silence_;
  mutable std::mutex place_mutex_;
  SinkPlace place_;
  std::atomic<std::uint32_t> device_period_frames_{0};
  std::atomic<bool> smallest_period_{false};
  std::atomic<bool> watch_silence_{true};
  std::atomic<bool> sounded_{true};
  // The resting output's, until the next start wakes it; under play_mutex_.
  std::shared_ptr<Waker> waker_;
  // Keeps a start from slipping between a reopen's ending of old plays and its new device.
  std::mutex play_mutex_;

  std::shared_ptr<DeviceKeeping> keeping_;
  std::thread device_thread_;
};

}  // namespace bass
