#pragma once

#include "bass/output.h"

namespace bass {

// Opens the default render endpoint in WASAPI's shared mode, event driven, as an Output of
// 32-bit float frames: 7.1 in Windows's slot order, or stereo.
OpenedOutput open_wasapi_output(std::uint32_t rate, int channels);

// Whether the output thread is registered with MMCSS, for the output's report.
bool wasapi_output_real_time();

}  // namespace bass
