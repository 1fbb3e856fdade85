// The text size in the welcome flow, at the end of a first run and in the second launch.

#include <fmt/format.h>

#include <QDialog>
#include <cmath>

#include "app/settings/preferences_file.hpp"
#include "app/workspace/sheet_host.hpp"
#include "core/base/lenient_enum.hpp"
#include "devmodes/selfcheck/harness/failure_details.hpp"
#include "devmodes/selfcheck/textsize/text_size_stages.hpp"

namespace quorvale::devmodes {

using app::TextSize;
using selfcheck::Milliseconds;
using selfcheck::Task;

// Goes to the file rather than to the settings in memory, so a size that was set but not yet
// written counts as not stored. That difference is what the saved checks measure.
std::optional<std::string> storedTextSize(const app::Preferences& preferences) {
  if (preferences.file().empty()) return std::nullopt;
  const Json file = app::readPreferencesFile(preferences.file());
  const auto found = file.find(std::string(app::PreferenceKeys::textSize));
  // The type is tested before the value is taken, so a number or a null under the key counts as
  // nothing stored.
  if (found == file.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::string storedText(const std::optional<std::string>& stored) {
  return stored.value_or("nil");
}

namespace {

// Waited on top of settle() after each choice, so that a sheet that moves a little late has moved
// by the time its frame is compared.
constexpr Milliseconds relayout{250};

// The scale each size's text is drawn at: Small is the original, each next one larger.
bool scalesGrowFromSmall() {
  // Small must be exactly 1.0, and the other two must rise strictly: equal scales for Medium and
  // Large would fail.
  const double small = app::scale(TextSize::small);
  const double medium = app::scale(TextSize::medium);
  const double large = app::scale(TextSize::large);
  return small == 1.0 && medium > small && large > medium;
}

std::string scalesText() {
  return fmt::format("{} / {} / {}", selfcheck::realText(app::scale(TextSize::small)),
                     selfcheck::realText(app::scale(TextSize::medium)),
                     selfcheck::realText(app::scale(TextSize::large)));
}

// Gives null for a missing window, a window without a host and a host without a sheet alike; the
// caller reports all three as one failed check.
QDialog* welcomeSheet(QWidget* window) {
  app::SheetHost* host = window ? app::SheetHost::of(window) : nullptr;
  return host ? host->current() : nullptr;
}

}  // namespace

// The workspace and window come as QPointers because either may be destroyed while the task is
// suspended. `checks` and `waits` are plain references, so they must outlive the task.
Task<void> checkTextSizeInWelcomeFlow(selfcheck::SmokeChecks& checks, const selfcheck::Waits& waits,
                                      QPointer<app::Workspace> workspace,
                                      QPointer<QWidget> window) {
  checks.phase("Text size (welcome flow)");
  app::Workspace* live = workspace.data();
  if (live == nullptr) co_return;
  {
    // Read before anything below sets a size, since the first choice would store one.
    const TextSize size = live->preferences().textSize();
    const std::optional<std::string> stored = storedTextSize(live->preferences());
    checks.check("a fresh install uses Medium text, with nothing stored yet",
                 size == TextSize::medium && !stored,
                 [&] { return fmt::format("{}, stored {}", rawValue(size), storedText(stored)); });
  }
  checks.check("Small is the original size and the others are larger", scalesGrowFromSmall(),
               scalesText);

  // Held weakly, so that a sheet closed during a wait reads as null in the loop.
  QPointer<QDialog> sheet = welcomeSheet(window);
  const QDialog* shown = sheet.data();
  if (shown == nullptr) {
    checks.check("the welcome sheet is up for the text size checks", false);
    co_return;
  }
  // The one reference for all three sizes. Comparing with the previous size's frame instead would
  // let a sheet that stays displaced after Large pass at Small.
  const QRect frame = shown->geometry();
  // Widths and heights are whole numbers here, so a difference below 1 means none: 949 fails.
  checks.check("the welcome sheet is 950 × 685",
               std::abs(frame.width() - 950) < 1 && std::abs(frame.height() - 685) < 1,
               [frame] { return fmt::format("{} × {}", frame.width(), frame.height()); });

  // From Medium, this order makes each step a real change (Medium to Large to Small to Medium) and
  // leaves the stage at Medium.
  for (const TextSize size : {TextSize::large, TextSize::small, TextSize::medium}) {
    if (live->preferences().textSize() != size) live->preferences().setTextSize(size);
    co_await selfcheck::settle(waits);
    co_await selfcheck::sleep(waits, relayout);
    // The raw pointers may dangle after the waits, so both are fetched again. If either object is
    // gone, the stage ends here without reporting the remaining checks.
    live = workspace.data();
    shown = sheet.data();
    if (live == nullptr || shown == nullptr) co_return;
    const std::string title(app::title(size));
    const QRect now = shown->geometry();
    checks.check(fmt::format("choosing {} in the welcome flow leaves the sheet where it is (the "
                             "text size control stays under the pointer)",
                             title),
                 now == frame,
                 [&] { return selfcheck::details::twoRects("", now, " vs ", frame); });
    // Nothing is flushed first, unlike in leaveTextSizeLarge: setting the size must by itself have
    // brought it to the file by the end of the waits.
    const std::optional<std::string> stored = storedTextSize(live->preferences());
    checks.check(fmt::format("…and {} is saved", title),
                 live->preferences().textSize() == size && stored == rawValue(size),
                 [&stored] { return "stored " + storedText(stored); });
  }
}

// Both the workspace's own preferences and the process's shared ones must say Large. The detail
// names the one that doesn't, own first: own Large with shared Small prints "small".
void checkTextSizeKept(selfcheck::SmokeChecks& checks, app::Workspace& workspace) {
  const TextSize own = workspace.preferences().textSize();
  const TextSize shared = app::Preferences::shared().textSize();
  checks.check("the text size chosen in the first launch was kept (Large)",
               own == TextSize::large && shared == TextSize::large,
               [&] { return std::string(rawValue(own != TextSize::large ? own : shared)); });
}

// The flush is outside the condition, so a size that is already Large but still waiting to be
// written reaches the file too.
void leaveTextSizeLarge(selfcheck::SmokeChecks& checks, app::Workspace& workspace) {
  if (workspace.preferences().textSize() != TextSize::large)
    workspace.preferences().setTextSize(TextSize::large);
  // The process ends without a pending write reaching the file: write it now.
  workspace.preferences().flush();
  checks.info("left Text Size at Large for the second launch");
}

}  // namespace quorvale::devmodes
