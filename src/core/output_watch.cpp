/*
 * Turns the audio library's reports into journal lines and a Change that tells the caller what
 * happened. After opened(), looks at least a second apart compare the current report with what was
 * last seen and last told, so that a standing condition is told once and repeated ones as a count.
 * The question about the sink runs beside this as a future that look() polls without waiting, and
 * is asked anew after a return of the device. refused() stands apart: it needs no opened() and
 * waits for its own answer.
 */
#include "core/output_watch.h"

#include <cstdio>
#include <string>

namespace vardenkol {

void OutputWatch::opened(AudioLibrary& audio, Clock::time_point now) {
  watching_ = true;
  // The first look that does anything comes a full second after this, not at the next tick.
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
  if (!report) return sinkAnswered() ? Change::FewSpeakers : Change::None;

  if (!described_) {
    described_ = true;
    journal_.write(Priority::Info, "audio device: the default output through " + report->output +
                                       ", " + std::to_string(report->channels) + " channels (" +
                                       report->channelMap + ")");
    if (report->devicePeriodFrames != 0) {
      journal_.write(Priority::Info,
                     "audio output: a device period of " +
                         std::to_string(report->devicePeriodFrames) + " frames, " +
                         (report->smallestPeriod
                              ? "the smallest the system's shared-mode engine offers"
                              : "the shared-mode engine's default (no smaller one offered)"));
    }
    journal_.write(report->realTime ? Priority::Info : Priority::Warning,
                   report->realTime ? "real-time scheduling granted to the audio output"
                                    : "real-time scheduling not granted: the audio output runs "
                                      "at normal priority");
  }

  Change change = seeLosses(*report);
  // The server may have come back with another default sink, so the earlier answer no longer
  // counts.
  if (change == Change::Back) sinkAnswer_ = audio.askSinkLayout();
  tellLosses(*report, now);

  tellUnderruns(*report, now);
  tellStalls(*report, now);
  // Two separate tests, as both calls do work: tellSink sets followsSinks_, which sinkAnswered
  // then reads, and a joined condition could skip the second call and leave its answer waiting.
  if (tellSink(*report)) sinkWarningDue_ = true;
  if (sinkAnswered()) sinkWarningDue_ = true;
  // A loss or a return tells the status line first; the warning follows at the next look.
  if (change == Change::None && sinkWarningDue_) {
    sinkWarningDue_ = false;
    change = Change::FewSpeakers;
  }
  return change;
}

OutputWatch::Change OutputWatch::seeLosses(const OutputReport& report) {
  // The comparison guards the unsigned subtraction: a loss inferred below puts lossesSeen_ above a
  // library count that stays at 0, and the difference would wrap.
  std::uint64_t losses = report.devicesLost > lossesSeen_ ? report.devicesLost - lossesSeen_ : 0;
  // A library that does not count its losses still shows one by its device.
  if (losses == 0 && deviceOpen_ && !report.deviceOpen) losses = 1;
  // A device open at both looks still counts as returned when the count rose, say from 3 to 4: it
  // went and came back in between.
  const bool returned = report.deviceOpen && (losses > 0 || !deviceOpen_);
  lossesSeen_ += losses;
  lossesOwed_ += losses;
  deviceOpen_ = report.deviceOpen;
  if (returned) return Change::Back;
  return losses > 0 ? Change::Lost : Change::None;
}

// Each "lost" line is answered by one "back" line with the same count. A loss that comes
// within a minute of the last one told waits, with any that follow it, for one line with
// their count: a server that flaps fills no journal.
void OutputWatch::tellLosses(const OutputReport& report, Clock::time_point now) {
  // The last line said "lost". If the device is open, or a further loss shows that it had been
  // open, the "back" line is due first, so that the two kinds keep alternating.
  if (!toldOpen_ && (deviceOpen_ || lossesOwed_ > 0)) tellBack(report);
  // Say one loss is told at 0 s and two more come by 30 s, the device open again after each. They
  // stay owed until 60 s, then make one line with "2 times since the last count, 3 since start",
  // followed at once by its "back" line.
  if (!toldOpen_ || lossesOwed_ == 0 || (lossToldAt_ && now - *lossToldAt_ < kLossInterval)) {
    return;
  }
  lossesTold_ = lossesOwed_;
  lossesOwed_ = 0;
  lossToldAt_ = now;
  toldOpen_ = false;
  journal_.write(Priority::Error,
                 "sound server lost: the audio device is gone; looking for it again about once "
                 "a second" +
                     Times(lossesTold_, ", " + std::to_string(lossesSeen_) + " since start"));
  if (deviceOpen_) tellBack(report);
}

void OutputWatch::tellBack(const OutputReport& report) {
  toldOpen_ = true;
  journal_.write(Priority::Info, "sound server back: the audio device plays again through " +
                                     report.output + " (" + report.channelMap + ")" +
                                     Times(lossesTold_, ""));
}

std::string OutputWatch::Times(std::uint64_t count, const std::string& more) {
  if (count < 2) return {};
  return " (" + std::to_string(count) + " times since the last count" + more + ")";
}

void OutputWatch::tellUnderruns(const OutputReport& report, Clock::time_point now) {
  // The first underruns are told at once, as no time is set yet. With 5 told and 12 reported a
  // minute later, the line says 12 since start, 7 since the last count.
  if (report.underruns <= underrunsTold_ ||
      (underrunsToldAt_ && now - *underrunsToldAt_ < kUnderrunInterval)) {
    return;
  }
  journal_.write(Priority::Warning,
                 "underruns: " + std::to_string(report.underruns) + " since start, " +
                     std::to_string(report.underruns - underrunsTold_) + " since the last count");
  underrunsTold_ = report.underruns;
  underrunsToldAt_ = now;
}

// A frozen server shows otherwise only as underruns once it is back, and a stream that nobody
// drives not at all.
void OutputWatch::tellStalls(const OutputReport& report, Clock::time_point now) {
  if (report.stalls <= stallsTold_ || (stallsToldAt_ && now - *stallsToldAt_ < kUnderrunInterval)) {
    return;
  }
  char seconds[32];
  std::snprintf(seconds, sizeof seconds, "%.1f", report.lastStallMs / 1000.0);
  // A reopening since the last line told raises this one from a warning to an error.
  const bool reopened = report.silentReopens > silentReopensTold_;
  std::string text =
      "the sound server does not take sound: no frames asked for in " + std::string(seconds) + " s";
  if (reopened) text += " while a channel played; the audio output is opened again";
  if (report.stalls - stallsTold_ > 1) {
    text += " (" + std::to_string(report.stalls - stallsTold_) + " times since the last count)";
  }
  journal_.write(reopened ? Priority::Error : Priority::Warning, text);
  stallsTold_ = report.stalls;
  silentReopensTold_ = report.silentReopens;
  stallsToldAt_ = now;
}

bool OutputWatch::tellSink(const OutputReport& report) {
  followsSinks_ = report.followsSinks;
  // Between two sinks of a move the output is on none for a moment: nothing to tell.
  if (!followsSinks_ || report.sink.empty()) return false;
  // A change in any of the three counts as a move, so a sink that keeps its name but changes its
  // speakers is judged again.
  if (report.sink == sinkTold_ && report.sinkSevenOne == sinkToldSevenOne_ &&
      report.sinkDefault == sinkToldDefault_) {
    return false;
  }
  // Worked out before the fields below are overwritten: true only if the last sink told lacked
  // 7.1, so the very first sink does not count as a return.
  const bool back = !sinkTold_.empty() && !sinkToldSevenOne_;
  sinkTold_ = report.sink;
  sinkToldSevenOne_ = report.sinkSevenOne;
  sinkToldDefault_ = report.sinkDefault;
  if (!report.sinkSevenOne) {
    const std::string fix = report.sevenOneFix.empty() ? "" : ": " + report.sevenOneFix;
    journal_.write(Priority::Warning,
                   "audio output: the sound plays on the sound server's sink " + report.sink +
                       ", which lacks the 7.1 speakers: the server mixes the eight channels "
                       "into its own; back on a 7.1 sink as soon as one is there" +
                       fix);
    sinkWarning_ = "sink " + report.sink + " lacks the 7.1 speakers" + fix;
    return true;
  }
  if (back) {
    journal_.write(Priority::Info, "audio output: back on the 7.1 sink " + report.sink);
  } else if (!report.sinkDefault) {
    journal_.write(Priority::Info, "audio output: plays on the 7.1 sink " + report.sink +
                                       " rather than on the sound server's default sink");
  }
  return false;
}

void OutputWatch::refused(AudioLibrary& audio) {
  std::future<std::optional<SinkLayout>> answer = audio.askSinkLayout();
  if (answer.wait_for(kRefusalPatience) != std::future_status::ready) return;
  const std::optional<SinkLayout> sink = answer.get();
  if (!sink || sink->sevenOne) return;
  journal_.write(Priority::Error, "audio output: " + Described(*sink) +
                                      ", not the eight speakers of 7.1, and refuses eight" +
                                      (sink->fix.empty() ? "" : ": " + sink->fix));
}

std::string OutputWatch::Described(const SinkLayout& sink) {
  return "the default " + sink.kind + " " + sink.name + " has " + std::to_string(sink.channels) +
         " channels (" + sink.positions + ")";
}

bool OutputWatch::sinkAnswered() {
  // get() leaves the future invalid, so an answer is judged once and later looks stop here until a
  // new question is asked.
  if (!sinkAnswer_.valid() ||
      sinkAnswer_.wait_for(std::chrono::seconds(0)) != std::future_status::ready) {
    return false;
  }
  const std::optional<SinkLayout> sink = sinkAnswer_.get();
  // The default sink is not where an output that follows the sinks plays.
  if (!sink || sink->sevenOne || followsSinks_) return false;
  const std::string fix = sink->fix.empty() ? "" : ": " + sink->fix;
  journal_.write(Priority::Warning, "audio output: " + Described(*sink) +
                                        ", not the eight speakers of 7.1: the eight channels "
                                        "are mixed into these" +
                                        fix);
  // The shorter form for the status line. Eight channels can still be the wrong ones, so in that
  // case the speakers are named and not the count.
  sinkWarning_ = sink->kind + " " + sink->name + " has " +
                 (sink->channels == 8 ? std::string("other speakers than 7.1")
                                      : std::to_string(sink->channels) + " channels, not 7.1") +
                 fix;
  return true;
}

}  // namespace vardenkol
