// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QDialogButtonBox>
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

TEST(ImportChooser, FilesAndAFolderChosenTogetherAreImportedAtOnce) {
  fixtures::ScratchFolder folder;
  fixtures::writeTestImage(folder / "IMG_0001.JPG", 16, 12, ".jpg");
  fixtures::writeTestImage(folder / "b.png", 16, 12, ".png");
  fs::create_directories(folder / "Sub");
  fixtures::writeTestImage(folder / "Sub" / "c.jpg", 16, 12, ".jpg");
  folder.write("notes.txt", "not listed");
  WorkspaceFixture f;

  bool completed = false;
  QFileDialog* panel = f.workspace->presentImportPanel([&] { completed = true; });
  ASSERT_NE(panel, nullptr);
  EXPECT_EQ(panel->windowTitle(), "Import Images");
  panel->setDirectory(QString::fromStdString(folder.path().string()));
  // The view the dialog shows (its detail view, unless set otherwise).
  QAbstractItemView* list = nullptr;
  for (auto* view : panel->findChildren<QAbstractItemView*>())
    if (view->isVisible() && qobject_cast<QFileSystemModel*>(view->model()) != nullptr) list = view;
  ASSERT_NE(list, nullptr);
  auto* model = qobject_cast<QFileSystemModel*>(list->model());
  ASSERT_NE(model, nullptr);
  const QModelIndex root = list->rootIndex();
  ASSERT_TRUE(processEventsUntil([&] { return model->rowCount(root) == 3; }));

  QStringList listed;
  for (int row = 0; row < model->rowCount(root); ++row)
    listed.append(model->index(row, 0, root).data().toString());
  EXPECT_TRUE(listed.contains("IMG_0001.JPG")) << listed.join(", ").toStdString();
  EXPECT_FALSE(listed.contains("notes.txt"));

  for (int row = 0; row < model->rowCount(root); ++row)
    list->selectionModel()->select(model->index(row, 0, root), QItemSelectionModel::Select);
  QPushButton* import = panel->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Open);
  ASSERT_TRUE(processEventsUntil([&] { return import->isEnabled(); }));
  EXPECT_EQ(import->text(), "Import");
  QTest::mouseClick(import, Qt::LeftButton);

  ASSERT_TRUE(processEventsUntil([&] { return completed; }));
  EXPECT_EQ(f.workspace->project().assets.size(), 3u);
  EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 3 Images"});
}

// The dialog's visible list and its model.
std::pair<QAbstractItemView*, QFileSystemModel*> shownList(QFileDialog& panel) {
  for (auto* view : panel.findChildren<QAbstractItemView*>())
    if (view->isVisible())
      if (auto* model = qobject_cast<QFileSystemModel*>(view->model())) return {view, model};
  return {nullptr, nullptr};
}

TEST(ImportChooser, ReturnImportsTheFolderNamedOrSelectedAndTheButtonStaysImport) {
  enum class Way { typedPath, typedName, selectedRow };
  for (const Way way : {Way::typedPath, Way::typedName, Way::selectedRow}) {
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
    ASSERT_TRUE(processEventsUntil([&] { return model->rowCount(shown) == 1; }));

    QWidget* pressed = name;
    if (way == Way::selectedRow) {
      list->setFocus();
      list->setCurrentIndex(model->index(0, 0, shown));
      pressed = list;
    } else {
      name->setFocus();
      QTest::keyClicks(
          name, way == Way::typedName ? QStringLiteral("Trip") : root + QStringLiteral("/Trip"));
    }
    QCoreApplication::processEvents();
    EXPECT_EQ(import->text(), "Import");
    EXPECT_TRUE(import->isEnabled());
    // As the keyboard sends it: to the name's completion list when it shows.
    QWidget* popup = QApplication::activePopupWidget();
    QTest::keyClick(popup != nullptr ? popup : pressed, Qt::Key_Return);

    ASSERT_TRUE(processEventsUntil([&] { return completed; }));
    EXPECT_EQ(f.workspace->project().assets.size(), 2u);
    EXPECT_EQ(f.steps(), std::vector<std::string>{"Import 2 Images"});

    // The next panel that takes folders opens where this import was made.
    QFileDialog* next = f.workspace->presentImportPanel();
    EXPECT_EQ(next->directory().absolutePath(), root);
    next->reject();
  }
}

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
