#include "platform/base/Printers.h"

#include <dlfcn.h>

namespace pv {

namespace {

// The print system's destination record as its client library hands it out.
struct PrintDestination {
    char* name;
    char* instance;
    int isDefault;
    int optionCount;
    void* options;
};
using GetNamedDestination = PrintDestination* (*)(void* http, const char* name, const char* instance);
using FreeDestinations = void (*)(int count, PrintDestination* destinations);

} // namespace

std::string DefaultPrinterName() {
    // The print system's client library, when the machine has one (the
    // toolkit's printing loads it too); no library, no printer.
    static void* const library = dlopen("libcups.so.2", RTLD_LAZY | RTLD_LOCAL);
    if (!library) return {};
    const auto getNamed = reinterpret_cast<GetNamedDestination>(dlsym(library, "cupsGetNamedDest"));
    const auto freeAll = reinterpret_cast<FreeDestinations>(dlsym(library, "cupsFreeDests"));
    if (!getNamed || !freeAll) return {};
    // No name asked: this user's default destination.
    PrintDestination* dest = getNamed(nullptr, nullptr, nullptr);
    if (!dest) return {};
    std::string name = dest->name ? dest->name : "";
    freeAll(1, dest);
    return name;
}

} // namespace pv
