#include "app/onboarding/tour_overlay.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QTest>

#include "app/kit/accessibility_event_recorder.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/platform/qt_text.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace tour_overlay_test {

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

// Brings a running animation to its end at once.
void finish(QVariantAnimation& animation) {
  if (animation.state() == QAbstractAnimation::Running)
    animation.setCurrentTime(animation.duration());
}

// The card sits on whole points: at the placement, rounded.
void expectCardAt(const TourOverlay& overlay, QPointF place) {
  EXPECT_NEAR(overlay.callout()->x(), place.x(), 0.5);
  EXPECT_NEAR(overlay.callout()->y(), place.y(), 0.5);
}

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
  const QImage before = f.host.grab().toImage();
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

  // Once faded in, the dimming is black at 62 %: what shows through is 38 % of the window.
  finish(f.overlay->fadeAnimation());
  const QImage grab = f.host.grab().toImage();
  const QColor under = before.pixelColor(onDim), dimmed = grab.pixelColor(onDim);
  EXPECT_NEAR(dimmed.alphaF(), 1.0, 0.01);
  for (const auto& [shown, original] :
       {std::pair{dimmed.red(), under.red()}, std::pair{dimmed.green(), under.green()},
        std::pair{dimmed.blue(), under.blue()}})
    EXPECT_NEAR(shown, 0.38 * original, 2.0);
  EXPECT_EQ(grab.pixelColor(inHole), before.pixelColor(inHole));
}

TEST(TourOverlay, ANewStepGlidesRingArrowAndCardWhileResizesMoveThemAtOnce) {
  TourFixture f;
  f.flow().startTour(true);
  testing::processPendingEvents();
  QVariantAnimation& glide = f.overlay->glideAnimation();
  EXPECT_EQ(glide.duration(), 220);
  EXPECT_EQ(glide.easingCurve().type(), QEasingCurve::InOutCubic);
  EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);  // starting a tour fades, it doesn't glide
  const QRectF ringBefore = f.overlay->shownRing();
  const QPointF cardBefore = f.overlay->callout()->pos();

  f.workspace->editor().setTour(TourStep::program);
  ASSERT_EQ(glide.state(), QAbstractAnimation::Running);
  // The hole, the placement and the record are the new step's at once.
  const auto& entry = f.latest();
  EXPECT_EQ(entry.step, TourStep::program);
  EXPECT_EQ(f.overlay->spotlight(), entry.spotlight);
  const QRectF ringAfter = entry.spotlight;
  const QPointF cardAfter = entry.callout.topLeft();
  const QPointF arrowAfter(f.overlay->placement().arrowAnchor->x,
                           f.overlay->placement().arrowAnchor->y);

  glide.setCurrentTime(0);
  EXPECT_EQ(f.overlay->shownRing(), ringBefore);
  EXPECT_EQ(QPointF(f.overlay->callout()->pos()), cardBefore);
  glide.setCurrentTime(110);  // halfway along a curve symmetric about its middle
  const QRectF ring = f.overlay->shownRing();
  EXPECT_NEAR(ring.x(), (ringBefore.x() + ringAfter.x()) / 2, 1e-6);
  EXPECT_NEAR(ring.width(), (ringBefore.width() + ringAfter.width()) / 2, 1e-6);
  EXPECT_NEAR(ring.height(), (ringBefore.height() + ringAfter.height()) / 2, 1e-6);
  const QPointF card = f.overlay->callout()->pos();
  EXPECT_NEAR(card.x(), (cardBefore.x() + cardAfter.x()) / 2, 1);
  EXPECT_NEAR(card.y(), (cardBefore.y() + cardAfter.y()) / 2, 1);
  // The arrow, already the new edge's, rides with the card.
  ASSERT_TRUE(f.overlay->shownArrowAnchor());
  const QPointF arrow = *f.overlay->shownArrowAnchor();
  EXPECT_NEAR(arrow.x() - card.x(), arrowAfter.x() - cardAfter.x(), 1);
  EXPECT_NEAR(arrow.y() - card.y(), arrowAfter.y() - cardAfter.y(), 1);
  glide.setCurrentTime(220);
  EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(f.overlay->shownRing(), ringAfter);
  expectCardAt(*f.overlay, cardAfter);

  // A resize re-places without gliding.
  f.panels[std::size_t(rawValue(TourStep::program))]->setGeometry(284, 44, 700, 450);
  f.host.resize(1440, 900);
  testing::processPendingEvents();
  EXPECT_EQ(glide.state(), QAbstractAnimation::Stopped);
  EXPECT_EQ(f.overlay->shownRing(), f.latest().spotlight);
  expectCardAt(*f.overlay, f.latest().callout.topLeft());
}

