#pragma once

#include <QTimer>
#include <QWidget>
#include <array>
#include <map>

#include "core/channel_count.h"
#include "core/window.h"
#include "layout/window_layout.h"
#include "ui/window_events.h"

class QLabel;
class QPushButton;

namespace vardenkol {

class IndicatorSquare;

// The program's one window, built from its layout: a framed row per channel with its open
// button, Test button and indicator square; the connection status, the two global buttons
// and the fixed texts beside them. Its size is fixed. The timers are set up but left to the caller
// to start, once the start-up has run. The session's end is no event of its: it reaches the
// program as a stop signal.
class FrmSpeakers : public QWidget, public Window {
  Q_OBJECT

 public:
  FrmSpeakers();

  QPushButton* btnOpen(int channel) const { return btnOpen_.at(channel); }
  QPushButton* Command1(int channel) const { return Command1_.at(channel); }
  QPushButton* test() const { return test_; }
  QPushButton* Opslaan() const { return Opslaan_; }

  void setOpenCaption(int channel, const std::string& caption) override;
  Colour sensorColour(int channel) const;
  void setSensorColour(int channel, Colour colour) override;
  void setStatus(const std::string& text) override;
  void* nativeHandle() override;

  // Each button, both timers and the closing raise their event.
  void setEvents(const WindowEvents& events);
  void startTimers();

  QTimer Timer1;
  QTimer Timer2;

 signals:
  // The window is closing; the close always goes ahead.
  void unloading();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;

 private:
  // Holds on to the controls that the controller reaches.
  void keep(const layout::Control& control, QWidget* widget);
  void setFocusOrder(const std::map<int, QWidget*>& tabStops);

  std::array<QPushButton*, kChannelCount> btnOpen_{};
  std::array<QPushButton*, kChannelCount> Command1_{};
  std::array<IndicatorSquare*, kChannelCount> Sensor_{};
  QLabel* Status_ = nullptr;
  QPushButton* test_ = nullptr;
  QPushButton* Opslaan_ = nullptr;
  bool centred_ = false;
};

}  // namespace vardenkol
