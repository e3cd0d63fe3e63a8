#include "lists/ListContext.h"

namespace {

class DefaultListSettings final : public IListSettings {
public:
    int GetListRule(int number) const override { return number >= 2 && number <= 5 ? 1 : 0; }
};

IListSettings* g_settings = nullptr;
SymbolIndexFinder g_finder = nullptr;

} // namespace

IListSettings* SetListSettings(IListSettings* settings) {
    IListSettings* previous = g_settings;
    g_settings = settings;
    return previous;
}

const IListSettings& ListSettings() {
    static const DefaultListSettings defaults;
    if (g_settings) return *g_settings;
    return defaults;
}

void SetSymbolIndexFinder(SymbolIndexFinder finder) { g_finder = finder; }

int FindSymbolIndex(const char* symbol) { return g_finder ? g_finder(symbol) : -1; }
