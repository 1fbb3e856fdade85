/*
 * Builds the rows of the sequence tab and keeps them in line with the workspace. Controls send
 * their edits to the workspace or its editor state; the change signals of both schedule a refresh,
 * which reads everything again and writes it to the headers and rows. Rows exist only once their
 * section has built them, so the refresh methods test each row pointer before use, while the
 * headers are updated in any case. A method that builds rows leaves them unfilled and ends by
 * scheduling a refresh.
 */
#include "app/inspector/sequence_inspector.hpp"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

#include "app/inspector/duration_fields.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_fonts.hpp"
#include "app/kit/number_field.hpp"
#include "app/kit/painting.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/styled_label.hpp"
#include "app/kit/text_scale.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"
#include "core/editor/aspect_ratio_name.hpp"
#include "core/editor/canvas_math.hpp"
#include "core/model/sequence_preset.hpp"
#include "core/timeline/duration_input.hpp"

namespace quorvale::app {

namespace {

// Also the menu index of "Match First Image", which follows directly after the last preset.
int presetCount() {
  return static_cast<int>(SequencePreset::all().size());
}
// The preset menu's options: every preset, then "Match First Image". A size no preset has
// shows as "Custom" on the menu's face and is not offered as an item.
std::vector<std::vector<QString>> presetSections() {
  std::vector<std::vector<QString>> sections(3);
  int n = 0;
  for (const SequencePreset& preset : SequencePreset::all()) {
    // The first three presets form the first group and the rest the second. Grouping does not
    // affect the choice number, which runs on through all groups: with 8 presets, choices 0 to 7
    // are presets and 8 is "Match First Image".
    sections[n < 3 ? 0 : 1].push_back(qtext(preset.name) + QStringLiteral(" — ") +
                                      qtext(preset.sizeText()));
    ++n;
  }
  sections[2].push_back(QStringLiteral("Match First Image"));
  return sections;
}

// A faint note beside a control, in the interface face at `points` (at the small text size).
QLabel* tertiaryText(const QString& text, double points) {
  return styledLabel(text,
                     {.points = points, .colour = Theme::textTertiary, .followsTextSize = true});
}

// Lines the widgets up in a new box. The stretch at the end takes the spare width, so they stay
// together on the leading side.
QWidget* hstack(std::initializer_list<QWidget*> widgets, int spacing) {
  auto* box = new QWidget;
  auto* row = new QHBoxLayout(box);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(spacing);
  for (QWidget* w : widgets) row->addWidget(w);
  row->addStretch(1);
  return box;
}

// Finds a rate in the standard list, or nothing if it is a custom one. It compares the two parts
// of the fraction and not the quotient, so 30000/1001 is not taken for 30/1 and no rounding is
// involved.
std::optional<int> standardRateIndex(const FrameRate& rate) {
  const auto rates = FrameRate::standardRates();
  for (std::size_t i = 0; i < rates.size(); ++i)
    if (rates[i].numerator() == rate.numerator() && rates[i].denominator() == rate.denominator())
      return static_cast<int>(i);
  return std::nullopt;
}

}  // namespace

// The sections appear in the order they are created here. All of them must exist before the
// closing refreshNow, which uses the section hosts without testing them.
SequenceInspector::SequenceInspector(Workspace& workspace, QWidget* parent)
    : TabInspector(parent), workspace_(workspace) {
  setObjectName(QStringLiteral("inspector.sequence"));
  layout_ = new QVBoxLayout(this);
  layout_->setContentsMargins(0, 0, 0, 0);
  layout_->setSpacing(0);

  InspectorSectionOptions canvas;
  canvas.id = "sequence.canvas";
  canvas.title = QStringLiteral("Canvas");
  canvas.reset = [this] {
    // Read when the button is pressed, not when the tab is built, so a reset follows the
    // preferences as they are then. The settings are copied out, so they stay valid whatever
    // newProjectTemplate returns.
    const SequenceSettings fresh = workspace_.preferences().newProjectTemplate().sequence;
    workspace_.setCanvasSize(fresh.width, fresh.height, QStringLiteral("Reset Canvas"));
  };
  canvas.content = [this] { return makeCanvasRows(); };
  canvas_ = new SectionHost(std::move(canvas), layout_, this);

  InspectorSectionOptions timing;
  timing.id = "sequence.timing";
  timing.title = QStringLiteral("Timing");
  timing.reset = [this] { workspace_.resetSequenceTiming(); };
  timing.content = [this] { return makeTimingRows(); };
  timing_ = new SectionHost(std::move(timing), layout_, this);
  addDefaultsSections();
  // Takes the height left over, which keeps the sections at the top.
  layout_->addStretch(1);

  // One loop can serve these signals because they share a signature: a braced list needs elements
  // of a single type. A signal with other parameters would need its own connect.
  for (auto signal : {&Workspace::projectChanged, &Workspace::sequenceChanged,
                      &Workspace::timelineChanged, &Workspace::missingAssetIDsChanged})
    connect(&workspace_, signal, this, &SequenceInspector::scheduleRefresh);
  // The aspect lock, the custom rate row and the retime mode are editor state, announced by
  // signals of their own, so they are connected separately.
  EditorState& editor = workspace_.editor();
  for (auto signal : {&EditorState::aspectLockedChanged, &EditorState::showsCustomFrameRateChanged,
                      &EditorState::retimeModeChanged})
    connect(&editor, signal, this, &SequenceInspector::scheduleRefresh);
  // The reset buttons are enabled by comparison with the new-project template, so a change to the
  // template can alter them while the sequence stays the same.
  connect(&workspace_.preferences(), &Preferences::newProjectSetupChanged, this,
          &SequenceInspector::scheduleRefresh);
  // Fills the headers at once, without waiting for a first change.
  refreshNow();
}

void SequenceInspector::refreshNow() {
  // Cleared before the work and not after it, so if one of the steps below marks the tab again,
  // that mark is kept.
  dirty_ = false;
  refreshCanvas();
  refreshTiming();
  refreshFraming();
  refreshFades();
  refreshNewClips();
  refreshSummary();
}

// --- Canvas --------------------------------------------------------------------------------------

QWidget* SequenceInspector::makeCanvasRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* preset = new InspectorMenu(QStringLiteral("Sequence preset"), presetSections());
  preset->setObjectName(QStringLiteral("inspector.field.Sequence preset"));
  // Numbers below presetCount() are presets and the number equal to it is "Match First Image".
  // Anything else, negative numbers included, is ignored. This has to agree with the order in
  // presetSections.
  preset->onSelect = [this](int choice) {
    const auto presets = SequencePreset::all();
    if (choice >= 0 && choice < presetCount()) {
      workspace_.useSequencePreset(presets[static_cast<std::size_t>(choice)]);
    } else if (choice == presetCount()) {
      workspace_.matchFirstImage();
    }
  };
  preset_ = preset;
  column->addWidget(new PropertyRow(QStringLiteral("Preset"), preset));

