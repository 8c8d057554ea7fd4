/*
 * Starts a suite's shared server and session once, keeping the reason for a failure so that each
 * case skips or fails.
 */
#include "suite_session.h"

#include <gtest/gtest.h>

namespace test_windows {

void SuiteSession::begin(const Start& start) {
  if (!test_pulse::PulseServer::installed()) {
    skipped_ = "pulseaudio or parec is not installed";
    return;
  }
  server_ = std::make_unique<test_pulse::PulseServer>();
  try {
    session_ = start(*server_);
  } catch (const WineCannotRun& cannot) {
    skipped_ = std::string("wine cannot run here: ") + cannot.what();
  } catch (const std::exception& error) {
    failed_ = error.what();
  }
}

void SuiteSession::end() {
  // The session was started with a reference to this server, so it goes first.
  session_.reset();
  server_.reset();
}

void SuiteSession::require() const {
  // A failed start also leaves session_ null: tested second, it would show as a skip.
  if (!failed_.empty()) FAIL() << failed_;
  if (session_ == nullptr) GTEST_SKIP() << skipped_;
}

}  // namespace test_windows
