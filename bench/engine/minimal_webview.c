/* The engine benchmark's start-up yardstick: the least a WebKitGTK program
 * does to show a page. One window, one web view with the default web
 * context, the page named by QUENORA_MINIMAL_URL; the program ends when the
 * window is closed. bench/engine/run.py compares the program's start-up
 * (process start to the page's first script) with this one's. */
#include <gtk/gtk.h>
#include <stdlib.h>
#include <webkit2/webkit2.h>

int main(int argc, char** argv) {
  const char* url = getenv("QUENORA_MINIMAL_URL");
  gtk_init(&argc, &argv);
  GtkWidget* window = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(window), 800, 600);
  g_signal_connect(window, "destroy", G_CALLBACK(gtk_main_quit), NULL);
  GtkWidget* view = webkit_web_view_new();
  gtk_container_add(GTK_CONTAINER(window), view);
  webkit_web_view_load_uri(WEBKIT_WEB_VIEW(view), url ? url : "about:blank");
  gtk_widget_show_all(window);
  gtk_main();
  return 0;
}
