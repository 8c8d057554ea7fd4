#pragma once

// clang-format off
#include <windows.h>
#include <mmdeviceapi.h>
// clang-format on

#include <string>

#include "bass/output.h"
#include "bass/windows/com.h"

namespace bass {

// The render endpoint a 7.1 output plays on: the default one where its shared-mode mix has
// the 7.1 speakers (as every output does), otherwise the one that has them, `keep` first
// when it still does (so that a change of default takes nothing away from a 7.1 endpoint in
// use), otherwise the default. A stereo output takes the default.
struct ChosenEndpoint {
  ComPtr<IMMDevice> device;  // null when there is no default endpoint
  std::wstring id;
  SinkPlace place;  // for the output's report
};
ChosenEndpoint choose_endpoint(IMMDeviceEnumerator& enumerator, int channels,
                               const std::wstring& keep = {});

}  // namespace bass
