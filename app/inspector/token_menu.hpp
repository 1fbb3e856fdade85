#pragma once

// The compact "Insert Token" button of the burn-in text: its menu lists every template token
// with its title and hands the chosen token on.

#include <QPushButton>
#include <functional>
#include <string_view>

class QMenu;

namespace quorvale::app {

class TokenMenu : public QPushButton {
  Q_OBJECT

 public:
  explicit TokenMenu(QWidget* parent = nullptr);

  // "File Name" for "{filename}" and so on; any other text is its own title.
  static QString title(std::string_view token);

  std::function<void(const QString&)> onInsert;
  QMenu* popup() const { return menu_; }
  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  QMenu* menu_;
};

}  // namespace quorvale::app
