/*
 * Asks Windows's audio interfaces about playback devices and turns the answers into plain values
 * that outlive COM. Both searches join COM on the calling thread, create an enumerator and put
 * each device they obtain through the same description step, which reads the name first and the
 * mix format second. A device that does not open still yields a value, marked as not found and
 * carrying the reason. The speaker checks and texts work on those finished values alone.
 */
#include "audio/windows/default_endpoint.h"

#include <windows.h>
// Windows's headers after windows.h.
#include <audioclient.h>
#include <mmdeviceapi.h>
#include <mmreg.h>

#include <array>

#include "text/windows/code_page.h"

namespace vardenkol {
namespace {

// PKEY_Device_FriendlyName, spelt out so that no GUID library is needed.
constexpr PROPERTYKEY kFriendlyName = {
    {0xa45c254e, 0xdf1c, 0x4efd, {0x80, 0x20, 0x67, 0xd1, 0x46, 0xa8, 0x50, 0xe0}}, 14};

// SPEAKER_FRONT_LEFT ... SPEAKER_SIDE_RIGHT of ksmedia.h.
constexpr std::uint32_t kSevenOneSurround = 0x63f;

struct SpeakerName {
  std::uint32_t bit;
  const char* name;
};
// In rising bit order, which is also the order in which the channels of a format follow its mask;
// the names are joined in this order.
constexpr std::array<SpeakerName, 18> kSpeakerNames = {{
    {0x1, "FL"},
    {0x2, "FR"},
    {0x4, "FC"},
    {0x8, "LFE"},
    {0x10, "BL"},
    {0x20, "BR"},
    {0x40, "FLC"},
    {0x80, "FRC"},
    {0x100, "BC"},
    {0x200, "SL"},
    {0x400, "SR"},
    {0x800, "TC"},
    {0x1000, "TFL"},
    {0x2000, "TFC"},
    {0x4000, "TFR"},
    {0x8000, "TBL"},
    {0x10000, "TBC"},
    {0x20000, "TBR"},
}};

// Owns one COM reference: a call fills object through its address, and the destructor releases it.
// After a failed call object can still be null, hence the check.
template <typename T>
class Held {
 public:
  ~Held() {
    if (object) object->Release();
  }
  T* operator->() const { return object; }
  T* object = nullptr;
};

// Declare it before any Held in the same function: locals are destroyed in reverse order, so the
// interfaces are released while COM is still initialised.
class ComHere {
 public:
  ComHere() : result_(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ComHere() {
    // S_FALSE, for a thread already initialised, counts as success and needs its own
    // CoUninitialize. RPC_E_CHANGED_MODE added no initialisation, so there is nothing to undo.
    if (SUCCEEDED(result_)) CoUninitialize();
  }
  ComHere(const ComHere&) = delete;
  ComHere& operator=(const ComHere&) = delete;
  // A thread already in the other apartment can still make the calls below.
  bool usable() const { return SUCCEEDED(result_) || result_ == RPC_E_CHANGED_MODE; }

 private:
  const HRESULT result_;
};

std::string NameOf(IMMDevice* device) {
  Held<IPropertyStore> properties;
  if (FAILED(device->OpenPropertyStore(STGM_READ, &properties.object))) return "?";
  PROPVARIANT value;
  PropVariantInit(&value);
  std::string name = "?";
  // A property the device lacks can come back as success with an empty value, so the type is
  // checked before the string pointer is read.
  if (SUCCEEDED(properties->GetValue(kFriendlyName, &value)) && value.vt == VT_LPWSTR) {
    name = Utf8(value.pwszVal);
  }
  // Frees the string that GetValue allocated, so the name has to be converted before this.
  PropVariantClear(&value);
  return name;
}

// The endpoint's name and the speakers of its shared mix format.
PlaybackEndpoint Described(IMMDevice* device) {
  PlaybackEndpoint endpoint;
  endpoint.name = NameOf(device);
  Held<IAudioClient> client;
  WAVEFORMATEX* mix = nullptr;
  if (FAILED(device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                              reinterpret_cast<void**>(&client.object))) ||
      FAILED(client->GetMixFormat(&mix))) {
    endpoint.error = "the playback device " + endpoint.name + " does not open";
    return endpoint;
  }
  endpoint.found = true;
  endpoint.channels = mix->nChannels;
  // Only the extensible format has a mask, in the 22 bytes that follow the plain structure; cbSize
  // tells whether they are there. Otherwise channelMask stays 0.
  if (mix->wFormatTag == WAVE_FORMAT_EXTENSIBLE && mix->cbSize >= 22) {
    endpoint.channelMask = reinterpret_cast<const WAVEFORMATEXTENSIBLE*>(mix)->dwChannelMask;
  }
  // GetMixFormat leaves the block to the caller to free; what is needed from it has been copied by
  // now.
  CoTaskMemFree(mix);
  return endpoint;
}

// Nothing where the Windows Audio service does not answer.
bool MakeEnumerator(Held<IMMDeviceEnumerator>& enumerator) {
  return SUCCEEDED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                                    __uuidof(IMMDeviceEnumerator),
                                    reinterpret_cast<void**>(&enumerator.object)));
}

