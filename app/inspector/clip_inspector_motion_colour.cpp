// The Clip tab's Motion and Colour sections.

#include <QHBoxLayout>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <cmath>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/number_input.hpp"

namespace quorvale::app {

namespace {

// The menus' options in their order, which groups them unlike the enumerations.
constexpr std::array presets{MotionPreset::none,    MotionPreset::zoomIn,   MotionPreset::zoomOut,
                             MotionPreset::panLeft, MotionPreset::panRight, MotionPreset::panUp,
                             MotionPreset::panDown};
// A place in one of these arrays is the option's number in its menu, so the order must match the
// labels given to that menu: "Ease Out" is choice 2 and easings[2].
constexpr std::array easings{Easing::linear, Easing::easeIn, Easing::easeOut, Easing::easeInOut};
// The order follows the menu's three groups: none, then mono to tonal, then sepia to transfer.
// There are ten entries, which is why the choice is limited to 0 to 9.
constexpr std::array looks{Look::none,   Look::mono, Look::noir,    Look::tonal,   Look::sepia,
                           Look::chrome, Look::fade, Look::instant, Look::process, Look::transfer};

// Returns the option number of a value. One that is not listed gives N, one past the last option,
// such as 4 for easings, so a new enumerator needs an entry here, a label in the menu and a higher
// limit in onSelect.
template <class E, std::size_t N>
int optionOf(const std::array<E, N>& options, E value) {
  return static_cast<int>(std::ranges::find(options, value) - options.begin());
}

// One value per clip goes in, and the result has a value() only when they are all equal. T must be
// spelled out at the call, as it cannot be deduced from the function.
template <class T, class F>
Mixed<T> mixedOver(const std::vector<Clip>& clips, F value) {
  std::vector<T> values;
  values.reserve(clips.size());
  for (const Clip& clip : clips) values.push_back(value(clip));
  return Mixed<T>::of(values);
}

// NaN stores the lower end; anything else is limited to the range.
double clampedOrLow(double value, double lo, double hi) {
  // The NaN test has to come first, because std::clamp returns NaN unchanged. Infinities end at
  // the nearer limit: positive infinity in 0 to 1 becomes 1.
  return std::isnan(value) ? lo : std::clamp(value, lo, hi);
}

}  // namespace

// The constructor calls this after making Framing and before its first refresh, which needs both
// motion_ and colour_ to be set.
void ClipInspector::addMotionAndColour() {
  InspectorSectionOptions motion;
  motion.id = "clip.motion";
  motion.title = QStringLiteral("Motion");
  // This reaches clips beyond the selection, unlike the reset below, which changes the selected
  // ones only.
  motion.applyToAll = [this] { workspace_.applyMotionToAllClips(); };
  motion.applyToAllHelp = QStringLiteral("Give every clip on the timeline this motion");
  motion.reset = [this] {
    workspace_.applyToSelectedClips(QStringLiteral("Reset Motion"),
                                    &WorkspaceInspectorEdits::ClipEdits::resetMotion);
  };
  motion.content = [this] { return makeMotionRows(); };
  motion_ = new SectionHost(std::move(motion), layout_, this);

  InspectorSectionOptions colour;
  colour.id = "clip.colour";
  colour.title = QStringLiteral("Colour");
  // Colour sets no applyToAll, so refreshColour passes setState just the summary and the reset
  // flag.
  colour.reset = [this] {
    workspace_.applyToSelectedClips(QStringLiteral("Reset Colour"),
                                    &WorkspaceInspectorEdits::ClipEdits::resetColour);
  };
  colour.content = [this] { return makeColourRows(); };
  colour_ = new SectionHost(std::move(colour), layout_, this);
}

QWidget* ClipInspector::makeMotionRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  // Options are numbered on through the three groups, so "Pan Left" is choice 3 and presets[3].
  auto* preset = new InspectorMenu(QStringLiteral("Motion preset"),
                                   {{QStringLiteral("None")},
                                    {QStringLiteral("Zoom In"), QStringLiteral("Zoom Out")},
                                    {QStringLiteral("Pan Left"), QStringLiteral("Pan Right"),
                                     QStringLiteral("Pan Up"), QStringLiteral("Pan Down")}});
  preset->setObjectName(QStringLiteral("inspector.field.Motion preset"));
  preset->onSelect = [this](int choice) {
    // Limiting the choice to 0 to 6 keeps at() from throwing, and a negative choice falls back to
    // none. The limit must grow with the array.
    const MotionPreset chosen = presets.at(static_cast<std::size_t>(std::clamp(choice, 0, 6)));
    // Only the preset changes. Amount and easing stay on the clip, so choosing None and then
    // another preset brings them back into use.
    workspace_.applyToSelectedClips(QStringLiteral("Change Motion"),
                                    [chosen](Clip& clip) { clip.motion.preset = chosen; });
  };
  motionPreset_ = preset;
  column->addWidget(new PropertyRow(QStringLiteral("Preset"), preset));

