#pragma once

// The application's widget style: Fusion, with the theme's thin scroll bars, the theme's focus
// ring and menus whose shortcut column keeps clear of the edge. A scroll bar has no arrow buttons;
// it is a narrow track with a rounded handle that brightens under the pointer and while dragged.

#include <QProxyStyle>

namespace quorvale::app {

class ThemeStyle : public QProxyStyle {
 public:
  ThemeStyle();

  // The scroll bar's breadth in points, the handle inset from its edges.
  static constexpr int scrollBarBreadth = 10;
  static constexpr int handleInset = 2;
  // What a menu's shortcut column moves in from the right edge, beyond Fusion's own border, so
  // the shortcuts end about as far from that edge as the item texts start from the left one.
  static constexpr int menuShortcutInset = 12;

  int pixelMetric(PixelMetric metric, const QStyleOption* option = nullptr,
                  const QWidget* widget = nullptr) const override;
  QRect subControlRect(ComplexControl control, const QStyleOptionComplex* option, SubControl sub,
                       const QWidget* widget = nullptr) const override;
  SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                                   const QPoint& point,
                                   const QWidget* widget = nullptr) const override;
  void drawComplexControl(ComplexControl control, const QStyleOptionComplex* option,
                          QPainter* painter, const QWidget* widget = nullptr) const override;
  QSize sizeFromContents(ContentsType type, const QStyleOption* option, const QSize& size,
                         const QWidget* widget = nullptr) const override;
  void drawControl(ControlElement element, const QStyleOption* option, QPainter* painter,
                   const QWidget* widget = nullptr) const override;
  // Qt's own controls show the theme's one focus ring: the focus rectangle is drawn as that
  // ring, and a focused button's panel no longer outlines itself a second time.
  void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                     const QWidget* widget = nullptr) const override;
  // Alt pressed and let go on its own moves the keyboard to the menu bar, as Linux desktops do.
  int styleHint(StyleHint hint, const QStyleOption* option = nullptr,
                const QWidget* widget = nullptr,
                QStyleHintReturn* returnData = nullptr) const override;
};

}  // namespace quorvale::app
