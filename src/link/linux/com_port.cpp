#include "link/linux/com_port.h"

#include <poll.h>

#include <filesystem>
#include <utility>

#include "link/linux/com_port_path.h"
#include "link/linux/port_refusal.h"
#include "link/port_failures.h"

namespace vardenkol {
namespace {

// Whether the line itself is gone (adapter unplugged, peer closed), not just one read failed:
// the kernel hangs a tty up then, and its reads return end of file from then on.
bool HungUp(const QSerialPort& port) {
  pollfd line{static_cast<int>(port.handle()), POLLIN, 0};
  return poll(&line, 1, 0) > 0 && (line.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0;
}

// QSerialPort's lock file is named after the path it opens, so a link and the device it
// points to are locked as one only when the link is resolved first. Resolved as bytes, so
// that a program directory whose name is not valid in the locale's encoding still reaches
// its device; empty when the link leads nowhere.
QString DeviceName(const std::string& path) {
  std::error_code error;
  const std::filesystem::path device = std::filesystem::canonical(path, error);
  return error ? QString() : QString::fromLocal8Bit(device.string());
}

QSerialPort::Parity QtParity(LineSettings::Parity parity) {
  switch (parity) {
    case LineSettings::Parity::None:
      return QSerialPort::NoParity;
    case LineSettings::Parity::Even:
      return QSerialPort::EvenParity;
    case LineSettings::Parity::Odd:
      return QSerialPort::OddParity;
    case LineSettings::Parity::Mark:
      return QSerialPort::MarkParity;
    case LineSettings::Parity::Space:
      return QSerialPort::SpaceParity;
  }
  return QSerialPort::NoParity;
}

QSerialPort::StopBits QtStopBits(LineSettings::StopBits stopBits) {
  switch (stopBits) {
    case LineSettings::StopBits::One:
      return QSerialPort::OneStop;
    case LineSettings::StopBits::OneAndHalf:
      return QSerialPort::OneAndHalfStop;
    case LineSettings::StopBits::Two:
      return QSerialPort::TwoStop;
  }
  return QSerialPort::OneStop;
}

}  // namespace

ComPort::ComPort(std::string programDirectory) : programDirectory_(std::move(programDirectory)) {
  QObject::connect(
      &port_, &QSerialPort::errorOccurred, &port_, [this](QSerialPort::SerialPortError error) {
        // Left open, a vanished line repeats its error in a tight loop on some Qt releases.
        // Qt calls it a resource error, or a read error when the read saw end of file.
        const bool gone = port_.isOpen() && (error == QSerialPort::ResourceError ||
                                             (error == QSerialPort::ReadError && HungUp(port_)));
        if (gone) lose();
      });
  // Other Qt releases report nothing when a read sees end of file, and their read notifier
  // then fires without end; the descriptor's own hang-up wakes this one instead.
  QObject::connect(&hangUpWatch_, &QSocketNotifier::activated, &port_, [this] {
    if (port_.isOpen() && HungUp(port_)) lose();
  });
}

void ComPort::setCommPort(int number) {
  number_ = CheckedPortNumber(number);
  entry_.clear();
}

void ComPort::setSettings(const std::string& settings) {
  settings_ = CheckedLineSettings(settings);
}

void ComPort::setInputLen(int length) {
  inputLen_ = CheckedInputLength(length);
}

bool ComPort::portOpen() const {
  return port_.isOpen();
}

void ComPort::setPortOpen(bool open) {
  if (open) {
    this->open();
  } else {
    close();
  }
}

std::string ComPort::input() {
  checkLine();
  // Fetch what reached the system since the last call, whether or not an event loop ran.
  // These reads also notice a vanished line.
  while (port_.waitForReadyRead(0)) {
  }
  checkLine();
  const QByteArray received = inputLen_ > 0 ? port_.read(inputLen_) : port_.readAll();
  return std::string(received.constData(), static_cast<std::size_t>(received.size()));
}

void ComPort::output(const std::string& bytes) {
  checkLine();
  const auto size = static_cast<qint64>(bytes.size());
  if (port_.write(bytes.data(), size) != size) {
    throw PortWriteFailed(number_);
  }
  // Hands the bytes to the system without waiting for the line; the rest goes out from the
  // event loop.
  port_.flush();
  checkLine();
}

void ComPort::open() {
  if (port_.isOpen()) return;
  if (entry_.empty()) entry_ = ComPortPath(programDirectory_, number_);
  const QString device = DeviceName(entry_);
  if (device.isEmpty()) throw PortNotFound(number_);
  port_.setPortName(device);
  port_.setBaudRate(settings_.baudRate);
  port_.setParity(QtParity(settings_.parity));
  port_.setDataBits(static_cast<QSerialPort::DataBits>(settings_.dataBits));
  port_.setStopBits(QtStopBits(settings_.stopBits));
  port_.setFlowControl(QSerialPort::NoFlowControl);
  if (!port_.open(QIODevice::ReadWrite)) {
    switch (port_.error()) {
      case QSerialPort::DeviceNotFoundError:
        throw PortNotFound(number_);
      case QSerialPort::PermissionError:
        throw PortInUse(number_);
      default:
        throw PortNotOpened(number_, port_.errorString().toStdString());
    }
  }
  // A real port hears nothing before it is opened. Qt 6.8 drops what waited there, 6.4 hands
  // it to the next read, where an answer to an earlier program's question would pass for
  // the answer to ours.
  port_.clear(QSerialPort::AllDirections);
  hangUpWatch_.setSocket(port_.handle());
  hangUpWatch_.setEnabled(true);
  lost_ = false;
}

void ComPort::close() {
  closePort();
  lost_ = false;
}

void ComPort::closePort() {
  // Before the descriptor goes, so that the watch never polls a closed one.
  hangUpWatch_.setEnabled(false);
  port_.close();
}

void ComPort::checkLine() {
  if (port_.isOpen() && HungUp(port_)) lose();
  if (lost_) {
    // Reported once; from then on the port is simply closed.
    lost_ = false;
    throw PortLineLost(number_);
  }
  if (!port_.isOpen()) throw PortNotOpen(number_);
}

void ComPort::lose() {
  if (lost_) return;  // closing a dead line may report the error once more
  lost_ = true;
  closePort();
}

std::string ComPort::refusalReason() const {
  return PortRefusal(entry_.empty() ? ComPortPath(programDirectory_, number_) : entry_);
}

}  // namespace vardenkol
