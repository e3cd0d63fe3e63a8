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

// The address sanitizer holds freed blocks back from reuse (its quarantine) to
// catch a use after free; by default it holds 256 MB. Each block it then hands
// out is fresh memory that the kernel maps page by page, and a window test that
// paints frees its image buffers so fast that those page faults were half of
// its CPU time. 32 MB took a quarter off a window test's CPU time and still
// names a use of a freed block that 80 MB of other blocks were freed after.
// ASAN_OPTIONS given to a process overrides it.
extern "C" const char* __asan_default_options() { return "quarantine_size_mb=32"; }
