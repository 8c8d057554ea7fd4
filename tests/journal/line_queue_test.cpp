/*
 * Checks a queue that gives each journal line its priority prefix on the way in and hands lines
 * out in batches, normally one line at a time. Most tests take on their own thread, so the order
 * and the drop count are exact; the flush test runs a Writer thread instead. An empty batch from
 * take means nothing is waiting, while from waitAndTake it means the queue is closed and drained,
 * which ends the Writer's loop.
 */
#include "journal/line_queue.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace vardenkol {
namespace {

using Lines = std::vector<std::string>;

// Formatted for journald, so that a line's text is known to the letter.
TEST(LineQueue, GivesEachLineOnceInTheOrderPut) {
  LineQueue queue(true);
  queue.put(Priority::Info, "first");
  queue.put(Priority::Error, "second");
  EXPECT_EQ(queue.take(), Lines{"<6>first"});
  EXPECT_EQ(queue.take(), Lines{"<3>second"});
  EXPECT_EQ(queue.take(), Lines{});
}

TEST(LineQueue, ALinePastTheLimitIsCountedAndToldAfterTheLastOneKept) {
  LineQueue queue(true);
  // The second time round the count starts anew.
  for (const std::size_t lost : {3u, 1u}) {
    for (std::size_t i = 0; i < LineQueue::kLimit + lost; ++i) {
      queue.put(Priority::Info, std::to_string(i));
    }
    for (std::size_t i = 0; i + 1 < LineQueue::kLimit; ++i) {
      ASSERT_EQ(queue.take(), Lines{"<6>" + std::to_string(i)}) << i;
    }
    // The report shares the batch of the last line kept: after kLimit + 3 puts, this take gives
    // line kLimit - 1 and then "3 journal lines dropped".
    EXPECT_EQ(queue.take(), (Lines{"<6>" + std::to_string(LineQueue::kLimit - 1),
                                   "<4>" + std::to_string(lost) +
                                       " journal lines dropped: standard error was too slow"}));
    EXPECT_EQ(queue.take(), Lines{});
  }
}

// A writer on a thread of its own, as both journals have, keeping what it took.
class Writer {
 public:
  explicit Writer(LineQueue& queue)
      : thread_([this, &queue] {
          for (auto next = queue.waitAndTake(); !next.empty(); next = queue.waitAndTake()) {
            std::lock_guard lock(mutex_);
            written_.insert(written_.end(), next.begin(), next.end());
          }
        }) {}
  ~Writer() { thread_.join(); }
  Lines written() {
    std::lock_guard lock(mutex_);
    return written_;
  }

 private:
  std::mutex mutex_;
  Lines written_;
  // Declared last, so that the mutex and the lines exist before the thread uses them.
  std::thread thread_;
};

TEST(LineQueue, AFlushReturnsOnceTheWriterHasWrittenEveryLine) {
  LineQueue queue(true);
  Writer writer(queue);
  Lines put;
  for (int i = 0; i < 100; ++i) {
    put.push_back("<6>" + std::to_string(i));
    queue.put(Priority::Info, std::to_string(i));
  }
  queue.flush(std::chrono::seconds(10));
  EXPECT_EQ(writer.written(), put);
  // The writer is destroyed before the queue, and its join waits for the loop to end, which needs
  // the queue closed by then.
  queue.close();
}

TEST(LineQueue, AClosedQueueStillGivesWhatItHoldsThenEndsTheWriter) {
  LineQueue queue(true);
  queue.put(Priority::Warning, "last words");
  queue.close();
  EXPECT_EQ(queue.waitAndTake(), Lines{"<4>last words"});
  EXPECT_EQ(queue.waitAndTake(), Lines{});
}

TEST(LineQueue, AFlushWithNoWriterEndsAtItsLimit) {
  LineQueue queue(true);
  queue.put(Priority::Info, "never taken");
  queue.flush(std::chrono::milliseconds(20));
  EXPECT_EQ(queue.take(), Lines{"<6>never taken"});
}

}  // namespace
}  // namespace vardenkol
