#pragma once

// Tells the user that an export ended while they worked in another application: the notice is
// recorded, the launcher entry shows how many came in since the application was last active,
// the export's window asks for attention, and, when a notification server is there, the
// desktop shows a notification. While the application is active nothing happens. Without the
// system (a developer mode runs) notices are only recorded, for the self-check to read.
//
// Notifications are the user's choice: until they press "Notify me when it's done" once (kept
// in the preferences), the permission stays "not determined" and no notification is shown; the
// count and the request for attention come either way.
//
// One per process, on the GUI thread.

#include <QObject>
#include <QPointer>
#include <QString>
#include <QWidget>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

#include "core/export/export_progress.hpp"

namespace quorvale::app {

class DesktopNotices;
class Preferences;

struct ExportNotice {
  QString title;
  QString body;

  bool operator==(const ExportNotice&) const = default;
};

// "Export finished" with the file's name, length, frame size and file size.
ExportNotice finishedExportNotice(const ExportResult& result);
// "Export of “{name}” failed" with the failure's message.
ExportNotice failedExportNotice(const QString& documentName, const QString& message);

class ExportNotifier : public QObject {
  Q_OBJECT

 public:
  enum class Permission { unavailable, notDetermined, allowed, denied };

  // `desktop` is where notifications and the count go; made over the session bus when none is
  // given. Without the system it is never made or used. `preferences` keeps whether the user
  // asked for notifications; without them the answer lasts as long as the notifier.
  explicit ExportNotifier(bool usesSystem, std::unique_ptr<DesktopNotices> desktop = nullptr,
                          Preferences* preferences = nullptr, QObject* parent = nullptr);
  ~ExportNotifier() override;

  // The process's notifier, made on first use; it uses the system unless `sharedUsesSystem`
  // says otherwise at that moment (by default: while a developer mode's run environment is
  // installed, so a self-check run leaves nothing on the desktop or the bus).
  static ExportNotifier& shared();
  static std::function<bool()> sharedUsesSystem;

  bool usesSystem() const { return usesSystem_; }
  Permission permission() const { return permission_; }
  void setPermission(Permission permission);
  const std::vector<ExportNotice>& delivered() const { return delivered_; }
  void setDelivered(std::vector<ExportNotice> delivered);
  int badgeCount() const { return badgeCount_; }

  // Consulted by each notice; replaceable, so a run can simulate being in the background.
  std::function<bool()> isAppActive;
  // Asks for the user's attention on the window whose export ended (or the application's
  // active window when none is known); replaceable so tests can count it.
  std::function<void(QWidget* window)> requestAttention;

  // Posts an end-of-export notice; `window` is the export's window, if it is still there.
  void notify(const QString& title, const QString& body, QWidget* window = nullptr);
  void notify(const ExportNotice& notice, QWidget* window = nullptr) {
    notify(notice.title, notice.body, window);
  }

  // Reads whether notifications can be shown once the user has asked for them. Desktop
  // notifications need no permission of the system: they can be shown exactly when a
  // notification server is there, so both ask the bus for one.
  void refreshPermission();
  // The user asks for notifications: remembered, then the bus is asked.
  void requestPermission();
  bool hasBeenAsked() const;

  // The application became active again: the count goes away; what was delivered stays.
  void applicationBecameActive();

 signals:
  void permissionChanged();
  void deliveredChanged();
  void badgeCountChanged();

 private:
  void setBadgeCount(int count);
  void askServer();

  bool usesSystem_;
  std::function<Preferences*()> preferences_;
  bool asked_ = false;  // without preferences
  Permission permission_;
  std::vector<ExportNotice> delivered_;
  int badgeCount_ = 0;
  std::unique_ptr<DesktopNotices> desktop_;
};

}  // namespace quorvale::app
