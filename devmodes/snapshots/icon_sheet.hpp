#pragma once

// The application icon at several sizes on a neutral grey: point tiles of 512, 128, 64, 32 and
// 16 points, and the 32 and 16 pixel pictures magnified 6× without smoothing.

#include <QIcon>
#include <QWidget>
#include <string>

namespace quorvale::devmodes::snapshots {

inline constexpr QColor iconSheetBackground{110, 110, 115};

class IconSheet : public QWidget {
 public:
  explicit IconSheet(const QIcon& icon, QWidget* parent = nullptr);

 protected:
  void paintEvent(QPaintEvent* event) override;
};

// The icon the application ships in its resources; an empty one when there is none.
QIcon applicationIcon();

// "    app icon representations (px): 16, 32, …": the widths of the icon's pictures in order.
std::string iconRepresentationsLine(const QIcon& icon);

}  // namespace quorvale::devmodes::snapshots
