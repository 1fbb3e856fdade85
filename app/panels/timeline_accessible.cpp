/*
 * Turns the timeline's present state into a flat list of accessible elements and tells listeners
 * when that list changes. The list is rebuilt whole from the workspace on request, and a press
 * goes the other way, from an element's key to a clip's position and then to a selection in the
 * workspace. The two halves share one piece of state, a dynamic property on the canvas: the signal
 * handlers write it, and the list reads it to choose between the playhead and the anchor clip as
 * the current element. A handler must therefore write the property before it asks for a refresh.
 */
#include "app/panels/timeline_accessible.hpp"

#include <algorithm>
#include <cmath>

#include "app/kit/accessible_items.hpp"
#include "app/panels/timeline_canvas_view.hpp"
#include "app/panels/timeline_metrics.hpp"
#include "core/timeline/duration_input.hpp"
#include "core/timeline/timecode.hpp"

namespace quorvale::app {

namespace {

// Keys carry the clip's ID, not its position, so an element stays with its clip when an earlier
// one is deleted. A transition uses the ID of the clip before it, and only the prefix tells the
// two keys apart.
const QString clipKey = QStringLiteral("clip:");
const QString transitionKey = QStringLiteral("transition:");
const QString soundtrackKey = QStringLiteral("soundtrack");
const QString playheadKey = QStringLiteral("playhead");
// Set while the keys last moved the playhead in the focused canvas: the playhead is then the
// canvas's accessible focus, named with its position, so each move is heard where the focus
// is; a new selection takes the focus back to its clip.
constexpr const char* playheadFocusProperty = "quorvale.playheadHasAccessibleFocus";

// A property never set reads as an invalid QVariant, whose toBool() is false, so the playhead
// starts without the focus.
bool playheadHasFocus(const QWidget* canvas) {
  return canvas->property(playheadFocusProperty).toBool();
}

// The length is passed along because a string_view need not end in a null character.
QString qstring(std::string_view text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

// The width is raised to at least 1 before the edges are rounded outwards, so a very short span
// keeps an area. With x0 = 10.2 and x1 = 10.4 the span becomes 10.2 to 11.2, and the result covers
// 10 to 12.
QRect spanRect(double x0, double x1, double top, double height) {
  return QRectF(x0, top, std::max(1.0, x1 - x0), height).toAlignedRect();
}

class TimelineAccessible : public AccessibleItemsView {
 public:
  explicit TimelineAccessible(TimelineCanvasView* canvas)
      : AccessibleItemsView(canvas, QAccessible::Grouping), canvas_(canvas) {}

  std::vector<AccessibleItem> items() const override {
    std::vector<AccessibleItem> items;
    Workspace* workspace = canvas_->workspace();
    if (workspace == nullptr) return items;
    const TimelineIndex& index = workspace->index();
    const EditorState& editor = workspace->editor();
    const TimelineLayout& layout = editor.layout();
    const FrameRate& rate = workspace->sequence().frameRate;
    const TimelineMetrics m = TimelineMetrics::forSize(workspace->preferences().textSize());
    const auto& assets = workspace->assetsByID();
    const auto& clips = index.clips();
    const std::int64_t count = index.clipCount();
    // The extra place is for the soundtrack; transitions and the playhead may still make the
    // vector grow.
    items.reserve(static_cast<std::size_t>(count) + 1);
    for (std::int64_t i = 0; i < count; ++i) {
      const Clip& clip = clips[static_cast<std::size_t>(i)];
      const std::int64_t start = index.startFrame(i), end = index.endFrame(i);
      AccessibleItem item;
      item.key = clipKey + QString::fromStdString(clip.id.text());
      // A clip can name an asset that the map lacks, so this looks it up without inserting and
      // falls back to a fixed name.
      const auto asset = assets.find(clip.assetID);
      item.name = asset != assets.end() ? QString::fromStdString(asset->second.fileName)
                                        : QStringLiteral("Missing photo");
      // Numbers are spoken from 1. With 30-frame clips at 30 frames a second, i = 1 has start 30
      // and end 60 and reads "Clip 2 of 3, at 00:00:01:00, 1s".
      item.description = QStringLiteral("Clip %1 of %2, at %3, %4")
                             .arg(i + 1)
                             .arg(count)
                             .arg(QString::fromStdString(Timecode::string(start, rate)))
                             .arg(QString::fromStdString(DurationInput::format(end - start, rate)));
      // The clip shows OFFLINE where its photo's file is missing; the reader says it too.
      if (workspace->missingAssetIDs().contains(clip.assetID))
        item.description += QStringLiteral(", offline");
      item.selected = editor.selection().contains(clip.id);
      // The anchor clip gives up being current while the playhead has the focus, so the two are
      // not both marked.
      item.current = editor.selectionAnchor() == clip.id && !playheadHasFocus(canvas_);
      item.pressable = true;
      item.rect =
          spanRect(layout.xOfFrame(start), layout.xOfFrame(end), m.clipBodyTop, m.clipBodyHeight);
      items.push_back(std::move(item));
      // The transition is added straight after its clip, which gives the reading order. For i = 0
      // it is announced as between clips 1 and 2.
      if (const auto cut = index.cutTransition(i)) {
        AccessibleItem transition;
        transition.key = transitionKey + QString::fromStdString(clip.id.text());
        transition.name = qstring(title(cut->transition.kind)) + QStringLiteral(" transition");
        // The length spoken is the sum of the frames on both sides of the cut: 15 in all at 30
        // frames a second reads "0.5s".
        transition.description = QStringLiteral("Between clips %1 and %2, %3")
                                     .arg(i + 1)
                                     .arg(i + 2)
                                     .arg(QString::fromStdString(DurationInput::format(
                                         cut->framesBefore + cut->framesAfter, rate)));
        transition.selected = editor.selectedTransitionClipID() == clip.id;
        transition.pressable = true;
        transition.rect = spanRect(layout.xOfFrame(cut->cutFrame - cut->framesBefore),
                                   layout.xOfFrame(cut->cutFrame + cut->framesAfter), m.clipLaneTop,
                                   m.clipLaneHeight * TimelineLayout::transitionBand);
        items.push_back(std::move(transition));
      }
    }
    // The soundtrack is not marked pressable, and press() ignores its key. Its rectangle runs from
    // frame 0 to the timeline's last edge, whatever the length of the audio itself.
    if (const std::optional<Soundtrack>& soundtrack = workspace->project().soundtrack) {
      AccessibleItem item;
      item.key = soundtrackKey;
      item.name = QString::fromStdString(soundtrack->fileName()) +
                  (soundtrack->muted ? QStringLiteral(" (muted)") : QString());
      item.description = QStringLiteral("Soundtrack");
      item.rect = spanRect(layout.xOfFrame(0), layout.xOfFrame(index.totalFrames()),
                           m.soundtrackLaneTop, m.soundtrackLaneHeight);
      items.push_back(std::move(item));
    }
    // The playhead goes last, so its coming and going leaves the indexes of the other elements
    // alone. Its position is part of the name, which makes each move a name change that a reader
    // announces.
    if (playheadHasFocus(canvas_)) {
      const std::int64_t frame = editor.playheadFrame();
      const QString position = QString::fromStdString(
          Timecode::label(frame, rate, workspace->preferences().showFrameNumbers()));
      AccessibleItem playhead;
      playhead.key = playheadKey;
      playhead.role = QAccessible::Slider;
      playhead.name = QStringLiteral("Playhead at ") + position;
      playhead.value = position;
      playhead.current = true;
      const double x = layout.xOfFrame(frame);
      playhead.rect = spanRect(x - 1, x + 1, 0, canvas_->height());
      items.push_back(std::move(playhead));
    }
    return items;
  }

  void press(const QString& key) override {
    Workspace* workspace = canvas_->workspace();
    if (workspace == nullptr) return;
    const bool transition = key.startsWith(transitionKey);
    if (!transition && !key.startsWith(clipKey)) return;
    // Text that is no valid ID leaves this empty, and the loop condition then stops before the
    // first clip.
    const auto id =
        Uuid::parse(key.mid((transition ? transitionKey : clipKey).size()).toStdString());
    const auto& clips = workspace->index().clips();
    // The position is looked up at the time of the press because clips may have moved since the
    // list was built. If the clip is gone, the press does nothing.
    for (std::size_t i = 0; id && i < clips.size(); ++i) {
      if (clips[i].id != *id) continue;
      if (transition)
        workspace->selectTransition(static_cast<std::int64_t>(i));
      else
        workspace->selectTimelineClip(static_cast<std::int64_t>(i), SelectionLogic::Modifier::none);
      return;
    }
  }

 private:
  // Not owned; the same widget is handed to the base class.
  TimelineCanvasView* canvas_;
};

}  // namespace

// The interface is installed even without a workspace, but then no signal is connected. Each
// connection has the canvas as its context object, so it ends with the canvas.
void watchTimelineAccessibility(TimelineCanvasView* canvas) {
  useAccessibleItemsView<TimelineCanvasView, TimelineAccessible>(canvas);
  Workspace* workspace = canvas->workspace();
  if (workspace == nullptr) return;
  auto refresh = [canvas] { refreshAccessibleItems(canvas); };
  // A new selection, or the keyboard leaving, takes the focus from the playhead; connected
  // before the refreshes below, so they read the focus as it now is.
  auto leavePlayhead = [canvas] { canvas->setProperty(playheadFocusProperty, false); };
  const EditorState& editorState = workspace->editor();
  // Qt runs the slots of a signal in the order they were connected. Were the later refresh to run
  // first, it would still report the playhead as current after a new selection.
  for (auto signal : {&EditorState::selectionChanged, &EditorState::selectionAnchorChanged,
                      &EditorState::selectedTransitionClipIDChanged})
    QObject::connect(&editorState, signal, canvas, leavePlayhead);
  QObject::connect(&editorState, &EditorState::playheadFrameChanged, canvas, [canvas, workspace] {
    // Only a move by the keys over the focused canvas, never playback, whose moves nobody could
    // follow one by one.
    if (!canvas->hasFocus() || workspace->playback().rate() != 0) {
      // A refresh is needed here only if the playhead element was in the list; otherwise playback
      // would rebuild every element at each frame.
      if (playheadHasFocus(canvas)) {
        canvas->setProperty(playheadFocusProperty, false);
        refreshAccessibleItems(canvas);
      }
      return;
    }
    canvas->setProperty(playheadFocusProperty, true);
    refreshAccessibleItems(canvas);
  });
  for (auto signal :
       {&Workspace::projectChanged, &Workspace::indexChanged, &Workspace::assetsChanged,
        &Workspace::sequenceChanged, &Workspace::missingAssetIDsChanged})
    QObject::connect(workspace, signal, canvas, refresh);
  const EditorState& editor = workspace->editor();
  for (auto signal : {&EditorState::selectionChanged, &EditorState::selectionAnchorChanged,
                      &EditorState::selectedTransitionClipIDChanged, &EditorState::layoutChanged})
    QObject::connect(&editor, signal, canvas, refresh);
  QObject::connect(&workspace->preferences(), &Preferences::textSizeChanged, canvas, refresh);
}

}  // namespace quorvale::app
