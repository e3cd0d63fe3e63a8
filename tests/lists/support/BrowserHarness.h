#pragma once
// What the list browser's tests give it in place of the program: a host
// holding the active list and its history (captions refresh the browser as
// the application does), a view that records what the core asked of the
// window, and a prompt that records the message boxes.
#include <string>
#include <vector>

#include "lists/ListBrowser.h"
#include "platform/base/Prompt.h"

namespace pv::test {

struct RecordingPrompt : pv::Prompt {
    std::vector<std::string> shown;
    int answer = pv::IDOK;
    int Show(const std::string& text, const std::string&, unsigned) override {
        shown.push_back(text);
        return answer;
    }
};

// Installs a recording prompt for the life of the object.
struct ScopedPrompt {
    RecordingPrompt prompt;
    pv::Prompt* previous = pv::SetPrompt(&prompt);
    ~ScopedPrompt() { pv::SetPrompt(previous); }
};

struct RecordingView : IListBrowserView {
    int perPage = 10;
    int itemCount = -1;
    std::vector<int> selected;
    std::vector<int> edited;
    int posts = 0;
    std::string title;
    bool back = false, forward = false;
    int RowsPerPage() const override { return perPage; }
    void SetItemCount(int count) override { itemCount = count; }
    void SelectOnly(int row) override { selected = {row}; }
    void ClearSelectedRows() override { selected.clear(); }
    void ShowTitle(const std::string& text) override { title = text; }
    void EnableHistoryButtons(bool b, bool f) override { back = b, forward = f; }
    void EditRow(int row) override { edited.push_back(row); }
    void PostAddSymbol() override { ++posts; }
};

struct TestHost : IListBrowserHost {
    CISList active;
    CListHistory history;
    CListBrowser* browser = nullptr;
    std::vector<std::string> opened;
    bool saveAnswer = true;
    CISList& ActiveList() override { return active; }
    CListHistory& History() override { return history; }
    void UpdateListCaptions(bool refresh, bool reset, bool push) override {
        if (!refresh) return;
        if (reset) history.Clear(active);
        if (push) history.Push(active);
        if (!browser) return;
        browser->ClearSelection();
        browser->Refresh(reset);
    }
    void OpenChart(const std::string& symbol, int id) override { opened.push_back(symbol + "#" + std::to_string(id)); }
    bool SaveModifiedFiles(int) override { return saveAnswer; }
};

}  // namespace pv::test
