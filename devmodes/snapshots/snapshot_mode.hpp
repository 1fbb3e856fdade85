#pragma once

namespace quorvale::devmodes {

// Reserved for the snapshot mode; the library needs at least one translation unit.
inline constexpr const char* snapshotsOption = "--ui-snapshots";

}  // namespace quorvale::devmodes
