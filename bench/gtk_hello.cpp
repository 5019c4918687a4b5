// The reference of the window's start-up figure: the least a GTK 4 program
// does before its window is on screen. It starts GTK as the window front-end
// does, shows one window titled as the first argument with one line of
// Japanese (so that the same fonts are loaded) and waits to be ended.
#include <gtk/gtk.h>

namespace {

const char* title = "gtk-hello";

void Activate(GtkApplication* application, gpointer) {
  GtkWidget* window = gtk_application_window_new(application);
  gtk_window_set_title(GTK_WINDOW(window), title);
  gtk_window_set_child(GTK_WINDOW(window), gtk_label_new("バージョンアップ中です。"));
  gtk_window_present(GTK_WINDOW(window));
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) title = argv[1];
  GtkApplication* application = gtk_application_new(nullptr, G_APPLICATION_NON_UNIQUE);
  g_signal_connect(application, "activate", G_CALLBACK(Activate), nullptr);
  char* args[] = {argv[0], nullptr};
  const int status = g_application_run(G_APPLICATION(application), 1, args);
  g_object_unref(application);
  return status;
}
