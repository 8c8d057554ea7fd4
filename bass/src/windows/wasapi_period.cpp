/*
 * Makes up to two attempts to initialise the same client: a failed result from the first, whatever
 * the cause, sends control to the second, and both give the period in frames.
 */
#include "bass/windows/wasapi_period.h"

#include "bass/windows/com.h"

namespace bass {

namespace {

// Zero asks the shared-mode engine for the smallest buffer it grants.
constexpr REFERENCE_TIME smallest_buffer = 0;
// REFERENCE_TIME counts in units of 100 nanoseconds.
constexpr REFERENCE_TIME units_per_second = 10'000'000;

SharedStream with_smallest_period(IAudioClient& client, const WAVEFORMATEX& format) {
  IAudioClient3* client3_raw = nullptr;
  if (FAILED(
          client.QueryInterface(__uuidof(IAudioClient3), reinterpret_cast<void**>(&client3_raw)))) {
    // The result is still E_FAIL here, which sends the caller to its fallback.
    return {};
  }
  const ComPtr<IAudioClient3> client3(client3_raw);
  UINT32 default_period = 0;
  UINT32 fundamental = 0;
  UINT32 smallest = 0;
  UINT32 largest = 0;
  if (FAILED(client3->GetSharedModeEnginePeriod(&format, &default_period, &fundamental, &smallest,
                                                &largest)) ||
      smallest == 0) {
    return {};
  }
  const HRESULT result = client3->InitializeSharedAudioStream(AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                                              smallest, &format, nullptr);
  // The period is filled in even when the call was refused; the caller drops the whole value then.
  return {result, {smallest, true}};
}

}  // namespace

SharedStream initialise_shared_stream(IAudioClient& client, const WAVEFORMATEX& format) {
  if (SharedStream stream = with_smallest_period(client, format); SUCCEEDED(stream.result)) {
    return stream;
  }
  SharedStream stream;
  stream.result = client.Initialize(AUDCLNT_SHAREMODE_SHARED, AUDCLNT_STREAMFLAGS_EVENTCALLBACK,
                                    smallest_buffer, 0, &format, nullptr);
  REFERENCE_TIME default_period = 0;
  if (SUCCEEDED(stream.result) && SUCCEEDED(client.GetDevicePeriod(&default_period, nullptr))) {
    // Multiplying first keeps the fraction of a second: 100,000 units at 48000 Hz give 480 frames.
    // Any part of a frame is cut off.
    stream.period.frames =
        static_cast<std::uint32_t>(default_period * format.nSamplesPerSec / units_per_second);
  }
  return stream;
}

}  // namespace bass
