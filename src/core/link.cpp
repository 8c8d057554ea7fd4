#include <chrono>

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

void AppendReceived(std::string& buffer, const std::string& received) {
  buffer += received;
  if (buffer.size() > kRxBufferLimit) buffer.erase(0, buffer.size() - kRxBufferLimit);
}

}  // namespace

void Controller::PortStep() {
  platform_.Comport.setCommPort(1);
  platform_.Comport.setSettings("19200,N,8,1");
  platform_.Comport.setInputLen(0);

  bool failed = false;
  try {
    if (platform_.Comport.portOpen()) platform_.Comport.setPortOpen(false);
  } catch (const std::exception&) {
    failed = true;
  }
  try {
    platform_.Comport.setPortOpen(true);
  } catch (const std::exception&) {
    failed = true;
  }
  if (failed) {
    LinkFailed();
  } else {
    ComOpen = true;
  }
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

    // Fast ticks and clicks go on during the wait.
    const auto start = platform_.events.now();
    for (auto waited = std::chrono::steady_clock::duration::zero(); waited < kAnswerWait;
         waited = platform_.events.now() - start) {
      platform_.events.processEvents(
          std::chrono::ceil<std::chrono::milliseconds>(kAnswerWait - waited));
    }

    AppendReceived(RxBuffer, platform_.Comport.input());
    if (RxBuffer.find("Yes") == std::string::npos) {
      platform_.window.setStatus(kNoAnswerText);
      return;
    }
    platform_.window.setStatus(kFoundText);
    platform_.Comport.output("Ok!");
  } catch (const std::exception&) {
    // The port went away: the status text tells it, and the link is not tried again.
    LinkFailed();
    return;
  }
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
  } catch (const std::exception&) {
    // Reported once by the tick's failure box; from then on the link counts as failed.
    LinkFailed();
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

  const auto mask = static_cast<unsigned char>(RxBuffer[start + 1]);
  for (int channel = kChannelCount - 1; channel >= 0; --channel) {
    if ((mask & (1u << channel)) == 0) {
      platform_.window.setSensorColour(channel, kGreen);
    } else if (!IsPlaying(static_cast<std::int16_t>(channel))) {
      platform_.window.setSensorColour(channel, kMagenta);
      PlayChannel(channel);
    }
  }
  RxBuffer.clear();
}

}  // namespace vardenkol
