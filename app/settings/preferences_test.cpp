/*
 * Checks the preferences against real files: what is read, what is written and when. The fixture
 * gives each test a temporary folder of its own, with helpers to place raw text, open an instance
 * over it and read the result back. Where the timing is not the subject, a test calls flush itself
 * instead of waiting for the timer; separate tests cover the timer and the write on destruction.
 * The text size scaling at the end uses no file.
 */
#include "app/settings/preferences.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <fstream>
#include <functional>

#include "app/settings/preferences_file.hpp"
#include "core/platform/files/atomic_file.hpp"

namespace quorvale::app {
namespace preferences_test {

class PreferencesTest : public ::testing::Test {
 protected:
  // The "Quorvale" folder does not exist at first, so a test that stores nothing beforehand also
  // checks that a write makes it.
  std::filesystem::path file() const {
    return std::filesystem::path(folder_.path().toStdString()) / "Quorvale" / "preferences.json";
  }
  // The stream is a temporary, closed at the end of its statement, so the text is in the file
  // before an instance reads it. Opening it this way also empties an earlier file.
  void store(const std::string& text) const {
    std::filesystem::create_directories(file().parent_path());
    std::ofstream(file()) << text;
  }
  // A missing file reads as an empty object, so tests that care whether the file exists ask the
  // file system instead.
  Json stored() const { return readPreferencesFile(file()); }
  // Each call reads the file anew, which makes a second instance stand in for the next launch.
  std::unique_ptr<Preferences> make() const { return std::make_unique<Preferences>(file()); }

