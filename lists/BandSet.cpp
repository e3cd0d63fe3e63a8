/*
 * Builds and keeps the bands that show when a security belonged to stock lists and filters. A load
 * makes the call text from the security, sends it through Query and hands the reply to a reader,
 * which finds or creates the band for a row and appends a period with its tip text and prices.
 * Lists and filters share one vector of bands and one row counter: a new band takes the next row,
 * and hiding or reshowing a band numbers the rows again.
 */
#include "lists/BandSet.h"

#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <unordered_map>

#include "lists/DocManager.h"
#include "lists/ISList.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "server/SessionText.h"

namespace {

using session_text::EqualNoCase;

// "%02d/%02d/%02d" of month, day and year modulo 100 (empty for 0); made by
// hand: the bands of a chart make thousands of these on each load.
std::string DateText(int date) {
    if (date <= 0) return {};
    // 20040315 gives 3, 15 and 4, which come out as 03/15/04.
    const int parts[3] = {date / 100 % 100, date % 100, date / 10000 % 100};
    std::string text;
    for (int i = 0; i < 3; ++i) {
        if (i) text += '/';
        const int v = parts[i] < 0 ? -parts[i] : parts[i];
        if (v >= 100) {
            text += std::to_string(v);
            continue;
        }
        text += static_cast<char>('0' + v / 10);
        text += static_cast<char>('0' + v % 10);
    }
    return text;
}

// "Open" and "Unknown Code" count as no trigger, so they get no brackets in the tip text. The
// result is a view into the reply's cell and must not outlive the reply.
std::string_view Trigger(std::string_view t) {
    if (EqualNoCase(t, "Open") || EqualNoCase(t, "Unknown Code")) return {};
    return t;
}

std::string LowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The security's argument: its id, or fn_security_id of the symbol.
void AddSecurity(CallBuilder& call, const BAND_SECURITY& s) {
    // A known id is passed directly. Otherwise the argument is a nested fn_security_id call, which
    // still gets a second argument, NULL, when there is no secondary key.
    if (s.securityId >= 1) {
        call.Int(s.securityId);
        return;
    }
    CallBuilder id("fn_security_id");
    id.Str(s.symbol);
    if (s.secondaryKey > 0)
        id.Int(s.secondaryKey);
    else
        id.Null();
    call.Call(id);
}

// Closes and the signed percentage of a period.
void AddPrices(BAND_ITEM& item, const BAND_SECURITY& s) {
    if (item.m_dateOn <= 0 || !s.barIndexOfDate || !s.closeAt) return;
    const int on = s.barIndexOfDate(item.m_dateOn);
    if (on < 0) return;
    item.m_priceOn = s.closeAt(on);
    // An open period has no end date; index -1 then asks closeAt for the last bar, so the change
    // runs up to the latest close. An end date without a bar leaves only the starting price set.
    const int off = item.m_dateOff > 0 ? s.barIndexOfDate(item.m_dateOff) : -1;
    if (item.m_dateOff > 0 && off < 0) return;
    item.m_priceOff = s.closeAt(off);
    // Both closes must lie clearly above zero, which also keeps the division valid. From 50 to 55
    // the text gains " +10.0%"; a fall brings its own minus sign from to_chars.
    if (item.m_priceOn > 0.0001f && item.m_priceOff > 0.0001f) {
        // " %+0.1f%%", without the formatting machinery of printf
        const float change = (item.m_priceOff - item.m_priceOn) / item.m_priceOn * 100;
        char buf[48];
        const auto [end, ec] =
            std::to_chars(buf, buf + sizeof buf, static_cast<double>(change), std::chars_format::fixed, 1);
        if (ec != std::errc()) return;
        item.m_text += buf[0] == '-' ? " " : " +";
        item.m_text.append(buf, end);
        item.m_text += '%';
    }
}

}  // namespace

const BAND_ITEM* BAND_INFO::GetItem(int index) const {
    return index >= 0 && index < GetItemCount() ? &m_items[static_cast<std::size_t>(index)] : nullptr;
}

int CBandSet::ReadBandDate(std::string_view cell) { return docmgr::ReadDocDate(cell); }

std::string CBandSet::ListHistoryCall(const BAND_SECURITY& s) {
    CallBuilder call("view_list_history_by_security");
    AddSecurity(call, s);
    return call.Text();
}

std::string CBandSet::FilterHistoryCall(const BAND_SECURITY& s, int filterId) {
    CallBuilder call("view_filter_history_by_security");
    AddSecurity(call, s);
    return call.Int(filterId).Text();
}

