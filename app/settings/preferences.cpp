/*
 * Loads the settings once at construction, keeps them in plain fields and writes assigned keys
 * back in batches. A setter stores the value and records its key as pending; the timer,
 * application exit or the destructor then runs flush, which turns each pending key into JSON with
 * storedValue and hands the batch to updatePreferencesFile. A setting survives a restart only if
 * its key is handled in read, in storedValue and by a setter. The shared instance sits in one
 * static slot, and whatever takes its place is announced through SharedPreferencesWatch.
 */
#include "app/settings/preferences.hpp"

#include <QCoreApplication>
#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

#include "app/settings/preferences_file.hpp"
#include "app/work/observation.hpp"
#include "core/platform/files/user_folders.hpp"

namespace quorvale::app {

namespace {

namespace Keys = PreferenceKeys;

// Built on the first call, so the slot is ready however early it is asked for, and starts out
// null.
std::unique_ptr<Preferences>& sharedSlot() {
  static std::unique_ptr<Preferences> slot;
  return slot;
}

// A missing key or a value of another type leaves the field alone, so its default stands. A stored
// 1 is a number, not a boolean, and does not turn loopPlayback on.
void readBool(const Json& json, std::string_view key, bool& field) {
  const auto it = json.find(key);
  if (it != json.end() && it->is_boolean()) field = it->get<bool>();
}

// Whole numbers count as well as fractions, so a stored 500 reads as 500.0. Text such as "big"
// leaves the field as it was.
void readDouble(const Json& json, std::string_view key, double& field) {
  const auto it = json.find(key);
  if (it != json.end() && it->is_number()) {
    const double value = it->get<double>();
    if (std::isfinite(value)) field = value;
  }
}

// A name that caseNamed doesn't know, such as "table" for the bin's view mode, keeps the field's
// current value.
template <class E>
void readEnum(const Json& json, std::string_view key, E& field) {
  const auto it = json.find(key);
  if (it != json.end() && it->is_string()) {
    if (const auto value = caseNamed<E>(it->get_ref<const std::string&>())) field = *value;
  }
}

// JSON has no notation for NaN or infinity. They become null here, which storedValue reports as no
// value, so the key is removed.
Json finiteOrNull(double value) {
  return std::isfinite(value) ? Json(value) : Json();
}

}  // namespace

SharedPreferencesWatch& SharedPreferencesWatch::instance() {
  // Lives as long as the process, as its followers do.
  static auto* watch = new SharedPreferencesWatch;
  return *watch;
}

// Loading assigns the fields directly, not through the setters, so it emits no signal and marks no
// key: opening a file does not by itself cause a write.
Preferences::Preferences(std::filesystem::path file, std::chrono::milliseconds writeDelay,
                         QObject* parent)
    : QObject(parent), file_(std::move(file)) {
  writeTimer_.setSingleShot(true);
  writeTimer_.setInterval(writeDelay);
  connect(&writeTimer_, &QTimer::timeout, this, &Preferences::flush);
  if (!file_.empty()) read(readPreferencesFile(file_));
}

// The timer goes away with the object and could not fire any more, so assignments still waiting
// for it are written here, while the fields exist.
Preferences::~Preferences() {
  flush();
}

std::filesystem::path Preferences::standardFile() {
  const auto folder = applicationFolder(UserFolder::config);
  // Without a config folder the path stays empty, and an instance made over it keeps its settings
  // in memory.
  return folder.empty() ? folder : folder / "preferences.json";
}

Preferences& Preferences::shared() {
  auto& slot = sharedSlot();
  // Goes through replaceShared rather than filling the slot here, so the first instance also gets
  // its flush at exit and its announcement.
  if (!slot) replaceShared(std::make_unique<Preferences>(standardFile()));
  return *slot;
}

Preferences* Preferences::existingShared() {
  return sharedSlot().get();
}

void Preferences::replaceShared(std::unique_ptr<Preferences> preferences) {
  auto& slot = sharedSlot();
  // The assignment destroys the previous instance, whose destructor flushes, so its pending keys
  // are written before the new one is announced.
  slot = std::move(preferences);
  // With no application object there is no exit signal to connect to, and the destructor's flush
  // remains. The instance is the receiver, so the connection ends when it is replaced.
  if (slot && QCoreApplication::instance() != nullptr)
    connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, slot.get(),
            &Preferences::flush);
  // Comes last so that a follower calling shared() or existingShared() from its slot already gets
  // the new instance.
  emit SharedPreferencesWatch::instance().replaced(slot.get());
}

