// What the real-engine suite needs of the rest of a desktop under Xvfb, as
// another program would do it:
//
//   quenora-e2e-desktop drag-source URI...
//       A small window at the top left of the screen that offers the URIs as
//       a drag (text/uri-list, and the first one as _NETSCAPE_URL and text):
//       the suite presses on it and moves the pointer with xdotool. Prints
//       "ready X Y WIDTH HEIGHT" (its place on the screen) once it is shown,
//       "sent" each time a drop target took the data and "ended N" when a
//       drag is over, with the action the target last agreed to (0: none, the
//       drop did not happen).
//
//   quenora-e2e-desktop xsettings
//       The display's settings manager (XSETTINGS). Reads lines "s NAME VALUE"
//       (a text) and "i NAME VALUE" (an integer) from standard input; an empty
//       line publishes what was read since the last one. Prints "ready" once
//       it owns the settings selection and "published N" after each change.
//       Ends when standard input closes (the settings go with it).

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <vector>

namespace {

// ---------------------------------------------------------------- drag source

std::vector<std::string> g_uris;

void on_drag_data_get(GtkWidget*, GdkDragContext*, GtkSelectionData* data, guint info, guint,
                      gpointer) {
  if (info == 0) {
    std::vector<gchar*> list;
    for (auto& uri : g_uris) list.push_back(const_cast<gchar*>(uri.c_str()));
    list.push_back(nullptr);
    gtk_selection_data_set_uris(data, list.data());
  } else {
    const std::string& first = g_uris.front();
    gtk_selection_data_set(data, gtk_selection_data_get_target(data), 8,
                           reinterpret_cast<const guchar*>(first.data()),
                           static_cast<gint>(first.size()));
  }
  std::printf("sent\n");
  std::fflush(stdout);
}

void on_drag_end(GtkWidget*, GdkDragContext* context, gpointer) {
  std::printf("ended %d\n", static_cast<int>(gdk_drag_context_get_selected_action(context)));
  std::fflush(stdout);
}

gboolean report_place(GtkWidget* window, GdkEventConfigure*, gpointer) {
  static bool reported = false;
  if (reported) return FALSE;
  GdkWindow* gdk_window = gtk_widget_get_window(window);
  if (!gdk_window || !gdk_window_is_viewable(gdk_window)) return FALSE;
  int x = 0, y = 0;
  gdk_window_get_origin(gdk_window, &x, &y);
  reported = true;
  std::printf("ready %d %d %d %d\n", x, y, gtk_widget_get_allocated_width(window),
              gtk_widget_get_allocated_height(window));
  std::fflush(stdout);
  return FALSE;
}

int drag_source(int argc, char** argv) {
  for (int i = 0; i < argc; ++i) g_uris.emplace_back(argv[i]);
  if (g_uris.empty()) {
    std::fprintf(stderr, "drag-source needs at least one URI\n");
    return 2;
  }
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_title(GTK_WINDOW(window), "quenora-e2e-drag-source");
  gtk_window_set_default_size(GTK_WINDOW(window), 120, 120);
  gtk_window_move(GTK_WINDOW(window), 0, 0);
  gtk_window_set_decorated(GTK_WINDOW(window), FALSE);
  GtkWidget* area = gtk_event_box_new();
  gtk_container_add(GTK_CONTAINER(window), area);
  GtkTargetEntry targets[] = {
      {const_cast<gchar*>("text/uri-list"), 0, 0},
      {const_cast<gchar*>("_NETSCAPE_URL"), 0, 1},
      {const_cast<gchar*>("text/plain"), 0, 2},
  };
  gtk_drag_source_set(area, GDK_BUTTON1_MASK, targets, G_N_ELEMENTS(targets),
                      GdkDragAction(GDK_ACTION_COPY | GDK_ACTION_LINK));
  g_signal_connect(area, "drag-data-get", G_CALLBACK(on_drag_data_get), nullptr);
  g_signal_connect(area, "drag-end", G_CALLBACK(on_drag_end), nullptr);
  g_signal_connect(window, "configure-event", G_CALLBACK(report_place), nullptr);
  g_signal_connect(window, "map-event", G_CALLBACK(report_place), nullptr);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), nullptr);
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}

// ---------------------------------------------------------------- settings manager

struct Setting {
  bool is_text = false;
  std::string text;
  std::int32_t number = 0;
  std::uint32_t serial = 0;
};

Display* g_display = nullptr;
Window g_owner = 0;
Atom g_settings_atom = 0;
std::uint32_t g_serial = 0;
std::map<std::string, Setting> g_settings;
std::string g_pending_line;

void put32(std::string& out, std::uint32_t v) {
  // Written in the machine's order; the first byte says which.
  out.append(reinterpret_cast<const char*>(&v), 4);
}

void pad4(std::string& out) {
  while (out.size() % 4) out.push_back('\0');
}

