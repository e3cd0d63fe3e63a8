#pragma once
// News headlines and stories: CNewsView, a virtual list of headlines (of a
// symbol, of a news code, or the live news tape) filled from the quote
// hub's feed lookups, and CNewsFrame, the story window it opens on a double
// click: the story as plain text in an HTML view without a script engine,
// with Previous, Next and Print. Without the feed as quote source the view
// stays empty.
#include "platform/ui/MessageWindow.h"
#include "quotes/NewsItems.h"

#include <wx/frame.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include <string>

class CNewsFrame;
class wxHtmlWindow;
class wxToolBar;
struct LOOKUP_REQUEST;

class CNewsView : public wxListCtrl {
public:
    CNewsView(wxWindow* parent, int id);
    ~CNewsView() override;

    pv::HWND GetSafeHwnd() const { return m_msg.GetSafeHwnd(); }

    int LoadHeadlines(const std::string& symbol, int exchange = 0);
    int LoadCodeHeadlines(int codeId, const std::string& code, int request);
    int ShowNewsTape();
    void Clear();
    // Asks for the story of row `row` (a double click on it).
    void RequestStory(long row);

    // The reply and live-line handlers (WM_NEWS_REPLY, WM_NEWS_HEADLINE).
    void OnReply(const LOOKUP_REQUEST& request);
    void OnLiveHeadline(const char* line);

    const HeadlineList& Headlines() const { return m_headlines; }
    CNewsFrame* StoryWindow() const { return m_story.get(); }
    void ForgetStoryWindow() { m_story = nullptr; }
    long SelectedIndex() const { return m_selected; }
    int m_feedMode = 0;

protected:
    wxString OnGetItemText(long item, long column) const override;

private:
    void ShowStory(const std::string& html);
    void ResetRows();
    void FitHeadlineColumn();
    void DetachStory();

    pv::ui::MessageWindow m_msg;
    HeadlineList m_headlines;
    long m_selected = -1;
    long m_storyIndex = -1;
    bool m_hasStoryHeadline = false;
    CIHeadline m_storyHeadline;
    wxWeakRef<CNewsFrame> m_story;
};

class CNewsFrame : public wxFrame {
public:
    static constexpr int kIdPrevious = 34301, kIdNext = 34302, kIdPrint = 57607;

    CNewsFrame(CNewsView* view, const wxPoint& at, const wxSize& size, const std::string& title);
    ~CNewsFrame() override;

    // Writes a story page.
    void ShowStory(const std::string& title, const std::string& html);
    // Previous (index + 1) and Next (index - 1).
    void Step(int delta);
    bool CanStep(int delta) const;
    std::string PageText() const;

    wxWeakRef<CNewsView> m_current;  // the view it steps through; null after that view reloaded
    wxWeakRef<CNewsView> m_last;     // the last view that showed a story here
    long m_index = -1;
    wxHtmlWindow* GetHtml() const { return m_html; }
    wxToolBar* GetTools() const { return m_tools; }

private:
    // The window's place and size become the next story window's.
    void KeepPlacement();
    wxHtmlWindow* m_html = nullptr;
    wxToolBar* m_tools = nullptr;
    std::string m_page;
};
