#pragma once

// app/settings: the preferences, the text size, the user folders and the test environment.
//
// The user's settings for the whole application, shared by every window. Each setting lives
// under a fixed key in a JSON file; an assignment writes its key (changed or not), coalesced
// with the other assignments of the same burst into one write.

#include <QObject>
#include <QTimer>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <unordered_set>

#include "app/settings/bin_view_mode.hpp"
#include "app/settings/monitor_quality.hpp"
#include "app/settings/text_size.hpp"
#include "core/base/json.hpp"
#include "core/media/bin_order.hpp"
#include "core/model/project.hpp"
#include "core/timeline/project_setup.hpp"

namespace quorvale::app {

namespace PreferenceKeys {
inline constexpr std::string_view addImportsToTimeline = "addImportsToTimeline";
inline constexpr std::string_view binViewMode = "binViewMode";
inline constexpr std::string_view binThumbnailSize = "binThumbnailSize";
inline constexpr std::string_view binOrder = "binOrder";
inline constexpr std::string_view binAscending = "binAscending";
inline constexpr std::string_view monitorQuality = "monitorQuality";
inline constexpr std::string_view loopPlayback = "loopPlayback";
inline constexpr std::string_view showFrameNumbers = "showFrameNumbers";
inline constexpr std::string_view snapping = "snapping";
inline constexpr std::string_view textSize = "appearance.textSize";
inline constexpr std::string_view showSafeAreaGuides = "monitor.safeAreaGuides";
inline constexpr std::string_view hasCompletedOnboarding = "onboarding.completed";
inline constexpr std::string_view hasSeenTour = "onboarding.tourSeen";
inline constexpr std::string_view hasAskedForNotifications = "export.notificationsAsked";
inline constexpr std::string_view newProjectSetup = "onboarding.newProjectSetup";
inline constexpr std::string_view collapsedInspectorSections = "inspector.collapsedSections";
inline constexpr std::string_view binWidth = "pane.binWidth";
inline constexpr std::string_view inspectorWidth = "pane.inspectorWidth";
inline constexpr std::string_view timelineHeight = "pane.timelineHeight";
}  // namespace PreferenceKeys

class Preferences;

// Announces, as it happens, each time another instance takes the shared preferences' place
// (the one made on first use included; null when they are taken away), so a follower of a
// shared setting moves to the new instance then, not at its next read.
class SharedPreferencesWatch : public QObject {
  Q_OBJECT

 public:
  static SharedPreferencesWatch& instance();

 signals:
  void replaced(Preferences* now);

 private:
  SharedPreferencesWatch() = default;
};

class Preferences : public QObject {
  Q_OBJECT

 public:
  static constexpr double minBinThumbnailSize = 72;
  static constexpr double maxBinThumbnailSize = 220;
  static constexpr std::chrono::milliseconds defaultWriteDelay{100};

  // Reads every key of `file` once. An empty path keeps the settings in memory only.
  explicit Preferences(std::filesystem::path file,
                       std::chrono::milliseconds writeDelay = defaultWriteDelay,
                       QObject* parent = nullptr);
  // Writes what is still pending.
  ~Preferences() override;

  // "$XDG_CONFIG_HOME/Quorvale/preferences.json".
  static std::filesystem::path standardFile();
  // The process-wide instance, made over the standard file on first use.
  static Preferences& shared();
  // Puts another instance in the shared one's place; done by the developer modes before the
  // first window exists. The old instance writes what it still holds first; then
  // SharedPreferencesWatch announces the new one.
  static void replaceShared(std::unique_ptr<Preferences> preferences);
  // The shared instance when it has been made, without making it.
  static Preferences* existingShared();

  const std::filesystem::path& file() const { return file_; }

