#pragma once

// How many of the editing and export stages one run goes through: the number of the last
// stage, from the environment, all of them unless it holds a plain whole number.

#include <cstdint>
#include <optional>
#include <string_view>

namespace quorvale::devmodes {

inline constexpr std::int64_t allStages = 99;
inline constexpr const char* stageLimitVariable = "QUORVALE_SMOKE_M2B_UNTIL";

// The whole text must be an optional sign and one or more digits within 64 bits; anything
// else (nothing, spaces, a fraction, a word, out of range) runs every stage.
std::int64_t parseStageLimit(std::optional<std::string_view> value);

// The limit the process environment sets.
std::int64_t stageLimitFromEnvironment();

}  // namespace quorvale::devmodes
