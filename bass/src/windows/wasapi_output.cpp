#include "bass/windows/wasapi_output.h"

// clang-format off
#include <windows.h>
#include <audioclient.h>
#include <avrt.h>
#include <mmdeviceapi.h>
// clang-format on

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <thread>

#include "bass.h"
#include "bass/output_thread.h"
#include "bass/paced_output.h"
#include "bass/windows/com.h"
#include "bass/windows/wasapi_endpoint.h"
#include "bass/windows/wasapi_period.h"

namespace bass {

namespace {

// The mixer's frames go in 128-frame periods (2.7 ms at 48 kHz), four kept ahead at rest, as
// on ALSA. The shared-mode engine takes a whole device period (its smallest where it offers
// one, 10 ms by default) at each event, which the pacing learns as its take and keeps on our
// side besides.
constexpr std::size_t period_frames = 128;
constexpr std::size_t queued_periods = 4;
// How long one wait for the device's event lasts before the pacing looks at it again.
constexpr DWORD wait_slice_ms = 100;
// After this long with nothing sounded the stream is stopped until the next start: a stream of
// silence costs the system's engine, and the sound server under wine, as much as a playing one.
constexpr std::uint32_t rest_after_ms = 500;
// How often a resting output looks whether its device is still there.
constexpr DWORD rest_look_ms = 1000;

// KSDATAFORMAT_SUBTYPE_IEEE_FLOAT, spelt out so that no GUID library is needed.
constexpr GUID ieee_float_subtype = {
    0x00000003, 0x0000, 0x0010, {0x80, 0x00, 0x00, 0xaa, 0x00, 0x38, 0x9b, 0x71}};

// Output threads registered with MMCSS now; one let go of but still ending may overlap the next.
std::atomic<int> registered_output_threads{0};

// Windows's slot order for 7.1 (KSAUDIO_SPEAKER_7POINT1_SURROUND) and stereo.
std::vector<std::optional<Speaker>> layout_of(int channels) {
  if (channels == 2) return {Speaker::front_left, Speaker::front_right};
  return {Speaker::front_left, Speaker::front_right, Speaker::centre,    Speaker::lfe,
          Speaker::rear_left,  Speaker::rear_right,  Speaker::side_left, Speaker::side_right};
}

WAVEFORMATEXTENSIBLE format_of(std::uint32_t rate, int channels) {
  WAVEFORMATEXTENSIBLE format{};
  format.Format.wFormatTag = WAVE_FORMAT_EXTENSIBLE;
  format.Format.nChannels = static_cast<WORD>(channels);
  format.Format.nSamplesPerSec = rate;
  format.Format.wBitsPerSample = 32;
  format.Format.nBlockAlign = static_cast<WORD>(channels * sizeof(float));
  format.Format.nAvgBytesPerSec = rate * format.Format.nBlockAlign;
  format.Format.cbSize = sizeof(WAVEFORMATEXTENSIBLE) - sizeof(WAVEFORMATEX);
  format.Samples.wValidBitsPerSample = 32;
  format.dwChannelMask = channels == 2 ? KSAUDIO_SPEAKER_STEREO : KSAUDIO_SPEAKER_7POINT1_SURROUND;
  format.SubFormat = ieee_float_subtype;
  return format;
}

// Names the calling thread where Windows can (SetThreadDescription came with Windows 10 1607),
// so that a debugger or a profiler shows which thread plays.
void name_this_thread(const wchar_t* name) {
  using SetDescription = HRESULT(WINAPI*)(HANDLE, PCWSTR);
  const HMODULE kernel = GetModuleHandleW(L"kernel32.dll");
  if (kernel == nullptr) return;
  const auto set = reinterpret_cast<SetDescription>(
      reinterpret_cast<void*>(GetProcAddress(kernel, "SetThreadDescription")));
  if (set != nullptr) set(GetCurrentThread(), name);
}

// What wakes a resting output: the engine at the next start, stop() and the endpoint watch.
// An event of its own, so that nothing the device still signals wakes a stopped stream.
class Alarm final : public Waker {
 public:
  Alarm() : event_(CreateEventW(nullptr, FALSE, FALSE, nullptr)) {}
  ~Alarm() override {
    if (event_ != nullptr) CloseHandle(event_);
  }
  Alarm(const Alarm&) = delete;
  Alarm& operator=(const Alarm&) = delete;

