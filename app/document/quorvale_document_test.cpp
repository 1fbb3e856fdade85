/*
 * Drives the document through edits, transactions, undo, snapshots and opening, with a real
 * QUndoStack and a real temporary folder. The DocumentTest cases start from the same fixture,
 * whose first clip is 30 frames long, and their edits change only that length, so a frame count
 * tells which state the document is in. The last two tests do without the fixture: one compares
 * plain projects to see which changes touch the grants, the other writes files of several kinds
 * and opens them.
 */
#include "app/document/quorvale_document.hpp"

#include <gtest/gtest.h>

#include <QAction>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <fstream>

#include "app/document/undo_actions.hpp"

namespace quorvale::app {
namespace quorvale_document_test {

// A project with two photos in a pictures folder and two clips, and the grants of a folder
// that holds the photos and of one that holds nothing the project uses.
struct Fixture {
  // Only the folders are created on disk. The photos exist as paths in the assets, which is enough
  // for pruning grants and computing relative paths.
  Fixture() {
    const std::filesystem::path root = folder.path().toStdString();
    pictures = root / "Pictures";
    std::filesystem::create_directories(pictures);
    std::filesystem::create_directories(root / "Elsewhere");
    std::vector<MediaAsset> assets;
    std::vector<Clip> clips;
    for (const char* name : {"a.jpg", "b.jpg"}) {
      MediaAsset asset;
      asset.id = Uuid::random();
      asset.path = (pictures / name).string();
      asset.fileName = name;
      assets.push_back(asset);
      Clip clip;
      clip.assetID = asset.id;
      clip.durationFrames = 30;
      clips.push_back(clip);
    }
    project.assets.assign(assets);
    project.clips.assign(clips);
    project.grants.assign({AccessGrant{pictures.string(), true, {1, 2, 3}},
                           AccessGrant{(root / "Elsewhere").string(), true, {4, 5}}});
  }

  QTemporaryDir folder;
  std::filesystem::path pictures;
  Project project;
};

// Sets the first clip to an absolute length rather than adding to it, so passing the current
// length is an edit that changes nothing.
auto lengthen(std::int64_t frames) {
  return [frames](Project& p) { p.clips.modify(0, [&](Clip& c) { c.durationFrames = frames; }); };
}

// Members are destroyed in reverse order: the document goes first, then the stack with the actions
// parented to it, the same order as in a closing window.
class DocumentTest : public ::testing::Test {
 protected:
  DocumentTest() { document.setUndoStack(&stack); }