  // Stored as a fraction from 0 to 1 and shown as a percentage, so 0.35 appears as 35. The store
  // function applies the limits itself.
  SliderFieldOptions amount;
  amount.displayScale = 100;
  amount.unit = QStringLiteral("%");
  auto* amountSlider = new SliderField(QStringLiteral("Amount"), amount);
  wireSlider(amountSlider, QStringLiteral("Change Motion Amount"),
             [](Clip& clip, double value) { clip.motion.amount = clampedOrLow(value, 0, 1); });
  amount_ = amountSlider;
  column->addWidget(amountSlider);

  auto* easing = new InspectorMenu(QStringLiteral("Easing"),
                                   {{QStringLiteral("Linear"), QStringLiteral("Ease In"),
                                     QStringLiteral("Ease Out"), QStringLiteral("Ease In & Out")}});
  easing->setObjectName(QStringLiteral("inspector.field.Easing"));
  easing->onSelect = [this](int choice) {
    const Easing chosen = easings.at(static_cast<std::size_t>(std::clamp(choice, 0, 3)));
    workspace_.applyToSelectedClips(QStringLiteral("Change Easing"),
                                    [chosen](Clip& clip) { clip.motion.easing = chosen; });
  };
  easing_ = easing;
  column->addWidget(new PropertyRow(QStringLiteral("Easing"), easing));

  // The two buttons take no account of the selection: each passes a style to the workspace for the
  // timeline's clips. They share one parent so that refreshMotion can disable both with a single
  // call.
  auto* buttons = new QWidget;
  auto* row = new QHBoxLayout(buttons);
  row->setContentsMargins(0, 2, 0, 0);
  row->setSpacing(6);
  auto* alternate = new InspectorButton(QStringLiteral("Alternate All"));
  alternate->setToolTip(QStringLiteral(
      "Zoom in, zoom out, pan right, pan left, repeating across every clip on the timeline"));
  connect(alternate, &QAbstractButton::clicked, this,
          [this] { workspace_.applyMotionStyle(MotionStyle::alternate); });
  auto* random = new InspectorButton(QStringLiteral("Randomise All"));
  random->setToolTip(
      QStringLiteral("A random move on every clip on the timeline, never the same twice in a row"));
  connect(random, &QAbstractButton::clicked, this,
          [this] { workspace_.applyMotionStyle(MotionStyle::random); });
  row->addWidget(alternate);
  row->addWidget(random);
  row->addStretch(1);
  motionButtons_ = buttons;
  column->addWidget(buttons);

  // The new rows hold no values yet. The zero timer runs once control is back in the event loop,
  // so the host can finish placing the rows first, and it does nothing if another refresh has
  // already cleared dirty_. Passing this as the context drops the call if the inspector is
  // destroyed before then.
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) refreshNow();
  });
  return rows;
}

void ClipInspector::refreshMotion(const std::vector<Clip>& clips) {
  // Whole motions are compared here, so two clips with the same preset but different amounts give
  // the summary "Mixed" while the preset menu still shows their common preset.
  const auto motions = mixedOver<Motion>(clips, [](const Clip& c) { return c.motion; });
  QString summary = QStringLiteral("Mixed");
  if (auto motion = motions.value()) {
    summary = motion->preset == MotionPreset::none
                  ? QStringLiteral("None")
                  : qtext(title(motion->preset)) + QStringLiteral(" · ") +
                        qtext(NumberInput::format(motion->amount * 100, 2)) + QStringLiteral("%");
  }
  // Compares the complete motion with Motion::none(), not just the preset, to decide whether there
  // is something to reset.
  const bool moving =
      std::ranges::any_of(clips, [](const Clip& c) { return !(c.motion == Motion::none()); });
  // As with the duration, applying to all needs a single motion to copy and at least two clips on
  // the timeline.
  motion_->setState(summary, moving,
                    motions.value().has_value() && workspace_.index().clipCount() > 1);

  const auto presetsShown =
      mixedOver<int>(clips, [](const Clip& c) { return optionOf(presets, c.motion.preset); });
  // Option 0 is none. A mixed selection has no value and so compares unequal to 0, which keeps
  // amount and easing enabled as long as some clip has a moving preset.
  const bool uniformNone = presetsShown.value() == std::optional<int>(0);
  if (auto* menu = motionPreset_.data()) menu->setSelection(presetsShown);
  if (auto* slider = amount_.data()) {
    slider->setValue(
        mixedOver<double>(clips, [](const Clip& c) { return double{c.motion.amount}; }));
    slider->setEnabled(!uniformNone);
  }
  if (auto* menu = easing_.data()) {
    menu->setSelection(
        mixedOver<int>(clips, [](const Clip& c) { return optionOf(easings, c.motion.easing); }));
    menu->setEnabled(!uniformNone);
  }
  // Depends on the clips on the timeline rather than on the selection, because that is what the
  // two buttons act on.
  if (auto* buttons = motionButtons_.data())
    buttons->setEnabled(workspace_.index().clipCount() > 0);
}

