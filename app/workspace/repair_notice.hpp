#pragma once

// What the alert after opening a repaired project file says: each thing reading left out or
// changed, in words, with its count grouped as the user's locale groups digits.

#include <QString>

#include "core/model/project_codec.hpp"

namespace quorvale::app {

// The sentences under "… was repaired as it opened.", ending with what saving does; empty
// when reading repaired nothing.
QString repairNoticeDetail(const ProjectCodec::DecodeReport& report);

}  // namespace quorvale::app
