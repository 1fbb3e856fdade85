/*
 * Builds the soundtrack tab and copies the project's soundtrack into its widgets. Edits go out
 * through the workspace, whose projectChanged signal schedules a refresh; the widgets are then
 * filled from the project again, so the project stays the one source of the values. Section rows
 * are made by callbacks and held through guarded pointers, so a refresh has to cope with rows that
 * do not exist. The timing and fit sections must be added before the first refreshNow(), which
 * uses both hosts without a null check.
 */
#include "app/inspector/audio_inspector.hpp"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_shared_views.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/number_input.hpp"

namespace quorvale::app {

namespace {

// Shared by the slider's step wiring and the soundtrack update, so both give the edit the same
// name.
const QString changeVolume = QStringLiteral("Change Volume");

void tint(QLabel* label, const QColor& colour) {
  QPalette palette = label->palette();
  palette.setColor(QPalette::WindowText, colour);
  label->setPalette(palette);
}

}  // namespace

SoundtrackCardRow::SoundtrackCardRow(QWidget* parent) : TileRow(parent) {
  setObjectName(QStringLiteral("inspector.soundtrackCard.file"));
}

void SoundtrackCardRow::setSoundtrack(const QString& fileName, const QString& detail, bool offline,
                                      bool muted) {
  // Only the symbol and the tile colours depend on these two flags, so the tile is repainted just
  // when one changes. The texts are passed on every time, because the name or details can change
  // while both flags stay the same.
  if (offline != offline_ || muted != muted_) {
    offline_ = offline;
    muted_ = muted;
    update();
  }
  setTexts(fileName, detail, offline ? Theme::danger : Theme::textSecondary);
}

std::string SoundtrackCardRow::symbol() const {
  // Offline wins over muted: a muted soundtrack whose file can't be read shows the warning, not
  // the crossed-out speaker.
  return offline_ ? "exclamationmark.triangle.fill" : muted_ ? "speaker.slash.fill" : "waveform";
}

QColor SoundtrackCardRow::tileFill() const {
  // The fill stays the success colour when offline and only gets fainter; the danger colour is
  // used for the symbol and the detail text.
  return Theme::withOpacity(Theme::success, offline_ ? 0.15 : 0.28);
}

void SoundtrackCardRow::paintTile(QPainter& painter, const QRectF& tile) const {
  paintRoundedRect(painter, tile, 3, tileFill());
  paintSymbol(painter, this, symbol(), tile, currentSizes().font(13),
              offline_ ? Theme::danger : Theme::success);
}

QString AudioInspector::detailText(const Soundtrack& soundtrack) {
  // The length is always the first part; the start point and the muted mark follow only when they
  // apply. A 30 s file with no trim that is not muted gives just "30.0 s long".
  QStringList parts{QString::asprintf("%.1f s long", double{soundtrack.durationSeconds})};
  if (soundtrack.trimInSeconds > 0)
    parts << QString::asprintf("starts at %.2f s", double{soundtrack.trimInSeconds});
  if (soundtrack.muted) parts << QStringLiteral("muted");
  return parts.join(QStringLiteral(" · "));
}

AudioInspector::AudioInspector(Workspace& workspace, QWidget* parent)
    : TabInspector(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.audio"));
  // Widgets appear from top to bottom in the order they are added here: empty state, card, Level,
  // Timing, Fit to Audio, then the stretch. refreshNow() shows either the empty state or all the
  // others.
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  empty_ = new InspectorEmptyState(
      "music.note", QStringLiteral("No soundtrack"),
      QStringLiteral("Add one music file to play under the whole sequence. You can trim it, fade "
                     "it, loop it, or fit the clips to its length."),
      this);
  auto* choose = new InspectorButton(QStringLiteral("Choose Audio File…"), "plus", true);
  const auto applyWidth = [choose] {
    // Adding 0.5 before floor rounds to the nearest pixel: at a scale of 1.25, 190 becomes 237.5
    // and then 238.
    choose->setFixedWidth(static_cast<int>(std::floor(190 * currentSizes().scale + 0.5)));
  };
  applyWidth();
  // The same function sets the width once now and is handed over for later text scale changes.
  followTextScale(choose, applyWidth);
  connect(choose, &QAbstractButton::clicked, this, [this] { workspace_.presentSoundtrackPanel(); });
  empty_->addAction(choose);
  layout_->addWidget(empty_);

  card_ = new QWidget(this);
  card_->setObjectName(QStringLiteral("inspector.soundtrackCard"));
  auto* cardColumn = new QVBoxLayout(card_);
  cardColumn->setContentsMargins(12, 10, 12, 10);
  cardColumn->setSpacing(10);
  file_ = new SoundtrackCardRow;
  cardColumn->addWidget(file_);
  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(6);
  auto* replace = new InspectorButton(QStringLiteral("Replace…"), "arrow.triangle.2.circlepath");
  connect(replace, &QAbstractButton::clicked, this,
          [this] { workspace_.presentSoundtrackPanel(); });
  auto* remove = new InspectorButton(QStringLiteral("Remove"), "trash");
  connect(remove, &QAbstractButton::clicked, this, [this] { workspace_.removeSoundtrack(); });
  buttons->addWidget(replace);
  buttons->addWidget(remove);
  buttons->addStretch(1);
  cardColumn->addLayout(buttons);
  layout_->addWidget(card_);

  InspectorSectionOptions level;
  level.id = "audio.level";
  level.title = QStringLiteral("Level");
  level.reset = [this] { workspace_.resetSoundtrackLevel(QStringLiteral("Reset Level")); };
  // The section calls this to get its rows, so volume_, mute_ and muteCaption_ stay null until
  // makeLevelRows() has run.
  level.content = [this] { return makeLevelRows(); };
  level_ = new SectionHost(std::move(level), layout_, this);
  addTimingAndFit();
  // The stretch comes last so that spare height collects below the sections instead of between
  // them.
  layout_->addStretch(1);

  connect(&workspace_, &Workspace::projectChanged, this, &AudioInspector::scheduleRefresh);
  // The signal reports only later changes, so the state at construction is read here. level_,
  // timing_ and fit_ must all be set by now.
  refreshNow();
}

QWidget* AudioInspector::makeLevelRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  SliderFieldOptions options;
  // The project keeps volume as 0 to 1 while the field shows percent, so 0.5 reads as 50.
  options.displayScale = 100;
  options.unit = QStringLiteral("%");
  auto* volume = new SliderField(QStringLiteral("Volume"), options);
  wireSliderSteps(volume, workspace_, changeVolume, [this](double value) {
    workspace_.updateSoundtrack(changeVolume, [value](Soundtrack& soundtrack) {
      // NaN is handled first because std::clamp would let it through, as comparisons with NaN are
      // false. Other values end up between 0 and 1, so 1.5 is stored as 1.
      soundtrack.volume = std::isnan(value) ? 0.0 : std::clamp(value, 0.0, 1.0);
    });
  });
  // A guarded pointer turns null if the rows are destroyed, and refreshNow() then skips the
  // slider.
  volume_ = volume;
  column->addWidget(volume);

