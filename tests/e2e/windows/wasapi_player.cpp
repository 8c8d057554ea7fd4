// The Windows bass.dll on its default output, driven a line at a time from standard input by
// a test or a benchmark on the Linux side, which records what reaches the sink. One process
// (one wine prefix) serves a whole run. Each command answers with one line:
//
//   init <flags>           init <1|0> <error code>
//   play <path> <flags>    play <handle> <error code>     created and started at once
//   stream <path> <flags>  stream <handle> <error code>   created only
//   start <handle>         start <1|0> <error code>
//   active <handle>        active <BASS_ChannelIsActive>
//   report                 report <device open> <real time> <output> <channel map>
//   free                   free <1|0> <milliseconds it took>
//   quit                   quit, and the player ends
//
// Under wine, standard input does not end when the other side closes it: wine holds it open
// for writing too.
// A path is a Windows path (wine shows the Linux root as Z:).

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

#include "bass.h"
#include "bass_report.h"

namespace {

void answer(const std::string& line) {
  std::cout << line << std::endl;
}

std::string result(const char* command, long long value) {
  return std::string(command) + " " + std::to_string(value) + " " +
         std::to_string(BASS_ErrorGetCode());
}

void serve(const std::string& line) {
  std::istringstream words(line);
  std::string command;
  words >> command;
  if (command == "init") {
    std::uint32_t flags = 0;
    words >> flags;
    answer(result("init", BASS_Init(1, 48000, flags, nullptr, nullptr)));
  } else if (command == "play" || command == "stream") {
    std::string path;
    std::uint32_t flags = 0;
    words >> path >> flags;
    const std::uint32_t handle = BASS_StreamCreateFile(0, path.c_str(), 0, 0, flags);
    if (handle != 0 && command == "play") BASS_ChannelPlay(handle, 0);
    answer(result(command.c_str(), handle));
  } else if (command == "start") {
    std::uint32_t handle = 0;
    words >> handle;
    answer(result("start", BASS_ChannelPlay(handle, 0)));
  } else if (command == "active") {
    std::uint32_t handle = 0;
    words >> handle;
    answer("active " + std::to_string(BASS_ChannelIsActive(handle)));
  } else if (command == "report") {
    BASS_OUTPUT_REPORT report{};
    if (BASS_OutputReport(&report) == 0) {
      answer(result("report", 0));
    } else {
      answer("report " + std::to_string(report.device_open) + " " +
             std::to_string(report.real_time) + " " + report.output + " " + report.channel_map +
             " " + std::to_string(report.devices_lost));
    }
  } else if (command == "place") {
    // Where the output plays: whether it follows the endpoints, whether the one it plays on
    // has the 7.1 speakers and whether it is the default one.
    BASS_OUTPUT_REPORT report{};
    if (BASS_OutputReport(&report) == 0) {
      answer(result("place", 0));
    } else {
      answer("place " + std::to_string(report.follows_sinks) + " " +
             std::to_string(report.sink_seven_one) + " " + std::to_string(report.sink_default));
    }
  } else if (command == "free") {
    const auto from = std::chrono::steady_clock::now();
    const int freed = BASS_Free();
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - from);
    answer("free " + std::to_string(freed) + " " + std::to_string(took.count()));
  } else {
    answer("unknown " + command);
  }
}

}  // namespace

int main() {
  answer("ready");
  for (std::string line; std::getline(std::cin, line);) {
    if (line.rfind("quit", 0) == 0) break;
    if (!line.empty()) serve(line);
  }
  answer("quit");
  return 0;
}