TEST(TourOverlay, TheLayerFadesInAndFadesOutWithoutHoldingTheWindow) {
  TourFixture f;
  // The media step spotlights the bin, its card beside it; the inspector lies under the dimming.
  auto* inspector = f.panels[std::size_t(rawValue(TourStep::inspector))];
  const QPoint onInspector = inspector->geometry().center();
  f.flow().startTour(true);
  QVariantAnimation& fade = f.overlay->fadeAnimation();
  EXPECT_EQ(fade.duration(), 180);
  EXPECT_EQ(fade.easingCurve().type(), QEasingCurve::OutCubic);
  ASSERT_EQ(fade.state(), QAbstractAnimation::Running);
  EXPECT_TRUE(f.overlay->isVisible());
  EXPECT_EQ(f.host.childAt(onInspector), f.overlay);  // the dimming holds clicks from the start
  fade.setCurrentTime(0);
  EXPECT_EQ(f.overlay->opacity(), 0);
  finish(fade);
  EXPECT_EQ(f.overlay->opacity(), 1);

  // Ending: the tour's layers go at once and a picture of them fades over the window.
  f.workspace->editor().setTour(TourStep::timeline);
  f.workspace->editor().setTour(std::nullopt);
  EXPECT_FALSE(f.overlay->isVisible());
  EXPECT_FALSE(f.overlay->callout()->isVisible());
  auto* fading = f.host.findChild<QWidget*>("tourOverlay.fadingOut");
  ASSERT_NE(fading, nullptr);
  EXPECT_EQ(f.host.childAt(onInspector), inspector);  // clicks reach the window while it fades
  auto* fadeOut = fading->findChild<QVariantAnimation*>();
  ASSERT_NE(fadeOut, nullptr);
  EXPECT_EQ(fadeOut->duration(), 180);
  EXPECT_EQ(fadeOut->easingCurve().type(), QEasingCurve::OutCubic);
  const QColor faded = f.host.grab().toImage().pixelColor(onInspector);
  EXPECT_LT(faded.lightness(), QColor(f.host.palette().window().color()).lightness());

  // A tour started again while the picture fades replaces it, and fades in from nothing.
  f.flow().startTour(true);
  testing::processPendingEvents();
  EXPECT_EQ(f.host.findChild<QWidget*>("tourOverlay.fadingOut"), nullptr);
  EXPECT_TRUE(f.overlay->isVisible());
  EXPECT_EQ(fade.state(), QAbstractAnimation::Running);

  // Left alone, the picture removes itself when faded.
  f.workspace->editor().setTour(std::nullopt);
  fadeOut = f.host.findChild<QWidget*>("tourOverlay.fadingOut")->findChild<QVariantAnimation*>();
  finish(*fadeOut);
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(f.host.findChild<QWidget*>("tourOverlay.fadingOut"), nullptr);
}

TEST(TourOverlay, TheCalloutWalksTheStepsAndDoneEndsTheTour) {
  TourFixture f;
  f.flow().startTour(true);
  testing::processPendingEvents();
  auto* callout = f.overlay->callout();
  EXPECT_EQ(callout->findChild<BarButton*>("tour.back"), nullptr);
  for (int i = 0; i < 4; ++i)
    QTest::mouseClick(callout->findChild<BarButton*>("tour.next"), Qt::LeftButton);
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
  for (const auto& [scale, width] :
       {std::pair{1.0, 304}, std::pair{1.1, 334}, std::pair{1.25, 380}}) {
    const testing::ScopedTextScale scaled(scale);
    TourFixture f;
    f.flow().startTour(true);
    testing::processPendingEvents();
    EXPECT_EQ(f.overlay->callout()->width(), width) << scale;
  }
}

