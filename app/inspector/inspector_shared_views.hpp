#pragma once

// The small views the inspector's tabs share: the tile row naming what is inspected (the clip
// header is one), the empty state shown when a tab has nothing to edit, and the glyph that
// stands for a transition.

#include <QPainterPath>
#include <QWidget>
#include <optional>
#include <string>

#include "core/model/media_asset.hpp"

class QLabel;
class QPainter;

namespace quorvale::app {

class EmptyStateView;
class Workspace;

// Two triangles pointing at each other from the left and right edges of `rect`.
QPainterPath transitionGlyphPath(const QRectF& rect);

// The icon marker that asks the header for the transition glyph instead of a symbol.
inline const std::string transitionIcon = "quorvale.transition";

// A rounded tile (48 × 32 points at the small text size) beside a semibold title, cut in the
// middle, over a one-line subtitle, read by screen readers as one element: the row that names
// what a tab edits. The tile sits at the left contents margin, centred vertically; each kind of
// row fills its tile, and every tile gets the same hairline.
class TileRow : public QWidget {
  Q_OBJECT

 public:
  explicit TileRow(QWidget* parent = nullptr);

  void setTexts(const QString& title, const QString& subtitle, QColor subtitleColour);
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  QColor subtitleColour() const { return subtitleColour_; }
  // The tile, the title's and the subtitle's boxes at the current size and text scale.
  QRectF tileRect() const;
  QRectF titleRect() const;
  QRectF subtitleRect() const;
  static QFont titleFont(const QWidget* widget);
  static QFont subtitleFont(const QWidget* widget);

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  virtual void paintTile(QPainter& painter, const QRectF& tile) const = 0;
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QString subtitle_;
  QColor subtitleColour_;
};

class InspectorContextHeader : public TileRow {
  Q_OBJECT

 public:
  explicit InspectorContextHeader(Workspace& workspace, QWidget* parent = nullptr);

  void setContext(std::string icon, const QString& title, const QString& subtitle,
                  std::optional<MediaAsset> asset);
  const std::string& icon() const { return icon_; }
  // Whether the tile shows the asset's thumbnail (else the glyph or the symbol).
  bool showsThumbnail() const;

 protected:
  void paintTile(QPainter& painter, const QRectF& tile) const override;

 private:
  QImage thumbnail() const;

  Workspace& workspace_;
  std::string icon_;
  std::optional<MediaAsset> asset_;
};

// A symbol, a title, a wrapped message and buttons, inset in the tab's width.
class InspectorEmptyState : public QWidget {
  Q_OBJECT

 public:
  InspectorEmptyState(std::string systemImage, const QString& title, const QString& message,
                      QWidget* parent = nullptr);
  void addAction(QWidget* action);
  EmptyStateView* view() const { return view_; }

 private:
  EmptyStateView* view_;
};

}  // namespace quorvale::app
