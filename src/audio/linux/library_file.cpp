/*
 * Judges from an ELF file's headers and tables alone whether the file is whole and fit for this
 * program. The checks build on each other: a regular file, an ELF header, the architecture, then
 * the segment and section tables. Each table must lie within the file before it is read, and then
 * so must the range that each entry names. The first check that fails gives the text.
 */
#include "audio/linux/library_file.h"

#include <elf.h>
#include <fcntl.h>
#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <vector>

namespace vardenkol {
namespace {

// An open file, read at given offsets.
class OpenFile {
 public:
  // Opening a named pipe for reading would wait for a writer without O_NONBLOCK; this way it
  // opens, and the regular-file check turns it down.
  explicit OpenFile(const std::string& path)
      : fd_(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC)) {}
  ~OpenFile() {
    if (fd_ >= 0) ::close(fd_);
  }
  OpenFile(const OpenFile&) = delete;
  OpenFile& operator=(const OpenFile&) = delete;

  int fd() const { return fd_; }
  // Whether all `size` bytes at `offset` were read.
  bool read(void* into, std::size_t size, std::uint64_t offset) const {
    auto* bytes = static_cast<char*>(into);
    while (size > 0) {
      // pread may give fewer bytes than asked, so the loop goes on from where it stopped. A count
      // of 0 is the end of the file, and the read fails.
      const ssize_t count = ::pread(fd_, bytes, size, static_cast<off_t>(offset));
      if (count < 0 && errno == EINTR) continue;
      if (count <= 0) return false;
      bytes += count;
      size -= static_cast<std::size_t>(count);
      offset += static_cast<std::uint64_t>(count);
    }
    return true;
  }

 private:
  int fd_;
};

// Whether `count` entries of `entrySize` bytes from `offset` lie within `fileSize`.
bool Within(std::uint64_t offset, std::uint64_t count, std::uint64_t entrySize,
            std::uint64_t fileSize) {
  // Tested first, so that the subtraction below cannot wrap; dividing there avoids a product that
  // could overflow. In a file of 1000 bytes, offset 900 leaves 100: one entry of 56 bytes fits,
  // two do not.
  if (offset > fileSize) return false;
  return entrySize == 0 || count <= (fileSize - offset) / entrySize;
}

std::string Bytes(std::uint64_t count) {
  return std::to_string(count) + " bytes";
}

// The ELF header of this program's own executable: its class, byte order and machine are
// the architecture a library must have to load here.
bool OwnHeader(ElfW(Ehdr) & header) {
  const OpenFile self("/proc/self/exe");
  return self.fd() >= 0 && self.read(&header, sizeof header, 0);
}

}  // namespace

std::string WhyNoCompleteLibrary(const std::string& path) {
  const OpenFile file(path);
  if (file.fd() < 0) return path + ": " + std::strerror(errno);
  struct stat status {};
  if (::fstat(file.fd(), &status) != 0) return path + ": " + std::strerror(errno);
  if (!S_ISREG(status.st_mode)) return path + " is not a regular file";
  const auto size = static_cast<std::uint64_t>(status.st_size);

  ElfW(Ehdr) header{};
  if (!file.read(&header, sizeof header, 0) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0) {
    return path + " is no shared library (" + Bytes(size) + ", no ELF header)";
  }
  ElfW(Ehdr) own{};
  // The header was read in this program's own layout. In the other ELF class e_phoff and the
  // fields after it lie elsewhere, so the checks that use them must come after this one.
  if (!OwnHeader(own) || header.e_ident[EI_CLASS] != own.e_ident[EI_CLASS] ||
      header.e_ident[EI_DATA] != own.e_ident[EI_DATA] || header.e_machine != own.e_machine) {
    return path + " is a library of another architecture (machine " +
           std::to_string(header.e_machine) + ")";
  }
  if (header.e_type != ET_DYN) return path + " is an ELF file but no shared library";
  // The table is read straight into an array of Phdr, so its entries must have exactly that size.
  if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
      !Within(header.e_phoff, header.e_phnum, sizeof(ElfW(Phdr)), size)) {
    return path + " is cut short or damaged: its segment table lies outside its " + Bytes(size);
  }

  std::vector<ElfW(Phdr)> segments(header.e_phnum);
  if (!file.read(segments.data(), segments.size() * sizeof(ElfW(Phdr)), header.e_phoff)) {
    return path + " cannot be read";
  }
  for (const ElfW(Phdr) & segment : segments) {
    // Uses p_filesz, not the size in memory, whose surplus is zero-filled and takes no file bytes.
    // A segment of 8192 bytes at 4096 needs 12288, so a file of 10000 is refused.
    if (!Within(segment.p_offset, 1, segment.p_filesz, size)) {
      return path + " is cut short: it holds " + Bytes(size) + ", its segments need " +
             Bytes(segment.p_offset + segment.p_filesz);
    }
  }

  if (header.e_shoff == 0) return {};  // the loader needs no section table
  if (header.e_shentsize != sizeof(ElfW(Shdr)) ||
      !Within(header.e_shoff, header.e_shnum, sizeof(ElfW(Shdr)), size)) {
    return path + " is cut short or damaged: its section table lies outside its " + Bytes(size);
  }
  std::vector<ElfW(Shdr)> sections(header.e_shnum);
  if (!file.read(sections.data(), sections.size() * sizeof(ElfW(Shdr)), header.e_shoff)) {
    return path + " cannot be read";
  }
  for (const ElfW(Shdr) & section : sections) {
    // A SHT_NOBITS section, such as .bss, has a size but no bytes in the file.
    if (section.sh_type != SHT_NOBITS && !Within(section.sh_offset, 1, section.sh_size, size)) {
      return path + " is cut short: it holds " + Bytes(size) + ", its sections need " +
             Bytes(section.sh_offset + section.sh_size);
    }
  }
  return {};
}

}  // namespace vardenkol
