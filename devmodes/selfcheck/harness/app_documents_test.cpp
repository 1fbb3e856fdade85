/*
 * Exercises the helpers that wait for a workspace, save and reopen project documents, check a
 * saved file's type and word the time-out reports. The waiting and saving helpers take the
 * fixture's waits and are driven by testing::runOnEventLoop, whose result is a tuple, so element 0
 * holds the answer. Files go into a temporary folder owned by the fixture; GoogleTest builds a new
 * fixture for each test, so fixed names such as Saved.quorvale do not collide. The workspace
 * registry, by contrast, is shared by the whole process and has to be left as it was found.
 */
#include "devmodes/selfcheck/harness/app_documents.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <QTemporaryDir>

#include "app/settings/test_environment.hpp"
#include "app/workspace/workspace_registry.hpp"
#include "core/model/project_codec.hpp"
#include "core/platform/files/atomic_file.hpp"
#include "devmodes/selfcheck/harness/test_support.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::selfcheck {
namespace {

class AppDocumentsTest : public ::testing::Test {
 protected:
  AppDocumentsTest() { testing::application(); }
  QObject context;
  std::stop_source interruption;
  // Members are built in declaration order and destroyed in reverse, so context and interruption
  // must stay declared above the waits that are constructed from them.
  Waits waits{context, interruption.get_token()};
  QTemporaryDir folder;

