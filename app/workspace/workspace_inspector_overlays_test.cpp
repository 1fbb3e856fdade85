/*
 * Runs the overlay edits and the inspector's file dialogs through a fixture's workspace, and
 * checks the resulting project together with the names of the undo steps. The first tests turn the
 * burn-in and the watermark on and off and follow a chosen image into a saved file. The dialog
 * tests accept or reject the returned QFileDialog directly and process events before looking at
 * the project where the outcome may arrive later. Window gives those dialogs a registered parent
 * and has to be destroyed before the fixture whose workspace it refers to.
 */
#include <gtest/gtest.h>

#include <QDate>
#include <QDialog>
#include <QDir>
#include <QFileDialog>
#include <QWidget>
#include <cstdio>
#include <memory>
#include <string>

#include "app/document/document_saving.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/base/canonical_path.hpp"
#include "core/platform/av/audio_test_files.hpp"

namespace quorvale::app {
namespace {

using testing::processEventsUntil;
using testing::timeline;
using testing::WorkspaceFixture;

// The project starts with a burn-in that differs from the default in text and position, so keeping
// it, replacing it by the default and restoring it can be told apart.
TEST(WorkspaceInspectorOverlays, BurnInOnTwiceIsOneStepAndOffThenOnGivesTheDefault) {
  Project project = timeline(2);
  BurnIn earlier = WorkspaceInspectorEdits::newBurnIn();
  earlier.templateText = "{frame}";
  earlier.position = OverlayPosition::top;
  project.overlay.burnIn = earlier;

  WorkspaceFixture f(project);
  Workspace& w = *f.workspace;
  w.setBurnInEnabled(true);
  // Turning on what is already on leaves the project equal, and an apply without a change records
  // no step.
  EXPECT_TRUE(f.steps().empty());
  w.setBurnInEnabled(false);
  w.setBurnInEnabled(true);
  w.setBurnInEnabled(true);
  // Three calls, two steps: the second "on" finds the burn-in just added and keeps it.
  EXPECT_EQ(f.steps(), (std::vector<std::string>{"Remove Burn-in", "Add Burn-in"}));
  const BurnIn expected{.templateText = "{filename}",
                        .position = OverlayPosition::bottomLeft,
                        .size = 0.035,
                        .color = RGBA::white(),
                        .backing = true};
  EXPECT_EQ(f.document.project().overlay.burnIn, expected);
  // The first undo takes back "Add Burn-in", which leaves none; the second takes back "Remove
  // Burn-in" and returns the earlier one with its own text and position, not the default.
  f.undo.undo();
  EXPECT_FALSE(f.document.project().overlay.burnIn.has_value());
  f.undo.undo();
  EXPECT_EQ(f.document.project().overlay.burnIn, earlier);
}

TEST(WorkspaceInspectorOverlays, AWatermarkTurnedOnIsThisYearsTextAtTheBottomRight) {
  WorkspaceFixture f(timeline(2));
  Workspace& w = *f.workspace;
  w.setWatermarkEnabled(true);
  w.setWatermarkEnabled(true);
  // The text is built from today's date as the code under test does it, so the expectation holds
  // in whatever year the test runs.
  const Watermark expected{.text = "© " + std::to_string(QDate::currentDate().year()),
                           .imagePath = std::nullopt,
                           .opacity = 0.6,
                           .position = OverlayPosition::bottomRight,
                           .size = 0.04};
  EXPECT_EQ(f.document.project().overlay.watermark, expected);
  // The position is moved off the default so that the next "on" would show if it put a fresh
  // watermark in place of this one.
  w.updateOverlay(QStringLiteral("Move Watermark"),
                  [](OverlaySettings& o) { o.watermark->position = OverlayPosition::topLeft; });
  w.setWatermarkEnabled(true);  // keeps the one that is there
  EXPECT_EQ(f.document.project().overlay.watermark->position, OverlayPosition::topLeft);
  w.setWatermarkEnabled(false);
  // The second "off" resets an empty optional, so it changes nothing and is missing from the steps
  // below.
  w.setWatermarkEnabled(false);
  EXPECT_FALSE(f.document.project().overlay.watermark.has_value());
  EXPECT_EQ(f.steps(),
            (std::vector<std::string>{"Add Watermark", "Move Watermark", "Remove Watermark"}));
}

// Choosing an image without a watermark makes an image watermark with no text; the saved
// file names the image and keeps its grant.
TEST(WorkspaceInspectorOverlays, AChosenImageMakesAnImageWatermarkWhosePathAndGrantAreSaved) {
  fixtures::TemporaryFolder folder;
  const auto logo = folder / "logo.png";
  // Plain text under an image's name is enough here: setWatermarkImage stores a path and a grant
  // and does not decode the file.
  fixtures::writeFile(logo, "an image, as far as the watermark knows");
  // The expected path is made canonical as well, since a temporary folder can be reached through a
  // symbolic link and the raw path would then differ from the stored one.
  const std::string path = canonicalPath(logo.string());

  WorkspaceFixture f(timeline(1));
  f.workspace->setWatermarkImage(logo);
  const Watermark expected{.text = "",
                           .imagePath = path,
                           .opacity = 0.6,
                           .position = OverlayPosition::bottomRight,
                           .size = 0.04};
  EXPECT_EQ(f.document.project().overlay.watermark, expected);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Watermark Image"});

  const auto file = folder / "film.quorvale";
  // Empty until the save calls back, then true or false for its outcome. The wait below ends on
  // either, and the separate assertion tells a failed save from one that never finished.
  std::optional<bool> saved;
  saveDocument(f.document, file, [&](auto outcome) { saved = outcome.has_value(); });
  ASSERT_TRUE(processEventsUntil([&] { return saved.has_value(); }));
  ASSERT_TRUE(*saved);
  // Reads the saved file with the jq command instead of the app's own loader, so a mistake shared
  // by saving and loading can't hide. With -r a string is printed without quotes and with a line
  // end, hence the "\n" in the expectations.
  const auto read = [&](const std::string& filter) {
    const std::string command = "jq -r '" + filter + "' " + fixtures::quoted(file);
    // The unique_ptr closes the pipe with pclose on return; if popen fails it holds null, the loop
    // is skipped and the empty result fails the comparison.
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    std::string out;
    char buffer[512];
    while (pipe && fgets(buffer, sizeof buffer, pipe.get()) != nullptr) out += buffer;
    return out;
  };
  EXPECT_EQ(read(".overlay.watermark.imagePath"), path + "\n");
  // A single "false" line proves two things: exactly one grant has this path, and it is for a
  // file. No grant would print nothing, two would print two lines.
  EXPECT_EQ(read(".grants[] | select(.path == \"" + path + "\") | .isDirectory"), "false\n");
}

// --- The dialogs -----------------------------------------------------------------------------

// A window registered for the workspace, shown offscreen.
struct Window {
  explicit Window(Workspace& shown) : workspace(shown) {
    widget.resize(800, 600);
    widget.show();
    // Registered last, when the widget is sized and shown, so a lookup by workspace finds a
    // finished window.
    WorkspaceRegistry::shared().registerWindow(&workspace, &widget);
  }
  // The body runs before the members are destroyed, so the registry lets go while the widget still
  // exists. Tests declare the Window after the fixture; locals are destroyed in reverse order,
  // which keeps the workspace reference valid here.
  ~Window() { WorkspaceRegistry::shared().remove(&workspace); }
  Workspace& workspace;
  QWidget widget;
};

TEST(WorkspaceInspectorDialogs, TitlesLabelsAndFiltersFollowWhatIsChosen) {
  fixtures::TemporaryFolder folder;
  const auto tone = folder / "tone.wav";
  fixtures::writeWav(tone, 8000, 1, fixtures::sine(8000, 1, 8000, 440, 0.5));
  WorkspaceFixture f(timeline(1));
  Window window(*f.workspace);

  QFileDialog* choose = f.workspace->presentSoundtrackPanel();
  EXPECT_EQ(choose->windowTitle(), QStringLiteral("Choose Soundtrack"));
  EXPECT_EQ(choose->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
  EXPECT_EQ(choose->parentWidget(), &window.widget);
  EXPECT_EQ(choose->windowModality(), Qt::WindowModal);
  EXPECT_EQ(choose->fileMode(), QFileDialog::ExistingFile);
  // Qt's own dialog is needed for the steps below, which select a file and accept from code.
  EXPECT_TRUE(choose->testOption(QFileDialog::DontUseNativeDialog));
  const QString audio = choose->nameFilters().join(QLatin1Char(' '));
  // The bracketed letters match either case, so "*.[wW][aA][vV]" takes both tone.wav and TONE.WAV.
  for (const char* pattern : {"*.[mM][pP]3", "*.[wW][aA][vV]", "*.[fF][lL][aA][cC]"})
    EXPECT_TRUE(audio.contains(QLatin1String(pattern))) << pattern;
  EXPECT_FALSE(audio.contains(QLatin1String("*.[jJ][pP][gG]")));

  // The chosen file is loaded.
  choose->selectFile(QString::fromStdString(tone.string()));
  // QFileDialog makes accept() protected, while QDialog has it public; the call through the base
  // is virtual and still runs the file dialog's version.
  static_cast<QDialog*>(choose)->accept();
  // The file is read in the background and the result posted back, so the soundtrack is there only
  // after events have run.
  ASSERT_TRUE(processEventsUntil([&] { return f.document.project().soundtrack.has_value(); }));
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Soundtrack"});

  // The same call now gives another title, because the project holds a soundtrack by this time.
  QFileDialog* replace = f.workspace->presentSoundtrackPanel();
  EXPECT_EQ(replace->windowTitle(), QStringLiteral("Replace Soundtrack"));
  // It opens where the soundtrack it replaces is, not in the home or working folder.
  EXPECT_EQ(replace->directory().absolutePath(),
            QDir::cleanPath(QString::fromStdString(tone.parent_path().string())));
  replace->reject();

  QFileDialog* image = f.workspace->presentWatermarkImagePanel();
  EXPECT_EQ(image->windowTitle(), QStringLiteral("Choose Watermark Image"));
  EXPECT_EQ(image->labelText(QFileDialog::Accept), QStringLiteral("Choose"));
  const QString images = image->nameFilters().join(QLatin1Char(' '));
  for (const char* pattern : {"*.[jJ][pP][gG]", "*.[pP][nN][gG]"})
    EXPECT_TRUE(images.contains(QLatin1String(pattern))) << pattern;
  image->reject();
  // Lets anything the rejected dialogs queued run first; checked at once, a late change would be
  // missed.
  testing::processPendingEvents();
  EXPECT_FALSE(f.document.project().overlay.watermark.has_value());
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Set Soundtrack"});
}

TEST(WorkspaceInspectorDialogs, TheDialogSitsOnTheShownSheetAndCancelChangesNothing) {
  WorkspaceFixture f(timeline(1));
  Window window(*f.workspace);
  auto* sheet = new QDialog;
  // With a sheet showing, the dialog's parent must be the sheet and not the window beneath it,
  // which the sheet covers.
  SheetHost::forWindow(&window.widget).present(sheet);

  QFileDialog* dialog = f.workspace->presentWatermarkImagePanel();
  EXPECT_EQ(dialog->parentWidget(), sheet);
  dialog->reject();
  testing::processPendingEvents();
  EXPECT_FALSE(f.document.project().overlay.watermark.has_value());
  EXPECT_TRUE(f.steps().empty());
  sheet->reject();
}

TEST(WorkspaceInspectorDialogs, WithoutAWindowTheDialogIsModalOnItsOwn) {
  WorkspaceFixture f(timeline(1));
  // No Window is made in this test, so the registry has none for the workspace and the dialog gets
  // no parent.
  QFileDialog* dialog = f.workspace->presentSoundtrackPanel();
  EXPECT_EQ(dialog->parentWidget(), nullptr);
  // Modal to the window it doesn't have, as every panel without a window: it holds back no
  // other window.
  EXPECT_EQ(dialog->windowModality(), Qt::WindowModal);
  dialog->reject();
}

}  // namespace
}  // namespace quorvale::app
