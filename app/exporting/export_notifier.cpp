/*
 * Records the end of an export and passes it on to the desktop. A notice runs through notify,
 * which stops early while the application is active, then stores it, and goes further only when
 * the system is in use. The permission is settled separately: refreshPermission and
 * requestPermission lead to askServer, whose callback later sets allowed or denied. desktop_ is
 * created only when usesSystem_ is true, so each method that touches it checks that flag first.
 */
#include "app/exporting/export_notifier.hpp"

#include <QApplication>
#include <QGuiApplication>
#include <utility>

#include "app/platform/desktop_notices.hpp"
#include "app/settings/preferences.hpp"
#include "app/settings/test_environment.hpp"
#include "core/base/byte_count_text.hpp"
#include "core/base/frame_rate.hpp"

namespace quorvale::app {

// The directory is left out of the text. The length borrows the frame rate formatter, so 2 reads
// "2" and 23.9761 reads "23.976", and the template adds the "s".
ExportNotice finishedExportNotice(const ExportResult& result) {
  const QString file = QString::fromStdString(result.url.filename().string());
  return {QStringLiteral("Export finished"),
          QStringLiteral("“%1” is ready · %2s · %3 × %4 · %5")
              .arg(file, QString::fromStdString(FrameRate::fpsText(result.durationSeconds)))
              .arg(result.size.width)
              .arg(result.size.height)
              .arg(QString::fromStdString(byteCountText(result.fileSize)))};
}

ExportNotice failedExportNotice(const QString& documentName, const QString& message) {
  return {QStringLiteral("Export of “%1” failed").arg(documentName), message};
}

// The preferences pointer is not owned and is read again later, so it must outlive the notifier.
ExportNotifier::ExportNotifier(bool usesSystem, std::unique_ptr<DesktopNotices> desktop,
                               Preferences* preferences, QObject* parent)
    : QObject(parent),
      isAppActive([] { return QGuiApplication::applicationState() == Qt::ApplicationActive; }),
      requestAttention([](QWidget* window) {
        // The alert goes to the top-level window that holds the given widget. With neither a given
        // nor an active window, nothing is alerted.
        QWidget* target = window != nullptr ? window : QApplication::activeWindow();
        if (target != nullptr) QApplication::alert(target->window());
      }),
      usesSystem_(usesSystem),
      preferences_([preferences] { return preferences; }),
      permission_(usesSystem ? Permission::notDetermined : Permission::unavailable) {
  if (!usesSystem_) return;
  desktop_ = desktop ? std::move(desktop) : std::make_unique<DesktopNotices>();
  // The cast gives null when there is no application object or it has no GUI, and the count is
  // then cleared only by direct calls.
  if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
    connect(application, &QGuiApplication::applicationStateChanged, this,
            [this](Qt::ApplicationState state) {
              if (state == Qt::ApplicationActive) applicationBecameActive();
            });
  }
  // Queued, so it runs from the event loop after construction. shared() puts its preferences in
  // place after the constructor returns, and an immediate call would miss them.
  QMetaObject::invokeMethod(this, &ExportNotifier::refreshPermission, Qt::QueuedConnection);
}

ExportNotifier::~ExportNotifier() = default;

std::function<bool()> ExportNotifier::sharedUsesSystem = [] {
  return TestEnvironment::current() == nullptr;
};

ExportNotifier& ExportNotifier::shared() {
  // The object is never deleted, so its destructor doesn't run during static teardown.
  static ExportNotifier* notifier = [] {
    auto* made = new ExportNotifier(sharedUsesSystem());
    // The shared preferences of the moment: a developer mode may put others in their place.
    made->preferences_ = [] { return &Preferences::shared(); };
    return made;
  }();
  return *notifier;
}

void ExportNotifier::setPermission(Permission permission) {
  if (permission == permission_) return;
  permission_ = permission;
  emit permissionChanged();
}

// Replaces the whole list and stays silent when it is equal; notify appends directly, since an
// added notice is a change in any case.
void ExportNotifier::setDelivered(std::vector<ExportNotice> delivered) {
  if (delivered == delivered_) return;
  delivered_ = std::move(delivered);
  emit deliveredChanged();
}

void ExportNotifier::setBadgeCount(int count) {
  if (count == badgeCount_) return;
  badgeCount_ = count;
  emit badgeCountChanged();
}

void ExportNotifier::notify(const QString& title, const QString& body, QWidget* window) {
  if (isAppActive && isAppActive()) return;
  delivered_.push_back({title, body});
  emit deliveredChanged();
  if (!usesSystem_) return;
  // The count goes up before it is shown, so the first notice sends 1.
  setBadgeCount(badgeCount_ + 1);
  desktop_->showCount(badgeCount_);
  if (requestAttention) requestAttention(window);
  if (permission_ == Permission::allowed) desktop_->notify(title, body);
}

void ExportNotifier::askServer() {
  if (!usesSystem_) return;
  // The answer may arrive after the notifier is gone; the guarded pointer is then null and the
  // answer is dropped.
  QPointer<ExportNotifier> self(this);
  desktop_->checkServer([self](bool available) {
    if (self) self->setPermission(available ? Permission::allowed : Permission::denied);
  });
}

bool ExportNotifier::hasBeenAsked() const {
  const Preferences* preferences = preferences_();
  return preferences != nullptr ? preferences->hasAskedForNotifications() : asked_;
}

void ExportNotifier::refreshPermission() {
  if (hasBeenAsked()) askServer();
}

// Each press asks the bus anew, so an earlier denied can turn into allowed once a server is there.
void ExportNotifier::requestPermission() {
  if (!usesSystem_) return;
  asked_ = true;
  if (Preferences* preferences = preferences_()) preferences->setHasAskedForNotifications(true);
  askServer();
}

void ExportNotifier::applicationBecameActive() {
  // With nothing counted, returning to the application sends the launcher no update.
  if (!usesSystem_ || badgeCount_ < 1) return;
  setBadgeCount(0);
  desktop_->showCount(0);
}

}  // namespace quorvale::app
