/*
 * Lets the operator pick a wave file for a channel, loads it, then remembers its path and plays it
 * unless the channel is already playing.
 */
#include "core/controller.h"
#include "core/ignore_failure.h"

namespace vardenkol {
namespace {

constexpr std::uint32_t kExplorerMustExistNoReadOnly = 0x81004;

}  // namespace

void Controller::SelectSound(int channel) {
  OpenFileDialog& dialog = platform_.cmdOpenFile;
  dialog.CancelError = true;
  dialog.Flags = kExplorerMustExistNoReadOnly;
  dialog.DialogTitle = "Open";
  dialog.Filter = "DOVIVERI Wave files|*.wav";
  // Cancelled, or a dialog that failed otherwise: nothing was chosen, nothing changes.
  if (!IgnoreFailure([&] { dialog.ShowOpen(); })) return;

  // Stays false when LoadChannel throws, so both kinds of failure end here and the remembered path
  // is kept.
  bool loaded = false;
  IgnoreFailure([&] { loaded = channels_.LoadChannel(channel, dialog.FileName); });
  if (!loaded) return;
  channels_.keepSoundFile(channel, dialog.FileName);
  IgnoreFailure([&] {
    if (!channels_.IsPlaying(static_cast<std::int16_t>(channel))) {
      channels_.PlayChannel(channel, PlayCause::Choice);
    }
  });
}

}  // namespace vardenkol
