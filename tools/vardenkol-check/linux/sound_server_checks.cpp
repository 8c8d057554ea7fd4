/*
 * Reports in two checks whether sound can leave on eight separate speakers: one for the sound
 * server, one for the default output. SoundServerChecks asks FindDefaultOutput once and narrows
 * the answer down step by step: no server answering, output not reached, then the speaker
 * positions. ProfileFix and ProfileCommands come in only when a server's output has the wrong
 * positions; they ask the server about the card to word the advice and the command for it.
 */
#include "sound_server_checks.h"

#include <chrono>

#include "audio/linux/default_sink.h"
#include "audio/linux/pulse_connection.h"
#include "shell_words.h"

namespace vardenkol::check {
namespace {

constexpr std::chrono::seconds kPatience(3);

// The card's 7.1 profile to choose, where the server offers one.
std::string ProfileFix(const DefaultOutput& output) {
  std::string fix = "give the card its 7.1 surround profile (pactl list cards names it)";
  // The general advice is the fallback whenever the card cannot be looked up: no card is known for
  // the output, the server is not ready, or it returns none.
  if (!output.card) return fix;
  PulseConnection server(output.serverAddress, kPatience);
  const auto card = server.ready() ? server.card(*output.card) : std::nullopt;
  if (!card) return fix;
  if (!card->sevenOneProfile) {
    return "the card " + card->name + " (profile " + card->activeProfile +
           ") offers no 7.1 surround profile: connect a 7.1 card";
  }
  return "choose the card's 7.1 profile";
}

// Empty wherever ProfileFix names no profile to choose, so that the fix stands without a command.
// It opens its own connection and asks again, and has to keep to the same conditions as ProfileFix
// for text and command to match.
std::vector<std::string> ProfileCommands(const DefaultOutput& output) {
  if (!output.card) return {};
  PulseConnection server(output.serverAddress, kPatience);
  const auto card = server.ready() ? server.card(*output.card) : std::nullopt;
  if (!card || !card->sevenOneProfile) return {};
  std::string command = "pactl ";
  // pactl is pointed at the server that was examined; without an address the option is left out
  // and pactl finds its server itself.
  if (!output.serverAddress.empty()) command += "--server=" + ShellWord(output.serverAddress) + " ";
  return {command + "set-card-profile " + ShellWord(card->name) + " " +
          ShellWord(*card->sevenOneProfile)};
}

}  // namespace

std::vector<Check> SoundServerChecks() {
  const DefaultOutput output = FindDefaultOutput(kPatience, true);
  const bool server = output.kind == DefaultOutput::Kind::SoundServer;
  const std::string subject = "default output";
  // Both subjects are reported even though the second could not be examined, so the list never
  // leaves the output unmentioned.
  if (server && output.server.empty()) {
    return {Failed("sound server", output.route + ": none answers (" + output.error + ")",
                   "log in to the desktop, or start the session's server",
                   {"systemctl --user start pipewire-pulse.socket"}),
            Failed(subject, "not checked without a sound server",
                   "start the sound server, then run this check again")};
  }
  const std::string notServer =
      "make the sound server ALSA's default: install pipewire-alsa, or libasound2-plugins and "
      "a running PulseAudio";
  // A card itself can be the output too, as long as it has the eight speakers.
  std::vector<Check> checks = {Passed("sound server", server ? output.route + ": " + output.server
                                                             : "not in the way: " + output.route)};
  // The positions mean something only for an output that was reached, so this return has to come
  // before they are read.
  if (!output.reached) {
    checks.push_back(Failed(subject, output.error,
                            server ? "make the card the server's default output: pactl "
                                     "set-default-sink, with a name from pactl list sinks short"
                                   : notServer));
    return checks;
  }
  const std::string found = output.name + ", " + std::to_string(output.positions.size()) +
                            " channels (" + JoinedPositions(output.positions) + ")";
  // The positions decide, not the channel count alone. A stereo output reads "NAME, 2 channels
  // (...)" and fails.
  if (IsSevenOne(output.positions)) {
    checks.push_back(Passed(subject, found + ": one speaker for each channel"));
  } else if (!server) {
    // Without a server there is no card profile to set through pactl, so the advice is to route
    // ALSA to one or use another card.
    checks.push_back(Failed(subject, found + ": not one speaker for each of eight channels",
                            notServer + ", or connect a 7.1 card"));
  } else {
    checks.push_back(Failed(subject, found + ": the server would mix the eight speakers into these",
                            ProfileFix(output), ProfileCommands(output)));
  }
  return checks;
}

}  // namespace vardenkol::check
