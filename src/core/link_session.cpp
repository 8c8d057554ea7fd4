/*
 * Opens COM1, asks the interface until it answers, then cuts sensor masks out of the bytes it
 * sends. ComOpen_ and ExtHW_ gate the stages: HandshakeAttempt asks only while the port is open
 * and the interface has not answered, FrameStep reads only once it has. Both collect their bytes
 * in RxBuffer_. A refusal or a lost line drops both flags and sets lookForPort_, so that the next
 * HandshakeAttempt starts again with the port.
 */
#include "core/link_session.h"

#include <chrono>
#include <utility>

#include "core/local_time.h"

namespace vardenkol {
namespace {

constexpr auto kAnswerWait = std::chrono::seconds(2);
// Without an "X" the buffer would grow for as long as the interface talks.
constexpr std::size_t kRxBufferLimit = 32767;

constexpr const char* kPortFailedText = "Geen COMpoort gevonden of al in gebruik. (COM1)";
constexpr const char* kCheckingText = "Verbinding met de externe interface controleren... (COM1)";
constexpr const char* kFoundText = "Externe interface gevonden! Programma klaar voor gebruik.";
constexpr const char* kNoAnswerText =
    "Geen externe interface gevonden... Controleer kabel en voeding! (COM1)";

}  // namespace

void LinkSession::PortStep() {
  Comport_.setCommPort(1);
  Comport_.setSettings("19200,N,8,1");
  Comport_.setInputLen(0);

  // The opening is tried even after a failed close, and its own failure replaces the closing one
  // as the reason told.
  std::optional<std::string> failure;
  try {
    if (Comport_.portOpen()) Comport_.setPortOpen(false);
  } catch (const std::exception& closing) {
    failure = closing.what();
  }
  try {
    Comport_.setPortOpen(true);
  } catch (const std::exception& opening) {
    failure = opening.what();
  }
  if (failure) {
    Refused(*failure);
    LinkFailed();
    lookForPort_ = true;
  } else {
    reporter_.write(Priority::Info, "COM1 open");
    reporter_.status().setLink("port open, interface not asked yet");
    ComOpen_ = true;
  }
  reporter_.publishStatus();
}

bool LinkSession::PortShutdown() {
  // Taken before the close; the port is told to close even when this is false.
  const bool wasOpen = ComOpen_;
  Comport_.setPortOpen(false);
  return wasOpen;
}

void LinkSession::LinkFailed() {
  window_.setStatus(kPortFailedText);
  indicators_.noInterface();
  ComOpen_ = false;
  ExtHW_ = false;
}

void LinkSession::Refused(const std::string& failure) {
  const std::string reason = Comport_.refusalReason();
  const std::string told = failure + (reason.empty() ? "" : " (" + reason + ")");
  // Once for each reason, not at every look.
  if (told == refusalTold_) return;
  // Cleared when a line is lost or a look finds the port, so that the same refusal is told anew in
  // a later outage.
  refusalTold_ = told;
  reporter_.write(Priority::Error, "COM1 refused: " + told + "; looking for it every 3 seconds");
  reporter_.status().setLink("no port (" + (reason.empty() ? failure : reason) + ")");
  reporter_.publishStatus();
}

void LinkSession::LineLost(const std::string& reason) {
  reporter_.write(Priority::Error, "line lost: " + reason + "; looking for COM1 every 3 seconds");
  const auto now = reporter_.timeOfDay();
  reporter_.status().setLink("line lost at " + TimeOfDay(now));
  reporter_.status().failed(reason, now);
  reporter_.publishStatus();
  LinkFailed();
  lookForPort_ = true;
  lineLost_ = true;
  refusalTold_.clear();
}

void LinkSession::LookForThePort() {
  try {
    Comport_.setPortOpen(true);
  } catch (const std::exception& failure) {
    Refused(failure.what());
    return;  // looked for again at the next slow tick
  }
  lookForPort_ = false;
  ComOpen_ = true;
  // What the lost line left means nothing on the new one, an old "Yes" least of all.
  RxBuffer_.clear();
  // From zero, so that the first question on the reopened port is journalled again, as attempt 1.
  handshakeAttempts_ = 0;
  noAnswerReported_ = false;
  refusalTold_.clear();
  if (std::exchange(lineLost_, false)) {
    reporter_.write(Priority::Info, "line back: COM1 open again");
    reporter_.status().setLink("port open again, interface not asked yet");
  } else {
    reporter_.write(Priority::Info, "COM1 open, after it was refused at start-up");
    reporter_.status().setLink("port open, interface not asked yet");
  }
  reporter_.publishStatus();
}

void LinkSession::Receive(const std::string& received) {
  RxBuffer_ += received;
  // Drops the oldest bytes: 32760 held and 10 received make 32770, so the first 3 go.
  if (RxBuffer_.size() > kRxBufferLimit) RxBuffer_.erase(0, RxBuffer_.size() - kRxBufferLimit);
}

void LinkSession::HandshakeAttempt() {
  if (lookForPort_) LookForThePort();
  if (!ComOpen_ || ExtHW_) return;
  try {
    Comport_.output("Ok?");
    window_.setStatus(kCheckingText);
    if (++handshakeAttempts_ == 1) {
      reporter_.write(Priority::Info,
                      "asking the interface (Ok?), every 3 seconds until it answers");
      reporter_.status().setLink("asking the interface");
      reporter_.publishStatus();
    }

    // Fast ticks and clicks go on during the wait.
    const auto start = events_.now();
    // processEvents may return at the first event, so the loop asks again for what is left: 1500
    // ms after an event at 500 ms. Rounding up keeps a rest below a millisecond from becoming a
    // wait of zero, which would spin.
    for (auto waited = std::chrono::steady_clock::duration::zero(); waited < kAnswerWait;
         waited = events_.now() - start) {
      events_.processEvents(std::chrono::ceil<std::chrono::milliseconds>(kAnswerWait - waited));
    }

    // FrameStep reads nothing while ExtHW_ is false, so the fast ticks that run during the wait
    // cannot take the answer. The buffer keeps earlier bytes, so a "Yes" split over two attempts
    // is still found.
    Receive(Comport_.input());
    if (RxBuffer_.find("Yes") == std::string::npos) {
      window_.setStatus(kNoAnswerText);
      if (!noAnswerReported_) {
        noAnswerReported_ = true;
        reporter_.write(Priority::Warning, "no answer from the interface at attempt " +
                                               std::to_string(handshakeAttempts_) +
                                               "; still asking");
        reporter_.status().setLink("no answer from the interface since attempt " +
                                   std::to_string(handshakeAttempts_));
        reporter_.publishStatus();
      }
      return;
    }
    window_.setStatus(kFoundText);
    Comport_.output("Ok!");
  } catch (const std::exception& failure) {
    // The port went away: the status text and the squares tell it, and no box.
    LineLost(failure.what());
    return;
  }
  reporter_.write(Priority::Info,
                  "interface found at attempt " + std::to_string(handshakeAttempts_));
  reporter_.status().setLink("interface found");
  reporter_.publishStatus();
  indicators_.interfaceFound();
  ComOpen_ = true;
  ExtHW_ = true;
}

void LinkSession::FrameStep(const std::function<void(std::uint8_t)>& sensors) {
  if (!ExtHW_) return;
  std::string received;
  try {
    received = Comport_.input();
  } catch (const std::exception& failure) {
    // Told once by the tick's failure box; from then on the link counts as failed.
    LineLost(failure.what());
    throw;
  }
  Receive(received);
  if (RxBuffer_.size() < 2) return;
  const auto start = RxBuffer_.find('X');
  if (start == std::string::npos) return;
  // The mask byte has not come yet: the X alone is kept, and the byte is joined to it at a later
  // tick.
  if (start == RxBuffer_.size() - 1) {
    RxBuffer_ = "X";
    return;
  }
  // A failure while the mask is used leaves the frame in the buffer.
  sensors(static_cast<std::uint8_t>(RxBuffer_[start + 1]));
  // The whole buffer goes, not the frame alone: from "aXbXc" the mask is b, and the second frame
  // is dropped.
  RxBuffer_.clear();
}

}  // namespace vardenkol