  // Makes the width or the height field. Both share this code, and vertical decides which side a
  // typed value stands for.
  const auto side = [this](const QString& label, bool vertical) {
    auto* field = new NumberField(label);
    field->setDecimals(0);
    field->setRange(16, 8192);
    field->setBaseWidth(52);
    field->setOnCommit([this, vertical](double value) {
      const SequenceSettings& sequence = workspace_.sequence();
      // Drops any fraction instead of rounding: 1919.9 becomes 1919.
      const auto typed = static_cast<std::int64_t>(std::trunc(value));
      // Only the edited side is passed and the other is left empty, so resizedCanvas can settle it
      // from the current size and the aspect lock.
      const PixelSize size = CanvasMath::resizedCanvas(
          PixelSize{sequence.width, sequence.height},
          vertical ? std::nullopt : std::optional(typed),
          vertical ? std::optional(typed) : std::nullopt, workspace_.editor().aspectLocked());
      workspace_.setCanvasSize(size.width, size.height, QStringLiteral("Change Sequence Size"));
      // A size the lock refuses changes nothing, and nothing else would put the size in
      // force back into the field.
      refreshCanvas();
    });
    return field;
  };
  NumberField* width = side(QStringLiteral("Width in pixels"), false);
  NumberField* height = side(QStringLiteral("Height in pixels"), true);
  width_ = width;
  height_ = height;
  auto* lock = new IconToggle("lock.fill", QStringLiteral("Lock Aspect Ratio"), 22);
  // Flips the value held by the editor and not the button's own state. The button is redrawn from
  // the editor in refreshCanvas, so the two cannot drift apart.
  connect(lock, &QAbstractButton::clicked, this,
          [this] { workspace_.editor().setAspectLocked(!workspace_.editor().aspectLocked()); });
  lock_ = lock;
  auto* swap =
      new IconToggle("rectangle.portrait.rotate", QStringLiteral("Swap Width and Height"), 22);
  // Swapping is an action with no state to show, so the toggle is set to off here and the refresh
  // leaves it alone.
  swap->setState(false);
  connect(swap, &QAbstractButton::clicked, this, [this] {
    const SequenceSettings& sequence = workspace_.sequence();
    // Both sides are given outright, so the aspect lock plays no part here: 1920 × 1080 becomes
    // 1080 × 1920.
    workspace_.setCanvasSize(sequence.height, sequence.width, QStringLiteral("Swap Orientation"));
  });
  column->addWidget(new PropertyRow(
      QStringLiteral("Size"),
      hstack({width, tertiaryText(QStringLiteral("×"), 11), height, lock, swap}, 4)));

