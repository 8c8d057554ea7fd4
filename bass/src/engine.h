#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "output.h"
#include "read_ahead.h"
#include "speaker.h"
#include "stream.h"

namespace bass {

// An initialised device: its output, the streams that play on it, and the mixer.
//
// Streams are added and removed from the program's thread (one caller at a time); the
// mixer runs on the output's thread and sees them through an immutable list that is
// swapped atomically, so it never waits for the program.
class Engine final : private Renderer {
 public:
  // Opens the output; on failure returns null and sets `error` to a BASS code.
  static std::unique_ptr<Engine> open(const OutputOpener& opener, std::uint32_t rate, int channels,
                                      int& error);
  ~Engine() override;
  Engine(const Engine&) = delete;
  Engine& operator=(const Engine&) = delete;

  std::uint32_t rate() const { return rate_; }
  // The interleaved slot that carries `speaker`, if the device has it.
  std::optional<int> slot_of(Speaker speaker) const;

  void add(std::uint32_t handle, std::shared_ptr<Stream> stream);
  // Stops the stream before the next period; false when the handle is not here.
  bool remove(std::uint32_t handle);
  // The stream of `handle`, or null.
  Stream* find(std::uint32_t handle) const;
  // Starts the stream; a BASS code when it cannot (BASS_NO_ERROR otherwise).
  int play(Stream& stream);

 private:
  using MixList = std::vector<Stream*>;

  Engine(std::unique_ptr<Output> output, std::uint32_t rate, int channels);
  void render(float* interleaved, std::size_t frames) override;
  void device_lost() override;
  void publish_mix_list();

  const std::uint32_t rate_;
  const int channels_;
  std::vector<std::optional<Speaker>> layout_;
  std::map<std::uint32_t, std::shared_ptr<Stream>> streams_;
  ReadAhead read_ahead_;

  std::atomic<MixList*> mix_list_;
  // Odd while the output's thread is using a mix list.
  std::atomic<std::uint64_t> mixer_epoch_{0};
  std::atomic<bool> lost_{false};
  // Last, so that the output's thread stops before anything it uses goes.
  std::unique_ptr<Output> output_;
};

}  // namespace bass
