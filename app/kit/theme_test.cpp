/*
 * Checks the theme's colours, the palette made from them and the shortening of home paths. Colours
 * and paths are tables walked by a loop, with the row's name or path added to a failure. The
 * palette test installs the theme first because it also looks at the running application's style.
 * The last test changes HOME for the whole process and relies on ScopedEnv to put it back.
 */
#include "app/kit/theme.hpp"

#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QProxyStyle>
#include <QStyle>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "app/kit/kit_test_support.hpp"

namespace theme_test {

using namespace quorvale::app;

// The components are written out a second time as plain integers, so changing a constant in the
// header alone fails the test.
struct Component {
  const char* name;
  QColor colour;
  int r, g, b;
};

TEST(Theme, EveryColourIsExactlyItsComponentsOver255) {
  const Component colours[] = {
      {"background", Theme::background, 20, 20, 22},
      {"panel", Theme::panel, 28, 28, 32},
      {"raised", Theme::raised, 37, 37, 42},
      {"hover", Theme::hover, 47, 47, 54},
      {"separator", Theme::separator, 58, 58, 66},
      {"textPrimary", Theme::textPrimary, 233, 233, 238},
      {"textSecondary", Theme::textSecondary, 156, 156, 168},
      {"textTertiary", Theme::textTertiary, 108, 108, 120},
      {"accent", Theme::accent, 245, 165, 36},
      {"onAccent", Theme::onAccent, 26, 20, 8},
      {"clip", Theme::clip, 76, 111, 168},
      {"clipAlternate", Theme::clipAlternate, 111, 143, 196},
      {"success", Theme::success, 60, 154, 107},
      {"danger", Theme::danger, 229, 83, 75},
      {"lane", Theme::lane, 24, 24, 27},
      {"clipDark", Theme::clipDark, 27, 42, 68},
      {"successDark", Theme::successDark, 36, 84, 61},
  };
  for (const auto& c : colours) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.colour.spec(), QColor::Rgb);
    // Qt keeps 16 bits a component, n·257 of 65535: exactly n/255, to the last bit of a double.
    const QRgba64 wide = c.colour.rgba64();
    // Equality of doubles holds here: red 20 is kept as 5140, and 5140/65535 and 20/255 are the
    // same quotient, so both divisions round to the same double.
    EXPECT_EQ(wide.red() / 65535.0, c.r / 255.0);
    EXPECT_EQ(wide.green() / 65535.0, c.g / 255.0);
    EXPECT_EQ(wide.blue() / 65535.0, c.b / 255.0);
    EXPECT_EQ(wide.alpha(), 65535);
    EXPECT_EQ(c.colour.rgb(), qRgb(c.r, c.g, c.b));
  }
  // The values the design writes out in full.
  EXPECT_EQ(Theme::background.rgba64().red() / 65535.0, 0.0784313725490196);
  // The accent's green, 165 of 255.
  EXPECT_EQ(Theme::accent.rgba64().green() / 65535.0, 0.6470588235294118);
}

TEST(Theme, PaletteOfQtWidgetsComesFromTheTheme) {
  quorvale::app::testing::installTheme();
  const QPalette p = Theme::palette();
  EXPECT_EQ(p.color(QPalette::Window), Theme::panel);
  EXPECT_EQ(p.color(QPalette::Base), Theme::background);
  EXPECT_EQ(p.color(QPalette::Button), Theme::raised);
  EXPECT_EQ(p.color(QPalette::Text), Theme::textPrimary);
  EXPECT_EQ(p.color(QPalette::WindowText), Theme::textPrimary);
  EXPECT_EQ(p.color(QPalette::PlaceholderText), Theme::textTertiary);
  // The calls above name no group and read the current one, Active in a new palette, so the dimmed
  // text has to be asked for by its group.
  EXPECT_EQ(p.color(QPalette::Disabled, QPalette::Text), Theme::textTertiary);
  EXPECT_EQ(p.color(QPalette::Highlight), Theme::accent);
  EXPECT_EQ(p.color(QPalette::HighlightedText), Theme::onAccent);
  EXPECT_EQ(p.color(QPalette::Mid), Theme::separator);
  // The cast finds the proxy and baseStyle() the style it hands its drawing to. The assertion ends
  // the test before a null pointer could be used.
  const auto* style = qobject_cast<const QProxyStyle*>(QApplication::style());
  ASSERT_NE(style, nullptr);
  EXPECT_EQ(style->baseStyle()->name().toLower(), QStringLiteral("fusion"));
}

TEST(Theme, AbbreviatePathAgainstAHomeFolder) {
  // All rows are shortened against /home/ana. They include a folder that merely begins with the
  // same letters, the parent folder, a path without its leading slash, and the home folder with a
  // trailing slash, which keeps that slash.
  const struct {
    const char* path;
    const char* expected;
  } cases[] = {
      {"/home/ana", "~"},
      {"/home/ana/Videos/Out.mp4", "~/Videos/Out.mp4"},
      {"/home/anabel/x", "/home/anabel/x"},
      {"/home/ana/", "~/"},
      {"/media/ana/Card/DCIM", "/media/ana/Card/DCIM"},
      {"", ""},
      {"/home", "/home"},
      {"home/ana/x", "home/ana/x"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(Theme::abbreviatePath(c.path, "/home/ana"), c.expected) << c.path;
  // Without a home folder nothing is shortened.
  EXPECT_EQ(Theme::abbreviatePath("/x", ""), "/x");
}

// Restores an environment variable when the test ends.
class ScopedEnv {
 public:
  // The old value is copied before setenv, which may invalidate the string getenv returned.
  ScopedEnv(const char* name, const std::string& value) : name_(name) {
    if (const char* old = std::getenv(name)) old_ = old;
    setenv(name, value.c_str(), 1);
  }
  // An empty old_ means the variable was not set at all, which differs from set to an empty
  // string, so it is removed again.
  ~ScopedEnv() {
    if (old_)
      setenv(name_, old_->c_str(), 1);
    else
      unsetenv(name_);
  }

 private:
  // Just the pointer is kept, so the name has to outlive the object; a string literal does.
  const char* name_;
  std::optional<std::string> old_;
};

TEST(Theme, AbbreviatePathUsesTheUsersRealHomeEvenWhenHomeNamesAContainer) {
  // Read before HOME changes, to have the answer to compare with. The test needs a user database
  // entry for the account it runs under: without one homeFolder() would follow the changed HOME
  // and the comparison below would fail.
  const std::string realHome = Theme::homeFolder();
  ASSERT_FALSE(realHome.empty());
  const ScopedEnv home("HOME", realHome + "/.var/app/com.dervanth.quorvale");
  EXPECT_EQ(Theme::homeFolder(), realHome);
  EXPECT_EQ(Theme::abbreviatePath(realHome + "/Videos/Out.mp4"), "~/Videos/Out.mp4");
  EXPECT_EQ(Theme::abbreviatePath(QString::fromStdString(realHome)), QStringLiteral("~"));
}

}  // namespace theme_test
