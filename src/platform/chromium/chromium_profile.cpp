#include "platform/chromium/chromium_profile.hpp"

#include <errno.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <nlohmann/json.hpp>
#include <utility>

namespace quenora::host::chromium {
namespace {

using Json = nlohmann::json;

// How long a second start waits for the running program to answer: long
// enough for one that is itself still starting its browser.
constexpr std::chrono::seconds kAnswerWait{15};

std::string home_folder() {
  if (const char* home = std::getenv("HOME"); home && *home) return home;
  if (const passwd* user = getpwuid(getuid()); user && user->pw_dir) return user->pw_dir;
  return "/";
}

std::string error_text(const std::string& what) { return what + ": " + std::strerror(errno); }

bool write_all(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    ssize_t n = ::write(fd, text.data() + done, text.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    done += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::string application_profile_folder() {
  // As the XDG base directories say: a relative XDG_DATA_HOME is ignored.
  const char* data = std::getenv("XDG_DATA_HOME");
  std::string base = data && data[0] == '/' ? std::string(data) : home_folder() + "/.local/share";
  while (base.size() > 1 && base.back() == '/') base.pop_back();
  return base + "/" + kProfileIdentifier + "/chromium";
}

Expected<ProfileClaim, std::string> claim_application_profile() {
  const std::string folder = application_profile_folder();
  const char* runtime = std::getenv("XDG_RUNTIME_DIR");
  const char* startup_id = std::getenv("DESKTOP_STARTUP_ID");
  posix::InstanceClaim claim =
      posix::claim_profile(folder, runtime && runtime[0] == '/' ? runtime : "",
                           startup_id ? startup_id : "", kAnswerWait);
  ProfileClaim out;
  switch (claim.outcome) {
    case posix::InstanceClaim::Outcome::Holder:
      out.folder = folder;
      out.lock = std::move(claim.lock);
      return out;
    case posix::InstanceClaim::Outcome::HandedOver:
      out.handed_over = true;
      return out;
    case posix::InstanceClaim::Outcome::Failed:
      break;
  }
  return Unexpected(std::move(claim.error));
}

void remove_stale_browser_lock(const std::string& folder) {
  // The browser's claim: symbolic links naming its host and process, its
  // socket and a cookie.
  for (const char* name : {"SingletonLock", "SingletonSocket", "SingletonCookie"}) {
    const std::string path = folder + "/" + name;
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) ::unlink(path.c_str());
  }
}

Expected<void, std::string> apply_profile_settings(const std::string& folder) {
  const std::string profile = folder + "/Default";
  if (::mkdir(profile.c_str(), 0700) != 0 && errno != EEXIST) {
    return Unexpected(error_text("cannot make " + profile));
  }
  const std::string path = profile + "/Preferences";
  Json preferences = Json::object();
  {
    std::ifstream file(path, std::ios::binary);
    if (file) {
      std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
      Json read = Json::parse(text, nullptr, false);
      if (read.is_object()) preferences = std::move(read);
    }
  }
  // The password manager offers nothing: no prompt to save or update a
  // password, no automatic sign-in, no leak check (which would go to the
  // network).
  preferences["credentials_enable_service"] = false;
  preferences["credentials_enable_autosignin"] = false;
  if (!preferences["profile"].is_object()) preferences["profile"] = Json::object();
  preferences["profile"]["password_manager_enabled"] = false;
  preferences["profile"]["password_manager_leak_detection"] = false;

  // Written beside and renamed over: the browser never reads half a file.
  const std::string text = preferences.dump(-1, ' ', false, Json::error_handler_t::replace);
  const std::string partial = path + ".quenora-partial";
  int fd = ::open(partial.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (fd < 0) return Unexpected(error_text("cannot write " + partial));
  const bool written = write_all(fd, text);
  const bool closed = ::close(fd) == 0;
  if (!written || !closed || ::rename(partial.c_str(), path.c_str()) != 0) {
    std::string error = error_text("cannot write " + path);
    ::unlink(partial.c_str());
    return Unexpected(std::move(error));
  }
  return {};
}

}  // namespace quenora::host::chromium
