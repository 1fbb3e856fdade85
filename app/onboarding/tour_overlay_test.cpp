#include "app/onboarding/tour_overlay.hpp"

#include <gtest/gtest.h>

#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::WorkspaceFixture;

// A stand-in window: four panels and an Export button laid out as the real window places
// them, each counting the clicks that reach it.
struct TourFixture : WorkspaceFixture {
  struct Panel : QWidget {
    using QWidget::QWidget;
    int clicks = 0;
    void mousePressEvent(QMouseEvent*) override { ++clicks; }
  };

  explicit TourFixture(QSize size = {1100, 700}) {
    host.resize(size);
    const auto add = [&](TourStep step, QRect rect) {
      auto* panel = new Panel(&host);
      panel->setGeometry(rect);
      targets.set(step, panel);
      panels[std::size_t(rawValue(step))] = panel;
    };
    const int w = size.width(), h = size.height();
    add(TourStep::media, {0, 44, 280, h / 2});
    add(TourStep::program, {284, 44, w - 284 - 304, h / 2});
    add(TourStep::inspector, {w - 300, 44, 300, h / 2});
    add(TourStep::timeline, {0, 48 + h / 2, w, h - 48 - h / 2 - 24});
    add(TourStep::export_, {w - 90, 8, 80, 28});
    overlay = new TourOverlay(*workspace, targets, &host);
    host.show();
    testing::processPendingEvents();
  }
  WelcomeFlow& flow() { return WelcomeFlow::of(*workspace); }
  const TourLayoutRecord::Entry& latest() { return *flow().tourLayout().latest; }

  QWidget host;
  TourTargets targets;
  std::array<Panel*, 5> panels{};
  TourOverlay* overlay = nullptr;
};

bool inside(const QRectF& inner, const QRectF& outer) {
  return outer.contains(inner.topLeft()) && inner.right() <= outer.right() + 1e-9 &&
         inner.bottom() <= outer.bottom() + 1e-9;
}

TEST(TourOverlay, EveryStepHasATargetAndACalloutInsideTheWindow) {
  for (QSize size : {QSize(1100, 700), QSize(1440, 900)}) {
    TourFixture f(size);
    f.flow().startTour(true);
    for (TourStep step : allTourSteps) {
      f.workspace->editor().setTour(step);
      testing::processPendingEvents();
      ASSERT_TRUE(f.flow().tourLayout().latest);
      const auto& entry = f.latest();
      SCOPED_TRACE(::testing::Message() << size.width() << " step " << rawValue(step));
      EXPECT_EQ(entry.step, step);
      EXPECT_FALSE(entry.target.isEmpty());
      EXPECT_TRUE(inside(entry.target, entry.container));
      EXPECT_TRUE(inside(entry.callout, entry.container));
      EXPECT_EQ(entry.callout.size(), QSizeF(f.overlay->callout()->size()));
      EXPECT_EQ(f.overlay->callout()->findChild<QLabel*>("tour.counter")->text(),
                TourCallout::counterText(step));
    }
  }
  EXPECT_EQ(TourCallout::counterText(TourStep::program), "TOUR \u00B7 3 OF 5");
  EXPECT_EQ(TourCallout::accessibleLabel(TourStep::program), "Tour, step 3 of 5: Watch it play");
}

TEST(TourOverlay, MissingOutsideAndCrampedTargets) {
  TourFixture f;
  f.targets.set(TourStep::media, nullptr);
  f.flow().startTour(true);
  testing::processPendingEvents();
  EXPECT_EQ(f.latest().target, QRectF());
  EXPECT_EQ(f.latest().spotlight, QRectF(0, 0, 6, 6));

  f.panels[std::size_t(rawValue(TourStep::program))]->move(5000, 5000);
  f.workspace->editor().setTour(TourStep::program);
  testing::processPendingEvents();
  EXPECT_TRUE(f.latest().spotlight.isEmpty());

  // A panel filling the window leaves no edge with room: the callout goes inside.
  f.panels[std::size_t(rawValue(TourStep::timeline))]->setGeometry(f.host.rect());
  f.workspace->editor().setTour(TourStep::timeline);
  testing::processPendingEvents();
  EXPECT_EQ(f.latest().edge, CalloutEdge::inside);

  // A window smaller than the callout keeps the callout's top-left corner in view.
  f.host.resize(200, 120);
  testing::processPendingEvents();
  EXPECT_EQ(f.latest().callout.topLeft(), QPointF(12, 12));
}

TEST(TourOverlay, TheHoleLetsClicksThroughAndTheDimmingEatsThem) {
  TourFixture f;
  f.flow().startTour(true);
  f.workspace->editor().setTour(TourStep::timeline);
  testing::processPendingEvents();
  auto* timeline = f.panels[std::size_t(rawValue(TourStep::timeline))];
  auto* media = f.panels[std::size_t(rawValue(TourStep::media))];
  const QPoint inHole = timeline->geometry().center();
  EXPECT_EQ(f.host.childAt(inHole), timeline);
  QTest::mouseClick(f.host.childAt(inHole), Qt::LeftButton, {}, timeline->mapFrom(&f.host, inHole));
  EXPECT_EQ(timeline->clicks, 1);
  const QPoint onDim = media->geometry().center();
  QWidget* hit = f.host.childAt(onDim);
  EXPECT_EQ(hit, f.overlay);
  QTest::mouseClick(hit, Qt::LeftButton, {}, onDim);
  EXPECT_EQ(media->clicks, 0);
  EXPECT_EQ(f.workspace->editor().tour(), TourStep::timeline);

  // The dimming is black at 62 %.
  const QImage grab = f.host.grab().toImage();
  EXPECT_NEAR(grab.pixelColor(onDim).alphaF(), 1.0, 0.01);
}

TEST(TourOverlay, TheCalloutWalksTheStepsAndDoneEndsTheTour) {
  TourFixture f;
  f.flow().startTour(true);
  testing::processPendingEvents();
  auto* callout = f.overlay->callout();
  EXPECT_EQ(callout->findChild<BarButton*>("tour.back"), nullptr);
  for (int i = 0; i < 4; ++i) QTest::mouseClick(callout->findChild<BarButton*>("tour.next"), Qt::LeftButton);
  testing::processPendingEvents();
  EXPECT_EQ(f.workspace->editor().tour(), TourStep::export_);
  auto* done = callout->findChild<BarButton*>("tour.next");
  EXPECT_EQ(done->text(), "Done");
  EXPECT_EQ(done->toolTip(), "Finish the tour (Return)");
  QTest::mouseClick(callout->findChild<BarButton*>("tour.back"), Qt::LeftButton);
  EXPECT_EQ(f.workspace->editor().tour(), TourStep::inspector);
  callout->next();
  callout->next();
  EXPECT_EQ(f.workspace->editor().tour(), std::nullopt);
  EXPECT_TRUE(f.preferences.hasSeenTour());
  EXPECT_FALSE(f.overlay->isVisible());
  // A card fading out does nothing.
  f.preferences.setHasSeenTour(false);
  callout->endTour();
  EXPECT_FALSE(f.preferences.hasSeenTour());
}

TEST(TourOverlay, TheCardFollowsTheTextSize) {
  for (const auto& [scale, width] : {std::pair{1.0, 304}, std::pair{1.1, 334}, std::pair{1.25, 380}}) {
    const testing::ScopedTextScale scaled(scale);
    TourFixture f;
    f.flow().startTour(true);
    testing::processPendingEvents();
    EXPECT_EQ(f.overlay->callout()->width(), width) << scale;
  }
}

}  // namespace
}  // namespace quorvale::app
