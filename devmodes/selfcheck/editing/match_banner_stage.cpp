// The monitor's offer to match the canvas to imported photos: made for an untouched sequence,
// accepted as one step, never repeated once the project has media, and not made again in a
// window whose size was matched, dismissed or chosen by hand.

#include "core/model/sequence_preset.hpp"
#include "devmodes/selfcheck/editing/editing_stages.hpp"
#include "devmodes/selfcheck/editing/stage_edits.hpp"
#include "devmodes/selfcheck/editing/stage_support.hpp"
#include "devmodes/selfcheck/harness/value_forms.hpp"

namespace quorvale::devmodes {

using namespace selfcheck;

namespace {

// Gives the failure detail of the first offer check: nil, or the three sizes of the offer as one
// record.
std::string suggestionText(const std::optional<AspectMatchSuggestion>& suggestion) {
  if (!suggestion) return "nil";
  return "Optional(" +
         recordText(std::string(coreModule) + "AspectMatchSuggestion",
                    {field("imageSize", suggestion->imageSize),
                     field("currentCanvas", suggestion->currentCanvas),
                     field("suggestedCanvas", suggestion->suggestedCanvas)}) +
         ")";
}

// Reads the guarded pointer directly, so a workspace that is gone counts as a mismatch instead of
// being dereferenced.
bool canvasIs(const M2bContext& context, std::int64_t width, std::int64_t height) {
  const app::Workspace* workspace = context.workspace.data();
  if (workspace == nullptr) return false;
  const SequenceSettings& sequence = workspace->sequence();
  return sequence.width == width && sequence.height == height;
}

}  // namespace

// Goes through four imports: one whose offer is accepted, one into a project that already has
// media, one whose offer is dismissed and one after the size was set by hand. Undo empties the
// project between rounds, but the size-chosen flag outlasts undo, so it is cleared by hand
// wherever an offer must be possible again. A failed write, import or pause ends the stage at
// once.
StageTask checkMatchBanner(M2bContext& context) {
  SmokeChecks& checks = context.checks;
  checks.phase("Match banner");
  // Both lambdas ask the editor anew at each call, since every step below can change the answer.
  const auto suggestion = [&context] { return workspaceOf(context).editor().matchSuggestion(); };
  const auto sizeChosen = [&context] { return workspaceOf(context).editor().sequenceSizeChosen(); };
  const std::filesystem::path photos = context.runFolder / "Photos 4x3";
  const std::filesystem::path more = context.runFolder / "More 4x3";

  workspaceOf(context).replaceProject(stage_edits::freshProject(),
                                      QStringLiteral("Empty for Match"));
  // The flag belongs to the window's editor and not to the project, so replacing the project alone
  // would leave an earlier choice in force.
  workspaceOf(context).editor().setSequenceSizeChosen(false);
  {
    auto writing = writeFixturePhotos(context, photos, 4, PixelSize{2400, 1800});
    if (auto written = co_await std::move(writing); !written)
      co_return std::unexpected(written.error());
  }
  {
    auto importing = importFolder(context, photos);
    if (auto imported = co_await std::move(importing); !imported)
      co_return std::unexpected(imported.error());
  }
  {
    // The photos are 2400 × 1800, which is 4:3. Keeping the canvas width of 1920 gives a height of
    // 1920 × 3 / 4 = 1440. The offer is copied, so the detail still shows what was checked.
    const auto offer = suggestion();
    checks.check("importing 4:3 photos into an untouched 16:9 sequence offers Match 1920 × 1440",
                 offer && offer->suggestedCanvas == PixelSize{1920, 1440} &&
                     offer->imageAspectName() == "4:3",
                 [offer] { return suggestionText(offer); });
  }
  workspaceOf(context).acceptMatchSuggestion();
  checks.check("Match resizes the sequence and the banner goes",
               canvasIs(context, 1920, 1440) && !suggestion());
  checks.check("…as one undo step", undoName(context) == "Match Sequence to Images");
  // Takes back only the resize; the imported photos stay, which the next import relies on.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  checks.check("undo restores 1920 × 1080", canvasIs(context, 1920, 1080));
  {
    // These photos are 4:3 as well, so their shape alone would be a reason for an offer.
    auto writing = writeFixturePhotos(context, more, 2, PixelSize{800, 600});
    if (auto written = co_await std::move(writing); !written)
      co_return std::unexpected(written.error());
  }
  {
    auto importing = importFolder(context, more);
    if (auto imported = co_await std::move(importing); !imported)
      co_return std::unexpected(imported.error());
  }
  checks.check("a later import doesn't offer it again (the project already had media)",
               !suggestion());
  // One step for each of the two imports.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  checks.check("undoing the import empties the project", projectOf(context).assets.empty());
  // Accepting set the flag, and the undo steps since then have not cleared it.
  checks.check("having used Match counts as sizing the sequence (not offered again in this window)",
               sizeChosen());
  workspaceOf(context).editor().setSequenceSizeChosen(false);
  {
    // The photos are still in the folder from the first round, so nothing is written again.
    auto importing = importFolder(context, photos);
    if (auto imported = co_await std::move(importing); !imported)
      co_return std::unexpected(imported.error());
  }
  checks.check("re-importing offers it again", suggestion().has_value());
  workspaceOf(context).dismissMatchSuggestion();
  // Dismissing has to set the same flag as accepting but leave the canvas alone.
  checks.check("closing the banner keeps 16:9 and doesn't ask again in this window",
               !suggestion() && sizeChosen() && canvasIs(context, 1920, 1080));
  // One step is enough here: the import is undone, and the dismissal left nothing to undo.
  undo(context);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }

  // Cleared once more, so that setting the canvas size is the only thing that can hold the offer
  // back.
  workspaceOf(context).editor().setSequenceSizeChosen(false);
  const SequencePreset& square = SequencePreset::square();
  workspaceOf(context).setCanvasSize(square.width, square.height,
                                     QString::fromStdString("Use " + square.name));
  {
    auto importing = importFolder(context, photos);
    if (auto imported = co_await std::move(importing); !imported)
      co_return std::unexpected(imported.error());
  }
  checks.check("no banner when the user sized the sequence first", !suggestion());
  // Takes back the import and then the square canvas.
  undo(context, 2);
  {
    auto settling = pause(context);
    if (auto settled = co_await std::move(settling); !settled) co_return settled;
  }
  // The project is now the fresh one this stage put in, not the one the driver started from; the
  // driver's Restore brings that back.
  co_return StageResult();
}

}  // namespace quorvale::devmodes
