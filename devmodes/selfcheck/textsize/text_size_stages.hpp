#pragma once

// The self-check's stages that follow the interface's text size: chosen from View ▸ Text Size
// with the timeline growing along, changed while the welcome sheet is up without moving it and
// stored at once, left at Large at the end of a first run and found again by a second launch.
// Stored values are read from the preferences file, as the next launch reads them.

#include <QPointer>
#include <QWidget>
#include <optional>
#include <string>

#include "app/settings/preferences.hpp"
#include "app/workspace/workspace.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/harness/task.hpp"
#include "devmodes/selfcheck/harness/waits.hpp"

namespace quorvale::devmodes {

// The text size's string in the preferences file: none for no file, no key or no string.
std::optional<std::string> storedTextSize(const app::Preferences& preferences);
// "nil", or the stored text.
std::string storedText(const std::optional<std::string>& stored);

// "Text size (View menu and timeline)": the menu lists and ticks the sizes, the timeline's
// headers, ruler and pane grow with the text, the saved pane sizes stay. Ends at Medium.
selfcheck::Task<void> checkTextSizeMenuAndTimeline(selfcheck::SmokeChecks& checks,
                                                   const selfcheck::Waits& waits,
                                                   QPointer<app::Workspace> workspace,
                                                   QPointer<QWidget> window);

// "Text size (welcome flow)", while the welcome sheet is up on `window`. Ends at Medium.
selfcheck::Task<void> checkTextSizeInWelcomeFlow(selfcheck::SmokeChecks& checks,
                                                 const selfcheck::Waits& waits,
                                                 QPointer<app::Workspace> workspace,
                                                 QPointer<QWidget> window);

// The second launch's check that the first left Large behind.
void checkTextSizeKept(selfcheck::SmokeChecks& checks, app::Workspace& workspace);

// Sets Large for the next launch, writes it out, and says so.
void leaveTextSizeLarge(selfcheck::SmokeChecks& checks, app::Workspace& workspace);

}  // namespace quorvale::devmodes
