/*
 * Shows a titled header whose click, key press or accessible press folds the rows below it. The
 * collapsed state lives in the shared preferences under the section's id: `toggle` writes it
 * there, and the change signal leads to `refresh`, which builds or retires the rows and starts the
 * motion. While the motion runs, `stepMotion` caps the heights of the arriving and leaving blocks,
 * and `endMotion` deletes the old block and lifts the cap. `shownCollapsed_` remembers the state
 * last shown, so a refresh for another reason moves nothing.
 */
#include "app/kit/inspector_section.hpp"

#include <QEasingCurve>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QVBoxLayout>
#include <QVariantAnimation>

#include "app/keys/focus_keys.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/keyboard_focus.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/settings/preferences.hpp"

namespace quorvale::app {

namespace {

// The disclosure part of the header: chevron, title and summary, one click target, reached
// with Tab and toggled with Space or Return.
class Disclosure : public QWidget {
 public:
  Disclosure(InspectorSection* section, const InspectorSectionOptions& options)
      : QWidget(section), section_(section), options_(options) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    // A Tab stop whose frame shows for the keyboard, not after a click on it.
    takeKeyboardFocus(this);
    setFocusKind(this, FocusKind::button);
    setAccessibleName(options.title);
    setKitAccessibleRole(this, KitRole::button);
    setKitAccessiblePress(this, [section] { section->toggle(); });
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // A press that is dragged off the header before the release does not toggle it.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
      section_->toggle();
  }
  void keyPressEvent(QKeyEvent* event) override {
    const int key = event->key();
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter) {
      section_->toggle();
      // Returning here keeps a handled key from the base class, which would pass it on to the
      // parent.
      return;
    }
    QWidget::keyPressEvent(event);
  }
  void focusInEvent(QFocusEvent* event) override {
    QWidget::focusInEvent(event);
    update();
  }
  void focusOutEvent(QFocusEvent* event) override {
    QWidget::focusOutEvent(event);
    update();
  }
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const Sizes sizes = currentSizes();
    const bool collapsed = section_->isCollapsed();
    if (showsFocusRing(this))
      paintRoundedRect(painter, QRectF(rect()).adjusted(1, 3, -1, -3), 4, Qt::transparent,
                       Theme::withOpacity(Theme::accent, 0.8), 1.5);
    const double chevron = sizes.font(8.5);
    painter.save();
    // The origin moves to the chevron's centre first, so that the rotation turns it in place; its
    // box then runs from -5 to 5 across.
    painter.translate(5, height() / 2.0);
    painter.rotate(section_->chevronAngle());
    paintSymbol(painter, this, "chevron.right", QRectF(-5, -chevron / 2, 10, chevron), chevron,
                Theme::textTertiary);
    painter.restore();
    const QFont& title = KitFonts::font(this, sizes.font(11.5), FontWeight::semibold);
    painter.setFont(title);
    painter.setPen(Theme::textPrimary);
    const double titleWidth = QFontMetricsF(title).horizontalAdvance(options_.title);
    painter.drawText(QRectF(16, 0, titleWidth + 1, height()), Qt::AlignLeft | Qt::AlignVCenter,
                     options_.title);
    if (collapsed && !options_.summary.isEmpty()) {
      const QFont& summary = KitFonts::font(this, sizes.font(11));
      painter.setFont(summary);
      painter.setPen(Theme::textTertiary);
      const double left = 16 + titleWidth + 6;
      // The summary gets what the title leaves: at a width of 200 and a title of 60 it starts at
      // 82 and has 200 - 82 - 4 = 114 to fill. The lower bound of 0 covers a header too narrow for
      // the title.
      const QString text = QFontMetrics(summary).elidedText(options_.summary, Qt::ElideRight,
                                                            std::max(0, int(width() - left - 4)));
      painter.drawText(QRectF(left, 0, width() - left, height()), Qt::AlignLeft | Qt::AlignVCenter,
                       text);
    }
  }

 private:
  InspectorSection* section_;
  // A reference to the section's own options, so a title or summary set later is read at the next
  // paint.
  const InspectorSectionOptions& options_;
};

}  // namespace

InspectorSection::InspectorSection(InspectorSectionOptions options, QWidget* parent)
    : QWidget(parent),
      options_(std::move(options)),
      header_(new QWidget(this)),
      layout_(new QVBoxLayout(this)),
      motion_(new QVariantAnimation(this)) {
  motion_->setDuration(motionMilliseconds);
  motion_->setEasingCurve(QEasingCurve::OutCubic);
  // The value is the progress of a fold from 0 to 1, whichever way it goes; `shownCollapsed_`
  // supplies the direction.
  motion_->setStartValue(0.0);
  motion_->setEndValue(1.0);
  connect(motion_, &QVariantAnimation::valueChanged, this, [this] { stepMotion(); });
  connect(motion_, &QVariantAnimation::finished, this, [this] { endMotion(); });
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);
  auto* row = new QHBoxLayout(header_);
  row->setContentsMargins(10, 0, 8, 0);
  row->setSpacing(6);
  disclosure_ = new Disclosure(this, options_);
  row->addWidget(disclosure_, 1);
  // The button exists only if a callback was given, so later code tests the pointer before it uses
  // it.
  if (options_.applyToAll) {
    applyToAll_ =
        new SectionTextButton(QStringLiteral("Apply to All"), options_.applyToAllHelp, header_);
    applyToAll_->setEnabled(options_.canApplyToAll);
    connect(applyToAll_, &QAbstractButton::clicked, this, [this] { options_.applyToAll(); });
    row->addWidget(applyToAll_);
  }
  if (options_.reset) {
    reset_ = new IconButton("arrow.counterclockwise", QStringLiteral("Reset ") + options_.title, 20,
                            header_);
    reset_->setEnabled(options_.canReset);
    connect(reset_, &QAbstractButton::clicked, this, [this] { options_.reset(); });
    row->addWidget(reset_);
  }
  // Unlike the two buttons before it, the accessory is not hidden by `refresh` when the section
  // collapses.
  if (options_.headerAccessory) row->addWidget(options_.headerAccessory);
  layout_->addWidget(header_);
  connect(&Preferences::shared(), &Preferences::collapsedInspectorSectionsChanged, this,
          &InspectorSection::refresh);
  refresh();
  followTextScale(this, [this] { refresh(); });
}

