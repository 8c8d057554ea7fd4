/*
 * Picks the render endpoint to play on and describes it for the output's report. choose_endpoint()
 * tries the default first and searches the other active endpoints only when eight channels are
 * wanted and the default does not mix 7.1. A running output calls it again when endpoints change
 * and compares the returned id with its own, so the same conditions must lead to the same choice.
 * Failures while probing an endpoint only make it less eligible or leave its name or id empty.
 */
#include "bass/windows/wasapi_endpoint.h"

// clang-format off
#include <audioclient.h>
#include <propsys.h>
// clang-format on

#include <algorithm>
#include <vector>

namespace bass {

namespace {

// PKEY_Device_FriendlyName, spelt out so that no GUID library is needed.
constexpr PROPERTYKEY friendly_name_key = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

std::wstring id_of(IMMDevice& device) {
  LPWSTR id = nullptr;
  if (FAILED(device.GetId(&id)) || id == nullptr) return {};
  // GetId() allocates the text for the caller, so it is copied and then freed.
  std::wstring copy(id);
  CoTaskMemFree(id);
  return copy;
}

std::string utf8_of(const wchar_t* text) {
  const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
  // The size counts the closing zero: "abc" gives 4 and is cut back to 3 below. 0 is a failure and
  // 1 an empty text.
  if (size <= 1) return {};
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text, -1, utf8.data(), size, nullptr, nullptr);
  utf8.resize(static_cast<std::size_t>(size - 1));
  return utf8;
}

// The name Windows shows for it ("Speakers (USB Audio)"), else its id.
std::string name_of(IMMDevice& device, const std::wstring& id) {
  IPropertyStore* store_raw = nullptr;
  std::string name;
  if (SUCCEEDED(device.OpenPropertyStore(STGM_READ, &store_raw))) {
    const ComPtr<IPropertyStore> store(store_raw);
    PROPVARIANT value;
    // Initialised first, so that PropVariantClear() is valid even when GetValue() fails.
    PropVariantInit(&value);
    if (SUCCEEDED(store->GetValue(friendly_name_key, &value)) && value.vt == VT_LPWSTR) {
      // Copied into `name` before the clear below frees the text.
      name = utf8_of(value.pwszVal);
    }
    PropVariantClear(&value);
  }
  return name.empty() ? utf8_of(id.c_str()) : name;
}

// Whether the endpoint's shared-mode mix has the eight speakers of 7.1.
bool mixes_seven_one(IMMDevice& device) {
  IAudioClient* client_raw = nullptr;
  if (FAILED(device.Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                             reinterpret_cast<void**>(&client_raw)))) {
    return false;
  }
  const ComPtr<IAudioClient> client(client_raw);
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(client->GetMixFormat(&mix)) || mix == nullptr) return false;
  bool seven_one = false;
  // The tag is checked before the cast, as only the extensible format has a speaker mask. Eight
  // channels in another arrangement do not count.
  if (mix->nChannels == 8 && mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE) {
    const auto* extensible = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix);
    seven_one = extensible->dwChannelMask == KSAUDIO_SPEAKER_7POINT1_SURROUND;
  }
  CoTaskMemFree(mix);
  return seven_one;
}

struct Candidate {
  ComPtr<IMMDevice> device;
  std::wstring id;
};

std::vector<Candidate> active_endpoints(IMMDeviceEnumerator& enumerator) {
  std::vector<Candidate> found;
  IMMDeviceCollection* collection_raw = nullptr;
  if (FAILED(enumerator.EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &collection_raw))) {
    return found;
  }
  const ComPtr<IMMDeviceCollection> collection(collection_raw);
  UINT count = 0;
  if (FAILED(collection->GetCount(&count))) return found;
  for (UINT index = 0; index < count; ++index) {
    IMMDevice* device_raw = nullptr;
    // An endpoint that cannot be fetched is passed over, and the rest are still considered.
    if (FAILED(collection->Item(index, &device_raw))) continue;
    ComPtr<IMMDevice> device(device_raw);
    std::wstring id = id_of(*device);
    found.push_back({std::move(device), std::move(id)});
  }
  return found;
}

ChosenEndpoint chosen(ComPtr<IMMDevice> device, std::wstring id, bool seven_one, bool is_default) {
  ChosenEndpoint endpoint{std::move(device), std::move(id), {}};
  endpoint.place.followed = true;
  // Read from `endpoint`, since the parameters have been moved from by now.
  endpoint.place.name = name_of(*endpoint.device, endpoint.id);
  endpoint.place.seven_one = seven_one;
  endpoint.place.is_default = is_default;
  return endpoint;
}

}  // namespace

ChosenEndpoint choose_endpoint(IMMDeviceEnumerator& enumerator, int channels,
                               const std::wstring& keep) {
  IMMDevice* default_raw = nullptr;
  if (FAILED(enumerator.GetDefaultAudioEndpoint(eRender, eConsole, &default_raw))) return {};
  ComPtr<IMMDevice> fallback(default_raw);
  std::wstring default_id = id_of(*fallback);
  // Stereo takes the default without probing its mix and leaves `place` as it was made.
  if (channels != 8) return {std::move(fallback), std::move(default_id), {}};
  if (mixes_seven_one(*fallback)) {
    return chosen(std::move(fallback), std::move(default_id), true, true);
  }
  std::vector<Candidate> others = active_endpoints(enumerator);
  // The one in use first.
  std::stable_partition(others.begin(), others.end(),
                        [&](const Candidate& other) { return !keep.empty() && other.id == keep; });
  for (Candidate& other : others) {
    // The default is in this list too and has already failed the test.
    if (other.id != default_id && mixes_seven_one(*other.device)) {
      return chosen(std::move(other.device), std::move(other.id), true, false);
    }
  }
  // No endpoint mixes 7.1: the default is returned all the same, with `seven_one` false in its
  // report.
  return chosen(std::move(fallback), std::move(default_id), false, true);
}

}  // namespace bass
