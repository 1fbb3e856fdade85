/*
 * Runs one stage that takes a project through import, undo, redo, repeated import, removal and a
 * round trip through the file format, checking the grants after each. The steps build on one
 * another: the counts expected later follow from the five folder pictures and two loose ones
 * imported first. Failed expectations are recorded in the run's checks and the stage goes on,
 * while a failed wait or codec step ends it with an error.
 */
#include "devmodes/selfcheck/onboarding/access_grants.hpp"

#include <algorithm>

#include "core/media/access_grants.hpp"
#include "core/media/file_access.hpp"
#include "core/media/media_relinker.hpp"
#include "core/model/project_codec.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/run/fixtures.hpp"
#include "devmodes/selfcheck/sandbox/grant_coverage.hpp"
#include "devmodes/shared/windowless_workspace.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// One counter serves both kinds: folders selects whether directory grants or file grants are
// counted.
std::int64_t countGrants(const std::vector<AccessGrant>& grants, bool folders) {
  return std::count_if(grants.begin(), grants.end(), [folders](const AccessGrant& grant) {
    return grant.isDirectory == folders;
  });
}

}  // namespace

// Only the last path component is shown, which keeps the location of the run folder out of the
// text.
std::string grantSummaryText(std::int64_t added, const std::vector<AccessGrant>& grants) {
  std::vector<std::string> items;
  for (const AccessGrant& grant : grants)
    items.push_back((grant.isDirectory ? "folder " : "file ") +
                    std::filesystem::path(grant.path).filename().string());
  return formatted("added {}; grants {}", added, listText(items));
}

bool sameGrants(const std::vector<AccessGrant>& a, const std::vector<AccessGrant>& b) {
  // The sizes are compared first because std::equal with three iterators reads b for the whole
  // length of a, past its end if b were shorter.
  return a.size() == b.size() &&
         std::equal(a.begin(), a.end(), b.begin(), [](const auto& x, const auto& y) {
           return x.path == y.path && x.isDirectory == y.isDirectory && x.bookmark == y.bookmark;
         });
}

