// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include "app/shell/status_bar.hpp"

#include <gtest/gtest.h>

#include <QLocale>

#include "app/kit/accessibility_events_test_support.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace status_bar_test {

using testing::WorkspaceFixture;

TEST(StatusBar, FollowsTheWorkspace) {
  // Numbers are grouped by the default locale, so it is pinned for the test and put back at the
  // end.
  const QLocale saved;
  QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
  testing::installTheme();
  WorkspaceFixture f;
  StatusBar bar(*f.workspace);
  // The constructor refreshes at once, so nothing has to be waited for here; later changes reach
  // the bar only once the pending events have run.
  EXPECT_EQ(bar.summaryText(), QStringLiteral("No media"));
  EXPECT_TRUE(std::holds_alternative<std::monostate>(bar.activity()));

  f.workspace->apply(QStringLiteral("Add Clips"),
                     [](Project& p) { p = quorvale::testing_support::timeline(3, 50); });
  f.workspace->editor().setSelection({quorvale::testing_support::clipID(1)});
  f.workspace->editor().setStatusMessage(
      StatusMessage{"Imported 3 images", StatusMessage::Kind::info});
  testing::processPendingEvents();
  // Three clips of 50 frames make 150 frames, 5 seconds at the project's 30 frames a second. The
  // check stops at the tilde, so the estimated size and the format are left open.
  EXPECT_TRUE(bar.summaryText().startsWith(QStringLiteral("3 clips  ·  1 selected  ·  5s  ·  ~")))
      << bar.summaryText().toStdString();
  EXPECT_EQ(bar.activity(), (Activity{MessageActivity{"Imported 3 images", false}}));

  // The message is still set: the import outranks it.
  f.workspace->editor().setImportProgress(ImportProgress{2, 10});
  testing::processPendingEvents();
  EXPECT_EQ(bar.activity(), (Activity{ImportActivity{"Importing 2 of 10…", 2, 10}}));
  QLocale::setDefault(saved);
}

// A message passes where the focus never goes, so it is spoken as it comes: the bar is a
// status bar whose message appears as a notification, once per message; the import's bar is
// named and tells its value.
TEST(StatusBar, MessagesAreSpokenAndTheImportTellsItsProgress) {
  testing::installTheme();
  WorkspaceFixture f;
  QWidget window;
  auto* bar = new StatusBar(*f.workspace, &window);
  window.show();
  // Made after the window has been shown, so the events of that first showing aren't in it.
  testing::AccessibleEventLog log;
  EXPECT_EQ(QAccessible::queryAccessibleInterface(bar)->role(), QAccessible::StatusBar);

  EditorState& editor = f.workspace->editor();
  // Events run after each step, since the bar would otherwise fold the steps into one refresh and
  // tell only the last value.
  for (std::int64_t done : {0, 1, 2, 4}) {
    editor.setImportProgress(ImportProgress{done, 4});
    testing::processPendingEvents();
  }
  // Both changes fall into one refresh, so the bar goes straight from import to message. The
  // second, identical message leaves the text as it was and isn't spoken; the third has a new text
  // and is.
  editor.setImportProgress(std::nullopt);
  editor.setStatusMessage(StatusMessage{"Imported 4 images", StatusMessage::Kind::info});
  testing::processPendingEvents();
  editor.setStatusMessage(StatusMessage{"Imported 4 images", StatusMessage::Kind::info});
  testing::processPendingEvents();
  editor.setStatusMessage(StatusMessage{"Relinked 2 files", StatusMessage::Kind::info});
  testing::processPendingEvents();

  std::vector<QString> values;
  for (const auto& e : log.of(QAccessible::ValueChanged)) {
    EXPECT_EQ(e.role, QAccessible::ProgressBar);
    EXPECT_EQ(e.name, QStringLiteral("Import progress"));
    values.push_back(e.value);
  }
  // Whole percent of 4 images. The 0 counts as a change because a new QProgressBar starts below
  // its minimum.
  EXPECT_EQ(values, (std::vector<QString>{"0", "25", "50", "100"}));
  EXPECT_TRUE(log.unforwardedValueChanges().empty());
  std::vector<QString> spoken;
  for (const auto& e : log.of(QAccessible::ObjectShow)) {
    if (e.role != QAccessible::Notification) continue;
    spoken.push_back(e.name);
    const QObject* object = e.object.data();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->parent(), bar);
  }
  // The import is heard once, when its label appears; the later steps only rename a label that is
  // already showing.
  EXPECT_EQ(spoken,
            (std::vector<QString>{"Importing 0 of 4…", "Imported 4 images", "Relinked 2 files"}));
}

// A photo whose file is in place but cut short is counted apart from the missing ones.
TEST(StatusBar, CountsPhotosThatCantBeReadApartFromOfflineOnes) {
  testing::installTheme();
  fixtures::ScratchFolder folder;
  Project project = quorvale::testing_support::timeline(3, 50);
  // Only the first of the three images gets a file on disk, so the other two are the ones offline.
  project.assets.modify(0, [&](MediaAsset& a) { a.path = (folder / "cut.jpg").string(); });
  fixtures::writeCutShortJpeg(folder / "cut.jpg");
  WorkspaceFixture f(project);
  StatusBar bar(*f.workspace);
  f.workspace->refreshMissingAssets();
  testing::processPendingEvents();
  EXPECT_TRUE(bar.summaryText().endsWith(QStringLiteral("  ·  2 images offline")))
      << bar.summaryText().toStdString();
  testing::noteDamaged(*f.workspace, project.assets[0].path);
  testing::processPendingEvents();
  EXPECT_TRUE(
      bar.summaryText().endsWith(QStringLiteral("  ·  2 images offline  ·  1 image can't be read")))
      << bar.summaryText().toStdString();
}

TEST(SequenceSummary, SizeRateAndLengthFollowTheTextSize) {
  testing::installTheme();
  WorkspaceFixture f(quorvale::testing_support::timeline(2, 75));
  // A height of 26 scales to 28.6 and 32.5, which round to 29 and 33.
  for (const auto& [scale, height] : {std::pair{1.0, 26}, {1.1, 29}, {1.25, 33}}) {
    const testing::ScopedTextScale scoped(scale);
    SequenceSummary summary(*f.workspace);
    EXPECT_EQ(summary.sizeHint().height(), height);
    // Two clips of 75 frames: 150 frames, or 5 seconds at 30 a second.
    EXPECT_EQ(summary.text().length, QStringLiteral("00:00:05:00"));
  }
  f.workspace->preferences().setShowFrameNumbers(true);
  SequenceSummary summary(*f.workspace);
  EXPECT_EQ(summary.text().length, QStringLiteral("150 frames"));
  // The spoken label has the bare number, while the visible text adds the unit.
  EXPECT_TRUE(summary.accessibleName().endsWith(QStringLiteral("duration 150")));
}

}  // namespace status_bar_test
}  // namespace quorvale::app
