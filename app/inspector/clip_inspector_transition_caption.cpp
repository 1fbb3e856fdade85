// The Clip tab's Transition and Caption sections.

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>

#include "app/inspector/clip_inspector.hpp"
#include "app/inspector/duration_fields.hpp"
#include "app/inspector/inspector_rows.hpp"
#include "app/inspector/inspector_text.hpp"
#include "app/inspector/overlay_style_rows.hpp"
#include "app/inspector/section_host.hpp"
#include "app/kit/choice_controls.hpp"
#include "app/kit/color_swatches.hpp"
#include "app/kit/inspector_note.hpp"
#include "app/kit/inspector_text_field.hpp"
#include "app/kit/kit_buttons.hpp"
#include "app/kit/property_row.hpp"
#include "app/kit/slider_field.hpp"
#include "app/kit/theme.hpp"
#include "app/workspace/workspace.hpp"

namespace quorvale::app {

namespace {

// Follows the Type menu without its None entry, so choice 4 (Push) reads kinds[3].
// refreshTransition goes the other way with the enum's integer value plus 1, so this array, the
// menu labels and the enum values have to stay in the same order.
constexpr std::array kinds{TransitionKind::crossDissolve, TransitionKind::dipToBlack,
                           TransitionKind::dipToWhite,    TransitionKind::push,
                           TransitionKind::wipe,          TransitionKind::zoom};

// The inspected clips that have a cut after them.
std::vector<Clip> eligible(const std::vector<Clip>& clips, const Project& project) {
  std::vector<Clip> result;
  // The project's last clip is told by its id, not by its place in the selection. The empty test
  // comes first because back() on an empty vector is undefined.
  for (const Clip& clip : clips)
    if (project.clips.empty() || !(clip.id == project.clips.back().id)) result.push_back(clip);
  return result;
}

}  // namespace

// Must run before refreshTransition or refreshCaption, which use transition_ and caption_ without
// a null test. The rows themselves come from the content callbacks, so the refresh methods do test
// the pointer of each row widget before using it.
void ClipInspector::addTransitionAndCaption() {
  InspectorSectionOptions transition;
  transition.id = "clip.transition";
  transition.title = QStringLiteral("Transition to Next");
  transition.applyToAll = [this] { workspace_.applyTransitionToAllCuts(); };
  transition.applyToAllHelp = QStringLiteral("Use this transition on every cut");
  transition.reset = [this] {
    const Transition fresh = workspace_.sequence().defaultTransition;
    workspace_.applyToSelectedClips(QStringLiteral("Reset Transition"), [fresh](Clip& clip) {
      // Only a clip that already has a transition gets the default; a reset adds none to a bare
      // cut.
      if (clip.transitionOut) clip.transitionOut = fresh;
    });
  };
  transition.content = [this] { return makeTransitionRows(); };
  transition_ = new SectionHost(std::move(transition), layout_, this);

  InspectorSectionOptions caption;
  caption.id = "clip.caption";
  caption.title = QStringLiteral("Caption");
  // Resetting takes the whole caption off, text and style together, rather than putting the style
  // back to its defaults.
  caption.reset = [this] {
    workspace_.applyToSelectedClips(QStringLiteral("Remove Caption"),
                                    &WorkspaceInspectorEdits::ClipEdits::removeCaption);
  };
  caption.content = [this] { return makeCaptionRows(); };
  caption_ = new SectionHost(std::move(caption), layout_, this);
}

// Builds every row whether or not it applies to the selection, and keeps pointers to the
// changeable ones. refreshTransition later decides which are visible and what they show, so a new
// row needs handling in both methods.
QWidget* ClipInspector::makeTransitionRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* last = new InspectorNote(
      QStringLiteral("The last clip has no cut after it, so it has no transition."), "info.circle",
      Theme::textTertiary);
  lastClipNote_ = last;
  column->addWidget(last);

