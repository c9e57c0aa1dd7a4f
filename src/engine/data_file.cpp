#include "platform/data_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>

namespace brak {
namespace {
// A size limit in the largest unit that shows it whole: "16 MiB", "144 KiB", else bytes.
std::string sizeText(std::size_t bytes) {
  if (bytes >= (1u << 20) && bytes % (1u << 20) == 0) return std::to_string(bytes >> 20) + " MiB";
  if (bytes >= (1u << 10) && bytes % (1u << 10) == 0) return std::to_string(bytes >> 10) + " KiB";
  return std::to_string(bytes) + " bytes";
}
}  // namespace

FileText readDataFile(const std::filesystem::path& path, std::size_t maxBytes) {
  FileText r;
  const std::string name = path.string();
  // O_NONBLOCK: opening a FIFO that has no writer would otherwise wait for one forever.
  const int fd = ::open(name.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    const int e = errno;
    r.error = name + (e == ENOENT || e == ENOTDIR ? ": no such file"
                                                  : ": cannot be opened: " + std::string(std::strerror(e)));
    return r;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0) {
    r.error = name + ": cannot be read: " + std::strerror(errno);
  } else if (S_ISDIR(st.st_mode)) {
    r.error = name + ": is a folder, not a file";
  } else if (!S_ISREG(st.st_mode)) {
    r.error = name + ": is a device, FIFO or socket, not a regular file";
  } else if (static_cast<std::uint64_t>(st.st_size) > maxBytes) {
    r.error = name + ": is larger than " + sizeText(maxBytes);
  }
  if (!r.error.empty()) {
    ::close(fd);
    return r;
  }
  // The file may grow while it is read: never take more than the cap plus one byte to tell.
  r.text.resize(static_cast<std::size_t>(st.st_size));
  std::size_t got = 0;
  for (;;) {
    if (got == r.text.size()) {
      if (r.text.size() > maxBytes) break;
      // Files such as those under /proc report a size of 0: grow in steps, up to the cap + 1.
      r.text.resize(std::min(maxBytes + 1, std::max<std::size_t>(r.text.size() * 2, 4096)));
    }
    const ssize_t n = ::read(fd, r.text.data() + got, r.text.size() - got);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      r.error = name + ": cannot be read: " + std::strerror(errno);
      break;
    }
    if (n == 0) break;
    got += static_cast<std::size_t>(n);
  }
  ::close(fd);
  r.text.resize(got);
  if (r.error.empty() && got > maxBytes) r.error = name + ": is larger than " + sizeText(maxBytes);
  if (!r.error.empty()) r.text.clear();
  return r;
}

bool jsonDepthWithin(std::string_view json, int maxDepth) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (const char c : json) {
    if (inString) {
      if (escaped)
        escaped = false;
      else if (c == '\\')
        escaped = true;
      else if (c == '"')
        inString = false;
      continue;
    }
    switch (c) {
      case '"':
        inString = true;
        break;
      case '[':
      case '{':
        if (++depth > maxDepth) return false;
        break;
      case ']':
      case '}':
        if (depth > 0) --depth;
        break;
      default:
        break;
    }
  }
  return true;
}

}  // namespace brak
