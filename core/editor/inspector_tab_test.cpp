/*
 * Covers the tab names and titles, then the policy that moves a window between tabs. The policy
 * tests compare whole policies, so tab and pin are checked together, and they run several calls on
 * one object, where each step starts from the state the last one left.
 */
#include "core/editor/inspector_tab.hpp"

#include <gtest/gtest.h>

namespace quorvale {
namespace {

TEST(InspectorTab, NamesTitlesAndOrder) {
  EXPECT_EQ(allCases<InspectorTab>(), (std::array{InspectorTab::clip, InspectorTab::sequence,
                                                  InspectorTab::audio, InspectorTab::overlays}));
  // Writing a name and reading it back must give the same tab, for every case in the list.
  for (InspectorTab tab : allCases<InspectorTab>())
    EXPECT_EQ(caseNamed<InspectorTab>(rawValue(tab)), tab);
  EXPECT_EQ(rawValue(InspectorTab::overlays), "overlays");
  EXPECT_EQ(title(InspectorTab::overlays), "Overlays");
  EXPECT_EQ(title(InspectorTab::clip), "Clip");
  // Reading is case-sensitive: the title "Clip" is not the name "clip".
  EXPECT_EQ(caseNamed<InspectorTab>("Clip"), std::nullopt);
  EXPECT_EQ(caseNamed<InspectorTab>(""), std::nullopt);
}

TEST(InspectorTabPolicy, ChoosingNeverPinsTheClipTab) {
  EXPECT_EQ(InspectorTabPolicy(), InspectorTabPolicy(InspectorTab::sequence, false));
  EXPECT_EQ(InspectorTabPolicy().tab(), InspectorTab::sequence);

  InspectorTabPolicy policy;
  policy.choose(InspectorTab::clip, true);
  EXPECT_EQ(policy.tab(), InspectorTab::clip);
  EXPECT_FALSE(policy.isPinned());
  // The refused pin on clip leaves nothing behind that would stop the next choice from being
  // pinned.
  policy.choose(InspectorTab::audio, true);
  EXPECT_EQ(policy.tab(), InspectorTab::audio);
  EXPECT_TRUE(policy.isPinned());
  // The convenience constructor keeps the same rule.
  EXPECT_FALSE(InspectorTabPolicy(InspectorTab::clip, true).isPinned());
}

TEST(InspectorTabPolicy, SelectionChangesFollowThePin) {
  InspectorTabPolicy policy(InspectorTab::audio, true);
  policy.selectionChanged(true);
  EXPECT_EQ(policy, InspectorTabPolicy(InspectorTab::audio, true));
  policy.selectionChanged(false);
  EXPECT_EQ(policy, InspectorTabPolicy(InspectorTab::audio, false));
  // The clear just before released the pin, so this selection is free to leave audio for clip.
  policy.selectionChanged(true);
  EXPECT_EQ(policy, InspectorTabPolicy(InspectorTab::clip, false));

  // Unpinned: any selection brings up the clip tab, clearing it leaves the tab alone.
  InspectorTabPolicy fresh;
  fresh.selectionChanged(false);
  EXPECT_EQ(fresh, InspectorTabPolicy(InspectorTab::sequence, false));
  fresh.selectionChanged(true);
  EXPECT_EQ(fresh.tab(), InspectorTab::clip);

  EXPECT_EQ(std::hash<InspectorTabPolicy>{}(InspectorTabPolicy(InspectorTab::audio, true)),
            std::hash<InspectorTabPolicy>{}(InspectorTabPolicy(InspectorTab::audio, true)));
  // Audio has the enum value 2, so the hash is fed 2 * 2 + 1 = 5 when pinned and 4 when not.
  EXPECT_NE(std::hash<InspectorTabPolicy>{}(InspectorTabPolicy(InspectorTab::audio, true)),
            std::hash<InspectorTabPolicy>{}(InspectorTabPolicy(InspectorTab::audio, false)));
}

}  // namespace
}  // namespace quorvale
