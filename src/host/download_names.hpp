// The names a download is saved under. A download never replaces a file that
// is there: it goes into the user's download folder under the name the
// server or the page suggests, made safe as one file name, and when that
// name is taken, under the first free "name (1).ext", "name (2).ext", ...
// as browsers do. Free of any toolkit; the hosts ask the file system whether
// a name is taken and make the file themselves without replacing anything,
// since a name that was free when chosen may be taken by the time the
// download ends.
#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace quenora::host {

// The name a download without a usable suggestion gets.
inline constexpr std::string_view kDefaultDownloadName = "download";

// The longest file name, in bytes, that a download gets (the usual limit of
// a file name on Linux and Windows file systems is 255).
inline constexpr std::size_t kMaxDownloadNameBytes = 255;

// `suggested` (a server's or a page's file name, UTF-8) as one safe file
// name: only its last path component (after the last "/" or "\"), with
// control characters and the characters Windows forbids in names
// (<>:"|?*) replaced by "_", without leading or trailing spaces and dots
// (a leading dot would hide the file; "." and ".." name no file), and cut to
// kMaxDownloadNameBytes at a character boundary, keeping its extension.
// Invalid UTF-8 is replaced by "_". A name left empty is
// kDefaultDownloadName.
std::string safe_download_name(std::string_view suggested);

// The n-th alternative of `name` (n >= 1): " (n)" inserted before the
// extension ("a.csv" -> "a (1).csv", "a.tar.gz" -> "a (1).tar.gz",
// "README" -> "README (1)"), kept within kMaxDownloadNameBytes by cutting
// the stem.
std::string numbered_download_name(std::string_view name, unsigned n);

// What trying to make a download's file under one name came to.
enum class NameClaim {
  Claimed,  // the file is there under that name now
  Taken,    // a file of that name is there already: try the next name
  Failed,   // the file cannot be made at all: stop
};

// Tries `claim` with `name`, then "name (1).ext", "name (2).ext", ... (up
// to `max_tries` numbered names) and answers the name it claimed, or
// nullopt when one failed or every one was taken. `claim` must make the
// file without replacing one that is there (an exclusive create, a link or
// a rename that refuses an existing name), so that a file another program
// makes meanwhile is never lost.
std::optional<std::string> claim_download_name(
    std::string_view name, const std::function<NameClaim(const std::string&)>& claim,
    unsigned max_tries = 9999);

}  // namespace quenora::host
