#pragma once

// The end-of-export notice: no permission prompt in a test run, nothing posted while the
// application is frontmost, a notice for an export that ends in the background, and one for
// an export that fails.

#include "app/exporting/export_notifier.hpp"
#include "devmodes/selfcheck/onboarding/stage_support.hpp"

namespace quorvale::devmodes {

// "ExportNotice(title: \"…\", body: \"…\")", or "nil".
std::string noticeText(const std::vector<app::ExportNotice>& delivered);

// Whether exactly one notice came after the first `before`, announcing the finished file.
bool announcedOnce(const std::vector<app::ExportNotice>& delivered, std::size_t before,
                   std::string_view fileName);
// Whether a notice came after the first `before` and the last one says the export failed.
bool announcedFailure(const std::vector<app::ExportNotice>& delivered, std::size_t before);

// The stage "Export finished notice"; ends with an error when an export runs out of time,
// the window goes away or the run is interrupted.
StageTask checkExportNotice(RunState& run);

}  // namespace quorvale::devmodes
