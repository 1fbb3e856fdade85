#pragma once

// The monitor's small pull-down buttons (zoom, quality, "More"): an outlined label of the title
// and a chevron that opens its menu at once. The menu's items are built once by the owner;
// `aboutToShow` is where their checks and enablement are read from the model.

#include <QToolButton>

class QMenu;

namespace quorvale::app {

class MonitorMenu : public QToolButton {
  Q_OBJECT

 public:
  MonitorMenu(const QString& title, const QString& help, QWidget* parent = nullptr);

  QString title() const { return title_; }
  void setTitle(const QString& title);
  QMenu* items() const { return menu_; }

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QString title_;
  QMenu* menu_;
};

}  // namespace quorvale::app
