#pragma once

// The bin's search row: a magnifier, a plain text field that writes every edit through the
// editor state, and a clear button while there is text. Return keeps the text and says the
// search is finished (the bin hands the focus to its photos); Escape clears the text.

#include <QLineEdit>
#include <QWidget>

namespace quorvale::app {

class EditorState;
class IconButton;

class BinSearchLineEdit : public QLineEdit {
  Q_OBJECT

 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;

 signals:
  void focusChanged();
  void finished();  // Return
  void cleared();   // Escape with text in the field
};

class BinSearchField : public QWidget {
  Q_OBJECT

 public:
  explicit BinSearchField(EditorState& editor, QWidget* parent = nullptr);
  QLineEdit* lineEdit() const { return edit_; }
  QWidget* clearButton() const { return clear_; }
  bool isFocused() const { return edit_->hasFocus(); }
  QSize sizeHint() const override;

 signals:
  void finished();  // Return in the field

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void follow();
  void refreshFonts();
  EditorState& editor_;
  QWidget* glyph_;
  BinSearchLineEdit* edit_;
  QWidget* clear_;
};

}  // namespace quorvale::app
