#pragma once

// The text field of an inspector: one line (a QLineEdit) or growing from one to four lines
// (a QPlainTextEdit), so the key router sees an editable field. A growing field either holds
// lines of its own (Return starts one) or one line of text wrapped to its width (Return and
// pasted line breaks add none). It takes the whole width of its row. Every typed change is
// reported whole; there is no separate commit. The caller's text replaces the field's, also
// while it has focus (an undo, another selection), except for the echo of the user's own
// typing, which leaves the field and its cursor alone.

#include <QWidget>
#include <functional>

class QLineEdit;
class QPlainTextEdit;

namespace quorvale::app {

// How a field holds its text: on one line that scrolls sideways, as one line of text wrapped
// onto up to four, or as up to four lines of its own (more scroll).
enum class TextFieldLines { one, wrapped, multiline };

class InspectorTextField : public QWidget {
  Q_OBJECT

 public:
  static constexpr int maximumLines = 4;

  // `label` names the field for accessibility; the editor's object name is
  // "inspector.field." + label.
  InspectorTextField(const QString& label, TextFieldLines lines = TextFieldLines::one,
                     QWidget* parent = nullptr);

  std::function<void(const QString&)> onChange;

  // The caller's current text.
  void setText(const QString& text);
  void setPrompt(const QString& prompt);
  // The selection holds different texts: an empty field reads "Mixed" in italics.
  void setMixed(bool mixed);

  // What the field shows and edits.
  QString draft() const;
  bool isMultiline() const { return kind_ == TextFieldLines::multiline; }
  bool isMixed() const { return mixed_; }
  // The placeholder's text when it shows, else nothing.
  QString placeholder() const;
  bool editorHasFocus() const;
  QWidget* editor() const;
  QLineEdit* lineEdit() const { return lineEdit_; }
  QPlainTextEdit* textEdit() const { return textEdit_; }
  // Lines a multi-line field is tall now (1 to 4).
  int visibleLines() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void typed(const QString& text);
  void refresh();
  void applyHeight();
  void fitLines();
  void placeEditor();
  int editorHeight() const;

  TextFieldLines kind_;
  QString label_;
  QString prompt_;
  QString callerText_;
  bool callerTextSet_ = false;
  bool mixed_ = false;
  bool replacing_ = false;  // the field's text is being set from the caller's
  QLineEdit* lineEdit_ = nullptr;
  QPlainTextEdit* textEdit_ = nullptr;
  int lines_ = 1;
  double lineHeight_ = 0;    // of one line as the editor lays it out, once measured
  double blocksHeight_ = 0;  // of all the lines as the editor lays them out, when all show
  bool fitting_ = false;
};

}  // namespace quorvale::app