  Fixture fixture;
  QUndoStack stack;
  QuorvaleDocument document{fixture.project};
};

TEST_F(DocumentTest, AnEditThatChangesNothingStoresAndRegistersNothing) {
  int observed = 0;
  document.addObserver([&](const Project&, const Project&) { ++observed; });
  // The fixture's clip already has 30 frames, so the mutated copy equals the project and the edit
  // stops before storing it.
  EXPECT_FALSE(document.edit("Trim Clip", lengthen(30)));
  EXPECT_EQ(observed, 0);
  EXPECT_EQ(stack.count(), 0);
  EXPECT_EQ(document.revision(), 0u);
}

TEST_F(DocumentTest, EachEditIsAStepAndUndoRedoSwapTheProjects) {
  std::vector<std::pair<std::int64_t, std::int64_t>> seen;
  const auto token = document.addObserver([&](const Project& before, const Project& after) {
    seen.emplace_back(before.clips[0].durationFrames.value(),
                      after.clips[0].durationFrames.value());
  });
  EXPECT_TRUE(document.edit("Trim Clip", lengthen(40)));
  EXPECT_TRUE(document.edit("Move Clip", lengthen(50)));
  EXPECT_EQ(stack.count(), 2);

  // Created after both edits, so the names come from the refresh at creation and not from a change
  // of the stack's index.
  QAction* undo = createUndoAction(document, &stack);
  QAction* redo = createRedoAction(document, &stack);
  EXPECT_EQ(undo->text(), "Undo Move Clip");
  EXPECT_FALSE(redo->isEnabled());

  // Triggering runs the document's undo, which moves the stack's index, and that renames both
  // actions.
  undo->trigger();
  EXPECT_EQ(document.project().clips[0].durationFrames.value(), 40);
  EXPECT_EQ(redo->text(), "Redo Move Clip");
  EXPECT_EQ(undo->text(), "Undo Trim Clip");
  redo->trigger();
  EXPECT_EQ(document.project().clips[0].durationFrames.value(), 50);
  EXPECT_EQ(undo->text(), "Undo Move Clip");

  // The last undo, 50 to 40, happens without the observer, so four pairs are expected and not
  // five.
  document.removeObserver(token);
  document.undo();
  const std::vector<std::pair<std::int64_t, std::int64_t>> expected{
      {30, 40}, {40, 50}, {50, 40}, {40, 50}};
  EXPECT_EQ(seen, expected);
}

TEST_F(DocumentTest, ObserversAreToldInTheOrderTheyWereAdded) {
  std::string order;
  document.addObserver([&](const Project&, const Project&) { order += "a"; });
  const auto b = document.addObserver([&](const Project&, const Project&) { order += "b"; });
  document.addObserver([&](const Project&, const Project&) { order += "c"; });
  // The two edits use different lengths because a repeated 31 would change nothing and tell
  // nobody. The first adds "abc", the second, without b, adds "ac".
  document.edit("Trim Clip", lengthen(31));
  document.removeObserver(b);
  document.edit("Trim Clip", lengthen(32));
  EXPECT_EQ(order, "abcac");
}

TEST_F(DocumentTest, ATransactionIsOneStepAndBlocksUndoUntilItEnds) {
  document.edit("Add Clip", lengthen(35));
  document.beginTransaction("Trim Clip");
  // Each length is stored at once, but no step is pushed and the name passed here is dropped; the
  // count stays at the one step from "Add Clip".
  for (std::int64_t frames : {36, 37, 38}) document.edit("ignored", lengthen(frames));
  EXPECT_EQ(stack.count(), 1);

  // Mid-drag, undo and redo do nothing: the step would bring the undone edit back.
  QAction* undo = createUndoAction(document, &stack);
  EXPECT_FALSE(undo->isEnabled());
  // A disabled QAction ignores trigger(), so the next line also calls the document directly to
  // show that it refuses by itself.
  undo->trigger();
  EXPECT_FALSE(document.undo());
  EXPECT_EQ(document.project().clips[0].durationFrames.value(), 38);

  document.endTransaction();
  EXPECT_TRUE(undo->isEnabled());
  EXPECT_EQ(stack.count(), 2);
  EXPECT_EQ(stack.undoText(), "Trim Clip");
  // Goes back to 35, the length when the transaction began, and not to 37, the last length before
  // 38.
  document.undo();
  EXPECT_EQ(document.project().clips[0].durationFrames.value(), 35);

  // A drag that ends where it began leaves no step.
  document.beginTransaction("Trim Clip");
  // The length goes from 35 to 90 and back, so the project equals the transaction's `before` when
  // it ends. Pushing a step here would delete the undone "Trim Clip" from the stack.
  document.edit("ignored", lengthen(90));
  document.edit("ignored", lengthen(35));
  document.endTransaction();
  // Index 1 of two steps: "Add Clip" is applied and "Trim Clip" waits to be redone.
  EXPECT_EQ(stack.index(), 1);
  EXPECT_TRUE(stack.canRedo());  // the redo history survived
}

TEST_F(DocumentTest, OpeningATransactionClosesTheOpenOneAndTakingOneRegistersNothing) {
  document.beginTransaction("Trim Clip");
  document.edit("ignored", lengthen(40));
  // Closes the first transaction, which pushes its 30 to 40 change as "Trim Clip" before the new
  // one records its own starting project.
  document.beginTransaction("Change Exposure");
  EXPECT_EQ(stack.undoText(), "Trim Clip");
  document.edit("ignored", lengthen(41));
  auto taken = document.takeTransaction();
  ASSERT_TRUE(taken);
  EXPECT_EQ(taken->name, "Change Exposure");
  // The second transaction began at 40, so that is what its `before` holds. The edit to 41 gets no
  // step, and the count below stays at 1.
  EXPECT_EQ(taken->before.clips[0].durationFrames.value(), 40);
  EXPECT_EQ(stack.count(), 1);
  EXPECT_FALSE(document.transaction());
}

TEST_F(DocumentTest, WithoutAnUndoStackTheChangeStaysAndTheStepIsLost) {
  // A separate document, because the fixture's one is given a stack in the constructor.
  QuorvaleDocument bare(fixture.project);
  EXPECT_TRUE(bare.edit("Trim Clip", lengthen(44)));
  EXPECT_EQ(bare.project().clips[0].durationFrames.value(), 44);
  EXPECT_FALSE(bare.undo());
}

TEST_F(DocumentTest, SnapshotsPruneGrantsAndRefreshRelativePathsOnceThereIsAFolder) {
  // Both photos lie in Pictures, so its grant stays and the one for Elsewhere is pruned, in the
  // snapshot only.
  const auto first = document.snapshot();
  EXPECT_EQ(document.saveCount(), 1);
  EXPECT_FALSE(first.assets[0].relativePath);  // untitled: no folder yet
  ASSERT_EQ(first.grants.size(), 1u);          // the folder that covers nothing went
  EXPECT_EQ(first.grants[0].path, fixture.pictures.string());
  EXPECT_EQ(document.project().grants.size(), 2u);  // the document keeps every grant

  // The project file is never written; its folder alone is what relative paths are computed
  // against. From the root, the first photo becomes "Pictures/a.jpg".
  document.setFileURL(std::filesystem::path(fixture.folder.path().toStdString()) / "Film.quorvale");
  const auto second = document.snapshot();
  EXPECT_EQ(document.saveCount(), 2);
  EXPECT_EQ(second.assets[0].relativePath, "Pictures/a.jpg");
  // Refreshing works on the snapshot's copy, so the open project still has no relative path.
  EXPECT_FALSE(document.project().assets[0].relativePath);

  // The copy for saving follows every stored change, undo included.
  document.edit("Trim Clip", lengthen(70));
  EXPECT_EQ(document.snapshot().clips[0].durationFrames.value(), 70);
  document.undo();
  EXPECT_EQ(document.snapshot().clips[0].durationFrames.value(), 30);
  // Two snapshots above and two here. Edits and undo leave the count alone.
  EXPECT_EQ(document.saveCount(), 4);
}

TEST(GrantRegistration, OnlyGrantSoundtrackAndWatermarkChangesCount) {
  Project base;
  // The base needs a soundtrack, a watermark and one clip, so that the cases can alter or remove
  // something that is there.
  base.soundtrack = Soundtrack{};
  base.soundtrack->path = "/music/a.m4a";
  base.overlay.watermark = Watermark{};
  base.overlay.watermark->imagePath = "/logo.png";
  base.clips.assign({Clip{}});
  struct Case {
    const char* what;
    std::function<void(Project&)> change;
    bool registers;
  };
  const Case cases[] = {
      {"another soundtrack", [](Project& p) { p.soundtrack->path = "/music/b.m4a"; }, true},
      {"no soundtrack", [](Project& p) { p.soundtrack.reset(); }, true},
      {"another watermark image", [](Project& p) { p.overlay.watermark->imagePath = "/b.png"; },
       true},
      {"no watermark", [](Project& p) { p.overlay.watermark.reset(); }, true},
      {"a new grant",
       [](Project& p) {
         p.grants.push_back(AccessGrant{"/x", false, {1}});
       },
       true},
      {"a clip's length",
       [](Project& p) { p.clips.modify(0, [](Clip& c) { c.durationFrames = 9; }); }, false},
      {"the soundtrack's volume", [](Project& p) { p.soundtrack->volume = 0.5; }, false},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case, so that one change can't make the next case register.
    Project changed = base;
    c.change(changed);
    EXPECT_EQ(grantsNeedRegistering(base, changed), c.registers) << c.what;
  }
}

TEST(DocumentOpen, RefusesWhatIsNoProjectAndOpensWhatItForgives) {
  QTemporaryDir folder;
  const std::filesystem::path root = folder.path().toStdString();
  const auto write = [&](const char* name, const std::string& bytes) {
    // The temporary stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned.
    std::ofstream(root / name, std::ios::binary) << bytes;
    return root / name;
  };
  // Has the name of a project file but is a directory, so a check for mere existence would not be
  // enough to refuse it.
  std::filesystem::create_directories(root / "Folder.quorvale");
  struct Case {
    std::filesystem::path file;
    bool opens;
  };
  // The files are written while this array is being initialised, before the loop opens them. The
  // random bytes are passed with their length because the zero byte among them would otherwise end
  // the string early.
  const Case cases[] = {
      {root / "Folder.quorvale", false},
      {root / "missing.quorvale", false},
      {write("empty.quorvale", ""), false},
      {write("array.quorvale", "[]"), false},
      {write("truncated.quorvale", R"({"clips": [{"assetID": )"), false},
      {write("random.quorvale", std::string("\x89\x01\xff\x00garbage", 12)), false},
      {write("foreign.quorvale", R"({"somethingElse": 1, "more": [true]})"), true},
  };
  for (const auto& c : cases) {
    auto document = QuorvaleDocument::open(c.file);
    EXPECT_EQ(document.has_value(), c.opens) << c.file;
    if (!document) {
      EXPECT_FALSE(document.error().reason.empty()) << c.file;
    }
  }
  // An array is valid JSON but not an object, so it is refused with a message of its own.
  auto array = QuorvaleDocument::open(root / "array.quorvale");
  EXPECT_EQ(array.error().reason, "The file isn't a Quorvale project.");
  // An object with none of the known keys still opens: it gives a default project, together with a
  // decode report.
  auto foreign = QuorvaleDocument::open(root / "foreign.quorvale");
  EXPECT_EQ((*foreign)->project(), Project());
  EXPECT_TRUE((*foreign)->decodeReport());
}

}  // namespace quorvale_document_test
}  // namespace quorvale::app
