/*
 * Drives BoxProtocol with invented times, so hours pass without waiting: a test feeds in received
 * bytes and sensor masks, then asks what is sent at chosen instants. "Ok?" earns a delayed "Yes",
 * and "Ok!" opens the connection on which masks travel as frames. Within a test the times only
 * move forward, as each send changes what is due next.
 */
#include "box_protocol.h"

#include <gtest/gtest.h>

namespace interface_sim {
namespace {

using std::chrono::milliseconds;

const Clock::time_point t0{};

// The mask is appended as a char, so Frame(0) keeps its zero byte and is two bytes long.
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
  // Each answer is timed from its own question: the second came at 3000, so it is due at 5500.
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
  // The four reads join to "zzOk?Ok!", with both texts cut across reads.
  box.receive("k!", t0);
  EXPECT_TRUE(box.connected());
  // Both are due at once and leave in one send, the answer ahead of the first frame.
  EXPECT_EQ(box.send(t0), "Yes" + Frame(0));
}

TEST(BoxProtocol, IgnoresTextsInAnotherCase) {
  BoxProtocol box(milliseconds(0));
  box.receive("ok?OK!", t0);
  EXPECT_EQ(box.send(t0), "");
  EXPECT_FALSE(box.connected());
}

TEST(BoxProtocol, SendsEachChangeAtOnceAndRepeatsWhileASensorIsActive) {
  BoxProtocol box(milliseconds(0));
  box.setMask(0x05);
  EXPECT_EQ(box.send(t0), "") << "nothing before the connection";
  box.receive("Ok!", t0);
  EXPECT_EQ(box.send(t0), Frame(0x05));
  EXPECT_EQ(box.send(t0 + milliseconds(49)), "");
  EXPECT_EQ(box.nextSend(), t0 + milliseconds(50));
  EXPECT_EQ(box.send(t0 + milliseconds(50)), Frame(0x05));
  // Late by several periods: one frame, then the period again from there.
  EXPECT_EQ(box.send(t0 + milliseconds(400)), Frame(0x05));
  // The late frame at 400 restarts the period, so the next is due at 450 and missed ones are not
  // made up.
  EXPECT_EQ(box.send(t0 + milliseconds(420)), "");
  box.setMask(0x58);
  EXPECT_EQ(box.send(t0 + milliseconds(449)), "") << "frames stay 50 ms apart";
  EXPECT_EQ(box.send(t0 + milliseconds(450)), Frame(0x58));
  box.setMask(0x00);
  EXPECT_EQ(box.send(t0 + milliseconds(500)), Frame(0x00));
  EXPECT_FALSE(box.nextSend()) << "all sensors free: no repeats";
  EXPECT_EQ(box.send(t0 + milliseconds(900)), "");
  box.setMask(0x01);
  // The last frame left at 500, so the 50 ms spacing has long passed and 913 needs no rounding to
  // a period.
  EXPECT_EQ(box.send(t0 + milliseconds(913)), Frame(0x01)) << "a change after a pause goes at once";
}

TEST(BoxProtocol, SendsTheMaskOnceOnConnectingWithAllSensorsFree) {
  BoxProtocol box(milliseconds(0));
  box.receive("Ok!", t0);
  EXPECT_EQ(box.send(t0), Frame(0));
  EXPECT_EQ(box.send(t0 + milliseconds(500)), "");
}

TEST(BoxProtocol, ANewQuestionStopsTheFramesUntilTheNextConfirmation) {
  BoxProtocol box(milliseconds(100));
  box.setMask(0x03);
  box.receive("Ok!", t0);
  EXPECT_EQ(box.send(t0), Frame(0x03));
  box.receive("Ok?", t0 + milliseconds(10));
  EXPECT_FALSE(box.connected());
  EXPECT_EQ(box.send(t0 + milliseconds(110)), "Yes");
  EXPECT_EQ(box.send(t0 + milliseconds(500)), "");
  box.receive("Ok!", t0 + milliseconds(600));
  // The mask set before the first connection outlasts the break and is sent again without another
  // setMask.
  EXPECT_EQ(box.send(t0 + milliseconds(600)), Frame(0x03));
}

}  // namespace
}  // namespace interface_sim
