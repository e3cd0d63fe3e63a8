#include "filterwnd/ListConditionsDlg.h"

#include "shell/KestroApp.h"
#include "platform/base/Prompt.h"
#include "platform/ui/CellEditors.h"
#include "platform/ui/CommandRouter.h"
#include "platform/ui/DialogTemplate.h"
#include "platform/ui/GridShared.h"
#include "res/Resources.h"
#include "server/ResultSet.h"

#include <wx/button.h>
#include <wx/dc.h>
#include <wx/settings.h>
#include <wx/grid.h>
#include <wx/menu.h>
#include <wx/renderer.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

using namespace listconditions;

namespace {

constexpr int kConditionMenu = 3702;
const char* const kNewCondition = "New Condition";

// The "New Condition" cell drawn as a push button.
class CButtonRenderer : public wxGridCellStringRenderer {
public:
    void Draw(wxGrid& grid, wxGridCellAttr& attr, wxDC& dc, const wxRect& rect, int row, int col,
              bool selected) override {
        // The root class's Draw paints only the cell's background. The string renderer's own Draw
        // would also write the text, which would then be drawn twice.
        wxGridCellRenderer::Draw(grid, attr, dc, rect, row, col, selected);
        wxRect r = rect;
        r.Deflate(1);
        wxRendererNative::Get().DrawPushButton(&grid, dc, r, 0);
        dc.SetFont(attr.GetFont());
        dc.SetTextForeground(wxSystemSettings::GetColour(wxSYS_COLOUR_BTNTEXT));
        dc.DrawLabel(grid.GetCellValue(row, col), r, wxALIGN_CENTRE);
    }
    wxGridCellRenderer* Clone() const override { return new CButtonRenderer; }
};

class CConditionGrid : public wxGrid {
public:
    using wxGrid::wxGrid;
    // Gives up the grid's own reference. Cells that still show the button are let go later, in the
    // wxGrid base's destructor, so the renderer must be counted and not deleted here.
    ~CConditionGrid() override { m_button->DecRef(); }
    // The "New Condition" button's renderer, made once.
    wxGridCellRenderer* Button() const { return m_button; }

protected:
    // The best size is the present size, so a layout pass does not ask for room for all 25 rows.
    wxSize DoGetBestSize() const override { return GetSize(); }

private:
    wxGridCellRenderer* m_button = new CButtonRenderer;
};

// A command of 0 marks a submenu: its children are appended by recursion before it is hung into
// the parent, which then owns it.
void AppendItems(wxMenu* menu, const std::vector<MENU_ITEM>& items) {
    for (const MENU_ITEM& item : items) {
        if (item.command != 0) {
            menu->Append(item.command, pv::ui::FromCp(item.text));
            continue;
        }
        auto* sub = new wxMenu;
        AppendItems(sub, item.children);
        menu->AppendSubMenu(sub, pv::ui::FromCp(item.text));
    }
}

} // namespace

