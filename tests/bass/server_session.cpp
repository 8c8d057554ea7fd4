#include "server_session.h"

#include "bass.h"

namespace bass_test {

void ServerSession::SetUp() {
  if (!GetParam().installed()) GTEST_SKIP() << GetParam().name << " is not installed";
  server = GetParam().start();
  environment.emplace(server->use_in_this_process());
  ASSERT_EQ(BASS_Init(1, 48000, BASS_INIT_SEVEN_ONE, nullptr, nullptr), 1) << BASS_ErrorGetCode();
}

void ServerSession::TearDown() {
  BASS_Free();
  server.reset();
}

}  // namespace bass_test
