// The Sequence tab's Framing, Fades, Defaults for New Clips and Summary sections.

#include <QGridLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>

#include "app/inspector/duration_fields.hpp"
#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/inspector/sequence_inspector.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/qt_text.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/base/export_formats.hpp"
#include "core/editor/aspect_ratio_name.hpp"
#include "core/export/export_estimator.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// The Transition menu is built from this array and works by position. makeNewClipsRows() takes its
// titles from here in order, the picked index reads a kind back out, and refreshNewClips() looks
// up the index of the current kind. Reordering the entries therefore keeps all three in step, and
// a kind needs an entry here to have a menu row.
constexpr std::array transitionKinds{TransitionKind::crossDissolve, TransitionKind::dipToBlack,
                                     TransitionKind::dipToWhite,    TransitionKind::push,
                                     TransitionKind::wipe,          TransitionKind::zoom};
// The order must match the three titles written out by hand in makeNewClipsRows(): None, Alternate
// Ken Burns, Random Ken Burns. The menu passes back only an index, so changing one list alone
// would store a different style from the one picked.
constexpr std::array motionStyles{MotionStyle::none, MotionStyle::alternate, MotionStyle::random};

// A blur switched on starts from these; the other value of a blur edited from a colour too.
constexpr double startingRadius = 0.05;
// On the sliders, whose display scales are 400 and 100, the two starting values read as 20% blur
// (0.05 × 400) and 35% darkening (0.35 × 100).
constexpr double startingDim = 0.35;

// Built on the first call and kept until the program ends, so the returned reference stays valid
// for any widget made later.
const std::vector<RGBA>& backgroundSwatches() {
  static const std::vector<RGBA> swatches{RGBA::black(), RGBA::fromHex(0x1C1C20),
                                          RGBA::fromHex(0x6C6C78), RGBA::white(),
                                          RGBA::fromHex(0x1E3A5F)};
  return swatches;
}

QString formatName(const ExportSettings& settings) {
  // The container is tested first because a GIF export is named by its container; the codec
  // setting is not looked at in that case.
  if (settings.container == ExportContainer::gif) return QStringLiteral("GIF");
  return qtext(title(settings.codec));
}

}  // namespace

QString SequenceInspector::framingSummary(const SequenceSettings& sequence) {
  return qtext(title(sequence.defaultFit)) + QStringLiteral(" · ") +
         (sequence.background.isBlur() ? QStringLiteral("blurred") : QStringLiteral("solid")) +
         QStringLiteral(" background");
}

QString SequenceInspector::fadesSummary(const SequenceSettings& sequence) {
  const std::int64_t in = sequence.fadeInFrames, out = sequence.fadeOutFrames;
  // "None" needs both counts to be zero. With a single fade set, the other still appears as 0 f,
  // and the counts are raw frames with no frame rate applied.
  if (in == 0 && out == 0) return QStringLiteral("None");
  return QStringLiteral("In %1 f · out %2 f").arg(in).arg(out);
}

QString SequenceInspector::newClipsSummary(const SequenceSettings& sequence) {
  return qtext(title(sequence.defaultTransition.kind)) +
         (sequence.autoTransition ? QStringLiteral(" (auto)") : QString());
}

// Each section gets its rows through a callback, so the fields need not exist when this returns.
// That is why the refresh methods test every field pointer before using it, while the section
// hosts themselves are used without a test and must be made here before any refresh runs.
void SequenceInspector::addDefaultsSections() {
  InspectorSectionOptions framing;
  framing.id = "sequence.framing";
  framing.title = QStringLiteral("Framing");
  framing.reset = [this] { workspace_.resetSequenceFraming(); };
  framing.content = [this] { return makeFramingRows(); };
  framing_ = new SectionHost(std::move(framing), layout_, this);

  InspectorSectionOptions fades;
  fades.id = "sequence.fades";
  fades.title = QStringLiteral("Fades");
  fades.reset = [this] {
    // Both fades are cleared in one update under one name, rather than as two separate changes.
    workspace_.updateSequence(QStringLiteral("Remove Fades"), [](SequenceSettings& s) {
      s.fadeInFrames = 0;
      s.fadeOutFrames = 0;
    });
  };
  fades.content = [this] { return makeFadesRows(); };
  fades_ = new SectionHost(std::move(fades), layout_, this);

  InspectorSectionOptions newClips;
  newClips.id = "sequence.newClips";
  newClips.title = QStringLiteral("Defaults for New Clips");
  // No reset is given here or for the Summary, which is why their refresh methods report the state
  // as unchanged every time.
  newClips.content = [this] { return makeNewClipsRows(); };
  newClips_ = new SectionHost(std::move(newClips), layout_, this);

  InspectorSectionOptions summary;
  summary.id = "sequence.summary";
  summary.title = QStringLiteral("Summary");
  summary.content = [this] { return makeSummaryRows(); };
  summary_ = new SectionHost(std::move(summary), layout_, this);
}

