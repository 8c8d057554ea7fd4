/*
 * Asks the PulseAudio server for its name and its default output, and judges whether that output
 * has the eight speakers of 7.1. SoundServerChecks makes one Connection and goes on only if it
 * became ready; OutputCheck then reads the output and, where the speakers are wrong, the card
 * behind it to word the fix. The library answers through callbacks, so each question starts an
 * operation and turns the main loop until the callback has filled a local variable.
 */
#include "sound_server_checks.h"

#include <pulse/pulseaudio.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <optional>

namespace vardenkol::check {
namespace {

using Clock = std::chrono::steady_clock;
// Bounds each wait by itself, not the whole check: connecting and every later question get three
// seconds of their own.
constexpr auto kPatience = std::chrono::seconds(3);

// The speakers of 7.1, which the program's eight channels reach one each.
constexpr std::array<pa_channel_position_t, 8> kSevenOne = {
    PA_CHANNEL_POSITION_FRONT_LEFT, PA_CHANNEL_POSITION_FRONT_RIGHT,  PA_CHANNEL_POSITION_REAR_LEFT,
    PA_CHANNEL_POSITION_REAR_RIGHT, PA_CHANNEL_POSITION_FRONT_CENTER, PA_CHANNEL_POSITION_LFE,
    PA_CHANNEL_POSITION_SIDE_LEFT,  PA_CHANNEL_POSITION_SIDE_RIGHT,
};

// The default sink as the server describes it; card stays empty for a sink that belongs to no
// card, such as a virtual one.
struct DefaultOutput {
  std::string name;
  pa_channel_map map{};
  std::optional<std::uint32_t> card;
};

// What the fix needs of a card: its name and active profile for the text, and a 7.1 profile only
// if one can be chosen now.
struct Card {
  std::string name;
  std::string activeProfile;
  std::optional<std::string> sevenOneProfile;
};

// A connection to the server over its own main loop, asked one question at a time.
class Connection {
 public:
  // NOAUTOSPAWN keeps the check from starting a server itself, which would hide that none was
  // running. A refused connect leaves the object usable: ready() is false and error() tells why.
  Connection() : loop_(pa_mainloop_new()) {
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "vardenkol-check");
    if (pa_context_connect(context_, nullptr, PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) return;
    waitUntil([this] { return !PA_CONTEXT_IS_GOOD(state()) || state() == PA_CONTEXT_READY; });
  }
  // The context works through the main loop's API, so it is disconnected and released before the
  // loop is freed.
  ~Connection() {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
    pa_mainloop_free(loop_);
  }
  // The two raw pointers are owned here; a copy would free them a second time.
  Connection(const Connection&) = delete;
  Connection& operator=(const Connection&) = delete;

  bool ready() const { return state() == PA_CONTEXT_READY; }
  std::string error() const { return pa_strerror(pa_context_errno(context_)); }

  // Falls back to "a server" when no answer comes, as the name is only for display and does not
  // decide the check.
  std::string serverName() {
    std::optional<std::string> name;
    run(pa_context_get_server_info(
            context_,
            [](pa_context*, const pa_server_info* info, void* found) {
              *static_cast<std::optional<std::string>*>(found) =
                  std::string(info->server_name) + " " + info->server_version;
            },
            &name),
        [&] { return name.has_value(); });
    return name.value_or("a server");
  }

  std::optional<DefaultOutput> defaultOutput() {
    std::optional<DefaultOutput> output;
    bool done = false;
    struct Reply {
      std::optional<DefaultOutput>* output;
      bool* done;
    } reply{&output, &done};
    run(pa_context_get_sink_info_by_name(
            context_, "@DEFAULT_SINK@",
            [](pa_context*, const pa_sink_info* info, int last, void* into) {
              auto* reply = static_cast<Reply*>(into);
              // The library calls back once per sink and once more with a nonzero last, at the end
              // of the list or on an error. That last call carries no info to read; after an error
              // the output simply stays empty.
              if (last != 0) {
                *reply->done = true;
                return;
              }
              DefaultOutput found{info->name, info->channel_map, std::nullopt};
              if (info->card != PA_INVALID_INDEX) found.card = info->card;
              *reply->output = found;
            },
            &reply),
        [&] { return done; });
    return output;
  }

