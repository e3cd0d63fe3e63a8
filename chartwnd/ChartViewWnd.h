#pragma once
// The chart view window: one pane of a chart frame. Thin: its core
// (CChartViewCore) decides and paints into a back buffer; the window copies
// what changed to the screen and forwards size, keys and the quote hub's
// history replies.
#include "chartwnd/ChartContextMenu.h"
#include "chartwnd/ChartViewCore.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/MessageWindow.h"

#include <wx/bitmap.h>
#include <wx/timer.h>
#include <wx/window.h>

#include <memory>
#include <vector>

class CChartDoc;
class CChartFrame;
class CMiniTableWnd;
class CNoteWnd;
struct ChartSideWindows;
#include <functional>
#include <string>

class CChartDoc;
class CChartFrame;
class CSaveChartLayout;

class CChartView : public wxWindow, public pv::ui::CommandTarget {
public:
    CChartView(wxWindow* parent, CChartDoc* doc, CChartFrame* frame);
    ~CChartView() override;

    CChartViewCore& Core() { return m_core; }
    CChartDoc* GetDocument() const { return m_core.GetDocument(); }
    CChartFrame* GetParentFrame() const { return m_frame; }
    // Closes the mini tables the view opened (last first).
    void CloseMiniTables() { m_core.CloseMiniTables(); }
    // What the window shows: a picture of the back buffer once it was first
    // put on the screen; no bitmap before (the window paints straight from
    // the buffer and keeps no copy of it).
    wxBitmap ScreenBitmap() const;
    // The view's commands: the main frame routes menu, toolbar and key
    // commands to the active chart window's active view first.
    pv::ui::CommandTable& Commands() override { return m_commands; }

    // ---- scaling bar, context menu, keys and view commands ----
    // The context menu at a point of the view (client coordinates); the
    // commands go through the view's table, then the main frame's router.
    void ShowContextMenu(const wxPoint& at);
    // The model the menu is made from, for this view now.
    CHART_MENU_INPUT MenuInput() const;

    // ---- browse, data and service commands, data window, mini tables, notes ----
    // The mini tables the view opened (each closes by itself, or with the
    // view) and its note window (hover tips).
    const std::vector<CMiniTableWnd*>& MiniTables() const;
    void RemoveMiniTable(CMiniTableWnd* table);
    CNoteWnd* NoteWindow() const;
    std::shared_ptr<ChartSideWindows> m_side;

    // ---- mouse tools, hover tips and cursor ----
    // The view's mouse tools (CChartTools of its core) fed with the window's
    // presses, moves, releases, capture and keys; the cursor of each state
    // (chartwnd/ChartToolsWnd.cpp). The constructor binds them.
    void BindMouseTools();
    CChartTools& Tools() { return m_core.Tools(); }
    std::unique_ptr<IChartToolHost> m_toolHost;
    std::unique_ptr<wxTimer> m_popupTimer;

    // ---- records from the tools, zoom and measurement, markup text ----
    // The in-place markup text editor (chartwnd/ChartMarkupEditWnd.cpp); its
    // tracker is the mouse tools' (a press on it moves or resizes the box, a
    // press elsewhere drops the edit).
    // Opens the box over `rect` for a new text markup (mode-16 release).
    void OpenMarkupEditor(const pv::gfx::Rect& rect);
    // Closes the box; Enter (13) stores the text, any other key drops it.
    void CloseMarkupEditor(int key);
    bool IsMarkupEditorOpen() const { return m_markupEditor != nullptr; }
    // The keyboard after a press on the view: the markup box's while it is
    // open (a press on its tracker, a right click beside it), else the view's.
    // True when the box took it.
    bool TakeKeyboard();
    // Makes, moves or removes the edit control to match the core's editor
    // state.
    void SyncMarkupEditor();
    class wxTextCtrl* m_markupEditor = nullptr;

    // ---- annotation, trendline and markup commands ----

    // ---- export: SVG, clipboard, images, layouts, trendline upload ----
    // The chart as a picture on the clipboard, with its title strip; a
    // clipboard that cannot be opened is told.
    void OnEditCopy();
    // "Export...": the file dialog, then the writer of the chosen type; a
    // file that could not be written is told.
    void OnFileExport();
    // The frame's "Save Current": the layout dialog, then the templates.
    void OnSaveCurrentLayout();
    // File > Save (Ctrl+S): the chart document to its file, or, for a chart
    // not saved before, to the file chosen in the save dialog.
    void OnFileSave();
    // Replace the modal dialogs (tests): the export path and type index;
    // the layout dialog. Empty: the real dialogs.
    std::function<bool(std::string& path, int& typeIndex)> m_askExportPath;
    std::function<bool(CSaveChartLayout& dlg)> m_runLayoutDialog;
    // The path a chart document is saved to (tests); empty: the dialog.
    std::function<bool(std::string& path)> m_askSavePath;

    // ---- printing and thumbnails ----
    // Runs the "Print Stock List" dialog over a choice; false when cancelled
    // (empty: the dialog itself).
    std::function<bool(struct PRINT_LIST_CHOICE&)> m_runPrintListDialog;


private:
    void Blit(const pv::gfx::Rect* r);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnChar(wxKeyEvent& event);

    CChartFrame* m_frame;
    CChartViewCore m_core;
    pv::ui::MessageWindow m_msg;
    bool m_shown = false; // the buffer was put on the screen once
    pv::ui::CommandTable m_commands;
};

// The command groups of a chart view, each in its own file; the view's
// constructor installs them all into its table.
void InstallViewCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallDataCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallToolCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallRecordCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallAnnotationCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallExportCommands(CChartView& view, pv::ui::CommandTable& table);
void InstallPrintCommands(CChartView& view, pv::ui::CommandTable& table);