// --- Framing -------------------------------------------------------------------------------------

QWidget* SequenceInspector::makeFramingRows() {
  // The widget is made without a parent and handed back to the caller. The fields inside are
  // remembered only through QPointers, which turn null when the rows are destroyed, so the rows
  // can be thrown away and built again.
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* fit = new SegmentedPicker(
      QStringLiteral("Default fit"),
      {QStringLiteral("Fit"), QStringLiteral("Fill"), QStringLiteral("Stretch")});
  fit->setObjectName(QStringLiteral("inspector.field.Default fit"));
  fit->onSelect = [this](int choice) {
    // The cast relies on FitMode counting 0, 1, 2 in the order of the picker's titles, and
    // refreshFraming() casts the other way on the same footing. The clamp keeps an index outside
    // the range from becoming an invalid mode: -1 gives the first and 5 gives the last.
    const auto mode = static_cast<FitMode>(std::clamp(choice, 0, 2));
    workspace_.updateSequence(QStringLiteral("Change Default Fit"),
                              [mode](SequenceSettings& s) { s.defaultFit = mode; });
  };
  defaultFit_ = fit;
  column->addWidget(new PropertyRow(QStringLiteral("Fit"), fit));

  auto* kind = new SegmentedPicker(QStringLiteral("Background"),
                                   {QStringLiteral("Colour"), QStringLiteral("Blurred Photo")});
  kind->setObjectName(QStringLiteral("inspector.field.Background"));
  kind->onSelect = [this](int choice) {
    const bool blur = choice == 1;
    workspace_.updateSequence(QStringLiteral("Change Background"), [blur](SequenceSettings& s) {
      // Choosing the kind that is already set must leave the background alone. Without this test,
      // picking Blurred Photo again would put an adjusted radius and darkening back to the
      // starting values, and picking Colour again would turn a chosen colour black.
      if (s.background.isBlur() == blur) return;
      s.background = blur ? Background::blur(startingRadius, startingDim) : Background::black();
    });
  };
  backgroundKind_ = kind;
  column->addWidget(new PropertyRow(QStringLiteral("Background"), kind));

  SliderFieldOptions radius;
  // The stored radius ends at 0.25 and the display scale is 400, so the top of the slider reads
  // 100% (0.25 × 400). The setter below clamps to the same limit, and the two must change
  // together.
  radius.hi = 0.25;
  radius.displayScale = 400;
  radius.unit = QStringLiteral("%");
  auto* blur = new SliderField(QStringLiteral("Blur"), radius);
  const QString changeBlur = QStringLiteral("Change Background Blur");
  wireSliderSteps(blur, workspace_, changeBlur, [this, changeBlur](double value) {
    // NaN has to be dropped before the clamp, because std::clamp compares with < and would hand
    // NaN straight through into the settings.
    if (!std::isfinite(value)) return;
    workspace_.updateSequence(changeBlur, [value](SequenceSettings& s) {
      // The pointer looks into the background that is about to be replaced, so the darkening is
      // read from it while the new value is being built, before the assignment. It is null for a
      // plain colour; the edit then turns the background into a blur with the starting darkening.
      const BlurBackground* now = s.background.blurValue();
      s.background =
          Background::blur(std::clamp(value, 0.0, 0.25), now ? double{now->dim} : startingDim);
    });
  });
  blur_ = blur;
  column->addWidget(blur);

  SliderFieldOptions dim;
  dim.displayScale = 100;
  dim.unit = QStringLiteral("%");
  auto* darken = new SliderField(QStringLiteral("Darken"), dim);
  const QString changeDim = QStringLiteral("Change Background Darkening");
  wireSliderSteps(darken, workspace_, changeDim, [this, changeDim](double value) {
    if (!std::isfinite(value)) return;
    workspace_.updateSequence(changeDim, [value](SequenceSettings& s) {
      // The mirror of the blur setter: here the radius is carried over and the darkening is
      // replaced. Each slider has to pass the other's value along, since Background::blur() takes
      // both at once.
      const BlurBackground* now = s.background.blurValue();
      s.background =
          Background::blur(now ? double{now->radius} : startingRadius, std::clamp(value, 0.0, 1.0));
    });
  });
  darken_ = darken;
  column->addWidget(darken);

  auto* colour = new ColorSwatches(QStringLiteral("Background colour"), backgroundSwatches());
  colour->setObjectName(QStringLiteral("inspector.field.Background colour"));
  colour->onChange = [this](RGBA c) {
    // Colour changes take a different path from the other framing fields: a coalescing call with
    // its own key and the typing delay, in place of updateSequence().
    workspace_.applyCoalescedBackground(QStringLiteral("background.color"),
                                        QStringLiteral("Change Background Colour"),
                                        Workspace::typingDelay, c.red, c.green, c.blue, c.alpha);
  };
  backgroundColour_ = colour;
  column->addWidget(new PropertyRow(QStringLiteral("Colour"), colour));

  // The fields have been built without values, and both the blur sliders and the colour row are
  // present. The refresh asked for here fills them in and hides those that do not suit the current
  // background.
  scheduleRefresh();
  return rows;
}

