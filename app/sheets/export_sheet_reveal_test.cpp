// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <QDBusConnection>
#include <QDesktopServices>
#include <QLabel>
#include <QSignalSpy>

#include "app/kit/kit_buttons.hpp"
#include "app/kit/kit_test_support.hpp"
#include "app/kit/theme.hpp"
#include "app/platform/private_session_bus.hpp"
#include "app/platform/show_in_folder.hpp"
#include "app/sheets/export_sheet.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace export_sheet_reveal_test {

namespace fs = std::filesystem;
using fixtures::ScratchFolder;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// Plays the desktop's file manager on a private bus. The class info gives the exported slots the
// standard interface name; without it Qt would publish them under a name made from the class, and
// the call would find no such method.
class FakeFileManager : public QObject {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  // One entry per call, so a test can tell a single call from several, and a single address from a
  // list of them.
  std::vector<QStringList> calls;

 public slots:
  // D-Bus finds the slot by its name and argument types, so both must stay as the interface has
  // them. The second argument, a startup identifier, isn't looked at.
  void ShowItems(const QStringList& uris, const QString&) { calls.push_back(uris); }
};

// Stands in for the desktop's handler of file addresses, so Open reaches no real program.
class OpenedUrls : public QObject {
  Q_OBJECT

 public:
  // The handler holds for the whole process and finds its slot by the name "open". It has to be
  // taken away again in the destructor, or later file addresses would still be routed here.
  OpenedUrls() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~OpenedUrls() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  std::vector<QUrl> urls;

 public slots:
  void open(const QUrl& url) { urls.push_back(url); }
};

// A real photo held for four frames at 64 × 36: enough for a genuine export that finishes quickly.
Project onePhoto(const ScratchFolder& folder) {
  Project project = testing::timeline(1, 4);
  const fs::path photo = folder / "photo.jpg";
  fixtures::writeTestImage(photo, 32, 18, ".jpg");
  project.assets.modify(0, [&](MediaAsset& asset) { asset.path = photo.string(); });
  project.sequence.setSize({64, 36});
  return project;
}

// Exports to a name that a shell would split or read as an option, and returns it.
fs::path exportAwkwardName(WorkspaceFixture& f, const ScratchFolder& folder) {
  const fs::path out = folder / "-Sunrise “final” été's cut.mp4";
  f.workspace->exportMovie(ExportSettings{}, out);
  // An expectation rather than an assertion, since gtest's ASSERT macros return nothing and can't
  // stand in a function that returns a value.
  EXPECT_TRUE(processEventsUntil([&] { return !f.workspace->exportSession().isBusy(); }));
  return out;
}

// The finished page's Show in Folder and Open carry their symbols before their titles: each is
// wider than the plain button of its title by the symbol, and shows ink left of its title.
TEST(ExportSheetReveal, ShowInFolderAndOpenCarryTheirSymbols) {
  // The theme has to be in place before the buttons are made and drawn, as the pixels are compared
  // with one of its colours below.
  testing::installTheme();
  WorkspaceFixture f(testing::timeline(2));
  ExportSheet sheet(*f.workspace);
  for (const char* title : {"Show in Folder", "Open"}) {
    SCOPED_TRACE(title);
    // The button can be found although no export has run: the sheet's pages are built with it,
    // whichever one is showing.
    auto* button = sheet.findChild<BarButton*>(QString::fromUtf8(title));
    ASSERT_NE(button, nullptr);
    const BarButton plain(QString::fromUtf8(title));
    // The plain button has the same title and no symbol, so the difference in width is the room
    // given to the symbol. The margin of 10 keeps a pixel or two of rounding from passing for one.
    EXPECT_GT(button->sizeHint().width(), plain.sizeHint().width() + 10);
    button->resize(button->sizeHint());
    const QImage face = testing::grab(*button);
    int ink = 0;
    // Counts pixels close to the text colour in the left third of the button, at its natural
    // width. More than four are asked for, so a stray edge pixel isn't taken for a drawn symbol.
    for (int y = 0; y < face.height(); ++y)
      for (int x = 0; x < face.width() / 3; ++x)
        if (testing::near(face.pixel(x, y), Theme::textPrimary, 30)) ++ink;
    EXPECT_GT(ink, 4);
  }
}

