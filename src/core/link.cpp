/*
 * Brings up the serial link to the interface and turns its bytes into channel starts. PortStep
 * opens COM1 and sets ComOpen; HandshakeAttempt then sends "Ok?" until "Yes" arrives and sets
 * ExtHW, without which FrameStep does nothing. Both readers append to the shared RxBuffer, so
 * bytes left by one call are seen by the next. A port failure while asking or reading goes through
 * LineLost to LinkFailed, which clears both flags and so makes both steps return at once.
 */
#include <chrono>
#include <optional>

#include "core/controller.h"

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

// Keeps the newest bytes: with 32760 held and 10 received, the size is 32770 and the 3 oldest go.
void AppendReceived(std::string& buffer, const std::string& received) {
  buffer += received;
  if (buffer.size() > kRxBufferLimit) buffer.erase(0, buffer.size() - kRxBufferLimit);
}

}  // namespace

void Controller::PortStep() {
  platform_.Comport.setCommPort(1);
  platform_.Comport.setSettings("19200,N,8,1");
  platform_.Comport.setInputLen(0);

  // Closing and opening are tried separately, so a failed close doesn't prevent the open. Either
  // failure counts, and when both fail the opening's text replaces the closing's.
  std::optional<std::string> failure;
  try {
    if (platform_.Comport.portOpen()) platform_.Comport.setPortOpen(false);
  } catch (const std::exception& closing) {
    failure = closing.what();
  }
  try {
    platform_.Comport.setPortOpen(true);
  } catch (const std::exception& opening) {
    failure = opening.what();
  }
  if (failure) {
    const std::string reason = platform_.Comport.refusalReason();
    Report(Priority::Error,
           "COM1 refused: " + *failure + (reason.empty() ? "" : " (" + reason + ")"));
    status_.setLink("no port (" + (reason.empty() ? *failure : reason) + ")");
    LinkFailed();
  } else {
    Report(Priority::Info, "COM1 open");
    status_.setLink("port open, interface not asked yet");
    ComOpen = true;
  }
  PublishStatus();
}

void Controller::LineLost(const std::string& reason) {
  Report(Priority::Error, "line lost: " + reason);
  const auto now = std::chrono::system_clock::now();
  status_.setLink("line lost at " + TimeOfDay(now));
  status_.failed(reason, now);
  PublishStatus();
  LinkFailed();
}

void Controller::LinkFailed() {
  platform_.window.setStatus(kPortFailedText);
  for (int channel = 0; channel < kChannelCount; ++channel) {
    platform_.window.setSensorColour(channel, kRed);
  }
  ComOpen = false;
  ExtHW = false;
}

void Controller::PortShutdown() {
  platform_.Comport.setPortOpen(false);
}

void Controller::HandshakeAttempt() {
  if (!ComOpen || ExtHW) return;
  try {
    platform_.Comport.output("Ok?");
    platform_.window.setStatus(kCheckingText);
    if (++handshakeAttempts_ == 1) {
      Report(Priority::Info, "asking the interface (Ok?), every 3 seconds until it answers");
      status_.setLink("asking the interface");
      PublishStatus();
    }

    // Fast ticks and clicks go on during the wait.
    const auto start = platform_.events.now();
    // The wait lasts the full two seconds even when the answer comes early, since input is read
    // only afterwards. Rounding up makes a remainder of 0.4 ms a wait of 1 ms; rounded down it
    // would be zero, and the loop would spin.
    for (auto waited = std::chrono::steady_clock::duration::zero(); waited < kAnswerWait;
         waited = platform_.events.now() - start) {
      platform_.events.processEvents(
          std::chrono::ceil<std::chrono::milliseconds>(kAnswerWait - waited));
    }

    AppendReceived(RxBuffer, platform_.Comport.input());
    // The buffer is kept between attempts, so "Ye" now and "s" at the next one still make "Yes".
    if (RxBuffer.find("Yes") == std::string::npos) {
      platform_.window.setStatus(kNoAnswerText);
      if (!noAnswerReported_) {
        noAnswerReported_ = true;
        Report(Priority::Warning, "no answer from the interface at attempt " +
                                      std::to_string(handshakeAttempts_) + "; still asking");
        status_.setLink("no answer from the interface since attempt " +
                        std::to_string(handshakeAttempts_));
        PublishStatus();
      }
      return;
    }
    platform_.window.setStatus(kFoundText);
    platform_.Comport.output("Ok!");
  } catch (const std::exception& failure) {
    // The port went away: the status text tells it, and the link is not tried again.
    LineLost(failure.what());
    return;
  }
  Report(Priority::Info, "interface found at attempt " + std::to_string(handshakeAttempts_));
  status_.setLink("interface found");
  PublishStatus();
  for (int channel = 0; channel < kChannelCount; ++channel) {
    platform_.window.setSensorColour(channel, kGreen);
  }
  ComOpen = true;
  ExtHW = true;
}

// Decodes the first frame received ("X" and a mask byte, bit i for channel i).
void Controller::FrameStep() {
  if (!ExtHW) return;
  std::string received;
  try {
    received = platform_.Comport.input();
  } catch (const std::exception& failure) {
    // Reported once by the tick's failure box; from then on the link counts as failed.
    LineLost(failure.what());
    throw;
  }
  AppendReceived(RxBuffer, received);
  if (RxBuffer.size() < 2) return;
  const auto start = RxBuffer.find('X');
  if (start == std::string::npos) return;
  if (start == RxBuffer.size() - 1) {
    RxBuffer = "X";
    return;
  }

  // The cast keeps the byte within 0 to 255 where char is signed.
  const auto mask = static_cast<unsigned char>(RxBuffer[start + 1]);
  SensorFrame(mask);
  // Mask 5 has bits 0 and 2 set: those two channels are started if idle, and the others turn
  // green. A set bit on a playing channel changes nothing here, so a sensor that stays active
  // doesn't restart its sound.
  for (int channel = kChannelCount - 1; channel >= 0; --channel) {
    if ((mask & (1u << channel)) == 0) {
      platform_.window.setSensorColour(channel, kGreen);
    } else if (!IsPlaying(static_cast<std::int16_t>(channel))) {
      platform_.window.setSensorColour(channel, kMagenta);
      PlayChannel(channel, PlayCause::Sensor);
    }
  }
  // An exception from PlayChannel skips this, so the next call decodes the same frame again.
  RxBuffer.clear();
}

// Feeds the status only: FrameStep acts on the mask whether or not this returns early.
void Controller::SensorFrame(std::uint8_t mask) {
  if (!sensorChatter_.frame(mask, platform_.events.now())) return;
  status_.sensorEvent(DescribeSensors(mask), std::chrono::system_clock::now());
  PublishStatus();
}

}  // namespace vardenkol
