#pragma once

#include <functional>
#include <memory>
#include <string>

#include "pulse_server.h"
#include "wine_session.h"

namespace test_windows {

// What the cases of a wine suite share: a private PulseAudio server and one Windows program
// under wine (one prefix, which takes long to make), made once for the suite; or why not.
class SuiteSession {
 public:
  using Start = std::function<std::unique_ptr<WineSession>(test_pulse::PulseServer&)>;

  // From SetUpTestSuite: the server, then the program that `start` starts at it.
  void begin(const Start& start);
  // From TearDownTestSuite: the program, then the server.
  void end();
  // From SetUp: skips the case where pulseaudio or wine cannot run here, fails it where the
  // program did not start.
  void require() const;

  bool started() const { return session_ != nullptr; }
  test_pulse::PulseServer& server() { return *server_; }
  WineSession& session() { return *session_; }

 private:
  std::unique_ptr<test_pulse::PulseServer> server_;
  std::unique_ptr<WineSession> session_;
  std::string skipped_;
  std::string failed_;
};

}  // namespace test_windows
