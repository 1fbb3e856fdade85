/*
 * Runs three exports through the workspace while the shared notifier is told whether the
 * application is active, and judges the notices delivered after each. The notifier's list may
 * already hold notices, so the judgements compare it with a count taken beforehand. Its replaced
 * isAppActive has to be put back on every way out of the stage, because the notifier outlives it.
 */
#include "devmodes/selfcheck/onboarding/export_notice.hpp"

#include "core/model/export_preset.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"
#include "devmodes/selfcheck/run/phase_support.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Exports the window's project to `file`, the notifier answering `active` meanwhile.
StageTask exportWith(RunState& run, std::filesystem::path file, std::string what) {
  if (auto gone = lost(run)) co_return std::unexpected(*gone);
  ExportSettings settings = quorvale::settings(ExportPreset::matchSequence);
  // A quarter of the sequence's size, so 1920 × 1080 would come out as 480 × 270.
  settings.scale = 0.25;
  workspaceOf(run).exportMovie(settings, file);
  auto exporting = waitForExport(run, std::move(what), exportLimit);
  if (auto exported = co_await std::move(exporting); !exported)
    co_return std::unexpected(exported.error());
  co_return StageResult{};
}

}  // namespace

std::string noticeText(const std::vector<app::ExportNotice>& delivered) {
  if (delivered.empty()) return "nil";
  const app::ExportNotice& last = delivered.back();
  return recordText("ExportNotice", {field("title", last.title.toStdString()),
                                     field("body", last.body.toStdString())});
}

bool announcedOnce(const std::vector<app::ExportNotice>& delivered, std::size_t before,
                   std::string_view fileName) {
  // A growth of exactly one rejects a repeated notice as well as a missing one, and makes sure
  // that back() has an element to return.
  return delivered.size() == before + 1 &&
         delivered.back().title == QStringLiteral("Export finished") &&
         delivered.back().body.contains(
             QString::fromUtf8(fileName.data(), qsizetype(fileName.size())));
}

bool announcedFailure(const std::vector<app::ExportNotice>& delivered, std::size_t before) {
  return delivered.size() > before && delivered.back().title.contains(QStringLiteral("failed"));
}

StageTask checkExportNotice(RunState& run) {
  SmokeChecks& checks = run.checks;
  checks.phase("Export finished notice");
  app::ExportNotifier& notifier = app::ExportNotifier::shared();
  checks.check("test runs never use system notifications (no permission prompt)",
               notifier.permission() == app::ExportNotifier::Permission::unavailable);

  const std::size_t before = notifier.delivered().size();
  const std::function<bool()> provider = notifier.isAppActive;
  notifier.isAppActive = [] { return true; };
  auto foreground =
      exportWith(run, run.runFolder / "Foreground.mp4", "the export of Foreground.mp4");
  if (auto done = co_await std::move(foreground); !done) {
    notifier.isAppActive = provider;
    co_return done;
  }
  checks.check("no notice when the export finishes while Quorvale is frontmost",
               notifier.delivered().size() == before);

  notifier.isAppActive = [] { return false; };
  auto background =
      exportWith(run, run.runFolder / "Background.mp4", "the export of Background.mp4");
  if (auto done = co_await std::move(background); !done) {
    notifier.isAppActive = provider;
    co_return done;
  }
  // The count from before the foreground export still serves here: had that export posted a
  // notice, this check would fail too, with two new notices instead of one.
  checks.check("an export that finishes while Quorvale is in the background is announced",
               announcedOnce(notifier.delivered(), before, "Background.mp4"),
               [&notifier] { return noticeText(notifier.delivered()); });

  // Counted afresh, so that the background export's notice can't pass for the failure's.
  const std::size_t beforeFailure = notifier.delivered().size();
  auto failing = exportWith(run, run.runFolder / "No Such Folder" / "x.mp4", "the failing export");
  auto failed = co_await std::move(failing);
  notifier.isAppActive = provider;
  // The failed export itself must not end the stage; an error in waiting for it does, such as
  // running out of time.
  if (!failed) co_return failed;
  checks.check("\u2026and so is one that fails",
               announcedFailure(notifier.delivered(), beforeFailure));
  workspaceOf(run).exportSession().reset();
  co_return StageResult{};
}

}  // namespace quorvale::devmodes
