/*
 * Builds the text of the server calls that save, delete and list chart notes and drawings, and
 * turns the rows that come back into records. A save goes from a builder through RunChecked, which
 * folds a refusal into a negative number, and a positive answer becomes the record's server id. A
 * load runs a query, sorts the rows by their annotation_type text and appends to the caller's
 * lists, with RowToTrendline shared by the three line-like kinds. The arguments of
 * annotation_set_properties go by position, so AnnotationCall, SaveTrendline and SaveCommentary
 * must keep the same order.
 */
#include "store/AnnotationCalls.h"

#include "server/CallBuilder.h"
#include "server/KestroDay.h"
#include "server/KestroServer.h"
#include "server/ResultSet.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <strings.h>
#include <thread>

namespace {

// The index is a commentary's m_style. Entry 0 is the empty name sent for a commentary without a
// markup shape. The order must match the table in RowToTrendline, which turns a name back into the
// number.
const char* const kMarkupNames[8] = {"", "ROUND_RECT", "ELLIPSE", "RECT", "LINE", "ARROW", "TEXT", "ARC"};

std::string CutText(const std::string& text) {
    return text.size() > kAnnotationTextMax ? text.substr(0, kAnnotationTextMax) : text;
}

bool EqualsNoCase(const std::string& a, const char* b) { return strcasecmp(a.c_str(), b) == 0; }

// Start or end of a trendline or commentary as sent: YYYYMMDD, or
// YYYYMMDDhhmm00 for an intraday drawing.
long long DrawingStamp(const CKestroDay& day, int hhmm, int intervalKind) {
    // An intraday stamp has 14 digits and needs 64 bits: day 20240315 with hhmm 930 gives
    // 20240315000000 + 93000 = 20240315093000. Other interval kinds send just 20240315.
    const long long ymd = day.GetYmd();
    return intervalKind == 1 ? ymd * 1000000 + hhmm * 100LL : ymd;
}

// A day whose serial is 0 counts as not set and is sent as 0 instead of being converted.
long long CreatedYmd(const CKestroDay& day) { return day.m_serial ? day.GetYmd() : 0; }

CallBuilder AnnotationCall(const CAnnotation& a, long long id, const std::string& symbol, bool floating) {
    // Hidden wins over the text box: a note with m_display 0 is sent as OFF even when
    // m_textOnChart is set.
    const char* display = !a.m_display ? "OFF" : a.m_textOnChart ? "TEXT" : "BMP";
    CallBuilder call("annotation_set_properties");
    call.Int(id).Int(0).Str(CutText(a.m_text)).Int(a.m_access);
    call.Call(CallBuilder("fn_security_id").Str(symbol).Null());
    // A note sits on one bar, so its date fills both the start and the end argument, and its price
    // does the same below.
    call.Str(a.m_webLink ? "WebLink" : "Annotation").Int(a.m_date).Int(a.m_date);
    call.Float(a.m_price, 3).Float(a.m_price, 3);
    // `floating` overrides the note's own placement. It is set for the copies on linked symbols,
    // where the price level of the original symbol would have no meaning.
    call.Str(floating ? "FLOATING" : (a.m_atPrice ? "USE_PRICE" : "FLOATING"));
    call.Int(0).Int(0).Int(0).Int(0).Int(a.m_bitmap).Str(display).Int(0).Str("").Int(0).Int(0);
    call.Str("LINEAR").Str("NONE").Int(31).Str("N").Int(a.m_refDate);
    return call;
}

// Runs an update call. The session hands a refusal's error text back in the
// call string while its number may still read 0: such an answer counts as a
// refusal (-1) here, so that it never looks like success. *error gets the text.
int RunChecked(CKestroServer& server, const std::string& text, std::string* error = nullptr) {
    // Update writes its answer text into the string it is given, so it works on a copy and the
    // caller's text stays fit for a second attempt.
    std::string call = text;
    int result = server.Update(call, kServerData);
    // Text left in the call marks a refusal even when the number is 0 or above. A negative number
    // is passed on unchanged.
    if (!call.empty() && result >= 0) result = -1;
    if (error) *error = call;
    return result;
}

// "YYYY-MM-DD hh:mm..." of a trendline-type row: used only when longer than 18.
void ReadDrawingDate(const std::string& text, CKestroDay* day, int16_t* time) {
    // A shorter text leaves day and time as they were. "2024-03-15 09:30:00" has 19 characters and
    // gives day 20240315 and time 930.
    if (text.size() <= 18) return;
    auto num = [&](std::size_t from, std::size_t n) { return std::atoi(text.substr(from, n).c_str()); };
    day->SetYmd(num(0, 4) * 10000 + num(5, 2) * 100 + num(8, 2));
    *time = static_cast<int16_t>(num(11, 2) * 100 + num(14, 2));
}

enum class RowKind { Trendline, StopLoss, Commentary };

// One trendline-type row. `fullRules` (LoadTrendlines) reads the creation date
// and every scale of trendline rows.
std::unique_ptr<CTrendline> RowToTrendline(const CResultSet& rs, int row, const std::string& symbol, RowKind kind,
                                           bool fromLoadTrendlines) {
    auto line = std::make_unique<CTrendline>();
    // Columns that may be absent are tested with this first, so that the record keeps its default
    // value when the result lacks them.
    auto has = [&](const char* name) { return rs.FindColumn(name) >= 0; };
    auto field = [&](const char* name) { return rs.GetField(row, name); };
    line->m_symbol = symbol;
    line->m_saved = 1;
    line->m_serverId = static_cast<int>(std::atol(field("annotation_id").c_str()));
    line->m_startPrice = static_cast<float>(std::atof(field("start_value").c_str()));
    line->m_endPrice = static_cast<float>(std::atof(field("end_value").c_str()));
    ReadDrawingDate(field("start_date"), &line->m_startDay, &line->m_startTime);
    ReadDrawingDate(field("end_date"), &line->m_endDay, &line->m_endTime);
    const bool commentary = kind == RowKind::Commentary;
    if ((fromLoadTrendlines || commentary) && has("create_date")) {
        // Only a positive date is taken over. Otherwise m_createdDay keeps its default.
        const int created = ParseDateText(field("create_date"));
        if (created > 0) line->m_createdDay.SetYmd(created);
    }
    // Only "n" turns the extension off. An empty or unknown text counts as extended.
    if (has("extend")) line->m_extend = EqualsNoCase(field("extend"), "n") ? 0 : 1;
    if (has("scale")) {
        const std::string scale = field("scale");
        const bool allScales = fromLoadTrendlines || commentary;
        // Any unlisted scale reads as 0, linear. "pf_chart" gives 2 for commentaries and for rows
        // from LoadTrendlines, while a trendline or stop-loss row from LoadAnnotations gets 0 for
        // it.
        line->m_scale = EqualsNoCase(scale, "semi-log") ? 1 : (allScales && EqualsNoCase(scale, "pf_chart")) ? 2 : 0;
    }
    if (has("chart_interval")) {
        const std::string interval = field("chart_interval");
        if (commentary)
            ReadChartInterval(interval, &line->m_intervalKind, &line->m_timeFrame);
        else if (interval.find_first_of("HI") != std::string::npos)
            line->m_intervalKind = 1;
    }
    if (kind == RowKind::Trendline && has("font_height")) {
        const int height = std::atoi(field("font_height").c_str());
        // Heights 1 to 4 mean bold. 0, which atoi also gives for text without a number, and 5 or
        // more mean normal.
        line->m_bold = height >= 1 && height <= 4 ? 1 : 0;
    }
    if (has("split_factor")) line->m_splitFactor = static_cast<float>(std::atof(field("split_factor").c_str()));
    line->m_note = field("annotation_name");
    int colour = static_cast<int>(std::atol(field("user_color").c_str()));
    // A user_color of 0 counts as not chosen, and the row's general colour takes its place.
    if (colour == 0) colour = static_cast<int>(std::atol(field("color").c_str()));
    line->m_colour = colour;
    line->m_owner = std::atoi(field("owner_id").c_str());
    line->m_category = std::atoi(field("annotation_cat_id").c_str());
    if (commentary && has("alert_type")) {
        const std::string markup = field("alert_type");
        // The position in this table is the style number, so "rect" sets m_style to 3. A name that
        // is not listed leaves the style at its default.
        static const char* const kRead[8] = {"", "round_rect", "ellipse", "rect", "line", "arrow", "text", "arc"};
        for (int k = 1; k < 8; ++k)
            if (markup == kRead[k]) line->m_style = static_cast<int16_t>(k);
    }
    return line;
}

// Gives an empty text both when the query fails and when it returns no row. Callers that must tell
// the two apart look at m_lastQueryFailed straight after the call, before another query runs.
std::string FetchAttachmentText(CKestroServer& server, int attachmentId) {
    std::string call = BuildCall("attachment_view", attachmentId);
    std::unique_ptr<CResultSet> rs(server.QueryData(call));
    if (!rs || rs->GetStoredRowCount() < 1) return {};
    return rs->GetField(0, "attachment_data");
}

// An attachment's text, from the texts this load fetched when it is there.
std::string AttachmentText(CKestroServer& server, int attachmentId, AttachmentTexts* fetched) {
    // Without a shared map each request goes to the server.
    if (!fetched) return FetchAttachmentText(server, attachmentId);
    const auto known = fetched->find(attachmentId);
    if (known != fetched->end()) return known->second;
    std::string text = FetchAttachmentText(server, attachmentId);
    // A failed fetch is not remembered, so a later row or load with the same attachment asks
    // again. An empty text from a query that worked is kept.
    if (!server.m_lastQueryFailed) fetched->emplace(attachmentId, text);
    return text;
}

// Compares what the user sees plus the owner, not the server id, so one note listed under two ids
// still counts as the same. Prices may differ by less than 0.0001, because they pass through text
// and float on the way.
bool SameAnnotation(const CAnnotation& a, const CAnnotation& b) {
    return a.m_text == b.m_text && a.m_atPrice == b.m_atPrice && a.m_date == b.m_date && a.m_owner == b.m_owner &&
           std::fabs(a.m_price - b.m_price) < 0.0001f;
}

} // namespace

