// Every text the windows paint is in the face its content calls for: words and sentences in
// the interface face, figures in the digits face where the design asks for monospaced digits.

#include <gtest/gtest.h>

#include <QLabel>
#include <QMainWindow>
#include <algorithm>
#include <functional>
#include <set>

#include "app/kit/painted_texts.hpp"
#include "app/onboarding/welcome_sheet.hpp"
#include "app/platform/fonts.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/shell/workspace_view.hpp"
#include "app/shell/workspace_view_factory.hpp"
#include "app/workspace/sheet_host.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

using testing::PaintedText;
using testing::WorkspaceFixture;

const QString digitsFamily = familyName(FontFace::digits);

// A text with a word in it painted in the coding font, or one of `figures` painted in anything
// else: one line each.
std::vector<std::string> wrongFaces(const std::vector<PaintedText>& painted,
                                    const std::set<QString>& figures) {
  std::vector<std::string> wrong;
  std::set<QString> seen;
  for (const PaintedText& item : painted) {
    const QString text = item.text.trimmed();
    if (text.isEmpty()) continue;
    const bool digits = item.family == digitsFamily;
    if (digits && figureFace(text) != FontFace::digits)
      wrong.push_back("words in the digits face: " + text.toStdString());
    if (figures.contains(text)) {
      seen.insert(text);
      if (!digits)
        wrong.push_back("figures in " + item.family.toStdString() + ": " + text.toStdString());
    }
  }
  for (const QString& figure : figures) {
    if (!seen.contains(figure)) wrong.push_back("never painted: " + figure.toStdString());
  }
  return wrong;
}

std::string lines(const std::vector<std::string>& wrong) {
  std::string joined;
  for (const std::string& line : wrong) joined += line + "\n";
  return joined;
}

// The workspace with each inspector tab in front: the "Fit to" prompt is a sentence; the
// summary's bare counts and size are figures, its length and rate are not; the burn-in preview
// of a timecode alone is figures.
TEST(TextFaces, TheWorkspaceSetsWordsInTheInterfaceFaceAndFiguresInTheDigitsFace) {
  Project project = testing::timeline(3, 24);
  project.overlay.burnIn = BurnIn{};
  project.overlay.burnIn->templateText = "{timecode}";
  WorkspaceFixture f(std::move(project));
  QMainWindow window;
  auto* host = new SheetHost(&window);
  window.setCentralWidget(makeWorkspaceView(*f.workspace, *host));
  window.resize(1440, 1400);
  window.show();
  testing::processPendingEvents();

  const struct {
    InspectorTab tab;
    std::set<QString> figures;
  } tabs[] = {
      {InspectorTab::clip, {}},
      {InspectorTab::sequence, {QStringLiteral("3"), QStringLiteral("72")}},
      {InspectorTab::audio, {}},
      {InspectorTab::overlays, {QStringLiteral("00:00:00:00")}},
  };
  for (const auto& [tab, figures] : tabs) {
    SCOPED_TRACE(static_cast<int>(tab));
    if (tab == InspectorTab::clip) f.workspace->selectTimelineClip(0, {});
    f.workspace->showInspectorTab(tab);
    testing::processPendingEvents();
    const auto wrong = wrongFaces(testing::paintedTexts(window), figures);
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
  }
}

// Each page of the export sheet: the per-cent counter and the frame sizes are figures, the
// time left, the speed and the facts with units are words.
TEST(TextFaces, TheExportSheetSetsItsCountersAndSizesInTheDigitsFace) {
  WorkspaceFixture f(testing::timeline(2));
  ExportSession& session = f.workspace->exportSession();
  ExportResult result;
  result.url = "/Movies/A.mp4";
  result.size = {1920, 1080};
  result.frameCount = 48;
  result.durationSeconds = 2;
  result.fileSize = 1'200'000;
  result.elapsedSeconds = 1.5;
  const struct {
    const char* page;
    std::function<void()> present;
    std::set<QString> figures;
  } pages[] = {
      {"settings", [&] { session.presentState(ExportSession::Idle{}, {}, {}, {}); }, {}},
      {"progress",
       [&] {
         session.presentState(ExportSession::Exporting{}, ExportProgress{20, 60, 1.5},
                              "/Movies/A.mp4", ExportSettings{});
       },
       {QStringLiteral("33%")}},
      {"finished",
       [&] {
         session.presentState(ExportSession::Finished{result}, {}, "/Movies/A.mp4",
                              ExportSettings{});
       },
       {QStringLiteral("1920 × 1080")}},
  };
  for (const auto& [page, present, figures] : pages) {
    SCOPED_TRACE(page);
    present();
    ExportSheet sheet(*f.workspace);
    sheet.show();
    testing::processPendingEvents();
    auto wanted = figures;
    if (std::string_view(page) == "settings") {
      const auto* size = sheet.findChild<QLabel*>(QStringLiteral("outputSize"));
      ASSERT_NE(size, nullptr);
      wanted.insert(size->text());
    }
    const auto wrong = wrongFaces(testing::paintedTexts(sheet), wanted);
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
  }
  session.presentState(ExportSession::Idle{}, {}, {}, {});
}

// The welcome sheet: the shape rows' ratios and sizes and the numbered panels are figures; the
// 4K row's ratio is a name.
TEST(TextFaces, TheWelcomeSheetSetsRatiosSizesAndPanelNumbersInTheDigitsFace) {
  WorkspaceFixture f;
  WelcomeFlow& flow = WelcomeFlow::of(*f.workspace);
  flow.presentWelcome();
  WelcomeSheet sheet(*f.workspace, nullptr);
  sheet.show();
  testing::processPendingEvents();
  flow.model()->setProjectTemplate(ProjectTemplate::timelapse);
  const std::pair<WelcomePage, std::set<QString>> pages[] = {
      {WelcomePage::intent, {}},
      {WelcomePage::shape,
       {QStringLiteral("16:9"), QStringLiteral("9:16"), QStringLiteral("1920 × 1080"),
        QStringLiteral("3840 × 2160")}},
      {WelcomePage::workspace,
       {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}},
      {WelcomePage::start, {}},
  };
  for (const auto& [page, figures] : pages) {
    SCOPED_TRACE(static_cast<int>(page));
    flow.model()->setPage(page);
    testing::processPendingEvents();
    const auto painted = testing::paintedTexts(sheet);
    const auto wrong = wrongFaces(painted, figures);
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
    if (page == WelcomePage::shape) {
      const bool nameInInterface = std::ranges::any_of(painted, [](const PaintedText& item) {
        return item.text == QStringLiteral("4K") && item.family == familyName(FontFace::interface);
      });
      EXPECT_TRUE(nameInInterface);
    }
  }
  sheet.close();
}

}  // namespace
}  // namespace quorvale::app
