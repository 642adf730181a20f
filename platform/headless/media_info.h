#pragma once
// The headless backend reads the size of pictures and the length of sounds from
// their files' headers, as the core's reader gives them.
#include "platform/core/media_info.h"

namespace pf::headless {

using pf::pngSize;
using pf::soundLengthMs;

}  // namespace pf::headless