void SequenceInspector::refreshFraming() {
  const SequenceSettings& sequence = workspace_.sequence();
  // The section counts as changed when it differs from the template for new projects in the
  // preferences, not from fixed values. The settings are copied so that they do not depend on how
  // long the returned template lives.
  const SequenceSettings fresh = workspace_.preferences().newProjectTemplate().sequence;
  framing_->setState(framingSummary(sequence), sequence.defaultFit != fresh.defaultFit ||
                                                   !(sequence.background == fresh.background));
  // This pointer doubles as the test for the kind of background: non-null means blur. It points
  // into the workspace's own settings, so it is good only while they stay unchanged, as they do
  // within this refresh.
  const BlurBackground* blur = sequence.background.blurValue();
  if (auto* picker = defaultFit_.data())
    picker->setSelection(Mixed<int>::uniform(static_cast<int>(sequence.defaultFit)));
  if (auto* picker = backgroundKind_.data())
    picker->setSelection(Mixed<int>::uniform(blur ? 1 : 0));
  if (auto* slider = blur_.data()) {
    // A hidden slider keeps its last value, since there is no radius to show for a plain colour.
    // It gets the current one in the same refresh that makes it visible again.
    slider->setVisible(blur != nullptr);
    if (blur) slider->setValue(Mixed<double>::uniform(blur->radius));
  }
  if (auto* slider = darken_.data()) {
    slider->setVisible(blur != nullptr);
    if (blur) slider->setValue(Mixed<double>::uniform(blur->dim));
  }
  if (auto* swatches = backgroundColour_.data()) {
    // Visibility is set on the parent rather than on the swatches, so that the row's caption goes
    // with them. This counts on the property row being the swatches' direct parent.
    if (QWidget* row = swatches->parentWidget()) row->setVisible(blur == nullptr);
    if (const RGBA* c = sequence.background.colorValue())
      swatches->setColor(Mixed<RGBA>::uniform(*c));
  }
}

// --- Fades ---------------------------------------------------------------------------------------