  // Only joins the path; nothing is created, which lets tests use names that must not exist, such
  // as absent.quorvale.
  std::filesystem::path inFolder(const char* name) const {
    return std::filesystem::path(folder.path().toStdString()) / name;
  }
};

Project projectWithOneAsset() {
  Project project;
  project.schemaVersion = 1;
  project.sequence.defaultClipFrames = 5;
  return project;
}

TEST_F(AppDocumentsTest, WaitForWorkspaceFindsOnlyARegisteredOneWithItsUndoStack) {
  auto held = devmodes::makeWindowlessWorkspace(Project{});
  QWidget window;
  // The registry outlives this test and the next one expects it to count 0, so the entry is
  // removed at the end, while the workspace and window still exist.
  app::WorkspaceRegistry::shared().registerWindow(&held->workspace(), &window);

  // A limit of 0 reads nothing, even with a workspace there.
  auto none = testing::runOnEventLoop(waitForWorkspace(waits, Milliseconds{0}));
  EXPECT_TRUE(std::get<0>(none).isNull());
  auto found = testing::runOnEventLoop(waitForWorkspace(waits, Milliseconds{500}));
  EXPECT_EQ(std::get<0>(found).data(), &held->workspace());

  // One without its undo stack is passed over until the limit.
  held->workspace().setUndoStack(nullptr);
  // The limit is kept short because this wait has to run it out in full, unlike the 500 ms one
  // above, which may end as soon as the workspace is found.
  auto skipped = testing::runOnEventLoop(waitForWorkspace(waits, Milliseconds{120}));
  EXPECT_TRUE(std::get<0>(skipped).isNull());
  app::WorkspaceRegistry::shared().remove(&held->workspace());
}

TEST_F(AppDocumentsTest, ReportsWithNothingOpen) {
  app::DocumentController controller(app::RecentProjects{std::filesystem::path()});
  const std::string launch = launchTimeoutReport(controller);
  // Only the beginning and the end are compared, since the window list between them depends on the
  // widgets the process happens to hold.
  EXPECT_TRUE(launch.starts_with("no workspace appeared within 20 s; windows: [")) << launch;
  EXPECT_TRUE(launch.ends_with("; documents: 0; registry: 0, undo: false")) << launch;

  // With both pointers null the report must still be complete, showing false, none and idle for
  // the state.
  const std::string save = saveTimeoutReport(nullptr, nullptr);
  EXPECT_TRUE(save.starts_with("no completion in 20 s; modal nil; windows ")) << save;
  EXPECT_TRUE(save.ends_with("edited false, transaction false, coalescing none, export idle"))
      << save;
}

TEST_F(AppDocumentsTest, SaveDocumentWritesACopyAndKeepsTheDocumentsOwnFile) {
  app::QuorvaleDocument document(projectWithOneAsset());
  const auto own = inFolder("Own.quorvale");
  // Own.quorvale is only assigned as the document's location and not written here, so the later
  // check shows that saving a copy leaves that location alone.
  document.setFileURL(own);
  const auto copy = inFolder("Copy.quorvale");
  const auto type = std::string(defaultDocumentType());

  auto saved = testing::runOnEventLoop(saveDocument(waits, document, copy, type));
  ASSERT_TRUE(std::get<0>(saved).has_value()) << std::get<0>(saved).error().message;
  EXPECT_EQ(document.fileURL(), own);
  const auto bytes = readWholeFile(copy);
  ASSERT_TRUE(bytes.has_value());
  // The copy is decoded and compared as a project, so the test depends on the content surviving
  // the round trip and not on the exact bytes.
  const auto decoded = ProjectCodec::decode(*bytes);
  ASSERT_TRUE(decoded.has_value());
  EXPECT_EQ(decoded->project, document.project());

  struct Case {
    const char* what;
    std::filesystem::path file;
    std::string type;
  };
  // One row breaks the destination and the other the type, each with the rest valid, so each
  // failure has a single cause.
  const Case failures[] = {
      {"a missing folder", inFolder("missing") / "Copy.quorvale", type},
      {"another type", inFolder("Other.quorvale"), "public.jpeg"},
  };
  for (const Case& failure : failures) {
    auto failed =
        testing::runOnEventLoop(saveDocument(waits, document, failure.file, failure.type));
    EXPECT_FALSE(std::get<0>(failed).has_value()) << failure.what;
    // A refused save must leave nothing at the destination, not even an empty file.
    EXPECT_FALSE(std::filesystem::exists(failure.file)) << failure.what;
  }
}

TEST_F(AppDocumentsTest, AMadeDocumentIsBoundToNoFileAndNeedsTheProjectType) {
  app::QuorvaleDocument document(projectWithOneAsset());
  const auto file = inFolder("Saved.quorvale");
  const auto type = std::string(defaultDocumentType());
  auto saved = testing::runOnEventLoop(saveDocument(waits, document, file, type));
  ASSERT_TRUE(std::get<0>(saved).has_value());

  auto made = makeDocument(file, type);
  ASSERT_TRUE(made.has_value()) << made.error().message;
  EXPECT_FALSE((*made)->fileURL().has_value());
  EXPECT_EQ((*made)->project(), document.project());
  // The file is the one that just opened, so the type argument alone causes this refusal; the next
  // line keeps the type right and takes the file away.
  EXPECT_FALSE(makeDocument(file, "public.plain-text").has_value());
  EXPECT_FALSE(makeDocument(inFolder("absent.quorvale"), type).has_value());
}

// The save phase's type check reads the file that was saved: only a project passes.
TEST_F(AppDocumentsTest, TheSavedTypeCheckFailsForADocumentOfAnotherType) {
  app::QuorvaleDocument document(projectWithOneAsset());
  const auto project = inFolder("Saved.quorvale");
  auto saved = testing::runOnEventLoop(
      saveDocument(waits, document, project, std::string(defaultDocumentType())));
  ASSERT_TRUE(std::get<0>(saved).has_value());
  const auto projectAsJSON = inFolder("Saved.json");
  // The contents are the same as the project that passes, so only the suffix can make this case
  // fail.
  std::filesystem::copy_file(project, projectAsJSON);
  const auto write = [this](const char* name, std::string_view bytes) {
    const auto file = inFolder(name);
    // EXPECT is used because the lambda returns a path, and a fatal ASSERT can only be used in a
    // function returning void.
    EXPECT_TRUE(writeFileAtomically(file, bytes).has_value()) << name;
    return file;
  };
  struct Case {
    const char* what;
    std::filesystem::path file;
    bool passes;
  };
  // Three of the failing rows carry the project suffix, which shows that the suffix alone is not
  // enough: the file must exist and hold a project. The list row matters because its text is
  // well-formed JSON and still no project.
  const Case cases[] = {
      {"a saved project", project, true},
      {"a project under another suffix", projectAsJSON, false},
      {"a photo", write("Photo.jpg", "\xFF\xD8\xFF\xE0"), false},
      {"text under the project suffix", write("Notes.quorvale", "not a project"), false},
      {"a list under the project suffix", write("List.quorvale", "[1, 2]"), false},
      {"no file", inFolder("absent.quorvale"), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const int quiet = ::open("/dev/null", O_WRONLY);
    ASSERT_GE(quiet, 0);
    // Built anew for each case, so the counters below hold one result: 1 passed and 0 failed for
    // the project, the reverse for the others. The descriptor is closed after the check, when only
    // the counters are still read.
    SmokeChecks checks(quiet);
    const std::string type = checkSavedDocumentType(checks, c.file);
    ::close(quiet);
    EXPECT_EQ(checks.failed(), c.passes ? 0 : 1);
    EXPECT_EQ(checks.passed(), c.passes ? 1 : 0);
    EXPECT_EQ(type == ProjectCodec::typeIdentifier, c.passes) << type;
    // The type the check returned is passed on to makeDocument, so the check and the actual
    // opening have to agree on every row.
    EXPECT_EQ(makeDocument(c.file, type).has_value(), c.passes);
  }
}

TEST_F(AppDocumentsTest, ClosingEveryDocumentNeedsATestEnvironment) {
  // A test environment left current would make the refusal below meaningless, so the test stops
  // here if there is one.
  ASSERT_EQ(app::TestEnvironment::current(), nullptr);
  app::DocumentController controller(app::RecentProjects{std::filesystem::path()});
  EXPECT_FALSE(closeAllDocuments(controller).has_value());
}

TEST_F(AppDocumentsTest, TheProjectTypeMapsToItsMimeTypeOnly) {
  EXPECT_EQ(mimeTypeForDocumentType(defaultDocumentType()), "application/x-quorvale-project");
  EXPECT_EQ(mimeTypeForDocumentType("public.jpeg"), "");
  EXPECT_FALSE(systemKnowsType("", "quorvale"));
  // A widely known type must still be refused when it is paired with the quorvale suffix.
  EXPECT_FALSE(systemKnowsType("image/png", "quorvale"));
}

}  // namespace
}  // namespace quorvale::selfcheck
