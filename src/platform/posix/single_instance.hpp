// One running program per profile, for the POSIX hosts. Two programs on one
// profile would write over each other's site data (local storage, cookies);
// so the first program to start on a profile holds it, and a second start
// that would use the same profile asks the running one to bring its window
// to the front and then ends. Programs on different profiles (other users,
// parallel tests with homes of their own) run side by side.
//
// The profile is held with an exclusive lock on a file inside its folder
// (`kLockFile`; the kernel drops it when the holder ends, however it ends),
// and the holder listens on a Unix socket in the user's runtime folder
// (named after the profile folder's real path), or in the profile folder
// itself when there is no runtime folder. The socket is the user's only
// (mode 0600 in a folder of the user's; the holder also checks the caller's
// user id). Nothing goes through a session bus.
//
// The protocol, one exchange per connection: the new start sends
// "present\n", or "present <startup id>\n" with the desktop's startup
// notification id (visible ASCII, no spaces, at most 256 bytes); the holder
// answers "ok\n" and brings its window to the front.
//
// Not thread-safe: one thread (the host's main thread) uses a lock.
#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace quenora::host::posix {

inline constexpr const char* kLockFile = "instance.lock";

// What a request to the holder asked for.
struct PresentRequest {
  std::string startup_id;  // empty when the new start had none
};

struct InstanceClaim;

// The profile held by this process, until destroyed.
class InstanceLock {
 public:
  ~InstanceLock();
  InstanceLock(const InstanceLock&) = delete;
  InstanceLock& operator=(const InstanceLock&) = delete;

  // The listening socket, to watch for readability in the host's loop; -1
  // when no socket could be made (the profile is still held).
  int listen_fd() const { return listen_fd_; }
  const std::string& socket_path() const { return socket_path_; }

  // Takes one waiting connection, if any, and answers it: a valid request
  // is answered "ok" and returned; anything else (a caller of another user,
  // a malformed or missing request) is dropped. Never blocks for longer
  // than a short read deadline.
  std::optional<PresentRequest> take_request();

 private:
  friend InstanceClaim claim_profile(const std::string&, const std::string&, const std::string&,
                                     std::chrono::milliseconds);
  InstanceLock() = default;
  int lock_fd_ = -1;
  int listen_fd_ = -1;
  std::string socket_path_;
};

struct InstanceClaim {
  enum class Outcome {
    Holder,      // this process holds the profile now (`lock`)
    HandedOver,  // another program holds it and has been asked to come forward
    Failed,      // neither (`error` says why)
  };
  Outcome outcome = Outcome::Failed;
  std::unique_ptr<InstanceLock> lock;
  std::string error;
};

// Claims `profile_folder` (made when missing). When another program holds
// it, sends it a present request carrying `startup_id` and waits up to `wait`
// for its answer: a holder that is still starting gets until then to listen.
// `runtime_folder` is the user's runtime folder, or empty.
InstanceClaim claim_profile(const std::string& profile_folder, const std::string& runtime_folder,
                            const std::string& startup_id, std::chrono::milliseconds wait);

// The socket a profile's holder listens on: in `runtime_folder`
// ("quenora-<hash of the profile's path>.sock") when it is given and the
// path fits a Unix socket address, else in the profile folder, else none.
std::optional<std::string> instance_socket_path(const std::string& profile_real_path,
                                                const std::string& runtime_folder);

}  // namespace quenora::host::posix
