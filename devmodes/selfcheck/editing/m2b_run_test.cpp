// The editing stages run alone on what the main run hands them: a real window with the sample
// project and the test tone, in an installed test environment.

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QImageReader>
#include <QTimer>
#include <cstdlib>

#include "devmodes/selfcheck/editing/check_output.hpp"
#include "devmodes/selfcheck/editing/m2b_driver.hpp"
#include "devmodes/selfcheck/editing/stage_fixture.hpp"
#include "devmodes/selfcheck/editing/stage_limit.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"

namespace quorvale::devmodes {
namespace {

using selfcheck::RunError;
using selfcheck::Task;

// A default result means success, so a run that threw is told apart by the failed expectation in
// run(), not by this value.
struct RunOutput {
  std::expected<void, RunError> result;
  std::string text;
  std::int64_t passed = 0;
  std::int64_t failed = 0;
  bool agreesWithChecker = false;

  // Matches a whole line, with a newline required on both sides, so “== Inspector” does not match
  // “== Inspector tabs”. mentions() accepts any fragment.
  bool has(std::string_view line) const {
    return text.find("\n" + std::string(line) + "\n") != std::string::npos;
  }
  bool mentions(std::string_view part) const { return text.find(part) != std::string::npos; }
};

// Each test gets a new fixture, and run() takes it through loading, stages, summary and output
// checker. A test may call run() several times; each call loads the sample project again into the
// same window.
class M2bRun : public ::testing::Test {
 protected:
  M2bRun() {
    selfcheck::testing::application();
    auto made = StageFixture::make();
    // If the fixture can't be made the pointer stays null, which is why the tests assert it before
    // anything else.
    if (made) fixture = std::move(*made);
  }
  ~M2bRun() override {
    // The fixture goes first, then the limit variable is removed, so that a limit doesn't carry
    // over into later tests of the same process.
    fixture.reset();
    ::unsetenv(stageLimitVariable);
  }

  // The stages up to `limit` on the sample project (changed by `change`), their lines closed
  // with the summary a run prints and judged by the output checker.
  RunOutput run(const char* limit, std::function<void(Project&)> change = {},
                bool withTone = true) {
    ::setenv(stageLimitVariable, limit, 1);
    // The process id and the counter give each run its own file, also when several test processes
    // share the folder.
    CheckOutput output(std::filesystem::path(::testing::TempDir()) /
                       fmt::format("m2b-{}-{}.txt", ::getpid(), runs++));
    EXPECT_TRUE(output.isOpen());
    // Takes all it needs as parameters, which a coroutine keeps in its frame; captures would live
    // only in the lambda object. The references point to objects that outlive the run.
    auto task = [](StageFixture& f, selfcheck::SmokeChecks& c, const selfcheck::Waits& w,
                   std::function<void(Project&)> ch,
                   bool tone) -> Task<std::expected<void, RunError>> {
      auto loading = f.loadSampleProject(w, std::move(ch), tone);
      // A project that fails to load ends the task before any stage has run.
      if (auto loaded = co_await std::move(loading); !loaded) co_return loaded;
      auto stages = runM2b(c, f.workspace(), f.window().data(), f.undoStack(), f.runFolder(), w);
      co_return co_await std::move(stages);
    };
    auto outcome = selfcheck::testing::runOnEventLoop(
        task(*fixture, output.checks(), waits, std::move(change), withTone));
    RunOutput out;
    EXPECT_EQ(outcome.index(), 0u) << "the run threw";
    // Index 0 holds the task's result; another index means an exception, already reported by the
    // line above.
    if (outcome.index() == 0) out.result = std::get<0>(outcome);
    out.passed = output.checks().passed();
    out.failed = output.checks().failed();
    int status = 0;
    // finish supplies the status that the checker is given below, so it has to come first.
    out.text = output.finish(&status);
    out.agreesWithChecker = output.agreesWithChecker(
        std::filesystem::path(QUORVALE_SOURCE_DIR) / "scripts/check-selfcheck-output", status);
    return out;
  }

