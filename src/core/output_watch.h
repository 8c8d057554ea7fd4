#pragma once

#include <chrono>
#include <cstdint>
#include <optional>

#include "core/audio_library.h"
#include "core/journal.h"

namespace vardenkol {

// Journals how the library's output stands: the device once it plays (its channels, their
// speakers, real-time scheduling), the device lost and back, and underruns as a count at
// most once a minute. Looks at most once a second, from the fast tick.
class OutputWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kLookInterval = std::chrono::seconds(1);
  static constexpr auto kUnderrunInterval = std::chrono::minutes(1);

  enum class Change { None, Lost, Back };

  explicit OutputWatch(Journal& journal) : journal_(journal) {}

  // After the library's device opened.
  void opened(AudioLibrary& audio, Clock::time_point now);
  Change look(AudioLibrary& audio, Clock::time_point now);

 private:
  Journal& journal_;
  bool watching_ = false;
  bool described_ = false;
  bool deviceOpen_ = true;
  Clock::time_point lastLook_{};
  std::uint64_t underrunsTold_ = 0;
  std::optional<Clock::time_point> underrunsToldAt_;
};

}  // namespace vardenkol
