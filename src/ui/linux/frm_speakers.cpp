/*
 * Builds the window by walking a list of control descriptions: each entry becomes a widget, gets
 * its name, place and font, and is kept if its role is one that is reached later. Tab stops are
 * gathered on the way and linked once the widgets exist. The caller then supplies the handlers
 * through setEvents() and starts the timers. The setters act on the kept pointers, and closing
 * emits unloading before the close is accepted.
 */
#include "ui/linux/frm_speakers.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <map>
#include <vector>

#include "layout/window_layout.h"
#include "ui/linux/fonts.h"
#include "ui/linux/indicator_square.h"
#include "ui/linux/local_text.h"

namespace vardenkol {

namespace {

QRect ToQt(const layout::Rect& twips) {
  const layout::Rect pixels = layout::Pixels(twips);
  return {pixels.left, pixels.top, pixels.width, pixels.height};
}

QFont ToQt(const layout::Font& font) {
  return WindowFont(font.points, font.bold);
}

// The parent owns the new widget. The constructor uses the result without testing for null, so a
// new role needs a case here, and one in keep() as well.
QWidget* Create(const layout::Control& control, QWidget* parent) {
  const QString caption = QString::fromStdString(control.caption);
  switch (control.role) {
    case layout::Role::ChannelFrame:
    case layout::Role::Frame:
      return new QGroupBox(caption, parent);
    case layout::Role::OpenButton:
    case layout::Role::TestButton:
    case layout::Role::TestRunButton:
    case layout::Role::SaveButton:
      return new QPushButton(caption, parent);
    case layout::Role::Square:
      return new IndicatorSquare(parent);
    case layout::Role::Status:
    case layout::Role::Text: {
      auto* label = new QLabel(caption, parent);
      label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
      label->setWordWrap(true);
      label->setAutoFillBackground(control.filledBackground);
      return label;
    }
  }
  return nullptr;
}

}  // namespace

FrmSpeakers::FrmSpeakers()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  const layout::Window& speakers = layout::Speakers();
  setObjectName("frmSpeakers");
  setWindowTitle(QString::fromStdString(speakers.caption));
  setFont(ToQt(speakers.font));
  setFixedSize(ToQt(speakers.twips).size());

  // Holds the widgets in the order of the controls, because a control names its parent by position
  // in that list. A parent must therefore come before its children; at() throws for a position not
  // yet filled.
  std::vector<QWidget*> created;
  // The map sorts by tab index, so the controls need not be listed in tab order.
  std::map<int, QWidget*> tabStops;
  for (const layout::Control& control : speakers.controls) {
    QWidget* parent = control.parent == layout::kNoParent ? this : created.at(control.parent);
    QWidget* widget = Create(control, parent);
    widget->setObjectName(QString::fromStdString(control.name));
    widget->setGeometry(ToQt(control.twips));
    widget->setFont(ToQt(control.font));
    created.push_back(widget);
    // Tab indexes have to be unique: a second control with the same index takes the place of the
    // first, which then drops out of the chain.
    if (control.tabIndex != layout::kNoTabStop) tabStops[control.tabIndex] = widget;
    keep(control, widget);
  }
  setFocusOrder(tabStops);

  Timer1.setInterval(layout::kTimer1Period);
  Timer2.setInterval(layout::kTimer2Period);
}

// The casts are unchecked and rely on Create() having made that very widget type for the same
// role. The channel must lie below kChannelCount, or at() throws.
void FrmSpeakers::keep(const layout::Control& control, QWidget* widget) {
  switch (control.role) {
    case layout::Role::OpenButton:
      btnOpen_.at(control.channel) = static_cast<QPushButton*>(widget);
      break;
    case layout::Role::TestButton:
      Command1_.at(control.channel) = static_cast<QPushButton*>(widget);
      break;
    case layout::Role::Square:
      Sensor_.at(control.channel) = static_cast<IndicatorSquare*>(widget);
      break;
    case layout::Role::Status:
      Status_ = static_cast<QLabel*>(widget);
      break;
    case layout::Role::TestRunButton:
      test_ = static_cast<QPushButton*>(widget);
      break;
    case layout::Role::SaveButton:
      Opslaan_ = static_cast<QPushButton*>(widget);
      break;
    case layout::Role::ChannelFrame:
    case layout::Role::Frame:
    case layout::Role::Text:
      break;
  }
}

// Links each widget to the one with the next higher index. Gaps do no harm: indexes 2, 5 and 9
// give the links 2 to 5 and 5 to 9.
void FrmSpeakers::setFocusOrder(const std::map<int, QWidget*>& tabStops) {
  QWidget* previous = nullptr;
  for (const auto& [index, widget] : tabStops) {
    if (previous != nullptr) setTabOrder(previous, widget);
    previous = widget;
  }
  // The lowest index gets the focus first; without tab stops the focus is left alone.
  if (!tabStops.empty()) tabStops.begin()->second->setFocus();
}

void FrmSpeakers::setOpenCaption(int channel, const std::string& caption) {
  btnOpen_.at(channel)->setText(ToQt(caption));
}

Colour FrmSpeakers::sensorColour(int channel) const {
  return Sensor_.at(channel)->fillColour();
}

void FrmSpeakers::setSensorColour(int channel, Colour colour) {
  Sensor_.at(channel)->setFillColour(colour);
}

void FrmSpeakers::setStatus(const std::string& text) {
  Status_->setText(ToQt(text));
}

void* FrmSpeakers::nativeHandle() {
  return reinterpret_cast<void*>(winId());
}

// Adds connections without removing earlier ones, so a second call would make each signal run both
// sets of handlers.
void FrmSpeakers::setEvents(const WindowEvents& events) {
  for (int channel = 0; channel < kChannelCount; ++channel) {
    // Each lambda holds its own copy of the handler and channel, so it does not depend on the
    // events object after this call.
    connect(btnOpen(channel), &QPushButton::clicked, this,
            [open = events.openClicked, channel] { open(channel); });
    connect(Command1(channel), &QPushButton::clicked, this,
            [test = events.testClicked, channel] { test(channel); });
  }
  connect(test(), &QPushButton::clicked, this, events.testRunClicked);
  connect(Opslaan(), &QPushButton::clicked, this, events.saveClicked);
  connect(&Timer1, &QTimer::timeout, this, events.timer1);
  connect(&Timer2, &QTimer::timeout, this, events.timer2);
  connect(this, &FrmSpeakers::unloading, this, events.closing);
}

void FrmSpeakers::startTimers() {
  Timer1.start();
  Timer2.start();
}

void FrmSpeakers::showEvent(QShowEvent* event) {
  // Centred once, when it first opens; a restore after minimising keeps its place.
  if (!centred_) {
    centred_ = true;
    // Measured with title bar and borders, which move() counts too, so the window as a whole ends
    // up centred.
    QRect placed = frameGeometry();
    placed.moveCenter(screen()->availableGeometry().center());
    move(placed.topLeft());
  }
  QWidget::showEvent(event);
}

void FrmSpeakers::closeEvent(QCloseEvent* event) {
  // Directly connected handlers finish within this emit, before the close is accepted.
  emit unloading();
  event->accept();
}

}  // namespace vardenkol
