#include "server_session.h"

#include <cstring>

#include "bass.h"
#include "bass/linux/alsa_output.h"
#include "bass_report.h"

namespace bass_test {

std::vector<ServerOutput> server_outputs() {
  return {{test_pulse::pulseaudio, "PulseAudio"},
          {test_pulse::pulseaudio, "ALSA", true},
          {test_pulse::pipewire, "PipeWire"},
          {test_pulse::pipewire, "ALSA", true}};
}

void PrintTo(const ServerOutput& case_, std::ostream* out) {
  *out << case_.server.name << " through " << case_.output;
}

std::string name_of(const testing::TestParamInfo<ServerOutput>& info) {
  return std::string(info.param.server.name) + "_" + info.param.output;
}

void ServerSession::SetUp() {
  if (!GetParam().server.installed()) {
    GTEST_SKIP() << GetParam().server.name << " is not installed";
  }
  server = GetParam().server.start();
  environment.emplace(server->use_in_this_process());
  if (GetParam().alsa_forced) opener.emplace(bass::open_alsa_output);
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
  BASS_OUTPUT_REPORT report{};
  ASSERT_EQ(BASS_OutputReport(&report), 1);
  ASSERT_STREQ(report.output, GetParam().output) << "the library chose another output";
}

void ServerSession::TearDown() {
  BASS_Free();
  opener.reset();
  server.reset();
}

}  // namespace bass_test