  // Choices are numbered through both groups: None is 0 and the six kinds are 1 to 6.
  auto* type = new InspectorMenu(QStringLiteral("Transition type"),
                                 {{QStringLiteral("None")},
                                  {QStringLiteral("Cross Dissolve"), QStringLiteral("Dip to Black"),
                                   QStringLiteral("Dip to White"), QStringLiteral("Push"),
                                   QStringLiteral("Wipe"), QStringLiteral("Zoom")}});
  type->setObjectName(QStringLiteral("inspector.field.Transition type"));
  type->onSelect = [this](int choice) {
    if (choice <= 0) {
      workspace_.setTransitionForInspectedClips(QStringLiteral("Remove Transition"), std::nullopt);
      return;
    }
    // The upper bound keeps at() from throwing: choice 6 reads kinds[5], and anything higher reads
    // the same entry.
    const TransitionKind kind = kinds.at(static_cast<std::size_t>(std::min(choice - 1, 5)));
    const Project& project = workspace_.project();
    const std::vector<Clip> clips = eligible(workspace_.selectedClips(), project);
    // Supplies the duration and direction for clips that have no transition yet: those of the
    // first eligible clip that has one, or else the sequence default. If A has none and B has a
    // 20-frame wipe, choosing Push gives A a 20-frame push in B's direction.
    Transition model = workspace_.sequence().defaultTransition;
    for (const Clip& clip : clips)
      if (clip.transitionOut) {
        model = *clip.transitionOut;
        break;
      }
    // The edit runs over the selection, which may include the last clip, so that clip's id is
    // copied out here for the lambda to skip it.
    const std::optional<Uuid> lastID =
        project.clips.empty() ? std::nullopt : std::optional<Uuid>(project.clips.back().id);
    workspace_.applyToSelectedClips(QStringLiteral("Set Transition"), [=](Clip& clip) {
      if (lastID && clip.id == *lastID) return;
      // A clip with its own transition keeps its duration and direction, and only the kind
      // changes.
      Transition next = clip.transitionOut.value_or(model);
      next.kind = kind;
      clip.transitionOut = next;
    });
  };
  transitionType_ = type;
  column->addWidget(new PropertyRow(QStringLiteral("Type"), type));

  auto* duration = new DurationFields(QStringLiteral("Transition duration"), false);
  duration->row()->label()->setText(QStringLiteral("Duration"));
  duration->setOnCommit([this](std::int64_t frames) {
    workspace_.applyToSelectedClips(
        QStringLiteral("Change Transition Duration"), [frames](Clip& clip) {
          // Clips without a transition are left alone, and a stored length is at least 1 frame
          // whatever the field hands over.
          if (clip.transitionOut)
            clip.transitionOut->durationFrames = std::max<std::int64_t>(1, frames);
        });
  });
  transitionDuration_ = duration;
  column->addWidget(duration);

  auto* direction = new SegmentedPicker(QStringLiteral("Direction"),
                                        {QStringLiteral("Left"), QStringLiteral("Right"),
                                         QStringLiteral("Up"), QStringLiteral("Down")},
                                        {"arrow.left", "arrow.right", "arrow.up", "arrow.down"});
  direction->setObjectName(QStringLiteral("inspector.field.Direction"));
  direction->onSelect = [this](int choice) {
    // The cast relies on the Direction values running 0 to 3 in the order of the buttons: left,
    // right, up, down.
    const auto chosen = static_cast<Direction>(std::clamp(choice, 0, 3));
    workspace_.applyToSelectedClips(QStringLiteral("Change Transition Direction"),
                                    [chosen](Clip& clip) {
                                      // The direction is written even to kinds that don't use it.
                                      // Since changing the type keeps the other values, it takes
                                      // effect if such a transition later becomes a directed kind.
                                      if (clip.transitionOut)
                                        clip.transitionOut->direction = chosen;
                                    });
  };
  transitionDirection_ = direction;
  column->addWidget(new PropertyRow(QStringLiteral("Direction"), direction));

  auto* note = new InspectorNote(QString(), "exclamationmark.triangle.fill", Theme::accent);
  lengthNote_ = note;
  column->addWidget(note);

