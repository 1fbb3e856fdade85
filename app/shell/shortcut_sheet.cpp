#include "app/shell/shortcut_sheet.hpp"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>
#include <cmath>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/onboarding/key_caps.hpp"
#include "core/editor/shortcut_catalog.hpp"

namespace quorvale::app {

namespace {

// A band of the raised colour: the header and footer bars.
class Bar : public QWidget {
 public:
  explicit Bar(QWidget* parent) : QWidget(parent) {}

 protected:
  void paintEvent(QPaintEvent*) override { QPainter(this).fillRect(rect(), Theme::raised); }
};

// The header's title and note share their first baseline, as text set in one line does.
class HeaderBar : public Bar {
 public:
  HeaderBar(QWidget* parent, Sizes sizes) : Bar(parent), sizes_(sizes) {
    setFixedHeight(sizes.length(52));
    setAccessibleName(title());
  }

  static QString title() { return QStringLiteral("Keyboard Shortcuts"); }
  static QString note() {
    return QStringLiteral("Single keys work whenever you aren't typing in a field.");
  }

 protected:
  void paintEvent(QPaintEvent* event) override {
    Bar::paintEvent(event);
    QPainter painter(this);
    painter.setRenderHint(QPainter::TextAntialiasing);
    const QFont& titleFont = KitFonts::font(this, sizes_.font(15), FontWeight::semibold);
    const QFont& noteFont = KitFonts::font(this, sizes_.font(11));
    const QFontMetricsF titleMetrics(titleFont);
    // The title's line is centred in the bar; the note sits on its baseline.
    const double baseline = (height() - titleMetrics.height()) / 2 + titleMetrics.ascent();
    painter.setFont(titleFont);
    painter.setPen(Theme::textPrimary);
    painter.drawText(QPointF(24, baseline), title());
    painter.setFont(noteFont);
    painter.setPen(Theme::textSecondary);
    const double noteWidth = QFontMetricsF(noteFont).horizontalAdvance(note());
    painter.drawText(QPointF(width() - 24 - noteWidth, baseline), note());
  }

 private:
  Sizes sizes_;
};

QFrame* line(QWidget* parent) {
  auto* frame = new QFrame(parent);
  frame->setFixedHeight(1);
  frame->setAutoFillBackground(true);
  QPalette palette = frame->palette();
  palette.setColor(QPalette::Window, Theme::separator);
  frame->setPalette(palette);
  return frame;
}

QLabel* label(QWidget* parent, const QString& text, const QFont& font, const QColor& colour) {
  auto* result = new QLabel(text, parent);
  result->setTextFormat(Qt::PlainText);
  result->setFont(font);
  QPalette palette = result->palette();
  palette.setColor(QPalette::WindowText, colour);
  result->setPalette(palette);
  return result;
}

// One command: its title (two lines at most), and its keys on the right; every row but a
// group's first has a faint line along its top.
class ShortcutRowView : public QWidget {
 public:
  ShortcutRowView(QWidget* parent, const ShortcutRow& row, bool first, Sizes sizes)
      : QWidget(parent), first_(first) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 5, 0, 5);
    layout->setSpacing(12);
    auto* title = label(this, QString::fromStdString(row.title),
                        KitFonts::font(this, sizes.font(12)), Theme::textPrimary);
    title->setWordWrap(true);
    title->setMaximumHeight(
        static_cast<int>(std::ceil(2 * QFontMetricsF(title->font()).lineSpacing())));
    layout->addWidget(title, 1);
    layout->addSpacerItem(new QSpacerItem(8, 0, QSizePolicy::Minimum, QSizePolicy::Minimum));
    auto* caps = new KeyCaps(ShortcutCatalog::chords(row.ids), false, this);
    layout->addWidget(caps, 0, Qt::AlignVCenter);
    setAccessibleName(title->text() + QStringLiteral(", ") + caps->accessibleName());
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    if (first_) return;
    QPainter(this).fillRect(QRect(0, 0, width(), 1), Theme::withOpacity(Theme::separator, 0.5));
  }

