/*
 * Turns the workspace's state into two strips of text: a capsule with canvas size, rate and
 * length, and a bar with a summary and one activity. Signals lead to a refresh that reads the
 * values afresh, so no handler carries a value along. The capsule refreshes at once, while the bar
 * gathers its workspace signals into one queued refresh. The wording comes from the status text
 * functions; layout, colours, speech and progress are settled here. A text size change goes past
 * the bar's queue: fonts and fixed sizes first, then the contents.
 */
#include "app/shell/status_bar.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <cmath>

#include "app/kit/accessible_notice.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/symbol_icons.hpp"
#include "core/export/export_estimator.hpp"

namespace quorvale::app {

namespace {

void setColour(QWidget* widget, const QColor& colour) {
  QPalette palette = widget->palette();
  palette.setColor(QPalette::WindowText, colour);
  widget->setPalette(palette);
}

}  // namespace

SequenceSummary::SequenceSummary(Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(&workspace) {
  setObjectName(QStringLiteral("sequenceSummary"));
  // Mouse events go to whatever lies beneath the capsule, which has nothing to click.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  for (auto signal : {&Workspace::sequenceChanged, &Workspace::timelineChanged}) {
    connect(&workspace, signal, this, &SequenceSummary::refresh);
  }
  connect(&workspace.preferences(), &Preferences::showFrameNumbersChanged, this,
          &SequenceSummary::refresh);
  // The text itself doesn't depend on the text size, only its measure does, so a new layout and a
  // repaint are enough without a refresh.
  connect(&TextScale::shared(), &TextScale::changed, this, [this] {
    updateGeometry();
    update();
  });
  refresh();
}

// The workspace is held by a QPointer, so a refresh after its end finds null and leaves the last
// text standing. updateGeometry has to follow the new text, because the size policy is fixed and
// the width comes from sizeHint.
void SequenceSummary::refresh() {
  Workspace* workspace = workspace_.data();
  if (workspace == nullptr) return;
  const SequenceSettings& sequence = workspace->sequence();
  text_ = sequenceSummaryText(sequence.width, sequence.height, sequence.frameRate,
                              workspace->timeline().totalFrames,
                              workspace->preferences().showFrameNumbers());
  setAccessibleName(text_.accessibilityLabel);
  updateGeometry();
  update();
}

// Measures what paintEvent draws: the three texts, two dots with 8 on either side (16 each) and 12
// at both ends (24). The two must change together, or the text runs out of the capsule or leaves a
// gap. Rounding up keeps a fraction of a pixel from being cut off.
QSize SequenceSummary::sizeHint() const {
  const Sizes sizes = TextScale::shared().sizes();
  const QFontMetricsF metrics(KitFonts::font(this, sizes.font(12), FontWeight::medium));
  const QFontMetricsF separator(KitFonts::font(this, sizes.font(12), FontWeight::medium));
  const double width = metrics.horizontalAdvance(text_.size) +
                       metrics.horizontalAdvance(text_.rate) +
                       metrics.horizontalAdvance(text_.length) +
                       2 * (separator.horizontalAdvance(QStringLiteral("·")) + 16) + 24;
  return {static_cast<int>(std::ceil(width)), sizes.length(26)};
}

void SequenceSummary::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // Half a pixel in on each side puts the one-wide outline on pixel centres, so it stays sharp and
  // inside the widget.
  const QRectF capsule = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
  const double radius = capsule.height() / 2;
  QPainterPath path;
  path.addRoundedRect(capsule, radius, radius);
  painter.fillPath(path, Theme::background);
  painter.setPen(QPen(Theme::separator, 1));
  painter.drawPath(path);

  const Sizes sizes = TextScale::shared().sizes();
  painter.setFont(KitFonts::font(this, sizes.font(12), FontWeight::medium));
  const QFontMetricsF metrics(painter.font());
  // Centres the line's height in the widget; the ascent then leads from its top to the baseline,
  // which drawText takes as its y.
  const double baseline = (height() - metrics.height()) / 2 + metrics.ascent();
  double x = 12;
  const auto draw = [&](const QString& text, const QColor& colour) {
    painter.setPen(colour);
    painter.drawText(QPointF(x, baseline), text);
    x += metrics.horizontalAdvance(text);
  };
  const auto dot = [&] {
    x += 8;
    draw(QStringLiteral("·"), Theme::textTertiary);
    x += 8;
  };
  draw(text_.size, Theme::textPrimary);
  dot();
  draw(text_.rate, Theme::textPrimary);
  dot();
  draw(text_.length, Theme::textPrimary);
}

