// Downloads of the GTK program: a server's attachments and the page's own
// downloads (blob: and data: links with a download attribute) are saved
// into the user's download folder and never replace or remove a file there.
//
// A download is written to a temporary file of its own in that folder,
// made exclusively when the download starts; when it is complete, it is
// linked to the first free name ("name.ext", "name (1).ext", ...; a link
// never replaces a file, so a file made meanwhile by anyone else stays)
// and the temporary name is removed. A download that fails removes its own
// temporary file and nothing else. The window says where the file went, or
// that the download failed, in its notice (gtk_notice.hpp).
#pragma once

#include <gtk/gtk.h>
#include <webkit2/webkit2.h>

#include <string>

namespace quenora::host::gtk {

// Saves every download of `context` as above. Once per context.
void handle_downloads(WebKitWebContext* context);

// The folder downloads go to: the user's download folder of the XDG user
// folders, else "~/Downloads"; or the folder given to
// use_download_folder.
std::string download_folder();

// Downloads go to `folder` from now on (the tests' own folder; the program
// never calls it).
void use_download_folder(std::string folder);

}  // namespace quenora::host::gtk
