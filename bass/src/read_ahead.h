#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "stream.h"

namespace bass {

// The library's disk thread: keeps every long stream's ring filled ahead of its play
// position, so that neither the program's thread nor the mixer ever reads a file.
class ReadAhead {
 public:
  ReadAhead();
  ~ReadAhead();
  ReadAhead(const ReadAhead&) = delete;
  ReadAhead& operator=(const ReadAhead&) = delete;

  void add(std::shared_ptr<Stream> stream);
  void remove(const Stream* stream);
  // Tops the rings up now rather than at the next round, after a start.
  void wake();

 private:
  void run();

  std::mutex mutex_;
  std::condition_variable woken_;
  std::vector<std::shared_ptr<Stream>> streams_;
  bool wake_requested_ = false;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace bass