TEST(ExportSheetReveal, ShowInFolderHandsTheFileManagerTheOneFileUriAndOpenOneUrl) {
  PrivateSessionBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "no dbus-daemon";
  // Two named connections to the one private bus: this is the client that asks for the file to be
  // shown, and the second serves as the file manager, so the call really crosses the bus.
  QDBusConnection connection = QDBusConnection::connectToBus(bus.address(), "sheet-reveal");
  ASSERT_TRUE(connection.isConnected());
  FakeFileManager manager;
  QDBusConnection serving = QDBusConnection::connectToBus(bus.address(), "sheet-file-manager");
  ASSERT_TRUE(serving.registerObject("/org/freedesktop/FileManager1", &manager,
                                     QDBusConnection::ExportAllSlots));
  ASSERT_TRUE(serving.registerService("org.freedesktop.FileManager1"));
  // Counts the fallback that opens a folder instead. It has to stay at zero, as a file manager
  // that answers on the bus makes it needless.
  int foldersOpened = 0;
  ShowInFolder service(ShowInFolderOptions{.sessionBus = [&] { return connection; },
                                           .openFolder =
                                               [&](const QUrl&) {
                                                 ++foldersOpened;
                                                 return true;
                                               }});
  // The answer comes over the bus after click() has returned, so the test waits for this signal
  // before it looks at the recorded calls.
  QSignalSpy shown(&service, &ShowInFolder::shown);
  WorkspaceOptions options;
  // The workspace is given a plain pointer. The service is declared before the fixture and so is
  // destroyed after it, which keeps the pointer valid for as long as the workspace lives.
  options.showInFolder = &service;
  ScratchFolder folder;
  WorkspaceFixture f(onePhoto(folder), options);
  ExportSheet sheet(*f.workspace);
  sheet.open();
  const fs::path out = exportAwkwardName(f, folder);
  ASSERT_TRUE(fs::exists(out));
  // The label itself may be shortened to fit, so the whole name is read from its tooltip.
  EXPECT_EQ(sheet.findChild<QLabel*>("exportFileName")->toolTip().toStdString(),
            out.filename().string());

  sheet.findChild<BarButton*>("Show in Folder")->click();
  ASSERT_TRUE(processEventsUntil([&] { return shown.count() == 1; }));
  // The address must be fully encoded, as the file manager receives it as plain text: a space in
  // the name becomes %20, for instance. The local path is what Open is compared with later,
  // decoded again.
  const QString uri =
      QUrl::fromLocalFile(QString::fromStdString(out.string())).toString(QUrl::FullyEncoded);
  ASSERT_EQ(manager.calls.size(), 1u);
  EXPECT_EQ(manager.calls[0], QStringList{uri});
  EXPECT_EQ(foldersOpened, 0);

  OpenedUrls opened;
  // No wait is needed here, unlike for the folder: the handler is an object in this process and is
  // called before click() returns.
  sheet.findChild<BarButton*>("Open")->click();
  ASSERT_EQ(opened.urls.size(), 1u);
  EXPECT_EQ(opened.urls[0].toLocalFile().toStdString(), out.string());

  // Qt keeps named connections for the life of the process, so they are dropped by name before the
  // bus they belong to goes.
  QDBusConnection::disconnectFromBus("sheet-file-manager");
  QDBusConnection::disconnectFromBus("sheet-reveal");
}

TEST(ExportSheetReveal, WithoutABusTheFolderOpensAndNothingFails) {
  std::vector<QUrl> folders;
  // The connection handed out isn't connected, so the service has no file manager to ask and must
  // turn to openFolder.
  ShowInFolder service(ShowInFolderOptions{.sessionBus = [] { return QDBusConnection(QString()); },
                                           .openFolder =
                                               [&](const QUrl& url) {
                                                 folders.push_back(url);
                                                 return true;
                                               }});
  WorkspaceOptions options;
  options.showInFolder = &service;
  ScratchFolder folder;
  WorkspaceFixture f(onePhoto(folder), options);
  ExportSheet sheet(*f.workspace);
  sheet.open();
  const fs::path out = exportAwkwardName(f, folder);
  sheet.findChild<BarButton*>("Show in Folder")->click();
  ASSERT_TRUE(processEventsUntil([&] { return folders.size() == 1; }));
  // The fallback gets the folder that holds the movie and not the movie itself, as a file address
  // would open the movie in a player.
  EXPECT_EQ(folders[0].toLocalFile().toStdString(), folder.path().string());
  EXPECT_EQ(sheet.findChild<QLabel*>("exportTitle")->text(), "Export complete");
  // No sleep is being held off once the export is over.
  EXPECT_FALSE(sheet.findChild<QLabel*>("exportFooterNote")->isVisibleTo(&sheet));
}

// A desktop with no application for movies: Open says so beside the buttons, and a later
// Open that works takes the note away.
TEST(ExportSheetReveal, OpenWithNoApplicationForTheFileSaysSo) {
  ScratchFolder folder;
  WorkspaceFixture f(onePhoto(folder));
  ExportSheet sheet(*f.workspace);
  std::vector<QUrl> asked;
  // Captured by reference, so the test can change the desktop's answer between two clicks without
  // replacing the function.
  bool desktopOpens = false;
  sheet.openFile = [&](const QUrl& url) {
    asked.push_back(url);
    return desktopOpens;
  };
  sheet.open();
  const fs::path out = exportAwkwardName(f, folder);
  auto* note = sheet.findChild<QLabel*>("exportFooterNote");
  EXPECT_FALSE(note->isVisibleTo(&sheet));

  sheet.findChild<BarButton*>("Open")->click();
  ASSERT_EQ(asked.size(), 1u);
  EXPECT_EQ(asked[0].toLocalFile().toStdString(), out.string());
  EXPECT_TRUE(note->isVisibleTo(&sheet));
  // The note names the file and leaves the title alone: the export did succeed, and only opening
  // its result failed.
  EXPECT_EQ(note->text().toStdString(),
            "No application on this computer opens “" + out.filename().string() + "”.");
  EXPECT_EQ(sheet.findChild<QLabel*>("exportTitle")->text(), "Export complete");

  // The same button is pressed again with a desktop that can open the file; success must clear the
  // remembered failure, not merely leave the note unchanged.
  desktopOpens = true;
  sheet.findChild<BarButton*>("Open")->click();
  EXPECT_FALSE(note->isVisibleTo(&sheet));
}

}  // namespace export_sheet_reveal_test
}  // namespace quorvale::app

#include "export_sheet_reveal_test.moc"
