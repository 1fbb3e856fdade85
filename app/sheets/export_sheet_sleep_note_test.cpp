// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusObjectPath>
#include <QLabel>
#include <QVariantMap>
#include <thread>

#include "app/platform/private_session_bus.hpp"
#include "app/platform/shared_sleep_inhibitor.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"
#include "core/export/export_test_support.hpp"

namespace quorvale::app {
namespace export_sheet_sleep_note_test {

using namespace std::chrono_literals;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// The desktop's inhibit portal, granting every request.
class GrantingPortal : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.portal.Inhibit")

 public:
  // Numbers the requests, which gives each a path of its own, and lets the test check that one
  // export asked exactly once.
  int calls = 0;

 public slots:
  // The portal answers with the object path of a request, so a valid path is what tells the caller
  // it was heard. The arguments aren't examined.
  QDBusObjectPath Inhibit(const QString&, uint, const QVariantMap&) {
    ++calls;
    return QDBusObjectPath(
        QStringLiteral("/org/freedesktop/portal/desktop/request/granted/%1").arg(calls));
  }
};

// Goes by the words and not by the label's name, because the footer note also carries other
// messages, such as the one about a cancelled export. isVisibleTo asks whether a label would show
// with the sheet, so hidden pages and notes don't count.
bool showsSleepNote(const ExportSheet& sheet) {
  for (const QLabel* label : sheet.findChildren<QLabel*>())
    if (label->isVisibleTo(&sheet) && label->text().contains(QStringLiteral("won't sleep")))
      return true;
  return false;
}

TEST(ExportSheetSleepNote, ShowsWhileTheSleepLockIsHeldAndGoesWithTheExport) {
  PrivateSessionBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  // The process's one inhibitor asks the session bus, read from the environment on first use.
  const QByteArray userBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
  // Has to come before the first use of the session bus in this process, since Qt connects once
  // and keeps that connection; a later change of the variable would have no effect.
  qputenv("DBUS_SESSION_BUS_ADDRESS", bus.address().toUtf8());
  struct Restore {
    QByteArray value;
    ~Restore() { qputenv("DBUS_SESSION_BUS_ADDRESS", value); }
  } restore{userBus};
  QDBusConnection serving = QDBusConnection::connectToBus(bus.address(), "sleep-note-portal");
  GrantingPortal portal;
  ASSERT_TRUE(serving.registerObject(QStringLiteral("/org/freedesktop/portal/desktop"), &portal,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serving.registerService(QStringLiteral("org.freedesktop.portal.Desktop")));
  // Confirms that the process's session bus is one where the portal can be found. If something
  // connected earlier, the changed address came too late and the test is skipped instead of
  // failing for a reason that isn't the sheet's.
  QDBusConnectionInterface* session = QDBusConnection::sessionBus().interface();
  if (session == nullptr ||
      !session->isServiceRegistered(QStringLiteral("org.freedesktop.portal.Desktop")))
    GTEST_SKIP() << "this process's session bus was opened elsewhere before";

  // With 2,000 frames at 5 ms or more each, drawing them one after another takes at least 10 s.
  // That leaves time to see the lock held before the export could end by itself.
  WorkspaceFixture f(testing::timeline(1, 2000));
  VideoExporter::Setup setup;
  setup.frames = fixtures::syntheticFrames(
      std::make_shared<fixtures::SourceLog>(),
      [](const FrameRecipe& recipe, PixelSize size, std::stop_token) {
        std::this_thread::sleep_for(5ms);
        return fixtures::solidPicture(size, fixtures::colourOfFrame(recipe.frame));
      });
  // The setup replaces the session's exporter, so the real inhibitor has to be put in; the
  // pictures are made up but the request to the portal is real.
  setup.activity = sharedSleepInhibitor();
  ExportSession& exports = f.workspace->exportSession();
  exports.setExporter(std::make_shared<const VideoExporter>(std::move(setup)));
  fixtures::ScratchFolder folder;
  ExportSheet sheet(*f.workspace);
  sheet.open();
  EXPECT_FALSE(showsSleepNote(sheet));

  ExportSettings settings;
  settings.container = ExportContainer::mp4;
  settings.codec = VideoCodec::h264;
  f.workspace->exportMovie(settings, folder / "held.mp4");
  // The portal's answer arrives through the event loop, so being busy isn't enough: the note may
  // show only once the lock has been granted.
  ASSERT_TRUE(processEventsUntil([&] { return exports.keepsComputerAwake(); }, 20s));
  EXPECT_EQ(portal.calls, 1);
  EXPECT_TRUE(showsSleepNote(sheet));

  // Cancelling takes effect later, when the session stops being busy, and the note is looked for
  // only after that.
  exports.cancel();
  ASSERT_TRUE(processEventsUntil([&] { return !exports.isBusy(); }, 20s));
  EXPECT_FALSE(showsSleepNote(sheet));
  sheet.close();
  QDBusConnection::disconnectFromBus("sleep-note-portal");
}

}  // namespace export_sheet_sleep_note_test
}  // namespace quorvale::app

#include "export_sheet_sleep_note_test.moc"