  auto* remove = new InspectorButton(QStringLiteral("Remove Transition"), "trash");
  connect(remove, &QAbstractButton::clicked, this,
          [this] { workspace_.removeSelectedTransition(); });
  removeTransition_ = remove;
  column->addWidget(remove, 0, Qt::AlignLeft);

  // The new controls hold no selection or values yet, so a refresh is asked for once their
  // pointers are stored.
  scheduleRefresh();
  return rows;
}

// Works on the cuts among the given clips, so the project's last clip never affects the values
// shown. The standalone flag changes only the section title and whether the remove button is
// visible.
void ClipInspector::refreshTransition(const std::vector<Clip>& clips, bool standalone) {
  const Project& project = workspace_.project();
  const SequenceSettings& sequence = workspace_.sequence();
  transition_->setTitle(standalone ? QStringLiteral("Transition")
                                   : QStringLiteral("Transition to Next"));
  const std::vector<Clip> cuts = eligible(clips, project);
  // Leaves out cuts without a transition, for the controls that edit existing ones. The header
  // summary and the Type menu count those cuts too, as None.
  std::vector<Transition> present;
  for (const Clip& clip : cuts)
    if (clip.transitionOut) present.push_back(*clip.transitionOut);

  // Keeps an empty optional for a bare cut, so a cut with a transition next to one without counts
  // as mixed instead of showing the first one's values.
  const auto transitions = [&] {
    std::vector<std::optional<Transition>> values;
    for (const Clip& clip : cuts) values.push_back(clip.transitionOut);
    return Mixed<std::optional<Transition>>::of(values);
  }();
  QString summary;
  if (transitions.kind() == MixedKind::mixed) {
    // The outer optional says whether the cuts share a value, the inner one whether that value is
    // a transition. A shared 12-frame transition gives its title followed by " · 12 f". With
    // neither a mix nor a shared value the summary stays empty.
    summary = QStringLiteral("Mixed");
  } else if (auto value = transitions.value()) {
    summary = *value ? qtext(title((*value)->kind)) + QStringLiteral(" · ") +
                           QString::number(std::int64_t{(*value)->durationFrames}) +
                           QStringLiteral(" f")
                     : QStringLiteral("None");
  }
  // Bare cuts don't count here, which matches the reset action: it would not change them.
  const bool canReset = std::ranges::any_of(
      present, [&](const Transition& t) { return !(t == sequence.defaultTransition); });
  // The last argument needs at least one cut, one value shared by all the cuts and more than one
  // clip in the index. A shared None passes the value test, because the outer optional is set.
  transition_->setState(
      summary, canReset,
      !cuts.empty() && transitions.value().has_value() && workspace_.index().clipCount() > 1);

  const bool none = cuts.empty();
  if (auto* note = lastClipNote_.data()) note->setVisible(none);
  if (auto* menu = transitionType_.data()) {
    // Visibility is set on the parent so that the row goes as a whole, not just the menu in it.
    if (QWidget* row = menu->parentWidget()) row->setVisible(!none);
    std::vector<int> choices;
    // The reverse of the mapping in onSelect: 0 for no transition, otherwise the kind's value plus
    // 1, so a kind with value 3 selects entry 4.
    for (const Clip& clip : cuts)
      choices.push_back(clip.transitionOut ? 1 + static_cast<int>(clip.transitionOut->kind) : 0);
    menu->setSelection(Mixed<int>::of(choices));
  }
  if (auto* fields = transitionDuration_.data()) {
    // One transition among the cuts is enough to show the fields. They then give the lengths of
    // the existing transitions only, the same ones a commit changes.
    fields->setVisible(!none && !present.empty());
    std::vector<std::int64_t> lengths;
    for (const Transition& t : present) lengths.push_back(t.durationFrames);
    fields->setFrames(Mixed<std::int64_t>::of(lengths), sequence.frameRate);
  }
  if (auto* picker = transitionDirection_.data()) {
    // One directed transition shows the picker, but the directions of all present transitions go
    // into its value. A different direction stored on an undirected kind can therefore make it
    // mixed; choosing a direction sets them all alike.
    const bool directed =
        std::ranges::any_of(present, [](const Transition& t) { return usesDirection(t.kind); });
    if (QWidget* row = picker->parentWidget()) row->setVisible(!none && directed);
    std::vector<int> directions;
    for (const Transition& t : present) directions.push_back(static_cast<int>(t.direction));
    picker->setSelection(Mixed<int>::of(directions));
  }
  if (auto* note = lengthNote_.data()) {
    QString text;
    // The note speaks of the clips around one cut, so with several cuts the text stays empty and
    // the note is hidden.
    if (cuts.size() == 1 && cuts.front().transitionOut) {
      // cutTransition takes a position in the project, while the selection only gives a clip, so
      // the position is looked up by id.
      for (std::size_t i = 0; i < project.clips.size(); ++i) {
        if (!(project.clips[i].id == cuts.front().id)) continue;
        const auto cut = workspace_.index().cutTransition(static_cast<std::int64_t>(i));
        const std::int64_t requested = cuts.front().transitionOut->durationFrames;
        // No result means that nothing plays at this cut. Otherwise the frames on both sides are
        // added up: 8 before and 8 after with 24 requested reads "Plays 16 of 24 frames". When the
        // full length fits, no text is set.
        if (!cut)
          text = QStringLiteral(
              "Not shown: one of the clips is a single frame, too short for a transition.");
        else if (cut->framesBefore + cut->framesAfter < requested)
          text = QStringLiteral(
                     "Plays %1 of %2 frames — the clips either side are too short for more.")
                     .arg(cut->framesBefore + cut->framesAfter)
                     .arg(requested);
        break;
      }
    }
    note->setText(text);
    note->setVisible(!text.isEmpty());
  }
  if (auto* button = removeTransition_.data()) button->setVisible(standalone);
}

