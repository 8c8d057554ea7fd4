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

#include "output.h"
#include "read_ahead.h"
#include "speaker.h"
#include "stream.h"

namespace bass {

// An initialised device: its output, the streams that play on it, and the mixer.
//
// Streams are added, removed and started by one caller at a time (the C functions hold their
// lock around each call); the mixer runs on the output's thread and sees them through an
// immutable list that is swapped atomically, so it never waits for the program. A device that goes
// away is opened again in the background, about once a second, on a thread of the engine's own.
class Engine final : private Renderer {
 public:
  // Opens the output; on failure returns null and sets `error` to a BASS code.
  static std::unique_ptr<Engine> open(OutputOpener opener, std::uint32_t rate, int channels,
                                      int& error);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::uint32_t rate() const { return rate_; }
  // Underruns of the device since the engine opened it, over every reopen.
  std::uint64_t underruns() const { return underruns_.load(); }
  // The interleaved slot that carries `speaker` on the device as last opened, if it has it.
  std::optional<int> slot_of(Speaker speaker) const;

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

  // What the reopener and the attempts to open the device share; it outlives an engine that
  // is freed while an attempt hangs.
  struct Reopening {
    std::mutex mutex;
    std::condition_variable changed;
    bool stopping = false;
    std::optional<OpenedOutput> opened;  // the last attempt's, until the reopener takes it
  };

  Engine(OutputOpener opener, std::uint32_t rate, int channels);
  // The opened output, or null with `error` set when it failed or its layout does not fit.
  std::unique_ptr<Output> fitting(OpenedOutput opened, int& error) const;
  void place(const std::vector<std::optional<Speaker>>& layout);
  void render(float* interleaved, std::size_t frames) override;
  void device_lost() override;
  void wait_for_read_ahead() override;
  void underrun() override;
  void publish_mix_list();
  // Runs `visit` on each stream of the mix list, as the mixer does. One visitor at a time:
  // the output's thread while an output runs, the reopener's only while none does.
  template <typename Visit>
  void visit_mix_list(Visit visit);
  void keep_device_open();
  // Starts an attempt to open the device, on a thread of its own.
  void try_opening();
  // Makes an output that an attempt opened the device, if it fits.
  void take(OpenedOutput opened);

  const OutputOpener opener_;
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
  std::atomic<bool> lost_{false};
  std::atomic<std::uint64_t> underruns_{0};
  // Keeps a start from slipping between a reopen's ending of old plays and its new device.
  std::mutex play_mutex_;

  std::unique_ptr<Output> output_;  // the reopener's once started
  std::shared_ptr<Reopening> reopening_;
  std::thread reopener_;
};

}  // namespace bass
