#include "core/controller.h"

namespace vardenkol {

// One step a fast tick: start the next channel once the one started last has ended.
void Controller::SequenceStep() {
  if (Running || !Initialised) return;
  if (!IsPlaying(SeqChannel)) {
    ++SeqChannel;
    PlayChannel(SeqChannel, PlayCause::TestRun);
  }
  if (SeqChannel == kChannelCount - 1) {
    Running = true;
    SeqChannel = -1;
  }
}

}  // namespace vardenkol
