#pragma once

// The small views the inspector's tabs share: the header naming what is inspected, the empty
// state shown when a tab has nothing to edit, and the glyph that stands for a transition.

#include <QPainterPath>
#include <QWidget>
#include <optional>
#include <string>

#include "core/model/media_asset.hpp"

class QLabel;

namespace quorvale::app {

class EmptyStateView;
class Workspace;

// Two triangles pointing at each other from the left and right edges of `rect`.
QPainterPath transitionGlyphPath(const QRectF& rect);

// The icon marker that asks the header for the transition glyph instead of a symbol.
inline const std::string transitionIcon = "quorvale.transition";

class InspectorContextHeader : public QWidget {
  Q_OBJECT

 public:
  explicit InspectorContextHeader(Workspace& workspace, QWidget* parent = nullptr);

  void setContext(std::string icon, const QString& title, const QString& subtitle,
                  std::optional<MediaAsset> asset);
  QString title() const { return title_; }
  QString subtitle() const { return subtitle_; }
  const std::string& icon() const { return icon_; }
  // Whether the tile shows the asset's thumbnail (else the glyph or the symbol).
  bool showsThumbnail() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QImage thumbnail() const;

  Workspace& workspace_;
  std::string icon_;
  QString title_;
  QString subtitle_;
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
