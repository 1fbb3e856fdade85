#pragma once

// The compact, right-aligned field every typed number goes through. It shows a uniform value,
// an italic "Mixed" over an empty field for a disagreeing selection, and commits on Return or
// when focus leaves: typed text is read, limited to the range and reported, or put back to the
// current value when it reads as no number. Escape puts typed text back to the value. After
// Return the panel around the field holds the focus, and Tab goes on from the field.
//
// The commit callback is bound to the items the number is typed for. Rebinding it while typed
// text is pending first commits that text through the old binding, so a number never reaches
// items it was not typed for; a field destroyed with pending text reports nothing.

#include <QLineEdit>
#include <functional>
#include <optional>

#include "core/editor/mixed.hpp"

namespace quorvale::app {

class NumberField : public QLineEdit {
  Q_OBJECT

 public:
  using Parse = std::function<std::optional<double>(const QString&)>;
  using Format = std::function<QString(double)>;
  using Commit = std::function<void(double)>;

  // `label` names the field for accessibility and its object name, "inspector.field." + label.
  explicit NumberField(const QString& label, QWidget* parent = nullptr);
  ~NumberField() override;

  void setValue(Mixed<double> value);
  void setUnit(const QString& unit);
  void setDecimals(int decimals);
  // A committed number is limited to lo...hi (ends given the wrong way round are swapped).
  void setRange(double lo, double hi);
  // The width at the small text size; the field scales it.
  void setBaseWidth(int points);
  // Replaces the plain number reading: text the parser gives nothing for is put back.
  void setParse(Parse parse);
  void setFormat(Format format);
  void setOnCommit(Commit commit);

  const Mixed<double>& value() const { return value_; }
  QString unit() const { return unit_; }
  // The text shown at rest: the formatted uniform value, else nothing.
  QString restingText() const;
  bool isMixedIdle() const;
  bool hasPendingText() const { return edited_; }

  // Reads and reports the typed text as a loss of focus does.
  void commit();

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;

 private:
  void commitTo(const Commit& target, const Mixed<double>& against);
  QString formatted(double value) const;
  void showText(const QString& text);
  void refreshStyle();
  int unitWidth() const;

  Mixed<double> value_;
  QString unit_;
  int decimals_ = 0;
  double lo_ = -1e300;
  double hi_ = 1e300;
  int baseWidth_ = 56;
  Parse parse_;
  Format format_;
  Commit onCommit_;
  bool edited_ = false;           // typed since the last commit or value
  Mixed<double> valueWhenTyped_;  // what the pending text was typed against
};

}  // namespace quorvale::app
