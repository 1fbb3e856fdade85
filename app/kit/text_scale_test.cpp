#include "app/kit/text_scale.hpp"

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <filesystem>
#include <memory>

#include "app/settings/preferences.hpp"

namespace quorvale::app {
namespace text_scale_test {

std::unique_ptr<Preferences> inMemory(TextSize size) {
  auto preferences = std::make_unique<Preferences>(std::filesystem::path());
  preferences->setTextSize(size);
  return preferences;
}

// The scale moves to the shared preferences' text size when they take the old ones' place,
// and when their text size changes; reading it never announces a change, so a view that asks
// for it while it measures itself is never rebuilt in the middle of that.
TEST(TextScale, FollowsTheSharedPreferencesAsTheyArePutInPlaceNeverWhenRead) {
  TextScale& textScale = TextScale::shared();
  QSignalSpy changes(&textScale, &TextScale::changed);

  Preferences::replaceShared(inMemory(TextSize::large));
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(textScale.scale(), scale(TextSize::large));

  // A scale set directly holds until the preferences say otherwise; reading it is silent.
  textScale.setScale(1.0);
  changes.clear();
  for (int i = 0; i < 3; ++i) EXPECT_EQ(textScale.scale(), 1.0);
  EXPECT_EQ(changes.count(), 0);
  Preferences::shared().setTextSize(TextSize::medium);
  EXPECT_EQ(changes.count(), 1);
  EXPECT_EQ(textScale.scale(), scale(TextSize::medium));

  // Other preferences in their place bring their own size, and are followed in turn.
  auto kept = inMemory(TextSize::small);
  Preferences* next = kept.get();
  Preferences::replaceShared(std::move(kept));
  EXPECT_EQ(textScale.scale(), scale(TextSize::small));
  next->setTextSize(TextSize::large);
  EXPECT_EQ(textScale.scale(), scale(TextSize::large));

  // Preferences taken away leave the scale as it is.
  changes.clear();
  Preferences::replaceShared(nullptr);
  EXPECT_EQ(changes.count(), 0);
  EXPECT_EQ(textScale.scale(), scale(TextSize::large));

  Preferences::replaceShared(inMemory(TextSize::medium));
  EXPECT_EQ(textScale.scale(), TextScale::defaultScale);
}

}  // namespace text_scale_test
}  // namespace quorvale::app
