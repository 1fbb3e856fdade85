/*
 * Builds the rows of the export settings once and refills them at each show(). An edit goes round
 * in a circle: a control's callback derives new settings from settings_ and passes them to
 * write(), which reports them through onChange. The form doesn't keep the edit itself; settings_
 * is replaced in show(), so the owner has to call show() with the new settings before the next
 * edit can build on them. show() also picks the rows that suit the chosen format and codec.
 */
#include "app/sheets/export_form.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QVBoxLayout>
#include <array>

#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/sheets/export_form_choices.hpp"
#include "app/sheets/export_sheet_texts.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/export_settings_edits.hpp"

namespace quorvale::app {

namespace {

// A preset's position here is its index in the menu. show() casts the match it finds straight to
// that index, so the numbering of the presets has to follow this order.
constexpr auto presets = allCases<ExportPreset>();
constexpr int customPreset = static_cast<int>(presets.size());
// This array, containerOrder and scales follow the order of the labels in the constructor. The
// codec index runs on across both menu groups, so index 2 is “Apple ProRes 422” there and
// proRes422 here. Reordering one side alone would select the wrong value without an error.
constexpr std::array<VideoCodec, 4> codecs{VideoCodec::h264, VideoCodec::hevc,
                                           VideoCodec::proRes422, VideoCodec::proRes4444};
constexpr std::array<ExportContainer, 3> containerOrder{ExportContainer::mp4, ExportContainer::mov,
                                                        ExportContainer::gif};
constexpr std::array<double, 4> scales{1.0, 0.75, 0.5, 0.25};

// A value that isn't listed gives none() instead of a default: a scale of 0.6 matches no
// resolution segment. The four listed scales are exact in binary, so == is enough to find them.
template <class T, std::size_t N>
Mixed<int> indexOf(const std::array<T, N>& options, const T& value) {
  for (std::size_t i = 0; i < N; ++i) {
    if (options[i] == value) return Mixed<int>::uniform(static_cast<int>(i));
  }
  return Mixed<int>::none();
}

// The fixed title width lines up the contents of the rows. The row becomes the parent of its
// content, so hiding the row hides title and control together.
QWidget* row(const QString& title, QWidget* content) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(10);
  QLabel* name = styledLabel(12, Theme::textSecondary);
  name->setText(title);
  name->setFixedWidth(currentSizes().length(74));
  layout->addWidget(name);
  layout->addWidget(content, 1);
  w->setMinimumHeight(currentSizes().length(24));
  return w;
}

QWidget* hstack(std::initializer_list<QWidget*> widgets) {
  auto* w = new QWidget;
  auto* layout = new QHBoxLayout(w);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->setSpacing(8);
  for (QWidget* child : widgets) layout->addWidget(child);
  layout->addStretch();
  return w;
}

QLabel* note(const QString& name) {
  QLabel* l = styledLabel(10.5, Theme::textTertiary, FontWeight::regular, name);
  l->setWordWrap(true);
  return l;
}

// The menu offers the six presets; "Custom" is only ever the face of the menu, never an item.
void hideCustomItem(InspectorMenu* menu) {
  const QList<QAction*> actions = menu->popup()->actions();
  // Hides the last two actions, so nothing may follow “Custom” in the menu. With eight actions the
  // loop starts at index 6; with fewer than two, max() keeps the start from going negative.
  for (qsizetype i = std::max<qsizetype>(0, actions.size() - 2); i < actions.size(); ++i) {
    actions[i]->setVisible(false);
  }
}

}  // namespace

