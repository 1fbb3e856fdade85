#include "app/shell/preferences_window.hpp"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "app/kit/choice_controls.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/theme.hpp"
#include "app/settings/preferences.hpp"

namespace quorvale::app {

namespace {

constexpr TextSize textSizes[] = {TextSize::small, TextSize::medium, TextSize::large};

QLabel* caption(const QString& text, QWidget* parent) {
  return styledLabel(
      text, {.points = 10, .colour = Theme::textSecondary, .wrap = true, .fixedSize = true},
      parent);
}

}  // namespace

PreferencesWindow::PreferencesWindow(Preferences& preferences, QWidget* parent)
    : QDialog(parent), preferences_(&preferences) {
  setObjectName(QStringLiteral("preferencesWindow"));
  setWindowTitle(QStringLiteral("Preferences"));
  // The window stays open beside the documents; closing the last document still quits.
  setModal(false);
  setAttribute(Qt::WA_QuitOnClose, false);

  // The window takes the size of its content: a fixed width, and the height the wrapped
  // captions need at it.
  constexpr int padding = 20;
  auto* outer = new QVBoxLayout(this);
  outer->setContentsMargins(padding, padding, padding, padding);
  outer->setSizeConstraint(QLayout::SetFixedSize);
  auto* content = new QWidget(this);
  content->setFixedWidth(fixedWidth - 2 * padding);
  outer->addWidget(content);
  auto* column = new QVBoxLayout(content);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  std::vector<QString> titles;
  for (const TextSize size : textSizes) titles.push_back(QString::fromUtf8(title(size).data()));
  textSize_ = new SegmentedPicker(QStringLiteral("Text size"), std::move(titles), {}, content);
  textSize_->setObjectName(QStringLiteral("preferences.textSize"));
  textSize_->onSelect = [this](int index) {
    if (preferences_) preferences_->setTextSize(textSizes[index]);
  };
  auto* textSizeRow = new QHBoxLayout;
  auto* textSizeLabel = new QLabel(QStringLiteral("Text size"), content);
  textSizeLabel->setBuddy(textSize_);
  textSizeRow->addWidget(textSizeLabel);
  textSizeRow->addWidget(textSize_, 1);
  column->addLayout(textSizeRow);
  column->addWidget(caption(QStringLiteral("For panels, the timeline and sheets in every window. "
                                           "Exported video isn't affected."),
                            content));
  column->addSpacing(10);

  // `clicked`, not `toggled`: only the user's change is written, never the controls following
  // the preferences.
  addImports_ = new QCheckBox(QStringLiteral("Add imported images to the timeline"), content);
  addImports_->setObjectName(QStringLiteral("preferences.addImportsToTimeline"));
  connect(addImports_, &QCheckBox::clicked, this, [this](bool on) {
    if (preferences_) preferences_->setAddImportsToTimeline(on);
  });
  column->addWidget(addImports_);
  column->addWidget(caption(QStringLiteral("When off, imports go to the Media bin only. Dropping "
                                           "images on the timeline always adds them there."),
                            content));
  column->addSpacing(10);

  snapping_ = new QCheckBox(QStringLiteral("Snap playhead to cuts when scrubbing"), content);
  snapping_->setObjectName(QStringLiteral("preferences.snapping"));
  connect(snapping_, &QCheckBox::clicked, this, [this](bool on) {
    if (preferences_) preferences_->setSnapping(on);
  });
  column->addWidget(snapping_);

  // The window itself holds the focus when it opens, so the first Tab lands on the first
  // control, the text size, and shows its ring.
  setFocus(Qt::OtherFocusReason);

  connect(&preferences, &Preferences::textSizeChanged, this, &PreferencesWindow::refresh);
  connect(&preferences, &Preferences::addImportsToTimelineChanged, this,
          &PreferencesWindow::refresh);
  connect(&preferences, &Preferences::snappingChanged, this, &PreferencesWindow::refresh);
  refresh();
}

void PreferencesWindow::refresh() {
  const Preferences* preferences = preferences_.data();
  if (!preferences) return;
  // Read before setting: a control's signal may reach the preferences in between.
  const TextSize size = preferences->textSize();
  const bool addImports = preferences->addImportsToTimeline();
  const bool snapping = preferences->snapping();
  for (int i = 0; i < static_cast<int>(std::size(textSizes)); ++i)
    if (textSizes[i] == size) textSize_->setSelection(Mixed<int>::uniform(i));
  addImports_->setChecked(addImports);
  snapping_->setChecked(snapping);
}

}  // namespace quorvale::app
