/*
 * Draws the application icon at a range of sizes on one sheet and lists the pictures it contains.
 * snapshotAppIcon() loads the icon with applicationIcon(), prints the list and passes an IconSheet
 * to snapshot(). The sheet builds its tiles in the constructor and afterwards only paints its
 * background. Tiles measured in points are drawn smoothly, those measured in pixels as enlarged
 * blocks.
 */
#include "devmodes/snapshots/icon_sheet.hpp"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <algorithm>

#include "app/kit/kit_fonts.hpp"
#include "devmodes/snapshots/scene_support.hpp"
#include "devmodes/snapshots/snapshot_run.hpp"

// The resource lives in a static library: its registration must be asked for by name.
static void registerIconResource() {
  // The macro declares a function and can't be used inside a namespace, so this wrapper stands
  // before the namespace opens.
  Q_INIT_RESOURCE(app_icon);
}

namespace quorvale::devmodes::snapshots {

namespace {

// A picture drawn into a square of `side` points, smoothed or as plain blocks.
class Tile : public QWidget {
 public:
  Tile(QImage image, int side, bool smooth) : image_(std::move(image)), smooth_(smooth) {
    setFixedSize(side, side);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    // An icon without pictures gives a null image. The tile then stays blank but keeps its fixed
    // size, so the sheet's layout doesn't change.
    if (image_.isNull()) return;
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth_);
    painter.drawImage(rect(), image_);
  }

 private:
  QImage image_;
  bool smooth_;
};

QWidget* captioned(QWidget* tile, const QString& caption) {
  auto* column = new QWidget;
  auto* layout = new QVBoxLayout(column);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(6);
  layout->addWidget(tile, 0, Qt::AlignHCenter);
  auto* label = new QLabel(caption);
  label->setFont(app::KitFonts::font(label, 10));
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, Qt::white);
  label->setPalette(palette);
  layout->addWidget(label, 0, Qt::AlignHCenter);
  return column;
}

QWidget* pointTile(const QIcon& icon, int points) {
  // With a ratio of 2 a 16 point tile asks for 32 pixels, matching a capture at 2 pixels per
  // point.
  const QImage picture = icon.pixmap(QSize(points, points), 2.0).toImage();
  return captioned(new Tile(picture, points, true), QStringLiteral("%1 pt").arg(points));
}

QWidget* pixelTile(const QIcon& icon, int pixels) {
  // With a ratio of 1 the picture has the named number of pixels. Enlarged six times, 16 pixels
  // become 96, each a block of 6×6.
  QImage picture = icon.pixmap(QSize(pixels, pixels), 1.0).toImage();
  // Scaling a null image would only print a Qt warning.
  if (!picture.isNull())
    picture = picture.scaled(pixels * 6, pixels * 6, Qt::IgnoreAspectRatio, Qt::FastTransformation);
  return captioned(new Tile(picture, pixels * 6, false),
                   QStringLiteral("%1 px \u00d7 6").arg(pixels));
}

QHBoxLayout* bottomRow(int spacing) {
  auto* row = new QHBoxLayout;
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  // Bottom alignment lets tiles of different heights stand on one line.
  row->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  return row;
}

}  // namespace

IconSheet::IconSheet(const QIcon& icon, QWidget* parent) : QWidget(parent) {
  // The margins and the alignment set next replace those of bottomRow(). The tiles take about 512
  // + 36 + 318 points plus 64 of margins, roughly 930, so they fit the 1120 points of the
  // snapshot.
  auto* row = bottomRow(36);
  row->setContentsMargins(32, 32, 32, 32);
  row->setAlignment(Qt::AlignCenter);
  setLayout(row);
  row->addWidget(pointTile(icon, 512), 0, Qt::AlignBottom);
  auto* column = new QVBoxLayout;
  column->setSpacing(28);
  column->setAlignment(Qt::AlignLeft | Qt::AlignBottom);
  auto* points = bottomRow(26);
  for (int size : {128, 64, 32, 16}) points->addWidget(pointTile(icon, size), 0, Qt::AlignBottom);
  auto* pixels = bottomRow(26);
  for (int size : {32, 16}) pixels->addWidget(pixelTile(icon, size), 0, Qt::AlignBottom);
  column->addLayout(points);
  column->addLayout(pixels);
  row->addLayout(column);
}

void IconSheet::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), iconSheetBackground);
}

QIcon applicationIcon() {
  registerIconResource();
  QIcon icon;
  const QDir folder(QStringLiteral(":/app-icon"));
  std::vector<int> sizes;
  for (const QString& entry : folder.entryList({QStringLiteral("*.png")}))
    sizes.push_back(entry.section(u'.', 0, 0).toInt());
  // The folder lists names alphabetically, which puts 128 before 16. Sorted as numbers, the
  // pictures are added from the smallest up, the order iconRepresentationsLine() prints.
  std::sort(sizes.begin(), sizes.end());
  for (int size : sizes)
    icon.addFile(folder.filePath(QStringLiteral("%1.png").arg(size)), QSize(size, size));
  return icon;
}

std::string iconRepresentationsLine(const QIcon& icon) {
  std::string line = "    app icon representations (px): ";
  const auto sizes = icon.availableSizes();
  for (qsizetype i = 0; i < sizes.size(); ++i)
    line += (i > 0 ? ", " : "") + std::to_string(sizes[i].width());
  return line;
}

Outcome snapshotAppIcon() {
  const QIcon icon = applicationIcon();
  std::printf("%s\n", iconRepresentationsLine(icon).c_str());
  return snapshot(std::make_unique<IconSheet>(icon), "44-app-icon", {1120, 600}, false, {},
                  "App icon from the application's resources at 512, 128, 64, 32 and 16 pt; 32 "
                  "and 16 px magnified 6\u00d7 (nearest neighbour)");
}

}  // namespace quorvale::devmodes::snapshots
