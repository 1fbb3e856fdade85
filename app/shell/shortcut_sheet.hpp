#pragma once

// "Keyboard Shortcuts": every keyboard command of the application, grouped in two columns and
// drawn with key caps, all from the shortcut catalog, so the sheet, the menus and the key
// router never disagree about a key. Read-only: Done, Return and Escape close it. It is laid
// out again when the text size changes.

#include <QDialog>
#include <cstddef>
#include <utility>
#include <vector>

namespace quorvale::app {

class ShortcutSheet : public QDialog {
  Q_OBJECT

 public:
  explicit ShortcutSheet(QWidget* parent = nullptr);

  // The groups' positions in each column: even positions left, odd right.
  static std::pair<std::vector<std::size_t>, std::vector<std::size_t>> columns(std::size_t groups);

 private:
  void build();
};

}  // namespace quorvale::app
