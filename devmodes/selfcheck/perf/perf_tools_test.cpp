/*
 * Checks the measuring tools one by one, mostly with tables of inputs and expected results. The
 * folder scan runs on real files and the window update on a real shown widget, since both depend
 * on the system's behaviour.
 */
#include "devmodes/selfcheck/perf/perf_tools.hpp"

#include <gtest/gtest.h>

#include <QPaintEvent>
#include <QWidget>
#include <fstream>

#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"
#include "devmodes/selfcheck/perf/window_fixture.hpp"

namespace quorvale::devmodes::perf {
namespace {

namespace fs = std::filesystem;

// The two-element case tells the upper middle from an average: 10 and 30 ms give 30, not 20.
TEST(PerfTools, MedianTakesTheUpperMiddleAndTimingTextsAreInMilliseconds) {
  const struct {
    Durations values;
    double median;
    std::string text;
  } cases[] = {
      {{}, 0.0, "median 0.0 ms, max 0.0 ms"},
      {{0.010, 0.030}, 0.030, "median 30.0 ms, max 30.0 ms"},
      {{0.3, 0.1, 0.2}, 0.2, "median 200.0 ms, max 300.0 ms"},
      {{0.004, 0.001, 0.003, 0.002}, 0.003, "median 3.0 ms, max 4.0 ms"},
  };
  for (const auto& c : cases) {
    // Exact comparison of doubles holds because median returns one of the elements without
    // computing on it.
    EXPECT_EQ(median(c.values), c.median) << c.text;
    EXPECT_EQ(timingText(c.values), c.text);
  }
}

// The cases cover the line in the middle and at the start of the text, a text without it, a line
// with no digits and an empty text. 1536 / 1024 is exactly 1.5, so equality is fine here too.
TEST(PerfTools, ResidentMemoryComesFromTheStatusLineOrIsMinusOne) {
  const std::pair<std::string_view, double> cases[] = {
      {"Name:\tquorvale\nVmPeak:\t 9000 kB\nVmRSS:\t    2048 kB\nVmData: 1 kB\n", 2.0},
      {"VmRSS: 1536 kB\n", 1.5},
      {"Name:\tquorvale\nVmPeak:\t 9000 kB\n", -1},
      {"VmRSS:\t  kB\n", -1},
      {"", -1},
  };
  for (const auto& [status, mebibytes] : cases)
    EXPECT_EQ(residentMiBOf(status), mebibytes) << status;
  // The one check on the live process; it needs a readable /proc.
  EXPECT_GT(memoryFootprintMB(), 0);
}

TEST(PerfTools, TheScanKeepsJpegsOfTheFolderInNaturalOrder) {
  const fs::path folder = testing::testFolder("perf-scan");
  for (const char* name : {"X10.JPG", "x2.jpg", "a.Jpeg", "b.jpe", "c.png", "d.jpg.txt"})
    std::ofstream(folder / name) << "not a photo";
  // A matching name below the folder and a directory that is itself named like a photo must both
  // stay out.
  fs::create_directories(folder / "sub");
  std::ofstream(folder / "sub" / "e.jpg") << "below";
  fs::create_directories(folder / "folder.jpg");

  std::vector<std::string> names;
  for (const fs::path& photo : scanPhotos(folder)) names.push_back(photo.filename().string());
  // The order ignores case and compares numbers by value: x2 comes before X10, although plain text
  // order would put "X10" first.
  EXPECT_EQ(names, (std::vector<std::string>{"a.Jpeg", "x2.jpg", "X10.JPG"}));

  // Neither a missing folder nor a file lists anything.
  EXPECT_TRUE(scanPhotos(folder / "missing").empty());
  EXPECT_TRUE(scanPhotos(folder / "x2.jpg").empty());
  fs::remove_all(folder);
}

// The value is compared as text, so a grouping comma or a blank on either side is enough to turn
// profiling off.
TEST(PerfTools, OnlyThePlainDigitsOfAPassSizeProfileIt) {
  const std::pair<std::optional<std::string>, bool> cases[] = {
      {"1000", true},  {"1,000", false}, {" 1000", false},      {"1000 ", false},
      {"2000", false}, {"", false},      {std::nullopt, false},
  };
  for (const auto& [value, profiled] : cases)
    EXPECT_EQ(profiles(value, 1000), profiled) << value.value_or("unset");
}

class PaintCounter : public QWidget {
 public:
  int paints = 0;

 protected:
  void paintEvent(QPaintEvent*) override { ++paints; }
};

TEST(PerfTools, AWindowUpdatePaintsWhatIsPendingExactlyOnce) {
  // Qt needs its application object before the first widget is made.
  selfcheck::testing::application();
  QWidget window;
  window.resize(200, 100);
  auto* counter = new PaintCounter;
  // The window owns the counter from here and deletes it at the end of the test.
  counter->setParent(&window);
  counter->setGeometry(10, 10, 50, 50);
  window.show();
  // Shown and exposed, as a window is by the time a stage drives it.
  auto exposed = [](QObject& context) -> selfcheck::Task<int> {
    const selfcheck::Waits waits(context, {});
    co_await selfcheck::sleep(waits, selfcheck::Milliseconds{100});
    co_return 0;
  };
  (void)selfcheck::testing::runOnEventLoop(exposed(window));
  // Clears what showing the window left pending, so the count starts from a painted window.
  updateWindow(window);
  counter->paints = 0;

  counter->update();
  // The second request lies inside the first, and both must merge into a single paint.
  counter->update(QRect(0, 0, 5, 5));
  updateWindow(window);
  EXPECT_EQ(counter->paints, 1);
  updateWindow(window);
  EXPECT_EQ(counter->paints, 1) << "nothing was pending";
}

}  // namespace
}  // namespace quorvale::devmodes::perf
