// One program per profile on the POSIX hosts: the lock on the profile and
// the socket a second start asks the holder through.
#if !defined(_WIN32)

#include "platform/posix/single_instance.hpp"

#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace quenora::host::posix {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using Outcome = InstanceClaim::Outcome;

// Gives each test a temporary folder of its own, so that locks and sockets of one test never meet
// those of another. Only the runtime folder is made here; the profile folders under "data" are
// left for `claim_profile` to create.
class SingleInstance : public ::testing::Test {
 protected:
  void SetUp() override {
    // `mkdtemp` writes the final name over the X's in place, so the pattern must be a writable
    // string and is read back only after the call.
    std::string pattern = (fs::temp_directory_path() / "quenora-instance-XXXXXX").string();
    ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
    root_ = pattern;
    runtime_ = (root_ / "runtime").string();
    fs::create_directory(runtime_);
  }
  void TearDown() override { fs::remove_all(root_); }
  std::string profile(const std::string& name) { return (root_ / "data" / name).string(); }

  fs::path root_;
  std::string runtime_;
};

// Serves the holder's socket on a thread until stopped, keeping what it
// was asked.
class Server {
 public:
  // Holds a reference to the lock, so a server must be declared after the claim that owns it and
  // end first.
  explicit Server(InstanceLock& lock) : lock_(lock), thread_([this] { serve(); }) {}
  ~Server() {
    // The flag is set before the join; `serve` sees it after at most one poll timeout or the
    // request in hand.
    stop_ = true;
    thread_.join();
  }
  // The requests taken, once there are `count` of them (the holder answers
  // before it is done with a request) or after a deadline.
  std::vector<PresentRequest> requests(std::size_t count) {
    std::unique_lock guard(mutex_);
    // Running into the deadline is no error here: the list comes back short and the caller's size
    // check fails.
    taken_.wait_for(guard, 10s, [&] { return requests_.size() >= count; });
    return requests_;
  }

 private:
  void serve() {
    while (!stop_) {
      pollfd entry{lock_.listen_fd(), POLLIN, 0};
      // A timeout (0) and an error (-1) both go back to the loop condition. The 20 ms limit is
      // what lets the thread notice `stop_` when nobody connects.
      if (::poll(&entry, 1, 20) <= 0) continue;
      // The request is taken without the mutex held, so a slow client does not block a test that
      // is reading the list.
      if (auto request = lock_.take_request()) {
        std::lock_guard guard(mutex_);
        requests_.push_back(*request);
        taken_.notify_all();
      }
    }
  }
  InstanceLock& lock_;
  std::mutex mutex_;
  std::condition_variable taken_;
  std::vector<PresentRequest> requests_;
  std::atomic<bool> stop_{false};
  // Declared last because members are built in this order: the thread starts at once and uses the
  // mutex, the condition variable and `stop_`, which must exist by then.
  std::thread thread_;
};

TEST_F(SingleInstance, ASecondStartOnTheProfileAsksTheHolderToComeForward) {
  InstanceClaim first = claim_profile(profile("a"), runtime_, "", 5s);
  ASSERT_EQ(first.outcome, Outcome::Holder) << first.error;
  ASSERT_GE(first.lock->listen_fd(), 0);
  EXPECT_EQ(fs::path(first.lock->socket_path()).parent_path(), fs::path(runtime_));
  EXPECT_TRUE(fs::exists(fs::path(profile("a")) / kLockFile));
  // The socket is the user's only.
  struct stat info {};
  ASSERT_EQ(::stat(first.lock->socket_path().c_str(), &info), 0);
  // No permission bit for the group or for others may be set.
  EXPECT_EQ(info.st_mode & 0077, 0u);

  // The server has to run before the second claim, which waits for the holder's answer and fails
  // without one.
  Server server(*first.lock);
  InstanceClaim second = claim_profile(profile("a"), runtime_, "openbox-42_TIME1234", 10s);
  EXPECT_EQ(second.outcome, Outcome::HandedOver) << second.error;
  EXPECT_EQ(second.lock, nullptr);
  InstanceClaim third = claim_profile(profile("a"), runtime_, "", 10s);
  EXPECT_EQ(third.outcome, Outcome::HandedOver) << third.error;

  auto requests = server.requests(2);
  ASSERT_EQ(requests.size(), 2u);
  // The third start begins only after the second has returned, so the order of the requests is
  // fixed.
  EXPECT_EQ(requests[0].startup_id, "openbox-42_TIME1234");
  EXPECT_EQ(requests[1].startup_id, "");
}

TEST_F(SingleInstance, ProgramsOnDifferentProfilesRunSideBySide) {
  InstanceClaim a = claim_profile(profile("a"), runtime_, "", 5s);
  InstanceClaim b = claim_profile(profile("b"), runtime_, "", 5s);
  ASSERT_EQ(a.outcome, Outcome::Holder) << a.error;
  ASSERT_EQ(b.outcome, Outcome::Holder) << b.error;
  // Both sockets lie in the same runtime folder, so their names must depend on the profile.
  EXPECT_NE(a.lock->socket_path(), b.lock->socket_path());
}

