/*
 * Does the trendline dialogs' work apart from their windows: reading the access choices, sending
 * the local trendlines to the server, wording the outcome, and reading the last analysis date and
 * building the analysis call. For an upload, LoadAccessChoices fills a list, ChosenAccess turns
 * the selected row into an id, UploadLocalTrendlines stamps that id on each line it sends, and
 * UploadReport turns the counts into text. Server replies arrive as result sets that are owned
 * here and freed on return.
 */
#include "chartwnd/TrendUploadDlg.h"

#include "data/KestroData.h"
#include "server/CallBuilder.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"
#include "store/AnnotationCalls.h"

#include <chrono>
#include <cstdio>
#include <thread>

ACCESS_CHOICES LoadAccessChoices(CKestroServer& server) {
    ACCESS_CHOICES c;
    std::string call = CallBuilder("lookup").Str("Access").Text();
    std::unique_ptr<CResultSet> rs(server.QueryData(call));
    // A reply without rows still counts as coming from the server; the list is then empty and
    // selected stays -1.
    if (rs) {
        c.fromServer = true;
        for (int r = 0; r < rs->GetStoredRowCount(); ++r) {
            int id = 0;
            // Pushing an id for every row, even an unreadable one, keeps names and ids parallel,
            // which ChosenAccess relies on when it indexes by the combo's row.
            if (!rs->GetIntField(r, "access_id", &id)) id = 0;
            c.names.push_back(rs->GetField(r, "access_name"));
            c.ids.push_back(id);
        }
        c.selected = c.names.empty() ? -1 : 0;
        return c;
    }
    c.names = {"Private", "Shared", "Read Only"};
    c.ids = {0, 1, 2};
    return c;
}

int ChosenAccess(const ACCESS_CHOICES& c) {
    if (!c.fromServer || c.selected < 0 || c.selected >= static_cast<int>(c.ids.size())) return 0;
    return c.ids[static_cast<size_t>(c.selected)];
}

TREND_UPLOAD_RESULT UploadLocalTrendlines(CKestroServer& server, CKestroData& data, const std::string& userPath,
                                          int access, const std::function<bool(int, int)>& step) {
    TREND_UPLOAD_RESULT result;
    if (data.TrendSymbolCount() < 1) data.LoadTrendIndex(userPath.c_str());
    const std::vector<std::string> symbols = data.TrendSymbols();
    result.symbols = static_cast<int>(symbols.size());
    if (symbols.empty()) {
        result.noStore = true;
        return result;
    }
    for (size_t i = 0; i < symbols.size(); ++i) {
        const std::string& symbol = symbols[i];
        // Symbols without lines are passed over, but step still runs for them below, so progress
        // counts symbols rather than trendlines.
        const TREND_INDEX_ENTRY* entry = data.FindTrendEntry(symbol);
        if (!symbol.empty() && entry && entry->count > 0) {
            CTrendlineList lines;
            data.LoadTrendlines(symbol.c_str(), &lines);
            for (auto& line : lines) {
                if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
                line->m_access = access;
                // A line stored without its own symbol takes the one it is indexed under, before
                // it is sent.
                if (line->m_symbol.empty()) line->m_symbol = symbol;
                ++result.sent;
                // Only an answer of 0 counts as stored. Any other code is kept with the line's
                // symbol and days, and the loop goes on, so one refusal doesn't stop the rest.
                const int code = SaveTrendline(server, line.get(), false);
                if (code == 0)
                    ++result.stored;
                else
                    result.refusals.push_back({symbol, line->m_startDay.GetYmd(), line->m_endDay.GetYmd(), code});
            }
        }
        if (step && !step(static_cast<int>(i) + 1, result.symbols)) {
            // Stopping after the last symbol is not a cancellation, as nothing was left out: with
            // 3 symbols, false at i = 2 gives 3 < 3, while at i = 1 it gives 2 < 3 and ends the
            // loop.
            result.cancelled = i + 1 < symbols.size();
            if (result.cancelled) break;
        }
    }
    return result;
}

std::string UploadReport(const TREND_UPLOAD_RESULT& r) {
    if (r.noStore) return "No local trendlines were found.";
    std::string out = std::to_string(r.stored) + " of " + std::to_string(r.sent) + " trendlines were uploaded.";
    if (r.cancelled) out += "\nThe upload was cancelled.";
    if (!r.refusals.empty()) {
        out += "\nThe server refused:";
        // The list is capped to keep the message box readable in size: 25 refusals give 20 lines
        // and "... and 5 more".
        const size_t shown = std::min<size_t>(r.refusals.size(), 20);
        for (size_t i = 0; i < shown; ++i) {
            const TREND_REFUSAL& f = r.refusals[i];
            out += "\n" + f.symbol + " " + std::to_string(f.startYmd) + " - " + std::to_string(f.endYmd) +
                   " (error " + std::to_string(f.code) + ")";
        }
        if (r.refusals.size() > shown) out += "\n... and " + std::to_string(r.refusals.size() - shown) + " more";
    }
    return out;
}

int ParseTrendlineDate(const std::string& t) {
    // Reads up to n digits from position at, stopping at the end of the text; a non-digit gives
    // -1, which rejects the whole date below.
    auto num = [&](size_t at, size_t n) {
        int v = 0;
        for (size_t i = at; i < at + n && i < t.size(); ++i) {
            if (t[i] < '0' || t[i] > '9') return -1;
            v = v * 10 + (t[i] - '0');
        }
        return v;
    };
    int y, m, d;
    // Separated dates have month and day at offsets 5 and 8, compact ones at 4 and 6. "2024-03-15"
    // has 10 characters and a dash, so it reads 2024, 3 and 15, giving 20240000 + 300 + 15 =
    // 20240315. Month and day ranges are not checked.
    if (t.size() == 19 || (t.size() > 9 && t.find('-') != std::string::npos)) {
        y = num(0, 4), m = num(5, 2), d = num(8, 2);
    } else if (t.size() >= 8) {
        y = num(0, 4), m = num(4, 2), d = num(6, 2);
    } else {
        return 0;
    }
    if (y < 0 || m < 0 || d < 0) return 0;
    const int value = y * 10000 + m * 100 + d;
    return value > 0 ? value : 0;
}

int LastTrendlineDate(CKestroServer& server) {
    std::string call = CallBuilder("view_logon_info").Text();
    std::unique_ptr<CResultSet> rs(server.QueryData(call));
    if (!rs) return 0;
    for (int r = 0; r < rs->GetStoredRowCount(); ++r) {
        int ws = -1;
        // The first row for this workstation decides, even if its date is unusable and parses to
        // 0.
        if (rs->GetIntField(r, "workstation_id", &ws) && ws == server.m_workstationId)
            return ParseTrendlineDate(rs->GetField(r, "trendline_date"));
    }
    return 0;
}

std::string TrendAnalysisCall(const TREND_ANALYSIS_OPTIONS& o, int firstList, int secondList) {
    CallBuilder call("run_trendline_analysis");
    // The date argument is always present, as NULL if not wanted, so the two lists keep their
    // positions in the call.
    if (o.updateDate && o.since > 0)
        call.Int(o.since);
    else
        call.Null();
    call.Int(firstList).Int(secondList);
    return call.Text();
}

std::string ViolationsText(int count) {
    if (count == 1) return "1 Stock has a trend line violation.";
    return std::to_string(count) + " Stocks have trend line violations.";
}
