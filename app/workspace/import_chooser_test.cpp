// libvips (through GLib) first: its headers name a member "signals", which Qt defines away.
// clang-format off
#include "core/platform/image_test_files.hpp"
// clang-format on

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFileSystemModel>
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