std::unique_ptr<CResultSet> CBandSet::Query(const std::string& call) {
    // A caller's m_query takes the place of the server session. With neither, the null result
    // makes the readers add nothing.
    if (m_query) return m_query(call);
    CKestroServer* server = CISList::GetServer();
    if (!server) return nullptr;
    std::string text = call;
    int unused = 0;
    return std::unique_ptr<CResultSet>(server->QueryDataEx(text, &unused));
}

bool CBandSet::LoadListBands(const BAND_SECURITY& security) {
    // The old periods go before the query, so a failed one cannot leave another security's periods
    // on the bands.
    ClearItems();
    std::unique_ptr<CResultSet> reply = Query(ListHistoryCall(security));
    ReadListHistory(reply.get(), security);
    return true;
}

void CBandSet::ReadListHistory(const CResultSet* reply, const BAND_SECURITY& security) {
    if (!reply) return;
    const CResultSet& s = *reply;
    // The columns once, not by name for every cell.
    const int nameCol = s.FindColumn("list_name"), stickyCol = s.FindColumn("sticky"),
              colorCol = s.FindColumn("color"), idCol = s.FindColumn("list_id"),
              stopCol = s.FindColumn("stop_loss_pct"), onCol = s.FindColumn("date_on"),
              offCol = s.FindColumn("date_off"), triggerOnCol = s.FindColumn("Trigger On"),
              triggerOffCol = s.FindColumn("Trigger Off");
    // The bands by name without regard to case: the first of a name, as
    // FindBandByName finds it.
    std::unordered_map<std::string, BAND_INFO*> byName;
    // Walking backwards lets an earlier band overwrite a later one of the same name, so the map
    // ends up with the first.
    for (auto it = m_bands.rbegin(); it != m_bands.rend(); ++it) byName[LowerAscii((*it)->m_name)] = it->get();
    for (int r = 0; r < s.GetStoredRowCount(); ++r) {
        const std::string_view name = s.GetCellView(r, nameCol);
        const std::string_view sticky = s.GetCellView(r, stickyCol);
        const std::string key = LowerAscii(name);
        const auto found = byName.find(key);
        BAND_INFO* band = found == byName.end() ? nullptr : found->second;
        if (band) {
            // An empty sticky cell leaves a known band's flag alone; for a new name, below, it
            // drops the row. Any other text than "n" sets the flag.
            if (!sticky.empty()) band->m_sticky = !EqualNoCase(sticky, "n");
        } else {
            if (sticky.empty()) continue;
            auto made = std::make_unique<BAND_INFO>();
            made->m_name = std::string(name);
            made->m_row = m_rowCount++;
            made->m_sticky = !EqualNoCase(sticky, "n");
            const long color = std::atol(std::string(s.GetCellView(r, colorCol)).c_str());
            made->m_color = color >= 1 ? static_cast<std::uint32_t>(color) : 0x00FFFF00u;
            const long id = std::atol(std::string(s.GetCellView(r, idCol)).c_str());
            made->m_key = id > 0 ? static_cast<int>(id) : 0;
            const std::string stop(s.GetCellView(r, stopCol));
            if (!stop.empty() && stop != "0" && std::atof(stop.c_str()) > 0.1) {
                made->m_stopLossPct = static_cast<float>(std::atof(stop.c_str()));
                made->m_hasStopLoss = true;
            }
            // Plain pointers stay valid here: m_bands owns each band through a unique_ptr, so
            // growing the vector moves the owners and not the bands.
            band = made.get();
            byName.emplace(key, band);
            m_bands.push_back(std::move(made));
        }
        BAND_ITEM item;
        item.m_dateOn = ReadBandDate(s.GetCellView(r, onCol));
        item.m_dateOff = ReadBandDate(s.GetCellView(r, offCol));
        const std::string on = DateText(item.m_dateOn), off = DateText(item.m_dateOff);
        const std::string_view triggerOn = item.m_dateOn > 0 ? Trigger(s.GetCellView(r, triggerOnCol)) : "";
        const std::string_view triggerOff = item.m_dateOff > 0 ? Trigger(s.GetCellView(r, triggerOffCol)) : "";
        std::string& text = item.m_text;
        text.reserve(band->m_name.size() + 48);
        text = band->m_name;
        auto bracket = [&text](std::string_view trigger) {
            if (trigger.empty()) return;
            (text += " (") += trigger;
            text += ')';
        };
        // An open period reads "Name Added - 03/15/04 (trigger)". A closed one with a trigger on
        // either side reads "Name On - 03/15/04 (trigger), Off - 04/01/04", and without triggers
        // it shrinks to "Name 03/15/04 - 04/01/04".
        if (item.m_dateOff <= 0) {
            (text += " Added - ") += on;
            bracket(triggerOn);
        } else if (!triggerOn.empty() || !triggerOff.empty()) {
            (text += " On - ") += on;
            bracket(triggerOn);
            (text += ", Off - ") += off;
            bracket(triggerOff);
        } else {
            (((text += ' ') += on) += " - ") += off;
        }
        AddPrices(item, security);
        band->m_items.push_back(std::move(item));
    }
}

