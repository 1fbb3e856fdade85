// Every text the windows paint is in the interface face; where the design asks for monospaced
// digits, in its tabular form, at its own weight, so a column of values never changes face.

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
namespace text_faces_test {

using testing::PaintedText;
using testing::WorkspaceFixture;

const QString digitsFamily = familyName(FontFace::digits);

// One of `figures` never painted in the tabular form (a control elsewhere may show the same
// words in its own face): one line each.
std::vector<std::string> wrongFaces(const std::vector<PaintedText>& painted,
                                    const std::set<QString>& figures) {
  std::vector<std::string> wrong;
  std::set<QString> seen;
  for (const PaintedText& item : painted) {
    const QString text = item.text.trimmed();
    if (text.isEmpty()) continue;
    if (figures.contains(text) && item.family == digitsFamily) seen.insert(text);
  }
  for (const QString& figure : figures) {
    if (!seen.contains(figure))
      wrong.push_back("never painted with tabular digits: " + figure.toStdString());
  }
  return wrong;
}

// The texts the labels under `root` whose object names start with `prefix` show on screen (a
// value cut to its width shows, and paints, its cut form; one scrolled away paints nothing).
std::set<QString> textsOf(const QObject& root, const QString& prefix) {
  std::set<QString> texts;
  for (const QLabel* label : root.findChildren<QLabel*>()) {
    if (label->objectName().startsWith(prefix) && !label->text().isEmpty() &&
        !label->visibleRegion().isEmpty())
      texts.insert(label->text());
  }
  return texts;
}

// The workspace's whole view in `window`, tall enough that every inspector row is on screen.
void showWorkspaceIn(QMainWindow& window, Workspace& workspace) {
  auto* host = new SheetHost(&window);
  window.setCentralWidget(makeWorkspaceView(workspace, *host));
  window.resize(1440, 1400);
  window.show();
  testing::processPendingEvents();
}

std::string lines(const std::vector<std::string>& wrong) {
  std::string joined;
  for (const std::string& line : wrong) joined += line + "\n";
  return joined;
}

// The workspace with each inspector tab in front: every value of the sequence summary, counts,
// length, rate and estimate alike, and the burn-in preview are set with tabular digits.
TEST(TextFaces, TheWorkspaceSetsItsValuesWithTabularDigits) {
  Project project = testing::timeline(3, 24);
  project.overlay.burnIn = BurnIn{};
  project.overlay.burnIn->templateText = "{timecode}";
  WorkspaceFixture f(std::move(project));
  QMainWindow window;
  showWorkspaceIn(window, *f.workspace);

  const struct {
    InspectorTab tab;
    std::set<QString> figures;
  } tabs[] = {
      {InspectorTab::clip, {}},
      {InspectorTab::sequence, {}},
      {InspectorTab::audio, {}},
      {InspectorTab::overlays, {QStringLiteral("00:00:00:00")}},
  };
  for (const auto& [tab, figures] : tabs) {
    SCOPED_TRACE(static_cast<int>(tab));
    if (tab == InspectorTab::clip) f.workspace->selectTimelineClip(0, {});
    f.workspace->showInspectorTab(tab);
    testing::processPendingEvents();
    // The labels' texts as painted: the estimate row may change while the window paints.
    const auto painted = testing::paintedTexts(window);
    auto wanted = figures;
    if (tab == InspectorTab::sequence) {
      wanted = textsOf(window, QStringLiteral("inspector.summary."));
      EXPECT_TRUE(wanted.contains(QStringLiteral("30 fps"))) << wanted.size();
    }
    const auto wrong = wrongFaces(painted, wanted);
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
  }
}

// Every text of the workspace, with each inspector tab in front, is painted in the interface
// face: none falls back on the platform's generic face for want of a font of its own.
TEST(TextFaces, EveryTextOfTheWorkspaceIsInTheInterfaceFace) {
  WorkspaceFixture f(testing::timeline(3, 24));
  f.workspace->editor().setShowsCustomFrameRate(true);  // its range note beside the field
  QMainWindow window;
  showWorkspaceIn(window, *f.workspace);
  const std::set<QString> faces{familyName(FontFace::interface), digitsFamily};
  std::set<QString> painted;
  for (const InspectorTab tab :
       {InspectorTab::clip, InspectorTab::sequence, InspectorTab::audio, InspectorTab::overlays}) {
    SCOPED_TRACE(static_cast<int>(tab));
    if (tab == InspectorTab::clip) f.workspace->selectTimelineClip(0, {});
    f.workspace->showInspectorTab(tab);
    testing::processPendingEvents();
    for (const PaintedText& item : testing::paintedTexts(window)) {
      painted.insert(item.text);
      EXPECT_TRUE(faces.contains(item.family))
          << "\"" << item.text.toStdString() << "\" in " << item.family.toStdString();
    }
  }
  for (const char* text : {"×", "1 – 120"}) EXPECT_TRUE(painted.contains(QString::fromUtf8(text)));
}

// Each page of the export sheet: the estimate's detail lines, the per-cent counter and every
// fact of the finished page are set with tabular digits, the size beside its neighbours.
TEST(TextFaces, TheExportSheetSetsItsFiguresWithTabularDigits) {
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
      for (const char* line : {"estimateLength", "estimateSize", "estimateRate", "estimateAudio"})
        wanted.merge(textsOf(sheet, QString::fromLatin1(line)));
      EXPECT_TRUE(wanted.contains(QStringLiteral("1920 × 1080")));
    }
    if (std::string_view(page) == "finished") wanted.merge(textsOf(sheet, QStringLiteral("fact.")));
    const auto wrong = wrongFaces(testing::paintedTexts(sheet), wanted);
    EXPECT_TRUE(wrong.empty()) << lines(wrong);
  }
  session.presentState(ExportSession::Idle{}, {}, {}, {});
}

// The welcome sheet: the shape rows' ratios and sizes and the numbered panels are set with
// tabular digits; the 4K row's ratio stands in its column in the same face and weight.
TEST(TextFaces, TheWelcomeSheetSetsRatiosSizesAndPanelNumbersWithTabularDigits) {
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
       {QStringLiteral("16:9"), QStringLiteral("9:16"), QStringLiteral("4K"),
        QStringLiteral("1920 × 1080"), QStringLiteral("3840 × 2160")}},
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
      std::set<int> ratioWeights;
      for (const PaintedText& item : painted) {
        if (item.text == QStringLiteral("16:9") || item.text == QStringLiteral("4K"))
          ratioWeights.insert(item.weight);
      }
      EXPECT_EQ(ratioWeights, std::set<int>{QFont::DemiBold});
    }
  }
  sheet.close();
}

}  // namespace text_faces_test
}  // namespace quorvale::app
