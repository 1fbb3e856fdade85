/*
 * Checks the empty state and the inspector note at three text scales, along with their text
 * colours and wrapping. Each case sets a scoped scale first and builds its widget under it, so the
 * sizes come from construction and not from a later change of scale.
 */
#include "app/kit/empty_state_view.hpp"

#include <gtest/gtest.h>

#include <QLabel>

#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/symbol_view.hpp"

namespace {

using namespace quorvale::app;
using namespace quorvale::app::testing;

TEST(EmptyStateView, SizesAtEveryTextSizeAndALongMessageWraps) {
  struct Case {
    double scale;
    double symbol, title, message;
    int maxWidth;
  };
  // The expected sizes are the base size times the scale, to the nearest half: 13 × 1.1 = 14.3
  // gives 14.5, and 28 × 1.1 = 30.8 gives 31.
  const Case cases[] = {
      {1.0, 28, 13, 11, 300}, {1.1, 31, 14.5, 12, 330}, {1.25, 35, 16.5, 14, 375}};
  for (const Case& c : cases) {
    ScopedTextScale scale(c.scale);
    EmptyStateView view(
        "photo.on.rectangle.angled", QStringLiteral("Drop images or a folder here"),
        QStringLiteral("Folders are searched for images, including subfolders. Or press "
                       "Ctrl+I to choose files. This sentence makes it long enough to wrap."));
    view.addAction(new BarButton(QStringLiteral("Import…")));
    // Asking for 800 is far beyond the maximum width, so the later width check shows that the cap
    // holds.
    view.resize(800, 400);
    view.adjustSize();
    EXPECT_EQ(view.symbol()->side(), c.symbol);
    // Points times the screen's dots per inch over 72 give pixels: at 96 dpi a 9.75 point font is
    // 13 pixels, the unit of the table.
    EXPECT_EQ(view.titleLabel()->font().pointSizeF() * view.logicalDpiY() / 72, c.title) << c.scale;
    EXPECT_EQ(view.messageLabel()->font().pointSizeF() * view.logicalDpiY() / 72, c.message)
        << c.scale;
    EXPECT_EQ(view.maximumWidth(), c.maxWidth);
    EXPECT_LE(view.width(), c.maxWidth);
    // Wrapped, never cut: the message is taller than one line and fully laid out.
    const int oneLine = QFontMetrics(view.messageLabel()->font()).height();
    EXPECT_GT(view.messageLabel()->height(), oneLine) << c.scale;
    EXPECT_GE(view.messageLabel()->height(),
              view.messageLabel()->heightForWidth(view.messageLabel()->width()));
    EXPECT_TRUE(view.titleLabel()->palette().color(QPalette::WindowText) == Theme::textPrimary);
    EXPECT_TRUE(view.messageLabel()->palette().color(QPalette::WindowText) == Theme::textSecondary);
    EXPECT_EQ(view.messageLabel()->textFormat(), Qt::PlainText);
  }
}

TEST(InspectorNote, TextIsTertiaryOnlyForATertiaryTint) {
  struct Case {
    QColor tint;
    std::string symbol;
    QColor text;
  };
  // The danger and accent tints both leave the text secondary; the tertiary tint alone carries
  // over to it. The last case has no symbol name, so no symbol view may exist.
  const Case cases[] = {{Theme::danger, "exclamationmark.triangle.fill", Theme::textSecondary},
                        {Theme::textTertiary, "info.circle", Theme::textTertiary},
                        {Theme::accent, "", Theme::textSecondary}};
  for (const Case& c : cases) {
    InspectorNote note(
        QStringLiteral("The last clip has no cut after it, so it has no transition."), c.symbol,
        c.tint);
    EXPECT_EQ(note.label()->palette().color(QPalette::WindowText), c.text);
    EXPECT_TRUE(note.label()->wordWrap());
    if (c.symbol.empty()) {
      EXPECT_EQ(note.symbol(), nullptr);
    } else {
      ASSERT_NE(note.symbol(), nullptr);
      EXPECT_EQ(note.symbol()->colour(), c.tint);
    }
  }
  // The symbol follows the same steps of a half: 9.5 × 1.1 = 10.45 gives 10.5, and 9.5 × 1.25 =
  // 11.875 gives 12.
  const std::pair<double, double> sizes[] = {{1.0, 9.5}, {1.1, 10.5}, {1.25, 12}};
  for (const auto& [scale, symbol] : sizes) {
    ScopedTextScale scoped(scale);
    InspectorNote note(QStringLiteral("Note"), "info.circle", Theme::textTertiary);
    EXPECT_EQ(note.symbol()->side(), symbol);
  }
}

}  // namespace
