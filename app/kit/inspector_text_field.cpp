#include "app/kit/inspector_text_field.hpp"

#include <QAbstractTextDocumentLayout>
#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScopedValueRollback>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <cmath>

#include "app/kit/field_well.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"

namespace quorvale::app {

namespace {

constexpr int padX = 6;
constexpr int padY = 4;

void styleEditor(QWidget* editor) {
  QPalette p = editor->palette();
  p.setColor(QPalette::Base, Qt::transparent);
  p.setColor(QPalette::Window, Qt::transparent);
  p.setColor(QPalette::Text, Theme::textPrimary);
  p.setColor(QPalette::Highlight, Theme::withOpacity(Theme::accent, 0.45));
  p.setColor(QPalette::HighlightedText, Theme::textPrimary);
  editor->setPalette(p);
}

// The editor of a field whose text is one line, wrapped: Return is left to the window (as a
// line edit leaves it) and line breaks from the clipboard or a drop become spaces.
class OneLineTextEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void keyPressEvent(QKeyEvent* event) override {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      event->ignore();
      return;
    }
    QPlainTextEdit::keyPressEvent(event);
  }
  void insertFromMimeData(const QMimeData* source) override {
    if (!source->hasText()) return;
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QChar brk : {QChar(u'\n'), QChar(u'\r'), QChar(QChar::ParagraphSeparator),
                            QChar(QChar::LineSeparator)})
      text.replace(brk, QChar(u' '));
    insertPlainText(text);
  }
};

}  // namespace

InspectorTextField::InspectorTextField(const QString& label, TextFieldLines lines, QWidget* parent)
    : QWidget(parent), kind_(lines), label_(label) {
  QWidget* editor = nullptr;
  if (lines != TextFieldLines::one) {
    textEdit_ =
        lines == TextFieldLines::wrapped ? new OneLineTextEdit(this) : new QPlainTextEdit(this);
    textEdit_->setFrameShape(QFrame::NoFrame);
    textEdit_->setBackgroundVisible(false);
    textEdit_->viewport()->setAutoFillBackground(false);
    textEdit_->document()->setDocumentMargin(0);
    textEdit_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    textEdit_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    textEdit_->setTabChangesFocus(true);
    connect(textEdit_, &QPlainTextEdit::textChanged, this, [this] {
      fitLines();
      if (!replacing_) typed(textEdit_->toPlainText());
    });
    // Wrapping is laid out when the editor has its width, which may come after the text: the
    // height follows every new count of lines.
    // Queued: the editor is still laying out when it reports.
    connect(textEdit_->document()->documentLayout(),
            &QAbstractTextDocumentLayout::documentSizeChanged, this, &InspectorTextField::fitLines,
            Qt::QueuedConnection);
    textEdit_->viewport()->installEventFilter(this);
    editor = textEdit_;
  } else {
    lineEdit_ = new QLineEdit(this);
    lineEdit_->setFrame(false);
    lineEdit_->setTextMargins(0, 0, 0, 0);
    // Only the user's edits: text set from the caller is not reported back.
    connect(lineEdit_, &QLineEdit::textEdited, this, &InspectorTextField::typed);
    editor = lineEdit_;
  }
  styleEditor(editor);
  editor->setObjectName(QStringLiteral("inspector.field.") + label);
  editor->setAccessibleName(label);
  editor->installEventFilter(this);
  setFocusProxy(editor);
  // A stretch asks the row for all of its width.
  QSizePolicy policy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  policy.setHorizontalStretch(1);
  setSizePolicy(policy);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

QWidget* InspectorTextField::editor() const {
  return lineEdit_ ? static_cast<QWidget*>(lineEdit_) : static_cast<QWidget*>(textEdit_);
}

QString InspectorTextField::draft() const {
  return lineEdit_ ? lineEdit_->text() : textEdit_->toPlainText();
}

bool InspectorTextField::editorHasFocus() const {
  return editor()->hasFocus();
}

void InspectorTextField::setText(const QString& text) {
  if (callerTextSet_ && text == callerText_) return;  // nothing new from the caller
  callerTextSet_ = true;
  callerText_ = text;
  // The echo of the user's own typing leaves the field, its cursor and its undo alone.
  if (text == draft()) return;
  replacing_ = true;
  if (lineEdit_)
    lineEdit_->setText(text);
  else
    textEdit_->setPlainText(text);
  replacing_ = false;
  update();
}

void InspectorTextField::setPrompt(const QString& prompt) {
  if (prompt == prompt_) return;
  prompt_ = prompt;
  update();
}

void InspectorTextField::setMixed(bool mixed) {
  if (mixed == mixed_) return;
  mixed_ = mixed;
  update();
}

QString InspectorTextField::placeholder() const {
  if (!draft().isEmpty()) return {};
  return mixed_ ? QStringLiteral("Mixed") : prompt_;
}

void InspectorTextField::typed(const QString& text) {
  update();  // the placeholder shows or hides
  if (onChange) {
    const auto call = onChange;  // the caller may rebuild the inspector from inside
    call(text);
  }
}

int InspectorTextField::visibleLines() const {
  return lines_;
}

void InspectorTextField::fitLines() {
  // Laying out blocks and resizing the editor report back here; one pass is enough.
  if (!textEdit_ || fitting_) return;
  const QScopedValueRollback guard(fitting_, true);
  // Lines as the editor wraps them at its viewport's width, worked out here: the editor takes
  // a new width only after its viewport has been resized, which is when this runs, and lays
  // out only the blocks it has painted. A pixel is kept for the cursor, as the editor keeps it.
  const qreal width = std::max(1, textEdit_->viewport()->width() - 1);
  const QTextOption option = textEdit_->document()->defaultTextOption();
  int count = 0;
  double tallest = 0;
  for (QTextBlock block = textEdit_->document()->begin(); block.isValid(); block = block.next()) {
    QTextLayout layout(block.text(), textEdit_->font());
    layout.setTextOption(option);
    layout.beginLayout();
    int lines = 0;
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
      line.setLineWidth(width);
      tallest = std::max(tallest, line.height());
      ++lines;
    }
    layout.endLayout();
    count += std::max(1, lines);
  }
  const int lines = std::clamp(count, 1, maximumLines);
  textEdit_->setVerticalScrollBarPolicy(count > maximumLines ? Qt::ScrollBarAsNeeded
                                                             : Qt::ScrollBarAlwaysOff);
  // The editor scrolls by whole lines: a line a pixel short of room scrolls the first one away.
  // A line as tall as the editor's own layout makes it, which may differ from the font's.
  auto* editorLayout =
      qobject_cast<QPlainTextDocumentLayout*>(textEdit_->document()->documentLayout());
  // The editor scrolls as soon as its blocks are taller than its viewport: when every line
  // shows, the viewport holds all of them as the editor measures them (more lines scroll).
  double blocksHeight = 0;
  if (editorLayout != nullptr) {
    for (QTextBlock block = textEdit_->document()->begin(); block.isValid(); block = block.next()) {
      editorLayout->ensureBlockLayout(block);
      const double height = editorLayout->blockBoundingRect(block).height();
      blocksHeight += height;
      if (block.lineCount() > 0) tallest = std::max(tallest, height / block.lineCount());
    }
  }
  const double lineHeight =
      std::ceil(std::max(tallest, QFontMetricsF(textEdit_->font()).lineSpacing()));

  const double needed = count <= maximumLines ? std::ceil(blocksHeight) : 0;
  if (lines != lines_ || lineHeight != lineHeight_ || needed != blocksHeight_) {
    lines_ = lines;
    lineHeight_ = lineHeight;
    blocksHeight_ = needed;
    applyHeight();
  }
  if (count <= maximumLines) textEdit_->verticalScrollBar()->setValue(0);
}

