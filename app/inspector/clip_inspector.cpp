/*
 * Builds the Clip tab and keeps its header, Timing and Framing sections in step with the inspected
 * clips. The constructor lays out the sections and gives each a callback that makes its rows, then
 * listens for workspace and selection changes. A refresh reads the clips once and passes that same
 * list to the header and to each section it updates. Edits go the other way: a control calls the
 * workspace with a step name and a change to make to a clip, and what the tab displays is read
 * back from the clips. Row widgets are held through QPointer, so a refresh skips rows that do not
 * exist.
 */
#include "app/inspector/clip_inspector.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <cmath>

#include "app/inspector/duration_fields.hpp"
#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_shared_views.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/accessibility.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/number_input.hpp"
#include "core/model/clip_total.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// Names of the recorded steps. The X and Y fields share changePosition, so an edit of either
// carries the same name.
const QString changeScale = QStringLiteral("Change Scale");
const QString changeRotation = QStringLiteral("Change Rotation");
const QString changePosition = QStringLiteral("Change Position");

// Takes one value from each clip and folds them, so that value() yields something only when all
// clips agree: 50 and 50 give 50, while 50 and 75 give no value. The caller names T, and the
// results of the function are converted to it.
template <class T, class F>
Mixed<T> mixedOf(const std::vector<Clip>& clips, F value) {
  std::vector<T> values;
  values.reserve(clips.size());
  for (const Clip& clip : clips) values.push_back(value(clip));
  return Mixed<T>::of(values);
}

// Returns the zero-based place on the timeline, or nothing when the project has no clip with this
// id. Callers add one before showing it.
std::optional<std::size_t> positionOf(const Project& project, const Uuid& id) {
  for (std::size_t i = 0; i < project.clips.size(); ++i)
    if (project.clips[i].id == id) return i;
  return std::nullopt;
}

// The fit menu's options: the sequence default, then the three modes.
int fitChoice(const Clip& clip) {
  // A clip with no fit of its own is option 0, and a mode is its enumeration value plus one. The
  // labels in fitSections must therefore follow the order of FitMode, and makeFitMenu subtracts
  // the one again.
  return clip.fit ? 1 + static_cast<int>(*clip.fit) : 0;
}

// Options are numbered straight through both groups: the default is 0, then Fit 1, Fill 2 and
// Stretch 3.
std::vector<std::vector<QString>> fitSections(FitMode defaultFit) {
  return {{QStringLiteral("Sequence Default (") + qtext(title(defaultFit)) + QStringLiteral(")")},
          {QStringLiteral("Fit"), QStringLiteral("Fill"), QStringLiteral("Stretch")}};
}

// The returned widget has no parent yet, so the caller must put it in a layout. The field becomes
// a child of the pair.
QWidget* letterPair(const QString& letter, NumberField* field) {
  auto* pair = new QWidget;
  auto* row = new QHBoxLayout(pair);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  row->addWidget(styledLabel(letter, {.points = 10,
                                      .colour = Theme::textTertiary,
                                      .weight = FontWeight::semibold,
                                      .followsTextSize = true}));
  row->addWidget(field);
  return pair;
}

}  // namespace