  std::optional<Card> card(std::uint32_t index) {
    std::optional<Card> card;
    bool done = false;
    struct Reply {
      std::optional<Card>* card;
      bool* done;
    } reply{&card, &done};
    run(pa_context_get_card_info_by_index(
            context_, index,
            [](pa_context*, const pa_card_info* info, int last, void* into) {
              auto* reply = static_cast<Reply*>(into);
              if (last != 0) {
                *reply->done = true;
                return;
              }
              Card found{info->name, info->active_profile2 ? info->active_profile2->name : "",
                         std::nullopt};
              // Takes the first available profile in the server's order. The name is searched, not
              // compared, so "output:analog-surround-71+input:analog-stereo" counts too.
              for (std::uint32_t at = 0; at < info->n_profiles; ++at) {
                const pa_card_profile_info2* profile = info->profiles2[at];
                const std::string name = profile->name;
                if (name.find("surround-71") != std::string::npos &&
                    profile->available != 0) {  // 0: cannot be chosen now
                  found.sevenOneProfile = name;
                  break;
                }
              }
              *reply->card = found;
            },
            &reply),
        [&] { return done; });
    return card;
  }

 private:
  pa_context_state_t state() const { return pa_context_get_state(context_); }

  template <typename Done>
  void waitUntil(Done done) {
    // The steady clock keeps the deadline right when the system time is changed during the wait.
    const auto deadline = Clock::now() + kPatience;
    while (!done() && Clock::now() < deadline) {
      // The timeout is in microseconds: the poll returns after at most 0.1 s without events, so
      // the loop gets to look at the deadline again.
      if (pa_mainloop_prepare(loop_, 100'000) < 0 || pa_mainloop_poll(loop_) < 0 ||
          pa_mainloop_dispatch(loop_) < 0) {
        return;
      }
    }
  }

  template <typename Done>
  void run(pa_operation* operation, Done done) {
    // The library returns a null operation when it could not send the question; the caller's
    // result then stays empty.
    if (operation == nullptr) return;
    // A lost connection ends the wait early, since its answer will not come any more.
    waitUntil([&] { return done() || !ready(); });
    pa_operation_unref(operation);
  }

  pa_mainloop* loop_;
  pa_context* context_;
};

std::string Positions(const pa_channel_map& map) {
  std::string text;
  for (unsigned at = 0; at < map.channels; ++at) {
    if (at > 0) text += ",";
    text += pa_channel_position_to_string(map.map[at]);
  }
  return text;
}

// Order does not matter. With exactly eight channels and each of the eight speakers counted once,
// no place is left for a double or foreign position; a stereo map fails at the size.
bool EachSpeakerOnce(const pa_channel_map& map) {
  if (map.channels != kSevenOne.size()) return false;
  return std::all_of(kSevenOne.begin(), kSevenOne.end(), [&](pa_channel_position_t speaker) {
    return std::count(map.map, map.map + map.channels, speaker) == 1;
  });
}

Check OutputCheck(Connection& server) {
  const std::string subject = "default output";
  const auto output = server.defaultOutput();
  if (!output) {
    return Failed(subject, "the sound server names no default output",
                  "connect the card, then choose it: pactl set-default-sink SINK");
  }
  const std::string found = output->name + ", " + std::to_string(output->map.channels) +
                            " channels (" + Positions(output->map) + ")";
  if (EachSpeakerOnce(output->map))
    return Passed(subject, found + ": one speaker for each channel");

  // A general fix for when the card is unknown or does not answer. It is replaced below by one
  // that names the card's own profile, or that says the card has none.
  std::string fix =
      "give the card its 7.1 surround profile: pactl list cards, then pactl set-card-profile "
      "CARD output:analog-surround-71";
  if (output->card) {
    if (const auto card = server.card(*output->card)) {
      fix = card->sevenOneProfile ? "choose the card's 7.1 profile: pactl set-card-profile " +
                                        card->name + " " + *card->sevenOneProfile
                                  : "the card " + card->name + " (profile " + card->activeProfile +
                                        ") offers no 7.1 surround profile: connect a 7.1 card";
    }
  }
  return Failed(subject, found + ": the server would mix the eight speakers into these", fix);
}

}  // namespace

std::vector<Check> SoundServerChecks() {
  Connection server;
  // The second entry keeps the default output in the report, though it could not be looked at.
  if (!server.ready()) {
    return {Failed("sound server", "none answers (" + server.error() + ")",
                   "log in to the desktop, or start the session's server: systemctl --user "
                   "start pipewire-pulse.socket (or pulseaudio.socket)"),
            Failed("default output", "not checked without a sound server",
                   "start the sound server, then run this check again")};
  }
  return {Passed("sound server", server.serverName()), OutputCheck(server)};
}

}  // namespace vardenkol::check