QWidget* SequenceInspector::makeFadesRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  // One builder serves both fades, with the flag choosing which count is written. The commit
  // callback runs long after this method has returned, so it holds its own copies of the name and
  // the flag.
  const auto fade = [this](const QString& label, const QString& name, bool in) {
    auto* fields = new DurationFields(label, true);
    fields->setOnCommit([this, name, in](std::int64_t frames) {
      // Zero is a valid length here and means no fade, so a negative entry such as -3 is stored as
      // 0.
      const std::int64_t stored = std::max<std::int64_t>(0, frames);
      workspace_.updateSequence(name, [stored, in](SequenceSettings& s) {
        (in ? s.fadeInFrames : s.fadeOutFrames) = stored;
      });
    });
    return fields;
  };
  fadeIn_ = fade(QStringLiteral("Fade in"), QStringLiteral("Change Fade In"), true);
  fadeOut_ = fade(QStringLiteral("Fade out"), QStringLiteral("Change Fade Out"), false);
  column->addWidget(fadeIn_);
  column->addWidget(fadeOut_);
  column->addWidget(
      new InspectorNote(QStringLiteral("From and to black, with the soundtrack fading alongside."),
                        {}, Theme::textTertiary));
  scheduleRefresh();
  return rows;
}

void SequenceInspector::refreshFades() {
  const SequenceSettings& sequence = workspace_.sequence();
  // Changed means any fade at all, measured against zero and not against the new-project template
  // as in Framing. This matches the section's reset, which writes zeros.
  fades_->setState(fadesSummary(sequence), sequence.fadeInFrames > 0 || sequence.fadeOutFrames > 0);
  // The count is stored in frames, so the field needs the rate to relate it to time: 12 frames
  // last 0.5 s at 24 frames per second but 0.4 s at 30. A change of rate therefore alters what is
  // shown even when the count stays the same.
  if (auto* fields = fadeIn_.data())
    fields->setFrames(Mixed<std::int64_t>::uniform(sequence.fadeInFrames), sequence.frameRate);
  if (auto* fields = fadeOut_.data())
    fields->setFrames(Mixed<std::int64_t>::uniform(sequence.fadeOutFrames), sequence.frameRate);
}

// --- New clips -----------------------------------------------------------------------------------

QWidget* SequenceInspector::makeNewClipsRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);
  const QString changeTransition = QStringLiteral("Change Default Transition");

  std::vector<QString> kindTitles;
  for (TransitionKind kind : transitionKinds) kindTitles.push_back(qtext(title(kind)));
  auto* transition = new InspectorMenu(QStringLiteral("Default transition"), {kindTitles});
  transition->setObjectName(QStringLiteral("inspector.field.Default transition"));
  transition->onSelect = [this, changeTransition](int choice) {
    // An index with no entry in the array is ignored, such as -1 or 6 with the six kinds. The
    // negative test has to come before the cast to an unsigned index, where -1 would become a huge
    // number.
    if (choice < 0 || choice >= static_cast<int>(transitionKinds.size())) return;
    const TransitionKind kind = transitionKinds[static_cast<std::size_t>(choice)];
    // Only the kind is replaced; the length set for the previous kind carries over.
    workspace_.updateSequence(changeTransition,
                              [kind](SequenceSettings& s) { s.defaultTransition.kind = kind; });
  };
  defaultTransition_ = transition;
  column->addWidget(new PropertyRow(QStringLiteral("Transition"), transition));

  auto* length = new DurationFields(QStringLiteral("Length"), false);
  length->setOnCommit([this, changeTransition](std::int64_t frames) {
    // Unlike a fade, a default transition lasts at least one frame, so an entry of 0 is stored as
    // 1.
    const std::int64_t stored = std::max<std::int64_t>(1, frames);
    workspace_.updateSequence(changeTransition, [stored](SequenceSettings& s) {
      s.defaultTransition.durationFrames = stored;
    });
  });
  transitionLength_ = length;
  column->addWidget(length);

  auto* add = new SegmentedPicker(QStringLiteral("Add the default transition"),
                                  {QStringLiteral("With Ctrl+D"), QStringLiteral("Automatically")});
  add->setObjectName(QStringLiteral("inspector.field.Add the default transition"));
  add->onSelect = [this](int choice) {
    const bool on = choice == 1;
    // The name of the change depends on the direction, so switching on and switching off are told
    // apart.
    workspace_.updateSequence(on ? QStringLiteral("Add Transitions to New Clips")
                                 : QStringLiteral("Stop Adding Transitions"),
                              [on](SequenceSettings& s) { s.autoTransition = on; });
  };
  autoTransition_ = add;
  column->addWidget(new PropertyRow(QStringLiteral("Add"), add));

  // These titles are written out here and not taken from the array, so their order must be kept
  // equal to that of motionStyles.
  auto* motion = new InspectorMenu(QStringLiteral("Motion for new clips"),
                                   {{QStringLiteral("None"), QStringLiteral("Alternate Ken Burns"),
                                     QStringLiteral("Random Ken Burns")}});
  motion->setObjectName(QStringLiteral("inspector.field.Motion for new clips"));
  motion->onSelect = [this](int choice) {
    if (choice < 0 || choice >= static_cast<int>(motionStyles.size())) return;
    const MotionStyle style = motionStyles[static_cast<std::size_t>(choice)];
    workspace_.updateSequence(QStringLiteral("Change Motion for New Clips"),
                              [style](SequenceSettings& s) { s.autoMotion = style; });
  };
  autoMotion_ = motion;
  column->addWidget(new PropertyRow(QStringLiteral("Motion"), motion));

  scheduleRefresh();
  return rows;
}