CListConditions::CListConditions(wxWindow* parent, int instance) {
    res::LoadResources();
    pv::ui::LoadDialogTemplate(this, parent, "3700");
    if (wxWindow* stand = FindWindow(kGrid)) {
        const wxRect r = stand->GetRect();
        m_grid = new CConditionGrid(this, wxID_ANY, r.GetPosition(), r.GetSize());
        m_grid->MoveAfterInTabOrder(stand);
        stand->Destroy();
        m_grid->SetId(kGrid);
        m_grid->CreateGrid(kRows, listconditions::kColumns);
        m_grid->HideRowLabels();
        const int w = m_grid->GetDefaultColSize();
        // Widths are shares of the default column width in whole pixels: with a default of 80 the
        // first column gets 160, the second 40 and the sixth 160 / 3 = 53.
        const int widths[listconditions::kColumns] = {2 * w, w / 2, w, w / 2, w, 2 * w / 3, w, w, w, 0};
        for (int c = 0; c < listconditions::kColumns; ++c) {
            m_grid->SetColLabelValue(c, pv::ui::FromCp(Headers()[static_cast<size_t>(c)]));
            m_grid->SetColSize(c, widths[c]);
        }
        // Hidden but still part of the grid: Rows reads this column with the others and
        // ChoosePreset writes it. The kCol constants count from 1, wxGrid from 0, hence the - 1
        // throughout.
        m_grid->HideCol(kColArrayId - 1);
        pv::ui::SetColumnEditor(*m_grid, kColOp1 - 1,
                                new pv::ui::ChoiceCellEditor(pv::ui::FromCpList(Operators())));
        pv::ui::SetColumnEditor(*m_grid, kColOp2 - 1,
                                new pv::ui::ChoiceCellEditor(pv::ui::FromCpList(Operators())));
        pv::ui::SetColumnEditor(*m_grid, kColSort - 1,
                                new pv::ui::ChoiceCellEditor(pv::ui::FromCpList(SortOrders())));
        pv::ui::SetColumnEditor(*m_grid, kColAction - 1,
                                new pv::ui::ChoiceCellEditor(pv::ui::FromCpList(Actions())));
        for (int r = 0; r < kRows; ++r)
            m_grid->SetReadOnly(r, kColCount - 1);
        m_grid->SetGridCursor(0, 0);
    }
    if (instance >= 1 && m_grid) {
        std::string call = ViewCall(instance);
        std::unique_ptr<CResultSet> reply(theApp.FilterQuery()(call));
        GRID rows;
        ReadConditions(reply.get(), &rows);
        for (int r = 1; r <= kRows; ++r)
            for (int c = 1; c <= listconditions::kColumns; ++c)
                m_grid->SetCellValue(r - 1, c - 1, pv::ui::FromCp(rows.Cell(r, c)));
    }
    // The button is there from the start.
    PlaceNewConditionButton();
    if (m_grid) {
        m_grid->Bind(wxEVT_GRID_CELL_RIGHT_CLICK, [this](wxGridEvent& e) {
            m_grid->SetGridCursor(e.GetRow(), e.GetCol());
            ShowMenu(m_grid->ScreenToClient(wxGetMousePosition()));
        });
        // A click on the button opens the menu and is not skipped, so the grid does not handle it
        // as a normal cell click. Other clicks go on to the grid.
        m_grid->Bind(wxEVT_GRID_CELL_LEFT_CLICK, [this](wxGridEvent& e) {
            if (m_buttonRow > 0 && e.GetRow() == m_buttonRow - 1 && e.GetCol() == kColCondition - 1) {
                ShowMenu(wxPoint(10, 10));
                return;
            }
            e.Skip();
        });
        m_grid->Bind(wxEVT_GRID_CELL_CHANGED, [this](wxGridEvent& e) {
            e.Skip();
            // Put off until the event is over, because placing the button changes values,
            // renderers and read-only flags while the grid is still finishing the edit.
            // SetCellValue raises no changed event, so this does not run in a circle.
            CallAfter([this] { PlaceNewConditionButton(); });
        });
    }
    // The menu id less kPresetFirst is the preset's index; the Ctrl key is read at the moment of
    // the choice.
    m_menuCommands.OnRange(kPresetFirst, kPresetLast,
                           [this](int id) { ChoosePreset(id - kPresetFirst, wxGetKeyState(WXK_CONTROL)); });
    // What removing a condition should do on the server is not known.
    m_menuCommands.On(34680, [](int) {}, [](pv::ui::CommandState& s) { s.Enable(false); });
    if (m_grid) pv::ui::BindOwnerCommands(m_grid, [this] { return &m_menuCommands; });
    SetMinSize(GetSize());
    Bind(wxEVT_SIZE, [this](wxSizeEvent& e) {
        e.Skip();
        Layout2();
    });
}

CListConditions::~CListConditions() = default;

// Works from the bottom-right corner back. With a client area of 600 x 400, a margin of 10 and
// buttons of 80 x 25, the buttons stand at y 365, Cancel at x 510, OK at x 420, and the grid gets
// 580 x 345, which leaves one margin above the buttons.
void CListConditions::Layout2() {
    // The grid grows with the dialog; OK and Cancel keep their distance to
    // the bottom-right corner.
    const wxSize client = GetClientSize();
    const int margin = ConvertDialogToPixels(wxSize(7, 7)).x;
    wxWindow* ok = FindWindow(wxID_OK);
    wxWindow* cancel = FindWindow(wxID_CANCEL);
    if (!ok || !cancel || !m_grid) return;
    const wxSize b = cancel->GetSize();
    const int y = client.y - margin - b.y;
    cancel->Move(client.x - margin - b.x, y);
    ok->Move(cancel->GetPosition().x - margin - ok->GetSize().x, y);
    m_grid->SetSize(margin, margin, client.x - 2 * margin, y - 2 * margin);
}

GRID CListConditions::Rows() const {
    GRID g;
    for (int r = 1; m_grid && r <= kRows; ++r)
        for (int c = 1; c <= listconditions::kColumns; ++c) {
            std::string v = pv::ui::ToCp(m_grid->GetCellValue(r - 1, c - 1));
            // The button's caption is no condition. Only the button's own row is cleared, so the
            // same words typed in another row are kept.
            if (c == kColCondition && r == m_buttonRow && v == kNewCondition) v.clear();
            g.Cell(r, c) = v;
        }
    return g;
}

