/*
 * Keeps the list of document kinds and opens a file with the kind that matches its extension.
 * RegisterAll fills the list, and before that no file finds a template. OpenDocumentFile asks
 * ForFile for the entry, which reads each extension out of the document string through Field, and
 * then hands the path to that entry's opener. Pointers from Find and ForFile lead into the list
 * itself, so they must not be kept across RegisterAll or Clear.
 */
#include "chartwnd/DocTemplates.h"

#include "platform/base/Paths.h"
#include "platform/base/Prompt.h"

#include <strings.h>

CDocTemplates g_docTemplates;

// Skips n line breaks and returns the text up to the next one, or to the end for the last field.
// The strings begin with a line break, so field 0 is empty, field 1 is "Chart" and field 4 is
// ".ICH". Too few fields give an empty string.
std::string DOC_TEMPLATE::Field(int n) const {
    size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const size_t at = docString.find('\n', start);
        if (at == std::string::npos) return {};
        start = at + 1;
    }
    const size_t end = docString.find('\n', start);
    return docString.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

void CDocTemplates::RegisterAll() {
    struct Row {
        int resource;
        const char* doc;
        const char* frame;
        const char* view;
        const char* text;
    };
    static const Row rows[] = {
        {129, "CChartDoc", "CChartFrame", "CChartView",
         "\nChart\nChart\nKESTRO Charts (*.ich)\n.ICH\nKESTRO.Chart\nKESTRO Chart"},
        {130, "CISReportDoc", "CISReportFrm", "CISReportView",
         "\nIReport\nIReport\nIReports (*.isr)\n.ISR\nKESTRO.IReport\nKESTRO IReport"},
        {135, "CGroupDoc", "CGroupFrame", "CGroupView",
         "\nGroup\nGroup\nKESTRO Group (*.gpi)\n.GPI\nKESTRO.Group\nKESTRO Group"},
        {134, "CCompositeDoc", "CCompositeFrame", "CCompositeView",
         "\nComposite\nComposite\nComposite Charts (*.cmp)\n.CMP\nKESTRO.Composite\nComposite Chart"},
        {132, "CCompareDoc", "CCompareFrm", "CCompareView",
         "\nComparison\nComparison\nComparison Chart (*.icp)\n.ICP\nKESTRO.Comparison\nComparison Chart"},
        {137, "CDataTableDoc", "CDataTableFrame", "CDataTableView",
         "\nData Table\nData Table\nChart Data Table (*.cdt)\n.CDT\nKESTRO.DataTable\nChart Data Table"},
        {149, "CSpreadDoc", "CSpreadFrame", "CSpreadView", "\nTable\nTable\nTable (*.*)\n.*\nKESTRO.Table\nTable"},
        {148, "CIWebDoc", "CIWebFrame", "CKestroWebView",
         "\nHTML Doc\nHTML Doc\nHTML File (*.htm;*.html)\n.HTM\nKESTRO.Html\nHTML Doc"},
        {139, "CListDoc", "CListFrame", "CListVw", "\nList\nList\nKESTRO List (*.lst)\n.LST\nKESTRO.LIST\nKESTRO List"},
        {140, "CCompDataDoc", "CCompFrame", "CCompView",
         "\nComposite Data Table\nComposite Data Table\nComposite Data Table (*.csv)\n.CSV\n"
         "KESTRO.CompositeDataTable\nComposite Data Table"},
    };
    // Openers given before (the chart windows register theirs) are kept.
    std::vector<DOC_TEMPLATE> kept = std::move(m_templates);
    // A vector that was moved from has no guaranteed content, so it is emptied before the rows are
    // added.
    m_templates.clear();
    for (const Row& r : rows) {
        DOC_TEMPLATE t;
        t.resource = r.resource;
        t.document = r.doc;
        t.frame = r.frame;
        t.view = r.view;
        t.docString = r.text;
        // Openers are matched by resource number. An old entry whose number is not among the rows
        // is dropped with its opener.
        for (DOC_TEMPLATE& k : kept)
            if (k.resource == r.resource) t.open = std::move(k.open);
        m_templates.push_back(std::move(t));
    }
}

DOC_TEMPLATE* CDocTemplates::Find(int resource) {
    for (DOC_TEMPLATE& t : m_templates)
        if (t.resource == resource) return &t;
    return nullptr;
}

const DOC_TEMPLATE* CDocTemplates::ForFile(const std::string& path) const {
    const size_t slash = path.find_last_of('/');
    const size_t dot = path.find_last_of('.');
    // A dot before the last slash belongs to a folder: "/a.b/file" has no extension.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return nullptr;
    const std::string ext = path.substr(dot);
    for (const DOC_TEMPLATE& t : m_templates) {
        const std::string own = t.Extension();
        // Without this, a name ending in a literal ".*" would match the query table.
        if (own.size() < 2 || own == ".*") continue;
        if (ext.size() == own.size() && ::strcasecmp(ext.c_str(), own.c_str()) == 0) return &t;
        // ".HTM" also takes ".html"
        if (own == ".HTM" && ::strcasecmp(ext.c_str(), ".html") == 0) return &t;
    }
    return nullptr;
}

bool CDocTemplates::OpenDocumentFile(const std::string& path) const {
    const DOC_TEMPLATE* t = ForFile(path);
    if (!t) {
        pv::MessageBox("No document type of this program opens " + pv::FileNameText(path), pv::MB_ICONEXCLAMATION);
        return false;
    }
    // Calling an empty std::function throws, so a kind without an opener is refused here with a
    // message. When an opener does run, its failure is passed on without a second message.
    if (!t->open) {
        pv::MessageBox("Documents of the type \"" + t->Field(1) + "\" cannot be opened in this version", pv::MB_ICONEXCLAMATION);
        return false;
    }
    return t->open(path);
}
