// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/images/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/workspace/workspace.hpp"
#include "app/workspace/workspace_test_support.hpp"

namespace quorvale::app {
namespace {

namespace fs = std::filesystem;
using testing::processEventsUntil;
using testing::WorkspaceFixture;

// The panel lists three rows, the two images and Sub, and the import yields three assets because
// Sub contributes the one image inside it: 2 files + 1 = 3. A single undo step covers them all.
TEST(ImportChooser, FilesAndAFolderChosenTogetherAreImportedAtOnce) {
  fixtures::ScratchFolder folder;
  fixtures::writeTestImage(folder / "IMG_0001.JPG", 16, 12, ".jpg");
  fixtures::writeTestImage(folder / "b.png", 16, 12, ".png");
  fs::create_directories(folder / "Sub");
  fixtures::writeTestImage(folder / "Sub" / "c.jpg", 16, 12, ".jpg");
  folder.write("notes.txt", "not listed");
  WorkspaceFixture f;

  // The import's end shows only through this flag, so the last wait below runs the event loop
  // until the completion has set it.
  bool completed = false;
  QFileDialog* panel = f.workspace->presentImportPanel([&] { completed = true; });
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Import Images");
  panel->setDirectory(QString::fromStdString(folder.path().string()));
  // The view the dialog shows (its detail view, unless set otherwise).
  QAbstractItemView* list = nullptr;
  // A file dialog owns several item views: the sidebar has another kind of model and the list or
  // detail view not in use is hidden. Testing both visibility and model leaves the one the user
  // sees.
  for (auto* view : panel->findChildren<QAbstractItemView*>())
    if (view->isVisible() && qobject_cast<QFileSystemModel*>(view->model()) != nullptr) list = view;
  ASSERT_NE(list, nullptr);
  auto* model = qobject_cast<QFileSystemModel*>(list->model());
  ASSERT_NE(model, nullptr);
  const QModelIndex root = list->rootIndex();
  // QFileSystemModel reads a folder in the background, so the rows arrive after setDirectory
  // returns. Waiting for exactly 3 keeps the loops below from running on a half-filled list.
  ASSERT_TRUE(processEventsUntil([&] { return model->rowCount(root) == 3; }));

  QStringList listed;
  for (int row = 0; row < model->rowCount(root); ++row)
    listed.append(model->index(row, 0, root).data().toString());
  EXPECT_TRUE(listed.contains("IMG_0001.JPG")) << listed.join(", ").toStdString();
  EXPECT_FALSE(listed.contains("notes.txt"));

  // Select adds to the selection instead of replacing it, so after the loop the files and the
  // folder are chosen together.
  for (int row = 0; row < model->rowCount(root); ++row)
    list->selectionModel()->select(model->index(row, 0, root), QItemSelectionModel::Select);
  // The button is looked up by its role, because its label is one of the things under test.
  QPushButton* import = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
  ASSERT_TRUE(processEventsUntil([&] { return import->isEnabled(); }));
  EXPECT_EQ(import->text(), "Import");
  QTest::mouseClick(import, Qt::LeftButton);

  // The assets and the undo step are read only after the completion has run; before that the
  // project may still be without the images.
  ASSERT_TRUE(processEventsUntil([&] { return completed; }));
  EXPECT_EQ(f.workspace->project().assets.size(), 3u);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 3 Images"});
}

// The dialog's visible list and its model.
std::pair<QAbstractItemView*, QFileSystemModel*> shownList(QFileDialog& panel) {
  // Returns the first visible view that shows files, or two nulls when there is none. The caller
  // has to check the view before it uses the model.
  for (auto* view : panel.findChildren<QAbstractItemView*>())
    if (view->isVisible())
      if (auto* model = qobject_cast<QFileSystemModel*>(view->model())) return {view, model};
  return {nullptr, nullptr};
}

// One import is made in three ways: the folder's absolute path typed, its bare name typed, and its
// row selected in the list. Each has to import the two images inside Trip as one step, by Return
// alone.
TEST(ImportChooser, ReturnImportsTheFolderNamedOrSelectedAndTheButtonStaysImport) {
  enum class Way { typedPath, typedName, selectedRow };
  for (const Way way : {Way::typedPath, Way::typedName, Way::selectedRow}) {
    // The number in a failure message follows the order of the enum: 0 typed path, 1 typed name, 2
    // selected row.
    SCOPED_TRACE(static_cast<int>(way));
    fixtures::ScratchFolder folder;
    fs::create_directories(folder / "Trip");
    fixtures::writeTestImage(folder / "Trip" / "a.jpg", 16, 12, ".jpg");
    fixtures::writeTestImage(folder / "Trip" / "b.png", 16, 12, ".png");
    WorkspaceFixture f;

    bool completed = false;
    QFileDialog* panel = f.workspace->presentImportPanel([&] { completed = true; });
    ASSERT_NE(panel, nullptr);
    const QString root = QString::fromStdString(folder.path().string());
    panel->setDirectory(root);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    auto [list, model] = shownList(*panel);
    ASSERT_NE(name, nullptr);
    ASSERT_NE(list, nullptr);
    QPushButton* import = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
    const QModelIndex shown = list->rootIndex();
    // Trip is the only entry of the scratch folder, so one row means the listing is complete and
    // row 0 below is Trip.
    ASSERT_TRUE(processEventsUntil([&] { return model->rowCount(shown) == 1; }));

    // The widget that gets Return when no completion list is open: the name field for the typed
    // ways, the file list for the selected row.
    QWidget* pressed = name;
    if (way == Way::selectedRow) {
      list->setFocus();
      // Making the row current also selects it, as an arrow key would.
      list->setCurrentIndex(model->index(0, 0, shown));
      pressed = list;
    } else {
      name->setFocus();
      // The bare name is resolved against the folder shown, while the other form spells out the
      // whole path.
      QTest::keyClicks(
          name, way == Way::typedName ? QStringLiteral("Trip") : root + QStringLiteral("/Trip"));
    }
    // Lets the dialog react to the text or the selection first. QFileDialog may relabel its accept
    // button when a folder is chosen, so the checks on the label and the enabled state count only
    // after that.
    QCoreApplication::processEvents();
    EXPECT_EQ(import->text(), "Import");
    EXPECT_TRUE(import->isEnabled());
    // As the keyboard sends it: to the name's completion list when it shows.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup != nullptr ? popup : pressed, Qt::Key_Return);

    ASSERT_TRUE(processEventsUntil([&] { return completed; }));
    // Both assets come from inside Trip, a.jpg and b.png. The folder was therefore imported, not
    // merely opened in the panel.
    EXPECT_EQ(f.workspace->project().assets.size(), 2u);
    EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 2 Images"});

    // The next panel that takes folders opens where this import was made.
    QFileDialog* next = f.workspace->presentImportPanel();
    // The folder remembered is the one the panel was showing, which is the parent of Trip, not
    // Trip itself.
    EXPECT_EQ(next->directory().absolutePath(), root);
    next->reject();
  }
}

// A typed path that ends in "/" opens that folder in the panel, relative to the folder shown
// or absolute, and imports nothing; the folder's images are then listed to choose from.
TEST(ImportChooser, ATypedPathEndingInASlashOpensThatFolder) {
  fixtures::ScratchFolder folder;
  fs::create_directories(folder / "Trip" / "Day 1");
  fixtures::writeTestImage(folder / "Trip" / "Day 1" / "a.jpg", 16, 12, ".jpg");
  const QString root = QString::fromStdString(folder.path().string());
  // What is typed, and the folder the panel should then show. The second has no slash at its end,
  // since absolutePath gives none.
  const struct {
    QString typed;
    QString opened;
  } cases[] = {
      {QStringLiteral("Trip/"), root + QStringLiteral("/Trip")},
      {QStringLiteral("Trip/Day 1/"), root + QStringLiteral("/Trip/Day 1")},
      {root + QStringLiteral("/Trip/"), root + QStringLiteral("/Trip")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed.toStdString());
    // A new workspace for each case, so that neither the folder shown nor an asset carries over
    // from the case before.
    WorkspaceFixture f;
    bool completed = false;
    QFileDialog* panel = f.workspace->presentImportPanel([&] { completed = true; });
    ASSERT_NE(panel, nullptr);
    panel->setDirectory(root);
    auto* name = panel->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
    ASSERT_NE(name, nullptr);
    name->setFocus();
    QTest::keyClicks(name, c.typed);
    QCoreApplication::processEvents();
    // While typing, the name field may open its completion list, which then receives the keyboard.
    // Return goes there first, as it would for a user.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup != nullptr ? popup : name, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(panel->directory().absolutePath(), c.opened);
    EXPECT_TRUE(panel->isVisible());
    // The field is emptied once the folder opens, so the typed path isn't left to be read again
    // relative to the new folder.
    EXPECT_TRUE(name->text().isEmpty());
    EXPECT_FALSE(completed);
    EXPECT_TRUE(f.workspace->project().assets.empty());
    panel->reject();
  }
}

// The first import panel opens in the Pictures folder the desktop names (or ~/Pictures), else
// at home, never in the working directory the application was started from.
TEST(ImportChooser, OpensInPicturesElseAtHomeNeverTheWorkingDirectory) {
  fixtures::ScratchFolder folder;
  fs::create_directories(folder / "home");
  fs::create_directories(folder / "working");
  fs::create_directories(folder / "config");
  const QString home = QString::fromStdString((folder / "home").string());
  // No value removes the variable, which differs from setting it to an empty string.
  const auto setEnv = [](const char* name, const std::optional<std::string>& value) {
    if (value)
      ::setenv(name, value->c_str(), 1);
    else
      ::unsetenv(name);
  };
  // Copies the text into a string, because the pointer from getenv may no longer hold once the
  // variable is set again.
  const auto saved = [](const char* name) -> std::optional<std::string> {
    if (const char* value = std::getenv(name)) return value;
    return std::nullopt;
  };
  // Environment and working directory belong to the whole process, so the old values are taken
  // before the first change and put back after the last case.
  const auto oldHome = saved("HOME"), oldConfig = saved("XDG_CONFIG_HOME");
  const QString oldWorking = QDir::currentPath();
  setEnv("HOME", home.toStdString());
  setEnv("XDG_CONFIG_HOME", (folder / "config").string());
  // The working directory is a sibling of home, so a panel that opened there would fail the
  // comparison in every case.
  QDir::setCurrent(QString::fromStdString((folder / "working").string()));
  // In order: neither list nor folder gives home; ~/Pictures is used when it exists; a folder
  // named by the desktop's list is used when it exists; a named folder that is missing gives home
  // again.
  const struct {
    const char* userDirs;  // the desktop's list of user folders, none when null
    const char* made;      // the folder made under home, none when null
    const char* opens;     // under home
  } cases[] = {
      {nullptr, nullptr, ""},
      {nullptr, "Pictures", "/Pictures"},
      {"XDG_PICTURES_DIR=\"$HOME/Photos\"\n", "Photos", "/Photos"},
      {"XDG_PICTURES_DIR=\"$HOME/Photos\"\n", nullptr, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.opens);
    // Home is built anew for each case. Otherwise the Pictures folder of the second case would
    // still be there in the last one, which expects home itself.
    fs::remove_all(folder / "home");
    fs::create_directories(folder / "home");
    // Removing a file that isn't there is no error, so the first case needs no check.
    fs::remove(folder / "config" / "user-dirs.dirs");
    if (c.userDirs != nullptr) folder.write("config/user-dirs.dirs", c.userDirs);
    if (c.made != nullptr) fs::create_directories(folder / "home" / c.made);
    WorkspaceFixture f;
    QFileDialog* panel = f.workspace->presentImportPanel();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->directory().absolutePath(), home + QString::fromUtf8(c.opens));
    panel->reject();
  }
  QDir::setCurrent(oldWorking);
  setEnv("HOME", oldHome);
  setEnv("XDG_CONFIG_HOME", oldConfig);
}

// No events are processed between the reject and the checks, so the completion has to run within
// reject itself. A caller waiting for the panel to end thus hears of a cancel too.
TEST(ImportChooser, CancellingCallsTheCompletionAndImportsNothing) {
  WorkspaceFixture f;
  bool completed = false;
  QFileDialog* panel = f.workspace->presentImportPanel([&] { completed = true; });
  panel->reject();
  EXPECT_TRUE(completed);
  EXPECT_EQ(f.undo.count(), 0);
}

}  // namespace
}  // namespace quorvale::app