  auto* note = new InspectorNote(QString(), {}, Theme::textTertiary);
  sizeNote_ = note;
  column->addWidget(note);

  // The new fields hold no values yet. The scheduled refresh fills them in, together with the rest
  // of the tab.
  scheduleRefresh();
  return rows;
}

void SequenceInspector::refreshCanvas() {
  const SequenceSettings& sequence = workspace_.sequence();
  const std::int64_t w = sequence.width, h = sequence.height;
  const QString aspect = qtext(AspectRatioName::name(w, h, 0.01));
  const SequenceSettings fresh = workspace_.preferences().newProjectTemplate().sequence;
  // Reset is offered as soon as one side differs from the template's size.
  canvas_->setState(QStringLiteral("%1 × %2 · ").arg(w).arg(h) + aspect,
                    w != std::int64_t{fresh.width} || h != std::int64_t{fresh.height});
  if (auto* menu = preset_.data()) {
    std::optional<int> choice;
    // The match comes back as a preset, but the menu selects by position, so the list is searched
    // for the same id. The order is that of presetSections, which makes the index valid as a
    // choice.
    if (auto match = SequencePreset::matching(w, h)) {
      const auto presets = SequencePreset::all();
      for (std::size_t i = 0; i < presets.size() && !choice; ++i)
        if (presets[i].id == match->id) choice = static_cast<int>(i);
    }
    if (choice)
      menu->setSelection(Mixed<int>::uniform(*choice));
    else
      menu->setUnlistedSelection(QStringLiteral("Custom"));
  }
  if (auto* field = width_.data()) field->setValue(Mixed<double>::uniform(static_cast<double>(w)));
  if (auto* field = height_.data()) field->setValue(Mixed<double>::uniform(static_cast<double>(h)));
  if (auto* lock = lock_.data()) lock->setState(workspace_.editor().aspectLocked());
  if (auto* note = sizeNote_.data()) {
    const QString shape = w == h
                              ? QStringLiteral("square")
                              : (w > h ? QStringLiteral("landscape") : QStringLiteral("portrait"));
    // The count is in millions with one decimal: 1920 × 1080 is 2,073,600 pixels and reads as "2.1
    // megapixels".
    note->setText(aspect + QStringLiteral(" ") + shape + QStringLiteral(" · ") +
                  QString::asprintf("%.1f", static_cast<double>(w) * static_cast<double>(h) / 1e6) +
                  QStringLiteral(" megapixels"));
  }
}

// --- Timing --------------------------------------------------------------------------------------

