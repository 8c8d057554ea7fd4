/*
 * Follows the audio output once it is open and tells the journal what changes. A call to opened
 * must come first, as it sets watching_, which look requires. Looks closer together than
 * kLookInterval do nothing; the others compare a fresh report with the remembered device state and
 * underrun count, and return a single Change. The sink's layout comes separately through
 * sinkAnswer_, which is polled without waiting.
 */
#include "core/output_watch.h"

#include <string>

namespace vardenkol {

void OutputWatch::opened(AudioLibrary& audio, Clock::time_point now) {
  watching_ = true;
  lastLook_ = now;
  sinkAnswer_ = audio.askSinkLayout();
  if (audio.outputReport()) return;  // described at the first look, once its thread runs
  described_ = true;
  journal_.write(Priority::Info, "audio device: the default output, 48000 Hz, 8 channels");
}

OutputWatch::Change OutputWatch::look(AudioLibrary& audio, Clock::time_point now) {
  if (!watching_ || now - lastLook_ < kLookInterval) return Change::None;
  lastLook_ = now;
  const std::optional<OutputReport> report = audio.outputReport();
  // Without a report there is no device state to compare, so only the sink's answer can matter.
  if (!report) return sinkAnswered() ? Change::FewSpeakers : Change::None;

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
      // Asked again, as the returned server may offer a sink with another layout.
      sinkAnswer_ = audio.askSinkLayout();
    } else {
      journal_.write(Priority::Error,
                     "sound server lost: the audio device is gone; looking for it again about "
                     "once a second");
    }
  }

  // The count runs from the start: with 5 told and 8 reported, the line says 8 since start, 3
  // since the last count. Growth within kUnderrunInterval isn't lost but joins the next line.
  if (report->underruns > underrunsTold_ &&
      (!underrunsToldAt_ || now - *underrunsToldAt_ >= kUnderrunInterval)) {
    journal_.write(Priority::Warning, "underruns: " + std::to_string(report->underruns) +
                                          " since start, " +
                                          std::to_string(report->underruns - underrunsTold_) +
                                          " since the last count");
    underrunsTold_ = report->underruns;
    underrunsToldAt_ = now;
  }
  // The answer may arrive on the same look as a loss or a return. The flag holds the warning until
  // a look with no such change.
  if (sinkAnswered()) sinkWarningDue_ = true;
  // A loss or a return tells the status line first; the warning follows at the next look.
  if (change == Change::None && sinkWarningDue_) {
    sinkWarningDue_ = false;
    change = Change::FewSpeakers;
  }
  return change;
}

bool OutputWatch::sinkAnswered() {
  if (!sinkAnswer_.valid() ||
      sinkAnswer_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return false;
  }
  const std::optional<SinkLayout> sink = sinkAnswer_.get();
  if (!sink || sink->sevenOne) return false;
  journal_.write(Priority::Warning,
                 "audio output: the sound server's sink " + sink->name + " has " +
                     std::to_string(sink->channels) + " channels (" + sink->positions +
                     "), not the eight speakers of 7.1: the server mixes the eight channels "
                     "into these");
  // Two channels read "2 channels, not 7.1"; eight channels in another arrangement need different
  // words, as the count alone would look right.
  sinkWarning_ = "sink " + sink->name + " has " +
                 (sink->channels == 8 ? std::string("other speakers than 7.1")
                                      : std::to_string(sink->channels) + " channels, not 7.1");
  return true;
}

}  // namespace vardenkol