ClipInspector::ClipInspector(Workspace& workspace, QWidget* parent)
    : TabInspector(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.clip"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  empty_ = new InspectorEmptyState(
      "rectangle.on.rectangle.angled", QStringLiteral("No clip selected"),
      QStringLiteral("Select clips on the timeline to edit their timing, framing, motion, "
                     "colour, transition and caption."),
      this);
  auto* sequenceButton = new InspectorButton(QStringLiteral("Sequence Settings"), "film");
  // The width is 170 at scale 1 and is rounded to the nearest pixel: at scale 1.25, 212.5 becomes
  // 213. It is applied once here and handed to followTextScale for later changes.
  const auto applyWidth = [sequenceButton] {
    sequenceButton->setFixedWidth(static_cast<int>(std::floor(170 * currentSizes().scale + 0.5)));
  };
  applyWidth();
  followTextScale(sequenceButton, applyWidth);
  connect(sequenceButton, &QAbstractButton::clicked, this,
          [this] { workspace_.showInspectorTab(InspectorTab::sequence); });
  empty_->addAction(sequenceButton);
  layout_->addWidget(empty_);

  header_ = new InspectorContextHeader(workspace_, this);
  layout_->addWidget(header_);

  InspectorSectionOptions timing;
  timing.id = "clip.timing";
  timing.title = QStringLiteral("Timing");
  timing.applyToAll = [this] { workspace_.applyDurationToAllClips(); };
  timing.applyToAllHelp = QStringLiteral("Give every clip on the timeline this duration");
  // The edit is built when the button is pressed, so it uses the sequence settings of that moment,
  // not those at construction.
  timing.reset = [this] {
    workspace_.applyToSelectedClips(
        QStringLiteral("Reset Timing"),
        WorkspaceInspectorEdits::ClipEdits::resetTiming(workspace_.sequence()));
  };
  // Rows come from this callback instead of being built here, so duration_ stays null until it has
  // run, and refreshTiming has to allow for that.
  timing.content = [this] { return makeTimingRows(); };
  timing_ = new SectionHost(std::move(timing), layout_, this);

  InspectorSectionOptions framing;
  framing.id = "clip.framing";
  framing.title = QStringLiteral("Framing");
  framing.reset = [this] {
    workspace_.applyToSelectedClips(QStringLiteral("Reset Framing"),
                                    &WorkspaceInspectorEdits::ClipEdits::resetFraming);
  };
  framing.content = [this] { return makeFramingRows(); };
  framing_ = new SectionHost(std::move(framing), layout_, this);
  // Both calls must come before refreshNow, which uses motion_, colour_, transition_ and caption_
  // without a null test. Their place here also puts these sections after Framing and above the
  // stretch that takes up the spare height.
  addMotionAndColour();
  addTransitionAndCaption();
  layout_->addStretch(1);

  EditorState& editor = workspace_.editor();
  // The four signals can share a loop because they have the same signature; one with other
  // parameters needs its own connect. They lead to scheduleRefresh, so a burst of signals does not
  // rebuild the display each time.
  for (auto signal : {&Workspace::projectChanged, &Workspace::sequenceChanged,
                      &Workspace::indexChanged, &Workspace::assetsChanged})
    connect(&workspace_, signal, this, &ClipInspector::scheduleRefresh);
  connect(&editor, &EditorState::selectionChanged, this, &ClipInspector::scheduleRefresh);
  connect(&editor, &EditorState::selectedTransitionClipIDChanged, this,
          &ClipInspector::scheduleRefresh);
  // The first fill is direct, so the right sections are visible as soon as the constructor
  // returns.
  refreshNow();
}

// Clears dirty_ before doing anything else, so that rows made while it runs can set it again and
// get a refresh of their own. Clearing it at the end would lose that request.
void ClipInspector::refreshNow() {
  dirty_ = false;
  const std::vector<Clip> clips = workspace_.selectedClips();
  const bool none = clips.empty();
  // A selected transition narrows the tab to the header and the Transition section. It counts only
  // while there is a clip to inspect.
  const bool transition = !none && workspace_.editor().selectedTransitionClipID().has_value();
  empty_->setVisible(none);
  header_->setVisible(!none);
  timing_->setVisible(!none && !transition);
  framing_->setVisible(!none && !transition);
  motion_->setVisible(!none && !transition);
  colour_->setVisible(!none && !transition);
  transition_->setVisible(!none);
  caption_->setVisible(!none && !transition);
  // The header code takes the first clip of the list, so an empty list must stop here.
  if (none) return;
  refreshHeader(clips);
  refreshTransition(clips, transition);
  // The remaining sections are hidden while a transition is selected, so their contents are left
  // as they are.
  if (transition) return;
  refreshTiming(clips);
  refreshFraming(clips);
  refreshMotion(clips);
  refreshColour(clips);
  refreshCaption(clips);
}

