// Stop signals sent to this process, heard on the event loop.

#include "service/linux/stop_signals.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <QTest>
#include <stdexcept>

namespace vardenkol {
namespace {

// The object must exist before kill(), as either signal would by default end the test program. It
// goes at the end of each pass, which lets the next pass make its own. The sender is this process,
// hence its own pid in the text.
TEST(StopSignals, EachObjectInTurnHearsTheSignalAndItsSender) {
  for (const int signal : {SIGTERM, SIGHUP}) {
    std::vector<std::string> reasons;
    const StopSignals stops([&](const std::string& reason) { reasons.push_back(reason); });
    ::kill(getpid(), signal);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !reasons.empty(); }));
    EXPECT_EQ(reasons, std::vector<std::string>{std::string("SIG") + sigabbrev_np(signal) +
                                                " received from process " +
                                                std::to_string(getpid()) + " (service_tests)"});
  }
}

TEST(StopSignals, ASecondObjectBesideTheFirstIsRefused) {
  const StopSignals first([](const std::string&) {});
  // `first` is named so that it still lives here.
  EXPECT_THROW(StopSignals([](const std::string&) {}), std::logic_error);
}

}  // namespace
}  // namespace vardenkol
