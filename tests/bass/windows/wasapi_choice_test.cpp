// Which endpoint a 7.1 output plays on and with which period, against a fake device
// enumerator and fake audio clients: wine shows one endpoint per sink of its server and
// refuses IAudioClient3, so neither choice can be shown there in full.

#include <gtest/gtest.h>

// clang-format off
#include <windows.h>
#include <audioclient.h>
#include <mmdeviceapi.h>
// clang-format on

#include <cstring>
#include <string>
#include <vector>

#include "bass/windows/wasapi_endpoint.h"
#include "bass/windows/wasapi_period.h"

namespace bass_test {
namespace {

// Every fake lives on the test's stack: no counts are kept.

// An audio client whose shared-mode mix has `channels` and `mask`, that offers the engine's
// periods through IAudioClient3 as the case says.
class FakeClient final : public IAudioClient3 {
 public:
  // no_audio_client3 does not hand out the interface at all; refuses hands it out but fails the
  // question for its periods; smallest_128 answers with periods down to 128 frames.
  enum class Engine { no_audio_client3, refuses, smallest_128 };

  explicit FakeClient(Engine engine = Engine::no_audio_client3, WORD channels = 8,
                      DWORD mask = KSAUDIO_SPEAKER_7POINT1_SURROUND)
      : engine_(engine), channels_(channels), mask_(mask) {}

  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  // One cast serves every id because IAudioClient3 derives from IAudioClient2, that from
  // IAudioClient and that from IUnknown, so a single pointer is valid as each of them.
  // IAudioClient2 is withheld together with IAudioClient3.
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    const bool three = iid == __uuidof(IAudioClient3) || iid == __uuidof(IAudioClient2);
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IAudioClient) ||
        (three && engine_ != Engine::no_audio_client3)) {
      *object = static_cast<IAudioClient3*>(this);
      return S_OK;
    }
    *object = nullptr;
    // COM asks for a null pointer along with E_NOINTERFACE, so that a caller cannot use a stale
    // one.
    return E_NOINTERFACE;
  }

  HRESULT STDMETHODCALLTYPE Initialize(AUDCLNT_SHAREMODE, DWORD, REFERENCE_TIME, REFERENCE_TIME,
                                       const WAVEFORMATEX*, LPCGUID) override {
    // Leaves a trace of which of the two ways the stream was set up; InitializeSharedAudioStream
    // leaves the other.
    initialised_with = "IAudioClient";
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDevicePeriod(REFERENCE_TIME* standard,
                                            REFERENCE_TIME* smallest) override {
    // REFERENCE_TIME counts 100 ns units, so 100000 is 480 frames at 48 kHz. The cases that fall
    // back to IAudioClient expect this standard period, not the smallest one of 3 ms, which would
    // be 144 frames.
    if (standard != nullptr) *standard = 100000;  // 10 ms
    if (smallest != nullptr) *smallest = 30000;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetMixFormat(WAVEFORMATEX** format) override {
    // The caller of GetMixFormat frees the format with CoTaskMemFree, so it has to come from the
    // matching allocator.
    auto* mix = static_cast<WAVEFORMATEXTENSIBLE*>(CoTaskMemAlloc(sizeof(WAVEFORMATEXTENSIBLE)));
    *mix = {};
    // The channel mask exists only in the extensible form, and this tag tells a reader that it is
    // there.
    mix->Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
    mix->Format.nChannels = channels_;
    mix->Format.nSamplesPerSec = 48000;
    mix->dwChannelMask = mask_;
    *format = &mix->Format;
    return S_OK;
  }
  // Periods are in frames and must be multiples of the fundamental: 128 is four times 32. At 48
  // kHz the standard 480 frames last 10 ms and the smallest 128 about 2.7 ms. When the engine
  // refuses, the outputs stay unwritten.
  HRESULT STDMETHODCALLTYPE GetSharedModeEnginePeriod(const WAVEFORMATEX*, UINT32* standard,
                                                      UINT32* fundamental, UINT32* smallest,
                                                      UINT32* largest) override {
    if (engine_ == Engine::refuses) return E_NOTIMPL;
    *standard = 480;
    *fundamental = 32;
    *smallest = 128;
    *largest = 480;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE InitializeSharedAudioStream(DWORD, UINT32 period, const WAVEFORMATEX*,
                                                        LPCGUID) override {
    // Keeps the period asked for, so a test can tell a stream at 128 frames from one at the
    // standard 480.
    initialised_with = "IAudioClient3 at " + std::to_string(period);
    return S_OK;
  }

  // The methods from here on fail when called: choosing an endpoint and setting up a stream must
  // get by without them.
  HRESULT STDMETHODCALLTYPE GetBufferSize(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetStreamLatency(REFERENCE_TIME*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetCurrentPadding(UINT32*) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsFormatSupported(AUDCLNT_SHAREMODE, const WAVEFORMATEX*,
                                              WAVEFORMATEX**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE Start() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Stop() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE Reset() override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE SetEventHandle(HANDLE) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE GetService(REFIID, void**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE IsOffloadCapable(AUDIO_STREAM_CATEGORY, BOOL*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE SetClientProperties(const AudioClientProperties*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetBufferSizeLimits(const WAVEFORMATEX*, BOOL, REFERENCE_TIME*,
                                                REFERENCE_TIME*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetCurrentSharedModeEnginePeriod(WAVEFORMATEX**, UINT32*) override {
    return E_NOTIMPL;
  }

  // Empty until a stream is set up; a later set-up overwrites an earlier one.
  std::string initialised_with;

 private:
  const Engine engine_;
  const WORD channels_;
  const DWORD mask_;
};

// An endpoint with an id and a client of its own, whose mix format tells the speakers it has.
class FakeDevice final : public IMMDevice {
 public:
  FakeDevice(const wchar_t* id, WORD channels, DWORD mask)
      : id_(id), client_(FakeClient::Engine::no_audio_client3, channels, mask) {}
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // Hands out the client inside this device, so the pointer is good only while the device lives.
  // That client is built with no_audio_client3, so asking for IAudioClient3 here fails and asking
  // for IAudioClient succeeds.
  HRESULT STDMETHODCALLTYPE Activate(REFIID iid, DWORD, PROPVARIANT*, void** object) override {
    return client_.QueryInterface(iid, object);
  }
  // With no property store to read, the name that the choice reports has to come from elsewhere;
  // EndpointChoice still expects it not to be empty.
  HRESULT STDMETHODCALLTYPE OpenPropertyStore(DWORD, IPropertyStore**) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE GetId(LPWSTR* id) override {
    // Room for the terminating null too: "device 0" has 8 characters, so 9 are copied. The caller
    // frees the string with CoTaskMemFree.
    const std::size_t bytes = (id_.size() + 1) * sizeof(wchar_t);
    *id = static_cast<LPWSTR>(CoTaskMemAlloc(bytes));
    std::memcpy(*id, id_.c_str(), bytes);
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetState(DWORD* state) override {
    *state = DEVICE_STATE_ACTIVE;
    return S_OK;
  }

 private:
  const std::wstring id_;
  FakeClient client_;
};

// Enumerator and collection in one object, so the list needs no lifetime of its own. Both bases
// bring an IUnknown, and the single set of overrides below serves the two.
class FakeEnumerator final : public IMMDeviceEnumerator, public IMMDeviceCollection {
 public:
  // The first device is the default one.
  explicit FakeEnumerator(std::vector<FakeDevice*> devices) : devices_(std::move(devices)) {}

  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID, void** object) override {
    *object = nullptr;
    return E_NOINTERFACE;
  }

  // Data flow and state mask are ignored: every listed device counts as an active output.
  HRESULT STDMETHODCALLTYPE EnumAudioEndpoints(EDataFlow, DWORD,
                                               IMMDeviceCollection** collection) override {
    *collection = this;
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE GetDefaultAudioEndpoint(EDataFlow, ERole, IMMDevice** device) override {
    // The same code Windows gives when there is no endpoint for the role.
    if (devices_.empty()) return E_NOTFOUND;
    *device = devices_.front();
    return S_OK;
  }
  // An endpoint to keep cannot be fetched by its id here; it has to be found by going through the
  // collection.
  HRESULT STDMETHODCALLTYPE GetDevice(LPCWSTR, IMMDevice**) override { return E_NOTIMPL; }
  HRESULT STDMETHODCALLTYPE RegisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }
  HRESULT STDMETHODCALLTYPE
  UnregisterEndpointNotificationCallback(IMMNotificationClient*) override {
    return E_NOTIMPL;
  }

  HRESULT STDMETHODCALLTYPE GetCount(UINT* count) override {
    *count = static_cast<UINT>(devices_.size());
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE Item(UINT index, IMMDevice** device) override {
    if (index >= devices_.size()) return E_INVALIDARG;
    *device = devices_[index];
    return S_OK;
  }

 private:
  // Not owned: whoever builds the enumerator keeps the devices alive as long as it is used.
  std::vector<FakeDevice*> devices_;
};

// Both masks have eight speakers, so the channel count cannot tell them apart. This one has side
// and back pairs, while the wide one has a second front pair in place of the sides.
constexpr DWORD seven_one = KSAUDIO_SPEAKER_7POINT1_SURROUND;
constexpr DWORD seven_one_wide = KSAUDIO_SPEAKER_7POINT1;

struct EndpointCase {
  const char* name;
  // Where the default (the first) and the others stand.
  std::vector<std::pair<WORD, DWORD>> devices;
  int channels;
  // The id passed to choose_endpoint as the one to stay on, if it still fits.
  const wchar_t* keep;
  const wchar_t* chosen;
  bool seven_one_chosen;
};

class EndpointChoice : public testing::TestWithParam<EndpointCase> {};

TEST_P(EndpointChoice, PrefersTheSevenOneSpeakers) {
  const EndpointCase& param = GetParam();
  std::vector<std::wstring> ids;
  std::vector<std::unique_ptr<FakeDevice>> devices;
  std::vector<FakeDevice*> listed;
  for (const auto& [channels, mask] : param.devices) {
    // The size is read before the push, so the ids run from "device 0" and match the positions in
    // the case's list.
    ids.push_back(L"device " + std::to_wstring(ids.size()));
    devices.push_back(std::make_unique<FakeDevice>(ids.back().c_str(), channels, mask));
    // The devices are on the heap, so these pointers stay valid when the vector of owners grows.
    listed.push_back(devices.back().get());
  }
  FakeEnumerator enumerator(listed);
  const bass::ChosenEndpoint chosen = bass::choose_endpoint(enumerator, param.channels, param.keep);
  EXPECT_EQ(chosen.id, param.chosen);
  EXPECT_EQ(chosen.place.seven_one, param.seven_one_chosen);
  // A stereo output plays on the default endpoint whatever it is: nothing to report.
  ASSERT_EQ(chosen.place.followed, param.channels == 8);
  // The rest of the place is checked only for an 8-channel output, which follows the 7.1 speakers.
  if (!chosen.place.followed) return;
  // The fake enumerator names its first device as the default, and that is "device 0".
  EXPECT_EQ(chosen.place.is_default, chosen.id == L"device 0");
  EXPECT_FALSE(chosen.place.name.empty());
}

// In OtherOverAStereoDefault the stereo (3) and 5.1 (0x3f) endpoints are passed over for device 2.
// In TheOneInUseKept devices 1 and 2 fit equally, and the kept id decides for 2. In
// NoneWithThemTheDefault the wide endpoint has eight channels but the wrong speakers, so the
// stereo default is taken.
INSTANTIATE_TEST_SUITE_P(
    Wasapi, EndpointChoice,
    testing::Values(
        EndpointCase{
            "DefaultWithTheSpeakers", {{8, seven_one}, {8, seven_one}}, 8, L"", L"device 0", true},
        EndpointCase{"OtherOverAStereoDefault",
                     {{2, 3}, {6, 0x3f}, {8, seven_one}},
                     8,
                     L"",
                     L"device 2",
                     true},
        EndpointCase{"TheOneInUseKept",
                     {{2, 3}, {8, seven_one}, {8, seven_one}},
                     8,
                     L"device 2",
                     L"device 2",
                     true},
        EndpointCase{
            "NoneWithThemTheDefault", {{2, 3}, {8, seven_one_wide}}, 8, L"", L"device 0", false},
        EndpointCase{"StereoTheDefault", {{2, 3}, {8, seven_one}}, 2, L"", L"device 0", false}),
    [](const auto& info) { return info.param.name; });

TEST(EndpointChoiceWithout, NoDefaultEndpointIsNone) {
  // With no devices GetDefaultAudioEndpoint fails and the count is 0, so neither way yields an
  // endpoint.
  FakeEnumerator enumerator({});
  EXPECT_EQ(bass::choose_endpoint(enumerator, 8).device, nullptr);
}

struct PeriodCase {
  const char* name;
  FakeClient::Engine engine;
  // The trace expected in FakeClient, which shows the interface used and, for IAudioClient3, the
  // period.
  const char* initialised_with;
  bass::DevicePeriod period;
};

class SharedPeriod : public testing::TestWithParam<PeriodCase> {};

TEST_P(SharedPeriod, IsTheEnginesSmallestWhereItOffersOne) {
  FakeClient client(GetParam().engine);
  WAVEFORMATEX format{};
  // The rate is what turns the device period into frames: 100000 units of 100 ns at 48000 Hz make
  // 480.
  format.nSamplesPerSec = 48000;
  const bass::SharedStream stream = bass::initialise_shared_stream(client, format);
  EXPECT_EQ(stream.result, S_OK);
  EXPECT_EQ(client.initialised_with, GetParam().initialised_with);
  EXPECT_EQ(stream.period.frames, GetParam().period.frames);
  EXPECT_EQ(stream.period.smallest, GetParam().period.smallest);
}

// Refused and missing must end alike, at 480 frames through IAudioClient, although the first fails
// only after the newer interface was obtained.
INSTANTIATE_TEST_SUITE_P(
    Wasapi, SharedPeriod,
    testing::Values(
        PeriodCase{
            "Offered", FakeClient::Engine::smallest_128, "IAudioClient3 at 128", {128, true}},
        PeriodCase{"RefusedAsUnderWine", FakeClient::Engine::refuses, "IAudioClient", {480, false}},
        PeriodCase{"Missing", FakeClient::Engine::no_audio_client3, "IAudioClient", {480, false}}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace bass_test