// Sets up controls and callbacks; the current settings arrive with the first show().
ExportForm::ExportForm(const Workspace& workspace, QWidget* parent)
    : QWidget(parent), workspace_(workspace) {
  auto* form = new QVBoxLayout(this);
  form->setContentsMargins(0, 0, 0, 0);
  form->setSpacing(10);
  form->setAlignment(Qt::AlignTop);

  std::vector<QString> presetTitles;
  for (ExportPreset p : presets) presetTitles.push_back(QString::fromUtf8(title(p).data()));
  preset_ = new InspectorMenu(QStringLiteral("Export preset"),
                              {presetTitles, {QStringLiteral("Custom")}});
  preset_->setObjectName(QStringLiteral("Export preset"));
  preset_->onSelect = [this](int i) {
    // “Custom” has the index customPreset and changes nothing, as it stands for settings that
    // match no preset.
    if (i < customPreset) {
      write(export_form::withPreset(settings_, presets.at(static_cast<std::size_t>(i))));
    }
  };
  form->addWidget(row(QStringLiteral("Preset"), preset_));

  format_ = new SegmentedPicker(
      QStringLiteral("Format"),
      {QStringLiteral("MP4"), QStringLiteral("QuickTime"), QStringLiteral("GIF")});
  format_->setObjectName(QStringLiteral("Format"));
  format_->onSelect = [this](int i) {
    write(withContainer(settings_, containerOrder.at(static_cast<std::size_t>(i))));
  };
  form->addWidget(row(QStringLiteral("Format"), format_));

  codec_ = new InspectorMenu(
      QStringLiteral("Codec"),
      {{QStringLiteral("H.264 — most compatible"), QStringLiteral("HEVC (H.265) — smaller files")},
       {QStringLiteral("Apple ProRes 422 — for editing"),
        QStringLiteral("Apple ProRes 4444 — highest quality")}});
  codec_->setObjectName(QStringLiteral("Codec"));
  codec_->onSelect = [this](int i) {
    write(withCodec(settings_, codecs.at(static_cast<std::size_t>(i))));
  };
  codecRow_ = row(QStringLiteral("Codec"), codec_);
  form->addWidget(codecRow_);

  resolution_ = new SegmentedPicker(QStringLiteral("Resolution"),
                                    {QStringLiteral("100%"), QStringLiteral("75%"),
                                     QStringLiteral("50%"), QStringLiteral("25%")});
  resolution_->setObjectName(QStringLiteral("Resolution"));
  resolution_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    next.scale = scales.at(static_cast<std::size_t>(i));
    write(next);
  };
  outputSize_ = styledLabel(11, Theme::textSecondary, FontWeight::regular,
                            QStringLiteral("outputSize"), FontFace::digits);
  outputSize_->setFixedWidth(currentSizes().length(84));
  form->addWidget(row(QStringLiteral("Size"), hstack({resolution_, outputSize_})));

  gifRate_ = new NumberField(QStringLiteral("GIF frame rate limit"));
  gifRate_->setObjectName(QStringLiteral("GIF frame rate limit"));
  gifRate_->setUnit(QStringLiteral("fps"));
  gifRate_->setDecimals(0);
  gifRate_->setRange(1, 50);
  gifRate_->setBaseWidth(64);
  gifRate_->setOnCommit(
      [this](double fps) { write(export_form::withGIFRateLimit(settings_, fps)); });
  gifRateNote_ = note(QStringLiteral("gifRateNote"));
  // Caps the note at two lines and a little more, so a long text can't push the rows below further
  // down. With a line spacing of 14 the limit is 30.
  gifRateNote_->setMaximumHeight(2 * gifRateNote_->fontMetrics().lineSpacing() + 2);
  rateRow_ = row(QStringLiteral("Frame rate"), hstack({gifRate_, gifRateNote_}));
  form->addWidget(rateRow_);

  loop_ = new SegmentedPicker(QStringLiteral("Loop"),
                              {QStringLiteral("Forever"), QStringLiteral("Play Once")});
  loop_->setObjectName(QStringLiteral("Loop"));
  loop_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    // 0 repeats for ever; 1 is a single play.
    next.gif.loopCount = i == 0 ? 0 : 1;
    write(next);
  };
  loopRow_ = row(QStringLiteral("Loop"), loop_);
  form->addWidget(loopRow_);

  quality_ = new SegmentedPicker(QStringLiteral("Quality"),
                                 {QStringLiteral("Low"), QStringLiteral("Medium"),
                                  QStringLiteral("High"), QStringLiteral("Custom")});
  quality_->setObjectName(QStringLiteral("Quality"));
  quality_->onSelect = [this](int i) {
    ExportSettings next = settings_;
    constexpr std::array named{ExportQuality::low(), ExportQuality::medium(),
                               ExportQuality::high()};
    // Indexes 0 to 2 are the named qualities. Index 3 starts a custom rate that is derived from
    // the last estimate given to show(), not from a fixed number.
    next.quality =
        i < 3 ? named.at(static_cast<std::size_t>(i))
              : ExportQuality::custom(export_form::customSeed(estimate_.videoBitsPerSecond));
    write(next);
  };
  bitRate_ = new NumberField(QStringLiteral("Bitrate in megabits per second"));
  bitRate_->setObjectName(QStringLiteral("Bitrate in megabits per second"));
  bitRate_->setUnit(QStringLiteral("Mb/s"));
  bitRate_->setDecimals(1);
  bitRate_->setRange(0.1, 400);
  bitRate_->setBaseWidth(84);
  bitRate_->setOnCommit([this](double rate) {
    ExportSettings next = settings_;
    next.quality = ExportQuality::custom(rate);
    write(next);
  });
  qualityRow_ = row(QStringLiteral("Quality"), hstack({quality_, bitRate_}));
  form->addWidget(qualityRow_);

  QLabel* proResNote = note(QStringLiteral("proResNote"));
  proResNote->setText(
      QStringLiteral("ProRes keeps constant quality; its data rate follows the frame size."));
  proResRow_ = row(QStringLiteral("Quality"), proResNote);
  form->addWidget(proResRow_);

  audioNote_ = note(QStringLiteral("audioNote"));
  audioNote_->setMaximumHeight(2 * audioNote_->fontMetrics().lineSpacing() + 2);
  audioBox_ = hstack({audioNote_});
  // The note takes the row's free width, so a one-line note never breaks ("kb/s" cut in two)
  // while the stretch beside it keeps room to spare.
  static_cast<QHBoxLayout*>(audioBox_->layout())->setStretchFactor(audioNote_, 1);
  audioRow_ = row(QStringLiteral("Audio"), audioBox_);
  audio_ = new IconToggle("speaker.wave.2.fill", QStringLiteral("Include the soundtrack"), 28);
  audio_->setObjectName(QStringLiteral("Include the soundtrack"));
  // clicked follows a click and not a state set in code, so show() can update the button without
  // starting an edit. The new value is the opposite of the stored setting; the button's own state
  // isn't read.
  connect(audio_, &QAbstractButton::clicked, this, [this] {
    ExportSettings next = settings_;
    next.includeAudio = !next.includeAudio;
    write(next);
  });
  // Index 0 puts the toggle before the note. The cast holds because hstack() gives its widget a
  // QHBoxLayout.
  static_cast<QHBoxLayout*>(audioBox_->layout())->insertWidget(0, audio_);
  form->addWidget(audioRow_);
}