bool CBandSet::ShowFilterBand(const BAND_SECURITY& security, int filterId, std::uint32_t color) {
    // A band already held is only made visible and recoloured; the server is asked just for a key
    // not yet present.
    if (BAND_INFO* band = FindBand(filterId)) {
        band->m_visible = true;
        band->m_color = color;
        LayoutRows();
        return true;
    }
    std::unique_ptr<CResultSet> reply = Query(FilterHistoryCall(security, filterId));
    ReadFilterHistory(reply.get(), filterId, color, security);
    return true;
}

void CBandSet::ReadFilterHistory(const CResultSet* reply, int filterId, std::uint32_t color,
                                   const BAND_SECURITY& security) {
    if (!reply || reply->FindColumn("filter_id") < 0) return;
    const CResultSet& s = *reply;
    for (int r = 0; r < s.GetStoredRowCount(); ++r) {
        // Rows of other filters are passed over, and the band is created at the first matching
        // row, so a filter without history gets no band.
        if (std::atoi(s.GetField(r, "filter_id").c_str()) != filterId) continue;
        BAND_INFO* band = FindBand(filterId);
        if (!band) {
            auto made = std::make_unique<BAND_INFO>();
            made->m_key = filterId;
            made->m_name = s.GetField(r, "filter_name");
            made->m_sticky = true;
            made->m_row = m_rowCount++;
            made->m_color = color;
            band = made.get();
            m_bands.push_back(std::move(made));
        }
        BAND_ITEM item;
        item.m_dateOn = ReadBandDate(s.GetFieldView(r, "date_on"));
        item.m_dateOff = ReadBandDate(s.GetFieldView(r, "date_off"));
        item.m_text = band->m_name;
        if (item.m_dateOff <= 0)
            item.m_text += " Added - " + DateText(item.m_dateOn);
        else
            item.m_text += " " + DateText(item.m_dateOn) + " - " + DateText(item.m_dateOff);
        AddPrices(item, security);
        band->m_items.push_back(std::move(item));
    }
}

bool CBandSet::HideBand(int key) {
    for (auto it = m_bands.rbegin(); it != m_bands.rend(); ++it)
        if ((*it)->m_key == key) {
            (*it)->m_visible = false;
            break;
        }
    // Visible bands take their index as row, and the count ends after the last visible one. With
    // three bands, hiding the third gives 2 rows, while hiding the second still gives 3 and leaves
    // a gap.
    m_rowCount = 0;
    for (std::size_t j = 0; j < m_bands.size(); ++j) {
        if (!m_bands[j]->m_visible) continue;
        m_bands[j]->m_row = static_cast<int>(j);
        if (static_cast<int>(j) + 1 > m_rowCount) m_rowCount = static_cast<int>(j) + 1;
    }
    return true;
}

int CBandSet::LayoutRows() {
    // Hidden bands get a row too, so afterwards each row equals the band's index.
    for (std::size_t j = 0; j < m_bands.size(); ++j) m_bands[j]->m_row = static_cast<int>(j);
    m_rowCount = static_cast<int>(m_bands.size());
    return m_rowCount;
}

BAND_INFO* CBandSet::FindBand(int key) {
    for (auto& b : m_bands)
        if (b->m_key == key) return b.get();
    return nullptr;
}

BAND_INFO* CBandSet::FindBandByName(std::string_view name) {
    for (auto& b : m_bands)
        if (EqualNoCase(b->m_name, name)) return b.get();
    return nullptr;
}

BAND_INFO* CBandSet::GetBand(int index) {
    return index >= 0 && index < GetBandCount() ? m_bands[static_cast<std::size_t>(index)].get() : nullptr;
}

void CBandSet::RemoveAll() {
    m_bands.clear();
    m_rowCount = 0;
}

void CBandSet::ClearItems() {
    // Pointers from GetItem become invalid here, while pointers to the bands themselves stay good.
    for (auto& b : m_bands) b->m_items.clear();
}
