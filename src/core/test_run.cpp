/*
 * Starts at most one channel a call; starting the last one sets Running_ and rewinds SeqChannel_
 * for the next run.
 */
#include "core/test_run.h"

namespace vardenkol {

void TestRun::reset() {
  Running_ = false;
  SeqChannel_ = -1;
}

void TestRun::SequenceStep(ChannelBank& channels) {
  if (Running_) return;
  if (!channels.IsPlaying(SeqChannel_)) {
    ++SeqChannel_;
    channels.PlayChannel(SeqChannel_, PlayCause::TestRun);
  }
  if (SeqChannel_ == kChannelCount - 1) {
    Running_ = true;
    SeqChannel_ = -1;
  }
}

}  // namespace vardenkol