// Picks one of three headings: the selected transition, a single clip, or a count of several. The
// list must not be empty.
void ClipInspector::refreshHeader(const std::vector<Clip>& clips) {
  const Project& project = workspace_.project();
  const FrameRate rate = workspace_.sequence().frameRate;
  const auto index = positionOf(project, clips.front().id);
  // When the clip is no longer found in the project, the transition heading is skipped and the
  // clip headings below apply.
  if (workspace_.editor().selectedTransitionClipID() && index) {
    const Clip& clip = project.clips[*index];
    // The qualified name is needed because the local variable title is already in scope in its own
    // initialiser and hides the function.
    const QString title = clip.transitionOut ? qtext(quorvale::title(clip.transitionOut->kind))
                                             : QStringLiteral("Transition");
    // Stays 0 when the index has no transition at this cut. Otherwise the frames on both sides
    // count: 12 before and 12 after at 24 frames per second make one second.
    double seconds = 0;
    if (auto cut = workspace_.index().cutTransition(static_cast<std::int64_t>(*index)))
      seconds = rate.secondsForFrames(cut->framesBefore + cut->framesAfter);
    // The index is zero-based, so a transition out of the clip at index 2 reads as between clips 3
    // and 4.
    header_->setContext(
        transitionIcon, title,
        QStringLiteral("Between clips %1 and %2 · ").arg(*index + 1).arg(*index + 2) +
            qtext(DurationInput::format(seconds)),
        std::nullopt);
    return;
  }
  if (clips.size() == 1) {
    const auto& assets = workspace_.assetsByID();
    // An asset that is not in the library gives the plain title "Clip" and no asset for the header
    // to show.
    const auto asset = assets.find(clips.front().assetID);
    const QString title =
        asset == assets.end() ? QStringLiteral("Clip") : qtext(asset->second.fileName);
    QString subtitle;
    // A clip that has left the project keeps an empty subtitle, as it has neither a number nor a
    // start time.
    if (index) {
      subtitle = QStringLiteral("Clip %1 of %2 · at ").arg(*index + 1).arg(project.clips.size()) +
                 qtext(Timecode::string(
                     workspace_.index().startFrame(static_cast<std::int64_t>(*index)), rate));
    }
    header_->setContext(
        "photo", title, subtitle,
        asset == assets.end() ? std::nullopt : std::optional<MediaAsset>(asset->second));
    return;
  }
  const std::int64_t total = totalFrames(clips);
  header_->setContext(
      "square.on.square",
      groupedCount(static_cast<long long>(clips.size())) + QStringLiteral(" clips selected"),
      qtext(DurationInput::format(rate.secondsForFrames(total))) +
          QStringLiteral(" in total · edits apply to all"),
      std::nullopt);
}

// --- Timing --------------------------------------------------------------------------------------

QWidget* ClipInspector::makeTimingRows() {
  auto* duration = new DurationFields(QStringLiteral("Duration"), false);
  // The field reports whole frames, and the ids are looked up at commit, so the edit reaches the
  // clips inspected then.
  duration->setOnCommit([this](std::int64_t frames) {
    workspace_.setDuration(frames, workspace_.inspectedClipIDs());
  });
  duration_ = duration;
  // New rows carry no values yet, so a refresh must follow even though nothing in the project
  // changed.
  scheduleRefresh();
  return duration;
}

void ClipInspector::refreshTiming(const std::vector<Clip>& clips) {
  const SequenceSettings& sequence = workspace_.sequence();
  const auto lengths =
      mixedOf<std::int64_t>(clips, [](const Clip& c) { return std::int64_t{c.durationFrames}; });
  QString summary = QStringLiteral("Mixed");
  // "Mixed" stands unless all lengths agree. A common length of 60 frames at 24 frames per second
  // reads "60 f · 2.50 s".
  if (auto length = lengths.value())
    summary = QStringLiteral("%1 f · %2 s")
                  .arg(*length)
                  .arg(QString::asprintf("%.2f", sequence.frameRate.secondsForFrames(*length)));
  // Reset is offered as soon as one clip differs from the sequence's default length.
  const bool canReset = std::ranges::any_of(clips, [&](const Clip& c) {
    return std::int64_t{c.durationFrames} != std::int64_t{sequence.defaultClipFrames};
  });
  // Applying to all needs one common length to copy and more than one clip on the timeline to
  // receive it.
  timing_->setState(summary, canReset,
                    lengths.value().has_value() && workspace_.index().clipCount() > 1);
  if (auto* w = duration_.data()) w->setFrames(lengths, sequence.frameRate);
}

// --- Framing -------------------------------------------------------------------------------------

void ClipInspector::wireSlider(SliderField* slider, const QString& name,
                               std::function<void(Clip&, double)> store) {
  // The name and store are captured by copy because the callback runs long after this function has
  // returned. The slider's value is passed on unchanged, so each store function must do its own
  // limiting.
  wireSliderSteps(slider, workspace_, name, [this, name, store](double value) {
    workspace_.applyToSelectedClips(name, [store, value](Clip& clip) { store(clip, value); });
  });
}

InspectorMenu* ClipInspector::makeFitMenu() {
  auto* menu =
      new InspectorMenu(QStringLiteral("Fit"), fitSections(workspace_.sequence().defaultFit));
  menu->setObjectName(QStringLiteral("inspector.field.Fit"));
  menu->onSelect = [this](int choice) {
    // The reverse of fitChoice: 0 or less clears the clip's own fit so that it follows the
    // sequence, and 1 becomes the first enumerator.
    const std::optional<FitMode> fit =
        choice <= 0 ? std::nullopt : std::optional<FitMode>(static_cast<FitMode>(choice - 1));
    workspace_.applyToSelectedClips(QStringLiteral("Change Fit"), Workspace::ClipEdits::fit(fit));
  };
  return menu;
}

