// A print job whose dialog was left with "Pages" chosen and no page typed:
// it ends with nothing printed, and the job's page count (taken from the
// dialog's choice, as the print dialog's own handler counts it) is never
// none. A job with a page range prints it.
#include "support/WxTestEnv.h"

#include "platform/ui/PrintJob.h"

#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <sys/stat.h>

#include <string>

namespace {

struct Job {
    int drawn = 0;
};

// Counts the pages the way the print dialog's handler does: every page, or
// the pages of the chosen ranges (a document of three pages).
void CountPages(GtkPrintOperation* job, GtkPrintContext*, gpointer) {
    GtkPrintSettings* settings = gtk_print_operation_get_print_settings(job);
    int pages = 3;
    if (gtk_print_settings_get_print_pages(settings) == GTK_PRINT_PAGES_RANGES) {
        gint count = 0;
        GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
        pages = 0;
        for (gint i = 0; i < count; ++i) pages += ranges[i].end - ranges[i].start + 1;
        g_free(ranges);
    }
    gtk_print_operation_set_n_pages(job, pages);
}

void DrawPage(GtkPrintOperation*, GtkPrintContext*, gint, gpointer data) { ++static_cast<Job*>(data)->drawn; }

} // namespace

TEST(PrintJobGui, AnEmptyPageRangeEndsTheJobAndARangePrintsIt) {
    pv::ui::EndJobsWithNoPages();
    uitest::ScratchProfile profile;
    struct Case {
        const char* name;
        bool withRange;
        int drawn;
    };
    for (const Case c : {Case{"empty", false, 0}, Case{"range", true, 2}}) {
        SCOPED_TRACE(c.name);
        const std::string pdf = profile.Folder() + "/" + c.name + ".pdf";
        GtkPrintOperation* job = gtk_print_operation_new();
        GtkPrintSettings* settings = gtk_print_settings_new();
        gtk_print_settings_set_print_pages(settings, GTK_PRINT_PAGES_RANGES);
        GtkPageRange range{0, 1};
        gtk_print_settings_set_page_ranges(settings, &range, c.withRange ? 1 : 0);
        gtk_print_operation_set_print_settings(job, settings);
        gtk_print_operation_set_export_filename(job, pdf.c_str());
        Job drawn;
        g_signal_connect(job, "begin-print", G_CALLBACK(CountPages), nullptr);
        g_signal_connect(job, "draw-page", G_CALLBACK(DrawPage), &drawn);
        GError* error = nullptr;
        const GtkPrintOperationResult result =
            gtk_print_operation_run(job, GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr, &error);
        EXPECT_EQ(error, nullptr);
        if (error) g_error_free(error);
        EXPECT_EQ(drawn.drawn, c.drawn);
        struct stat st;
        if (c.withRange) {
            EXPECT_EQ(result, GTK_PRINT_OPERATION_RESULT_APPLY);
            EXPECT_TRUE(::stat(pdf.c_str(), &st) == 0 && st.st_size > 0);
        }
        g_object_unref(settings);
        g_object_unref(job);
    }
}
