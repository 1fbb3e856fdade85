#pragma once

// What the export form's choices write: each gives the whole new settings value for one user
// action, so the sheet sees exactly one change per click or commit.

#include <QString>
#include <optional>

#include "core/export/export_estimator.hpp"
#include "core/model/export_preset.hpp"
#include "core/model/export_settings.hpp"

namespace quorvale::app::export_form {

// A preset's container, codec, quality and scale. The user's GIF options and soundtrack choice
// stay, except that the GIF preset leaves the soundtrack out.
ExportSettings withPreset(ExportSettings settings, ExportPreset preset);

// The rate a custom quality starts from: the estimate's video rate in Mb/s to one decimal, so
// switching to Custom keeps what the previous level would have used.
double customSeed(double videoBitsPerSecond);

// The typed GIF limit clamped into 1...50 fps; what reads as no number is 1.
ExportSettings withGIFRateLimit(ExportSettings settings, double fps);

// "plays at 14.286 fps (GIF delays are in hundredths of a second)", empty without a GIF rate.
QString gifRateNote(const std::optional<double>& gifFrameRate);

// The sentence beside the soundtrack toggle.
QString audioNote(const ExportSettings& settings, const std::optional<Soundtrack>& track);

}  // namespace quorvale::app::export_form
