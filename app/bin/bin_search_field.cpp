/*
 * Draws the search row and keeps its text field in step with the search string in the editor
 * state. An edit goes from the field into the state, and the state's change signal comes back
 * through follow(), which also shows or hides the clear button. Escape and the clear button empty
 * the string in the state and leave the field to follow(), so there is one way back for every
 * change. Return is passed on as a signal for the owner to act on.
 */
#include "app/bin/bin_search_field.hpp"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPainter>

#include "app/bin/bin_metrics.hpp"
#include "app/editor/editor_state.hpp"
#include "app/kit/field_well.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

class SearchGlyph : public QWidget {
 public:
  explicit SearchGlyph(QWidget* parent) : QWidget(parent) {}
  QSize sizeHint() const override {
    // Rounded up because the font size may be a half point and a widget's size is whole: 13.5
    // gives a side of 14.
    const int side = static_cast<int>(std::ceil(BinMetrics(currentSizes()).searchGlyphFont));
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSymbol(painter, this, "magnifyingglass", QRectF(rect()),
                BinMetrics(currentSizes()).searchGlyphFont, Theme::textTertiary);
  }
};

class ClearButton : public QAbstractButton {
 public:
  explicit ClearButton(QWidget* parent) : QAbstractButton(parent) {
    setToolTip(QStringLiteral("Clear search"));
    setAccessibleName(QStringLiteral("Clear search"));
    setObjectName(QStringLiteral("bin.search.clear"));
    // Without a focus policy a click leaves the keyboard focus in the text field, and Tab passes
    // the button by.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::ArrowCursor);
  }
  QSize sizeHint() const override {
    // The 2 extra points leave a one-point margin around the glyph, which is centred on the text's
    // font size.
    const int side = static_cast<int>(std::ceil(BinMetrics(currentSizes()).searchTextFont)) + 2;
    return {side, side};
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    paintSymbol(painter, this, "xmark.circle.fill", QRectF(rect()),
                BinMetrics(currentSizes()).searchTextFont, Theme::textTertiary);
  }
};

}  // namespace

// The signal lets the surrounding field repaint, since the focus look is drawn there and not by
// the line edit.
void BinSearchLineEdit::focusInEvent(QFocusEvent* event) {
  QLineEdit::focusInEvent(event);
  emit focusChanged();
}

void BinSearchLineEdit::focusOutEvent(QFocusEvent* event) {
  QLineEdit::focusOutEvent(event);
  emit focusChanged();
}

// Return, keypad Enter and a clearing Escape are accepted here and do not reach QLineEdit, so its
// own returnPressed() is not emitted for them. Other keys take the usual path.
void BinSearchLineEdit::keyPressEvent(QKeyEvent* event) {
  if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
    event->accept();
    emit finished();
    return;
  }
  // Escape clears a search, as search fields do; on an empty one it goes on to the window.
  if (event->key() == Qt::Key_Escape && !event->modifiers() && !text().isEmpty()) {
    event->accept();
    // The text is still in place at this point; it goes when the receiver empties the search and
    // follow() runs.
    emit cleared();
    return;
  }
  QLineEdit::keyPressEvent(event);
}

BinSearchField::BinSearchField(EditorState& editor, QWidget* parent)
    : QWidget(parent),
      editor_(editor),
      glyph_(new SearchGlyph(this)),
      edit_(new BinSearchLineEdit(this)),
      clear_(new ClearButton(this)) {
  setObjectName(QStringLiteral("bin.search"));
  edit_->setObjectName(QStringLiteral("bin.search.field"));
  edit_->setAccessibleName(QStringLiteral("Search media"));
  edit_->setPlaceholderText(QStringLiteral("Search"));
  // The frame goes and the base colour below becomes transparent, so that the well painted by the
  // parent shows through.
  edit_->setFrame(false);
  QPalette palette = edit_->palette();
  palette.setColor(QPalette::Base, Qt::transparent);
  palette.setColor(QPalette::Text, Theme::textPrimary);
  palette.setColor(QPalette::PlaceholderText, Theme::textTertiary);
  edit_->setPalette(palette);

  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(8, 0, 8, 0);
  layout->setSpacing(6);
  layout->addWidget(glyph_, 0, Qt::AlignVCenter);
  layout->addWidget(edit_, 1, Qt::AlignVCenter);
  layout->addWidget(clear_, 0, Qt::AlignVCenter);

  edit_->setText(QString::fromStdString(editor.binSearch()));
  // textEdited comes from the user's edits and not from setText(), so the text that follow()
  // writes does not go back into the state as a new edit.
  connect(edit_, &QLineEdit::textEdited, this,
          [this](const QString& text) { editor_.setBinSearch(text.toStdString()); });
  connect(&editor, &EditorState::binSearchChanged, this, &BinSearchField::follow);
  connect(edit_, &BinSearchLineEdit::focusChanged, this, qOverload<>(&QWidget::update));
  // The member is held as a plain QWidget, and the cast is valid because the constructor made it a
  // ClearButton.
  connect(static_cast<QAbstractButton*>(clear_), &QAbstractButton::clicked, this,
          [this] { editor_.setBinSearch({}); });
  connect(edit_, &BinSearchLineEdit::cleared, this, [this] { editor_.setBinSearch({}); });
  connect(edit_, &BinSearchLineEdit::finished, this, &BinSearchField::finished);
  refreshFonts();
  followTextScale(this, [this] { refreshFonts(); });
  // Sets the clear button's first visibility, as no change signal has come in yet.
  follow();
}

void BinSearchField::refreshFonts() {
  const BinMetrics m(currentSizes());
  edit_->setFont(KitFonts::font(this, m.searchTextFont));
  setFixedHeight(m.searchHeight);
  // The size hints of both glyph widgets read the current text scale, so the layout has to be told
  // to ask for them again.
  glyph_->updateGeometry();
  clear_->updateGeometry();
}

void BinSearchField::follow() {
  const QString text = QString::fromStdString(editor_.binSearch());
  // setText() moves the cursor to the end and drops the field's undo history. Without the
  // comparison, typing in the middle of a word would throw the cursor to the end when the state's
  // signal comes back.
  if (edit_->text() != text) edit_->setText(text);
  clear_->setVisible(!text.isEmpty());
}

QSize BinSearchField::sizeHint() const {
  return QSize(160, BinMetrics(currentSizes()).searchHeight);
}

void BinSearchField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintFieldWell(painter, QRectF(rect()), 5, edit_->hasFocus());
}

}  // namespace quorvale::app