// Undoes the old button first and then looks for the first empty row, since an edit may have
// filled the old row or emptied one above it.
void CListConditions::PlaceNewConditionButton() {
    if (!m_grid) return;
    if (m_buttonRow > 0) {
        m_grid->SetCellRenderer(m_buttonRow - 1, kColCondition - 1, nullptr);
        m_grid->SetReadOnly(m_buttonRow - 1, kColCondition - 1, false);
        // The caption is removed only if it is still there; a condition that has since been
        // written into the cell stays.
        if (m_grid->GetCellValue(m_buttonRow - 1, kColCondition - 1) == kNewCondition)
            m_grid->SetCellValue(m_buttonRow - 1, kColCondition - 1, wxString());
    }
    // Counts from 1; with 0 no button is placed.
    m_buttonRow = Rows().FirstEmptyRow();
    if (m_buttonRow > 0) {
        m_grid->SetCellValue(m_buttonRow - 1, kColCondition - 1, kNewCondition);
        m_grid->SetCellRenderer(m_buttonRow - 1, kColCondition - 1,
                                pv::ui::Shared(static_cast<CConditionGrid*>(m_grid)->Button()));
        m_grid->SetReadOnly(m_buttonRow - 1, kColCondition - 1);
    }
    m_grid->ForceRefresh();
}

wxMenu* CListConditions::MakeMenu() {
    // The catalogue is asked for once per dialog. The flag is set before the call, so a null reply
    // is not asked for again each time the menu opens.
    if (!m_catalogAsked) {
        m_catalogAsked = true;
        std::string call = LookupCall();
        m_catalog.reset(theApp.FilterQuery()(call));
    }
    wxMenu* menu = wxXmlResource::Get()->LoadMenu(std::to_string(kConditionMenu));
    if (!menu) return nullptr;
    const std::vector<MENU_ITEM> presets = PresetMenu(m_catalog.get());
    // Presets replace what the resource has in the first item's submenu. With none, the resource's
    // own entries stay.
    if (!presets.empty()) {
        if (wxMenuItem* add = menu->FindItemByPosition(0); add && add->GetSubMenu()) {
            wxMenu* sub = add->GetSubMenu();
            while (sub->GetMenuItemCount() > 0) sub->Destroy(sub->FindItemByPosition(0));
            AppendItems(sub, presets);
        }
    }
    return menu;
}

void CListConditions::ShowMenu(const wxPoint& at) {
    std::unique_ptr<wxMenu> menu(MakeMenu());
    if (menu && m_grid) m_grid->PopupMenu(menu.get(), at);
}

void CListConditions::ChoosePreset(int index, bool ctrl) {
    if (!m_grid) return;
    GRID g = Rows();
    // Works on a copy of the rows and returns the 1-based row it changed, or 0 when there is
    // nothing to write back.
    const int row = ApplyPreset(m_catalog.get(), index, ctrl, &g);
    if (row == 0) return;
    // The preset takes the button's row: the cell becomes a plain, editable one again, and
    // m_buttonRow 0 tells PlaceNewConditionButton that there is no old button to undo.
    if (row == m_buttonRow) {
        m_grid->SetCellRenderer(row - 1, kColCondition - 1, nullptr);
        m_grid->SetReadOnly(row - 1, kColCondition - 1, false);
        m_buttonRow = 0;
    }
    for (int c = 1; c <= listconditions::kColumns; ++c)
        m_grid->SetCellValue(row - 1, c - 1, pv::ui::FromCp(g.Cell(row, c)));
    PlaceNewConditionButton();
}

namespace filterwnd {

void RunListConditions(wxWindow* parent) {
    GRID rows;
    {
        CListConditions dlg(parent, theApp.m_activeList.m_instanceId);
        dlg.CentreOnParent();
        if (dlg.ShowModal() != wxID_OK) return;
        // The rows are copied out while the dialog and its grid still exist; the block's end
        // destroys both before the server calls start.
        rows = dlg.Rows();
    }
    // The conditions build a scratch instance; it becomes the active list
    // only when a condition went through.
    CISList scratch;
    scratch.EnsureInstance();
    auto query = theApp.FilterQuery();
    std::string clear = ClearCall(scratch.m_instanceId);
    // The reply is the caller's to free, and nothing in it is needed.
    delete query(clear);
    int applied = 0;
    for (const listconditions::ROW& row : rows.rows) {
        auto call = ConditionCall(row, scratch.m_instanceId);
        // A row that gives no call is passed over, and so is one whose call brings no table;
        // neither counts as applied, and the remaining rows still run.
        if (!call) continue;
        std::unique_ptr<CResultSet> table(query(*call));
        if (!table) continue;
        scratch.UpdateFromInstanceTable(table.get());
        ++applied;
    }
    if (applied == 0) {
        pv::MessageBox("No condition could be applied; the active list is unchanged.", pv::MB_OK | pv::MB_ICONEXCLAMATION);
        return;
    }
    // CopyProperties takes the active list's properties over, so the count of the newly built list
    // is set aside and put back afterwards.
    const int count = scratch.m_count;
    scratch.CopyProperties(theApp.m_activeList);
    scratch.m_count = count;
    scratch.m_position = -1;
    theApp.m_activeList = scratch;
    // Scratch lets go of its instance once the active list has taken it over. Done before the
    // assignment, this would hand over a list with instance -1.
    scratch.m_instanceId = -1;
    theApp.UpdateListCaptions(1, 0, 1);
}

} // namespace filterwnd
