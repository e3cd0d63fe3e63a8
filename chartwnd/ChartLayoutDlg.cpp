/*
 * Keeps the choices made in the save-layout dialog and carries them out on the settings' chart
 * templates. SavedLayoutNames supplies the names that OnInitDialog shows; OnDelete and OnOK record
 * choices in the dialog object alone. ApplySaveChartLayout then changes the templates and writes
 * them, so a deletion in the dialog touches no template until that step. Names are matched without
 * regard to case.
 */
#include "chartwnd/ChartLayoutDlg.h"

#include "shell/KestroConfig.h"
#include "chartwnd/ChartFrameCore.h"

#include <algorithm>
#include <cctype>
#include <memory>

namespace {

bool SameName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// The frame's arrangement as a template of that name.
void TakeFrame(CHART_TEMPLATE& t, const CChartFrameCore& frame) {
    // The type comes from the frame itself, the percentages and panes from the frame's own
    // template. The target's name is left alone.
    t.m_frameType = frame.m_frameType;
    t.m_pct1 = frame.m_tmpl.m_pct1;
    t.m_pct2 = frame.m_tmpl.m_pct2;
    for (int k = 0; k < 4; ++k) t.m_panes[k] = frame.m_tmpl.m_panes[k];
}

} // namespace

void CSaveChartLayout::OnInitDialog(const std::vector<std::string>& saved) {
    m_list = saved;
    m_selected = -1;
    if (m_list.empty()) {
        m_newLayout = true;
        m_saveAsEnabled = false;
        return;
    }
    m_saveAsEnabled = true;
    m_newLayout = true;
    // A name in use that is still listed starts the dialog on overwriting that entry; otherwise it
    // starts on a new layout.
    if (m_currentName.empty()) return;
    for (size_t i = 0; i < m_list.size(); ++i)
        if (SameName(m_list[i], m_currentName)) {
            m_newLayout = false;
            m_selected = static_cast<int>(i);
            return;
        }
}

void CSaveChartLayout::OnDelete() {
    if (m_selected < 0 || m_selected >= static_cast<int>(m_list.size())) return;
    // The name is recorded before the erase moves later entries down. Clearing the selection keeps
    // it from sliding onto the next layout.
    m_deletedNames.push_back(m_list[static_cast<size_t>(m_selected)]);
    m_list.erase(m_list.begin() + m_selected);
    m_selected = -1;
}

void CSaveChartLayout::OnOK() {
    if (m_newLayout) return;
    m_saveAs = 1;
    // Without a selection the name becomes empty while m_saveAs is 1, which ApplySaveChartLayout
    // takes as nothing to save.
    m_currentName = m_selected >= 0 && m_selected < static_cast<int>(m_list.size())
                        ? m_list[static_cast<size_t>(m_selected)]
                        : std::string();
}

std::vector<std::string> SavedLayoutNames(const CKestroConfig& config) {
    std::vector<std::string> out;
    for (const auto& t : config.m_userTemplates)
        if (t) out.push_back(t->m_name);
    return out;
}

bool ApplySaveChartLayout(CKestroConfig& config, const CChartFrameCore& frame, const CSaveChartLayout& dlg) {
    auto& templates = config.m_userTemplates;
    if (!dlg.m_deletedNames.empty()) {
        for (const std::string& name : dlg.m_deletedNames)
            templates.erase(std::remove_if(templates.begin(), templates.end(),
                                           [&](const std::unique_ptr<CHART_TEMPLATE>& t) {
                                               return !t || SameName(t->m_name, name);
                                           }),
                            templates.end());
        // Written at once, so deletions last even when the function goes on to return false.
        config.SaveChartTemplates();
    }
    if (dlg.m_saveAs && !dlg.m_currentName.empty()) {
        for (size_t i = 0; i < templates.size(); ++i)
            if (SameName(templates[i]->m_name, dlg.m_currentName)) {
                TakeFrame(*templates[i], frame);
                // Templates are written under numbers from 1, so index 0 goes out as 1.
                config.SaveChartTemplate(static_cast<int>(i) + 1, templates[i].get(), 0);
                return true;
            }
        return false;
    }
    if (dlg.m_saveAs || dlg.m_newName.empty()) return false;
    auto t = std::make_unique<CHART_TEMPLATE>();
    t->m_name = dlg.m_newName;
    TakeFrame(*t, frame);
    templates.push_back(std::move(t));
    config.WriteProfileInt("Chart Templates", "Count", static_cast<int>(templates.size()));
    config.SaveChartTemplate(static_cast<int>(templates.size()), templates.back().get(), 0);
    return true;
}