PlaybackEndpoint Unfound(std::string why) {
  PlaybackEndpoint none;
  none.error = std::move(why);
  return none;
}

}  // namespace

PlaybackEndpoint FindDefaultEndpoint() {
  const ComHere com;
  Held<IMMDeviceEnumerator> enumerator;
  if (!com.usable() || !MakeEnumerator(enumerator)) {
    return Unfound("the Windows Audio service does not answer");
  }
  Held<IMMDevice> device;
  if (FAILED(enumerator->GetDefaultAudioEndpoint(eRender, eConsole, &device.object))) {
    return Unfound("Windows has no default playback device");
  }
  return Described(device.object);
}

std::vector<PlaybackEndpoint> FindActiveEndpoints() {
  std::vector<PlaybackEndpoint> endpoints;
  const ComHere com;
  Held<IMMDeviceEnumerator> enumerator;
  Held<IMMDeviceCollection> devices;
  UINT count = 0;
  if (!com.usable() || !MakeEnumerator(enumerator) ||
      FAILED(enumerator->EnumAudioEndpoints(eRender, DEVICE_STATE_ACTIVE, &devices.object)) ||
      FAILED(devices->GetCount(&count))) {
    return endpoints;
  }
  for (UINT index = 0; index < count; ++index) {
    Held<IMMDevice> device;
    // A device that cannot be fetched is skipped, but one that does not open is still listed with
    // found false, so callers must check that.
    if (SUCCEEDED(devices->Item(index, &device.object))) {
      endpoints.push_back(Described(device.object));
    }
  }
  return endpoints;
}

// Eight channels alone do not settle it: a mask of 0xff also names eight speakers, but with FLC
// and FRC in place of SL and SR, and is refused here.
bool IsSevenOneSurround(const PlaybackEndpoint& endpoint) {
  return endpoint.found && endpoint.channels == 8 && endpoint.channelMask == kSevenOneSurround;
}

// A mask of 0x3 gives "FL,FR"; a mask of 0, or one with only bits outside the table, gives
// "speakers unnamed".
std::string SpeakerNames(const PlaybackEndpoint& endpoint) {
  std::string names;
  for (const SpeakerName& speaker : kSpeakerNames) {
    if ((endpoint.channelMask & speaker.bit) == 0) continue;
    names += (names.empty() ? "" : ",") + std::string(speaker.name);
  }
  return names.empty() ? "speakers unnamed" : names;
}

std::string SevenOneSurroundFix(const std::string& deviceName) {
  return "in Control Panel > Sound > Playback select " + deviceName +
         ", press Configure, choose 7.1 Surround and finish the wizard";
}

}  // namespace vardenkol