// While the tour shows, the keys are on its card: the card takes the focus on Next, heard in a
// group named by the step and described by its text; Tab goes round the card's buttons;
// Return presses the focused one and the keys stay on the card, never passing through the
// window; at the end they go back where they were.
TEST(TourOverlay, TheCardHasTheKeysWhileTheTourShows) {
  TourFixture f;
  auto* before = new BarButton(QStringLiteral("Import"), false, &f.host);
  before->setObjectName(QStringLiteral("import"));
  before->show();
  ASSERT_TRUE(testing::showActive(f.host));
  before->setFocus(Qt::TabFocusReason);
  testing::AccessibleEventRecorder recorder;
  auto* callout = f.overlay->callout();
  const auto focused = [] {
    QWidget* w = QApplication::focusWidget();
    return w != nullptr ? w->objectName() : QString();
  };
  const auto key = [](Qt::Key pressed) {
    QTest::keyClick(QApplication::focusWidget(), pressed);
    testing::processPendingEvents();
  };
  // Every focus heard since the last look is on the card, in the step's group, and named.
  const auto heardOnCard = [&](TourStep step) {
    const auto focus = recorder.of(QStringLiteral("focus"));
    ASSERT_FALSE(focus.empty());
    for (const auto& event : focus) {
      auto* widget = qobject_cast<QWidget*>(event.object.data());
      EXPECT_TRUE(widget != nullptr && callout->isAncestorOf(widget)) << event.name.toStdString();
      EXPECT_FALSE(event.name.isEmpty());
    }
    QAccessibleInterface* group = focus.back().face->parent();
    ASSERT_NE(group, nullptr);
    EXPECT_EQ(group->role(), QAccessible::Grouping);
    EXPECT_EQ(group->text(QAccessible::Name), TourCallout::accessibleLabel(step));
    EXPECT_EQ(group->text(QAccessible::Description), qtext(quorvale::text(step)));
    recorder.clear();
  };

  f.flow().startTour(true);
  testing::processPendingEvents();
  EXPECT_EQ(focused(), QStringLiteral("tour.next"));
  heardOnCard(TourStep::media);

  std::vector<QString> round;
  for (int i = 0; i < 3; ++i) {
    key(Qt::Key_Tab);
    round.push_back(focused());
  }
  EXPECT_EQ(round, (std::vector<QString>{QStringLiteral("tour.skip"), QStringLiteral("tour.next"),
                                         QStringLiteral("tour.skip")}));
  key(Qt::Key_Backtab);
  EXPECT_EQ(focused(), QStringLiteral("tour.next"));
  recorder.clear();

  const struct {
    const char* on;
    TourStep then;
    const char* lands;
  } presses[] = {
      {"tour.next", TourStep::timeline, "tour.next"},
      {"tour.next", TourStep::program, "tour.next"},
      {"tour.back", TourStep::timeline, "tour.back"},
  };
  for (const auto& p : presses) {
    SCOPED_TRACE(p.on);
    for (int i = 0; i < 4 && focused() != QString::fromLatin1(p.on); ++i) key(Qt::Key_Tab);
    recorder.clear();
    key(Qt::Key_Return);
    EXPECT_EQ(f.workspace->editor().tour(), p.then);
    EXPECT_EQ(focused(), QString::fromLatin1(p.lands));
    heardOnCard(p.then);
  }

  for (int i = 0; i < 4 && focused() != QStringLiteral("tour.skip"); ++i) key(Qt::Key_Tab);
  key(Qt::Key_Return);
  EXPECT_FALSE(f.workspace->editor().tour());
  EXPECT_EQ(QApplication::focusWidget(), before);
}

}  // namespace tour_overlay_test
}  // namespace quorvale::app
