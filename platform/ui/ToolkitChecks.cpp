#include "platform/ui/ToolkitChecks.h"

#include "platform/ui/ClassicIds.h"

#include <glib.h>
#include <wx/debug.h>
#include <wx/string.h>

#include <execinfo.h>

#include <cstdio>
#include <cstdlib>
#include <mutex>

// The sanitizer builds' stack printer (symbolised); absent elsewhere.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace pv::ui {

namespace {

std::mutex g_mutex;
ToolkitReport g_report;

void Report(const std::string& text) {
    ToolkitReport report;
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        report = g_report;
    }
    if (report)
        report(text);
}

void OnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
              const wxString& msg) {
    Report(("toolkit check failed: " + cond + " " + msg + " in " + func + " at " + file + ":" +
            wxString::Format("%d", line))
               .ToStdString());
}

// Every GLib message passes the program's one writer (GTK writes structured
// messages; plain ones come here through GLib's default handler).
GLogWriterOutput OnGLibMessage(GLogLevelFlags level, const GLogField* fields, gsize count, gpointer data) {
    if (level & (G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_ERROR)) {
        std::string domain = "GLib", message;
        for (gsize i = 0; i < count; ++i) {
            const std::string key = fields[i].key;
            const char* value = static_cast<const char*>(fields[i].value);
            if (!value)
                continue;
            const std::string text = fields[i].length < 0 ? std::string(value)
                                                          : std::string(value, static_cast<size_t>(fields[i].length));
            if (key == "GLIB_DOMAIN")
                domain = text;
            else if (key == "MESSAGE")
                message = text;
        }
        Report(domain + " critical: " + message);
    }
    return g_log_writer_default(level, fields, count, data);
}

} // namespace

void ReportToolkitChecks(ToolkitReport report) {
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        g_report = std::move(report);
    }
    // The toolkit's own checks come through the id filter first.
    wxSetAssertHandler(OnAssert);
    ResetClassicIdFilter();
    static bool writer = false;
    if (!writer) {
        writer = true;
        g_log_set_writer_func(OnGLibMessage, nullptr, nullptr);
    }
}

void LogToolkitChecks() {
    // PALVENOR_CHECK_STACKS=1 (the explorer sets it): each line is followed
    // by the stack that led to it.
    static const bool stacks = [] {
        const char* v = std::getenv("PALVENOR_CHECK_STACKS");
        return v && *v && *v != '0';
    }();
    ReportToolkitChecks([](const std::string& text) {
        std::fprintf(stderr, "palvenor: %s\n", text.c_str());
        if (!stacks) return;
        if (__sanitizer_print_stack_trace) {
            __sanitizer_print_stack_trace();
        } else {
            void* frames[64];
            backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
        }
    });
}

} // namespace pv::ui
