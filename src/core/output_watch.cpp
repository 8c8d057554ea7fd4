#include "core/output_watch.h"

#include <string>

namespace vardenkol {

void OutputWatch::opened(AudioLibrary& audio, Clock::time_point now) {
  watching_ = true;
  lastLook_ = now;
  if (audio.outputReport()) return;  // described at the first look, once its thread runs
  described_ = true;
  journal_.write(Priority::Info, "audio device: the default output, 48000 Hz, 8 channels");
}

OutputWatch::Change OutputWatch::look(AudioLibrary& audio, Clock::time_point now) {
  if (!watching_ || now - lastLook_ < kLookInterval) return Change::None;
  lastLook_ = now;
  const std::optional<OutputReport> report = audio.outputReport();
  if (!report) return Change::None;

  if (!described_) {
    described_ = true;
    journal_.write(Priority::Info, "audio device: the default output, " +
                                       std::to_string(report->channels) + " channels (" +
                                       report->channelMap + ")");
    journal_.write(report->realTime ? Priority::Info : Priority::Warning,
                   report->realTime ? "real-time scheduling granted to the audio output"
                                    : "real-time scheduling not granted: the audio output runs "
                                      "at normal priority");
  }

  Change change = Change::None;
  if (report->deviceOpen != deviceOpen_) {
    deviceOpen_ = report->deviceOpen;
    change = deviceOpen_ ? Change::Back : Change::Lost;
    if (deviceOpen_) {
      journal_.write(Priority::Info, "sound server back: the audio device plays again (" +
                                         report->channelMap + ")");
    } else {
      journal_.write(Priority::Error,
                     "sound server lost: the audio device is gone; looking for it again about "
                     "once a second");
    }
  }

  if (report->underruns > underrunsTold_ &&
      (!underrunsToldAt_ || now - *underrunsToldAt_ >= kUnderrunInterval)) {
    journal_.write(Priority::Warning, "underruns: " + std::to_string(report->underruns) +
                                          " since start, " +
                                          std::to_string(report->underruns - underrunsTold_) +
                                          " since the last count");
    underrunsTold_ = report->underruns;
    underrunsToldAt_ = now;
  }
  return change;
}

}  // namespace vardenkol
