#pragma once

#include "core/event_pump.h"

namespace vardenkol {

// The steady clock, and Qt's event processing with a bounded wait for the next event.
class QtEventPump : public EventPump {
 public:
  std::chrono::steady_clock::time_point now() override;
  void processEvents(std::chrono::milliseconds limit) override;
};

}  // namespace vardenkol