  // Deletes the folder with its contents when the fixture goes, and every test has its own
  // fixture.
  QTemporaryDir folder_;
};

TEST_F(PreferencesTest, NothingStoredGivesTheDefaultsAndWritesNothing) {
  {
    // The expected values below repeat the field initializers in the header, so changing a default
    // means changing it here too.
    auto preferences = make();
    EXPECT_TRUE(preferences->addImportsToTimeline());
    EXPECT_EQ(preferences->binViewMode(), BinViewMode::grid);
    EXPECT_EQ(preferences->binThumbnailSize(), 96);
    EXPECT_EQ(preferences->binOrder(), BinOrder::importOrder);
    EXPECT_TRUE(preferences->binAscending());
    EXPECT_EQ(preferences->monitorQuality(), MonitorQuality::auto_);
    EXPECT_FALSE(preferences->loopPlayback());
    EXPECT_FALSE(preferences->showFrameNumbers());
    EXPECT_TRUE(preferences->snapping());
    EXPECT_EQ(preferences->textSize(), TextSize::medium);
    EXPECT_FALSE(preferences->showSafeAreaGuides());
    EXPECT_FALSE(preferences->hasCompletedOnboarding());
    EXPECT_FALSE(preferences->hasSeenTour());
    EXPECT_EQ(preferences->newProjectSetup(), std::nullopt);
    EXPECT_TRUE(preferences->collapsedInspectorSections().empty());
    EXPECT_EQ(preferences->binWidth(), 300);
    EXPECT_EQ(preferences->inspectorWidth(), 320);
    EXPECT_EQ(preferences->timelineHeight(), 270);
  }
  // Checked after the block, once the destructor has run its flush, so it covers that path as
  // well.
  EXPECT_FALSE(std::filesystem::exists(file()));
}

TEST_F(PreferencesTest, ReadsStoredValuesLeniently) {
  struct Case {
    const char* stored;
    std::function<bool(const Preferences&)> holds;
  };
  // Each row pairs the file's whole text with a condition on the instance read from it. Rows with
  // a bad value expect the default; their valid neighbours show that the key is read at all.
  const Case cases[] = {
      {R"({"binThumbnailSize": 500})", [](auto& p) { return p.binThumbnailSize() == 220; }},
      {R"({"binThumbnailSize": 10})", [](auto& p) { return p.binThumbnailSize() == 72; }},
      {R"({"binThumbnailSize": "big"})", [](auto& p) { return p.binThumbnailSize() == 96; }},
      {R"({"pane.binWidth": 2000, "pane.timelineHeight": -5})",
       [](auto& p) { return p.binWidth() == 2000 && p.timelineHeight() == -5; }},
      {R"({"appearance.textSize": "huge"})",
       [](auto& p) { return p.textSize() == TextSize::medium; }},
      {R"({"appearance.textSize": "small"})",
       [](auto& p) { return p.textSize() == TextSize::small; }},
      {R"({"appearance.textSize": "large"})",
       [](auto& p) { return p.textSize() == TextSize::large; }},
      {R"({"binOrder": "colour"})", [](auto& p) { return p.binOrder() == BinOrder::importOrder; }},
      {R"({"binOrder": "fileSize"})", [](auto& p) { return p.binOrder() == BinOrder::fileSize; }},
      {R"({"monitorQuality": "best"})",
       [](auto& p) { return p.monitorQuality() == MonitorQuality::auto_; }},
      {R"({"monitorQuality": "quarter"})",
       [](auto& p) { return p.monitorQuality() == MonitorQuality::quarter; }},
      {R"({"binViewMode": "table"})", [](auto& p) { return p.binViewMode() == BinViewMode::grid; }},
      {R"({"binViewMode": "list"})", [](auto& p) { return p.binViewMode() == BinViewMode::list; }},
      {R"({"snapping": "no"})", [](auto& p) { return p.snapping(); }},
      {R"({"snapping": false, "loopPlayback": 1})",
       [](auto& p) { return !p.snapping() && !p.loopPlayback(); }},
      {R"({"onboarding.newProjectSetup": {"template": "slideshow"}})",
       [](auto& p) { return !p.newProjectSetup(); }},
      {R"({"onboarding.newProjectSetup": {"template": "slideshow", "shape": "square",
           "frameRate": {"numerator": 25, "denominator": 1}}})",
       [](auto& p) {
         // The setup is tested first because looking inside an empty optional is undefined.
         return p.newProjectSetup() &&
                p.newProjectSetup()->projectTemplate == ProjectTemplate::slideshow &&
                p.newProjectSetup()->shape == CanvasShape::square;
       }},
      {R"({"inspector.collapsedSections": ["a", 2]})",
       [](auto& p) { return p.collapsedInspectorSections().empty(); }},
      {R"({"inspector.collapsedSections": ["b", "a"]})",
       [](auto& p) {
         // Sets compare without regard to order, so the stored "b", "a" matches.
         return p.collapsedInspectorSections() == std::unordered_set<std::string>{"a", "b"};
       }},
      {"not json", [](auto& p) { return p.snapping() && p.binThumbnailSize() == 96; }},
      {"[]", [](auto& p) { return p.snapping() && p.textSize() == TextSize::medium; }},
  };
  for (const auto& c : cases) {
    store(c.stored);
    // This instance is gone before the next row is stored. It has no pending keys, so its
    // destructor leaves the file alone.
    auto preferences = make();
    EXPECT_TRUE(c.holds(*preferences)) << c.stored;
  }
}

