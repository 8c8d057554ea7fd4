#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <ostream>
#include <vector>

#include "environment.h"
#include "installed_output.h"
#include "sound_servers.h"
#include "temporary_directory.h"

namespace bass_test {

// A private sound server and the output of the library's that plays on it: the one it
// chooses itself (a stream of the server's own), or ALSA's default device through the server's
// plugin, as a machine whose sound server the library does not speak to would have.
struct ServerOutput {
  test_pulse::SoundServerKind server;
  const char* output;  // as BASS_OutputReport names it
  bool alsa_forced = false;
};

// Each way the library reaches a sound server.
std::vector<ServerOutput> server_outputs();

void PrintTo(const ServerOutput& case_, std::ostream* out);
std::string name_of(const testing::TestParamInfo<ServerOutput>& info);

// A test with the library initialised, 8 channels at 48 kHz, on the output of the case,
// reaching the private sound server of the case; skipped where that server is not installed.
class ServerSession : public testing::TestWithParam<ServerOutput> {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<test_pulse::SoundServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  std::optional<OpenerInPlace> opener;
  test_support::TemporaryDirectory dir;
};

// Plays a tone of its own pitch on each speaker at once and expects the server's 7.1 sink to
// carry each on that speaker's channel alone.
void expect_each_speaker_alone(const test_pulse::SoundServer& server,
                               const test_support::TemporaryDirectory& dir);

}  // namespace bass_test