  std::unique_ptr<StageFixture> fixture;
  QObject context;
  std::stop_source interruption;
  // Built from the two members above, so it has to be declared after them.
  selfcheck::Waits waits{context, interruption.get_token()};
  int runs = 0;
};

TEST_F(M2bRun, TheEightStagesPassOnTheSampleProjectAndPutItBack) {
  ASSERT_TRUE(fixture);
  // Limit 8 ends the run after the relink stage, so the export and menu stages stay out of this
  // test.
  const RunOutput out = run("8");
  ASSERT_TRUE(out.result) << out.result.error().message << "\n" << out.text;
  EXPECT_EQ(out.failed, 0) << out.text;
  EXPECT_FALSE(out.mentions("✗")) << out.text;
  for (const char* header :
       {"== Inspector tabs", "== Inspector: clip edits", "== Inspector: multi-selection",
        "== Sequence: frame rate, Fit to Duration, canvas", "== Audio", "== Overlays",
        "== Match banner", "== Relink"})
    EXPECT_TRUE(out.has(header)) << header;
  // These are the five stages with a label in the driver's table; the later three have no such
  // line to look for.
  for (const char* label : {"the tab checks", "the clip edits", "the multi-selection checks",
                            "the sequence checks", "the audio checks"})
    EXPECT_TRUE(out.has(
        fmt::format("✓ {} leaves the project as it found it (undo walked back exactly)", label)))
        << label;
  EXPECT_TRUE(
      out.has("✓ typing 12 into the Duration field and pressing Return sets 12 frames (one step)"));
  EXPECT_TRUE(out.agreesWithChecker);
  // The stages' photos stay where they made them, at their sizes; the project is the sample
  // project again.
  for (const auto& [file, size] : {std::pair{"Photos 4x3/Sunrise 004.jpg", QSize(2400, 1800)},
                                   {"More 4x3/Sunrise 002.jpg", QSize(800, 600)},
                                   {"Relink B/nested/Sunrise 003.jpg", QSize(640, 360)}}) {
    const std::filesystem::path photo = fixture->runFolder() / file;
    // A missing or unreadable picture gives an invalid size, so this also proves that the file is
    // there.
    EXPECT_EQ(QImageReader(QString::fromStdString(photo.string())).size(), size) << file;
  }
  app::Workspace* workspace = fixture->workspace().data();
  QUndoStack* undoStack = fixture->undoStack().data();
  ASSERT_NE(workspace, nullptr);
  ASSERT_NE(undoStack, nullptr);
  EXPECT_EQ(workspace->project().clips.size(), 48u);
  // Restore on top of the undo stack shows that the driver reached its last step and changed
  // something there.
  EXPECT_EQ(undoStack->undoText(), QStringLiteral("Restore"));
}

TEST_F(M2bRun, TheLimitEndsTheRunAfterItsStage) {
  ASSERT_TRUE(fixture);
  const std::string typed =
      "✓ typing 12 into the Duration field and pressing Return sets 12 frames (one step)";
  // Limits below the first number still let stage 1 run, since the driver tests the limit only
  // after a stage.
  for (const char* limit : {"0", "-1"}) {
    const RunOutput out = run(limit);
    ASSERT_TRUE(out.result) << limit;
    EXPECT_TRUE(out.has("== Inspector tabs")) << limit;
    EXPECT_FALSE(out.mentions("== Inspector: clip edits")) << limit;
    EXPECT_EQ(out.failed, 0) << out.text;
    // Stage 1 undid its edit, so the Restore found nothing to put back.
    QUndoStack* undoStack = fixture->undoStack().data();
    ASSERT_NE(undoStack, nullptr);
    // The stages can leave the stack in different states, so only the absence of a Restore step is
    // asserted.
    EXPECT_NE(undoStack->undoText(), QStringLiteral("Restore")) << limit;
  }
  const RunOutput two = run("2");
  EXPECT_TRUE(two.has("== Inspector: clip edits"));
  EXPECT_FALSE(two.mentions("typing 12 into the Duration field"));
  EXPECT_FALSE(two.mentions("== Inspector: multi-selection"));
  // Going on past stage 2 brings in the typed fields and stage 3, while the sequence checks, stage
  // 4, stay out.
  const RunOutput three = run("3");
  EXPECT_TRUE(three.has(typed)) << three.text;
  EXPECT_TRUE(three.has("== Inspector: multi-selection"));
  EXPECT_FALSE(three.mentions("== Sequence"));
  // The typed fields come after the clip edits' leave-as-found line and before stage 3.
  EXPECT_LT(three.text.find("the clip edits leaves the project"), three.text.find(typed));
  EXPECT_LT(three.text.find(typed), three.text.find("== Inspector: multi-selection"));
  EXPECT_EQ(three.failed, 0) << three.text;
}

TEST_F(M2bRun, AProjectTheStagesDontExpectFailsTheirChecksWithTheReason) {
  ASSERT_TRUE(fixture);
  // Ten clips: each of the first three stages says so once and touches nothing, the typed
  // fields of the clip edits included.
  const RunOutput tenClips = run("3", [](Project& project) {
    // The list is rebuilt from the first ten of the sample's 48 clips. The change is part of
    // loading, before the driver takes its starting copy, so it is not itself a difference.
    project.clips =
        CowList<Clip>(std::vector<Clip>(project.clips.begin(), project.clips.begin() + 10));
  });
  ASSERT_TRUE(tenClips.result);
  for (const char* phase :
       {"Inspector tabs", "Inspector: clip edits", "Inspector: multi-selection"})
    EXPECT_TRUE(
        tenClips.has(fmt::format("✗ {}: the project holds what this stage uses — 10 clips", phase)))
        << tenClips.text;
  for (const char* label : {"the tab checks", "the clip edits", "the multi-selection checks"})
    EXPECT_TRUE(tenClips.has(
        fmt::format("✓ {} leaves the project as it found it (undo walked back exactly)", label)))
        << label;
  // One failure for each of the three stages, and one pass for each comparison, since an untouched
  // project equals its start. The typed fields add no line of their own.
  EXPECT_EQ(tenClips.failed, 3);
  EXPECT_EQ(tenClips.passed, 3);
  EXPECT_TRUE(tenClips.agreesWithChecker);

  // The field clip five frames long: its duration field shows another number.
  const RunOutput longerClip = run("3", [](Project& project) {
    // The stage expects this clip to show 3 frames. At 5 the text doesn't match, and the check
    // fails with the reason typing gives.
    project.clips.modify(5, [](Clip& clip) { clip.durationFrames = 5; });
  });
  ASSERT_TRUE(longerClip.result);
  EXPECT_TRUE(longerClip.mentions(
      "✗ typing 12 into the Duration field and pressing Return sets 12 frames (one step) — "
      "field 0 shows “5”, expected “3”; all: ["))
      << longerClip.text;
}

TEST_F(M2bRun, WithoutASoundtrackTheAudioStageSaysSoOnce) {
  ASSERT_TRUE(fixture);
  // Limit 5 makes the audio stage the last one, so its lines are directly followed by the summary.
  const RunOutput out = run("5", {}, /*withTone=*/false);
  ASSERT_TRUE(out.result);
  const std::size_t audio = out.text.find("== Audio\n");
  ASSERT_NE(audio, std::string::npos) << out.text;
  // Comparing everything from the header to the end rules out extra lines. The number of passes
  // depends on the earlier stages and is taken from the run, while exactly one failure is
  // required.
  EXPECT_EQ(out.text.substr(audio),
            "== Audio\n"
            "✗ a soundtrack is set for the audio checks\n"
            "✓ the audio checks leaves the project as it found it (undo walked back exactly)\n"
            "\n"
            "FAIL: " +
                std::to_string(out.passed) + " checks passed, 1 failed\n")
      << out.text;
}

TEST_F(M2bRun, ARunFolderOtherThanTheEnvironmentsIsRefusedBeforeAnythingIsWritten) {
  ASSERT_TRUE(fixture);
  const std::filesystem::path elsewhere =
      std::filesystem::path(::testing::TempDir()) / fmt::format("elsewhere-{}", ::getpid());
  CheckOutput output(std::filesystem::path(::testing::TempDir()) /
                     fmt::format("m2b-{}-refused.txt", ::getpid()));
  selfcheck::SmokeChecks& checks = output.checks();
  // Called without loading a project first, since the folder guard answers before the window is
  // looked at.
  auto outcome = selfcheck::testing::runOnEventLoop(runM2b(checks, fixture->workspace(),
                                                           fixture->window().data(),
                                                           fixture->undoStack(), elsewhere, waits));
  const auto& result = std::get<0>(outcome);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error().kind, RunError::Kind::failed);
  // Neither the folder nor a single check may exist after the refusal.
  EXPECT_FALSE(std::filesystem::exists(elsewhere));
  EXPECT_EQ(checks.passed() + checks.failed(), 0);
}

TEST_F(M2bRun, AWindowClosedWhileAStageRunsEndsTheRunWithAnError) {
  ASSERT_TRUE(fixture);
  // The window closes from the event loop right after the clip edits' exposure drag, as a
  // user's click would; the stage notices at its next wait.
  QPointer<app::MainWindow> window = fixture->window();
  ASSERT_TRUE(window);
  bool closing = false;
  QObject::connect(&window->undoStack(), &QUndoStack::indexChanged, &context, [&, window] {
    // The signal can come again with the same undo text, so the flag lets only the first one
    // schedule the close.
    if (closing || window.isNull() || window->undoStack().undoText() != "Change Exposure") return;
    closing = true;
    // The zero timer puts the close off until control is back in the event loop. Closing right
    // here could destroy the undo stack while it is still emitting this signal.
    QTimer::singleShot(0, &context, [window] {
      if (window.isNull()) return;
      // A clean stack has no unsaved edits to report when the window closes.
      window->undoStack().setClean();
      window->close();
    });
  });
  const RunOutput out = run("8");
  ASSERT_TRUE(closing) << out.text;
  ASSERT_FALSE(out.result) << out.text;
  // The kind tells a window that went away from a step that failed.
  EXPECT_EQ(out.result.error().kind, RunError::Kind::gone) << out.result.error().message;
  // The pointer clears itself when the window is deleted, so this shows it was destroyed and not
  // just hidden.
  EXPECT_TRUE(window.isNull());
  EXPECT_TRUE(out.has("== Inspector: clip edits"));
  EXPECT_FALSE(out.mentions("== Inspector: multi-selection"));
}

TEST_F(M2bRun, AWindowThatWentAwayEndsTheRunWithAnError) {
  ASSERT_TRUE(fixture);
  CheckOutput output(std::filesystem::path(::testing::TempDir()) /
                     fmt::format("m2b-{}-refused.txt", ::getpid()));
  selfcheck::SmokeChecks& checks = output.checks();
  // The run folder is the right one, so the guard lets the call through and the null window is
  // what ends it, before the first stage.
  auto outcome = selfcheck::testing::runOnEventLoop(runM2b(
      checks, fixture->workspace(), nullptr, fixture->undoStack(), fixture->runFolder(), waits));
  const auto& result = std::get<0>(outcome);
  ASSERT_FALSE(result);
  EXPECT_EQ(result.error(), RunError::gone("the window"));
}

}  // namespace
}  // namespace quorvale::devmodes