int InspectorTextField::editorHeight() const {
  const QFontMetricsF metrics(editor()->font());
  if (lineEdit_) return static_cast<int>(std::ceil(metrics.height()));
  const double line = lineHeight_ > 0 ? lineHeight_ : std::ceil(metrics.lineSpacing());
  // The editor counts a line as showing when it clears the viewport's last pixel row.
  return static_cast<int>(std::max(line * lines_, blocksHeight_)) + 1;
}

void InspectorTextField::refresh() {
  editor()->setFont(KitFonts::font(this, currentSizes().font(11)));
  applyHeight();
  fitLines();  // a new font measures its lines anew
}

void InspectorTextField::applyHeight() {
  setFixedHeight(std::max(currentSizes().length(22), editorHeight() + 2 * padY));
  placeEditor();
  updateGeometry();
  update();
  // The editor may have painted its lines before they were laid out at this size.
  if (textEdit_) textEdit_->viewport()->update();
}

void InspectorTextField::placeEditor() {
  const int editorH = editorHeight();
  // Centred vertically in the frame, inside its padding.
  editor()->setGeometry(padX, lineEdit_ ? (height() - editorH) / 2 : padY,
                        std::max(0, width() - 2 * padX), lineEdit_ ? editorH : height() - 2 * padY);
}

void InspectorTextField::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  placeEditor();
  fitLines();
}

QSize InspectorTextField::sizeHint() const {
  return {currentSizes().length(120),
          std::max(currentSizes().length(22), editorHeight() + 2 * padY)};
}

QSize InspectorTextField::minimumSizeHint() const {
  return {2 * padX + 20, sizeHint().height()};
}

void InspectorTextField::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  paintFieldWell(painter, QRectF(rect()), 4, editorHasFocus());
  const QString shown = placeholder();
  if (shown.isEmpty()) return;
  painter.setFont(KitFonts::font(this, currentSizes().font(11), FontWeight::regular, mixed_));
  painter.setPen(Theme::textTertiary);
  const QRect line = lineEdit_ ? editor()->geometry()
                               : QRect(padX, padY, width() - 2 * padX, editorHeight() / lines_);
  painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, shown);
}

bool InspectorTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == editor()) {
    if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) update();
  }
  // The editor wraps at its viewport's width: a new width can change the count of lines. Asked
  // once the editor has taken the new size in.
  if (textEdit_ && watched == textEdit_->viewport() && event->type() == QEvent::Resize)
    QMetaObject::invokeMethod(this, &InspectorTextField::fitLines, Qt::QueuedConnection);
  return QWidget::eventFilter(watched, event);
}

}  // namespace quorvale::app