TEST_F(PreferencesTest, AnAssignmentWritesItsKeyAndKeepsTheFilesOthers) {
  // One key no setting uses and two values that can't be read: all three must come through a write
  // of other keys unchanged.
  store(R"({"futureKey": [1, 2], "onboarding.newProjectSetup": "garbage", "snapping": "no"})");
  auto preferences = make();
  preferences->setBinThumbnailSize(500);
  preferences->setSectionCollapsed("clip.timing", true);
  preferences->setSectionCollapsed("clip.colour", true);
  preferences->flush();
  Json json = stored();
  EXPECT_EQ(json["binThumbnailSize"], 500);  // the clamp belongs to the reading
  // Sorted on writing: "clip.colour" comes first although "clip.timing" was collapsed first.
  EXPECT_EQ(json["inspector.collapsedSections"], Json::parse(R"(["clip.colour", "clip.timing"])"));
  EXPECT_EQ(json["futureKey"], Json::parse("[1, 2]"));
  EXPECT_EQ(json["onboarding.newProjectSetup"], "garbage");  // stays until assigned
  EXPECT_EQ(json["snapping"], "no");
  // The three keys stored at the start plus the two assigned ones; settings left at their defaults
  // are not added.
  EXPECT_EQ(json.size(), 5u);

  // Removes one id of two, so the array shrinks while its key stays.
  preferences->setSectionCollapsed("clip.timing", false);
  preferences->setNewProjectSetup(ProjectSetup(ProjectTemplate::stopMotion, CanvasShape::portrait));
  preferences->flush();
  json = stored();
  EXPECT_EQ(json["inspector.collapsedSections"], Json::parse(R"(["clip.colour"])"));
  EXPECT_EQ(json["onboarding.newProjectSetup"]["template"], "stopMotion");
  EXPECT_EQ(json["onboarding.newProjectSetup"]["shape"], "portrait");

  preferences->setNewProjectSetup(std::nullopt);
  preferences->flush();
  EXPECT_FALSE(stored().contains("onboarding.newProjectSetup"));
  // A new instance finds no key and falls back to no setup.
  EXPECT_EQ(make()->newProjectSetup(), std::nullopt);
}

TEST_F(PreferencesTest, TwoInstancesKeepEachOthersKeys) {
  auto first = make();
  // Made before either one writes, so neither instance sees the other's change in its own fields.
  auto second = make();
  first->setLoopPlayback(true);
  first->flush();
  second->setTextSize(TextSize::large);
  second->flush();
  // The first instance still holds the medium text size here. Its flush writes the pane width
  // alone, so the "large" from the second one stays.
  first->setBinWidth(410);
  first->flush();
  const Json json = stored();
  EXPECT_EQ(json["loopPlayback"], true);
  EXPECT_EQ(json["appearance.textSize"], "large");
  EXPECT_EQ(json["pane.binWidth"], 410);
  auto third = make();
  EXPECT_TRUE(third->loopPlayback());
  EXPECT_EQ(third->textSize(), TextSize::large);
}

TEST_F(PreferencesTest, EqualAssignmentsAreSilentButStillWritten) {
  auto preferences = make();
  // The spies are attached before the first assignment, so their counts cover the whole test.
  QSignalSpy snapping(preferences.get(), &Preferences::snappingChanged);
  QSignalSpy sections(preferences.get(), &Preferences::collapsedInspectorSectionsChanged);
  QSignalSpy setup(preferences.get(), &Preferences::newProjectSetupChanged);
  // All three assignments match the defaults, so no signal is due.
  preferences->setSnapping(true);
  preferences->setCollapsedInspectorSections({});
  preferences->setNewProjectSetup(std::nullopt);
  EXPECT_EQ(snapping.count(), 0);
  EXPECT_EQ(sections.count(), 0);
  EXPECT_EQ(setup.count(), 0);
  preferences->flush();
  // The value equals the default, yet the key reached the file: an assignment records the user's
  // choice even when it changes nothing.
  EXPECT_EQ(stored()["snapping"], true);

  preferences->setSnapping(false);
  EXPECT_EQ(snapping.count(), 1);
  // In place: loud even when nothing changes.
  preferences->setSectionCollapsed("clip.timing", false);
  // The one signal comes from the line above, since the earlier assignment of an empty set was
  // silent.
  EXPECT_EQ(sections.count(), 1);
  preferences->setNewProjectSetup(ProjectSetup());
  // A separate but equal setup is no change, so two assignments give one signal.
  preferences->setNewProjectSetup(ProjectSetup());
  EXPECT_EQ(setup.count(), 1);
}

