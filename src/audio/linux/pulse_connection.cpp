/*
 * Turns libpulse's callbacks into plain calls that return an answer or nothing. The constructor
 * connects and waits for the outcome; after that each question starts an operation, whose callback
 * fills a Reply while run() turns the main loop. There is no thread of its own, so the connection
 * moves on only inside waitUntil. A caller checks ready() first and asks error() when it is false.
 */
#include "audio/linux/pulse_connection.h"

#include <cerrno>
#include <cstring>

namespace vardenkol {
namespace {

using Clock = std::chrono::steady_clock;

// A query's answer and whether its list has ended.
template <typename Answer>
struct Reply {
  std::optional<Answer> answer;
  bool done = false;
};

}  // namespace

PulseConnection::PulseConnection(const std::string& server, std::chrono::milliseconds patience)
    : patience_(patience), loop_(pa_mainloop_new()) {
  if (loop_ != nullptr) {
    context_ = pa_context_new(pa_mainloop_get_api(loop_), "vardenkol-audio-control");
  }
  // Covers a failed loop as well, since context_ then stays null.
  if (context_ == nullptr) {
    unmade_ = std::strerror(errno);
    return;
  }
  // A null server lets libpulse choose by its own settings, and NOAUTOSPAWN keeps it from starting
  // a server just to be asked.
  if (pa_context_connect(context_, server.empty() ? nullptr : server.c_str(),
                         PA_CONTEXT_NOAUTOSPAWN, nullptr) < 0) {
    return;
  }
  // Ends when the connection is ready, has failed or has run out of time. In the last case the
  // state is still a good one, by which error() knows a timeout.
  waitUntil([this] { return !PA_CONTEXT_IS_GOOD(state()) || state() == PA_CONTEXT_READY; });
}

PulseConnection::~PulseConnection() {
  // The context works through the loop's API, so it has to go before the loop.
  if (context_ != nullptr) {
    pa_context_disconnect(context_);
    pa_context_unref(context_);
  }
  if (loop_ != nullptr) pa_mainloop_free(loop_);
}

bool PulseConnection::ready() const {
  return state() == PA_CONTEXT_READY;
}

std::string PulseConnection::error() const {
  if (context_ == nullptr) return "no connection could be made: " + unmade_;
  if (state() != PA_CONTEXT_READY && PA_CONTEXT_IS_GOOD(state())) return "no answer in time";
  return pa_strerror(pa_context_errno(context_));
}

std::optional<std::string> PulseConnection::serverName() {
  if (!ready()) return std::nullopt;
  Reply<std::string> reply;
  run(pa_context_get_server_info(
          context_,
          [](pa_context*, const pa_server_info* info, void* into) {
            auto* reply = static_cast<Reply<std::string>*>(into);
            reply->answer = std::string(info->server_name) + " " + info->server_version;
            reply->done = true;
          },
          &reply),
      [&] { return reply.done; });
  return reply.answer;
}

std::optional<ServerSink> PulseConnection::sink(const std::string& name) {
  if (!ready()) return std::nullopt;
  Reply<ServerSink> reply;
  run(pa_context_get_sink_info_by_name(
          context_, name.empty() ? "@DEFAULT_SINK@" : name.c_str(),
          [](pa_context*, const pa_sink_info* info, int last, void* into) {
            auto* reply = static_cast<Reply<ServerSink>*>(into);
            // libpulse calls this once for the entry with `last` 0, then again with a nonzero
            // value at the end of the list or on an error. That call brings no entry, so `info`
            // must not be read in it.
            if (last != 0) {
              reply->done = true;
              return;
            }
            ServerSink found{info->name, {}, std::nullopt};
            for (unsigned at = 0; at < info->channel_map.channels; ++at) {
              found.positions.emplace_back(
                  pa_channel_position_to_string(info->channel_map.map[at]));
            }
            // A sink that belongs to no card keeps `card` empty.
            if (info->card != PA_INVALID_INDEX) found.card = info->card;
            reply->answer = found;
          },
          &reply),
      [&] { return reply.done; });
  return reply.answer;
}

std::optional<ServerCard> PulseConnection::card(std::uint32_t index) {
  if (!ready()) return std::nullopt;
  Reply<ServerCard> reply;
  run(pa_context_get_card_info_by_index(
          context_, index,
          [](pa_context*, const pa_card_info* info, int last, void* into) {
            auto* reply = static_cast<Reply<ServerCard>*>(into);
            if (last != 0) {
              reply->done = true;
              return;
            }
            ServerCard found{info->name, info->active_profile2 ? info->active_profile2->name : "",
                             std::nullopt};
            for (std::uint32_t at = 0; at < info->n_profiles; ++at) {
              const pa_card_profile_info2* profile = info->profiles2[at];
              const std::string name = profile->name;
              // Part of the name is enough, so a profile that joins 7.1 output with an input
              // matches too. The first match in the server's order wins.
              if (name.find("surround-71") != std::string::npos &&
                  profile->available != 0) {  // 0: cannot be chosen now
                found.sevenOneProfile = name;
                break;
              }
            }
            reply->answer = found;
          },
          &reply),
      [&] { return reply.done; });
  return reply.answer;
}

pa_context_state_t PulseConnection::state() const {
  // Lets ready() and error() work without a context.
  return context_ == nullptr ? PA_CONTEXT_FAILED : pa_context_get_state(context_);
}

template <typename Done>
void PulseConnection::waitUntil(Done done) {
  const auto deadline = Clock::now() + patience_;
  while (!done() && Clock::now() < deadline) {
    // The timeout is in microseconds, so a silent server still lets the deadline be checked every
    // 0.1 s. A patience of 250 ms may thus last about 300.
    if (pa_mainloop_prepare(loop_, 100'000) < 0 || pa_mainloop_poll(loop_) < 0 ||
        pa_mainloop_dispatch(loop_) < 0) {
      return;
    }
  }
}

template <typename Done>
void PulseConnection::run(pa_operation* operation, Done done) {
  // Null when the question could not be sent; the caller's answer then stays empty.
  if (operation == nullptr) return;
  // A lost connection ends the wait early, as no answer can come any more.
  waitUntil([&] { return done() || !ready(); });
  pa_operation_unref(operation);
}

}  // namespace vardenkol
