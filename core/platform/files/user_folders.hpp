#pragma once

#include <filesystem>

namespace quorvale {

// The per-user base folders of the XDG base-directory convention.
enum class UserFolder {
  data,    // $XDG_DATA_HOME, else ~/.local/share
  config,  // $XDG_CONFIG_HOME, else ~/.config
  cache,   // $XDG_CACHE_HOME, else ~/.cache
};

// The base folder itself. A variable that is unset, empty or not an absolute path is ignored,
// as that convention asks; without a home folder either, the result is empty. Read from
// the environment on every call, never created.
std::filesystem::path userBaseFolder(UserFolder kind);

// Quorvale's own folder inside the base folder ("…/Quorvale"); empty when the base is unknown.
std::filesystem::path applicationFolder(UserFolder kind);

}  // namespace quorvale
