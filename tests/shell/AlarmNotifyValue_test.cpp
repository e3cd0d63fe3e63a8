// The [Alarm Notify] values and keys: written and read back alike, a sound
// file path with commas, descriptions that hold INI syntax.
#include "shell/KestroConfig.h"

#include "fixtures/KestroConfigEnv.h"
#include "server/ResultSet.h"

#include <memory>

namespace {

class AlarmNotifyValueTest : public KestroConfigEnv {};

std::unique_ptr<CResultSet> Kinds(const std::vector<std::string>& rows) {
    std::vector<std::string> lines = {
        "x;delimiter=~;field_count=2;row_count=" + std::to_string(rows.size()) + ";", "alarm_id~alarm_desc"};
    lines.insert(lines.end(), rows.begin(), rows.end());
    return std::unique_ptr<CResultSet>(ParseResultSetLines(lines, 0));
}

TEST(AlarmNotifyValue, FormatAndReadBack) {
    const struct {
        ALARM_NOTIFY_ENTRY entry;
        const char* text;
    } cases[] = {
        {{1, 0, 1, "", 0}, "Enable=1,Popup=0,Sound=1"},
        {{0, 1, 0, "", 0}, "Enable=0,Popup=1,Sound=0"},
        {{1, 1, 2, "/home/u/sounds/a,b,c.wav", 0}, "Enable=1,Popup=1,Sound=~/home/u/sounds/a,b,c.wav~"},
        {{1, 0, 2, "odd~name.wav", 0}, "Enable=1,Popup=0,Sound=~odd~name.wav~"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.text);
        EXPECT_EQ(FormatAlarmNotifyValue(k.entry), k.text);
        ALARM_NOTIFY_ENTRY back;
        ApplyAlarmNotifyValue(back, k.text);
        EXPECT_EQ(back.m_enable, k.entry.m_enable);
        EXPECT_EQ(back.m_popup, k.entry.m_popup);
        EXPECT_EQ(back.m_soundMode, k.entry.m_soundMode);
        EXPECT_EQ(back.m_soundFile, k.entry.m_soundFile);
    }
    // The sound pair in the middle: the path's commas stay in it.
    ALARM_NOTIFY_ENTRY mid;
    ApplyAlarmNotifyValue(mid, "Sound=~x,y.wav~,Enable=0,Popup=1");
    EXPECT_EQ(mid.m_soundFile, "x,y.wav");
    EXPECT_EQ(mid.m_enable, 0);
    EXPECT_EQ(mid.m_popup, 1);
}

TEST(AlarmNotifyValue, KeysEscapeIniSyntax) {
    EXPECT_EQ(AlarmNotifyKey("7 day moving avg"), "7 day moving avg");
    EXPECT_EQ(AlarmNotifyKey("a=b"), "a%3Db");
    EXPECT_EQ(AlarmNotifyKey("[Settings]"), "%5BSettings%5D");
    EXPECT_EQ(AlarmNotifyKey("x\r\ny"), "x%0D%0Ay");
    EXPECT_EQ(AlarmNotifyKey(";note "), "%3Bnote%20");
    EXPECT_EQ(AlarmNotifyKey("100%"), "100%25");
}

TEST_F(AlarmNotifyValueTest, WrittenEntriesComeBackAtTheNextStart) {
    UseIni("");
    const std::string hostile = "Gap=Up\r\n[Settings]\r\nUse Ini File=0";
    {
        CKestroConfig c;
        c.Load("/opt/palvenor/bin");
        c.WriteAlarmNotify(hostile, {0, 1, 2, "/snd/a,b.wav", 0});
        c.WriteAlarmNotify("New High", {1, 0, 1, "", 0});
    }
    CKestroConfig c;
    c.Load("/opt/palvenor/bin");
    auto kinds = Kinds({"1~New High", "2~" + std::string("Gap=Up [Settings] Use Ini File=0"), "3~7 day moving avg"});
    // The result-set grammar holds no line breaks: load the hostile kind by
    // hand with the same key.
    c.LoadAlarmNotify(kinds.get());
    ASSERT_EQ(c.m_alarmNotifyCount, 4);
    EXPECT_EQ(c.m_alarmNotify[1].m_soundMode, 1);
    EXPECT_EQ(c.IsAlarmEnabled(3), 0);  // "7 day moving avg" starts off
    EXPECT_EQ(c.IsAlarmEnabled(2), 1);  // another description: defaults
    ALARM_NOTIFY_ENTRY back;
    ApplyAlarmNotifyValue(back, c.GetProfileString("Alarm Notify", AlarmNotifyKey(hostile), ""));
    EXPECT_EQ(back.m_enable, 0);
    EXPECT_EQ(back.m_soundFile, "/snd/a,b.wav");
    // The file still holds one [Settings] section, in INI mode.
    EXPECT_EQ(c.GetProfileInt("Settings", "Use Ini File", 0), 1);
}

} // namespace