StageTask checkAccessGrants(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Access grants");
  const std::filesystem::path granted = run.runFolder / "Granted Folder";
  const std::filesystem::path loose = run.runFolder / "Loose";
  auto writingFolder = writePictures(run.waits, granted, 5, {160, 90}, 0.5, shortWorkLimit);
  if (auto written = co_await std::move(writingFolder); !written)
    co_return std::unexpected(
        timedOutWaitingFor(run, "the pictures of Granted Folder", written.error()));
  auto writingLoose = writePictures(run.waits, loose, 2, {160, 90}, 0.5, shortWorkLimit);
  auto looseFiles = co_await std::move(writingLoose);
  if (!looseFiles)
    co_return std::unexpected(timedOutWaitingFor(run, "the pictures of Loose", looseFiles.error()));

  // The stage owns this workspace; the QPointer only observes it for the imports and turns null if
  // it is destroyed.
  std::unique_ptr<WindowlessWorkspace> own = makeWindowlessWorkspace(Project{});
  QPointer<app::Workspace> workspace = &own->workspace();
  // Error exits from here on go through this lambda, so the workspace is closed before own
  // destroys it. The successful path closes it at the end.
  const auto closeAndFail = [&own](RunError error) {
    own->workspace().close();
    return std::unexpected(std::move(error));
  };

  // One folder and two loose files go in as a single import: 5 + 2 = 7 images, with one folder
  // grant and two file grants.
  Paths first{granted};
  first.insert(first.end(), looseFiles->begin(), looseFiles->end());
  auto importing = importFiles(run.waits, workspace, first, std::nullopt, workLimit);
  auto summary = co_await std::move(importing);
  if (!summary)
    co_return closeAndFail(timedOutWaitingFor(run, "the first import", summary.error()));
  // A copy, since it is compared with the project's grants after undo and redo have changed them.
  const std::vector<AccessGrant> grants = own->workspace().project().grants.toVector();
  checks.check(
      "importing a folder and two loose files records one folder grant and two file grants",
      summary->added == 7 && countGrants(grants, true) == 1 && countGrants(grants, false) == 2,
      [&] { return grantSummaryText(summary->added, grants); });

  const Project copy = own->workspace().project();
  const std::vector<std::string> needed = AccessGrants::neededPaths(copy);
  const std::vector<AccessGrant> copyGrants = copy.grants.toVector();
  // An empty list of needed paths would count as covered, so it is ruled out first.
  checks.check("every imported image is covered by a grant",
               !needed.empty() && sandbox::uncoveredPaths(needed, copyGrants).empty());

  QUndoStack& stack = own->undoStack();
  // Stays false when there is nothing to undo, which fails the check. Otherwise a single undo must
  // clear both assets and grants, and the redo brings them back for the steps below.
  bool oneStep = false;
  if (stack.canUndo()) {
    stack.undo();
    const bool emptied = own->workspace().project().assets.size() == 0 &&
                         own->workspace().project().grants.size() == 0;
    stack.redo();
    oneStep = emptied && sameGrants(own->workspace().project().grants.toVector(), grants);
  }
  checks.check("the import and its grants are one undo step", oneStep);

  const auto assetsBefore = own->workspace().project().assets.toVector();
  auto again = importFiles(run.waits, workspace, {granted}, std::nullopt, workLimit);
  if (auto imported = co_await std::move(again); !imported)
    co_return closeAndFail(timedOutWaitingFor(run, "the second import", imported.error()));
  // Asset contents and order must match; the three grants are still the folder and the two loose
  // files.
  checks.check("importing the same folder again leaves the project as it was",
               own->workspace().project().assets.toVector() == assetsBefore &&
                   own->workspace().project().grants.size() == 3);

  std::error_code error;
  // canonical() resolves symbolic links, and the prefix below matches only asset paths spelled in
  // that form. If it fails, the normalised spelling is used instead of ending the stage.
  std::filesystem::path resolved = std::filesystem::canonical(loose, error);
  if (error) resolved = loose.lexically_normal();
  // The closing slash keeps a sibling whose name merely begins with "Loose" from matching.
  const std::string prefix = resolved.string() + "/";
  app::IDSet removed;
  // The ids are collected first, because removing assets inside the loop would change the
  // collection being walked.
  for (const MediaAsset& asset : own->workspace().project().assets)
    if (asset.path.starts_with(prefix)) removed.insert(asset.id);
  own->workspace().removeAssets(removed);

  const Project saved = own->document().snapshot();
  // Removing two of the seven images leaves five, and two of the three grants go with them. The
  // size is tested before grants[0] is read.
  checks.check("after removing the loose images, the saved project keeps only the folder grant",
               saved.assets.size() == 5 && saved.grants.size() == 1 && saved.grants[0].isDirectory,
               [&saved] { return formatted("{} grants", saved.grants.size()); });

  const auto encoded = ProjectCodec::encode(saved);
  if (!encoded) co_return closeAndFail(RunError::failed("the saved project can't be encoded"));
  const auto decoded = ProjectCodec::decode(*encoded);
  if (!decoded)
    co_return closeAndFail(RunError::failed(ProjectCodec::description(decoded.error())));
  const Project& reread = decoded->project;
  const std::vector<AccessGrant> rereadGrants = reread.grants.toVector();
  // Registered before offlineAssets runs, so the files are looked up with the grants that came out
  // of the encoded project.
  FileAccess::shared().registerGrants(rereadGrants, AccessGrants::openNowPaths(reread));
  const bool same = sameGrants(rereadGrants, saved.grants.toVector());
  checks.check("the grants survive the file format",
               same && MediaRelinker::offlineAssets(reread).empty());
  own->workspace().close();
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
