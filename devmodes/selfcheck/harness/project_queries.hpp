#pragma once

// Small read-backs of a project that checks compare and failure details print.

#include <string>
#include <vector>

#include "core/model/project.hpp"

namespace quorvale::selfcheck {

// One text per clip in timeline order: its photo's file name with every ".jpg" and every
// "Sunrise " removed (the sample photos' three digits), or "?" when the photo is not among
// the project's assets.
std::vector<std::string> clipNumbers(const Project& project);

bool containsClipID(const std::vector<Clip>& clips, const Uuid& id);
// True also for no clips.
bool noClipHasTransition(const std::vector<Clip>& clips);
std::vector<Clip> clipsWithTransition(const std::vector<Clip>& clips);
std::vector<std::string> assetFileNames(const std::vector<MediaAsset>& assets);

}  // namespace quorvale::selfcheck
