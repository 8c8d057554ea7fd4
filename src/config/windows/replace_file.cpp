#include "config/windows/replace_file.h"

#include <windows.h>

#include <random>
#include <utility>

#include "core/failure.h"
#include "text/windows/code_page.h"
#include "text/windows/error_text.h"

namespace vardenkol {

namespace {

constexpr int kNameAttempts = 100;
// What a replacing file carries over of the old one's attributes; read-only is refused first.
constexpr DWORD kKeptAttributes = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM |
                                  FILE_ATTRIBUTE_ARCHIVE | FILE_ATTRIBUTE_NOT_CONTENT_INDEXED;

std::string DirectoryOf(const std::string& path) {
  const std::size_t slash = path.find_last_of("\\/");
  return slash == std::string::npos ? "." : path.substr(0, slash);
}

// The new file, deleted again unless it took the old one's place.
class NewFile {
 public:
  NewFile(std::wstring path, HANDLE handle) : path_(std::move(path)), handle_(handle) {}
  NewFile(const NewFile&) = delete;
  NewFile& operator=(const NewFile&) = delete;
  ~NewFile() {
    if (handle_ != INVALID_HANDLE_VALUE) CloseHandle(handle_);
    if (!kept_) DeleteFileW(path_.c_str());
  }

  const std::wstring& path() const { return path_; }
  HANDLE handle() const { return handle_; }
  bool close() {
    const bool closed = CloseHandle(handle_) != 0;
    handle_ = INVALID_HANDLE_VALUE;
    return closed;
  }
  void keep() { kept_ = true; }

 private:
  std::wstring path_;
  HANDLE handle_;
  bool kept_ = false;
};

// Creates a new file beside `target` under a name no other file has; INVALID_HANDLE_VALUE
// (the reason in GetLastError) when it cannot.
HANDLE CreateBeside(const std::string& target, DWORD attributes, std::wstring& name) {
  std::random_device random;
  for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
    name = Wide(target + ".new-" + std::to_string(random() % 1000000));
    const HANDLE file =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, attributes, nullptr);
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_FILE_EXISTS) return file;
  }
  return INVALID_HANDLE_VALUE;
}

bool WriteAll(HANDLE file, std::string_view bytes) {
  while (!bytes.empty()) {
    DWORD written = 0;
    if (!WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr)) {
      return false;
    }
    if (written == 0) {
      SetLastError(ERROR_WRITE_FAULT);  // no progress would otherwise loop forever
      return false;
    }
    bytes.remove_prefix(written);
  }
  return true;
}

}  // namespace

void ReplaceFileContents(const std::string& path, std::string_view bytes,
                         const std::string& description) {
  const auto fail = [&](const std::string& culprit, DWORD error) {
    throw Failure(description + ": " + culprit + ": " + SystemErrorText(error));
  };
  const std::wstring target = Wide(path);
  const DWORD old = GetFileAttributesW(target.c_str());
  if (old == INVALID_FILE_ATTRIBUTES) {
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND) fail(path, error);
  }
  const bool replacing = old != INVALID_FILE_ATTRIBUTES && (old & FILE_ATTRIBUTE_DIRECTORY) == 0;
  // Whoever made it read-only meant it to stay as it is.
  if (replacing && (old & FILE_ATTRIBUTE_READONLY) != 0) fail(path, ERROR_ACCESS_DENIED);
  const DWORD attributes =
      replacing && (old & kKeptAttributes) != 0 ? old & kKeptAttributes : FILE_ATTRIBUTE_NORMAL;

  const std::string directory = DirectoryOf(path);
  std::wstring newPath;
  const HANDLE handle = CreateBeside(path, attributes, newPath);
  if (handle == INVALID_HANDLE_VALUE) fail(directory, GetLastError());
  NewFile file(newPath, handle);
  if (!WriteAll(file.handle(), bytes)) fail(directory, GetLastError());
  if (!FlushFileBuffers(file.handle())) fail(directory, GetLastError());
  if (!file.close()) fail(directory, GetLastError());

  bool moved = false;
  if (replacing) {
    moved = ReplaceFileW(target.c_str(), file.path().c_str(), nullptr,
                         REPLACEFILE_IGNORE_MERGE_ERRORS, nullptr, nullptr) != 0;
    const DWORD error = GetLastError();
    // Any other refusal leaves both files as they were; this one has removed the old file
    // already and left the new one under its own name, to be moved in.
    if (!moved && error != ERROR_UNABLE_TO_MOVE_REPLACEMENT) fail(path, error);
  }
  if (!moved && !MoveFileExW(file.path().c_str(), target.c_str(),
                             MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) {
    fail(path, GetLastError());
  }
  file.keep();
}

}  // namespace vardenkol
