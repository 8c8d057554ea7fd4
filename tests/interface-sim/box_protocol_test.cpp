#include "box_protocol.h"

#include <gtest/gtest.h>

namespace interface_sim {
namespace {

using std::chrono::milliseconds;

const Clock::time_point t0{};

std::string Frame(std::uint8_t mask) {
  return std::string("X") + static_cast<char>(mask);
}

TEST(BoxProtocol, AnswersEachQuestionAfterTheDelay) {
  BoxProtocol box(milliseconds(2500));
  box.receive("Ok?", t0);
  box.receive("Ok?", t0 + milliseconds(3000));
  EXPECT_EQ(box.nextSend(), t0 + milliseconds(2500));
  EXPECT_EQ(box.send(t0 + milliseconds(2499)), "");
  EXPECT_EQ(box.send(t0 + milliseconds(2500)), "Yes");
  EXPECT_EQ(box.send(t0 + milliseconds(5400)), "");
  EXPECT_EQ(box.send(t0 + milliseconds(5500)), "Yes");
  EXPECT_FALSE(box.nextSend());
}

TEST(BoxProtocol, NeverAnswersWithoutADelay) {
  BoxProtocol box(std::nullopt);
  box.receive("Ok?", t0);
  EXPECT_FALSE(box.nextSend());
  EXPECT_EQ(box.send(t0 + std::chrono::hours(1)), "");
}

TEST(BoxProtocol, HearsTextsSplitOverReadsAndAmongOtherBytes) {
  BoxProtocol box(milliseconds(0));
  box.receive("zzO", t0);
  box.receive("k", t0);
  box.receive("?O", t0);
  box.receive("k!", t0);
  EXPECT_TRUE(box.connected());
  EXPECT_EQ(box.send(t0), "Yes" + Frame(0));
}

TEST(BoxProtocol, IgnoresTextsInAnotherCase) {
  BoxProtocol box(milliseconds(0));
  box.receive("ok?OK!", t0);
  EXPECT_EQ(box.send(t0), "");
  EXPECT_FALSE(box.connected());
}

TEST(BoxProtocol, SendsTheCurrentMaskEveryFramePeriodOnceConnected) {
  BoxProtocol box(milliseconds(0));
  box.setMask(0x05);
  EXPECT_EQ(box.send(t0), "");
  box.receive("Ok!", t0);
  EXPECT_EQ(box.send(t0), Frame(0x05));
  EXPECT_EQ(box.send(t0 + milliseconds(49)), "");
  box.setMask(0x58);
  EXPECT_EQ(box.nextSend(), t0 + milliseconds(50));
  EXPECT_EQ(box.send(t0 + milliseconds(50)), Frame(0x58));
  // Late by several periods: one frame, then the period again from there.
  EXPECT_EQ(box.send(t0 + milliseconds(400)), Frame(0x58));
  EXPECT_EQ(box.send(t0 + milliseconds(420)), "");
  EXPECT_EQ(box.send(t0 + milliseconds(450)), Frame(0x58));
}

TEST(BoxProtocol, ANewQuestionStopsTheFramesUntilTheNextConfirmation) {
  BoxProtocol box(milliseconds(100));
  box.receive("Ok!", t0);
  EXPECT_EQ(box.send(t0), Frame(0));
  box.receive("Ok?", t0 + milliseconds(10));
  EXPECT_FALSE(box.connected());
  EXPECT_EQ(box.send(t0 + milliseconds(110)), "Yes");
  EXPECT_EQ(box.send(t0 + milliseconds(500)), "");
  box.receive("Ok!", t0 + milliseconds(600));
  EXPECT_EQ(box.send(t0 + milliseconds(600)), Frame(0));
}

}  // namespace
}  // namespace interface_sim