StatusBar::StatusBar(Workspace& workspace, QWidget* parent)
    : QWidget(parent),
      workspace_(&workspace),
      summary_(new QLabel(this)),
      activityIcon_(new QLabel(this)),
      activityText_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
  setObjectName(QStringLiteral("statusBar"));
  setAccessibleRole(this, QAccessible::StatusBar);
  setAccessibleName(QStringLiteral("Status"));
  auto* layout = new QHBoxLayout(this);
  layout->setSpacing(10);
  summary_->setObjectName(QStringLiteral("statusBar.summary"));
  summary_->setTextFormat(Qt::PlainText);
  // Ignored lets the summary shrink below its text's width, so a long one is cut short rather than
  // forcing the window wider; its stretch of 1 in the layout gives it the spare room.
  summary_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  activityText_->setObjectName(QStringLiteral("statusBar.activity"));
  activityText_->setTextFormat(Qt::PlainText);
  setAccessibleRole(activityText_, QAccessible::Notification);
  progress_->setTextVisible(false);
  progress_->setObjectName(QStringLiteral("statusBar.importProgress"));
  progress_->setAccessibleName(QStringLiteral("Import progress"));
  // Whole percent: a reader speaks each change of the value.
  progress_->setRange(0, 100);
  layout->addWidget(summary_, 1);
  layout->addSpacing(12);
  layout->addWidget(activityIcon_);
  layout->addWidget(activityText_);
  layout->addWidget(progress_);

  // Each change asks for one rebuild on the next turn of the event loop, however many come.
  const auto queue = [this] {
    if (refreshQueued_) return;
    refreshQueued_ = true;
    // The flag falls before refresh runs, so a change signalled during the refresh queues another
    // one instead of being lost. With the bar as context, a call still waiting when the bar is
    // destroyed is dropped.
    QMetaObject::invokeMethod(
        this,
        [this] {
          refreshQueued_ = false;
          refresh();
        },
        Qt::QueuedConnection);
  };
  for (auto signal :
       {&Workspace::projectChanged, &Workspace::assetsChanged, &Workspace::timelineChanged,
        &Workspace::missingAssetIDsChanged, &Workspace::sequenceChanged}) {
    connect(&workspace, signal, this, queue);
  }
  EditorState& editor = workspace.editor();
  connect(&editor, &EditorState::selectionChanged, this, queue);
  connect(&editor, &EditorState::importProgressChanged, this, queue);
  connect(&editor, &EditorState::statusMessageChanged, this, queue);
  connect(&editor, &EditorState::autosaveFailureChanged, this, queue);
  connect(&workspace.thumbnails(), &ThumbnailStore::pendingCountChanged, this, queue);
  connect(&workspace.playback(), &PlaybackEngine::rateChanged, this, queue);
  // The refresh is needed too, since the activity icon is a pixmap drawn for one text size.
  connect(&TextScale::shared(), &TextScale::changed, this, [this] {
    relayout();
    refresh();
  });
  relayout();
  refresh();
}

// Works the estimate out once per revision: a refresh at the same revision returns the stored
// bytes, and an empty store counts as out of date.
std::int64_t StatusBar::estimatedBytes(const Workspace& workspace) {
  const std::int64_t revision = workspace.revision();
  if (!estimate_ || estimate_->first != revision) {
    const Project& project = workspace.project();
    const auto estimate =
        ExportEstimator::estimate(project, project.exportSettings, workspace.missingAssetIDs());
    estimate_ = std::pair{revision, estimate.estimatedBytes};
  }
  return estimate_->second;
}

QString StatusBar::summaryText() const {
  return summary_->text();
}