// The masks for kinds 1 and 2 and the default do not coincide: 96 is bits 5 and 6, 31 is bits 0 to
// 4, and kind 2 picks the single bit 4, 3 or 2 for time frame 0, 1 or 2. Another time frame under
// kind 2 gives 0.
int IntervalMask(int intervalKind, int timeFrame) {
    if (intervalKind == 1) return 96;
    if (intervalKind == 2) return timeFrame == 0 ? 16 : timeFrame == 1 ? 8 : timeFrame == 2 ? 4 : 0;
    return 31;
}

void ReadChartInterval(const std::string& text, int16_t* intervalKind, int* timeFrame) {
    if (text.empty()) return;
    if (text.find_first_of("HI") != std::string::npos) {
        *intervalKind = 1;
        *timeFrame = 3;
    } else if (text.find('A') == std::string::npos) {
        *intervalKind = 2;
        *timeFrame = text.find('M') != std::string::npos ? 2 : text.find('W') != std::string::npos ? 1 : 0;
    } else {
        *intervalKind = 0;
    }
}

int SaveAnnotation(CKestroServer& server, CAnnotation* annotation) {
    if (!annotation || !server.IsLoggedOn()) return -1;
    // Taken before the first call, since the answer may overwrite m_serverId. The linked copies
    // must carry the id the note had before this save, -1 for a new one, not the id just given to
    // the main note.
    const long long previousId = annotation->m_serverId;
    const int result = RunChecked(server, AnnotationCall(*annotation, previousId, annotation->m_symbol, false).Text());
    if (result < 0) return result;
    // An answer of 0 is also a success but brings no id, so the present one stays.
    if (result > 0) annotation->m_serverId = result;
    annotation->m_owner = server.m_logonId;
    // The answers for linked symbols are dropped: the return value and m_serverId speak for the
    // main symbol alone.
    for (const std::string& linked : annotation->m_linkedSymbols) {
        (void)RunChecked(server, AnnotationCall(*annotation, previousId, linked, true).Text());
    }
    return 0;
}

