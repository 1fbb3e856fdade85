#pragma once

// The texts the export sheet shows, as plain functions of what it reads, so that they are the
// same in the sheet, its snapshots and its tests.

#include <QString>
#include <filesystem>
#include <optional>

#include "app/exporting/export_session.hpp"
#include "core/base/frame_rate.hpp"
#include "core/export/export_progress.hpp"
#include "core/model/export_settings.hpp"

namespace quorvale::app::export_texts {

QString title(const ExportSession::Phase& phase,
              const std::optional<std::filesystem::path>& destination);
QString subtitle(const QString& documentName, std::int64_t width, std::int64_t height,
                 const FrameRate& rate, std::int64_t totalFrames);
// One line naming codec, container, scale and quality ("H.264 · MP4 · 100% · medium quality").
QString settingsSummary(const ExportSettings& settings);

// The progress page's figures; no progress reads as not yet started.
QString percentText(const std::optional<ExportProgress>& progress);
double barFraction(const std::optional<ExportProgress>& progress);
int accessiblePercent(const std::optional<ExportProgress>& progress);
QString timeLeftText(const std::optional<ExportProgress>& progress, bool cancelling);
QString framesText(const std::optional<ExportProgress>& progress);
QString speedText(const std::optional<ExportProgress>& progress);
QString elapsedText(const std::optional<ExportProgress>& progress);

// The finished page's facts.
QString lengthText(double seconds, std::int64_t frames);
QString frameText(std::int64_t width, std::int64_t height);
QString tookText(double elapsedSeconds, std::int64_t frames);
QString nothingWrittenNote(const std::filesystem::path& destination);

// A count grouped as the user's locale writes it ("1,234").
QString groupedCount(std::int64_t count);

}  // namespace quorvale::app::export_texts