QWidget* ClipInspector::makeFramingRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* fit = makeFitMenu();
  fit_ = fit;
  column->addWidget(new PropertyRow(QStringLiteral("Fit"), fit));

  // Dragging covers 0.1 to 4, shown as 10% to 400%, while typed values take their limits from
  // ClipTransform.
  SliderFieldOptions scale;
  scale.lo = 0.1;
  scale.hi = 4;
  scale.displayScale = 100;
  scale.unit = QStringLiteral("%");
  scale.decimals = 0;
  scale.typedRange = std::pair{ClipTransform::minimumScale, ClipTransform::maximumScale};
  scale.curve = SliderCurve::logarithmic;
  auto* scaleSlider = new SliderField(QStringLiteral("Scale"), scale);
  scale_ = scaleSlider;
  // NaN is tested first because std::clamp would hand it back: every comparison with NaN is false.
  wireSlider(scaleSlider, changeScale, [](Clip& clip, double value) {
    clip.transform.scale = std::isnan(value) ? ClipTransform::minimumScale
                                             : std::clamp(value, ClipTransform::minimumScale,
                                                          ClipTransform::maximumScale);
  });
  column->addWidget(scaleSlider);

  SliderFieldOptions rotation;
  rotation.lo = -180;
  rotation.hi = 180;
  rotation.unit = QStringLiteral("°");
  rotation.decimals = 1;
  auto* rotationSlider = new SliderField(QStringLiteral("Rotation"), rotation);
  rotation_ = rotationSlider;
  // A value that is not finite leaves the clip's rotation as it was. Finite values are stored
  // without a further limit.
  wireSlider(rotationSlider, changeRotation, [](Clip& clip, double value) {
    if (std::isfinite(value)) clip.transform.rotationDegrees = value;
  });
  column->addWidget(rotationSlider);

  // Makes the X or the Y field. The range and the typed number are percentages and the clip stores
  // a fraction, so 25 is stored as 0.25; refreshFraming multiplies by 100 to show it again.
  const auto positionField = [this](const QString& letter, bool vertical) {
    auto* field = new NumberField(QStringLiteral("Position ") + letter);
    field->setUnit(QStringLiteral("%"));
    field->setDecimals(1);
    field->setRange(-200, 200);
    field->setBaseWidth(60);
    field->setOnCommit([this, vertical](double value) {
      workspace_.applyToSelectedClips(changePosition, [vertical, value](Clip& clip) {
        (vertical ? clip.transform.offsetY : clip.transform.offsetX) = value / 100;
      });
    });
    return field;
  };
  NumberField* x = positionField(QStringLiteral("X"), false);
  NumberField* y = positionField(QStringLiteral("Y"), true);
  positionX_ = x;
  positionY_ = y;
  auto* position = new QWidget;
  auto* positionRow = new QHBoxLayout(position);
  positionRow->setContentsMargins(0, 0, 0, 0);
  positionRow->setSpacing(6);
  positionRow->addWidget(letterPair(QStringLiteral("X"), x));
  positionRow->addWidget(letterPair(QStringLiteral("Y"), y));
  positionRow->addStretch(1);
  column->addWidget(new PropertyRow(QStringLiteral("Position"), position));

  auto* orient = new QWidget;
  auto* orientRow = new QHBoxLayout(orient);
  orientRow->setContentsMargins(0, 0, 0, 0);
  orientRow->setSpacing(4);
  // The buttons only ask the workspace to flip. Whether they look lit is worked out from the clips
  // in refreshFraming.
  const auto flip = [this](FlipAxis axis) { workspace_.flipSelectedClips(axis); };
  auto* flipH = new IconToggle("arrow.left.and.right.righttriangle.left.righttriangle.right",
                               QStringLiteral("Flip Horizontal"));
  connect(flipH, &QAbstractButton::clicked, this, [flip] { flip(FlipAxis::horizontal); });
  auto* flipV = new IconToggle("arrow.up.and.down.righttriangle.up.righttriangle.down",
                               QStringLiteral("Flip Vertical"));
  connect(flipV, &QAbstractButton::clicked, this, [flip] { flip(FlipAxis::vertical); });
  flipH_ = flipH;
  flipV_ = flipV;
  auto* left = new IconToggle("rotate.left", QStringLiteral("Rotate 90° Left"));
  connect(left, &QAbstractButton::clicked, this, [this] { workspace_.rotateSelectedClips(-90); });
  auto* right = new IconToggle("rotate.right", QStringLiteral("Rotate 90° Right"));
  connect(right, &QAbstractButton::clicked, this, [this] { workspace_.rotateSelectedClips(90); });
  left->setState(false);
  right->setState(false);
  // Never lit: each press turns the clips once more, so to assistive technology they are
  // buttons, not toggles that stay off.
  for (IconToggle* rotate : {left, right}) {
    setKitAccessibleRole(rotate, KitRole::button);
    clearKitAccessibleChecked(rotate);
  }
  // A plain widget one pixel wide serves as the rule between flips and rotations. Without the
  // automatic fill its palette colour would not be painted.
  auto* divider = new QWidget;
  divider->setFixedSize(1, 14);
  divider->setAutoFillBackground(true);
  QPalette palette = divider->palette();
  palette.setColor(QPalette::Window, Theme::separator);
  divider->setPalette(palette);
  orientRow->addWidget(flipH);
  orientRow->addWidget(flipV);
  orientRow->addSpacing(2);
  orientRow->addWidget(divider);
  orientRow->addSpacing(2);
  orientRow->addWidget(left);
  orientRow->addWidget(right);
  orientRow->addStretch(1);
  column->addWidget(new PropertyRow(QStringLiteral("Orient"), orient));

  scheduleRefresh();
  return rows;
}

