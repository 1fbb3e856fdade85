// The first-run views: painting each of the welcome sheet's four pages, repainting one intent
// card as the pointer enters it, and placing the tour again when a window over a 2,000-clip
// project is resized. The last two report their time against a display frame (16 ms).

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QEnterEvent>
#include <QImage>
#include <QPainter>
#include <memory>

#include "app/onboarding/tour_overlay.hpp"
#include "app/onboarding/welcome_controls.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "bench/generated_projects.hpp"
#include "bench/headless_workspace.hpp"
#include "bench/qt_bench_application.hpp"

namespace {

using namespace quorvale;
using namespace quorvale::app;

// Each benchmark here builds this window first and its views afterwards, because the constructor
// fetches the Qt application and no widget may be created before one exists. The views are then
// shown and the event loop is run once, which keeps the first show and layout out of the timed
// loop. The welcome sheet and the tour take their state from the WelcomeFlow of the window's
// workspace, so the flow is driven through its own calls rather than through clicks.
struct Window : bench::HeadlessWorkspace {
  explicit Window(Project project) : HeadlessWorkspace(std::move(project)) {
    bench::themedQtApplication();
  }
};

void WelcomePagePaint(benchmark::State& state) {
  Window window{Project{}};
  auto& flow = WelcomeFlow::of(*window.workspace);
  flow.presentWelcome();
  flow.chooseTemplate(ProjectTemplate::slideshow);
  // The argument counts the steps past the opening page: 0 stays there and 2 continues twice. The
  // label below casts the same number to WelcomePage.
  for (int i = 0; i < state.range(0); ++i) flow.continueWelcome();
  WelcomeSheet sheet(*window.workspace, nullptr);
  sheet.show();
  QCoreApplication::processEvents();
  QImage target(sheet.size(), QImage::Format_ARGB32_Premultiplied);
  for (auto _ : state) {
    QPainter painter(&target);
    sheet.render(&painter);
  }
  state.SetLabel(WelcomeSheet::title(static_cast<WelcomePage>(state.range(0))).toStdString());
}
BENCHMARK(WelcomePagePaint)->DenseRange(0, 3)->Unit(benchmark::kMillisecond);

void IntentCardHoverRepaint(benchmark::State& state) {
  Window window{Project{}};
  IntentCard card(ProjectTemplate::timelapse);
  card.resize(280, 390);
  card.show();
  QCoreApplication::processEvents();
  QImage target(card.size(), QImage::Format_ARGB32_Premultiplied);
  bool inside = false;
  for (auto _ : state) {
    // Rounds alternate, the first entering and the second leaving, so the reported time averages
    // both directions.
    inside = !inside;
    if (inside) {
      QEnterEvent enter(QPointF(10, 10), QPointF(10, 10), QPointF(10, 10));
      QApplication::sendEvent(&card, &enter);
    } else {
      QEvent leave(QEvent::Leave);
      QApplication::sendEvent(&card, &leave);
    }
    QPainter painter(&target);
    card.render(&painter);
  }
  state.counters["budget_ms"] = 16;
}
BENCHMARK(IntentCardHoverRepaint)->Unit(benchmark::kMillisecond);

void TourRelayoutOnResize(benchmark::State& state) {
  Window window{bench::generatedProject(
      {.assets = 2000, .clips = 2000, .soundtrack = false, .overlays = false})};
  QWidget host;
  host.resize(1440, 900);
  TourTargets targets;
  // The host owns these panels and has no layout, so they keep their places when it is resized.
  const auto add = [&](TourStep step, QRect rect) {
    auto* panel = new QWidget(&host);
    panel->setGeometry(rect);
    targets.set(step, panel);
  };
  add(TourStep::media, {0, 44, 300, 500});
  add(TourStep::program, {304, 44, 800, 500});
  add(TourStep::inspector, {1108, 44, 332, 500});
  add(TourStep::timeline, {0, 548, 1440, 330});
  add(TourStep::export_, {1340, 8, 90, 28});
  TourOverlay overlay(*window.workspace, targets, &host);
  host.show();
  WelcomeFlow::of(*window.workspace).startTour(true);
  window.workspace->editor().setTour(TourStep::timeline);
  QCoreApplication::processEvents();
  bool wide = false;
  for (auto _ : state) {
    wide = !wide;
    // The first round shrinks the host to 1100 by 700 and the next restores 1440 by 900, since
    // resizing to the current size would send no resize event. At the smaller size only 152 of the
    // timeline panel's 330 rows remain inside the host (700 - 548).
    host.resize(wide ? 1100 : 1440, wide ? 700 : 900);
    QCoreApplication::processEvents();
  }
  state.counters["budget_ms"] = 16;
}
BENCHMARK(TourRelayoutOnResize)->Unit(benchmark::kMillisecond);

}  // namespace
