// Linked into every test program and, in sanitizer builds, into the program:
// the desktop libraries (fonts, GTK, GLib, D-Bus, accessibility, X) keep
// caches for the life of the process and never free them, so the leak checker
// would fail every program that opens a window or draws text. Our own code is
// still checked.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:libglib-2.0\n"
           "leak:libgobject-2.0\n"
           "leak:libgio-2.0\n"
           "leak:libgtk-3\n"
           "leak:libgdk-3\n"
           "leak:libgdk_pixbuf\n"
           "leak:libpango\n"
           "leak:libcairo\n"
           "leak:libdbus-1\n"
           "leak:libatk\n"
           "leak:libatspi\n"
           "leak:libX11\n"
           "leak:libxkbcommon\n"
           "leak:libharfbuzz\n"
           "leak:libfreetype\n"
           "leak:libepoxy\n";
}

extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