// Text and colour changes go in as coalesced edits, each under its own key, so the two are kept
// apart. Position, size and backing are applied as single edits through editCaptions.
QWidget* ClipInspector::makeCaptionRows() {
  auto* rows = new QWidget;
  auto* column = new QVBoxLayout(rows);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(6);

  auto* field = new InspectorTextField(QStringLiteral("Caption text"), TextFieldLines::multiline);
  field->setPrompt(QStringLiteral("Add a caption…"));
  field->onChange = [this](const QString& text) {
    if (workspace_.inspectedClipIDs().empty()) return;
    const std::string typed = text.toStdString();
    workspace_.applyCoalescedToInspectedClips(QStringLiteral("caption.text"),
                                              QStringLiteral("Edit Caption"), [typed](Clip& clip) {
                                                // Emptying the text still stores a caption, with its
                                                // style kept; it is the section's reset that removes
                                                // one.
                                                Caption caption = clip.caption.value_or(Caption{});
                                                caption.text = typed;
                                                clip.caption = caption;
                                              });
  };
  captionText_ = field;
  column->addWidget(new PropertyRow(QStringLiteral("Text"), field, Qt::AlignTop));

  // A clip without a caption is edited as the default caption with the one value changed.
  const auto editCaptions = [this](const QString& name, std::function<void(Caption&)> change) {
    // The change is captured by value, and the callbacks below copy editCaptions too, because both
    // are locals that are gone by the time a control calls back.
    workspace_.applyToSelectedClips(name, [change](Clip& clip) {
      Caption caption = clip.caption.value_or(Caption{});
      change(caption);
      clip.caption = caption;
    });
  };
  auto* style = new OverlayStyleRows(
      {QStringLiteral("Caption position"), QStringLiteral("Caption colour")}, {0.02, 0.15});
  style->position()->onSelect = [editCaptions](OverlayPosition position) {
    editCaptions(QStringLiteral("Move Caption"), [position](Caption& c) { c.position = position; });
  };
  const QString changeSize = QStringLiteral("Change Caption Size");
  wireSliderSteps(style->size(), workspace_, changeSize, [editCaptions, changeSize](double value) {
    // NaN needs its own case: comparisons with it are false, so clamp would hand it through
    // unchanged.
    const double size = std::isnan(value)
                            ? Caption::minimumSize
                            : std::clamp(value, Caption::minimumSize, Caption::maximumSize);
    editCaptions(changeSize, [size](Caption& c) { c.size = size; });
  });
  style->colour()->onChange = [this](RGBA colour) {
    workspace_.applyCoalescedToInspectedClips(QStringLiteral("caption.color"),
                                              QStringLiteral("Change Caption Colour"),
                                              [colour](Clip& clip) {
                                                Caption caption = clip.caption.value_or(Caption{});
                                                caption.color = colour;
                                                clip.caption = caption;
                                              });
  };
  connect(style->backing(), &QAbstractButton::clicked, this, [this, editCaptions] {
    const std::vector<Clip> clips = workspace_.selectedClips();
    // A mixed selection is made uniform by switching backing on first. With two of three captions
    // backed, one click backs all three and the next takes it off all of them. A clip without a
    // caption counts with the default's backing, and the edit gives it a caption.
    const bool anyBare = std::ranges::any_of(
        clips, [](const Clip& c) { return !c.caption.value_or(Caption{}).backing; });
    editCaptions(
        anyBare ? QStringLiteral("Add Caption Backing") : QStringLiteral("Remove Caption Backing"),
        [anyBare](Caption& c) { c.backing = anyBare; });
  });
  captionStyle_ = style;
  column->addWidget(style);

  scheduleRefresh();
  return rows;
}