QWidget* SequenceInspector::makeTimingRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  // Starts without options. refreshTiming supplies them, because the last one contains the current
  // rate and has to be rebuilt when that changes.
  auto* rateMenu = new InspectorMenu(QStringLiteral("Frame rate"), {});
  rateMenu->setObjectName(QStringLiteral("inspector.field.Frame rate"));
  const int standardCount = static_cast<int>(FrameRate::standardRates().size());
  rateMenu->onSelect = [this, standardCount](int choice) {
    // Custom comes right after the standard rates. Choosing it just reveals the field; the rate
    // stays as it is until a number is committed there.
    if (choice >= standardCount) {
      workspace_.editor().setShowsCustomFrameRate(true);
      return;
    }
    // Without this the Custom row would stay open after a standard rate is chosen, since
    // refreshTiming shows it for as long as the flag is set.
    workspace_.editor().setShowsCustomFrameRate(false);
    workspace_.changeFrameRate(FrameRate::standardRates()[static_cast<std::size_t>(choice)]);
  };
  rate_ = rateMenu;
  column->addWidget(new PropertyRow(QStringLiteral("Frame rate"), rateMenu));

  auto* custom = new NumberField(QStringLiteral("Custom frame rate"));
  custom->setUnit(QStringLiteral("fps"));
  custom->setDecimals(3);
  custom->setRange(1, 120);
  custom->setBaseWidth(72);
  // Leaves the custom flag alone, so typing a rate that happens to be standard does not by itself
  // close the row being typed in.
  custom->setOnCommit([this](double fps) { workspace_.changeFrameRate(FrameRate::fromFPS(fps)); });
  customRate_ = custom;
  auto* customRow = new PropertyRow(
      QStringLiteral("Custom"), hstack({custom, tertiaryText(QStringLiteral("1 – 120"), 10.5)}, 6));
  customRow_ = customRow;
  column->addWidget(customRow);

  auto* retime =
      new SegmentedPicker(QStringLiteral("When the frame rate changes, keep"),
                          {QStringLiteral("Keep Frames"), QStringLiteral("Keep Seconds")});
  // Segment 0 is Keep Frames and segment 1 Keep Seconds; refreshTiming maps the mode back in the
  // same order.
  retime->onSelect = [this](int choice) {
    workspace_.editor().setRetimeMode(choice == 0 ? RetimeMode::frameCounts
                                                  : RetimeMode::durations);
  };
  retime_ = retime;
  column->addWidget(new PropertyRow(QStringLiteral("On change"), retime));
  auto* retimeNote = new InspectorNote(QString(), {}, Theme::textTertiary);
  retimeNote_ = retimeNote;
  column->addWidget(retimeNote);

  auto* stills = new DurationFields(QStringLiteral("New stills"), false);
  stills->setOnCommit([this](std::int64_t frames) {
    // A still lasts at least one frame, so a committed 0 or negative count is stored as 1.
    workspace_.updateSequence(
        QStringLiteral("Change Default Duration"),
        [frames](SequenceSettings& s) { s.defaultClipFrames = std::max<std::int64_t>(1, frames); });
  });
  stills_ = stills;
  column->addWidget(stills);

  auto* apply = new InspectorButton(QStringLiteral("Apply to All Clips"));
  apply->setToolTip(QStringLiteral("Give every clip on the timeline the default still duration"));
  connect(apply, &QAbstractButton::clicked, this,
          [this] { workspace_.applyDefaultDurationToAllClips(); });
  applyStills_ = apply;
  column->addWidget(new PropertyRow(QString(), hstack({apply}, 0)));

  // Typed lengths carry units ("15s", "360f") and the prompt is a sentence, so the field
  // keeps the interface face.
  auto* fitField = new InspectorTextField(QStringLiteral("Fit to duration"));
  fitField_ = fitField;
  QLineEdit* fitText = fitField->lineEdit();
  connect(fitText, &QLineEdit::returnPressed, this, &SequenceInspector::commitFit);
  // Whether Fit is enabled depends on the text, so typing has to trigger a refresh. The refresh
  // changes the prompt and the button but not the text, so it neither disturbs the cursor nor sets
  // itself off again.
  connect(fitText, &QLineEdit::textChanged, this, &SequenceInspector::scheduleRefresh);
  fitText_ = fitText;
  auto* fit = new InspectorButton(QStringLiteral("Fit"));
  fit->setToolTip(QStringLiteral("Spread this total length evenly across every clip"));
  connect(fit, &QAbstractButton::clicked, this, &SequenceInspector::commitFit);
  fit_ = fit;
  // The field takes the row's width beside its button, so its prompt reads whole.
  auto* fitRow = new QWidget;
  QSizePolicy stretch(QSizePolicy::Preferred, QSizePolicy::Preferred);
  stretch.setHorizontalStretch(1);
  fitRow->setSizePolicy(stretch);
  auto* fitLayout = new QHBoxLayout(fitRow);
  fitLayout->setContentsMargins(0, 0, 0, 0);
  fitLayout->setSpacing(6);
  fitLayout->addWidget(fitField, 1);
  fitLayout->addWidget(fit);
  column->addWidget(new PropertyRow(QStringLiteral("Fit to"), fitRow));
  column->addWidget(new InspectorNote(
      QStringLiteral("Seconds, frames (e.g. 360f) or timecode. Clips are retimed evenly to fill "
                     "it exactly."),
      {}, Theme::textTertiary));

  scheduleRefresh();
  return rows;
}