void SequenceInspector::refreshNewClips() {
  const SequenceSettings& sequence = workspace_.sequence();
  newClips_->setState(newClipsSummary(sequence), false);
  if (auto* menu = defaultTransition_.data()) {
    // The distance from the start of the array is the menu index, the reverse of the lookup in
    // onSelect: dipToWhite is found at 2, and picking item 2 stores dipToWhite.
    const auto at = std::ranges::find(transitionKinds, sequence.defaultTransition.kind);
    menu->setSelection(Mixed<int>::uniform(static_cast<int>(at - transitionKinds.begin())));
  }
  if (auto* fields = transitionLength_.data())
    fields->setFrames(Mixed<std::int64_t>::uniform(sequence.defaultTransition.durationFrames),
                      sequence.frameRate);
  if (auto* picker = autoTransition_.data())
    picker->setSelection(Mixed<int>::uniform(sequence.autoTransition ? 1 : 0));
  if (auto* menu = autoMotion_.data()) {
    const auto at = std::ranges::find(motionStyles, sequence.autoMotion);
    menu->setSelection(Mixed<int>::uniform(static_cast<int>(at - motionStyles.begin())));
  }
}

// --- Summary -------------------------------------------------------------------------------------

std::vector<std::pair<QString, QString>> SequenceInspector::summaryRows() const {
  const SequenceSettings& sequence = workspace_.sequence();
  const TimelineSummary& timeline = workspace_.timeline();
  const FrameRate rate = sequence.frameRate;
  // The timeline counts in whole frames and the seconds are derived from the sequence's rate: 1500
  // frames at 25 per second give 60 s. The Length row shows both forms, the timecode and the
  // duration.
  const double seconds = rate.secondsForFrames(timeline.totalFrames);
  QString exported = QStringLiteral("—");
  // With an empty timeline the estimator is not called and the Export row keeps its dash. The
  // other rows are still filled in, with zero counts.
  if (timeline.totalFrames > 0) {
    const Project& project = workspace_.project();
    const std::unordered_set<Uuid> offline(workspace_.missingAssetIDs().begin(),
                                           workspace_.missingAssetIDs().end());
    const ExportEstimate estimate =
        ExportEstimator::estimate(project, project.exportSettings, offline);
    exported = QStringLiteral("≈ ") + qtext(byteCountText(estimate.estimatedBytes)) +
               QStringLiteral(" as ") + formatName(project.exportSettings);
  }
  // The order is a contract with makeSummaryRows(), which lays out its labels separately, and with
  // refreshSummary(), which matches values to labels by position alone. A row added or moved here
  // must be added or moved there too.
  return {
      {QStringLiteral("Clips"), groupedCount(timeline.count)},
      {QStringLiteral("Length"), qtext(Timecode::string(timeline.totalFrames, rate)) +
                                     QStringLiteral(" · ") + qtext(DurationInput::format(seconds))},
      {QStringLiteral("Frames"), groupedCount(timeline.totalFrames)},
      {QStringLiteral("Canvas"),
       QStringLiteral("%1 × %2 · ")
               .arg(std::int64_t{sequence.width})
               .arg(std::int64_t{sequence.height}) +
           qtext(AspectRatioName::name(sequence.width, sequence.height, 0.01))},
      {QStringLiteral("Rate"), qtext(rate.description())},
      {QStringLiteral("Export"), exported},
  };
}