bool DeleteAnnotation(CKestroServer& server, long serverId) {
    // An answer of 0 counts as deleted, as RunChecked has already turned a refusal into a negative
    // number.
    return RunChecked(server, BuildCall("annotation_delete", serverId)) >= 0;
}

// A note may be changed by its owner, or by anyone when its access is 1 (Shared). Read Only notes
// of other users and a null pointer give false.
bool CanEditAnnotation(const CKestroServer& server, const CAnnotation* annotation) {
    return annotation && (annotation->m_owner == server.m_logonId || annotation->m_access == 1);
}

int SaveTrendline(CKestroServer& server, CTrendline* line, bool stopLoss) {
    if (!line || !server.IsLoggedOn()) return -1;
    CallBuilder call("annotation_set_properties");
    // The id sent is -1 whatever m_serverId holds. SaveCommentary differs here and sends the id it
    // has.
    call.Int(-1).Int(0).Str(CutText(line->m_note)).Int(line->m_access);
    call.Call(CallBuilder("fn_get_security_id").Str(line->m_symbol));
    call.Str(stopLoss ? "StopLoss" : "Trendline");
    call.Int(DrawingStamp(line->m_startDay, line->m_startTime, line->m_intervalKind));
    call.Int(DrawingStamp(line->m_endDay, line->m_endTime, line->m_intervalKind));
    call.Float(line->m_startPrice, 3).Float(line->m_endPrice, 3).Str("USE_PRICE");
    call.Int(0).Int(0).Int(0).Int(0).Int(0).Str("OFF").Int(line->m_colour).Str("").Int(line->m_bold ? 2 : 0).Int(0);
    // m_style counts from 0 in the record and from 1 in the call, so style 0 is sent as 1.
    call.Str(line->m_scale == 1 ? "SEMI-LOG" : "LINEAR").Int(line->m_style + 1);
    // Any interval kind other than 0 sends 96 here. The finer masks of IntervalMask are used for
    // commentaries.
    call.Int(line->m_intervalKind != 0 ? 96 : 31).Str(line->m_extend ? "Y" : "N").Int(CreatedYmd(line->m_createdDay));
    // Built once, so that the second attempt sends exactly the same call.
    const std::string text = call.Text();
    for (int attempt = 0; attempt < 2; ++attempt) {
        std::string error;
        const int result = RunChecked(server, text, &error);
        if (result >= 0) {
            if (result > 0) line->m_serverId = result;
            return 0;
        }
        // Repeating a duplicate would be refused again, so it ends the loop at once. Another
        // failure on the first pass waits and goes round once more, and the second failure is
        // handed to the caller.
        if (attempt == 1 || error.find("Duplicate entry") != std::string::npos) return result;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return -1;
}

int SaveCommentary(CKestroServer& server, CTrendline* c) {
    if (!c || !server.IsLoggedOn()) return -1;
    // A style outside 0 to 7 would read past the name table, so it falls back to the empty name.
    const int markup = c->m_style >= 0 && c->m_style < 8 ? c->m_style : 0;
    const char* scale = c->m_scale == 1 ? "SEMI-LOG" : c->m_scale == 2 ? "PF_CHART" : "LINEAR";
    CallBuilder call("annotation_set_properties");
    // 0 means the commentary has no server id yet, and -1 is sent in its place. A known id is sent
    // as it is.
    call.Int(c->m_serverId != 0 ? c->m_serverId : -1).Int(0).Str(CutText(c->m_note)).Int(c->m_access);
    call.Call(CallBuilder("fn_get_security_id").Str(c->m_symbol)).Str("Commentary");
    call.Int(DrawingStamp(c->m_startDay, c->m_startTime, c->m_intervalKind));
    call.Int(DrawingStamp(c->m_endDay, c->m_endTime, c->m_intervalKind));
    call.Float(c->m_startPrice, 3).Float(c->m_endPrice, 3).Str("USE_PRICE");
    call.Int(0).Int(0).Int(0).Int(0).Int(0).Str("OFF").Int(c->m_colour).Str("").Int(0).Int(0);
    call.Str(scale).Str(kMarkupNames[markup]).Int(IntervalMask(c->m_intervalKind, c->m_timeFrame)).Str("N");
    call.Int(CreatedYmd(c->m_createdDay));
    const int result = RunChecked(server, call.Text());
    if (result < 0) return result;
    if (result > 0) c->m_serverId = result;
    return 0;
}

bool DeleteTrendline(CKestroServer& server, const CTrendline* line) {
    // A line without a server id has nothing to delete there, so no call is made and the result is
    // false.
    if (!line || line->m_serverId == 0) return false;
    return RunChecked(server, BuildCall("annotation_delete", line->m_serverId)) >= 0;
}

int LoadTrendlines(CKestroServer& server, const std::string& symbol, CTrendlineList* lines, int securityId,
                   bool commentaries) {
    if (!lines || !server.IsLoggedOn()) return -1;
    CallBuilder call("annotation_view");
    call.Int(0);
    // A known security id is sent directly. Otherwise the server looks it up from the symbol
    // inside the same call.
    if (securityId > 0)
        call.Int(securityId);
    else
        call.Call(CallBuilder("fn_security_id").Str(symbol).Null());
    call.Str(commentaries ? "Commentary" : "Trendline");
    std::string text = call.Text();
    std::unique_ptr<CResultSet> rs(server.QueryData(text));
    if (!rs) return -1;
    const char* wanted = commentaries ? "commentary" : "trendline";
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) {
        // Rows of another type are passed over, whatever the query returned.
        if (!EqualsNoCase(rs->GetField(row, "annotation_type"), wanted)) continue;
        lines->push_back(RowToTrendline(*rs, row, symbol, commentaries ? RowKind::Commentary : RowKind::Trendline,
                                        true));
    }
    return -1;
}

