#pragma once

// The frame every workspace panel shares: a title bar (the title in upper case, controls at
// its right end) over the panel body, rounded by 6 points and outlined, in the accent colour
// while the panel is the window's active one.
//
// Qt clips no child to a rounded shape (a mask is jagged), so the corners and the outline are
// painted by an overlay above every child that lets the pointer through.

#include <QPointer>
#include <QWidget>

class QHBoxLayout;
class QLabel;
class QVBoxLayout;

namespace quorvale::app {

class Panel : public QWidget {
  Q_OBJECT

 public:
  static constexpr double cornerRadius = 6;

  explicit Panel(const QString& title, QWidget* parent = nullptr);

  // The stored title; the bar shows it in upper case.
  QString title() const { return title_; }
  void setTitle(const QString& title);
  bool isActive() const { return active_; }
  void setActive(bool active);

  // The controls at the right end of the title bar and the panel body. The panel owns them;
  // setting another deletes the one before. Either may be none.
  void setAccessory(QWidget* accessory);
  void setContent(QWidget* content);
  QWidget* accessory() const { return accessory_; }
  QWidget* content() const { return content_; }

  QWidget* titleBar() const { return titleBar_; }
  QLabel* titleLabel() const { return titleLabel_; }
  // The colour behind the panel, shown in its cut-off corners (the window background).
  void setCornerColour(const QColor& colour);
  QColor cornerColour() const { return cornerColour_; }
  QColor outlineColour() const;
  double outlineWidth() const;  // in points

  // Takes the focus from a control inside whose edit is done (a number field after Return):
  // the panel's keys work again, and Tab or Shift+Tab goes on from that control.
  void takeFocusFrom(QWidget* control);

 protected:
  void paintEvent(QPaintEvent* event) override;
  // A focused control inside that goes (hidden or disabled, as when an undo changes what the
  // panel shows) leaves the focus with the panel, not with the next stop or nowhere.
  bool focusNextPrevChild(bool next) override;
  void resizeEvent(QResizeEvent* event) override;
  void childEvent(QChildEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void refresh();

  // First, so it is none while the children made before it announce themselves.
  QWidget* overlay_ = nullptr;
  QString title_;
  bool active_ = false;
  QColor cornerColour_;
  QVBoxLayout* layout_;
  QWidget* titleBar_;
  QHBoxLayout* barLayout_;
  QLabel* titleLabel_;
  QWidget* accessory_ = nullptr;
  QWidget* content_ = nullptr;
  QPointer<QWidget> resumeFrom_;  // where Tab goes on from while the panel holds the focus
};

}  // namespace quorvale::app
