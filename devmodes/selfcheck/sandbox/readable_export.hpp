#pragma once

// The two checks both ends of the chain make on their project: every photo can be read now,
// and the project exports as a movie of the right length, with its sound.

#include <string>
#include <string_view>

#include "core/model/export_settings.hpp"
#include "core/model/project.hpp"
#include "devmodes/selfcheck/harness/smoke_checks.hpp"
#include "devmodes/selfcheck/sandbox/phase_context.hpp"
#include "devmodes/selfcheck/sandbox/phase_runner.hpp"

namespace quorvale::devmodes::sandbox {

// The movie the checks export: high-quality H.264 in MPEG-4 at full scale, with sound.
ExportSettings checkMovieSettings();

// Whether an export result agrees with the project it was made from and with what the file
// reads back as: every frame, a file that is not empty, a length within 0.1 s of the
// timeline's, and one audio track exactly when the project has a soundtrack.
bool exportAgrees(const ExportResult& result, const Project& project, double seconds,
                  std::int64_t audioTracks);

// Checks "every image is readable " + context on the project at 320 × 180, exports that as
// `fileName` into the working folder, checks the movie, and removes it again. An export that
// fails or takes too long ends the phase with its error.
selfcheck::Task<PhaseResult> checkReadableAndExport(selfcheck::SmokeChecks& checks,
                                                    const PhaseContext& context, Project project,
                                                    std::string contextText, std::string fileName);

}  // namespace quorvale::devmodes::sandbox