TEST_F(SingleInstance, TheProfileIsFreeAgainOnceItsHolderEndsEvenWithoutCleaningUp) {
  std::string path;
  {
    // The inner scope ends the claim and with it the lock; only the path is kept for the checks
    // below.
    InstanceClaim first = claim_profile(profile("a"), runtime_, "", 5s);
    ASSERT_EQ(first.outcome, Outcome::Holder) << first.error;
    path = first.lock->socket_path();
  }
  EXPECT_FALSE(fs::exists(path)) << "a holder that ends removes its socket";

  // A holder killed outright leaves its socket file behind; the kernel
  // drops its lock.
  int stale = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, path.c_str());
  // Binding creates the socket file and closing the descriptor does not remove it, which gives the
  // state a killed holder leaves. A plain bind to the same path would now fail with "address in
  // use", so the next holder must clear the file away first.
  ASSERT_EQ(::bind(stale, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(stale);

  InstanceClaim next = claim_profile(profile("a"), runtime_, "", 5s);
  ASSERT_EQ(next.outcome, Outcome::Holder) << next.error;
  Server server(*next.lock);
  // Holding the lock is not enough; the new socket must also be reachable at the old path.
  EXPECT_EQ(claim_profile(profile("a"), runtime_, "", 10s).outcome, Outcome::HandedOver);
}

TEST_F(SingleInstance, AHolderThatNeverAnswersFailsTheStartInsteadOfSharingTheProfile) {
  InstanceClaim first = claim_profile(profile("a"), runtime_, "", 5s);
  ASSERT_EQ(first.outcome, Outcome::Holder) << first.error;
  // Nobody serves the socket: the second start gives up after its wait.
  InstanceClaim second = claim_profile(profile("a"), runtime_, "", 300ms);
  // The lock is still held, so the start may neither become a second holder nor report that it
  // handed over.
  EXPECT_EQ(second.outcome, Outcome::Failed);
  EXPECT_NE(second.error.find("does not answer"), std::string::npos) << second.error;
  EXPECT_EQ(second.lock, nullptr);
}

TEST_F(SingleInstance, MalformedRequestsAreDroppedAndTheHolderGoesOnServing) {
  InstanceClaim first = claim_profile(profile("a"), runtime_, "", 5s);
  ASSERT_EQ(first.outcome, Outcome::Holder) << first.error;
  InstanceLock& lock = *first.lock;
  // In order: an unknown word, an empty id before a second space, two ids, text after the line, an
  // id that is too long, a control character, and a line without its newline.
  for (std::string text :
       {std::string("open\n"), std::string("present  x\n"), std::string("present a b\n"),
        std::string("present\nmore\n"), std::string("present ") + std::string(300, 'x') + "\n",
        std::string("present \x01\n"), std::string("present")}) {
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, lock.socket_path().c_str());
    // The kernel completes the connection and buffers the bytes while the holder is not yet
    // accepting, so one thread can play both sides here.
    ASSERT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
    ::shutdown(fd, SHUT_WR);
    EXPECT_EQ(lock.take_request(), std::nullopt) << text;
    char reply[8];
    // `recv` returns 0 only at the end of the stream: the holder closed the connection without
    // sending a byte.
    EXPECT_EQ(::recv(fd, reply, sizeof reply, 0), 0) << "an answer to " << text;
    ::close(fd);
  }
  Server server(lock);
  EXPECT_EQ(claim_profile(profile("a"), runtime_, "", 10s).outcome, Outcome::HandedOver);
}

TEST(SingleInstanceSocket, LivesInTheRuntimeFolderOrBesideTheProfileWhenItFits) {
  auto in_runtime = instance_socket_path("/home/u/.local/share/p", "/run/user/1000");
  ASSERT_TRUE(in_runtime);
  EXPECT_EQ(in_runtime->rfind("/run/user/1000/quenora-", 0), 0u) << *in_runtime;
  EXPECT_NE(*in_runtime, *instance_socket_path("/home/v/.local/share/p", "/run/user/1000"));
  // Without a runtime folder the socket goes into the profile folder.
  EXPECT_EQ(instance_socket_path("/home/u/p", ""), "/home/u/p/instance.sock");
  std::string deep = "/" + std::string(200, 'd');
  // A socket address holds a path of only about a hundred bytes (108 on Linux). At 150 and 200
  // characters neither folder fits, and the answer is no path rather than a shortened one.
  EXPECT_EQ(instance_socket_path(deep, "/" + std::string(150, 'r')), std::nullopt);
}

}  // namespace
}  // namespace quenora::host::posix

#endif