void publish() {
  std::string out;
  std::uint16_t probe = 1;
  out.push_back(*reinterpret_cast<const char*>(&probe) == 1 ? LSBFirst : MSBFirst);
  out.append(3, '\0');
  put32(out, g_serial);
  put32(out, static_cast<std::uint32_t>(g_settings.size()));
  for (auto& [name, setting] : g_settings) {
    out.push_back(setting.is_text ? 1 : 0);
    out.push_back('\0');
    std::uint16_t length = static_cast<std::uint16_t>(name.size());
    out.append(reinterpret_cast<const char*>(&length), 2);
    out += name;
    pad4(out);
    put32(out, setting.serial);
    if (setting.is_text) {
      put32(out, static_cast<std::uint32_t>(setting.text.size()));
      out += setting.text;
      pad4(out);
    } else {
      put32(out, static_cast<std::uint32_t>(setting.number));
    }
  }
  XChangeProperty(g_display, g_owner, g_settings_atom, g_settings_atom, 8, PropModeReplace,
                  reinterpret_cast<const unsigned char*>(out.data()), static_cast<int>(out.size()));
  XFlush(g_display);
  std::printf("published %u\n", g_serial);
  std::fflush(stdout);
  ++g_serial;
}

void read_line(const std::string& line) {
  if (line.empty()) {
    publish();
    return;
  }
  // "s NAME VALUE" or "i NAME VALUE"; the value is the rest of the line.
  std::size_t first = line.find(' ');
  std::size_t second = first == std::string::npos ? first : line.find(' ', first + 1);
  if (second == std::string::npos || (line[0] != 's' && line[0] != 'i') || first != 1) {
    std::fprintf(stderr, "not a setting: %s\n", line.c_str());
    return;
  }
  Setting& setting = g_settings[line.substr(first + 1, second - first - 1)];
  setting.is_text = line[0] == 's';
  setting.serial = g_serial;
  if (setting.is_text) {
    setting.text = line.substr(second + 1);
  } else {
    setting.number = static_cast<std::int32_t>(std::strtol(line.c_str() + second + 1, nullptr, 10));
  }
}

gboolean on_input(GIOChannel* channel, GIOCondition, gpointer) {
  char buffer[512];
  gsize got = 0;
  GIOStatus status = g_io_channel_read_chars(channel, buffer, sizeof buffer, &got, nullptr);
  for (gsize i = 0; i < got; ++i) {
    if (buffer[i] == '\n') {
      read_line(g_pending_line);
      g_pending_line.clear();
    } else {
      g_pending_line.push_back(buffer[i]);
    }
  }
  if (status == G_IO_STATUS_EOF || status == G_IO_STATUS_ERROR) {
    gtk_main_quit();
    return G_SOURCE_REMOVE;
  }
  return G_SOURCE_CONTINUE;
}

int settings_manager() {
  GdkDisplay* display = gdk_display_get_default();
  if (!GDK_IS_X11_DISPLAY(display)) {
    std::fprintf(stderr, "the settings manager needs an X display\n");
    return 2;
  }
  g_display = GDK_DISPLAY_XDISPLAY(display);
  int screen = DefaultScreen(g_display);
  Window root = RootWindow(g_display, screen);
  std::string selection_name = "_XSETTINGS_S" + std::to_string(screen);
  Atom selection = XInternAtom(g_display, selection_name.c_str(), False);
  g_settings_atom = XInternAtom(g_display, "_XSETTINGS_SETTINGS", False);
  g_owner = XCreateSimpleWindow(g_display, root, -1, -1, 1, 1, 0, 0, 0);
  publish();
  XSetSelectionOwner(g_display, selection, g_owner, CurrentTime);
  if (XGetSelectionOwner(g_display, selection) != g_owner) {
    std::fprintf(stderr, "another settings manager owns %s\n", selection_name.c_str());
    return 1;
  }
  XClientMessageEvent message{};
  message.type = ClientMessage;
  message.window = root;
  message.message_type = XInternAtom(g_display, "MANAGER", False);
  message.format = 32;
  message.data.l[0] = CurrentTime;
  message.data.l[1] = static_cast<long>(selection);
  message.data.l[2] = static_cast<long>(g_owner);
  XSendEvent(g_display, root, False, StructureNotifyMask, reinterpret_cast<XEvent*>(&message));
  XFlush(g_display);
  std::printf("ready\n");
  std::fflush(stdout);

  GIOChannel* input = g_io_channel_unix_new(0);
  g_io_channel_set_encoding(input, nullptr, nullptr);
  g_io_channel_set_flags(input, G_IO_FLAG_NONBLOCK, nullptr);
  g_io_add_watch(input, GIOCondition(G_IO_IN | G_IO_HUP | G_IO_ERR), on_input, nullptr);
  gtk_main();
  XDestroyWindow(g_display, g_owner);
  XFlush(g_display);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (!gtk_init_check(&argc, &argv)) {
    std::fprintf(stderr, "cannot open the display\n");
    return 2;
  }
  std::string mode = argc > 1 ? argv[1] : "";
  if (mode == "drag-source") return drag_source(argc - 2, argv + 2);
  if (mode == "xsettings") return settings_manager();
  std::fprintf(stderr, "usage: %s drag-source URI... | xsettings\n", argv[0]);
  return 2;
}