void Preferences::read(const Json& json) {
  readBool(json, Keys::addImportsToTimeline, addImportsToTimeline_);
  readEnum(json, Keys::binViewMode, binViewMode_);
  readDouble(json, Keys::binThumbnailSize, binThumbnailSize_);
  // A stored 500 becomes 220 and a stored 10 becomes 72. The file keeps its number until the
  // setting is assigned.
  binThumbnailSize_ = std::clamp(binThumbnailSize_, minBinThumbnailSize, maxBinThumbnailSize);
  readEnum(json, Keys::binOrder, binOrder_);
  readBool(json, Keys::binAscending, binAscending_);
  readEnum(json, Keys::monitorQuality, monitorQuality_);
  readBool(json, Keys::loopPlayback, loopPlayback_);
  readBool(json, Keys::showFrameNumbers, showFrameNumbers_);
  readBool(json, Keys::snapping, snapping_);
  readEnum(json, Keys::textSize, textSize_);
  readBool(json, Keys::showSafeAreaGuides, showSafeAreaGuides_);
  readBool(json, Keys::hasCompletedOnboarding, hasCompletedOnboarding_);
  readBool(json, Keys::hasSeenTour, hasSeenTour_);
  readBool(json, Keys::hasAskedForNotifications, hasAskedForNotifications_);
  if (const auto it = json.find(Keys::newProjectSetup); it != json.end()) {
    // A setup that fromJson can't build, for example one with a template but no shape, leaves the
    // field unset.
    if (auto setup = fromJson<ProjectSetup>(*it)) newProjectSetup_ = *setup;
  }
  if (const auto it = json.find(Keys::collapsedInspectorSections);
      it != json.end() && it->is_array()) {
    // The list is taken whole or not at all: for ["a", 2] the "a" goes into this local set, the 2
    // clears allText, and the field keeps its default.
    std::unordered_set<std::string> ids;
    bool allText = true;
    for (const Json& id : it->get_ref<const Json::array_t&>()) {
      allText = allText && id.is_string();
      // The check also guards the conversion, since get<std::string>() throws on a value that
      // isn't text.
      if (allText) ids.insert(id.get<std::string>());
    }
    if (allText) collapsedInspectorSections_ = std::move(ids);
  }
  // Pane sizes are not clamped here, unlike the thumbnail size: 2000 or -5 is read as it stands.
  readDouble(json, Keys::binWidth, binWidth_);
  readDouble(json, Keys::inspectorWidth, inspectorWidth_);
  readDouble(json, Keys::timelineHeight, timelineHeight_);
}

// Gives the JSON to store for a key, or nothing when the key should leave the file. A key that
// matches no branch also ends as null, so flush would erase it: a new setting needs its branch
// here.
std::optional<Json> Preferences::storedValue(std::string_view key) const {
  Json value;
  if (key == Keys::addImportsToTimeline)
    value = addImportsToTimeline_;
  else if (key == Keys::binViewMode)
    value = std::string(rawValue(binViewMode_));
  else if (key == Keys::binThumbnailSize)
    value = finiteOrNull(binThumbnailSize_);
  else if (key == Keys::binOrder)
    value = std::string(rawValue(binOrder_));
  else if (key == Keys::binAscending)
    value = binAscending_;
  else if (key == Keys::monitorQuality)
    value = std::string(rawValue(monitorQuality_));
  else if (key == Keys::loopPlayback)
    value = loopPlayback_;
  else if (key == Keys::showFrameNumbers)
    value = showFrameNumbers_;
  else if (key == Keys::snapping)
    value = snapping_;
  else if (key == Keys::textSize)
    value = std::string(rawValue(textSize_));
  else if (key == Keys::showSafeAreaGuides)
    value = showSafeAreaGuides_;
  else if (key == Keys::hasCompletedOnboarding)
    value = hasCompletedOnboarding_;
  else if (key == Keys::hasSeenTour)
    value = hasSeenTour_;
  else if (key == Keys::hasAskedForNotifications)
    value = hasAskedForNotifications_;
  else if (key == Keys::newProjectSetup) {
    // With no setup the value stays null, which removes the key.
    if (newProjectSetup_) value = toJson(*newProjectSetup_);
  } else if (key == Keys::collapsedInspectorSections) {
    std::vector<std::string> ids(collapsedInspectorSections_.begin(),
                                 collapsedInspectorSections_.end());
    // The set has no defined order; sorting gives the same sections the same text in the file each
    // time.
    std::sort(ids.begin(), ids.end());
    value = ids;
  } else if (key == Keys::binWidth)
    value = finiteOrNull(binWidth_);
  else if (key == Keys::inspectorWidth)
    value = finiteOrNull(inspectorWidth_);
  else if (key == Keys::timelineHeight)
    value = finiteOrNull(timelineHeight_);
  // A value that can't be stored (no setup, a number that is not finite) removes the key, so
  // the next launch reads the default.
  if (value.is_null()) return std::nullopt;
  return value;
}

// A running timer is not restarted, so the wait counts from the first assignment of a burst. With
// a 100 ms delay, assignments at 0 and 90 ms are written together at about 100 ms, and a steady
// stream can't postpone the write for ever.
void Preferences::markWritten(std::string_view key) {
  pendingKeys_.emplace(key);
  if (!writeTimer_.isActive()) writeTimer_.start();
}