void ClipInspector::refreshCaption(const std::vector<Clip>& clips) {
  std::vector<std::string> texts;
  // A missing caption and one with empty text both count as an empty string, so the two together
  // are not mixed and the summary reads None.
  for (const Clip& clip : clips) texts.push_back(clip.caption ? clip.caption->text : std::string());
  const auto text = Mixed<std::string>::of(texts);
  QString summary = QStringLiteral("Mixed");
  if (auto value = text.value())
    summary = value->empty() ? QStringLiteral("None")
                             : QStringLiteral("\u201C") + qtext(*value) + QStringLiteral("\u201D");
  // Reset goes by whether a caption exists, not by its text, so a caption with empty text can be
  // removed even though the summary says None.
  caption_->setState(
      summary, std::ranges::any_of(clips, [](const Clip& c) { return c.caption.has_value(); }));
  if (auto* field = captionText_.data()) {
    // Also while the field has the focus, so an undo shows; the field leaves the echo of the
    // user's own typing, and their cursor, alone.
    field->setMixed(text.isMixed());
    // Differing texts leave the field empty, with the mixed state set just before.
    field->setText(qtext(text.value().value_or(std::string())));
  }
  if (auto* style = captionStyle_.data()) {
    // Missing captions are filled in with defaults, so the style rows show the values an edit
    // would start from.
    std::vector<Caption> filled;
    filled.reserve(clips.size());
    for (const Clip& clip : clips) filled.push_back(clip.caption.value_or(Caption{}));
    const auto of = [&](auto value) {
      using T = decltype(value(filled.front()));
      std::vector<T> values;
      values.reserve(filled.size());
      for (const Caption& c : filled) values.push_back(value(c));
      return Mixed<T>::of(values);
    };
    // Gives the backing three states: none backed is false, all backed is true, and two of three
    // is an empty optional. With no clips the zero test matches first and gives false.
    const auto backed = std::ranges::count_if(filled, [](const Caption& c) { return c.backing; });
    style->setValues(of([](const Caption& c) { return c.position; }),
                     of([](const Caption& c) { return double{c.size}; }),
                     of([](const Caption& c) { return c.color; }),
                     backed == 0                                            ? std::optional(false)
                     : backed == static_cast<std::ptrdiff_t>(filled.size()) ? std::optional(true)
                                                                            : std::nullopt);
  }
}

}  // namespace quorvale::app
