#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>

#include "environment.h"
#include "sound_servers.h"
#include "temporary_directory.h"

namespace bass_test {

// A test with the library initialised on ALSA's default device, 8 channels at 48 kHz, which
// reaches the private sound server of the case; skipped where that server is not installed.
class ServerSession : public testing::TestWithParam<test_pulse::SoundServerKind> {
 protected:
  void SetUp() override;
  void TearDown() override;

  std::unique_ptr<test_pulse::SoundServer> server;
  std::optional<test_support::EnvironmentInPlace> environment;
  test_support::TemporaryDirectory dir;
};

}  // namespace bass_test
