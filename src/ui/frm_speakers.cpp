/*
 * Builds a fixed-size window from places and texts written out in the code, and keeps pointers to
 * the widgets that change or are reached later. The constructor creates the channel rows, the
 * right column and the notice, then links the tab order, and gives the timers their periods
 * without starting them. Afterwards the setters write straight to the kept widgets. Closing the
 * window emits unloading before the close is accepted.
 */
#include "ui/frm_speakers.h"

#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

#include "core/channel_name.h"
#include "ui/fonts.h"
#include "ui/indicator_square.h"
#include "ui/local_text.h"

namespace vardenkol {

namespace {

constexpr qreal kLargePoints = 9.75;

constexpr const char* kInfoText =
    "Met dit programma kunnen een achttal geluiden worden afgespeeld over een achtkanaals "
    "geluidskaart. Elk kanaal kan apart worden getriggerd met een serieel commando of via de "
    "testknop. Rechts naast de testknop wordt de status van de sensor weergegeven, rood is "
    "geactiveerd, groen is vrij. Wanneer een geluid wordt afgespeeld is dit paars of cyaan. "
    "Als er geen verbinding is met de interface blijven al deze vlakken rood. Het "
    "statusvenster rechtsboven geeft de status van de verbinding weer. Er kunnen nieuwe "
    "geluiden worden geladen door op de knop links van de testknop te klikken. Alleen mono "
    "wave files laden!!!";

constexpr const char* kConverterText =
    "Deze twee kanalen alleen gebruiken met de speciale 5.1 naar 7.1 omvormer kabel voor de "
    "SBLive 24-bit van Creative!";

constexpr const char* kNoticeText =
    "De instellingen staan in settings.dat naast het programma en worden alleen bewaard met "
    "\"Instellingen opslaan\".";

// Places are laid out in twips, 15 to a pixel at 96 dots per inch.
QRect Twips(int left, int top, int width, int height) {
  constexpr int kPerPixel = 15;
  // Whole-number division drops any remainder. The frame of channel 1, at (120, 720) and 3975 by
  // 735 twips, lands at (8, 48) and measures 265 by 49 pixels.
  return {left / kPerPixel, top / kPerPixel, width / kPerPixel, height / kPerPixel};
}

// Puts the index in brackets after the name, so "btnOpen" and 3 give "btnOpen(3)". The index
// counts from zero, like the channels.
QString ArrayName(const char* name, int index) {
  return QStringLiteral("%1(%2)").arg(QLatin1String(name)).arg(index);
}

// Hands the control back with its own type, so that a caller can create, place and store it in one
// expression. Deleting it is left to the Qt parent given to its constructor.
template <typename Control>
Control* Place(Control* control, const QString& name, const QRect& geometry, const QFont& font) {
  control->setObjectName(name);
  control->setGeometry(geometry);
  control->setFont(font);
  return control;
}

QGroupBox* Frame(QWidget* parent, const QString& name, const QRect& geometry,
                 const QString& caption, const QFont& font) {
  return Place(new QGroupBox(caption, parent), name, geometry, font);
}

QPushButton* Button(QWidget* parent, const QString& name, const QRect& geometry,
                    const QString& caption, const QFont& font = WindowFont()) {
  return Place(new QPushButton(caption, parent), name, geometry, font);
}

QLabel* Label(QWidget* parent, const QString& name, const QRect& geometry, const QString& text,
              const QFont& font = WindowFont()) {
  auto* label = Place(new QLabel(text, parent), name, geometry, font);
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // Without wrapping, the long texts would run past the right edge of their label on a single
  // line.
  label->setWordWrap(true);
  return label;
}

}  // namespace

FrmSpeakers::FrmSpeakers()
    : QWidget(nullptr, Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint) {
  setObjectName("frmSpeakers");
  setWindowTitle(kApplicationTitle);
  setFont(WindowFont());
  // Only the size of the rectangle counts here: 7680 by 6855 twips is 512 by 457 pixels.
  setFixedSize(Twips(0, 0, 7680, 6855).size());

  for (int channel = 0; channel < kChannelCount; ++channel) createChannelRow(channel);
  createRightColumn();
  createNotice();
  // Comes after the create calls, because it links buttons that they make.
  setFocusOrder();

  Timer1.setInterval(kTimer1Period);
  Timer2.setInterval(kTimer2Period);
}

void FrmSpeakers::createChannelRow(int channel) {
  // Rows start 720 twips apart but are 735 high, so each frame overlaps the next by one pixel: row
  // 0 covers pixels 0 to 48 and row 1 starts at 48. Places inside a row count from the corner of
  // its frame, which is why they are the same for each channel.
  auto* row = Frame(this, ArrayName("Frame", channel), Twips(120, 720 * channel, 3975, 735),
                    QString::fromStdString(ChannelName(channel)), WindowFont());
  btnOpen_[channel] = Button(row, ArrayName("btnOpen", channel), Twips(120, 240, 1935, 375),
                             "Open nieuw geluid...");
  Command1_[channel] =
      Button(row, ArrayName("Command1", channel), Twips(2280, 240, 975, 375), "Test");
  Sensor_[channel] = new IndicatorSquare(row);
  Sensor_[channel]->setObjectName(ArrayName("Sensor", channel));
  Sensor_[channel]->setGeometry(Twips(3480, 240, 375, 375));
}

void FrmSpeakers::createRightColumn() {
  const QFont caption = WindowFont(kWindowFontPoints, true);

  auto* status = Frame(this, "Frame2", Twips(4200, 0, 3375, 735), "Status", caption);
  Status_ = Label(status, "Status", Twips(120, 240, 3015, 495),
                  "Verbinding met de externe interface controleren...");

  test_ = Button(this, "test", Twips(4200, 840, 1335, 375), "Test kanalen");
  Opslaan_ = Button(this, "Opslaan", Twips(5640, 840, 1935, 375), "Instellingen opslaan",
                    WindowFont(kLargePoints));

  auto* info = Frame(this, "Frame4", Twips(4200, 1200, 3375, 3255), "Info", caption);
  Label(info, "Label3", Twips(120, 240, 3135, 3015), kInfoText);

  auto* converter =
      Frame(this, "Frame1", Twips(4200, 4440, 3375, 1335), "Over kanaal 7 en 8", caption);
  auto* converterText = Label(converter, "Label1", Twips(120, 240, 2775, 975), kConverterText,
                              WindowFont(kLargePoints));
  // Makes the label paint its own background instead of letting the frame show through.
  converterText->setAutoFillBackground(true);
}

void FrmSpeakers::createNotice() {
  auto* notice = Frame(this, "Frame3", Twips(120, 5760, 7455, 975), QString(), WindowFont());
  Label(notice, "Label2", Twips(120, 240, 7095, 615), kNoticeText);
}

// Tab runs down the open buttons, then down the test buttons, and ends with Opslaan and test. This
// differs from the order of creation, which goes row by row and is what Qt would follow by itself.
void FrmSpeakers::setFocusOrder() {
  QWidget* previous = btnOpen_[0];
  // Captures previous by reference, so each call links to the widget of the call before it.
  const auto chain = [&previous](QWidget* next) {
    setTabOrder(previous, next);
    previous = next;
  };
  // Starts at 1 because button 0 is already the head of the chain.
  for (int channel = 1; channel < kChannelCount; ++channel) chain(btnOpen_[channel]);
  for (auto* button : Command1_) chain(button);
  chain(Opslaan_);
  chain(test_);
  btnOpen_[0]->setFocus();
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
  // Asking for the id makes Qt create the native window if it does not exist yet.
  return reinterpret_cast<void*>(winId());
}

void FrmSpeakers::showEvent(QShowEvent* event) {
  // Centred once, when it first opens; a restore after minimising keeps its place.
  if (!centred_) {
    centred_ = true;
    // The frame geometry includes the title bar and borders, and move() also places the frame's
    // corner, so the whole window is centred and not just its contents.
    QRect placed = frameGeometry();
    placed.moveCenter(screen()->availableGeometry().center());
    move(placed.topLeft());
  }
  QWidget::showEvent(event);
}

void FrmSpeakers::closeEvent(QCloseEvent* event) {
  // Slots connected directly run to their end inside this emit, so they finish before the close
  // goes ahead.
  emit unloading();
  event->accept();
}

}  // namespace vardenkol