void Preferences::flush() {
  // A direct call makes the scheduled one needless, so the timer stops even when nothing is
  // pending. The next assignment starts it again.
  writeTimer_.stop();
  if (pendingKeys_.empty()) return;
  std::map<std::string, std::optional<Json>> changes;
  // Values are read now, not when they were assigned, so a key assigned many times is written once
  // with its latest value.
  for (const auto& key : pendingKeys_) changes.emplace(key, storedValue(key));
  if (file_.empty()) {
    // In memory there is nothing to write: the keys are dropped and writeCount_ stays the same.
    pendingKeys_.clear();
    return;
  }
  // A failed write is not reported: the settings in memory are the ones the application goes
  // on with, and the keys stay pending for the write after the next assignment.
  if (updatePreferencesFile(file_, changes)) {
    // Cleared only after success; otherwise the next flush would have nothing left to retry.
    pendingKeys_.clear();
    ++writeCount_;
  }
}

// The signal goes out only when the value differs, but the key is marked either way. Assigning a
// default therefore still puts it in the file.
#define QUORVALE_PREFERENCE_SETTER(Setter, Type, field, key, signal)   \
  void Preferences::Setter(Type value) {                               \
    setIfChanged(field, std::move(value), this, &Preferences::signal); \
    markWritten(key);                                                  \
  }

QUORVALE_PREFERENCE_SETTER(setAddImportsToTimeline, bool, addImportsToTimeline_,
                           Keys::addImportsToTimeline, addImportsToTimelineChanged)
QUORVALE_PREFERENCE_SETTER(setBinViewMode, BinViewMode, binViewMode_, Keys::binViewMode,
                           binViewModeChanged)
QUORVALE_PREFERENCE_SETTER(setBinThumbnailSize, double, binThumbnailSize_, Keys::binThumbnailSize,
                           binThumbnailSizeChanged)
QUORVALE_PREFERENCE_SETTER(setBinOrder, BinOrder, binOrder_, Keys::binOrder, binOrderChanged)
QUORVALE_PREFERENCE_SETTER(setBinAscending, bool, binAscending_, Keys::binAscending,
                           binAscendingChanged)
QUORVALE_PREFERENCE_SETTER(setMonitorQuality, MonitorQuality, monitorQuality_, Keys::monitorQuality,
                           monitorQualityChanged)
QUORVALE_PREFERENCE_SETTER(setLoopPlayback, bool, loopPlayback_, Keys::loopPlayback,
                           loopPlaybackChanged)
QUORVALE_PREFERENCE_SETTER(setShowFrameNumbers, bool, showFrameNumbers_, Keys::showFrameNumbers,
                           showFrameNumbersChanged)
QUORVALE_PREFERENCE_SETTER(setSnapping, bool, snapping_, Keys::snapping, snappingChanged)
QUORVALE_PREFERENCE_SETTER(setTextSize, TextSize, textSize_, Keys::textSize, textSizeChanged)
QUORVALE_PREFERENCE_SETTER(setShowSafeAreaGuides, bool, showSafeAreaGuides_,
                           Keys::showSafeAreaGuides, showSafeAreaGuidesChanged)
QUORVALE_PREFERENCE_SETTER(setHasCompletedOnboarding, bool, hasCompletedOnboarding_,
                           Keys::hasCompletedOnboarding, hasCompletedOnboardingChanged)
QUORVALE_PREFERENCE_SETTER(setHasSeenTour, bool, hasSeenTour_, Keys::hasSeenTour,
                           hasSeenTourChanged)
QUORVALE_PREFERENCE_SETTER(setHasAskedForNotifications, bool, hasAskedForNotifications_,
                           Keys::hasAskedForNotifications, hasAskedForNotificationsChanged)
QUORVALE_PREFERENCE_SETTER(setNewProjectSetup, std::optional<ProjectSetup>, newProjectSetup_,
                           Keys::newProjectSetup, newProjectSetupChanged)
QUORVALE_PREFERENCE_SETTER(setCollapsedInspectorSections, std::unordered_set<std::string>,
                           collapsedInspectorSections_, Keys::collapsedInspectorSections,
                           collapsedInspectorSectionsChanged)
QUORVALE_PREFERENCE_SETTER(setBinWidth, double, binWidth_, Keys::binWidth, binWidthChanged)
QUORVALE_PREFERENCE_SETTER(setInspectorWidth, double, inspectorWidth_, Keys::inspectorWidth,
                           inspectorWidthChanged)
QUORVALE_PREFERENCE_SETTER(setTimelineHeight, double, timelineHeight_, Keys::timelineHeight,
                           timelineHeightChanged)

#undef QUORVALE_PREFERENCE_SETTER

void Preferences::setSectionCollapsed(const std::string& id, bool collapsed) {
  // Nothing compares the set before and after, so removing an id that isn't there still emits the
  // signal and marks the key.
  changeInPlace(
      collapsedInspectorSections_,
      [&](auto& sections) {
        if (collapsed)
          sections.insert(id);
        else
          sections.erase(id);
      },
      [this] { emit collapsedInspectorSectionsChanged(); });
  markWritten(Keys::collapsedInspectorSections);
}

// The setup decides the sequence settings alone; everything else, the export settings included,
// keeps what a plain Project starts with.
Project Preferences::newProjectTemplate() const {
  Project project;
  if (newProjectSetup_) project.sequence = newProjectSetup_->sequenceSettings();
  return project;
}

}  // namespace quorvale::app
