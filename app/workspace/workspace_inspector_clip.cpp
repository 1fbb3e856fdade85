// The clip side of the inspector's edits: the clips under inspection, the generic clip edit
// and the operations built on it (rotation, motion for the whole timeline, apply-to-all,
// transitions, typed edits), and the inspector tab.

#include <algorithm>
#include <cmath>

#include "app/platform/qt_text.hpp"
#include "app/work/seeded_random.hpp"
#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_inspector.hpp"
#include "core/editor/mixed.hpp"
#include "core/timeline/clip_ops.hpp"
#include "core/timeline/random_source.hpp"

namespace quorvale::app {

namespace {

// The summary of one field over clips in timeline order.
template <class Field>
auto summary(const std::vector<Clip>& clips, Field field) {
  using Value = std::remove_cvref_t<std::invoke_result_t<Field, const Clip&>>;
  // `Mixed` gets the values in the order of the clips, which is what makes its `firstValue` the
  // earliest clip's. The callers use `value` where all clips have to agree and `firstValue` where
  // one is enough.
  std::vector<Value> values;
  values.reserve(clips.size());
  for (const Clip& clip : clips) values.push_back(field(clip));
  return Mixed<Value>::of(values);
}

// An angle folded into −180…180 after the remainder of the division by 360 (which keeps the
// dividend's sign), so repeated quarter turns never grow the stored angle.
double foldedAngle(double degrees) {
  // 450 becomes 90, 270 becomes −90 and −270 becomes 90. Exactly 180 and −180 stay as they are, so
  // a half turn may be stored with either sign.
  double r = std::fmod(degrees, 360.0);
  if (r > 180.0) r -= 360.0;
  if (r < -180.0) r += 360.0;
  return r;
}

}  // namespace

// One worker, so a file that reads quickly can't overtake one chosen before it.
WorkspaceInspectorEdits::WorkspaceInspectorEdits()
    : soundtrackReads_(std::make_unique<WorkQueue>(1)) {}

WorkspaceInspectorEdits::~WorkspaceInspectorEdits() = default;

Workspace& WorkspaceInspectorEdits::self() {
  // Valid because this class is only ever the base part of a Workspace; its protected constructor
  // keeps it from being made alone. The cast isn't checked, and it must not be used from this
  // class's constructor or destructor, when the Workspace around it doesn't exist.
  return static_cast<Workspace&>(*this);
}
const Workspace& WorkspaceInspectorEdits::self() const {
  return static_cast<const Workspace&>(*this);
}

// --- Clip edits the callers name -----------------------------------------------------------------

void WorkspaceInspectorEdits::ClipEdits::resetFraming(Clip& clip) {
  // An empty fit follows the sequence's default. The identity transform also takes back rotation
  // and both flips.
  clip.fit.reset();
  clip.transform = ClipTransform::identity();
}

void WorkspaceInspectorEdits::ClipEdits::resetMotion(Clip& clip) {
  // Replaces the whole motion, so its amount and easing go too. Choosing the preset `none` through
  // `motionPreset` keeps them.
  clip.motion = Motion::none();
}

void WorkspaceInspectorEdits::ClipEdits::resetColour(Clip& clip) {
  // The look is part of these adjustments and is reset with them.
  clip.adjust = ColorAdjust::neutral();
}

void WorkspaceInspectorEdits::ClipEdits::removeCaption(Clip& clip) {
  clip.caption.reset();
}

void WorkspaceInspectorEdits::ClipEdits::resetClipSettings(Clip& clip) {
  resetFraming(clip);
  resetMotion(clip);
  resetColour(clip);
  removeCaption(clip);
}

WorkspaceInspectorEdits::ClipEdit WorkspaceInspectorEdits::ClipEdits::resetTiming(
    const SequenceSettings& sequence) {
  // Worked out now and captured as a number, so the returned edit doesn't depend on `sequence`
  // staying alive. A default length of 0 gives 1 frame.
  const std::int64_t frames = std::max<std::int64_t>(1, sequence.defaultClipFrames);
  return [frames](Clip& clip) { clip.durationFrames = frames; };
}

WorkspaceInspectorEdits::ClipEdit WorkspaceInspectorEdits::ClipEdits::flip(
    FlipAxis axis, const std::vector<Clip>& selected) {
  const bool horizontal = axis == FlipAxis::horizontal;
  // `all_of` is true for an empty range, so without the first test an empty selection would count
  // as flipped and the edit would un-mirror.
  const bool allFlipped = !selected.empty() && std::ranges::all_of(selected, [&](const Clip& c) {
    return horizontal ? c.transform.flipHorizontal : c.transform.flipVertical;
  });
  // Sets one value on every clip instead of toggling each. With one clip mirrored and one not, the
  // first use mirrors both and the second un-mirrors both.
  return [horizontal, on = !allFlipped](Clip& clip) {
    (horizontal ? clip.transform.flipHorizontal : clip.transform.flipVertical) = on;
  };
}

WorkspaceInspectorEdits::ClipEdit WorkspaceInspectorEdits::ClipEdits::fit(
    std::optional<FitMode> mode) {
  return [mode](Clip& clip) { clip.fit = mode; };
}

WorkspaceInspectorEdits::ClipEdit WorkspaceInspectorEdits::ClipEdits::look(Look look) {
  return [look](Clip& clip) { clip.adjust.look = look; };
}

WorkspaceInspectorEdits::ClipEdit WorkspaceInspectorEdits::ClipEdits::motionPreset(
    MotionPreset preset) {
  return [preset](Clip& clip) {
    clip.motion.preset = preset;
    // An amount of 0.2 is kept, and only exactly 0 becomes 0.5. The preset `none` leaves the
    // amount alone, so it is still there when a moving preset is chosen later.
    if (preset != MotionPreset::none && clip.motion.amount.value() == 0.0) clip.motion.amount = 0.5;
  };
}

// --- The inspected clips
// ---------------------------------------------------------------------------

IDSet WorkspaceInspectorEdits::inspectedClipIDs() const {
  const EditorState& editor = self().editor();
  // A selected transition wins over selected clips, so the edits below then reach only the clip it
  // leaves from.
  if (const auto& transition = editor.selectedTransitionClipID()) return IDSet{*transition};
  return editor.selection();
}

std::vector<Clip> WorkspaceInspectorEdits::selectedClips() const {
  const IDSet ids = inspectedClipIDs();
  std::vector<Clip> clips;
  if (ids.empty()) return clips;
  // Goes through the project and not the IDs, which gives timeline order and skips IDs that no
  // clip has. The clips are copies: changing them doesn't change the project.
  for (const Clip& clip : self().project().clips)
    if (ids.contains(clip.id)) clips.push_back(clip);
  return clips;
}

void WorkspaceInspectorEdits::applyToSelectedClips(const QString& name, const ClipEdit& edit) {
  const IDSet ids = inspectedClipIDs();
  // Nothing inspected means no edit at all. The edit passed on below refers to this function's
  // locals, so it can't be kept for later.
  if (ids.empty()) return;
  self().apply(
      name, [&](Project& project) { ClipOps::updateClips(ClipScope::clips(ids), project, edit); });
}

void WorkspaceInspectorEdits::rotateSelectedClips(double degrees) {
  const QString name = degrees > 0 ? QStringLiteral("Rotate Right") : QStringLiteral("Rotate Left");
  applyToSelectedClips(name, [degrees](Clip& clip) {
    // A clip at 170 turned by 90 is stored at −100 instead of 260. Each clip adds to its own
    // angle, so clips turned differently stay different.
    clip.transform.rotationDegrees = foldedAngle(clip.transform.rotationDegrees + degrees);
  });
}

void WorkspaceInspectorEdits::flipSelectedClips(FlipAxis axis) {
  applyToSelectedClips(axis == FlipAxis::horizontal ? QStringLiteral("Flip Horizontal")
                                                    : QStringLiteral("Flip Vertical"),
                       ClipEdits::flip(axis, selectedClips()));
}

void WorkspaceInspectorEdits::applyMotionStyle(MotionStyle style,
                                               std::optional<std::uint64_t> seed) {
  Workspace& w = self();
  // The selection supplies only the amount and easing; the style itself goes to the whole
  // timeline.
  const std::vector<Clip> selected = selectedClips();
  const Mixed<double> amounts =
      summary(selected, [](const Clip& clip) { return clip.motion.amount.value(); });
  double amount = w.project().sequence.autoMotionAmount;
  // Mixed amounts still count: with 0.8 and 0.3 selected, the earlier clip's 0.8 is used. If that
  // first amount is 0, or nothing is selected, the sequence's own amount stays.
  if (const auto& first = amounts.firstValue(); first && *first > 0) amount = *first;
  // Easing, unlike the amount, needs agreement: clips with different easings fall back to
  // `easeInOut`.
  const Easing easing = summary(selected, [](const Clip& clip) { return clip.motion.easing; })
                            .value()
                            .value_or(Easing::easeInOut);

  QString name;
  switch (style) {
    case MotionStyle::none:
      name = QStringLiteral("Remove Motion");
      break;
    case MotionStyle::alternate:
      name = QStringLiteral("Alternate Motion");
      break;
    case MotionStyle::random:
      name = QStringLiteral("Randomise Motion");
      break;
  }
  w.apply(name, [&](Project& project) {
    if (seed) {
      // Made anew inside the edit, so the random sequence starts from the seed each time the edit
      // runs.
      SeededRandom generator{*seed};
      ClipOps::applyMotionStyle(style, amount, easing, ClipScope::all(), RandomSource(generator),
                                project);
    } else {
      ClipOps::applyMotionStyle(style, amount, easing, ClipScope::all(), RandomSource::system(),
                                project);
    }
  });
}

void WorkspaceInspectorEdits::applyDurationToAllClips() {
  const auto frames = summary(selectedClips(), [](const Clip& clip) {
                        return clip.durationFrames.value();
                      }).value();
  // Clips of 48 and 72 frames have no common length, so nothing is applied and no step is made.
  if (!frames) return;
  self().apply(QStringLiteral("Apply Duration to All Clips"),
               [&](Project& project) { ClipOps::setDuration(*frames, ClipScope::all(), project); });
}

void WorkspaceInspectorEdits::applyMotionToAllClips() {
  // Compares whole motions, so clips with the same preset but different amounts don't share one.
  const auto motion =
      summary(selectedClips(), [](const Clip& clip) { return clip.motion; }).value();
  if (!motion) return;
  self().apply(QStringLiteral("Apply Motion to All Clips"), [&](Project& project) {
    ClipOps::applyMotion(motion->preset, motion->amount, motion->easing, ClipScope::all(), project);
  });
}

void WorkspaceInspectorEdits::applyTransitionToAllCuts() {
  Workspace& w = self();
  std::vector<Clip> considered = selectedClips();
  const auto& clips = w.project().clips;
  // The last clip has no cut after it, so its transition says nothing about the cuts.
  if (!clips.empty())
    std::erase_if(considered, [&](const Clip& clip) { return clip.id == clips.back().id; });
  // An optional within an optional. The outer one is empty when the clips differ, and then nothing
  // happens. The inner one is empty when they agree on having no transition, and then every
  // transition is removed.
  const auto common =
      summary(considered, [](const Clip& clip) { return clip.transitionOut; }).value();
  if (!common) return;
  const QString name =
      *common ? QStringLiteral("Apply %1 to All Cuts").arg(qtext(title((*common)->kind)))
              : QStringLiteral("Remove All Transitions");
  w.apply(name,
          [&](Project& project) { ClipOps::applyTransition(*common, ClipScope::all(), project); });
}

void WorkspaceInspectorEdits::setTransitionForInspectedClips(
    const QString& name, const std::optional<Transition>& transition) {
  const IDSet ids = inspectedClipIDs();
  if (ids.empty()) return;
  self().apply(name, [&](Project& project) {
    ClipOps::applyTransition(transition, ClipScope::clips(ids), project);
  });
}

void WorkspaceInspectorEdits::editSelectedTransitions(const QString& name,
                                                      const TransitionEdit& edit) {
  applyToSelectedClips(name, [&](Clip& clip) {
    // The check must come before the edit, as a clip without a transition has nothing to
    // dereference.
    if (clip.transitionOut) edit(*clip.transitionOut);
  });
}

void WorkspaceInspectorEdits::applyCoalescedToInspectedClips(const QString& key,
                                                             const QString& name,
                                                             const ClipEdit& edit) {
  // Read again at every keystroke, so typing after a change of selection goes to the clips
  // inspected then.
  const IDSet ids = inspectedClipIDs();
  if (ids.empty()) return;
  self().applyCoalesced(key, name, Workspace::typingDelay, ids, edit);
}

void WorkspaceInspectorEdits::showInspectorTab(InspectorTab tab) {
  EditorState& editor = self().editor();
  // The second argument pins the tab. The clip tab is never pinned, nor is another tab while no
  // clip or transition is selected.
  editor.setInspectorTabs(
      InspectorTabPolicy(tab, tab != InspectorTab::clip && editor.hasInspectorContext()));
  if (editor.activePanel() != WorkspacePanel::inspector)
    editor.setActivePanel(WorkspacePanel::inspector);
}

}  // namespace quorvale::app
