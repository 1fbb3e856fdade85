#include "app/kit/inspector_section.hpp"

#include <gtest/gtest.h>

#include <QLabel>
#include <QProcess>
#include <QTemporaryDir>
#include <memory>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/workspace/preferences.hpp"

namespace {

using namespace quorvale::app;

// Shared preferences over a private file for the test, put back afterwards.
class InspectorSectionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(folder_.isValid());
    file_ =
        std::filesystem::path(folder_.filePath(QStringLiteral("preferences.json")).toStdString());
    Preferences::replaceShared(std::make_unique<Preferences>(file_, std::chrono::milliseconds(0)));
  }
  void TearDown() override {
    Preferences::replaceShared(nullptr);
    TextScale::shared().setScale(TextScale::defaultScale);
  }

  QTemporaryDir folder_;
  std::filesystem::path file_;
};

TEST_F(InspectorSectionTest, CollapsingWritesTheSortedIdsAndDropsTheRows) {
  int built = 0;
  InspectorSectionOptions options;
  options.id = "clip.timing";
  options.title = QStringLiteral("Timing");
  options.reset = [] {};
  options.applyToAll = [] {};
  options.content = [&] {
    ++built;
    return new QLabel(QStringLiteral("rows"));
  };
  InspectorSection section(options);
  InspectorSectionOptions other = options;
  other.id = "audio.level";
  InspectorSection second(other);
  EXPECT_EQ(built, 2);
  EXPECT_EQ(section.resetButton()->toolTip(), QStringLiteral("Reset Timing"));

  section.toggle();
  second.toggle();
  EXPECT_TRUE(section.isCollapsed());
  EXPECT_EQ(section.content(), nullptr);
  EXPECT_TRUE(section.applyToAllButton()->isHidden());
  Preferences::shared().flush();
  QProcess jq;
  jq.start(QStringLiteral("jq"),
           {QStringLiteral("-c"), QStringLiteral(".\"inspector.collapsedSections\""),
            QString::fromStdString(file_.string())});
  ASSERT_TRUE(jq.waitForFinished(5000));
  EXPECT_EQ(jq.readAllStandardOutput().trimmed(), QByteArray(R"(["audio.level","clip.timing"])"));

  // A section made collapsed never builds its rows; two with one id move together.
  InspectorSection twin(options);
  EXPECT_EQ(built, 2);
  twin.toggle();
  EXPECT_FALSE(section.isCollapsed());
  EXPECT_NE(section.content(), nullptr);
  EXPECT_NE(twin.content(), nullptr);
}

TEST_F(InspectorSectionTest, HeaderFollowsTheTextSize) {
  InspectorSectionOptions options;
  options.id = "sequence.canvas";
  options.title = QStringLiteral("Canvas");
  InspectorSection section(options);
  for (const auto& [size, height] :
       {std::pair{TextSize::small, 30}, {TextSize::medium, 33}, {TextSize::large, 38}}) {
    Preferences::shared().setTextSize(size);
    EXPECT_EQ(section.header()->height() == height || section.header()->minimumHeight() == height,
              true)
        << height;
  }
}

}  // namespace