QWidget* ClipInspector::makeColourRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  // The slider's ends and the limits in the store function are both -3 and 3; change them
  // together, or a value the slider offers would be cut when stored.
  SliderFieldOptions exposure;
  exposure.lo = -3;
  exposure.hi = 3;
  exposure.unit = QStringLiteral("EV");
  exposure.decimals = 2;
  auto* exposureSlider = new SliderField(QStringLiteral("Exposure"), exposure);
  wireSlider(exposureSlider, QStringLiteral("Change Exposure"),
             [](Clip& clip, double value) { clip.adjust.exposure = clampedOrLow(value, -3, 3); });
  exposure_ = exposureSlider;
  column->addWidget(exposureSlider);

  // Contrast and saturation use the same options: stored from -1 to 1 and shown from -100 to 100,
  // so 0.25 appears as 25.
  SliderFieldOptions unit;
  unit.lo = -1;
  unit.hi = 1;
  unit.displayScale = 100;
  auto* contrastSlider = new SliderField(QStringLiteral("Contrast"), unit);
  wireSlider(contrastSlider, QStringLiteral("Change Contrast"),
             [](Clip& clip, double value) { clip.adjust.contrast = clampedOrLow(value, -1, 1); });
  contrast_ = contrastSlider;
  column->addWidget(contrastSlider);
  auto* saturationSlider = new SliderField(QStringLiteral("Saturation"), unit);
  wireSlider(saturationSlider, QStringLiteral("Change Saturation"),
             [](Clip& clip, double value) { clip.adjust.saturation = clampedOrLow(value, -1, 1); });
  saturation_ = saturationSlider;
  column->addWidget(saturationSlider);

  // Numbering again runs through the groups: "Tonal" is choice 3 and "Sepia" is choice 4, matching
  // looks[3] and looks[4].
  auto* look = new InspectorMenu(
      QStringLiteral("Look"),
      {{QStringLiteral("None")},
       {QStringLiteral("Mono"), QStringLiteral("Noir"), QStringLiteral("Tonal")},
       {QStringLiteral("Sepia"), QStringLiteral("Chrome"), QStringLiteral("Fade"),
        QStringLiteral("Instant"), QStringLiteral("Process"), QStringLiteral("Transfer")}});
  look->setObjectName(QStringLiteral("inspector.field.Look"));
  look->onSelect = [this](int choice) {
    // Choices outside 0 to 9 are moved to the nearest end, so at() always finds an entry.
    const Look chosen = looks.at(static_cast<std::size_t>(std::clamp(choice, 0, 9)));
    workspace_.applyToSelectedClips(QStringLiteral("Change Look"),
                                    Workspace::ClipEdits::look(chosen));
  };
  look_ = look;
  column->addWidget(new PropertyRow(QStringLiteral("Look"), look));

  // The same delayed fill as for the motion rows. If both sections make their rows in one turn,
  // two timers are queued; the first refreshes and clears dirty_, and the second finds nothing to
  // do.
  dirty_ = true;
  QTimer::singleShot(0, this, [this] {
    if (dirty_) refreshNow();
  });
  return rows;
}

void ClipInspector::refreshColour(const std::vector<Clip>& clips) {
  // The look is part of the compared value, so clips that differ only in look are summed up as
  // "Mixed" although the three sliders show common values.
  const auto adjusts = mixedOver<ColorAdjust>(clips, [](const Clip& c) { return c.adjust; });
  QString summary = QStringLiteral("Mixed");
  if (auto adjust = adjusts.value()) {
    QStringList parts;
    // Only a positive exposure gets a plus sign added here.
    if (adjust->exposure != 0.0)
      parts << (adjust->exposure > 0 ? QStringLiteral("+") : QString()) +
                   qtext(NumberInput::format(adjust->exposure, 2)) + QStringLiteral(" EV");
    // Contrast and saturation share one word without numbers. An exposure above zero with changed
    // contrast and no look gives two parts, the exposure and "adjusted", joined by a dot.
    if (adjust->contrast != 0.0 || adjust->saturation != 0.0) parts << QStringLiteral("adjusted");
    if (adjust->look != Look::none) parts << qtext(title(adjust->look));
    // With nothing changed the list is empty and the summary is "None".
    summary = parts.isEmpty() ? QStringLiteral("None") : parts.join(QStringLiteral(" · "));
  }
  // One clip with any adjustment is enough to offer the reset.
  colour_->setState(
      summary, std::ranges::any_of(clips, [](const Clip& c) { return !c.adjust.isIdentity(); }));
  if (auto* s = exposure_.data())
    s->setValue(mixedOver<double>(clips, [](const Clip& c) { return double{c.adjust.exposure}; }));
  if (auto* s = contrast_.data())
    s->setValue(mixedOver<double>(clips, [](const Clip& c) { return double{c.adjust.contrast}; }));
  if (auto* s = saturation_.data())
    s->setValue(
        mixedOver<double>(clips, [](const Clip& c) { return double{c.adjust.saturation}; }));
  // The menu takes an option number, so each look is first turned into its place in looks; clips
  // with different looks leave the selection mixed.
  if (auto* menu = look_.data())
    menu->setSelection(
        mixedOver<int>(clips, [](const Clip& c) { return optionOf(looks, c.adjust.look); }));
}

}  // namespace quorvale::app