// Choosing what is already set reports nothing, and without a listener the edit is dropped.
void ExportForm::write(const ExportSettings& next) {
  if (next != settings_ && onChange) onChange(next);
}

void ExportForm::show(const ExportSettings& settings, const ExportEstimate& estimate) {
  // Stored before the controls are filled, so a callback that ran meanwhile would compare against
  // the new settings in write().
  settings_ = settings;
  estimate_ = estimate;
  const bool gif = settings.container == ExportContainer::gif;
  const bool bitRate = usesBitRate(settings.codec);

  const auto match = matchingExportPreset(settings);
  preset_->setSelection(Mixed<int>::uniform(match ? static_cast<int>(*match) : customPreset));
  hideCustomItem(preset_);
  format_->setSelection(indexOf(containerOrder, settings.container));
  codec_->setSelection(indexOf(codecs, settings.codec));
  resolution_->setSelection(indexOf(scales, settings.scale.value()));
  outputSize_->setText(
      export_texts::frameText(estimate.outputSize.width, estimate.outputSize.height));

  gifRate_->setValue(Mixed<double>::uniform(settings.gif.maxFrameRate.value()));
  gifRateNote_->setText(export_form::gifRateNote(estimate.gifFrameRate));
  // Any count but 0 shows as “Play Once”: a stored 3 selects index 1, and the setting itself stays
  // 3.
  loop_->setSelection(Mixed<int>::uniform(settings.gif.loopCount.value() == 0 ? 0 : 1));

  // The cast relies on the kinds being numbered like the segments: low, medium, high, custom.
  quality_->setSelection(Mixed<int>::uniform(static_cast<int>(settings.quality.kind())));
  const auto custom = settings.quality.megabitsPerSecond();
  // A quality without a rate of its own hides the field, which isn't given a new value then.
  bitRate_->setVisible(custom.has_value());
  if (custom) bitRate_->setValue(Mixed<double>::uniform(*custom));

  const auto& track = workspace_.project().soundtrack;
  audio_->setSymbol(settings.includeAudio && track ? "speaker.wave.2.fill" : "speaker.slash");
  // The track is tested before muted is read, since a project may have no soundtrack. A missing or
  // muted track switches the button off and disables it but leaves includeAudio alone, so the
  // choice counts again once the track is usable and show() runs.
  const bool usable = track && !track->muted;
  audio_->setEnabled(usable);
  audio_->setState(usable && settings.includeAudio);
  audioNote_->setText(export_form::audioNote(settings, track));

  // GIF gets the frame rate and loop rows. The other formats get codec and audio with one of the
  // two “Quality” rows: the bitrate controls if the codec uses a bit rate, else the ProRes note.
  codecRow_->setVisible(!gif);
  rateRow_->setVisible(gif);
  loopRow_->setVisible(gif);
  qualityRow_->setVisible(!gif && bitRate);
  proResRow_->setVisible(!gif && !bitRate);
  audioRow_->setVisible(!gif);
}

}  // namespace quorvale::app
