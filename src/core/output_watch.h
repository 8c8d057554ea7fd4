#pragma once

#include <chrono>
#include <cstdint>
#include <future>
#include <optional>
#include <string>

#include "core/audio_library.h"
#include "core/journal.h"

namespace vardenkol {

// Journals how the library's output stands: the device once it plays (its channels, their
// speakers, real-time scheduling), every loss of the device and its return (one soon after
// another as a count, told at most once a minute), underruns and stretches without a request
// for frames each as a count at most once a minute, and, at the start and after
// each return, a sound server's sink without the eight speakers of 7.1; where the output
// follows the server's sinks, each move to another sink instead. Looks at most once a second,
// from the fast tick.
class OutputWatch {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr auto kLookInterval = std::chrono::seconds(1);
  static constexpr auto kUnderrunInterval = std::chrono::minutes(1);
  static constexpr auto kLossInterval = std::chrono::minutes(1);

  // FewSpeakers: the sink lacks speakers of 7.1; sinkWarning() tells it for the status line.
  enum class Change { None, Lost, Back, FewSpeakers };

  explicit OutputWatch(Journal& journal) : journal_(journal) {}

  // After the library's device opened.
  void opened(AudioLibrary& audio, Clock::time_point now);
  // After the device refused to open: journals a sink without 7.1 as the likely cause, with
  // its fix. Waits at most kRefusalPatience for the answer, as the program ends anyway.
  void refused(AudioLibrary& audio);
  static constexpr auto kRefusalPatience = std::chrono::seconds(2);
  Change look(AudioLibrary& audio, Clock::time_point now);
  const std::string& sinkWarning() const { return sinkWarning_; }

 private:
  // The sink's answer once it is there: whether it is one to warn of.
  bool sinkAnswered();
  // Counts the losses and returns since the last look: a loss and its return between two
  // looks show in the library's count only.
  Change seeLosses(const OutputReport& report);
  void tellLosses(const OutputReport& report, Clock::time_point now);
  void tellBack(const OutputReport& report);
  // " (3 times since the last count<more>)" where the line stands for several.
  static std::string Times(std::uint64_t count, const std::string& more);
  void tellUnderruns(const OutputReport& report, Clock::time_point now);
  void tellStalls(const OutputReport& report, Clock::time_point now);
  // Whether the output moved to a sink to warn of.
  bool tellSink(const OutputReport& report);
  // "the default sink stereo has 2 channels (front-left,front-right)".
  static std::string Described(const SinkLayout& sink);

  Journal& journal_;
  bool watching_ = false;
  bool described_ = false;
  bool deviceOpen_ = true;
  std::uint64_t lossesSeen_ = 0;
  // Seen, not yet in a "lost" line; the count of the last one; whether the journal's last
  // word on the device is that it plays.
  std::uint64_t lossesOwed_ = 0;
  std::uint64_t lossesTold_ = 0;
  bool toldOpen_ = true;
  std::optional<Clock::time_point> lossToldAt_;
  Clock::time_point lastLook_{};
  std::uint64_t underrunsTold_ = 0;
  std::optional<Clock::time_point> underrunsToldAt_;
  std::uint64_t stallsTold_ = 0;
  std::uint64_t silentReopensTold_ = 0;
  std::optional<Clock::time_point> stallsToldAt_;
  std::future<std::optional<SinkLayout>> sinkAnswer_;
  bool sinkWarningDue_ = false;
  bool followsSinks_ = false;
  std::string sinkTold_;
  bool sinkToldSevenOne_ = false;
  bool sinkToldDefault_ = false;
  std::string sinkWarning_;
};

}  // namespace vardenkol