  auto* mute = new IconToggle("speaker.wave.2.fill", QStringLiteral("Mute Soundtrack"));
  connect(mute, &QAbstractButton::clicked, this, [this] { workspace_.toggleSoundtrackMute(); });
  mute_ = mute;
  auto* caption = new QLabel;
  tint(caption, Theme::textTertiary);
  muteCaption_ = caption;
  auto* muteRow = new QWidget;
  auto* muteLayout = new QHBoxLayout(muteRow);
  muteLayout->setContentsMargins(0, 0, 0, 0);
  muteLayout->setSpacing(8);
  muteLayout->addWidget(mute);
  muteLayout->addWidget(caption);
  muteLayout->addStretch(1);
  column->addWidget(new PropertyRow(QStringLiteral("Mute"), muteRow));
  // The new rows hold no soundtrack values yet; the scheduled refresh fills them in.
  scheduleRefresh();
  return rows;
}

void AudioInspector::refreshNow() {
  // This refresh covers any pending request, so the flag is cleared even when there is no
  // soundtrack and the function returns early.
  dirty_ = false;
  const std::optional<Soundtrack>& soundtrack = workspace_.project().soundtrack;
  empty_->setVisible(!soundtrack);
  card_->setVisible(soundtrack.has_value());
  level_->setVisible(soundtrack.has_value());
  timing_->setVisible(soundtrack.has_value());
  fit_->setVisible(soundtrack.has_value());
  if (!soundtrack) return;

  // A file that exists but can't be read counts as offline too, not only a missing one.
  offline_ = !QFileInfo(QString::fromStdString(soundtrack->path)).isReadable();
  file_->setSoundtrack(qtext(soundtrack->fileName()),
                       offline_ ? QStringLiteral("File not found — choose it again with Replace")
                                : detailText(*soundtrack),
                       offline_, soundtrack->muted);

  const double volume = soundtrack->volume;
  level_->setState(soundtrack->muted
                       ? QStringLiteral("Muted")
                       : qtext(NumberInput::format(volume * 100, 2)) + QStringLiteral("%"),
                   soundtrack->muted || volume != 1.0);
  if (auto* slider = volume_.data()) {
    slider->setValue(Mixed<double>::uniform(volume));
    // Muting leaves the stored volume alone, so the slider still shows it but can't be moved until
    // the soundtrack is unmuted.
    slider->setEnabled(!soundtrack->muted);
  }
  if (auto* mute = mute_.data()) mute->setState(soundtrack->muted);
  if (auto* caption = muteCaption_.data())
    caption->setText(soundtrack->muted ? QStringLiteral("Muted: not played or exported")
                                       : QStringLiteral("Plays and exports"));
  refreshTimingAndFit(*soundtrack);
}

}  // namespace quorvale::app