void ClipInspector::refreshFraming(const std::vector<Clip>& clips) {
  const SequenceSettings& sequence = workspace_.sequence();
  QString summary;
  // Only a single clip gets a summary; with several it stays empty. Scale and rotation are added
  // only when they differ from 1 and 0.
  if (clips.size() == 1) {
    const Clip& clip = clips.front();
    summary = qtext(title(clip.fit.value_or(sequence.defaultFit)));
    const double scale = clip.transform.scale;
    if (scale != 1)
      summary +=
          QStringLiteral(" · ") + qtext(NumberInput::format(scale * 100, 2)) + QStringLiteral("%");
    const double rotation = clip.transform.rotationDegrees;
    if (rotation != 0)
      summary +=
          QStringLiteral(" · ") + qtext(NumberInput::format(rotation, 1)) + QStringLiteral("°");
  }
  // A clip that sets its own fit counts even when that fit equals the sequence default, since
  // resetting would still remove the setting.
  const bool canReset = std::ranges::any_of(
      clips, [](const Clip& c) { return c.fit.has_value() || !c.transform.isIdentity(); });
  framing_->setState(summary, canReset);

  // Each row widget is tested because the section may have no rows yet, or they may have been
  // deleted, which clears the QPointer.
  if (auto* menu = fit_.data()) {
    // The first option names the sequence's default fit.
    menu->setSections(fitSections(sequence.defaultFit));
    menu->setSelection(mixedOf<int>(clips, fitChoice));
  }
  if (auto* w = scale_.data())
    w->setValue(mixedOf<double>(clips, [](const Clip& c) { return double{c.transform.scale}; }));
  if (auto* w = rotation_.data())
    w->setValue(
        mixedOf<double>(clips, [](const Clip& c) { return double{c.transform.rotationDegrees}; }));
  if (auto* w = positionX_.data())
    w->setValue(mixedOf<double>(clips, [](const Clip& c) { return c.transform.offsetX * 100; }));
  if (auto* w = positionY_.data())
    w->setValue(mixedOf<double>(clips, [](const Clip& c) { return c.transform.offsetY * 100; }));
  // Folds one flag over all clips: with three clips, 0 set gives false, 3 give true, and 1 or 2
  // give no value, the mixed state. The member pointer lets both flips share the count.
  const auto toggleState = [&](bool ClipTransform::*flag) -> std::optional<bool> {
    const auto on = std::ranges::count_if(clips, [&](const Clip& c) { return c.transform.*flag; });
    if (on == 0) return false;
    if (on == static_cast<std::ptrdiff_t>(clips.size())) return true;
    return std::nullopt;
  };
  if (auto* w = flipH_.data()) w->setState(toggleState(&ClipTransform::flipHorizontal));
  if (auto* w = flipV_.data()) w->setState(toggleState(&ClipTransform::flipVertical));
}

}  // namespace quorvale::app