  bool addImportsToTimeline() const { return addImportsToTimeline_; }
  BinViewMode binViewMode() const { return binViewMode_; }
  double binThumbnailSize() const { return binThumbnailSize_; }
  BinOrder binOrder() const { return binOrder_; }
  bool binAscending() const { return binAscending_; }
  MonitorQuality monitorQuality() const { return monitorQuality_; }
  bool loopPlayback() const { return loopPlayback_; }
  bool showFrameNumbers() const { return showFrameNumbers_; }
  bool snapping() const { return snapping_; }
  TextSize textSize() const { return textSize_; }
  bool showSafeAreaGuides() const { return showSafeAreaGuides_; }
  bool hasCompletedOnboarding() const { return hasCompletedOnboarding_; }
  bool hasSeenTour() const { return hasSeenTour_; }
  // The user pressed "Notify me when it's done" once; until then no notification is shown.
  bool hasAskedForNotifications() const { return hasAskedForNotifications_; }
  const std::optional<ProjectSetup>& newProjectSetup() const { return newProjectSetup_; }
  const std::unordered_set<std::string>& collapsedInspectorSections() const {
    return collapsedInspectorSections_;
  }
  double binWidth() const { return binWidth_; }
  double inspectorWidth() const { return inspectorWidth_; }
  double timelineHeight() const { return timelineHeight_; }

  void setAddImportsToTimeline(bool value);
  void setBinViewMode(BinViewMode value);
  // Stored as given; the clamp belongs to the reading.
  void setBinThumbnailSize(double value);
  void setBinOrder(BinOrder value);
  void setBinAscending(bool value);
  void setMonitorQuality(MonitorQuality value);
  void setLoopPlayback(bool value);
  void setShowFrameNumbers(bool value);
  void setSnapping(bool value);
  void setTextSize(TextSize value);
  void setShowSafeAreaGuides(bool value);
  void setHasCompletedOnboarding(bool value);
  void setHasSeenTour(bool value);
  void setHasAskedForNotifications(bool value);
  // None removes the key.
  void setNewProjectSetup(std::optional<ProjectSetup> value);
  void setCollapsedInspectorSections(std::unordered_set<std::string> value);
  // In place: always notifies.
  void setSectionCollapsed(const std::string& id, bool collapsed);
  void setBinWidth(double value);
  void setInspectorWidth(double value);
  void setTimelineHeight(double value);

  // The project a new untitled document starts from, built anew from the setup on each call.
  Project newProjectTemplate() const;

  // Writes the keys assigned since the last write now. Called by the timer, at exit and on
  // destruction.
  void flush();
  // How many times the file has been written; for tests of the coalescing.
  int writeCount() const { return writeCount_; }

 signals:
  void addImportsToTimelineChanged();
  void binViewModeChanged();
  void binThumbnailSizeChanged();
  void binOrderChanged();
  void binAscendingChanged();
  void monitorQualityChanged();
  void loopPlaybackChanged();
  void showFrameNumbersChanged();
  void snappingChanged();
  void textSizeChanged();
  void showSafeAreaGuidesChanged();
  void hasCompletedOnboardingChanged();
  void hasSeenTourChanged();
  void hasAskedForNotificationsChanged();
  void newProjectSetupChanged();
  void collapsedInspectorSectionsChanged();
  void binWidthChanged();
  void inspectorWidthChanged();
  void timelineHeightChanged();

 private:
  void read(const Json& json);
  void markWritten(std::string_view key);
  std::optional<Json> storedValue(std::string_view key) const;

  std::filesystem::path file_;
  QTimer writeTimer_;
  std::set<std::string, std::less<>> pendingKeys_;
  int writeCount_ = 0;

  bool addImportsToTimeline_ = true;
  BinViewMode binViewMode_ = BinViewMode::grid;
  double binThumbnailSize_ = 96;
  BinOrder binOrder_ = BinOrder::importOrder;
  bool binAscending_ = true;
  MonitorQuality monitorQuality_ = MonitorQuality::auto_;
  bool loopPlayback_ = false;
  bool showFrameNumbers_ = false;
  bool snapping_ = true;
  TextSize textSize_ = TextSize::medium;
  bool showSafeAreaGuides_ = false;
  bool hasCompletedOnboarding_ = false;
  bool hasSeenTour_ = false;
  bool hasAskedForNotifications_ = false;
  std::optional<ProjectSetup> newProjectSetup_;
  std::unordered_set<std::string> collapsedInspectorSections_;
  double binWidth_ = 300;
  double inspectorWidth_ = 320;
  double timelineHeight_ = 270;
};

}  // namespace quorvale::app
