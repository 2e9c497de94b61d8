/*
 * Lets one process hold a profile folder and later starts hand over to it. claim_profile makes and
 * resolves the folder, then alternates between a non-blocking flock and a present request over the
 * holder's Unix socket, until it wins the lock, gets an "ok" or runs out of time. The winner
 * listens on that socket through an InstanceLock, whose take_request reads and answers what
 * ask_holder sends. The flock alone decides who holds the profile; the socket only carries
 * requests, so a holder without one is still the holder. Both sides must arrive at the same socket
 * path.
 */
#include "platform/posix/single_instance.hpp"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <thread>

namespace quenora::host::posix {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kMaxStartupId = 256;
constexpr std::chrono::milliseconds kReadDeadline{1000};
constexpr std::chrono::milliseconds kRetryPause{20};

std::string error_text(const char* what) { return std::string(what) + ": " + std::strerror(errno); }

std::string join(const std::string& folder, const std::string& name) {
  return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// The strict comparison keeps one byte of sun_path for the terminating zero: on Linux, where it
// has 108 bytes, the longest accepted path is 107.
bool fits_socket_address(const std::string& path) {
  return !path.empty() && path.size() < sizeof(sockaddr_un{}.sun_path);
}

// The path must have passed fits_socket_address, as the copy has no bound of its own; the zeroed
// struct supplies the terminator.
sockaddr_un socket_address(const std::string& path) {
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, path.data(), path.size());
  return address;
}

// FNV-1a, 64 bits: a short stable name for a folder's path.
std::uint64_t path_hash(std::string_view text) {
  std::uint64_t hash = 0xcbf29ce484222325ull;
  for (unsigned char c : text) {
    hash ^= c;
    hash *= 0x100000001b3ull;
  }
  return hash;
}

bool make_folders(const std::string& path) {
  std::string partial;
  std::size_t at = 0;
  while (at != std::string::npos) {
    // The search starts past index 0, so a leading slash yields no empty folder name: "/a/b" makes
    // "/a", then "/a/b".
    at = path.find('/', at + 1);
    partial = path.substr(0, at);
    if (partial.empty()) continue;
    if (::mkdir(partial.c_str(), 0700) != 0 && errno != EEXIST) return false;
  }
  // mkdir also gives EEXIST for a plain file of that name, so this check is what tells a folder
  // from one.
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Waits until `fd` has `events` or the deadline passes.
bool wait_for(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    // Recomputed on each turn, so interrupting signals do not stretch the wait. Less than a
    // millisecond left rounds down to zero and counts as passed.
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    int n = ::poll(&entry, 1, static_cast<int>(left.count()));
    if (n > 0) return true;
    if (n < 0 && errno != EINTR) return false;
  }
}

// Reads one line ("...\n") of at most `limit` bytes before the deadline.
std::optional<std::string> read_line(int fd, std::size_t limit, Clock::time_point deadline) {
  std::string line;
  char buffer[128];
  while (line.size() <= limit) {
    if (!wait_for(fd, POLLIN, deadline)) return std::nullopt;
    ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
    if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (n <= 0) return std::nullopt;
    line.append(buffer, static_cast<std::size_t>(n));
    if (std::size_t end = line.find('\n'); end != std::string::npos) {
      // Bytes after the newline void the line. The limit leaves the newline out: take_request
      // passes 8 + 256 = 264, which just fits "present " and the longest id.
      if (end + 1 != line.size() || end > limit) return std::nullopt;
      line.resize(end);
      return line;
    }
  }
  return std::nullopt;
}

bool send_all(int fd, std::string_view text) {
  while (!text.empty()) {
    // MSG_NOSIGNAL turns a peer that has hung up into an EPIPE failure here instead of a SIGPIPE,
    // which would end the process by default.
    ssize_t n = ::send(fd, text.data(), text.size(), MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

bool valid_startup_id(std::string_view id) {
  if (id.empty() || id.size() > kMaxStartupId) return false;
  for (char c : id) {
    // Bytes from 0x80 up fail too: they are negative where char is signed and above '~' where it
    // is not.
    if (c <= ' ' || c > '~') return false;
  }
  return true;
}

std::optional<PresentRequest> parse_request(std::string_view line) {
  constexpr std::string_view kPresent = "present";
  if (line == kPresent) return PresentRequest{};
  // The size test demands at least one byte after the space, so "present " (8 bytes) is refused
  // and "present x" (9 bytes) goes on to the id check.
  if (line.size() > kPresent.size() + 1 && line.substr(0, kPresent.size()) == kPresent &&
      line[kPresent.size()] == ' ') {
    std::string_view id = line.substr(kPresent.size() + 1);
    if (valid_startup_id(id)) return PresentRequest{std::string(id)};
  }
  return std::nullopt;
}

enum class Ask { Answered, NoHolder, Failed };

// Asks the holder listening at `path` to come forward.
Ask ask_holder(const std::string& path, const std::string& startup_id, Clock::time_point deadline) {
  int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Ask::Failed;
  sockaddr_un address = socket_address(path);
  if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
    ::close(fd);
    // Not listening (yet, or any more): the holder is starting or ending.
    return Ask::NoHolder;
  }
  std::string request =
      valid_startup_id(startup_id) ? "present " + startup_id + "\n" : std::string("present\n");
  bool answered = send_all(fd, request) && read_line(fd, 16, deadline) == "ok";
  ::close(fd);
  return answered ? Ask::Answered : Ask::NoHolder;
}

}  // namespace

// The lock goes last: once its descriptor closes, another process may take the profile and bind
// the same socket path, and an unlink after that would remove the new holder's socket.
InstanceLock::~InstanceLock() {
  if (listen_fd_ >= 0) {
    ::close(listen_fd_);
    // Still ours while the lock is held.
    if (!socket_path_.empty()) ::unlink(socket_path_.c_str());
  }
  if (lock_fd_ >= 0) ::close(lock_fd_);
}

std::optional<PresentRequest> InstanceLock::take_request() {
  if (listen_fd_ < 0) return std::nullopt;
  int fd = ::accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
  if (fd < 0) return std::nullopt;
  std::optional<PresentRequest> request;
  ucred peer{};
  socklen_t size = sizeof peer;
  if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::geteuid()) {
    auto line = read_line(fd, 8 + kMaxStartupId, Clock::now() + kReadDeadline);
    if (line) request = parse_request(*line);
    // A caller that cannot be sent its "ok" does not count as answered, so its request is dropped
    // here too.
    if (request && !send_all(fd, "ok\n")) request.reset();
  }
  ::close(fd);
  return request;
}

std::optional<std::string> instance_socket_path(const std::string& profile_real_path,
                                                const std::string& runtime_folder) {
  if (!runtime_folder.empty()) {
    char name[64];
    // The name is 8 + 16 + 5 = 29 characters whatever the profile path's length, so it fits the
    // buffer and a deep profile does not lengthen the socket address.
    std::snprintf(name, sizeof name, "quenora-%016llx.sock",
                  static_cast<unsigned long long>(path_hash(profile_real_path)));
    std::string path = join(runtime_folder, name);
    if (fits_socket_address(path)) return path;
  }
  std::string beside = join(profile_real_path, "instance.sock");
  if (fits_socket_address(beside)) return beside;
  return std::nullopt;
}

InstanceClaim claim_profile(const std::string& profile_folder, const std::string& runtime_folder,
                            const std::string& startup_id, std::chrono::milliseconds wait) {
  InstanceClaim claim;
  if (!make_folders(profile_folder)) {
    claim.error = error_text(("cannot make the profile folder " + profile_folder).c_str());
    return claim;
  }
  char real[PATH_MAX];
  // The folder must exist by now for this to succeed. Resolving symbolic links gives two spellings
  // of one folder the same socket name.
  if (!::realpath(profile_folder.c_str(), real)) {
    claim.error = error_text(("cannot resolve the profile folder " + profile_folder).c_str());
    return claim;
  }
  const std::string profile = real;
  std::string runtime = runtime_folder;
  struct stat info {};
  if (!runtime.empty() && (::stat(runtime.c_str(), &info) != 0 || !S_ISDIR(info.st_mode))) {
    runtime.clear();
  }
  const std::optional<std::string> socket_path = instance_socket_path(profile, runtime);

  const std::string lock_path = join(profile, kLockFile);
  // O_CLOEXEC matters for the lock: a flock lasts while a descriptor of this open file remains, so
  // a program started from this process could otherwise keep the profile held after it ends.
  int lock_fd = ::open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (lock_fd < 0) {
    claim.error = error_text(("cannot open " + lock_path).c_str());
    return claim;
  }

  const Clock::time_point deadline = Clock::now() + wait;
  for (;;) {
    if (::flock(lock_fd, LOCK_EX | LOCK_NB) == 0) break;
    if (errno != EWOULDBLOCK && errno != EINTR) {
      claim.error = error_text(("cannot lock " + lock_path).c_str());
      ::close(lock_fd);
      return claim;
    }
    if (socket_path) {
      Ask asked = ask_holder(*socket_path, startup_id, deadline);
      if (asked == Ask::Answered) {
        ::close(lock_fd);
        claim.outcome = InstanceClaim::Outcome::HandedOver;
        return claim;
      }
    }
    if (Clock::now() >= deadline) {
      ::close(lock_fd);
      claim.error = "another Quenora holds the profile " + profile + " and does not answer";
      return claim;
    }
    std::this_thread::sleep_for(kRetryPause);
  }

  // The profile is ours: a socket left at the path by an earlier holder
  // that ended without removing it is replaced.
  std::unique_ptr<InstanceLock> lock(new InstanceLock);
  lock->lock_fd_ = lock_fd;
  if (socket_path) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd >= 0) {
      ::unlink(socket_path->c_str());
      sockaddr_un address = socket_address(*socket_path);
      // bind applies the umask to the socket file, so 0077 shuts out group and others from the
      // moment it appears. The mask is process-wide and is put back right after.
      mode_t mask = ::umask(0077);
      bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
      ::umask(mask);
      if (bound && ::listen(fd, 8) == 0) {
        lock->listen_fd_ = fd;
        lock->socket_path_ = *socket_path;
      } else {
        ::close(fd);
      }
    }
  }
  claim.outcome = InstanceClaim::Outcome::Holder;
  claim.lock = std::move(lock);
  return claim;
}

}  // namespace quenora::host::posix