TEST_F(PreferencesTest, ABurstOfAssignmentsIsOneWriteSoonAfter) {
  // A shorter delay than the default keeps the wait brief.
  Preferences preferences(file(), std::chrono::milliseconds(20));
  // The loop never returns to the event loop, so the timer can't fire before the file is checked,
  // however long the loop takes.
  for (int i = 0; i < 1000; ++i) preferences.setBinWidth(200 + i);
  EXPECT_FALSE(std::filesystem::exists(file()));
  // Waiting this way runs the event loop, which the timer needs. The 2000 ms is a limit, and the
  // wait ends as soon as the write is counted.
  EXPECT_TRUE(QTest::qWaitFor([&] { return preferences.writeCount() > 0; }, 2000));
  EXPECT_EQ(preferences.writeCount(), 1);
  // The last assignment wins: 200 + 999 = 1199.
  EXPECT_EQ(stored()["pane.binWidth"], 1199);
}

TEST_F(PreferencesTest, DestructionWritesWhatIsPending) {
  // The temporary instance is destroyed at the end of this statement, long before its delay is
  // over, so the write must come from the destructor.
  make()->setHasSeenTour(true);
  EXPECT_EQ(stored()["onboarding.tourSeen"], true);
}

TEST_F(PreferencesTest, AFailedWriteKeepsTheValueAndRetriesAtTheNextAssignment) {
  // A file where the folder should be: the write can't happen.
  std::filesystem::create_directories(file().parent_path().parent_path());
  // The name the folder needs is now taken by a plain file, so create_directories reports an error
  // and updatePreferencesFile stops there.
  std::ofstream(file().parent_path()) << "in the way";
  auto preferences = make();
  preferences->setLoopPlayback(true);
  preferences->flush();
  EXPECT_TRUE(preferences->loopPlayback());
  EXPECT_EQ(preferences->writeCount(), 0);
  // Clears the way, so the next write can make the folder.
  std::filesystem::remove(file().parent_path());
  preferences->setSnapping(false);
  preferences->flush();
  EXPECT_EQ(stored()["snapping"], false);
  // Not assigned again since the failure; it gets here because its key stayed pending and went out
  // with the snapping key.
  EXPECT_EQ(stored()["loopPlayback"], true);
}

TEST_F(PreferencesTest, NewProjectTemplateFollowsTheSetup) {
  auto preferences = make();
  // No setup is stored, so these are the values of a plain Project.
  Project plain = preferences->newProjectTemplate();
  EXPECT_EQ(plain.sequence.width.value(), 1920);
  EXPECT_EQ(plain.sequence.height.value(), 1080);
  EXPECT_EQ(plain.sequence.frameRate, StandardRates::fps30);
  EXPECT_EQ(plain.sequence.defaultClipFrames.value(), 30);
  EXPECT_EQ(plain.sequence.background, Background::black());
  EXPECT_EQ(plain.exportSettings.container, ExportContainer::mp4);
  EXPECT_EQ(plain.exportSettings.codec, VideoCodec::h264);
  EXPECT_TRUE(plain.assets.empty() && plain.clips.empty() && !plain.soundtrack);

  const ProjectSetup setup(ProjectTemplate::slideshow, CanvasShape::square, StandardRates::fps25);
  preferences->setNewProjectSetup(setup);
  const Project chosen = preferences->newProjectTemplate();
  EXPECT_EQ(chosen.sequence, setup.sequenceSettings());
  // The setup must leave the export settings at their defaults.
  EXPECT_EQ(chosen.exportSettings, ExportSettings());
}

TEST(TextSize, ScalesLengthsAndFonts) {
  struct Case {
    TextSize size;
    double length, font;
  };
  // At the small size both numbers come back unchanged; medium takes a length of 26 to 29 and a
  // font of 11 to 12.
  for (const auto& [size, length, font] :
       {Case{TextSize::small, 26, 11}, Case{TextSize::medium, 29, 12},
        Case{TextSize::large, 33, 14}}) {
    EXPECT_EQ(scaledLength(26, size), length);
    EXPECT_EQ(scaledFontSize(11, size), font) << rawValue(size);
  }
  // The result may fall on a half point, so font sizes are not rounded to whole ones.
  EXPECT_EQ(scaledFontSize(13, TextSize::medium), 14.5);
}

}  // namespace preferences_test
}  // namespace quorvale::app
