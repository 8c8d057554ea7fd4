#pragma once

#include <cstdint>

#include "core/channel_bank.h"

namespace vardenkol {

// The channel test run: the eight channels in turn, each once the one before has ended;
// once after a complete start-up and again whenever one is made due.
class TestRun {
 public:
  // As the start-up leaves it: a run due.
  void reset();
  // "Test kanalen": a run due after the one under way, if any, has ended.
  void makeDue() { Running_ = false; }
  // One step a fast tick: starts the next channel once the one started last has ended.
  void SequenceStep(ChannelBank& channels);

  // True once the last run has ended (the reverse of what the name suggests).
  bool Running() const { return Running_; }
  // The channel the run started last, -1 before channel 0.
  std::int16_t SeqChannel() const { return SeqChannel_; }

 private:
  bool Running_ = false;
  std::int16_t SeqChannel_ = -1;
};

}  // namespace vardenkol