 private:
  bool first_;
};

QWidget* groupView(QWidget* parent, const ShortcutGroup& group, Sizes sizes) {
  auto* view = new QWidget(parent);
  auto* layout = new QVBoxLayout(view);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  QFont font = KitFonts::font(view, sizes.font(11), FontWeight::semibold);
  font.setLetterSpacing(QFont::AbsoluteSpacing, 0.9);
  auto* title =
      label(view, QString::fromStdString(group.title).toUpper(), font, Theme::textTertiary);
  title->setAccessibleName(QString::fromStdString(group.title));
  title->setContentsMargins(0, 0, 0, 6);
  layout->addWidget(title);
  bool first = true;
  for (const ShortcutRow& row : group.rows) {
    layout->addWidget(new ShortcutRowView(view, row, first, sizes));
    first = false;
  }
  return view;
}

}  // namespace

std::pair<std::vector<std::size_t>, std::vector<std::size_t>> ShortcutSheet::columns(
    std::size_t groups) {
  std::pair<std::vector<std::size_t>, std::vector<std::size_t>> result;
  for (std::size_t i = 0; i < groups; ++i) (i % 2 == 0 ? result.first : result.second).push_back(i);
  return result;
}

ShortcutSheet::ShortcutSheet(QWidget* parent) : QDialog(parent) {
  setObjectName(QStringLiteral("shortcutSheet"));
  setWindowTitle(QStringLiteral("Keyboard Shortcuts"));
  setAutoFillBackground(true);
  QPalette palette = this->palette();
  palette.setColor(QPalette::Window, Theme::panel);
  setPalette(palette);
  build();
  connect(&TextScale::shared(), &TextScale::changed, this, &ShortcutSheet::build);
}

void ShortcutSheet::build() {
  // Everything is made again at the new sizes: the sheet holds no state of its own.
  // Deleting a child removes it from children(), so walk a copy: deleting while iterating
  // the live list skips every other widget and leaves the old sections under the new ones.
  const QObjectList old = children();
  for (QObject* child : old) {
    if (child->isWidgetType()) delete child;
  }
  delete layout();
  const Sizes sizes = TextScale::shared().sizes();
  setFixedWidth(sizes.length(760));

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(0);
  layout->addWidget(new HeaderBar(this, sizes));
  layout->addWidget(line(this));

  auto* body = new QHBoxLayout;
  body->setContentsMargins(24, 18, 24, 22);
  body->setSpacing(32);
  const auto groups = ShortcutCatalog::groups();
  const auto [left, right] = columns(groups.size());
  for (const auto* positions : {&left, &right}) {
    auto* column = new QVBoxLayout;
    column->setSpacing(20);
    for (const std::size_t i : *positions) column->addWidget(groupView(this, groups[i], sizes));
    column->addStretch(1);
    body->addLayout(column, 1);
  }
  layout->addLayout(body);
  layout->addWidget(line(this));

  auto* footer = new Bar(this);
  footer->setFixedHeight(sizes.length(52));
  auto* footerLayout = new QHBoxLayout(footer);
  footerLayout->setContentsMargins(24, 0, 24, 0);
  footerLayout->addWidget(label(footer,
                                QStringLiteral("Every one of these is also in the menu bar."),
                                KitFonts::font(footer, sizes.font(11)), Theme::textTertiary));
  footerLayout->addStretch(1);
  auto* done = new BarButton(QStringLiteral("Done"), true, footer);
  done->setObjectName(QStringLiteral("shortcutSheet.done"));
  done->setDefault(true);
  done->setAutoDefault(true);
  connect(done, &QPushButton::clicked, this, &QDialog::accept);
  footerLayout->addWidget(done);
  layout->addWidget(footer);
  // Escape closes the sheet through the dialog's own cancel key.
  adjustSize();
}

}  // namespace quorvale::app
