// The program's menu entries, in the order the bar shows them.

#include <QWidget>
#include <algorithm>
#include <tuple>

#include "app/inspector/inspector_tab_bar.hpp"
#include "app/keys/selection_keys.hpp"
#include "app/platform/qt_text.hpp"
#include "app/settings/preferences.hpp"
#include "app/shell/app_commands.hpp"
#include "app/shell/panel_keys.hpp"
#include "app/shell/text_commands.hpp"
#include "app/workspace/welcome_flow.hpp"
#include "app/workspace/workspace.hpp"
#include "core/base/frame_rate.hpp"
#include "core/model/sequence_preset.hpp"

namespace quorvale::app {

namespace {

using Kind = MenuEntry::Kind;
using Condition = MenuEntry::Condition;

// Builds the menu table as plain data: groups of entries whose titles, conditions and actions are
// closures that take a workspace pointer, which may be null. The small builders stack on each
// other: button fills a plain entry, toggle and submenu adjust what it returns, and perform turns
// a workspace operation into an action. The functions that return lists of entries fill the
// submenus, and makeTable puts everything into its group. Enabling, ticks and changing titles are
// worked out when a closure is called, so the entries keep no copy of project state. Some closures
// hold the preferences or the window by reference, so both have to outlive the table.
std::function<QString(Workspace*)> fixed(QString title) {
  return [title = std::move(title)](Workspace*) { return title; };
}

// One workspace operation, nothing without a workspace.
MenuEntry::Action perform(std::function<void(Workspace&)> operation) {
  // The bool an action receives is dropped here, so an operation passed in has to flip the state
  // itself, as toggleLoopPlayback does, or set a fixed value, as useSequencePreset does. An entry
  // that needs the bool supplies its own action, as Burn-in does. The null check is what lets
  // entries enabled by always be triggered without a workspace.
  return [operation = std::move(operation)](Workspace* w, bool) {
    if (w) operation(*w);
  };
}

// The base of the other builders. It leaves kind, checked, children and fixedKey as MenuEntry sets
// them, and toggle, submenu and textCommand fill in theirs afterwards.
MenuEntry button(QString title, std::optional<ShortcutID> key, Condition enabled,
                 MenuEntry::Action action) {
  MenuEntry entry;
  // The title is stored as a function even when it is constant. Entries whose title follows the
  // state, such as Play and Pause, are built with an empty title and have this function replaced.
  entry.title = fixed(std::move(title));
  entry.shortcut = key;
  entry.enabled = std::move(enabled);
  entry.action = std::move(action);
  return entry;
}

// The key comes last here, not second as in button. The enabled and checked conditions share a
// type and sit side by side, so swapping them by mistake still compiles.
MenuEntry toggle(QString title, Condition enabled, Condition checked, MenuEntry::Action action,
                 std::optional<ShortcutID> key = std::nullopt) {
  MenuEntry entry = button(std::move(title), key, std::move(enabled), std::move(action));
  entry.kind = Kind::toggle;
  entry.checked = std::move(checked);
  return entry;
}

// A submenu has neither an action nor a key. Its children need not repeat its condition: the sort
// keys are enabled by always, yet the tests expect By Name to be disabled while Sort Timeline is.
MenuEntry submenu(QString title, Condition enabled, std::vector<MenuEntry> children) {
  MenuEntry entry = button(std::move(title), std::nullopt, std::move(enabled), {});
  entry.kind = Kind::submenu;
  entry.children = std::move(children);
  return entry;
}

// An empty function, not one that returns true. Calling it would throw std::bad_function_call, so
// whoever reads an enabled condition has to test for an empty one first and take it as enabled.
const Condition always{};
bool hasWorkspace(Workspace* w) {
  return w != nullptr;
}
bool hasClips(Workspace* w) {
  return w && w->timeline().count >= 1;
}
// For commands that work on cuts or on the order of clips, which need a neighbour: with one clip
// there is no cut and nothing to reorder.
bool hasTwoClips(Workspace* w) {
  return w && w->timeline().count >= 2;
}
// Wider than the selection. With no clip selected but a transition selected, the tests expect Flip
// Horizontal to be enabled while Set Duration, which asks for the selection itself, is not.
bool isInspected(Workspace* w) {
  return w && !w->inspectedClipIDs().empty();
}
// Also the guard for reading the soundtrack: conditions that use project().soundtrack-> call this
// first and rely on && to stop at a null workspace or an absent soundtrack.
bool hasSoundtrack(Workspace* w) {
  return w && w->project().soundtrack.has_value();
}

// The undo name is separate from the title because several items share one: Fit, Fill and Stretch
// all leave a step called Change Fit. An edit that changes nothing leaves no step, as the tests
// check with Fill on a clip that is already filled.
MenuEntry perClip(QString title, QString undoName, Workspace::ClipEdit edit) {
  return button(std::move(title), std::nullopt, isInspected,
                perform([undoName = std::move(undoName), edit = std::move(edit)](Workspace& w) {
                  // Both captures are passed on without being moved out, since the same entry can
                  // be triggered many times.
                  w.applyToSelectedClips(undoName, edit);
                }));
}

// Passes just the axis and leaves the outcome and the undo name to the workspace. The result
// depends on the whole selection: in the tests one flipped clip among three ends with all three
// flipped, and three flipped clips end with none.
MenuEntry flipItem(QString title, FlipAxis axis) {
  return button(std::move(title), std::nullopt, isInspected,
                perform([axis](Workspace& w) { w.flipSelectedClips(axis); }));
}

// The first entry passes nullopt, which clears the clip's own fit so that it has no value and the
// sequence's applies. The divider sets it apart from the three modes, which store a value in the
// clip.
std::vector<MenuEntry> fitEntries() {
  // A braced list is copied into the vector, so MenuEntry has to stay copyable, closures included.
  std::vector<MenuEntry> entries{
      perClip(QStringLiteral("Sequence Default"), QStringLiteral("Change Fit"),
              Workspace::ClipEdits::fit(std::nullopt)),
      MenuEntry::divider()};
  for (FitMode mode : {FitMode::fit, FitMode::fill, FitMode::stretch}) {
    entries.push_back(
        perClip(qtext(title(mode)), QStringLiteral("Change Fit"), Workspace::ClipEdits::fit(mode)));
  }
  return entries;
}

std::vector<MenuEntry> motionEntries() {
  std::vector<MenuEntry> entries;
  // The list is written out and its order is the menu's order, so a preset added to the enum shows
  // up only once it is added here too. In the tests, choosing Zoom In on a clip with amount 0
  // raises the amount to 0.5, Pan Left keeps an amount of 0.3, and None keeps 0.
  for (MotionPreset preset :
       {MotionPreset::none, MotionPreset::zoomIn, MotionPreset::zoomOut, MotionPreset::panLeft,
        MotionPreset::panRight, MotionPreset::panUp, MotionPreset::panDown}) {
    entries.push_back(perClip(qtext(title(preset)), QStringLiteral("Change Motion"),
                              Workspace::ClipEdits::motionPreset(preset)));
  }
  return entries;
}

std::vector<MenuEntry> lookEntries() {
  std::vector<MenuEntry> entries;
  // Written out by hand like the motion presets, in menu order, so a new look needs its own place
  // here.
  for (Look look : {Look::none, Look::mono, Look::noir, Look::sepia, Look::chrome, Look::fade,
                    Look::instant, Look::process, Look::transfer, Look::tonal}) {
    entries.push_back(perClip(qtext(title(look)), QStringLiteral("Change Look"),
                              Workspace::ClipEdits::look(look)));
  }
  return entries;
}

std::vector<MenuEntry> sortEntries() {
  std::vector<MenuEntry> entries;
  // Unlike the looks and motions, this walks the enum's own list of cases, so a new sort key gets
  // its entry without a change here, in the order of that list.
  for (const auto& choice : EnumCases<SortKey>::cases) {
    const SortKey key = choice.first;
    // The condition is always because the submenu that holds these entries already asks for two
    // clips.
    entries.push_back(button(QStringLiteral("By ") + qtext(title(key)), std::nullopt, always,
                             perform([key](Workspace& w) { w.sortClips(key, true); })));
  }
  return entries;
}

std::vector<MenuEntry> canvasEntries() {
  std::vector<MenuEntry> entries;
  // Each closure takes copies of what it needs from the preset, because it runs long after this
  // loop and its reference are gone.
  for (const SequencePreset& preset : SequencePreset::all()) {
    entries.push_back(toggle(
        QString::fromStdString(preset.name) + QStringLiteral(" (") +
            QString::fromStdString(preset.sizeText()) + QStringLiteral(")"),
        always,
        [w = preset.width, h = preset.height](Workspace* ws) {
          // Both sides have to match, so 1920 × 1080 ticks the 1080p preset, 1080 × 1920 ticks
          // Vertical 9:16, and 1000 × 1000 ticks nothing. Choosing the ticked preset again leaves
          // no undo step, as the tests check.
          return ws && ws->sequence().width.value() == w && ws->sequence().height.value() == h;
        },
        perform([preset](Workspace& ws) { ws.useSequencePreset(preset); })));
  }
  entries.push_back(MenuEntry::divider());
  // Enabled only while the size of a first image is known, which can be false even with a
  // workspace open, so the submenu's own condition is not enough here.
  entries.push_back(button(
      QStringLiteral("Match First Image"), std::nullopt,
      [](Workspace* w) { return w && w->firstImageSize().has_value(); },
      perform([](Workspace& w) { w.matchFirstImage(); })));
  // Turns 1920 × 1080 into 1080 × 1920. On a square canvas it changes nothing, and the tests
  // expect no undo step.
  entries.push_back(button(QStringLiteral("Swap Width and Height"), std::nullopt, always,
                           perform([](Workspace& w) { w.swapCanvasOrientation(); })));
  return entries;
}

std::vector<MenuEntry> frameRateEntries() {
  std::vector<MenuEntry> entries;
  for (const FrameRate& rate : FrameRate::standardRates()) {
    entries.push_back(toggle(
        QString::fromStdString(rate.description()), always,
        [rate](Workspace* w) {
          // One branch names a member and the other makes a temporary, so the result is a
          // temporary copy that the reference keeps alive to the end of the lambda. Without a
          // workspace that copy is a default rate, and the w test in the return keeps it from
          // ticking an entry.
          const FrameRate& now = w ? w->sequence().frameRate : FrameRate{};
          // The fraction is compared exactly, not the rounded rate: 30000/1001 ticks 29.97 fps and
          // not 30 fps, and a rate outside the standard list, such as 20/1, ticks none.
          return w && now.numerator() == rate.numerator() &&
                 now.denominator() == rate.denominator();
        },
        perform([rate](Workspace& w) { w.changeFrameRate(rate); })));
  }
  entries.push_back(MenuEntry::divider());
  // These two choose what a change of rate preserves and are no rates themselves. Capturing mode,
  // a structured binding, in the lambdas needs C++20.
  for (auto [title, mode] :
       {std::pair{QStringLiteral("Keep Frame Counts"), RetimeMode::frameCounts},
        std::pair{QStringLiteral("Keep Durations"), RetimeMode::durations}}) {
    // The tick shows the mode in effect, not the stored choice. Before anything is chosen, the
    // editor's retimeMode is empty and Keep Durations is still ticked in the tests.
    entries.push_back(toggle(
        title, always, [mode](Workspace* w) { return w && w->effectiveRetimeMode() == mode; },
        perform([mode](Workspace& w) { w.editor().setRetimeMode(mode); })));
  }
  return entries;
}

// A submenu of choices of which one is ticked. Nothing groups the entries: each compares the
// current value with its own, so exactly one is ticked as long as the values differ and the
// current one is among them. Both functions can be called with a null workspace and have to cope
// with it. Callers spell out Value because neither a braced list nor a lambda lets the compiler
// deduce it.
template <typename Value>
MenuEntry picker(QString title, Condition enabled, std::vector<std::pair<QString, Value>> choices,
                 std::function<Value(Workspace*)> current,
                 std::function<void(Workspace*, Value)> choose) {
  std::vector<MenuEntry> children;
  // Each child gets its own copy of the two functions and of its value. The bool is ignored, so
  // picking the ticked choice sets the same value again and does not clear it.
  for (const auto& [label, value] : choices) {
    children.push_back(toggle(
        label, always, [current, value](Workspace* w) { return current(w) == value; },
        [choose, value](Workspace* w, bool) { choose(w, value); }));
  }
  return submenu(std::move(title), std::move(enabled), std::move(children));
}

}  // namespace

std::vector<MenuGroup> AppCommands::makeTable() {
  // Local names for the members, so that closures can capture the preferences and the window
  // without holding this. Capturing a reference by reference binds to the object it refers to, so
  // the closures stay valid after this function returns.
  Preferences& prefs = preferences_;
  QWidget& window = window_;
  // Sized up front because the groups are assigned by index, not appended. A new group needs its
  // own index below groupCount, and an index left unassigned stays an empty group.
  std::vector<MenuGroup> groups(groupCount);

  // Two groups carry the title File because their items go to different places in a File menu that
  // already has items. This one lands between Open Recent and Close, and its leading divider
  // separates it from what stands above.
  groups[fileImportGroup] = {
      QStringLiteral("File"),
      {MenuEntry::divider(),
       button(QStringLiteral("Import\u2026"), ShortcutID::importMedia, hasWorkspace,
              perform([](Workspace& w) { w.presentImportPanel(); }))}};

  // The second File group lands between Save As and Quit, again led by a divider.
  groups[fileExportGroup] = {
      QStringLiteral("File"),
      {MenuEntry::divider(),
       button(
           QStringLiteral("Relink Offline Media\u2026"), std::nullopt,
           [](Workspace* w) {
             // Any one kind of missing file is enough: a clip's asset, the watermark or the
             // soundtrack. An empty timeline with a missing soundtrack can therefore still be
             // relinked.
             return w && (!w->missingAssetIDs().empty() || w->missingWatermarkPath() ||
                          w->missingSoundtrackPath());
           },
           perform([](Workspace& w) { w.presentRelinkSheet(); })),
       button(
           QStringLiteral("Export\u2026"), ShortcutID::exportMovie,
           [](Workspace* w) { return w != nullptr && w->canExport(); },
           perform([](Workspace& w) { w.showExportSheet(); })),
       button(QStringLiteral("Export Frame\u2026"), ShortcutID::exportFrame, hasClips,
              perform([](Workspace& w) { w.presentExportFramePanel(); }))}};

  // These items act on the focused text field and never touch the workspace, so they are enabled
  // without one. With no text field focused they change nothing: the tests trigger Cut with a clip
  // selected and the project stays equal.
  auto textCommand = [&window](QString title, QKeySequence key, TextCommand command) {
    MenuEntry entry =
        button(std::move(title), std::nullopt, always,
               [&window, command](Workspace*, bool) { sendToFocusedText(window, command); });
    // A fixed key sequence in place of a ShortcutID, so these keys do not come from the shortcut
    // catalog.
    entry.fixedKey = key;
    return entry;
  };
  // The selection items pass a signed step, -1 for previous and 1 for next, to the shared
  // functions from the selection keys.
  groups[editGroup] = {
      QStringLiteral("Edit"),
      {MenuEntry::divider(),
       textCommand(QStringLiteral("Cut"), QKeySequence(Qt::CTRL | Qt::Key_X), TextCommand::cut),
       textCommand(QStringLiteral("Copy"), QKeySequence(Qt::CTRL | Qt::Key_C), TextCommand::copy),
       textCommand(QStringLiteral("Paste"), QKeySequence(Qt::CTRL | Qt::Key_V), TextCommand::paste),
       MenuEntry::divider(),
       button(
           QStringLiteral("Delete"), ShortcutID::delete_,
           [](Workspace* w) {
             if (!w) return false;
             // Three separate things can be deleted: selected clips, a selected transition, or
             // selected bin items. Bin items count only while the bin is the active panel, so two
             // selected bin items leave Delete disabled once the timeline becomes active.
             const EditorState& e = w->editor();
             return !e.selection().empty() || e.selectedTransitionClipID().has_value() ||
                    (e.activePanel() == WorkspacePanel::bin && !e.binSelection().empty());
           },
           perform([](Workspace& w) { w.deleteSelection(); })),
       button(
           QStringLiteral("Duplicate"), ShortcutID::duplicate,
           [](Workspace* w) { return w && !w->editor().selection().empty(); },
           perform([](Workspace& w) { w.duplicateSelection(); })),
       MenuEntry::divider(),
       button(QStringLiteral("Select All"), ShortcutID::selectAll, always,
              [&window](Workspace* w, bool) {
                // A focused text field has first claim, and the early return keeps the clip
                // selection as it was. This is also why the item is enabled by always: selecting
                // text needs no workspace.
                if (sendToFocusedText(window, TextCommand::selectAll)) return;
                if (w) w->selectAll();
              }),
       button(QStringLiteral("Deselect All"), ShortcutID::deselectAll, hasWorkspace,
              perform([](Workspace& w) { w.clearSelection(); })),
       button(QStringLiteral("Select Previous"), ShortcutID::selectPrevious, hasWorkspace,
              perform([](Workspace& w) { selectAdjacent(w, -1); })),
       button(QStringLiteral("Select Next"), ShortcutID::selectNext, hasWorkspace,
              perform([](Workspace& w) { selectAdjacent(w, 1); })),
       button(QStringLiteral("Extend Selection to Previous"), ShortcutID::extendPrevious,
              hasWorkspace, perform([](Workspace& w) { extendSelection(w, -1); })),
       button(QStringLiteral("Extend Selection to Next"), ShortcutID::extendNext, hasWorkspace,
              perform([](Workspace& w) { extendSelection(w, 1); })),
       button(QStringLiteral("Add or Remove from Selection"), ShortcutID::toggleSelected,
              hasWorkspace, perform([](Workspace& w) { toggleSelected(w); }))}};

  // Built step by step, not in one braced list, because the inspector and panel entries come out
  // of loops.
  std::vector<MenuEntry> view;
  // The order of the pairs is the order in the menu.
  for (auto [tab, key] : {std::pair{InspectorTab::clip, ShortcutID::clipInspector},
                          std::pair{InspectorTab::sequence, ShortcutID::sequenceInspector},
                          std::pair{InspectorTab::audio, ShortcutID::audioInspector},
                          std::pair{InspectorTab::overlays, ShortcutID::overlaysInspector}}) {
    // The keys follow to the inspector, its tab bar ringed, as the inspector becomes the
    // active panel.
    view.push_back(toggle(
        qtext(title(tab)) + QStringLiteral(" Inspector"), hasWorkspace,
        [tab](Workspace* w) { return w && w->editor().inspectorTabs().tab() == tab; },
        [&window, tab](Workspace* w, bool) {
          if (w == nullptr) return;
          // The tab is switched before the focus moves, so the bar already has the new tab when
          // the keys reach it. The bool is ignored, so choosing the ticked inspector again keeps
          // it shown and ticked.
          w->showInspectorTab(tab);
          // The keys go to the tabs, where the tab now shown is the one they are on; a click
          // on the menu item leaves no ring there.
          if (auto* tabs = window.findChild<InspectorTabBar*>(); tabs && tabs->isVisible())
            tabs->setFocus(Qt::OtherFocusReason);
        },
        key));
  }
  for (auto [title, key, forward] :
       {std::tuple{QStringLiteral("Next Panel"), ShortcutID::nextPanel, true},
        std::tuple{QStringLiteral("Previous Panel"), ShortcutID::previousPanel, false}}) {
    view.push_back(button(title, key, hasWorkspace, [&window, forward](Workspace*, bool) {
      // Looked up at each use because the widget need not exist when the table is built. If there
      // is none, the item does nothing.
      if (auto* keys = window.findChild<PanelKeys*>()) keys->focusNextPanel(forward);
    }));
  }
  view.push_back(MenuEntry::divider());
  // The zoom items are enabled even without a workspace, where perform turns them into no
  // operation.
  view.push_back(button(QStringLiteral("Zoom In"), ShortcutID::zoomIn, always,
                        perform([](Workspace& w) { w.zoomIn(); })));
  view.push_back(button(QStringLiteral("Zoom Out"), ShortcutID::zoomOut, always,
                        perform([](Workspace& w) { w.zoomOut(); })));
  view.push_back(button(QStringLiteral("Zoom to Fit"), ShortcutID::zoomToFit, always,
                        perform([](Workspace& w) { w.zoomToFit(); })));
  view.push_back(MenuEntry::divider());
  // The tick is read from the shared preferences while the change goes through the workspace.
  view.push_back(toggle(
      QStringLiteral("Show Frame Numbers"), always,
      [&prefs](Workspace*) { return prefs.showFrameNumbers(); },
      perform([](Workspace& w) { w.toggleFrameNumbers(); })));
  // With a workspace the bool is ignored and the workspace flips the setting. Without one the bool
  // is stored: snapping is on at first in the test, so a click passes false and the preference
  // becomes false.
  view.push_back(toggle(
      QStringLiteral("Snap Playhead to Cuts"), always,
      [&prefs](Workspace*) { return prefs.snapping(); },
      [&prefs](Workspace* w, bool on) {
        // Without a window the shared setting still changes.
        if (w)
          w->toggleSnapping();
        else
          prefs.setSnapping(on);
      }));
  // Reads and writes the shared preferences directly, so it works the same with or without a
  // workspace.
  view.push_back(picker<BinViewMode>(
      QStringLiteral("Media Bin"), always,
      {{QStringLiteral("As Grid"), BinViewMode::grid},
       {QStringLiteral("As List"), BinViewMode::list}},
      [&prefs](Workspace*) { return prefs.binViewMode(); },
      [&prefs](Workspace*, BinViewMode mode) { prefs.setBinViewMode(mode); }));
  // The zoom belongs to the editor and not to the preferences, so the submenu needs a workspace.
  // Without one the value falls back to fit, which keeps Fit in Window ticked in the disabled
  // menu.
  view.push_back(picker<MonitorZoom>(
      QStringLiteral("Monitor Zoom"), hasWorkspace,
      {{QStringLiteral("Fit in Window"), MonitorZoom::fit},
       {QStringLiteral("100% (Actual Pixels)"), MonitorZoom::actual}},
      [](Workspace* w) { return w ? w->editor().monitorZoom() : MonitorZoom::fit; },
      [](Workspace* w, MonitorZoom zoom) {
        if (w) w->setMonitorZoom(zoom);
      }));
  // The tick comes from the preferences, but a choice goes through the workspace: in the tests
  // choosing Half Resolution updates the preference and also leads to a new render.
  view.push_back(picker<MonitorQuality>(
      QStringLiteral("Playback Quality"), always,
      {{QStringLiteral("Auto (Match Monitor)"), MonitorQuality::auto_},
       {QStringLiteral("Full Resolution"), MonitorQuality::full},
       {QStringLiteral("Half Resolution"), MonitorQuality::half},
       {QStringLiteral("Quarter Resolution"), MonitorQuality::quarter}},
      [&prefs](Workspace*) { return prefs.monitorQuality(); },
      [](Workspace* w, MonitorQuality quality) {
        if (w) w->setMonitorQuality(quality);
      }));
  view.push_back(toggle(
      QStringLiteral("Show Safe Area Guides"), always,
      [&prefs](Workspace*) { return prefs.showSafeAreaGuides(); },
      perform([](Workspace& w) { w.toggleSafeAreaGuides(); })));
  view.push_back(MenuEntry::divider());
  // Text size is shared between windows, so the choice is written to the preferences and takes
  // effect without a workspace.
  view.push_back(picker<TextSize>(
      QStringLiteral("Text Size"), always,
      {{QStringLiteral("Small"), TextSize::small},
       {QStringLiteral("Medium"), TextSize::medium},
       {QStringLiteral("Large"), TextSize::large}},
      [&prefs](Workspace*) { return prefs.textSize(); },
      [&prefs](Workspace*, TextSize size) { prefs.setTextSize(size); }));
  groups[viewGroup] = {QStringLiteral("View"), std::move(view)};

  // Built ahead of its group because its title has to be replaced before the entry goes into the
  // braced list.
  MenuEntry sort = submenu(QString(), hasTwoClips, sortEntries());
  sort.title = [](Workspace* w) {
    // Follows what would be sorted, and falls back to Sort Timeline without a workspace.
    return QStringLiteral("Sort ") + (w ? w->sortScopeTitle() : QStringLiteral("Timeline"));
  };
  // Conditions here differ on purpose in what they look at. Add to Timeline asks for a bin
  // selection whichever panel is active, Set Duration for selected clips, the look and motion
  // items for inspected clips, and the two move items test the same step, -1 or 1, that their
  // action then uses.
  groups[clipGroup] = {
      QStringLiteral("Clip"),
      {button(
           QStringLiteral("Add to Timeline"), ShortcutID::addToTimeline,
           [](Workspace* w) { return w && !w->editor().binSelection().empty(); },
           perform([](Workspace& w) { w.addBinSelectionToTimeline(); })),
       button(
           QStringLiteral("Set Duration\u2026"), std::nullopt,
           [](Workspace* w) { return w && !w->editor().selection().empty(); },
           perform([](Workspace& w) { w.showSetDuration(); })),
       button(
           QStringLiteral("Move Clip Earlier"), ShortcutID::moveEarlier,
           [](Workspace* w) { return w && canMoveSelectedClipsBy(*w, -1); },
           perform([](Workspace& w) { moveSelectedClipsBy(w, -1); })),
       button(
           QStringLiteral("Move Clip Later"), ShortcutID::moveLater,
           [](Workspace* w) { return w && canMoveSelectedClipsBy(*w, 1); },
           perform([](Workspace& w) { moveSelectedClipsBy(w, 1); })),
       MenuEntry::divider(),
       submenu(QStringLiteral("Fit"), isInspected, fitEntries()),
       button(QStringLiteral("Rotate 90\u00B0 Left"), ShortcutID::rotateLeft, isInspected,
              perform([](Workspace& w) { w.rotateSelectedClips(-90.0); })),
       button(QStringLiteral("Rotate 90\u00B0 Right"), ShortcutID::rotateRight, isInspected,
              perform([](Workspace& w) { w.rotateSelectedClips(90.0); })),
       flipItem(QStringLiteral("Flip Horizontal"), FlipAxis::horizontal),
       flipItem(QStringLiteral("Flip Vertical"), FlipAxis::vertical),
       MenuEntry::divider(),
       submenu(QStringLiteral("Motion"), isInspected, motionEntries()),
       button(QStringLiteral("Alternate Motion on All Clips"), std::nullopt, hasClips,
              perform([](Workspace& w) { w.applyMotionStyle(MotionStyle::alternate); })),
       button(QStringLiteral("Randomise Motion on All Clips"), std::nullopt, hasClips,
              perform([](Workspace& w) { w.applyMotionStyle(MotionStyle::random); })),
       submenu(QStringLiteral("Look"), isInspected, lookEntries()),
       perClip(QStringLiteral("Reset Colour"), QStringLiteral("Reset Colour"),
               Workspace::ClipEdits::resetColour),
       button(
           QStringLiteral("Remove Caption"), std::nullopt,
           [](Workspace* w) {
             if (!w) return false;
             // Kept in one local so that begin and end below come from the same container.
             const auto clips = w->selectedClips();
             // Narrower than the inspected test that perClip would give: one captioned clip among
             // the selected is enough, and an empty selection gives false.
             return std::any_of(clips.begin(), clips.end(),
                                [](const Clip& c) { return c.caption.has_value(); });
           },
           perform([](Workspace& w) {
             w.applyToSelectedClips(QStringLiteral("Remove Caption"),
                                    Workspace::ClipEdits::removeCaption);
           })),
       perClip(QStringLiteral("Reset Clip Settings"), QStringLiteral("Reset Clip Settings"),
               Workspace::ClipEdits::resetClipSettings),
       MenuEntry::divider(),
       button(QStringLiteral("Apply Default Transition"), ShortcutID::applyTransition, hasTwoClips,
              perform([](Workspace& w) { w.applyDefaultTransition(); })),
       button(QStringLiteral("Apply Default Transition to All Cuts"), std::nullopt, hasTwoClips,
              perform([](Workspace& w) { w.applyDefaultTransitionToAllCuts(); })),
       button(
           QStringLiteral("Remove Transition"), std::nullopt,
           [](Workspace* w) { return w && w->canRemoveTransitions(); },
           perform([](Workspace& w) { w.removeSelectedTransitions(); })),
       MenuEntry::divider(),
       std::move(sort),
       button(QStringLiteral("Reverse Order"), std::nullopt, hasTwoClips,
              perform([](Workspace& w) { w.reverseClipOrder(); })),
       button(QStringLiteral("Shuffle"), std::nullopt, hasTwoClips,
              perform([](Workspace& w) { w.shuffleClips(); }))}};

  // One entry under two titles. It opens the same panel whether a soundtrack is being chosen or
  // replaced.
  MenuEntry soundtrackButton = button(QString(), std::nullopt, hasWorkspace,
                                      perform([](Workspace& w) { w.presentSoundtrackPanel(); }));
  soundtrackButton.title = [](Workspace* w) {
    return hasSoundtrack(w) ? QStringLiteral("Replace Soundtrack\u2026")
                            : QStringLiteral("Choose Soundtrack\u2026");
  };
  // Mute and Loop are enabled by a soundtrack alone, so they work on an empty timeline, while Fit
  // Clips to Audio needs both a soundtrack and at least one clip.
  groups[sequenceGroup] = {
      QStringLiteral("Sequence"),
      {button(QStringLiteral("Sequence Settings"), std::nullopt, hasWorkspace,
              perform([](Workspace& w) { w.showInspectorTab(InspectorTab::sequence); })),
       submenu(QStringLiteral("Canvas"), hasWorkspace, canvasEntries()),
       submenu(QStringLiteral("Frame Rate"), hasWorkspace, frameRateEntries()),
       MenuEntry::divider(),
       button(QStringLiteral("Apply Default Duration to All Clips"), std::nullopt, hasClips,
              perform([](Workspace& w) { w.applyDefaultDurationToAllClips(); })),
       button(QStringLiteral("Fit to Duration\u2026"), std::nullopt, hasClips,
              perform([](Workspace& w) { w.showFitToDuration(); })),
       MenuEntry::divider(), std::move(soundtrackButton),
       button(QStringLiteral("Remove Soundtrack"), std::nullopt, hasSoundtrack,
              perform([](Workspace& w) { w.removeSoundtrack(); })),
       toggle(
           QStringLiteral("Mute Soundtrack"), hasSoundtrack,
           [](Workspace* w) { return hasSoundtrack(w) && w->project().soundtrack->muted; },
           perform([](Workspace& w) { w.toggleSoundtrackMute(); })),
       toggle(
           QStringLiteral("Loop Soundtrack"), hasSoundtrack,
           [](Workspace* w) { return hasSoundtrack(w) && w->project().soundtrack->loop; },
           perform([](Workspace& w) { w.toggleSoundtrackLoop(); })),
       button(
           QStringLiteral("Fit Clips to Audio"), std::nullopt,
           [](Workspace* w) { return hasSoundtrack(w) && hasClips(w); },
           perform([](Workspace& w) { w.fitClipsToAudio(); })),
       MenuEntry::divider(),
       toggle(
           QStringLiteral("Burn-in"), hasWorkspace,
           [](Workspace* w) { return w && w->project().overlay.burnIn.has_value(); },
           [](Workspace* w, bool on) {
             // The bool is the state wanted, so this sets and does not flip. In the tests a
             // project with a burn-in shows the tick, and a click passes false, which removes it.
             if (w) w->setBurnInEnabled(on);
           }),
       toggle(
           QStringLiteral("Watermark"), hasWorkspace,
           [](Workspace* w) { return w && w->project().overlay.watermark.has_value(); },
           [](Workspace* w, bool on) {
             if (w) w->setWatermarkEnabled(on);
           })}};

  MenuEntry playPause = button(QString(), ShortcutID::togglePlay, always,
                               perform([](Workspace& w) { w.togglePlay(); }));
  playPause.title = [](Workspace* w) {
    // Any rate other than 0 counts as playing, reverse included: at a rate of -1 the title is
    // Pause.
    return w && w->playback().rate() != 0.0 ? QStringLiteral("Pause") : QStringLiteral("Play");
  };
  // Takes a plain ShortcutID, not an optional one, so each item made through it has to name a key.
  auto transport = [](QString title, ShortcutID key, std::function<void(Workspace&)> op) {
    return button(std::move(title), key, always, perform(std::move(op)));
  };
  // The steps are signed frame counts that the workspace keeps within the timeline: in the tests,
  // on 90 frames, Step Forward 10 Frames at frame 89 stays at 89.
  groups[playbackGroup] = {
      QStringLiteral("Playback"),
      {std::move(playPause),
       transport(QStringLiteral("Play Reverse"), ShortcutID::playReverse,
                 [](Workspace& w) { w.shuttleReverse(); }),
       transport(QStringLiteral("Stop"), ShortcutID::stop, [](Workspace& w) { w.stopPlayback(); }),
       transport(QStringLiteral("Play Forward"), ShortcutID::playForward,
                 [](Workspace& w) { w.shuttleForward(); }),
       MenuEntry::divider(),
       transport(QStringLiteral("Step Back"), ShortcutID::stepBack,
                 [](Workspace& w) { w.step(-1); }),
       transport(QStringLiteral("Step Forward"), ShortcutID::stepForward,
                 [](Workspace& w) { w.step(1); }),
       transport(QStringLiteral("Step Back 10 Frames"), ShortcutID::stepBack10,
                 [](Workspace& w) { w.step(-10); }),
       transport(QStringLiteral("Step Forward 10 Frames"), ShortcutID::stepForward10,
                 [](Workspace& w) { w.step(10); }),
       transport(QStringLiteral("Previous Cut"), ShortcutID::previousCut,
                 [](Workspace& w) { w.goToPreviousCut(); }),
       transport(QStringLiteral("Next Cut"), ShortcutID::nextCut,
                 [](Workspace& w) { w.goToNextCut(); }),
       transport(QStringLiteral("Go to Start"), ShortcutID::goToStart,
                 [](Workspace& w) { w.goToStart(); }),
       transport(QStringLiteral("Go to End"), ShortcutID::goToEnd,
                 [](Workspace& w) { w.goToEnd(); }),
       MenuEntry::divider(),
       toggle(
           QStringLiteral("Loop Playback"), always,
           [&prefs](Workspace*) { return prefs.loopPlayback(); },
           perform([](Workspace& w) { w.toggleLoopPlayback(); }))}};

  // The welcome flow is looked up from the workspace on each trigger, so an entry holds no
  // reference to it and follows whichever workspace is passed in.
  groups[helpGroup] = {
      QStringLiteral("Help"),
      {button(QStringLiteral("Welcome to Quorvale\u2026"), std::nullopt, hasWorkspace,
              perform([](Workspace& w) { WelcomeFlow::of(w).presentWelcome(); })),
       button(QStringLiteral("Take the Tour"), std::nullopt, hasWorkspace,
              perform([](Workspace& w) { WelcomeFlow::of(w).startTour(true); })),
       MenuEntry::divider(),
       button(QStringLiteral("Keyboard Shortcuts"), ShortcutID::keyboardShortcuts, hasWorkspace,
              perform([](Workspace& w) { w.showKeyboardShortcuts(); })),
       MenuEntry::divider(),
       button(QStringLiteral("Open Sample Project"), std::nullopt, hasWorkspace,
              perform([](Workspace& w) { WelcomeFlow::of(w).openSampleProject(); }))}};
  return groups;
}

}  // namespace quorvale::app