QWidget* SequenceInspector::makeSummaryRows() {
  auto* rows = new QWidget;
  rows->setObjectName(QStringLiteral("inspector.sequence.summary"));
  auto* grid = new QGridLayout(rows);
  grid->setContentsMargins(0, 0, 0, 0);
  grid->setHorizontalSpacing(8);
  grid->setVerticalSpacing(5);
  // Pointers from an earlier build have to go first. If six dead entries stayed, the new labels
  // would land at positions 6 to 11, and refreshSummary(), which fills only as many entries as
  // there are rows, would never reach them.
  summaryValues_.clear();
  // The labels are repeated here so that the grid can be built without calling summaryRows(),
  // which would make an export estimate just to learn the names.
  static const std::array<QString, 6> labels{QStringLiteral("Clips"),  QStringLiteral("Length"),
                                             QStringLiteral("Frames"), QStringLiteral("Canvas"),
                                             QStringLiteral("Rate"),   QStringLiteral("Export")};
  for (std::size_t i = 0; i < labels.size(); ++i) {
    auto* label = new QLabel(labels[i]);
    auto* value = new ElidedLabel(Qt::ElideMiddle);
    value->setObjectName(QStringLiteral("inspector.summary.") + labels[i]);
    value->setAccessibleName(labels[i]);
    // The palette is copied, given one new colour and set back, which leaves its other roles as
    // they were.
    QPalette secondary = label->palette();
    secondary.setColor(QPalette::WindowText, Theme::textSecondary);
    label->setPalette(secondary);
    QPalette primary = value->palette();
    primary.setColor(QPalette::WindowText, Theme::textPrimary);
    value->setPalette(primary);
    // The same step sets the fonts now and is handed to followTextScale() to be run again when the
    // text scale changes. It captures the two label pointers by value because the loop variables
    // are gone by then.
    const auto applyFont = [label, value] {
      const Sizes sizes = currentSizes();
      label->setFont(KitFonts::font(label, sizes.font(11)));
      value->setFont(
          KitFonts::font(value, sizes.font(11), FontWeight::regular, false, FontFace::digits));
      // A fixed width, scaled along with the text, lines up the values of all the rows whatever
      // the length of their labels.
      label->setFixedWidth(sizes.length(64));
    };
    applyFont();
    followTextScale(label, applyFont);
    grid->addWidget(label, static_cast<int>(i), 0, Qt::AlignLeft | Qt::AlignBaseline);
    grid->addWidget(value, static_cast<int>(i), 1, Qt::AlignBaseline);
    // Values are added in row order, so entry i belongs to label i.
    summaryValues_.push_back(value);
  }
  // All spare width goes to the value column, so a long value is shortened in the middle only when
  // the panel is too narrow for it.
  grid->setColumnStretch(1, 1);
  scheduleRefresh();
  return rows;
}

void SequenceInspector::refreshSummary() {
  // The header state is set before the early return below, so it is kept up to date while the
  // section is collapsed as well.
  summary_->setState(QString(), false);
  // The estimate is only worth making while its rows are on screen.
  if (std::ranges::none_of(summaryValues_,
                           [](const QPointer<ElidedLabel>& v) { return !v.isNull(); }))
    return;
  const auto rows = summaryRows();
  // The loop stops at the shorter of the two lists, so a mismatch in length cannot read past the
  // end of either.
  for (std::size_t i = 0; i < rows.size() && i < summaryValues_.size(); ++i) {
    if (ElidedLabel* value = summaryValues_[i].data()) {
      // Only the value is written; the first half of the pair is left unused because the label
      // texts were fixed when the grid was built.
      value->setFullText(rows[i].second);
    }
  }
}

std::vector<QString> SequenceInspector::summaryShown() const {
  std::vector<QString> shown;
  // Destroyed labels are skipped rather than reported as empty strings, which is what makes the
  // result empty once the rows are gone. The full text is returned, not the shortened form that
  // may be on screen.
  for (const auto& value : summaryValues_)
    if (value) shown.push_back(value->fullText());
  return shown;
}

}  // namespace quorvale::app