int LoadAnnotations(CKestroServer& server, const std::string& symbol, const std::string& cik,
                    CAnnotationList* annotations, CTrendlineList* trendlines, CTrendlineList* commentaries,
                    CTrendlineList* stopLosses, int serverKind, int securityId, AttachmentTexts* fetched) {
    // Decides the server, the shape of the call and which rows are accepted further down.
    const bool byCik = serverKind == kServerEdgar;
    CallBuilder call("annotation_view");
    if (byCik) {
        // With no CIK at hand the server derives it from the symbol.
        if (!cik.empty())
            call.Str(cik);
        else
            call.Call(CallBuilder("fn_get_cik").Str(symbol));
        call.Null();
    } else {
        call.Int(0);
        if (securityId > 0)
            call.Int(securityId);
        else
            call.Call(CallBuilder("fn_get_security_id").Str(symbol));
        call.Null();
    }
    std::string text = call.Text();
    std::unique_ptr<CResultSet> rs(server.QueryMultiline(text, byCik ? kServerEdgar : kServerData, nullptr));
    if (!rs) return -1;
    for (int row = 0; row < rs->GetStoredRowCount(); ++row) {
        const std::string type = rs->GetField(row, "annotation_type");
        const bool web = EqualsNoCase(type, "weblink");
        if (web || EqualsNoCase(type, "annotation")) {
            if (!annotations) continue;
            std::string note = rs->GetField(row, "annotation_name");
            const int attachment = std::atoi(rs->GetField(row, "attachment_id").c_str());
            // A note without a headline may have its text in an attachment. If that is empty too,
            // the row is dropped, so no blank annotation enters the list.
            if (note.empty() && attachment > 0) note = AttachmentText(server, attachment, fetched);
            if (note.empty()) continue;
            auto a = std::make_unique<CAnnotation>();
            a->m_webLink = web ? 1 : 0;
            a->m_text = note;
            a->m_symbol = symbol;
            a->m_serverId = static_cast<int>(std::atol(rs->GetField(row, "annotation_id").c_str()));
            a->m_price = static_cast<float>(std::atof(rs->GetField(row, "start_value").c_str()));
            a->m_bitmap = std::atoi(rs->GetField(row, "bitmap_no").c_str());
            // Anything but "floating", even an empty position, places the note at its price.
            a->m_atPrice = EqualsNoCase(rs->GetField(row, "position"), "floating") ? 0 : 1;
            const std::string display = rs->GetField(row, "display");
            // Other display texts, such as the "BMP" that AnnotationCall sends, keep the defaults:
            // shown, as an icon.
            if (EqualsNoCase(display, "off"))
                a->m_display = 0;
            else if (EqualsNoCase(display, "text"))
                a->m_textOnChart = 1;
            a->m_date = ParseDateText(rs->GetField(row, "start_date"));
            a->m_owner = static_cast<int>(std::atol(rs->GetField(row, "owner_id").c_str()));
            if (byCik) {
                bool duplicate = false;
                // The whole list is searched, including notes that were there before this call, so
                // a note already loaded from the other server is not added twice.
                for (const auto& other : *annotations)
                    if (other && SameAnnotation(*other, *a)) duplicate = true;
                if (duplicate) continue;
            }
            // The list takes ownership here, so `a` must not be used after this line.
            InsertAnnotationByDate(*annotations, std::move(a));
            continue;
        }
        // From here on the rows are line-like drawings, which are not taken from the filings
        // server.
        if (byCik) continue;
        if (EqualsNoCase(type, "trendline")) {
            if (trendlines) trendlines->push_back(RowToTrendline(*rs, row, symbol, RowKind::Trendline, false));
        } else if (EqualsNoCase(type, "stoploss")) {
            if (stopLosses) stopLosses->push_back(RowToTrendline(*rs, row, symbol, RowKind::StopLoss, false));
        } else if (EqualsNoCase(type, "commentary")) {
            if (commentaries) commentaries->push_back(RowToTrendline(*rs, row, symbol, RowKind::Commentary, false));
        }
    }
    return -1;
}