// Return in the field and the Fit button both end up here. Return works even while the button is
// disabled, so the conditions that enable the button are checked again.
void SequenceInspector::commitFit() {
  QLineEdit* field = fitText_.data();
  if (!field || workspace_.project().clips.empty()) return;
  // The result is a number of frames at the current rate: "15s" at 30 fps is 450. Surrounding
  // spaces are ignored.
  const auto frames =
      DurationInput::parse(field->text().trimmed().toStdString(), DurationInput::Unit::seconds,
                           workspace_.sequence().frameRate);
  // Text that cannot be read stays in the field, where it can be corrected.
  if (!frames) return;
  workspace_.fitToDuration(*frames);
  // Happens only after a successful fit. Emptying the field brings the prompt back into view, and
  // the text change schedules the refresh that puts the new length into it.
  field->clear();
}

void SequenceInspector::refreshTiming() {
  const SequenceSettings& sequence = workspace_.sequence();
  const EditorState& editor = workspace_.editor();
  const FrameRate rate = sequence.frameRate;
  const SequenceSettings fresh = workspace_.preferences().newProjectTemplate().sequence;
  // Reset covers the frame rate and the still length, so a difference in either enables it. The
  // rates are compared as fractions, as in standardRateIndex.
  timing_->setState(
      qtext(rate.description()) + QStringLiteral(" · stills ") +
          QString::number(std::int64_t{sequence.defaultClipFrames}) + QStringLiteral(" f"),
      rate.numerator() != fresh.frameRate.numerator() ||
          rate.denominator() != fresh.frameRate.denominator() ||
          std::int64_t{sequence.defaultClipFrames} != std::int64_t{fresh.defaultClipFrames});

  const auto standard = standardRateIndex(rate);
  // True for a rate outside the standard list, and also for a standard one while the user has the
  // custom field open. When it is false, standard is sure to hold a value, which the selection
  // below relies on.
  const bool custom = !standard || editor.showsCustomFrameRate();
  if (auto* row = customRow_.data()) row->setVisible(custom);
  if (auto* menu = rate_.data()) {
    // The last option names the current rate.
    std::vector<QString> titles;
    for (const FrameRate& r : FrameRate::standardRates()) titles.push_back(qtext(r.description()));
    // Custom forms a second group of its own, so its index equals the number of standard rates,
    // the value that onSelect tests for.
    menu->setSections(
        {titles, {QStringLiteral("Custom (") + qtext(rate.description()) + QStringLiteral(")")}});
  }
  // Comes after setSections because the index refers to the options just put in.
  if (auto* menu = rate_.data())
    menu->setSelection(Mixed<int>::uniform(
        custom ? static_cast<int>(FrameRate::standardRates().size()) : *standard));
  if (auto* field = customRate_.data()) field->setValue(Mixed<double>::uniform(rate.fps()));
  // Shows the mode the workspace says is in effect, which need not be read as the stored editor
  // choice. The picker and the note use the same value, so they agree.
  const RetimeMode mode = workspace_.effectiveRetimeMode();
  if (auto* picker = retime_.data())
    picker->setSelection(Mixed<int>::uniform(mode == RetimeMode::frameCounts ? 0 : 1));
  if (auto* note = retimeNote_.data())
    note->setText(mode == RetimeMode::frameCounts
                      ? QStringLiteral("Each still keeps its frame count; a faster rate makes the "
                                       "video shorter.")
                      : QStringLiteral("Each still keeps its length in seconds; frame counts are "
                                       "recalculated."));
  if (auto* fields = stills_.data())
    fields->setFrames(Mixed<std::int64_t>::uniform(sequence.defaultClipFrames), rate);
  const Project& project = workspace_.project();
  if (auto* apply = applyStills_.data()) {
    // Stays false for an empty timeline or when all clips already have the default length, so the
    // button is enabled only if pressing it would change something.
    bool differs = false;
    for (const Clip& clip : project.clips)
      differs =
          differs || std::int64_t{clip.durationFrames} != std::int64_t{sequence.defaultClipFrames};
    apply->setEnabled(differs);
  }
  if (auto* field = fitText_.data(); field && fitField_) {
    // The prompt carries the current total length, so it is rebuilt at each refresh.
    fitField_->setPrompt(QStringLiteral("e.g. 15s — now ") +
                         qtext(DurationInput::format(project.durationSeconds())));
    // These are the conditions commitFit checks, parsed with the same unit and rate. A change to
    // one needs the same change in the other, or the button could be enabled and do nothing.
    if (auto* button = fit_.data())
      button->setEnabled(!project.clips.empty() &&
                         DurationInput::parse(field->text().trimmed().toStdString(),
                                              DurationInput::Unit::seconds, rate)
                             .has_value());
  }
}

}  // namespace quorvale::app