  bool ok() const { return event_ != nullptr; }
  HANDLE event() const { return event_; }
  void arm() { rung_.store(false); }
  bool rung() const { return rung_.load(); }
  void wake() override {
    rung_.store(true);
    SetEvent(event_);
  }

 private:
  const HANDLE event_;
  std::atomic<bool> rung_{false};
};

// Tells the output when the endpoints change (the default one for the console role, one
// added or become active): the stream stays where it is, so the output looks again which
// endpoint it should play on, and counts as lost when that is another one.
class EndpointWatch final : public IMMNotificationClient {
 public:
  EndpointWatch(std::atomic<bool>& changed, HANDLE wake, HANDLE wake_at_rest)
      : changed_(changed), wake_(wake), wake_at_rest_(wake_at_rest) {}

  HRESULT STDMETHODCALLTYPE OnDefaultDeviceChanged(EDataFlow flow, ERole role,
                                                   LPCWSTR /*id*/) override {
    if (flow == eRender && role == eConsole) tell();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceStateChanged(LPCWSTR, DWORD state) override {
    if (state == DEVICE_STATE_ACTIVE) tell();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceAdded(LPCWSTR) override {
    tell();
    return S_OK;
  }
  HRESULT STDMETHODCALLTYPE OnDeviceRemoved(LPCWSTR) override { return S_OK; }
  HRESULT STDMETHODCALLTYPE OnPropertyValueChanged(LPCWSTR, const PROPERTYKEY) override {
    return S_OK;
  }

  // Owned by the output, which unregisters it before it goes: no count to keep.
  ULONG STDMETHODCALLTYPE AddRef() override { return 1; }
  ULONG STDMETHODCALLTYPE Release() override { return 1; }
  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override {
    if (iid == __uuidof(IUnknown) || iid == __uuidof(IMMNotificationClient)) {
      *object = static_cast<IMMNotificationClient*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }

 private:
  void tell() {
    changed_.store(true);
    SetEvent(wake_);
    SetEvent(wake_at_rest_);
  }

  std::atomic<bool>& changed_;
  const HANDLE wake_;
  const HANDLE wake_at_rest_;
};

// What an open found: the endpoint, the stream on it and its period.
struct OpenedStream {
  std::wstring endpoint;
  SinkPlace place;
  DevicePeriod period;
};

// One initialised stream and the pacing of its frames, owned by the thread that plays it.
class WasapiOutput final : public PacedOutput {
 public:
  WasapiOutput(ComPtr<IMMDeviceEnumerator> enumerator, ComPtr<IAudioClient> client,
               ComPtr<IAudioRenderClient> render, HANDLE event, std::shared_ptr<Alarm> alarm,
               int channels, const Geometry& geometry, OpenedStream opened)
      : PacedOutput(geometry),
        enumerator_(std::move(enumerator)),
        client_(std::move(client)),
        render_(std::move(render)),
        event_(event),
        alarm_(std::move(alarm)),
        channels_(channels),
        opened_(std::move(opened)),
        watch_(endpoints_changed_, event, alarm_->event()) {
    enumerator_->RegisterEndpointNotificationCallback(&watch_);
  }
  ~WasapiOutput() override {
    close();
    CloseHandle(event_);
  }

  std::vector<std::optional<Speaker>> layout() const { return layout_of(channels_); }
  DevicePeriod device_period() const { return opened_.period; }

  // The playing thread's body: mixes and writes until stopped or the device goes, then lets
  // the stream go on this thread, inside its own COM.
  void play(Renderer& renderer) {
    name_this_thread(L"bass-output");
    const ComOnThisThread com;
    if (opened_.place.followed) renderer.placed(opened_.place);
    DWORD task = 0;
    const HANDLE mmcss = AvSetMmThreadCharacteristicsW(L"Pro Audio", &task);
    if (mmcss != nullptr) registered_output_threads.fetch_add(1);
    run(renderer);
    close();
    if (mmcss != nullptr) {
      AvRevertMmThreadCharacteristics(mmcss);
      registered_output_threads.fetch_sub(1);
    }
  }

 private:
  void close() {
    if (!client_) return;
    enumerator_->UnregisterEndpointNotificationCallback(&watch_);
    client_->Stop();
    render_.reset();
    client_.reset();
    enumerator_.reset();
  }

  // Whether the stream still plays where it should; `padding` what the device holds.
  bool still_here(UINT32& padding) {
    if (endpoints_changed_.exchange(false) &&
        choose_endpoint(*enumerator_, channels_, opened_.endpoint).id != opened_.endpoint) {
      return false;
    }
    // Any failure here (AUDCLNT_E_DEVICE_INVALIDATED, AUDCLNT_E_SERVICE_NOT_RUNNING) ends
    // this stream for good; the engine opens a new one.
    return SUCCEEDED(client_->GetCurrentPadding(&padding));
  }

  Look look_at(DeviceLook& look) override {
    UINT32 padding = 0;
    if (!still_here(padding)) return Look::lost;
    const std::size_t buffer = geometry().buffer;
    look = {buffer - std::min<std::size_t>(padding, buffer), started_,
            started_ ? std::optional<std::int64_t>(padding) : std::nullopt};
    return Look::seen;
  }

  // On the event, so that a stop or a change of device cuts the nap short.
  void nap(std::chrono::microseconds nap) override {
    WaitForSingleObject(event_, static_cast<DWORD>((nap.count() + 999) / 1000));
  }

  bool wait_for_device() override {
    WaitForSingleObject(event_, wait_slice_ms);
    return true;
  }

  void wake() override {
    SetEvent(event_);
    SetEvent(alarm_->event());
  }

  // Mixed straight into the device's buffer, once the period is due.
  Wait write_period() override {
    const std::size_t period = geometry().period;
    if (!mix(period)) return Wait::lost;
    // Started on the first period, so that a start waits behind as few frames as can be.
    if (!started_) {
      if (FAILED(client_->Start())) return Wait::lost;
      started_ = true;
    }
    if (quiet_frames_ < std::size_t{rest_after_ms} * geometry().rate / 1000) return Wait::ready;
    return rest();
  }

  // Mixes `frames` into the device's buffer.
  bool mix(std::size_t frames) {
    BYTE* data = nullptr;
    if (FAILED(render_->GetBuffer(static_cast<UINT32>(frames), &data))) return false;
    renderer().render(reinterpret_cast<float*>(data), frames);
    if (FAILED(render_->ReleaseBuffer(static_cast<UINT32>(frames), 0))) return false;
    pacing().wrote(frames);
    quiet_frames_ = renderer().sounded() ? 0 : quiet_frames_ + frames;
    return true;
  }

  // Stops the stream, drops the silence it holds and sleeps until a start, a stop or a change
  // of device; a start goes into the empty buffer with the mark behind it, then the stream
  // runs again.
  Wait rest() {
    if (FAILED(client_->Stop()) || FAILED(client_->Reset())) return Wait::lost;
    started_ = false;
    quiet_frames_ = 0;
    alarm_->arm();
    renderer().rest(alarm_);
    while (!alarm_->rung()) {
      if (stopping()) return Wait::stopping;
      UINT32 padding = 0;
      if (!still_here(padding)) return Wait::lost;
      WaitForSingleObject(alarm_->event(), rest_look_ms);
    }
    pacing().restarted(false, Pacing::Clock::now());
    if (!mix(geometry().queued)) return Wait::lost;
    if (FAILED(client_->Start())) return Wait::lost;
    started_ = true;
    return Wait::ready;
  }

  ComPtr<IMMDeviceEnumerator> enumerator_;
  ComPtr<IAudioClient> client_;
  ComPtr<IAudioRenderClient> render_;
  const HANDLE event_;  // set by the device at each period, and by stop() and the watch
  const std::shared_ptr<Alarm> alarm_;
  const int channels_;
  const OpenedStream opened_;
  std::atomic<bool> endpoints_changed_{false};
  EndpointWatch watch_;
  bool started_ = false;
  std::size_t quiet_frames_ = 0;  // mixed since the mixer last sounded anything
};

// A thread left running inside bass.dll keeps it loaded for the rest of the process, so that
// the program's FreeLibrary cannot pull the code from under it.
void keep_library_loaded() {
  HMODULE module = nullptr;
  GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_PIN,
                     reinterpret_cast<LPCWSTR>(&keep_library_loaded), &module);
}

}  // namespace

OpenedOutput open_wasapi_output(std::uint32_t rate, int channels) {
  if (channels != 2 && channels != 8) return {nullptr, BASS_ERR_DEVICE_FORMAT};
  // Only the library's own threads open, so COM is never initialised on a caller's.
  static thread_local const ComOnThisThread com;
  if (!com.ok()) return {nullptr, BASS_ERR_NO_OUTPUT};

  IMMDeviceEnumerator* enumerator_raw = nullptr;
  if (FAILED(CoCreateInstance(__uuidof(MMDeviceEnumerator), nullptr, CLSCTX_ALL,
                              __uuidof(IMMDeviceEnumerator),
                              reinterpret_cast<void**>(&enumerator_raw)))) {
    return {nullptr, BASS_ERR_NO_OUTPUT};
  }
  ComPtr<IMMDeviceEnumerator> enumerator(enumerator_raw);
  ChosenEndpoint endpoint = choose_endpoint(*enumerator, channels);
  if (!endpoint.device) return {nullptr, BASS_ERR_NO_OUTPUT};
  IAudioClient* client_raw = nullptr;
  if (FAILED(endpoint.device->Activate(__uuidof(IAudioClient), CLSCTX_ALL, nullptr,
                                       reinterpret_cast<void**>(&client_raw)))) {
    return {nullptr, BASS_ERR_NO_OUTPUT};
  }
  ComPtr<IAudioClient> client(client_raw);

  // No conversion asked for: a device whose mix has other channels refuses the format, as a
  // device on Linux that cannot take 7.1.
  const WAVEFORMATEXTENSIBLE format = format_of(rate, channels);
  const SharedStream stream = initialise_shared_stream(*client, format.Format);
  if (stream.result == AUDCLNT_E_UNSUPPORTED_FORMAT) return {nullptr, BASS_ERR_DEVICE_FORMAT};
  if (FAILED(stream.result)) return {nullptr, BASS_ERR_NO_OUTPUT};
  UINT32 buffer = 0;
  if (FAILED(client->GetBufferSize(&buffer))) return {nullptr, BASS_ERR_NO_OUTPUT};
  const HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  if (event == nullptr) return {nullptr, BASS_ERR_NO_OUTPUT};
  IAudioRenderClient* render_raw = nullptr;
  if (FAILED(client->SetEventHandle(event)) ||
      FAILED(client->GetService(__uuidof(IAudioRenderClient),
                                reinterpret_cast<void**>(&render_raw)))) {
    CloseHandle(event);
    return {nullptr, BASS_ERR_NO_OUTPUT};
  }
  ComPtr<IAudioRenderClient> render(render_raw);
  auto alarm = std::make_shared<Alarm>();
  if (!alarm->ok()) {
    CloseHandle(event);
    return {nullptr, BASS_ERR_NO_OUTPUT};
  }
  const Geometry geometry{
      rate, period_frames, buffer,
      std::clamp<std::size_t>(period_frames * queued_periods, period_frames, buffer)};
  return {std::make_unique<OutputThread<WasapiOutput>>(
              std::make_shared<WasapiOutput>(
                  std::move(enumerator), std::move(client), std::move(render), event,
                  std::move(alarm), channels, geometry,
                  OpenedStream{std::move(endpoint.id), endpoint.place, stream.period}),
              "WASAPI", keep_library_loaded),
          BASS_NO_ERROR};
}

bool wasapi_output_real_time() {
  return registered_output_threads.load() > 0;
}

}  // namespace bass
