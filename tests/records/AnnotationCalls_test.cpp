/*
 * Checks how annotations, trendlines and commentaries become call texts for the server and how its
 * replies become records again. A test puts a canned reply into the scripted http object, runs a
 * save, load or delete through the server object, and then compares the recorded calls and the
 * fields of the records. Recorded calls pile up within a test, so an index counts from the start
 * or from the last clear. Saves write the server's id back into the record, and that id decides
 * whether the next save makes a new entry or changes the old one.
 */
#include "server/KestroServer.h"
#include "store/AnnotationCalls.h"
#include "support/ScriptedServer.h"

#include <gtest/gtest.h>

namespace {

using records_test::ErrorReply;
using records_test::InsertReply;
using records_test::Reply;
using records_test::ScriptedHttp;
using records_test::SetUpSession;

class AnnotationCallsTest : public ::testing::Test {
protected:
    // The calendar is cleared through a free function without arguments, so it is state outside
    // the fixture that another test may have filled.
    void SetUp() override {
        ClearTradingCalendar();
        SetUpSession(server, http);
    }
    // The body is captured by value because callers pass temporaries. The same reply then answers
    // each later call until it is replaced, so a save that sends three calls gets the same id
    // three times.
    void Answer(const std::string& body) {
        http.answer = [body](const std::string&) { return body; };
    }
    CKestroServer server;
    ScriptedHttp http;
};

// The apostrophe in the text exercises the escaping, and the two dates differ so that swapped
// arguments show. The server id keeps its default of -1, which marks a note not yet saved.
CAnnotation Note() {
    CAnnotation a;
    a.m_symbol = "KES";
    a.m_text = "It's up";
    a.m_date = 20070305;
    a.m_price = 10.5f;
    a.m_refDate = 20070306;
    a.m_bitmap = 7;
    a.m_atPrice = 1;
    return a;
}

// One save sends a call for the note's own symbol and then one for each linked symbol, here 1 + 2
// = 3.
TEST_F(AnnotationCallsTest, AnnotationSaveSendsItsCallAndReadsTheIdBack) {
    Answer(InsertReply(45));
    CAnnotation a = Note();
    a.m_linkedSymbols = {"AAA", "BBB"};
    ASSERT_EQ(SaveAnnotation(server, &a), 0);
    ASSERT_EQ(http.calls.size(), 3u);
    EXPECT_EQ(http.calls[0],
              "annotation_set_properties(-1,0,'It\\'s up',0,fn_security_id('KES',NULL),'Annotation',20070305,"
              "20070305,10.500,10.500,'USE_PRICE',0,0,0,0,7,'BMP',0,'',0,0,'LINEAR','NONE',31,'N',20070306)");
    // A linked copy also goes out as a new entry with -1. It differs in its symbol and in
    // 'FLOATING', which replaces 'USE_PRICE' even though m_atPrice is 1, since the price belongs
    // to the first symbol's chart.
    EXPECT_EQ(http.calls[1],
              "annotation_set_properties(-1,0,'It\\'s up',0,fn_security_id('AAA',NULL),'Annotation',20070305,"
              "20070305,10.500,10.500,'FLOATING',0,0,0,0,7,'BMP',0,'',0,0,'LINEAR','NONE',31,'N',20070306)");
    EXPECT_NE(http.calls[2].find("fn_security_id('BBB',NULL)"), std::string::npos);
    EXPECT_EQ(a.m_serverId, 45);
    // Note() sets no owner, so the save filled it in. It is the number that EditRights accepts as
    // the session's own.
    EXPECT_EQ(a.m_owner, 1000001);

    // Saved again: the same id goes out.
    http.calls.clear();
    a.m_linkedSymbols.clear();
    a.m_webLink = 1;
    // A hidden note sends 'OFF' in the place where the first save sent 'BMP'.
    a.m_display = 0;
    ASSERT_EQ(SaveAnnotation(server, &a), 0);
    EXPECT_EQ(http.calls[0].rfind("annotation_set_properties(45,0,", 0), 0u);
    EXPECT_NE(http.calls[0].find("'WebLink'"), std::string::npos);
    EXPECT_NE(http.calls[0].find(",'OFF',"), std::string::npos);
}

TEST_F(AnnotationCallsTest, RefusalsAreReported) {
    Answer(ErrorReply("Incorrect access"));
    CAnnotation a = Note();
    a.m_linkedSymbols = {"AAA"};
    EXPECT_LT(SaveAnnotation(server, &a), 0);
    EXPECT_EQ(http.calls.size(), 1u);  // no linked copies after a refusal
    // The id stays -1 after a refusal, so a later save still asks for a new entry.
    EXPECT_EQ(a.m_serverId, -1);
    EXPECT_FALSE(DeleteAnnotation(server, 45));
    server.m_loggedOn = 0;
    http.calls.clear();
    // Without a logon the save gives up before anything is sent.
    EXPECT_EQ(SaveAnnotation(server, &a), -1);
    EXPECT_TRUE(http.calls.empty());
}

TEST_F(AnnotationCallsTest, LongTextsAreCutBeforeEscaping) {
    Answer(InsertReply(1));
    CAnnotation a = Note();
    // The text has 253 + 2 + 45 = 300 characters, of which 254 are kept: the x's and the first
    // apostrophe. Escaping then adds a backslash. Cutting at 254 after escaping would end the text
    // on that lone backslash, which would escape the closing quote of the argument.
    a.m_text = std::string(253, 'x') + "''" + std::string(45, 'z');
    SaveAnnotation(server, &a);
    const std::string& call = http.calls[0];
    EXPECT_NE(call.find("'" + std::string(253, 'x') + "\\''"), std::string::npos);
    EXPECT_EQ(call.find('z'), std::string::npos);
}

// Day and time are joined into one number with zero seconds: 20070305 and 1030 give
// 20070305103000. Scale 1 goes out as 'SEMI-LOG', interval kind 1 as mask 96 and extend as 'Y'.
TEST_F(AnnotationCallsTest, TrendlineSave) {
    Answer(InsertReply(812));
    CTrendline t;
    t.m_symbol = "KES";
    t.m_note = "Don't break";
    t.m_startDay = CKestroDay(20070305);
    t.m_endDay = CKestroDay(20070306);
    t.m_startTime = 1030;
    t.m_endTime = 1500;
    t.m_startPrice = 10;
    t.m_endPrice = 12.25f;
    t.m_intervalKind = 1;
    t.m_style = 2;
    t.m_scale = 1;
    t.m_extend = 1;
    t.m_bold = 1;
    t.m_colour = 255;
    t.m_createdDay = CKestroDay(20070307);
    ASSERT_EQ(SaveTrendline(server, &t, false), 0);
    EXPECT_EQ(http.calls[0],
              "annotation_set_properties(-1,0,'Don\\'t break',0,fn_get_security_id('KES'),'Trendline',"
              "20070305103000,20070306150000,10.000,12.250,'USE_PRICE',0,0,0,0,0,'OFF',255,'',2,0,'SEMI-LOG',3,96,"
              "'Y',20070307)");
    EXPECT_EQ(t.m_serverId, 812);

    // A duplicate is refused at once; another failure is sent a second time.
    http.calls.clear();
    Answer(ErrorReply("Duplicate entry '812' for key 'annotation'"));
    // The last argument turns the type from 'Trendline' into 'StopLoss'.
    EXPECT_LT(SaveTrendline(server, &t, true), 0);
    EXPECT_EQ(http.calls.size(), 1u);
    EXPECT_NE(http.calls[0].find("'StopLoss'"), std::string::npos);
    http.calls.clear();
    Answer(ErrorReply("Incorrect call: busy"));
    EXPECT_LT(SaveTrendline(server, &t, false), 0);
    // The repeat meets the same error, and there is no third try.
    EXPECT_EQ(http.calls.size(), 2u);
}

// A commentary sends its days without times. Scale 2 becomes 'PF_CHART', style 3 becomes 'RECT',
// and kind 2 with frame 1 becomes mask 8.
TEST_F(AnnotationCallsTest, CommentarySave) {
    Answer(InsertReply(812));
    CTrendline c;
    c.m_symbol = "KES";
    c.m_note = "'box'";
    c.m_startDay = CKestroDay(20070305);
    c.m_endDay = CKestroDay(20070306);
    c.m_intervalKind = 2;
    c.m_timeFrame = 1;
    c.m_style = 3;
    c.m_scale = 2;
    // A new CTrendline carries today's date here. The empty day replaces it and goes out as 0, so
    // the expected text does not depend on the day of the run.
    c.m_createdDay = CKestroDay();
    ASSERT_EQ(SaveCommentary(server, &c), 0);
    EXPECT_EQ(http.calls[0],
              "annotation_set_properties(-1,0,'\\'box\\'',0,fn_get_security_id('KES'),'Commentary',20070305,20070306,"
              "0.000,0.000,'USE_PRICE',0,0,0,0,0,'OFF',0,'',0,0,'PF_CHART','RECT',8,'N',0)");
    EXPECT_EQ(c.m_serverId, 812);
    // The calls are not cleared here, so this save is at index 1 and the delete at index 2.
    SaveCommentary(server, &c);
    EXPECT_EQ(http.calls[1].rfind("annotation_set_properties(812,", 0), 0u);
    EXPECT_TRUE(DeleteTrendline(server, &c));
    EXPECT_EQ(http.calls[2], "annotation_delete(812)");
    // An unsaved trendline holds 0, not the -1 of an annotation, although its save sends -1. With
    // no id there is nothing to delete.
    c.m_serverId = 0;
    EXPECT_FALSE(DeleteTrendline(server, &c));
}

TEST_F(AnnotationCallsTest, IntervalTexts) {
    // Case matters: "W" gives frame 1 and mask 8, "w" gives frame 0 and mask 16. Kind 0 has mask
    // 31, which includes the bits 4, 8 and 16 of the other frames, while 96 is 64 + 32 and shares
    // no bit with it.
    struct Case { const char* text; int kind; int frame; int mask; } cases[] = {
        {"W", 2, 1, 8}, {"A", 0, 0, 31}, {"1H", 1, 3, 96}, {"I", 1, 3, 96}, {"w", 2, 0, 16}, {"M", 2, 2, 4},
    };
    for (const auto& c : cases) {
        // No case expects -1, so a text that was not recognised fails the check.
        int16_t kind = -1;
        int frame = 0;
        ReadChartInterval(c.text, &kind, &frame);
        EXPECT_EQ(kind, c.kind) << c.text;
        if (c.kind != 0) {
            EXPECT_EQ(frame, c.frame) << c.text;
        }
        EXPECT_EQ(IntervalMask(kind, frame), c.mask) << c.text;
    }
    int16_t kind = 5;
    int frame = 5;
    // An empty text leaves both outputs alone, so callers must give them a value first.
    ReadChartInterval("", &kind, &frame);
    EXPECT_EQ(kind, 5);
}

// The rows below follow this order. The loaders go by column name, since the filings test sends
// fewer columns at other positions.
const std::vector<std::string> kCols = {"annotation_id", "annotation_type", "annotation_name", "start_date",
                                        "end_date", "start_value", "end_value", "create_date", "extend", "scale",
                                        "chart_interval", "font_height", "user_color", "color", "owner_id",
                                        "alert_type", "attachment_id", "position", "display"};

// The type, in either case of letters, picks the list: annotations and web links go to the notes,
// the other three kinds to their own lists, and an alarm row to none.
TEST_F(AnnotationCallsTest, LoadSortsRowsByKind) {
    const std::string view = Reply(kCols, {
        {"1", "Annotation", "Fifth", "2007-01-05", "", "10", "10", "", "n", "", "", "", "", "", "7", "", "0",
         "floating", "text"},
        {"2", "annotation", "Third", "20070103", "", "10", "10", "", "", "", "", "", "", "", "7", "", "0", "", "off"},
        {"3", "weblink", "", "2007-01-04", "", "10", "10", "", "", "", "", "", "", "", "7", "", "9", "", ""},
        {"4", "trendline", "T", "2007-03-05 10:30:00", "2007-03-06 15:00:00", "10", "12", "2007-03-01",
         "Y", "pf_chart", "1H", "3", "0", "255", "7", "", "0", "", ""},
        {"5", "stoploss", "S", "2007-03-05", "2007-03-06 00:00:00", "20", "0", "", "N", "semi-log", "", "3", "", "",
         "7", "", "0", "", ""},
        {"6", "Commentary", "C", "2007-03-05 00:00:00", "2007-03-06 00:00:00", "1", "2", "2007-03-02 00:00:00",
         "", "pf_chart", "W", "", "", "65280", "7", "ellipse", "0", "", ""},
        {"7", "alarm", "X", "", "", "", "", "", "", "", "", "", "", "", "", "", "", "", ""},
        {"8", "annotation", "", "2007-01-06", "", "", "", "", "", "", "", "", "", "", "", "", "0", "", ""},
    });
    const std::string attachment = Reply({"attachment_id", "attachment_type", "attachment_data"},
                                         {{"9", "txt", "http://example.invalid"}});
    // The locals are captured by reference, which holds because no call is made after the test
    // body ends.
    http.answer = [&](const std::string& call) { return call.rfind("attachment_view", 0) == 0 ? attachment : view; };
    CAnnotationList notes;
    CTrendlineList lines, comments, stops;
    EXPECT_EQ(LoadAnnotations(server, "KES", "", &notes, &lines, &comments, &stops, 0, 0), -1);
    // Only row 3 has an attachment id other than 0, so one fetch follows the view.
    ASSERT_EQ(http.calls.size(), 2u);
    EXPECT_EQ(http.calls[0], "annotation_view(0,fn_get_security_id('KES'),NULL)");
    EXPECT_EQ(http.calls[1], "attachment_view(9)");
    ASSERT_EQ(notes.size(), 3u);  // the empty one is skipped
    EXPECT_EQ(notes[0]->m_text, "Fifth");
    EXPECT_EQ(notes[0]->m_atPrice, 0);
    EXPECT_EQ(notes[0]->m_textOnChart, 1);
    // The row's own name is empty; a web link takes its text from the attachment.
    EXPECT_EQ(notes[1]->m_text, "http://example.invalid");
    EXPECT_EQ(notes[1]->m_webLink, 1);
    // Notes are kept newest first, so the rows of 5, 3 and 4 January end up as 5, 4, 3.
    EXPECT_EQ(notes[2]->m_date, 20070103);
    EXPECT_EQ(notes[2]->m_display, 0);
    EXPECT_EQ(notes[2]->m_atPrice, 1);
    ASSERT_EQ(lines.size(), 1u);
    const CTrendline& t = *lines[0];
    EXPECT_EQ(t.m_serverId, 4);
    EXPECT_EQ(t.m_startDay.GetYmd(), 20070305);
    EXPECT_EQ(t.m_startTime, 1030);
    EXPECT_EQ(t.m_endTime, 1500);
    EXPECT_EQ(t.m_intervalKind, 1);
    EXPECT_EQ(t.m_scale, 0);      // this loader reads only semi-log for trendlines
    EXPECT_EQ(t.m_bold, 1);
    EXPECT_EQ(t.m_extend, 1);
    EXPECT_EQ(t.m_colour, 255);
    EXPECT_EQ(t.m_saved, 1);
    EXPECT_NE(t.m_createdDay.GetYmd(), 20070301);  // not read by this loader
    ASSERT_EQ(stops.size(), 1u);
    EXPECT_EQ(stops[0]->m_startDay.m_serial, 0);  // a short date text is not used
    EXPECT_EQ(stops[0]->m_scale, 1);
    // Row 5 has the same font_height as the trendline, yet a stop loss does not come out bold.
    EXPECT_EQ(stops[0]->m_bold, 0);
    EXPECT_EQ(stops[0]->m_extend, 0);
    ASSERT_EQ(comments.size(), 1u);
    EXPECT_EQ(comments[0]->m_style, 2);
    EXPECT_EQ(comments[0]->m_scale, 2);
    EXPECT_EQ(comments[0]->m_intervalKind, 2);
    EXPECT_EQ(comments[0]->m_timeFrame, 1);
    EXPECT_EQ(comments[0]->m_createdDay.GetYmd(), 20070302);

    CTrendlineList only;
    http.calls.clear();
    // A nonzero id goes into the call as it is; with 0 the server looks the symbol up. The reply
    // still holds all kinds of rows, so the loader filters them itself.
    LoadTrendlines(server, "KES", &only, 77, false);
    EXPECT_EQ(http.calls[0], "annotation_view(0,77,'Trendline')");
    ASSERT_EQ(only.size(), 1u);
    EXPECT_EQ(only[0]->m_scale, 2);
    EXPECT_EQ(only[0]->m_createdDay.GetYmd(), 20070301);
    LoadTrendlines(server, "KES", &only, 0, true);
    EXPECT_EQ(http.calls[1], "annotation_view(0,fn_security_id('KES',NULL),'Commentary')");
    // Loading adds to the list without emptying it: one trendline plus one commentary.
    EXPECT_EQ(only.size(), 2u);
}

// Rows 1 and 2 differ by only 0.00001 in price and count as one note, while 10.5 stays separate.
// The trendline row is passed over, and the lists not wanted may be null.
TEST_F(AnnotationCallsTest, FilingsAnnotationsDropDuplicates) {
    Answer(Reply({"annotation_id", "annotation_type", "annotation_name", "start_date", "start_value", "owner_id"},
                 {{"1", "annotation", "Filed", "2007-01-05", "10.00001", "7"},
                  {"2", "annotation", "Filed", "2007-01-05", "10.00002", "7"},
                  {"3", "annotation", "Filed", "2007-01-05", "10.5", "7"},
                  {"4", "trendline", "T", "", "", "7"}}));
    CAnnotationList notes;
    CTrendlineList lines;
    LoadAnnotations(server, "KES", "0000001077", &notes, &lines, nullptr, nullptr, kServerEdgar, 0);
    EXPECT_EQ(http.calls[0], "annotation_view('0000001077',NULL)");
    EXPECT_EQ(notes.size(), 2u);
    EXPECT_TRUE(lines.empty());
    // Without a filer number the call has the server find it from the symbol.
    LoadAnnotations(server, "KES", "", &notes, &lines, nullptr, nullptr, kServerEdgar, 0);
    EXPECT_EQ(http.calls[1], "annotation_view(fn_get_cik('KES'),NULL)");
}

// Editing needs either the session's own user as owner or the access flag on the record.
TEST_F(AnnotationCallsTest, EditRights) {
    CAnnotation a = Note();
    a.m_owner = 1000001;
    EXPECT_TRUE(CanEditAnnotation(server, &a));
    a.m_owner = 5;
    EXPECT_FALSE(CanEditAnnotation(server, &a));
    a.m_access = 1;
    EXPECT_TRUE(CanEditAnnotation(server, &a));
}

} // namespace
