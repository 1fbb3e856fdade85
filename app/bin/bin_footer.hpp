#pragma once

// The bin's footer: the item count, and in grid mode the thumbnail-size slider between a small
// and a large photo glyph.

#include <QWidget>

class QLabel;

namespace quorvale::app {

class BinItemModel;
class ThemedSlider;
class Workspace;

class BinFooter : public QWidget {
  Q_OBJECT

 public:
  BinFooter(Workspace& workspace, const BinItemModel& model, QWidget* parent = nullptr);
  QString countText() const;
  ThemedSlider* slider() const { return slider_; }
  bool showsSlider() const;
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void refreshCount();
  void refreshMode();
  void refreshFonts();
  Workspace& workspace_;
  const BinItemModel& model_;
  QLabel* count_;
  QWidget* smallGlyph_;
  ThemedSlider* slider_;
  QWidget* largeGlyph_;
};

}  // namespace quorvale::app