// Sets the sizes and fonts that follow the text size. The top margin of 1 keeps the contents off
// the line paintEvent draws there.
void StatusBar::relayout() {
  const Sizes sizes = TextScale::shared().sizes();
  setFixedHeight(sizes.length(24));
  layout()->setContentsMargins(12, 1, 12, 0);
  const QFont& font = KitFonts::font(this, sizes.font(11));
  summary_->setFont(font);
  activityText_->setFont(font);
  progress_->setFixedSize(sizes.length(120), 6);
  setColour(summary_, Theme::textSecondary);
}

void StatusBar::refresh() {
  Workspace* workspace = workspace_.data();
  if (workspace == nullptr) return;
  const Project& project = workspace->project();
  StatusContents contents;
  contents.assetCount = static_cast<std::int64_t>(workspace->assets().size());
  contents.clipCount = workspace->timeline().count;
  contents.selectedCount = static_cast<std::int64_t>(workspace->editor().selection().size());
  contents.totalFrames = workspace->timeline().totalFrames;
  contents.rate = workspace->sequence().frameRate;
  contents.container = project.exportSettings.container;
  contents.codec = project.exportSettings.codec;
  contents.unreadableCount = static_cast<std::int64_t>(workspace->unreadableAssetIDs().size());
  // Images that can't be read are among the missing ones, so they are taken out here: 3 missing
  // with 1 unreadable gives 2 offline.
  contents.offlineCount =
      static_cast<std::int64_t>(workspace->missingAssetIDs().size()) - contents.unreadableCount;
  // Without clips the summary text doesn't read the bytes, so the estimate is spared.
  if (contents.clipCount >= 1) contents.estimatedBytes = estimatedBytes(*workspace);
  summary_->setText(statusSummaryText(contents));

  activity_ =
      statusActivity(workspace->editor().importProgress(), workspace->editor().statusMessage(),
                     workspace->editor().autosaveFailure(), workspace->thumbnails().pendingCount(),
                     workspace->playback().rate());
  const Sizes sizes = TextScale::shared().sizes();
  const auto* import = std::get_if<ImportActivity>(&activity_);
  const auto* message = std::get_if<MessageActivity>(&activity_);
  activityIcon_->setVisible(message != nullptr);
  if (import != nullptr) {
    activityText_->setText(import->text);
    setColour(activityText_, Theme::textSecondary);
  } else if (message != nullptr) {
    activityText_->setText(message->text);
    const QColor colour = message->warning ? Theme::accent : Theme::textSecondary;
    setColour(activityText_, colour);
    const double side = sizes.font(11);
    activityIcon_->setPixmap(
        symbolPixmap(message->warning ? "exclamationmark.triangle.fill" : "checkmark.circle", side,
                     colour, devicePixelRatioF()));
  } else if (const auto* text = std::get_if<TextActivity>(&activity_)) {
    activityText_->setText(text->text);
    setColour(activityText_, Theme::textSecondary);
  } else {
    activityText_->clear();
  }
  // A message is spoken as it comes (it passes without the focus ever reaching it); the
  // other activities are read where they stand. Named before it shows, the text appears once.
  const QString spoken = message != nullptr ? activityText_->text() : QString();
  // The same text on a later refresh isn't spoken again. Another kind of activity, or none,
  // empties announced_, so a message that comes back after an import is spoken anew.
  if (!spoken.isEmpty() && spoken != announced_)
    announceAccessibly(activityText_, spoken);
  else
    activityText_->setAccessibleName(activityText_->text());
  announced_ = spoken;
  activityText_->setVisible(!std::holds_alternative<std::monostate>(activity_));
  // The bar is shown before its value moves: a hidden bar tells nobody.
  progress_->setVisible(import != nullptr);
  // statusActivity keeps the total at 1 or more, so the division holds: 1 of 4 gives 25, 1 of 3
  // gives 33.
  if (import != nullptr)
    progress_->setValue(static_cast<int>(std::lround(100 * import->value / import->total)));
}

QSize StatusBar::sizeHint() const {
  return {400, TextScale::shared().sizes().length(24)};
}

void StatusBar::paintEvent(QPaintEvent* /*event*/) {
  QPainter painter(this);
  painter.fillRect(rect(), Theme::raised);
  // Drawn after the fill, which would otherwise cover it.
  painter.fillRect(QRect(0, 0, width(), 1), Theme::separator);
}

}  // namespace quorvale::app
