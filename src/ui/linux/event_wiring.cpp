/*
 * Connects the window's signals to the controller through lambdas that hold it by reference, so
 * the controller must live as long as those signals can fire. Call it once per window: a second
 * call adds a second set of connections, and each click would then run its handler twice.
 */
#include "ui/linux/event_wiring.h"

#include <QPushButton>

namespace vardenkol {

void ConnectEvents(FrmSpeakers& window, Controller& controller) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // The channel is captured by value, as the loop variable is gone when a click arrives.
    QObject::connect(window.btnOpen(channel), &QPushButton::clicked, &window,
                     [&controller, channel] { controller.btnOpen_Click(channel); });
    QObject::connect(window.Command1(channel), &QPushButton::clicked, &window,
                     [&controller, channel] { controller.Command1_Click(channel); });
  }
  QObject::connect(window.test(), &QPushButton::clicked, &window,
                   [&controller] { controller.test_Click(); });
  QObject::connect(window.Opslaan(), &QPushButton::clicked, &window,
                   [&controller] { controller.Opslaan_Click(); });
  QObject::connect(&window.Timer1, &QTimer::timeout, &window,
                   [&controller] { controller.Timer1_Timer(); });
  QObject::connect(&window.Timer2, &QTimer::timeout, &window,
                   [&controller] { controller.Timer2_Timer(); });
  QObject::connect(&window, &FrmSpeakers::unloading, &window,
                   [&controller] { controller.Form_Unload(); });
}

}  // namespace vardenkol
