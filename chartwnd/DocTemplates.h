#pragma once
// The program's document templates: the ten kinds of document window, each
// named by its resource's document string ("\nChart\nChart\nKESTRO Charts
// (*.ich)\n.ICH\nKESTRO.Chart\nKESTRO Chart": window title, new-file name,
// file filter, extension, file type id, file type name). A template whose
// windows exist has an opener; the others are listed so a file of their
// type is recognised and refused with a clear message.
#include <functional>
#include <string>
#include <vector>

struct DOC_TEMPLATE {
    int resource = 0;
    std::string document; // class names of document, frame and view
    std::string frame;
    std::string view;
    std::string docString;
    // Opens a new document of the template (empty path) or a file; false
    // when it failed (the opener told the user). Empty when the template's
    // windows are not built.
    std::function<bool(const std::string& path)> open;

    // Field n (0-6) of the document string.
    std::string Field(int n) const;
    std::string FileFilter() const { return Field(3); }
    std::string Extension() const { return Field(4); }
    std::string FileTypeId() const { return Field(5); }
};

class CDocTemplates {
public:
    // The ten templates in the order they are added: chart (129), server
    // report (130), group (135), composite (134), comparison (132), chart data
    // table (137), query table (149), HTML (148), list (139), composite data
    // table (140).
    void RegisterAll();
    void Clear() { m_templates.clear(); }
    const std::vector<DOC_TEMPLATE>& Templates() const { return m_templates; }
    DOC_TEMPLATE* Find(int resource);
    // The template of a file by its extension (compared without regard to
    // case; the query table's ".*" matches nothing by itself); null for none.
    const DOC_TEMPLATE* ForFile(const std::string& path) const;
    // Opens a file with its template: false when no template takes it or
    // its windows are not built (the user is told) or the opener failed.
    bool OpenDocumentFile(const std::string& path) const;

private:
    std::vector<DOC_TEMPLATE> m_templates;
};

extern CDocTemplates g_docTemplates;
