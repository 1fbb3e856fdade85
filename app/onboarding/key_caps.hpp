#pragma once

// A row of small keyboard keys, one cap per chord, 3 points apart: the welcome sheet's list of
// commands and the keyboard-shortcut sheet show their keys with it. It holds no state and
// follows the text size.

#include <QSize>
#include <QString>
#include <QWidget>
#include <vector>

#include "core/editor/key_chord.hpp"

namespace quorvale::app {

class KeyCaps : public QWidget {
  Q_OBJECT

 public:
  static constexpr double gap = 3;  // between caps, at every text size
  static constexpr double radius = 4;
  static constexpr double lipHeight = 1.5;
  static constexpr double lipInset = 2;

  KeyCaps(std::vector<KeyChord> chords, bool compact, QWidget* parent = nullptr);

  const std::vector<KeyChord>& chords() const { return chords_; }
  bool isCompact() const { return compact_; }

  // The text of one cap: the modifiers followed by the key ("Ctrl+Shift+E", "Space").
  static QString capText(const KeyChord& chord);
  // The caps' texts joined by ", ": the row's accessibility label.
  static QString label(const std::vector<KeyChord>& chords);

  // Each cap's frame, left to right, in the widget's coordinates.
  std::vector<QRectF> capFrames() const;
  double fontSize() const;

  QSize sizeHint() const override;
  QSize minimumSizeHint() const override { return sizeHint(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  const QFont& capFont() const;

  std::vector<KeyChord> chords_;
  bool compact_;
};

}  // namespace quorvale::app