bool InspectorSection::isCollapsed() const {
  return Preferences::shared().collapsedInspectorSections().contains(options_.id);
}

void InspectorSection::toggle() {
  // No widget is touched here; the look follows from the preference's change signal.
  Preferences::shared().setSectionCollapsed(options_.id, !isCollapsed());
}

void InspectorSection::setTitle(const QString& title) {
  if (title == options_.title) return;
  options_.title = title;
  setAccessibleName(title);
  disclosure_->setAccessibleName(title);
  if (reset_) {
    // The button's words contain the title, so they have to change with it.
    reset_->setToolTip(QStringLiteral("Reset ") + title);
    reset_->setAccessibleName(QStringLiteral("Reset ") + title);
  }
  refresh();
}

void InspectorSection::setSummary(const QString& summary) {
  if (summary == options_.summary) return;
  options_.summary = summary;
  disclosure_->update();
}

void InspectorSection::refresh() {
  const bool collapsed = isCollapsed();
  header_->setFixedHeight(currentSizes().length(30));
  if (applyToAll_) applyToAll_->setVisible(!collapsed);
  if (reset_) reset_->setVisible(!collapsed);
  // Compared before `shownCollapsed_` is overwritten, since the difference decides whether
  // anything moves.
  const bool changed = collapsed != shownCollapsed_;
  shownCollapsed_ = collapsed;
  if (collapsed && content_) {
    // Rows are built for an expanded section only; their controls go with it, once they have
    // slid away.
    delete leaving_;
    leaving_ = content_;
    content_ = nullptr;
  } else if (!collapsed && !content_ && options_.content) {
    auto* block = new QWidget(this);
    auto* column = new QVBoxLayout(block);
    column->setContentsMargins(12, 2, 12, 14);
    column->setSpacing(8);
    // The callback runs anew at each expansion, so it must build fresh rows every time, and it may
    // return null for an empty block.
    if (QWidget* rows = options_.content()) column->addWidget(rows);
    content_ = block;
    layout_->addWidget(content_);
  }
  if (changed && isVisible()) {
    // Stopping midway does not emit `finished`, so a block that is still leaving survives until
    // the new run ends.
    motion_->stop();
    motion_->start();
  } else if (changed) {
    // A hidden section has no motion to show, so it goes straight to the final state.
    endMotion();
  }
  // The bridge drops expanded and collapsed state changes, so the description, whose change
  // it forwards, says which way the section now is.
  disclosure_->setAccessibleDescription(
      collapsed ? QStringLiteral("Collapsed. Shows the %1 settings").arg(options_.title)
                : QStringLiteral("Expanded. Hides the %1 settings").arg(options_.title));
  setKitAccessibleValue(disclosure_,
                        collapsed ? QStringLiteral("Collapsed") : QStringLiteral("Expanded"));
  setKitAccessibleExpanded(disclosure_, !collapsed);
  disclosure_->update();
  updateGeometry();
  update();
}

bool InspectorSection::isMoving() const {
  return motion_->state() == QAbstractAnimation::Running;
}

double InspectorSection::motionProgress() const {
  // At rest the progress counts as 1, which gives the chevron its final angle before the first
  // motion and after the last.
  return isMoving() ? motion_->currentValue().toDouble() : 1.0;
}

double InspectorSection::chevronAngle() const {
  // Pointing down while expanded, right while collapsed, turning with the rows.
  const double progress = motionProgress();
  // A quarter of the way through, an expanding chevron stands at 22.5 degrees and a collapsing one
  // at 67.5.
  return 90 * (shownCollapsed_ ? 1 - progress : progress);
}

void InspectorSection::stepMotion() {
  const double progress = motionProgress();
  if (content_)
    content_->setMaximumHeight(static_cast<int>(progress * content_->sizeHint().height()));
  if (leaving_)
    leaving_->setMaximumHeight(static_cast<int>((1 - progress) * leaving_->sizeHint().height()));
  disclosure_->update();
}

void InspectorSection::endMotion() {
  delete leaving_;
  leaving_ = nullptr;
  // Lifting the cap lets the rows grow later, for instance when a note wraps onto more lines.
  if (content_) content_->setMaximumHeight(QWIDGETSIZE_MAX);
  disclosure_->update();
}

void InspectorSection::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // A hairline along the top edge sets the section off from what is above it.
  painter.fillRect(QRectF(0, 0, width(), 1), Theme::withOpacity(Theme::separator, 0.75));
}

}  // namespace quorvale::app
