#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "core/event_pump.h"
#include "core/indicators.h"
#include "core/reporter.h"
#include "core/serial_port.h"
#include "core/window.h"

namespace vardenkol {

// The link with the interface box on COM1: the port, the handshake ("Ok?" until "Yes",
// then "Ok!") and the decoding of its sensor frames ("X" and a mask byte). A port refused
// at start-up, or a lost line, is looked for again on each slow tick and, once open,
// asked from the start.
class LinkSession {
 public:
  LinkSession(SerialPort& port, Window& window, Indicators& indicators, EventPump& events,
              Reporter& reporter)
      : Comport_(port),
        window_(window),
        indicators_(indicators),
        events_(events),
        reporter_(reporter) {}

  // The start-up's port step: the line settings, then the port opened.
  void PortStep();
  // The slow tick: a look for a port refused or lost; then, while the interface has not
  // answered, one question and a wait of two seconds for its answer.
  void HandshakeAttempt();
  // The fast tick, once the interface has answered: the first frame received, its mask
  // handed to `sensors`. A lost line is told, then fails here.
  void FrameStep(const std::function<void(std::uint8_t)>& sensors);
  // Closes the port; whether it was open.
  bool PortShutdown();

  bool ComOpen() const { return ComOpen_; }
  bool ExtHW() const { return ExtHW_; }
  const std::string& RxBuffer() const { return RxBuffer_; }

 private:
  void LinkFailed();
  // Tells why the port was refused, unless that was the last thing told of it.
  void Refused(const std::string& failure);
  void LineLost(const std::string& reason);
  void LookForThePort();
  void Receive(const std::string& received);

  SerialPort& Comport_;
  Window& window_;
  Indicators& indicators_;
  EventPump& events_;
  Reporter& reporter_;
  bool ComOpen_ = false;
  bool ExtHW_ = false;
  std::string RxBuffer_;
  bool lookForPort_ = false;
  bool lineLost_ = false;  // the port was open, and went
  std::string refusalTold_;
  int handshakeAttempts_ = 0;
  bool noAnswerReported_ = false;
};

}  // namespace vardenkol
