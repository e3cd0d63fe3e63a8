#pragma once
// The chart view's annotation, trendline and markup commands, without a
// window toolkit: what each command does to the chart's lists and the server,
// and when it is enabled or checked. The view's window installs them in its
// command table (ChartCmdAnnotWnd.cpp) and fills the hooks below.
//
// Failures never lose a record: a refused delete or reset keeps the list as it
// was and tells the user; markups whose save was refused stay on the chart,
// unsaved, and are named in the message.
#include "chartwnd/ChartContextMenu.h"
#include "platform/gfx/GdiTypes.h"

#include <functional>
#include <string>
#include <vector>

class CAnnotation;
class CChartDoc;
class CChartViewCore;
class CKestroServer;
class CTrendline;

// Command ids of the group.
namespace annotcmd {
inline constexpr int kDeleteAnnotation = 33751;
inline constexpr int kDeleteTrendline = 33581;
inline constexpr int kDelChartTrendlines = 33860;
inline constexpr int kDelChartStopLoss = 36910;
inline constexpr int kEraseMarkups = 34648;
inline constexpr int kSaveMarkups = 34649;
inline constexpr int kShowMarkups = 36733;
inline constexpr int kFirstNumber = 34653, kLastNumber = 34661;
inline constexpr int kFirstLetter = 34663, kLastLetter = 34676;
inline constexpr int kOverlayEps = 34216;
inline constexpr int kEpsAnnotations = 34217;
inline constexpr int kClimaxAnnotations = 34218;
inline constexpr int kAddTrendline = 36802;
inline constexpr int kGannDays = 34188;
inline constexpr int kStopLossTool = 36904;
inline constexpr int kAddAnnotation = 33617;
inline constexpr int kSubscriberTable = 34583;
// The tool toggles and their modes (36802 and 34188 have their own rules).
struct TOOL_COMMAND {
    int id;
    int mode;
};
inline constexpr TOOL_COMMAND kToolCommands[] = {
    {34292, 11}, {34431, 12}, {34423, 13}, {34421, 14}, {34432, 15}, {34424, 16}, {34645, 18},
    {34652, 19}, {34651, 20}, {34650, 21}, {34662, 22}, {36904, 23}};
} // namespace annotcmd

// What the pointer is on (what the context menu was opened on, and the
// markup text editor, are the view's record state: RecordState).
struct CHART_PICK {
    int annotationOver = 0, annotation = -1;  // annotation under the pointer
    int trendlineOver = 0, trendline = -1;    // trendline under the pointer
    int markupOver = 0, markup = -1;          // markup under the pointer
    int hitCode = -1;                         // the editor's hit code
};

class CChartAnnotCmds {
public:
    explicit CChartAnnotCmds(CChartViewCore& view);

    // ---- hooks (empty ones fall back as said) ----
    // The view's tool switch (set to the mouse tools'); else the settings' tool.
    std::function<void(int mode)> setTool;
    // Hides the in-place markup editor (set to drop the view's open edit).
    std::function<void()> hideEditor;
    // The view's Gann flag.
    std::function<void(bool on)> setGannFlag;
    // The next trendline drawn is one line only and asks for its properties
    // (set to the mouse tools' one-shot line).
    std::function<void()> armOneShotTrendline;
    // Repaints every chart window with a change code; else this document's views.
    std::function<void(int code)> updateChartWindows;
    // Where the number and letter markups go (set to the view's context
    // point: the press that opened their menu).
    std::function<pv::gfx::Point()> mousePoint;

    // What the pointer is on; the mouse tools keep it.
    CHART_PICK m_pick;
    // Sets the pointer part of the pick from a point of the last paint: the
    // annotation, the markup and the trendline under it.
    void UpdatePick(pv::gfx::Point p);
    // The pointer moved to `p`: the pick is worked out again from it when a
    // command or its state next needs it (not at every move).
    void SetPointer(pv::gfx::Point p);
    // The context menu opens at `p`: the view's context point and record
    // state take what is under it (the text markup that Edit Markup Comment
    // edits, the annotation Modify Annotation and Delete Annotation act on).
    // Returns what the menu names.
    CHART_MENU_INPUT::Under PickForMenu(pv::gfx::Point p);
    // The view's switches of earnings and climax annotations.
    int m_showEarnings = 0;
    int m_showClimax = 0;

    // ---- commands ----
    void DeleteAnnotation();          // 33751
    void DeleteTrendline();           // 33581
    void DeleteChartTrendlines();     // 33860
    void DeleteChartStopLoss();       // 36910
    void EraseMarkups();              // 34648
    void SaveMarkups();               // 34649
    void ToggleShowMarkups();         // 36733
    // 34653-34676: a number or letter markup at the last mouse point; false
    // when ignored (another tool, an id outside the ranges, no bar there).
    bool PlaceCharMarkup(int id);
    void ToggleEpsOverlay();          // 34216
    void ToggleEarningsAnnotations(); // 34217
    void ToggleClimaxAnnotations();   // 34218
    // The tool toggles (36802, 34188 and those of kToolCommands).
    void ToolCommand(int id);

    // ---- update handlers ----
    bool CanDeleteAnnotation() const;
    bool CanDeleteTrendline() const;
    bool CanDeleteChartTrendlines() const;
    bool CanDeleteChartStopLoss() const;
    // Add Annotation (33617): not over an annotation this user may not edit.
    bool CanAddAnnotation() const;
    bool IsShowMarkups() const;
    bool IsEpsOverlay() const;
    // Enabled and checked states of a tool command.
    bool IsToolEnabled(int id) const;
    bool IsToolChecked(int id) const;

    // The client rectangle an annotation occupies in the view; false when its
    // bar is outside the visible bars or it has no picture.
    bool GetAnnotationRect(const CAnnotation& annotation, pv::gfx::Rect* out) const;

    // The character of a number or letter command, 0 outside the ranges.
    static char MarkupChar(int id);
    // The server the chart saves to (null when there is no session).
    CKestroServer* Server() const;

private:
    CChartDoc& Doc() const;
    // annotation_reset of one kind; false (the text in *error) when refused.
    bool ResetOnServer(const char* kind, std::string* error);
    // The markups from the server, keeping the unsaved ones at the end.
    void ReloadMarkups();
    // Saves the unsaved markups; returns those the server refused.
    std::vector<const CTrendline*> SaveUnsavedMarkups();
    void SetTool(int mode);
    void UpdateChartWindows(int code);
    void RepaintView();
    void ClearMarkupPick();
    void HideEditor();
    // The annotation, trendline or markup lists changed: the hovers end.
    void RecordsChanged();
    // Works the pick out again when the pointer moved since.
    void RefreshPick() const;

    CChartViewCore& m_view;
    pv::gfx::Point m_pointer;
    bool m_pickStale = false;
};

// How a markup is named to the user: its shape and day, and its text.
std::string DescribeMarkup(const CTrendline& markup);
