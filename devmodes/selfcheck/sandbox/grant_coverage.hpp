#pragma once

// Which of a project's paths its grants reach, and how the reopen phase divides its photos
// into those read through the granted folder and the loose ones read through grants of
// their own.

#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/model/access_grant.hpp"
#include "core/model/media_asset.hpp"
#include "core/model/project.hpp"

namespace quorvale::devmodes::sandbox {

// The folder path of a project without a folder grant: no photo lies below it.
inline constexpr std::string_view noFolder = "/nowhere";
// The clips of the reduced copy exported as a GIF and a still.
inline constexpr std::size_t reducedClipCount = 12;

// Whether `path` begins with `folder` + "/".
bool liesBelow(std::string_view path, std::string_view folder);

// A grant with exactly the path, a folder grant of "/", or a folder grant the path lies
// below.
bool isCovered(std::string_view path, std::span<const AccessGrant> grants);
// The needed paths no grant covers, in their order.
std::vector<std::string> uncoveredPaths(std::span<const std::string> needed,
                                        std::span<const AccessGrant> grants);

// The path of the first folder grant, or "/nowhere".
std::string grantedFolderPath(const Project& project);
// The photos that don't lie below the granted folder, in asset order.
std::vector<MediaAsset> loosePhotos(const Project& project);

// The project cut to its first 12 clips (when it has more) at 320 × 180.
Project reducedCopy(Project project);

}  // namespace quorvale::devmodes::sandbox
