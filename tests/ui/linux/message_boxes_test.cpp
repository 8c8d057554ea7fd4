/*
 * These tests drive real Qt message boxes and click or close them from code, so a display platform
 * that Qt accepts is needed. Two ways of showing a box are covered: `show`, which holds its caller
 * until the box is answered, and `open`, which returns at once and reports the end through a
 * callback. For `show` the checks are therefore queued beforehand and run inside the box's own
 * event loop; for `open` they follow the call directly.
 */
#include "ui/linux/qt_message_boxes.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QMessageBox>
#include <QPointer>

#include "next_modal.h"

namespace vardenkol {
namespace {

struct BoxCase {
  std::optional<std::string> caption;
  BoxIcon icon;
  QString title;
  QMessageBox::Icon qtIcon;
};

class MessageBox : public testing::TestWithParam<BoxCase> {};

TEST_P(MessageBox, ShowsItsTextCaptionAndIconWithOneOkButton) {
  const BoxCase& box = GetParam();
  // Must be queued before `show`: that call does not return until the box is closed, so nothing
  // after it could press OK.
  onNextModal<QMessageBox>([&box](QMessageBox& shown) {
    EXPECT_EQ(shown.text(), QString::fromUtf8("Fout b\xc3\xa9 42"));
    EXPECT_EQ(shown.windowTitle(), box.title);
    EXPECT_EQ(shown.icon(), box.qtIcon);
    ASSERT_EQ(shown.buttons().size(), 1);
    shown.button(QMessageBox::Ok)->click();
  });
  QtMessageBoxes(nullptr).show("Fout b\xc3\xa9 42", box.caption, box.icon);
}

INSTANTIATE_TEST_SUITE_P(
    Boxes, MessageBox,
    testing::Values(BoxCase{std::nullopt, BoxIcon::None, "Vardenkol Audio Control",
                            QMessageBox::NoIcon},
                    BoxCase{"Error", BoxIcon::Error, "Error", QMessageBox::Critical},
                    BoxCase{"Let op", BoxIcon::Exclamation, "Let op", QMessageBox::Warning}));

TEST(OpenMessageBox, ReturnsAtOnceAndReportsOkOnce) {
  QWidget window;
  window.show();
  int closed = 0;

  // The `QtMessageBoxes` here is a temporary, gone at the end of this statement; the box and its
  // callback must go on working without it.
  QtMessageBoxes(&window).open("Fout", std::nullopt, BoxIcon::None, [&closed] { ++closed; });

  auto* shown = window.findChild<QMessageBox*>();
  ASSERT_NE(shown, nullptr);
  EXPECT_TRUE(shown->isVisible());
  EXPECT_EQ(shown->windowModality(), Qt::WindowModal);
  EXPECT_EQ(shown->text(), "Fout");
  EXPECT_EQ(shown->windowTitle(), "Vardenkol Audio Control");
  EXPECT_EQ(shown->icon(), QMessageBox::NoIcon);
  ASSERT_EQ(shown->buttons().size(), 1);
  EXPECT_EQ(closed, 0);

  // `QPointer` turns null when its object is destroyed, so it can be tested after the box is gone,
  // where the raw pointer would dangle.
  const QPointer<QMessageBox> box(shown);
  shown->button(QMessageBox::Ok)->click();
  EXPECT_EQ(closed, 1);
  // No event loop runs here, so a pending deferred delete has to be delivered by hand.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_TRUE(box.isNull()) << "a closed box is not kept";
}

TEST(OpenMessageBox, ClosedByTheProgramGoesAsItsOkDoesAndOnlyOnce) {
  QWidget window;
  window.show();
  QtMessageBoxes boxes(&window);
  int closed = 0;
  int other = 0;
  const OpenBox box = boxes.open("Weg", std::nullopt, BoxIcon::None, [&closed] { ++closed; });
  boxes.open("Blijft", std::nullopt, BoxIcon::None, [&other] { ++other; });

  boxes.close(box);
  // The second call uses a handle that is already closed and must change nothing: `closed` stays
  // 1.
  boxes.close(box);

  EXPECT_EQ(closed, 1);
  EXPECT_EQ(other, 0);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  const auto shown = window.findChildren<QMessageBox*>();
  ASSERT_EQ(shown.size(), 1);
  EXPECT_EQ(shown[0]->text(), "Blijft");
  EXPECT_TRUE(shown[0]->isVisible());

  shown[0]->button(QMessageBox::Ok)->click();
  // `box + 1` is the handle of the second box, which relies on handles being given out
  // consecutively.
  boxes.close(box + 1);
  EXPECT_EQ(other, 1) << "a box the operator closed is not closed again";
}

}  // namespace
}  // namespace vardenkol
