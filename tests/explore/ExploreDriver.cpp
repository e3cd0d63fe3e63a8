// The explorer's driver, loaded into the built program (LD_PRELOAD, by
// scripts/explore.sh): from the program's own loop it reads what the display
// shows, picks the next step from a seeded random generator, writes it to
// the log and does it with real input through the display. Every step is a
// record of the log, so a replay does the same steps again (see
// docs/ARCHITECTURE.md, "The explorer"). Inert unless PV_EXPLORE_LOG names
// the log.
#include "ExploreInput.h"
#include "ExploreLog.h"
#include "ExploreScene.h"
#include "ExploreWatch.h"

#include "shell/Accelerators.h"
#include "tests/ui/support/FileChooserQuiet.h"

#include <gtk/gtk.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

// Loads itself into a GTK program through a library constructor, which builds one driver and hangs
// two GLib timers on the program's main loop. On a tick the driver reads the windows, updates its
// phase, and does at most one step: a queued one first, then a replayed one, else a random choice
// fitted to the window in front. Choices are written as records, and all of them pass through one
// place that logs them and then sends the input. Before it picks a step the widgets must have been
// read into the shared scene, because choices hold pointers into it. On unload the driver writes a
// list of the documents, which the next session compares after its own start.
extern "C" void __sanitizer_set_death_callback(void (*callback)()) __attribute__((weak));

namespace explore {

namespace {

// The fallback stands in for an unset variable alone; one that is set but empty comes back as the
// empty text.
std::string Env(const char* name, const char* fallback = "") {
    const char* value = std::getenv(name);
    return value ? value : fallback;
}

// Unlike Env, an empty value takes the fallback here too. Text that does not start with a number
// reads as 0, and "12abc" reads as 12, since strtol stops at the first character it cannot use.
long EnvLong(const char* name, long fallback) {
    const std::string text = Env(name);
    return text.empty() ? fallback : std::strtol(text.c_str(), nullptr, 10);
}

// The processes named by their ids, blank-separated.
std::vector<int> Peers(const std::string& text) {
    std::vector<int> pids;
    std::istringstream in(text);
    // Reading stops at the first word that is not a number: "12 -1 40" gives 12 and 40, but "12 x
    // 40" gives just 12.
    for (int pid; in >> pid;)
        if (pid > 0) pids.push_back(pid);
    return pids;
}

// A point of `window` for a key meant for it: the middle of its top edge,
// a little inside.
void SetPointIn(Record& r, const Window& window) {
    // Without a point the record has no "x", and Perform then sends the key without moving the
    // pointer first.
    if (window.box.Empty()) return;
    // A window at x 100 that is 400 wide gives x 300. Its y lies 8 pixels below the top, or half
    // the height when that is less: 5 for a window 10 high.
    r.Set("x", static_cast<long>(window.box.x + window.box.width / 2))
        .Set("y", static_cast<long>(window.box.y + std::min(8, window.box.height / 2)));
}

// Empty parts are dropped, so "IBM,,MSFT" gives two symbols and an empty text gives none.
// RandomText therefore has to check that there is a symbol to take.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::string part;
    std::istringstream in(text);
    while (std::getline(in, part, separator))
        if (!part.empty()) parts.push_back(part);
    return parts;
}

std::string Replace(std::string text, const std::string& from, const std::string& to) {
    // An empty search text is found at every position, so the loop below would not move on as it
    // should.
    if (from.empty()) return text;
    // The search goes on behind the inserted text, so a replacement that contains the searched
    // text is not replaced again and the loop ends.
    for (size_t at = 0; (at = text.find(from, at)) != std::string::npos; at += to.size())
        text.replace(at, from.size(), to);
    return text;
}

// Reads back what ModifierText writes. The words are looked for anywhere in the text, so their
// order and the sign between them do not matter, and an empty text gives no modifiers.
unsigned ModifiersOf(const std::string& text) {
    unsigned mods = 0;
    if (text.find("shift") != std::string::npos) mods |= kShift;
    if (text.find("control") != std::string::npos) mods |= kControl;
    if (text.find("alt") != std::string::npos) mods |= kAlt;
    return mods;
}

// Shift and alt together become "shift+alt". Each name brings its own plus sign, so the last one
// is taken off; with no modifiers there is none to take.
std::string ModifierText(unsigned mods) {
    std::string text;
    if (mods & kShift) text += "shift+";
    if (mods & kControl) text += "control+";
    if (mods & kAlt) text += "alt+";
    if (!text.empty()) text.pop_back();
    return text;
}

// One file of the documents folder as a restart must leave it.
struct FileState {
    long long size = 0;
    unsigned long long hash = 0;
};

// Each byte is mixed in by an exclusive or and a multiplication, so the order of the bytes counts
// as well as their values. A file that cannot be opened gives size 0 and the starting value, the
// same as an empty file.
unsigned long long HashFile(const std::string& path, long long* size) {
    unsigned long long hash = 1469598103934665603ull;
    *size = 0;
    std::ifstream in(path, std::ios::binary);
    char buffer[65536];
    // The last block is usually short, and read() then reports failure although bytes arrived; the
    // count keeps them. A file of 70000 bytes comes as 65536, then 4464 with a failed read, then
    // nothing.
    while (in.read(buffer, sizeof buffer) || in.gcount() > 0) {
        const std::streamsize n = in.gcount();
        for (std::streamsize i = 0; i < n; ++i)
            hash = (hash ^ static_cast<unsigned char>(buffer[i])) * 1099511628211ull;
        *size += n;
    }
    return hash;
}

// Walks the folder and its subfolders and enters regular files under names relative to the first
// folder, such as "lists/a.lst". A folder that cannot be opened adds nothing, and entries already
// in the map stay.
void ListFiles(const std::string& folder, const std::string& prefix,
               std::map<std::string, FileState>* files) {
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (name == "." || name == "..") continue;
        const std::string path = folder + "/" + name;
        struct stat st;
        // lstat does not follow links, so a symbolic link counts neither as a file nor as a
        // folder, and a link to a parent folder cannot make the walk endless. An entry that
        // vanished since it was listed is passed over.
        if (lstat(path.c_str(), &st) != 0) continue;
        if (S_ISDIR(st.st_mode))
            ListFiles(path, prefix + name + "/", files);
        else if (S_ISREG(st.st_mode)) {
            FileState state;
            state.hash = HashFile(path, &state.size);
            (*files)[prefix + name] = state;
        }
    }
    closedir(dir);
}

// The name stands last on the line because it may hold blanks; ReadManifest takes two numbers and
// then the rest of the line as the name.
void WriteManifest(const std::string& path, const std::map<std::string, FileState>& files) {
    std::ofstream out(path, std::ios::trunc);
    for (const auto& [name, state] : files)
        out << state.size << ' ' << state.hash << ' ' << name << '\n';
}

// A line without two numbers and a name is skipped, and a file that cannot be opened gives an
// empty map. CheckRestart therefore tests for the file itself first.
std::map<std::string, FileState> ReadManifest(const std::string& path) {
    std::map<std::string, FileState> files;
    std::ifstream in(path);
    std::string line;
    while (std::getline(in, line)) {
        std::istringstream fields(line);
        FileState state;
        std::string name;
        if (fields >> state.size >> state.hash && std::getline(fields >> std::ws, name)) files[name] = state;
    }
    return files;
}

// Texts a user types: the stand-in's symbols, numbers, empty text, long text,
// text with quotes and separators, and letters outside ASCII (in Windows-1252
// and outside it).
const std::vector<std::string>& OddTexts() {
    // The empty text is a case of its own: Perform presses Delete for it when the field's content
    // was selected, because typing nothing would leave the old content. The list is built once, at
    // the first call, and its characters are given their keys in the constructor.
    static const std::vector<std::string> texts = {"0",
                                                   "1",
                                                   "-1",
                                                   "42",
                                                   "3.14159",
                                                   "-0.5",
                                                   "1e308",
                                                   "99999999999",
                                                   "0.0001",
                                                   "12,5",
                                                   "1/2",
                                                   "",
                                                   std::string(300, 'W'),
                                                   std::string(40, '9'),
                                                   "O'Brien",
                                                   "\"quoted\"",
                                                   "a,b;c|d",
                                                   "tab\there",
                                                   "C:\\path\\x.lst",
                                                   "%s%n%d",
                                                   "'; DROP TABLE securities; --",
                                                   "<b>bold</b>",
                                                   "   ",
                                                   "..",
                                                   "IBM MSFT",
                                                   "zz",
                                                   "?",
                                                   "*",
                                                   "Z\u00fcrich",
                                                   "\u20ac 1.000,50",
                                                   "\u65e5\u672c\u8a9e"};
    return texts;
}

const std::vector<std::string>& NavigationKeys() {
    static const std::vector<std::string> keys = {
        "Up",   "Down", "Left",    "Right",     "Tab",    "Escape", "Return",   "Delete", "BackSpace",
        "Home", "End",  "Page_Up", "Page_Down", "Insert", "space",  "KP_Enter", "Menu"};
    return keys;
}

// The X name of a classic virtual-key code of table 128.
std::string KeyNameOf(unsigned short key) {
    // The function keys are taken as twelve codes in a row, so the fifth one, kVkF1 + 4, becomes
    // "F5".
    if (key >= kVkF1 && key < kVkF1 + 12) return "F" + std::to_string(key - kVkF1 + 1);
    if (key == kVkInsert) return "Insert";
    if (key == kVkDelete) return "Delete";
    if (key == kVkBack) return "BackSpace";
    // Letters are named in lower case because Shift travels apart from the key, in the chord's
    // modifiers.
    if (key >= 'A' && key <= 'Z') return std::string(1, static_cast<char>(key - 'A' + 'a'));
    // An empty name means the code has no name here; ChooseInMain then makes no step in that tick.
    return "";
}

// Holds all state of one session in one process. It is made by StartExplorer, run by the two timer
// callbacks and deleted by EndExplorer. Fields ending in Ms that hold a moment use the clock of
// NowMs, and zero there mostly means "not yet".
class Driver {
public:
    Driver();
    ~Driver();
    // Comes back with true on each of its paths, and TimedTick does not look at the value; the
    // timer is kept alive by OnTick.
    bool Tick();
    // A tick, its time kept out of the watchdog's count (and noted when long).
    void TimedTick() {
        const long long start = NowMs();
        m_watchdog.Busy(true);
        Tick();
        m_watchdog.Busy(false);
        const long long took = NowMs() - start;
        // The first five long ticks are noted, so a slow display does not fill the log.
        if (took > 500 && m_slowTicks++ < 5) Note("the explorer's tick took " + std::to_string(took) + " ms");
    }
    void Beat() { m_watchdog.Beat(); }

private:
    // The phase moves forward only: Starting until the main window first shows, Exploring until
    // StartExit, Exiting until the main window is gone, then Ended. An exit answered with Cancel
    // stays in Exiting, where open dialogs are still answered but the main window is no longer
    // explored, just asked to exit again.
    enum class Phase { Starting, Exploring, Exiting, Ended };
    using Weighted = std::vector<std::pair<double, std::function<void()>>>;

    // Choosing
    void ChooseInMain();
    void ChooseInMenu(const Window& menu);
    void ChooseInDialog(const Window& dialog);
    void PressButton(const Widget& button);
    // A pointer step of `kind` at a random point of a widget chosen by
    // `weights`, its record shaped by `shape`; `wait` ticks after it.
    void PointerStep(const std::vector<const Window*>& windows, const std::map<WidgetKind, double>& weights,
                     const char* kind, int wait,
                     const std::function<void(Record&, const Widget&)>& shape = {});
    void ChooseInFileChooser(const Window& chooser);
    void ChooseLogon(const Window& dialog);
    void Pick(Weighted& choices);
    const Widget* PickWidget(const std::vector<const Window*>& windows,
                             const std::map<WidgetKind, double>& weights);
    Record PointerRecord(const char* kind, const Widget& widget, double rx, double ry);
    bool Reaches(const Widget& widget, double rx, double ry, int* x, int* y);
    bool Reachable(const Widget& widget);
    Record PointerRecordAt(const char* kind, int x, int y);
    std::string RandomText();
    std::string RandomKeyChord(unsigned* mods);
    void StartExit(const char* why);

    // Doing
    enum class Done { Yes, NotYet, Failed };
    Done Perform(const Record& record, bool resolve);
    bool Resolve(const Record& record, int* x, int* y);
    const Widget* FindMenuWidget(WidgetKind kind, const std::string& label) const;
    void Queue(Record record) { m_queue.push_back(std::move(record)); }
    void Act(Record record); // logs, then does it

    // Checks
    void CheckErrors();
    void CheckRestart();
    void CheckSettingsPaths();
    void Note(const std::string& text);

    // Each call uses up a draw of the generator, so adding, removing or reordering calls changes
    // what a given seed does from there on.
    double Uniform() { return std::uniform_real_distribution<double>(0, 1)(m_rng); }
    // Gives 0 to n - 1, and 0 for an empty range, so that a widget with no width still gives a
    // usable offset.
    int Below(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(m_rng); }
    // The list must hold at least one item: for an empty one Below gives 0, which would index past
    // its end. Callers test for that before they come here.
    template <typename T> const T& OneOf(const std::vector<T>& items) {
        return items[Below(static_cast<int>(items.size()))];
    }

    // settings
    int m_session = 0;
    long long m_deadlineMs = 0; // on the steady clock: the last exit starts then
    long long m_restartMs = 0;  // this session's File > Exit, when it restarts
    std::string m_runFolder, m_documents, m_replayPath;
    std::vector<std::string> m_symbols;

    // The order of these fields matters: members are built in the order of their declaration, the
    // findings take the log, the run folder and the session, and the watchdog takes the findings.
    // Destruction goes the other way, so the watchdog goes before what it reports to.
    LogFile m_log;
    Findings m_findings;
    Watchdog m_watchdog;
    ErrorScanner m_errors;
    Input m_input;
    std::mt19937_64 m_rng;

    Phase m_phase = Phase::Starting;
    Scene m_scene;
    // The windows of the last tick as text, compared with the present ones to tell whether the
    // display has settled.
    std::string m_signature;
    int m_settled = 0; // ticks the scene stayed the same
    int m_wait = 0;    // ticks still to wait before the next step
    long m_actions = 0;
    // Steps that belong together and must follow one another, oldest first. As long as one is
    // left, Tick makes no new choice.
    std::deque<Record> m_queue;
    int m_queueTries = 0;
    // The menu or dialog worked last, kept just to be compared by address and never followed,
    // since the window may be gone by now.
    GtkWindow* m_focusWindow = nullptr;
    // Choices made since that window came up. It raises the odds that a dialog is answered and
    // tells the file chooser which stage it is in.
    int m_focusSteps = 0;
    long long m_startMs = NowMs();
    long long m_frameShownMs = 0;
    bool m_baselineTaken = false, m_restartChecked = false, m_leftNoted = false;
    long long m_endedMs = 0;  // when the main window closed
    int m_exitTries = 0;
    bool m_terminated = false;
    // Mirrors the last Arm call made to the watchdog, so Tick arms it once and not on each tick.
    bool m_armed = false;
    long long m_exitClickedMs = 0;
    long long m_exitStartedPrevMs = 0;
    long long m_lastActMs = NowMs(), m_lastIdleNoteMs = 0;
    int m_slowTicks = 0;
    // Set when a menu or dialog is seen during the exit after the queued steps are done; it clears
    // the program of having ignored that try.
    bool m_exitQuestioned = false;
    // Counts over the whole session and is not set back, so the finding is reported at the third
    // silent try and not again at a fourth.
    int m_silentExits = 0;
    long long m_exitStartedMs = 0;
    std::string m_lastAction;
    // replay
    std::vector<Record> m_replay;
    size_t m_replayAt = 0;
    int m_replayTries = 0;
    // Zero until the replayed steps are used up. From then on the time limit that ends a run with
    // SIGTERM holds for a replay too.
    long long m_replayDoneMs = 0;
};

// The random generator is seeded from the run's seed and the session, so sessions of one run
// differ while each can be repeated: seed 2 and session 3 give 2 * 1000003 + 3 = 2000009. The same
// seed gives the same draws, but the steps also depend on what the display shows, which is why a
// replay reads the log instead.
Driver::Driver()
    : m_session(static_cast<int>(EnvLong("PV_EXPLORE_SESSION", 0))), m_runFolder(Env("PV_EXPLORE_RUN")),
      m_documents(Env("PV_EXPLORE_DOCUMENTS")), m_replayPath(Env("PV_EXPLORE_REPLAY")),
      m_symbols(Split(Env("PV_EXPLORE_SYMBOLS", "IBM,MSFT"), ',')), m_log(Env("PV_EXPLORE_LOG")),
      m_findings(m_log, m_runFolder, m_session),
      m_watchdog(m_findings, static_cast<int>(EnvLong("PV_EXPLORE_STALL_MS", 2000)),
                 EnvLong("PV_EXPLORE_MEMORY_MB", 1200), Peers(Env("PV_EXPLORE_PEERS"))),
      m_rng(static_cast<unsigned long long>(EnvLong("PV_EXPLORE_SEED", 1)) * 1000003ull + m_session) {
    const long long now = NowMs();
    const long long wallNow = static_cast<long long>(time(nullptr));
    const long deadline = EnvLong("PV_EXPLORE_DEADLINE", 0);
    // The deadline arrives as seconds of the wall clock and is turned into a moment of the steady
    // one, so that a later clock change does not move it. With a deadline 90 seconds ahead it is
    // now + 90000; without one the session gets a minute.
    m_deadlineMs = deadline > 0 ? now + (deadline - wallNow) * 1000 : now + 60000;
    Record s('S');
    s.Set("session", static_cast<long>(m_session)).Set("pid", static_cast<long>(getpid()));
    if (!m_replayPath.empty()) {
        std::ifstream in(m_replayPath);
        std::string line;
        Record r;
        // One log can hold several sessions, and just the actions of this one are taken. A record
        // without a session reads as -1 and is left out.
        while (std::getline(in, line))
            if (ParseRecord(line, &r) && r.kind == 'A' && r.GetLong("session", -1) == m_session)
                m_replay.push_back(r);
        s.Set("replay", m_replayPath).Set("steps", static_cast<long>(m_replay.size()));
    }
    m_log.Write(s);
    if (!m_input.Ok()) Note("no display test extension: no input can be made");
    // Every character the run may type has its key before the first one.
    for (const std::string& text : OddTexts()) m_input.Prepare(text);
    for (const Record& step : m_replay) m_input.Prepare(step.Get("text"));
}

// Runs when the library is unloaded at a normal end. A process that OnAbort ends by its signal
// does not get here and writes no list.
Driver::~Driver() {
    // The documents as this session left them, for the next one to compare.
    if (!m_runFolder.empty() && !m_documents.empty()) {
        // The list carries this session's number, and CheckRestart of the session after it asks
        // for its own number less one.
        std::map<std::string, FileState> files;
        ListFiles(m_documents, "", &files);
        WriteManifest(m_runFolder + "/manifest-" + std::to_string(m_session) + ".txt", files);
    }
    Record e('N');
    e.Set("session", static_cast<long>(m_session)).Set("text", "the program ended").Set("actions", m_actions);
    m_log.Write(e);
}

void Driver::Note(const std::string& text) {
    Record n('N');
    n.Set("session", static_cast<long>(m_session)).Set("text", text);
    m_log.Write(n);
}

// An error is reported with the last step done before it was seen. That is a hint for the reader
// and no proof: the cause may be an earlier step or a timer, and before the first step the text is
// empty.
void Driver::CheckErrors() {
    for (const auto& [kind, line] : m_errors.Scan())
        m_findings.Report(kind, line, m_lastAction);
}

// What a restart must bring back: every file of the documents folder as the
// last session left it.
void Driver::CheckRestart() {
    // Set before the early returns, so the check is made once in a session even when there is
    // nothing to compare.
    m_restartChecked = true;
    if (m_session == 0 || m_runFolder.empty() || m_documents.empty()) return;
    // Session 2 reads "manifest-1.txt". Without that file there is no known state to hold the
    // documents against, and the check ends without a finding.
    const std::string path = m_runFolder + "/manifest-" + std::to_string(m_session - 1) + ".txt";
    if (access(path.c_str(), R_OK) != 0) return;
    const std::map<std::string, FileState> before = ReadManifest(path);
    std::map<std::string, FileState> now;
    ListFiles(m_documents, "", &now);
    // The walk goes over the earlier files, so one that is gone or changed is reported while one
    // that is new after the restart is not.
    for (const auto& [name, state] : before) {
        const auto it = now.find(name);
        if (it == now.end())
            m_findings.Report("restart",
                              "the file \"" + name + "\" of the documents folder is gone after a restart",
                              "start-up");
        else if (it->second.size != state.size || it->second.hash != state.hash)
            m_findings.Report("restart",
                              "the file \"" + name + "\" of the documents folder changed during start-up (" +
                                  std::to_string(state.size) + " bytes before, " +
                                  std::to_string(it->second.size) + " after)",
                              "start-up");
    }
    Note("restart check: " + std::to_string(before.size()) + " files of the documents folder compared");
    CheckSettingsPaths();
}

// Every file the settings name after a restart is there: a path into the
// scratch folders, or a document's name, which the program finds in the
// documents folder (a quote monitor's file, a list, a chart macro).
void Driver::CheckSettingsPaths() {
    // The scratch root is the folder that holds the documents folder: "/tmp/run/documents" gives
    // "/tmp/run". Absolute paths elsewhere are none of this check's business.
    const size_t slash = m_documents.find_last_of('/');
    const std::string root = slash == std::string::npos ? m_documents : m_documents.substr(0, slash);
    static const std::vector<std::string> documentKinds = {".qmn", ".pmn", ".lst", ".chm", ".cfi",
                                                           ".flt", ".rpt", ".ich", ".tic"};
    // Entries that hold symbols as the user typed them, not files.
    static const std::vector<std::string> symbolEntries = {"[Stock Ticker] Symbol "};
    // Takes one entry as section and name, with its value, and reports it if it names a file that
    // is not there. Values that look like neither a path below the root nor a document are passed
    // over, so ordinary numbers and texts raise nothing.
    auto check = [&](const std::string& where, std::string value) {
        for (const std::string& symbols : symbolEntries)
            if (where.compare(0, symbols.size(), symbols) == 0) return;
        // An INI file with CR LF line ends leaves the CR at the end of the value, and with it
        // neither the extension nor the path would match.
        while (!value.empty() && (value.back() == '\r' || value.back() == ' '))
            value.pop_back();
        if (value.empty()) return;
        // The extension is compared in lower case, so "Quotes.QMN" counts as a document, but the
        // file is looked for under the name as written. A bare ".qmn" is no document, as the name
        // must be longer than its extension.
        std::string lower = value;
        std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
        bool document = false;
        for (const std::string& kind : documentKinds)
            document = document || (lower.size() > kind.size() &&
                                    lower.compare(lower.size() - kind.size(), kind.size(), kind) == 0);
        std::vector<std::string> places;
        if (value[0] == '/' && value.compare(0, root.size(), root) == 0)
            places.push_back(value);
        else if (document && value[0] != '/')
            places = {m_documents + "/" + value, value};
        else
            return;
        // One place that exists is enough: a document's name may be found in the documents folder
        // or relative to the current folder.
        for (const std::string& place : places)
            if (access(place.c_str(), F_OK) == 0) return;
        m_findings.Report(
            "restart", "the settings name \"" + value + "\" (" + where + "), which is not there", "start-up");
    };
    // The INI file of the start folder, and the per-user registry file.
    std::ifstream ini("KESTRO32.INI");
    std::string line, section;
    while (std::getline(ini, line)) {
        // The section keeps its brackets, so "Symbol 1=IBM" under "[Stock Ticker]" is checked as
        // "[Stock Ticker] Symbol 1", the form that symbolEntries is matched against.
        if (!line.empty() && line[0] == '[') section = line.substr(0, line.find(']') + 1);
        const size_t eq = line.find('=');
        if (eq != std::string::npos && line[0] != ';')
            check(section + " " + line.substr(0, eq), line.substr(eq + 1));
    }
    std::ifstream registry(Env("XDG_CONFIG_HOME") + "/palvenor/registry");
    while (std::getline(registry, line)) {
        if (!line.empty() && line[0] == '[') section = line;
        const size_t eq = line.find("\"=\"");
        // Takes lines of the form "name"="text" and no others; a value without quotes lacks the
        // middle mark. The length test makes sure there is a character after the opening quote of
        // the value to count as the closing one.
        if (line.empty() || line[0] != '"' || eq == std::string::npos || line.size() < eq + 4) continue;
        // In "File"="a.lst" the middle mark starts at 5 and the line has 14 characters, so the
        // value is the 14 - 5 - 4 = 5 characters from position 8: a.lst.
        std::string value = line.substr(eq + 3, line.size() - eq - 4);
        value = Replace(value, "\\\\", "\\");
        check(section + " " + line.substr(1, eq - 1), value);
    }
}

// The one way a step reaches the display. It stamps the record with session, number and seconds
// since start, replacing those a replayed record brought along, and writes it before the input is
// made, so a step that brings the program down is already in the log.
void Driver::Act(Record record) {
    record.kind = 'A';
    record.Set("session", static_cast<long>(m_session));
    record.Set("n", ++m_actions);
    record.Set("t", (NowMs() - m_startMs) / 1000.0);
    m_log.Write(record);
    m_lastActMs = NowMs();
    m_lastAction = FormatRecord(record);
    m_lastAction.pop_back();
    // The watchdog gets the step before it is done, so a stall that the step causes can be
    // reported with it.
    m_watchdog.SetLastAction(m_lastAction);
    // A program that is closing takes its time: the watchdog rests until the
    // user works the main window again (a question of the close answered
    // with Cancel).
    if (record.Get("kind") == "item" && record.Get("label") == "Exit") {
        m_watchdog.Arm(false);
        m_armed = false;
        // Tick waits at least three seconds from here before it arms the watchdog again.
        m_exitClickedMs = NowMs();
    }
    // A live step that has a point was aimed in this very tick and is used as it stands. In a
    // replay the target is looked up again, because windows may lie elsewhere than when the step
    // was logged.
    const bool resolve = !record.Has("x") || !m_replayPath.empty();
    if (Perform(record, resolve) == Done::Failed) Note("step could not be done: " + record.Get("what"));
}

// Runs through gates in a fixed order, and each may end the tick: errors and phase first, then the
// ended program, the time limit, the wait, the queue, the replay, a modal window to raise, the
// exit, and last a new choice. The order keeps error checks and phase changes going even while
// steps are held back.
bool Driver::Tick() {
    // The library is loaded before the program has opened its display, and there is nothing to
    // read until then.
    if (!gdk_display_get_default()) return true;
    uitest::QuietClosedFileChoosers();
    CheckErrors();
    // The windows each tick; their widgets only when a step is chosen.
    m_scene = ReadScene(false);
    const Window* frame = m_scene.MainFrame();
    const long long now = NowMs();

    // Settling: the next step waits until the windows stop changing.
    std::string signature;
    // Address and size of each window go in, but not its position or title, so a window that is
    // merely moved or renamed does not hold the steps back.
    for (const Window& w : m_scene.windows)
        signature += std::to_string(reinterpret_cast<uintptr_t>(w.window)) + ":" +
                     std::to_string(w.box.width) + "x" + std::to_string(w.box.height) + ";";
    m_settled = signature == m_signature ? m_settled + 1 : 0;
    m_signature = signature;

    if (frame && m_phase == Phase::Starting) {
        m_phase = Phase::Exploring;
        m_frameShownMs = now;
        Note("main window shown: \"" + frame->title + "\"");
        m_input.FocusFollowsPointer();
        // A restart in this session when time is left for another.
        const long long left = m_deadlineMs - now;
        // Seven sessions in ten that have more than 28 seconds left plan an early exit, at 0.3 to
        // 0.6 of the time that is left: with 60 seconds, between 18 and 36 seconds from now. A
        // replay plans none, as its steps come from the log.
        if (m_replayPath.empty() && left > 28000 && Uniform() < 0.7) {
            m_restartMs =
                now + std::max<long long>(8000, static_cast<long long>(left * (0.3 + 0.3 * Uniform())));
            Note("File > Exit and a new start in " + std::to_string((m_restartMs - now) / 1000) + " s");
        }
    }
    if (m_phase != Phase::Starting && !frame && m_phase != Phase::Ended && m_scene.Focus() == nullptr) {
        // the main window went: the program is closing
        m_watchdog.Arm(false);
        m_armed = false;
        m_phase = Phase::Ended;
        m_endedMs = now;
        m_watchdog.ExpectEnd();
        Note("main window closed");
    }
    if (m_phase == Phase::Exploring || m_phase == Phase::Exiting) {
        // The watchdog starts once the main window has settled (its first
        // paint is start-up's), and again after a close that did not end.
        if (!m_armed && m_settled >= 3 && now - m_exitClickedMs > 3000 && m_scene.Focus() == nullptr) {
            // A modal window may be the question of a close under way, so arming waits until none
            // is up and the windows have been still for three ticks, about 0.3 seconds at the
            // default tick.
            m_armed = true;
            m_watchdog.Arm(true);
        }
        if (!m_baselineTaken && now - m_frameShownMs > 4000) {
            // Four seconds after the main window showed, so that what start-up takes is already
            // part of the baseline.
            m_baselineTaken = true;
            m_watchdog.TakeBaseline();
        }
        if (!m_restartChecked && now - m_frameShownMs > 2000) CheckRestart();
    }
    if (m_phase == Phase::Ended) {
        // The loop still runs 10 s after the main window went: what keeps
        // the program from ending is among its top-level windows.
        if (!m_leftNoted && now - m_endedMs > 10000) {
            // Noted once; the ticks go on without steps for as long as the loop runs.
            m_leftNoted = true;
            std::string left;
            GList* tops = gtk_window_list_toplevels();
            for (GList* t = tops; t; t = t->next) {
                GtkWindow* w = GTK_WINDOW(t->data);
                const char* title = gtk_window_get_title(w);
                left += std::string(left.empty() ? "" : ", ") + "\"" + (title ? title : "") + "\" (" +
                        G_OBJECT_TYPE_NAME(w) + (gtk_widget_get_visible(GTK_WIDGET(w)) ? ", shown)" : ", hidden)");
            }
            // Frees the list alone; GTK owns the windows in it.
            g_list_free(tops);
            Note("10 s after the main window closed the program still runs; its top-level windows: " +
                 (left.empty() ? std::string("none") : left));
        }
        return true;
    }
    // Past the run's end the program is asked to end as the desktop's
    // logout does, when File > Exit was not reached.
    if ((m_replayPath.empty() || m_replayDoneMs) && now > m_deadlineMs + 45000 && !m_terminated) {
        // Sent once. A program whose main window has closed never gets here, because the ended
        // phase returned above, so one that is slow to end is not hurried.
        m_terminated = true;
        Note("the run is over and File > Exit was not reached in 45 s; the program is sent SIGTERM");
        kill(getpid(), SIGTERM);
        return true;
    }

    // Ten seconds without a step: why, in the log.
    if (now - m_lastActMs > 10000 && now - m_lastIdleNoteMs > 10000) {
        m_lastIdleNoteMs = now;
        const Window* focus = m_scene.Focus();
        Note("no step for " + std::to_string((now - m_lastActMs) / 1000) + " s: windows settled for " +
             std::to_string(m_settled) + " ticks, " + std::to_string(m_queue.size()) + " steps queued, " +
             (focus ? "in \"" + focus->title + "\" (" + focus->type + ")" : std::string("no modal window")));
    }
    // A wait of 2 lets two ticks pass and the third may act. The checks above this point go on
    // meanwhile.
    if (m_wait > 0) {
        --m_wait;
        return true;
    }

    // Steps queued by an earlier choice (a drag's moves, the way to File > Exit).
    if (!m_queue.empty()) {
        // Steps with this pace are the moves and the release of a drag: they go out one per tick
        // even while windows change, for a drag itself may open or resize windows. Other queued
        // steps wait until the windows are the same as one tick before.
        const bool next = m_queue.front().Get("pace") == "next";
        if (!next && m_settled < 1) return true;
        ReadWidgets(&m_scene);
        const Record& r = m_queue.front();
        const bool resolve = !r.Has("x") || !m_replayPath.empty();
        // A copy, because the reference into the queue ends when the step is taken off, and the
        // step is still needed after that.
        Record logged = r;
        if (resolve && r.Get("kind") != "key" && r.Get("kind") != "type") {
            int x = 0, y = 0;
            if (!Resolve(r, &x, &y)) {
                // The target may need time to show, as the Exit item does after File was clicked.
                // At the thirtieth miss, about 3 seconds at the default tick, this step alone is
                // dropped and the ones behind it stay.
                if (++m_queueTries < 30) return true;
                Note("queued step dropped, its target did not show: " + r.Get("what"));
                m_queue.pop_front();
                m_queueTries = 0;
                return true;
            }
            // The point goes into the logged record, so the log tells where the click went; in a
            // live run it also keeps Act from looking the target up again.
            logged.Set("x", static_cast<long>(x)).Set("y", static_cast<long>(y));
        }
        m_queue.pop_front();
        m_queueTries = 0;
        Act(logged);
        m_wait = next ? 0 : 2;
        return true;
    }
    if (m_settled < 1) return true;
    // The scene was read without widgets above. The choices and the search for a menu title or
    // item below look through them, so they must be filled in first.
    ReadWidgets(&m_scene);

    // A replay does the logged steps of this session in order. Then, after a
    // while for what the last steps started, it ends by File > Exit (tried
    // again below as in a run) unless the steps ended the program.
    if (!m_replayPath.empty() && m_replayAt >= m_replay.size()) {
        if (!m_replayDoneMs) m_replayDoneMs = now;
        if (now - m_replayDoneMs < 8000) return true;
        if (m_phase == Phase::Exploring) {
            // Moving the deadline to now starts the 45 seconds before SIGTERM and makes dialogs
            // favour the answers that let the program end.
            m_deadlineMs = now;
            StartExit("the replayed steps are done");
            return true;
        }
    } else if (!m_replayPath.empty()) {
        // With neither a main window nor a dialog up, the program has nothing to take the step
        // yet.
        if (m_phase == Phase::Starting && m_scene.Focus() == nullptr) return true;
        Record r = m_replay[m_replayAt];
        int x = 0, y = 0;
        const std::string kind = r.Get("kind");
        const bool pointer = kind != "key" && kind != "type" && kind != "note";
        // A miss is tried again on the next tick; the thirtieth one goes on, and Perform then uses
        // the logged point. The point found here is thrown away, as Act looks it up anew.
        if (pointer && !Resolve(r, &x, &y) && ++m_replayTries < 30) return true;
        if (pointer && m_replayTries >= 30)
            Note("replay: the target of step " + r.Get("n") + " did not show; its point is used");
        m_replayTries = 0;
        ++m_replayAt;
        Act(r);
        m_wait = r.Get("pace") == "next" ? 0 : 2;
        return true;
    }

    const Window* focus = m_scene.Focus();
    // A new window starts its count of steps afresh. The address is forgotten when no modal window
    // is up, so a dialog shown later at the same address still counts as new.
    if (focus != nullptr && focus->window != m_focusWindow) {
        m_focusWindow = focus->window;
        m_focusSteps = 0;
        if (focus->kind != WindowKind::Menu)
            Note("window shows: \"" + focus->title + "\" (" + focus->type + ")");
    }
    if (focus == nullptr) m_focusWindow = nullptr;
    if (focus && m_phase == Phase::Exiting) m_exitQuestioned = true;
    // A window manager keeps a modal window above the others; the virtual
    // display has none, so the explorer does it (the main window may have
    // been raised over a dialog that was already up).
    if (focus && focus->kind != WindowKind::Menu && focus->modal) {
        // Two boxes overlap when each starts before the other ends, in both directions. Boxes that
        // just touch do not count: one from 100 to 300 and one starting at 300 stay as they are.
        for (const Window& w : m_scene.windows)
            if (w.stacking > focus->stacking &&
                (w.kind == WindowKind::Frame || w.kind == WindowKind::Dialog) &&
                w.box.x < focus->box.x + focus->box.width && focus->box.x < w.box.x + w.box.width &&
                w.box.y < focus->box.y + focus->box.height && focus->box.y < w.box.y + w.box.height) {
                gdk_window_raise(gtk_widget_get_window(GTK_WIDGET(focus->window)));
                Note("raised \"" + focus->title + "\" above \"" + w.title +
                     "\", as a window manager keeps a modal window");
                // The stacking read in this tick is out of date after the raise, so the step is
                // chosen from a later reading.
                m_wait = 1;
                return true;
            }
    }

    if (m_phase == Phase::Exploring && frame && !focus &&
        (now > m_deadlineMs || (m_restartMs && now > m_restartMs))) {
        // An exit begins just when no menu or dialog is up, since the menu bar could not be worked
        // under one. Until then the dialog is handled further down like any other.
        StartExit(now > m_deadlineMs ? "the run's time is up" : "a restart");
        return true;
    }
    if (m_phase == Phase::Exiting && frame && !focus) {
        // The exit was answered with Cancel, or it has not begun: try again.
        if (now - m_exitStartedMs > 4000) StartExit("File > Exit again");
        return true;
    }

    // Menus and file choosers are told by their kind before anything else. The logon dialog has
    // its own way only during start-up; the same dialog opened later is explored like the others.
    if (focus && focus->kind == WindowKind::Menu)
        ChooseInMenu(*focus);
    else if (focus && focus->kind == WindowKind::FileChooser)
        ChooseInFileChooser(*focus);
    else if (focus && m_phase == Phase::Starting && focus->type == "CLogonDlg")
        ChooseLogon(*focus);
    else if (focus)
        ChooseInDialog(*focus);
    else if (frame && m_phase == Phase::Exploring)
        ChooseInMain();
    // Counts the choice even when it found nothing to do, so a dialog without reachable widgets
    // also moves towards being answered.
    ++m_focusSteps;
    return true;
}

// Queues the way to File > Exit, or first clears a window off the menu bar. It is called again by
// Tick for as long as the main window stays, so a try that ends early here is made up for by the
// next.
void Driver::StartExit(const char* why) {
    if (m_phase != Phase::Exiting) Note(std::string("File > Exit: ") + why);
    m_phase = Phase::Exiting;
    // The start of the try before is kept to tell whether Exit was really clicked during it. A try
    // that never got as far as the item says nothing about the program's answer.
    m_exitStartedPrevMs = m_exitStartedMs;
    m_exitStartedMs = NowMs();
    // Count the tries whose Exit the program answered with nothing at all:
    // no question, no window closed.
    if (m_exitTries > 0 && m_exitClickedMs > m_exitStartedPrevMs && !m_exitQuestioned && ++m_silentExits == 3)
        m_findings.Report(
            "exit-refused",
            "File > Exit was chosen three times and the main window stayed, with no question shown",
            m_lastAction);
    m_exitQuestioned = false;
    // Eight tries go through the menu and the ninth sends the signal. The count then starts again,
    // so a program that ignores the signal gets eight more tries.
    if (++m_exitTries > 8) {
        // No way to File > Exit: end as the desktop's logout does.
        Note("File > Exit could not be reached; the program is sent SIGTERM");
        m_exitTries = 0;
        kill(getpid(), SIGTERM);
        return;
    }
    // A window over the menu bar (on a desktop the window manager would
    // have placed it elsewhere, or the user moves it) is closed first.
    if (const Window* frame = m_scene.MainFrame())
        for (const Widget& w : frame->widgets)
            if (w.kind == WidgetKind::MenuTitle && w.label == "File" && !Reachable(w)) {
                GtkWindow* over = nullptr;
                // The window found at the middle of the title is the one that covers it.
                WidgetAtPoint(w.box.x + w.box.width / 2, w.box.y + w.box.height / 2, &over);
                if (const Window* cover = m_scene.Find(over); cover && cover != frame) {
                    Note("\"" + cover->title + "\" covers the menu bar: it is closed first");
                    for (const Widget& b : cover->widgets)
                        if (b.kind == WidgetKind::Button &&
                            (b.label == "Close" || b.label == "Cancel" || b.label == "OK")) {
                            // The exit itself is not queued now; the next try finds the menu bar
                            // free, or closes the next window over it.
                            PressButton(b);
                            return;
                        }
                    Record hover = PointerRecordAt("hover", cover->box.x + cover->box.width / 2,
                                                   cover->box.y + cover->box.height / 2);
                    // The pointer goes there first because keys reach the window under the
                    // pointer; the Escape queued below would otherwise go to another window.
                    Act(hover);
                    Record escape;
                    escape.Set("kind", "key")
                        .Set("key", "Escape")
                        .Set("what", "closes the window over the menu bar");
                    Queue(escape);
                    return;
                }
            }
    // Both steps name their target by label and have no point. The item has no place on the
    // display until the title was clicked, so its point is looked up when its turn comes.
    Record title;
    title.Set("kind", "title").Set("label", "File").Set("what", "the menu bar's File");
    Record item;
    item.Set("kind", "item").Set("label", "Exit").Set("what", "File > Exit");
    Queue(title);
    Queue(item);
}

// Draws one entry with odds in proportion to its weight and runs it. ChooseInMain's weights add up
// to 88: a draw of 0.5 gives 44, less 10, 10 and 22 leaves 2, which is below the next weight of 6,
// so the double click is done.
void Driver::Pick(Weighted& choices) {
    double total = 0;
    for (const auto& c : choices)
        total += c.first;
    double at = Uniform() * total;
    for (const auto& c : choices) {
        if (at < c.first) {
            c.second();
            return;
        }
        at -= c.first;
    }
    // Rounding in the subtractions can carry the draw past the last entry; that entry is then
    // taken.
    if (!choices.empty()) choices.back().second();
}

// The weight counts for each widget, not for each kind, so ten widgets of weight 6 together
// outweigh one of weight 5 by 60 to 5. The result points into the scene and holds until that is
// read again; null means that nothing fitting was found or that six draws hit covered widgets.
const Widget* Driver::PickWidget(const std::vector<const Window*>& windows,
                                 const std::map<WidgetKind, double>& weights) {
    std::vector<std::pair<double, const Widget*>> candidates;
    double total = 0;
    for (const Window* w : windows)
        for (const Widget& widget : w->widgets) {
            const auto it = weights.find(widget.kind);
            if (it == weights.end() || it->second <= 0) continue;
            candidates.emplace_back(it->second, &widget);
            total += it->second;
        }
    // A widget that other windows cover wholly is no choice.
    for (int tries = 0; tries < 6 && !candidates.empty(); ++tries) {
        double at = Uniform() * total;
        // The last candidate stands ready for a draw that rounding carries past the end.
        size_t chosen = candidates.size() - 1;
        for (size_t i = 0; i < candidates.size(); ++i) {
            if (at < candidates[i].first) {
                chosen = i;
                break;
            }
            at -= candidates[i].first;
        }
        if (Reachable(*candidates[chosen].second)) return candidates[chosen].second;
        // The weight leaves the total together with the candidate, so the odds of the remaining
        // ones stay right for the next draw.
        total -= candidates[chosen].first;
        candidates.erase(candidates.begin() + static_cast<long>(chosen));
    }
    return nullptr;
}

// Describes a point in two ways: by its place on the display, and by window, widget path and share
// of the widget's size. The second lets Resolve find the same spot when the window lies elsewhere
// or has another size in a replay.
Record Driver::PointerRecordAt(const char* kind, int x, int y) {
    Record r;
    r.Set("kind", kind);
    GtkWindow* top = nullptr;
    if (GtkWidget* hit = WidgetAtPoint(x, y, &top)) {
        const Box box = ScreenBox(hit);
        r.Set("win", WindowTitle(top)).Set("wtype", TypeOf(GTK_WIDGET(top))).Set("path", PathOf(hit));
        r.Set("target", TypeOf(hit));
        const std::string label = LabelOf(hit);
        if (!label.empty()) r.Set("label", label);
        if (!box.Empty()) {
            // The half pixel keeps the spot when it is turned back: offset 3 in a width of 10 is
            // stored as 0.35, and Resolve takes the whole part of 3.5, which is 3. Without it
            // rounding could end at 2.
            r.Set("rx", (x - box.x + 0.5) / box.width).Set("ry", (y - box.y + 0.5) / box.height);
        }
    }
    r.Set("x", static_cast<long>(x)).Set("y", static_cast<long>(y));
    return r;
}

// Works out the point for the given shares and tells whether a click there lands on the widget or
// on a child of it. The point is set even when the answer is no, which PointerRecord relies on.
// The box must be at least one pixel each way, or the clamp has no valid range.
bool Driver::Reaches(const Widget& widget, double rx, double ry, int* x, int* y) {
    *x = widget.box.x + std::clamp(static_cast<int>(rx * widget.box.width), 0, widget.box.width - 1);
    *y = widget.box.y + std::clamp(static_cast<int>(ry * widget.box.height), 0, widget.box.height - 1);
    GtkWidget* hit = WidgetAtPoint(*x, *y, nullptr);
    return hit && (hit == widget.widget || gtk_widget_is_ancestor(hit, widget.widget));
}

// Tests the middle and then up to four random points, so it is an estimate: a widget of which just
// a narrow strip shows may be taken for covered. The random points use up draws of the generator.
bool Driver::Reachable(const Widget& widget) {
    int x = 0, y = 0;
    if (Reaches(widget, 0.5, 0.5, &x, &y)) return true;
    for (int i = 0; i < 4; ++i)
        if (Reaches(widget, Uniform(), Uniform(), &x, &y)) return true;
    return false;
}

Record Driver::PointerRecord(const char* kind, const Widget& widget, double rx, double ry) {
    // A point of the widget that a click reaches (another window may cover
    // part of it); the asked one when none does.
    int x = 0, y = 0;
    // The asked point comes first, then the middle, then up to eight random ones.
    if (!Reaches(widget, rx, ry, &x, &y) && !Reaches(widget, 0.5, 0.5, &x, &y)) {
        bool found = false;
        for (int i = 0; i < 8 && !found; ++i)
            found = Reaches(widget, Uniform(), Uniform(), &x, &y);
        // The failed searches left their last point in x and y, so the asked one is worked out
        // again.
        if (!found) Reaches(widget, rx, ry, &x, &y);
    }
    Record r = PointerRecordAt(kind, x, y);
    r.Set("what",
          std::string(KindName(widget.kind)) + (widget.label.empty() ? "" : " \"" + widget.label + "\""));
    return r;
}

// Four texts in ten are a known symbol, of which one in five is in lower case and one in ten has a
// second symbol after a comma. The rest, or all when no symbols are given, come from the odd
// texts.
std::string Driver::RandomText() {
    const double p = Uniform();
    if (p < 0.4 && !m_symbols.empty()) {
        std::string symbol = OneOf(m_symbols);
        if (Uniform() < 0.2) std::transform(symbol.begin(), symbol.end(), symbol.begin(), ::tolower);
        if (Uniform() < 0.1) symbol += "," + OneOf(m_symbols);
        return symbol;
    }
    return OneOf(OddTexts());
}

// Of the chords, 45 in 100 come from the program's own accelerator table, 40 are navigation keys,
// 10 are a letter with Control or Alt, and 5 are function keys. The name may come back empty for
// an accelerator that KeyNameOf does not know.
std::string Driver::RandomKeyChord(unsigned* mods) {
    *mods = 0;
    const double p = Uniform();
    if (p < 0.45) {
        const auto& table = AcceleratorTable128();
        const ACCEL_ENTRY& a = table[Below(static_cast<int>(table.size()))];
        if (a.modifiers & ACCEL_ENTRY::kShift) *mods |= kShift;
        if (a.modifiers & ACCEL_ENTRY::kControl) *mods |= kControl;
        if (a.modifiers & ACCEL_ENTRY::kAlt) *mods |= kAlt;
        return KeyNameOf(a.key);
    }
    if (p < 0.85) {
        const std::string key = OneOf(NavigationKeys());
        if (Uniform() < 0.15) *mods = kShift;
        if (Uniform() < 0.1) *mods |= kControl;
        return key;
    }
    if (p < 0.95) {
        *mods = Uniform() < 0.5 ? kControl : kAlt;
        return std::string(1, static_cast<char>('a' + Below(26)));
    }
    if (Uniform() < 0.5) *mods = kShift;
    return "F" + std::to_string(1 + Below(12));
}

// Sets up weighted choices and lets Pick run one of them. The choices capture the local lists by
// reference, which holds because Pick runs them before this method returns. A choice that finds no
// fitting widget makes no step, and the next tick chooses anew.
void Driver::ChooseInMain() {
    std::vector<const Window*> windows;
    for (const Window& w : m_scene.windows)
        if (w.kind != WindowKind::Menu && w.sensitive) windows.push_back(&w);
    const Window* frame = m_scene.MainFrame();
    const std::map<WidgetKind, double> clickable = {
        {WidgetKind::Drawn, 6}, {WidgetKind::Button, 5}, {WidgetKind::Check, 2}, {WidgetKind::Tab, 3},
        {WidgetKind::Entry, 1}, {WidgetKind::Combo, 2},  {WidgetKind::List, 2},  {WidgetKind::Scrollbar, 2},
        {WidgetKind::Scale, 1}, {WidgetKind::Text, 1}};
    Weighted choices;
    // a menu of the menu bar
    choices.emplace_back(10, [&] {
        if (!frame) return;
        std::vector<const Widget*> titles;
        for (const Widget& w : frame->widgets)
            if (w.kind == WidgetKind::MenuTitle && Reachable(w)) titles.push_back(&w);
        if (titles.empty()) return;
        const Widget& title = *OneOf(titles);
        Record r = PointerRecord("click", title, 0.5, 0.5);
        // The kind becomes "title" so that a replay finds the menu by its label in the main window
        // and not by the path of a widget.
        r.Set("kind", "title").Set("label", title.label).Set("what", "menu " + title.label);
        Act(r);
        m_wait = 2;
    });
    // the pop-up menu of the window under the pointer
    choices.emplace_back(10, [&] {
        const Widget* w = PickWidget(windows, {{WidgetKind::Drawn, 6},
                                               {WidgetKind::List, 2},
                                               {WidgetKind::Tab, 2},
                                               {WidgetKind::Entry, 1},
                                               {WidgetKind::Text, 1},
                                               {WidgetKind::Button, 1}});
        if (!w) return;
        Record r = PointerRecord("click", *w, Uniform(), Uniform());
        if (Uniform() < 0.7) {
            // Button 3 is the right one. In the other three cases of ten the pointer is put on the
            // widget and the menu is asked for by key, which needs the pointer there because keys
            // go to the window under it.
            r.Set("button", 3L);
        } else {
            r.Set("kind", "hover");
            Act(r);
            Record k;
            k.Set("kind", "key").Set("key", "F10").Set("mods", "shift").Set("what", "Shift+F10");
            Queue(k);
            return;
        }
        Act(r);
        m_wait = 2;
    });
    choices.emplace_back(22, [&] {
        PointerStep(windows, clickable, "click", 0, [&](Record& r, const Widget&) {
            if (Uniform() < 0.1) r.Set("mods", Uniform() < 0.5 ? "shift" : "control");
        });
    });
    choices.emplace_back(6, [&] {
        // Both clicks belong to one record, so they go out in a single step with no tick between
        // them.
        PointerStep(windows, clickable, "click", 2, [](Record& r, const Widget&) { r.Set("count", 2L); });
    });
    // a drag: press, a few moves, release, one tick apart
    choices.emplace_back(8, [&] {
        const Widget* w = PickWidget(windows, {{WidgetKind::Drawn, 8},
                                               {WidgetKind::Scrollbar, 3},
                                               {WidgetKind::List, 2},
                                               {WidgetKind::Tab, 2},
                                               {WidgetKind::Scale, 1}});
        if (!w) return;
        Record press = PointerRecord("press", *w, Uniform(), Uniform());
        Act(press);
        const int steps = 1 + Below(3);
        const Box& b = w->box;
        // The drag mostly ends within the widget it began in. One in four ends anywhere over the
        // main window, which tries drops on other widgets and outside the window of the press.
        int endX = b.x + Below(b.width), endY = b.y + Below(b.height);
        if (Uniform() < 0.25 && frame)
            endX = frame->box.x + Below(frame->box.width), endY = frame->box.y + Below(frame->box.height);
        const int fromX = static_cast<int>(press.GetLong("x")), fromY = static_cast<int>(press.GetLong("y"));
        for (int i = 1; i <= steps; ++i) {
            Record move;
            move.Set("kind", "move").Set("pace", "next").Set("what", "drag");
            // The moves divide the way evenly and the last one is the end itself: from 10 to 100
            // in three steps they go to 40, 70 and 100. Multiplying before dividing keeps the
            // whole numbers from losing the way.
            move.Set("x", static_cast<long>(fromX + (endX - fromX) * i / steps));
            move.Set("y", static_cast<long>(fromY + (endY - fromY) * i / steps));
            Queue(move);
        }
        Record release;
        release.Set("kind", "release").Set("pace", "next").Set("what", "drag end");
        release.Set("x", static_cast<long>(endX)).Set("y", static_cast<long>(endY));
        Queue(release);
    });
    choices.emplace_back(5, [&] {
        const std::map<WidgetKind, double> wheeled = {{WidgetKind::Drawn, 5},     {WidgetKind::List, 2},
                                                      {WidgetKind::Scrollbar, 2}, {WidgetKind::Combo, 1},
                                                      {WidgetKind::Entry, 1},     {WidgetKind::Tab, 1}};
        PointerStep(windows, wheeled, "wheel", 0, [&](Record& r, const Widget&) {
            // On X the wheel is a set of buttons: 4 and 5 turn it up and down, 6 and 7 sideways.
            // Perform presses and releases the button once for each count.
            r.Set("button", static_cast<long>(Uniform() < 0.85 ? 4 + Below(2) : 6 + Below(2)));
            r.Set("count", static_cast<long>(1 + Below(5)));
            if (Uniform() < 0.1) r.Set("mods", "control");
        });
    });
    choices.emplace_back(14, [&] {
        unsigned mods = 0;
        const std::string key = RandomKeyChord(&mods);
        if (key.empty()) return;
        Record r;
        r.Set("kind", "key").Set("key", key).Set("what", "key");
        if (mods) r.Set("mods", ModifierText(mods));
        Act(r);
        m_wait = 1;
    });
    // typed text in a field or a grid's cell
    choices.emplace_back(10, [&] {
        const std::map<WidgetKind, double> typed = {
            {WidgetKind::Entry, 4}, {WidgetKind::Drawn, 3}, {WidgetKind::Text, 1}};
        PointerStep(windows, typed, "type", 1, [&](Record& r, const Widget& w) {
            r.Set("text", RandomText());
            // A field has its old content selected so that the text replaces it. In a drawn widget
            // this is done in three cases of ten, since Ctrl+A there is a key for the program and
            // not surely a selection.
            if (w.kind != WidgetKind::Drawn || Uniform() < 0.3) r.Set("select", "1");
            const double then = Uniform();
            if (then < 0.5)
                r.Set("then", "Return");
            else if (then < 0.7)
                r.Set("then", "Tab");
            else if (then < 0.75)
                r.Set("then", "Escape");
        });
    });
    choices.emplace_back(3, [&] { PointerStep(windows, clickable, "hover", 0); });
    Pick(choices);
}

// The common course of the simple pointer steps. The record is shaped before Act, so what the
// shape adds is both logged and done; changes made later would be missing from the log.
void Driver::PointerStep(const std::vector<const Window*>& windows,
                         const std::map<WidgetKind, double>& weights, const char* kind, int wait,
                         const std::function<void(Record&, const Widget&)>& shape) {
    const Widget* w = PickWidget(windows, weights);
    if (!w) return;
    Record r = PointerRecord(kind, *w, Uniform(), Uniform());
    if (shape) shape(r, *w);
    Act(r);
    m_wait = wait;
}

// Escape closes the menu in 7 of 100 cases, and also when the menu shows no item to choose.
// Otherwise an item is clicked, with all items equally likely.
void Driver::ChooseInMenu(const Window& menu) {
    std::vector<const Widget*> items;
    for (const Widget& w : menu.widgets)
        if (w.kind == WidgetKind::MenuItem) items.push_back(&w);
    const double p = Uniform();
    if (items.empty() || p < 0.07) {
        Record r;
        r.Set("kind", "key").Set("key", "Escape").Set("what", "closes the menu");
        Act(r);
        return;
    }
    const Widget& item = *OneOf(items);
    Record r = PointerRecord("item", item, 0.5, 0.5);
    // The record took its label from the widget under the pointer, which may be a child of the
    // item. Resolve compares with the item's own label, so that one is put in.
    r.Set("label", item.label).Set("what", "menu item \"" + item.label + "\"");
    if (item.submenu) r.Set("submenu", "1");
    Act(r);
    m_wait = item.submenu ? 2 : 3;
}

void Driver::ChooseLogon(const Window& dialog) {
    // Start-up logs on; now and then the user cancels instead.
    const bool cancel = Uniform() < 0.03;
    for (const Widget& w : dialog.widgets)
        if (w.kind == WidgetKind::Button && w.label == (cancel ? "Cancel" : "OK")) {
            Record r = PointerRecord("click", w, 0.5, 0.5);
            r.Set("what", cancel ? "the logon's Cancel" : "the logon's OK");
            Act(r);
            m_wait = 5;
            return;
        }
    // No button with the wanted label was found, so the dialog's default is used by key, with the
    // pointer placed over the dialog to send the key there.
    Record r;
    r.Set("kind", "key").Set("key", "Return").Set("what", "the logon's default button");
    SetPointIn(r, dialog);
    Act(r);
    m_wait = 5;
}

void Driver::PressButton(const Widget& button) {
    Record r = PointerRecord("click", button, 0.5, 0.5);
    r.Set("what", "button \"" + button.label + "\"");
    Act(r);
    m_wait = 3;
}

// Weighs answering the dialog against working its fields. The key comes first, then a button, then
// a widget, all from one draw, so the shares depend on the order of the tests.
void Driver::ChooseInDialog(const Window& dialog) {
    // What shows above the dialog (a completion list of its field) is worked
    // too, and may cover some of its buttons.
    std::vector<const Window*> in = {&dialog};
    for (const Window& w : m_scene.windows)
        if (w.kind == WindowKind::Popup && w.stacking > dialog.stacking) in.push_back(&w);
    std::vector<const Widget*> buttons, others;
    for (const Window* window : in)
        for (const Widget& w : window->widgets) {
            if (w.kind == WidgetKind::Button) {
                // Buttons are picked straight from the list, so covered ones are left out here;
                // the other widgets are tested when PickWidget draws one.
                if (Reachable(w)) buttons.push_back(&w);
            } else if (w.kind != WidgetKind::MenuTitle) {
                others.push_back(&w);
            }
        }
    // The longer the user has worked in a dialog, the likelier he answers it;
    // once the run is over he closes what is open.
    const bool windingDown = NowMs() > m_deadlineMs;
    // The chance grows from 0.25 at the first step to 0.60 after five and stops at 0.9, which ten
    // steps would pass with 0.95. A dialog with nothing but buttons, or one open past the
    // deadline, is answered at once apart from the share that goes to the keys.
    const double answer = others.empty() || windingDown ? 1.0 : std::min(0.9, 0.25 + 0.07 * m_focusSteps);
    const double p = Uniform();
    if (windingDown && Uniform() < 0.6) {
        // mostly the answer that lets the program end
        std::vector<const Widget*> closing;
        for (const Widget* b : buttons) {
            // Entered three times for three times the odds: with "No" and "Cancel" both there,
            // "No" is taken in three of four cases. "Cancel" is kept possible for dialogs that
            // offer no other way out, but as an answer to the exit's question it would keep the
            // program open.
            if (b->label == "No" || b->label == "Close" || b->label == "OK")
                closing.insert(closing.end(), 3, b);
            if (b->label == "Cancel") closing.push_back(b);
        }
        if (!closing.empty()) {
            PressButton(*OneOf(closing));
            return;
        }
    }
    // A dialog without reachable buttons gets a key in half the cases, so it can still be closed.
    if (p < 0.06 || (buttons.empty() && p < 0.5)) {
        Record r;
        r.Set("kind", "key")
            .Set("key", Uniform() < 0.6 ? "Escape" : "Return")
            .Set("what", "answers the dialog by key");
        SetPointIn(r, dialog);
        Act(r);
        m_wait = 2;
        return;
    }
    if (!buttons.empty() && p < answer) {
        PressButton(*OneOf(buttons));
        return;
    }
    if (others.empty()) return;
    const Widget* w = PickWidget(in, {{WidgetKind::Entry, 5},
                                      {WidgetKind::Check, 4},
                                      {WidgetKind::Combo, 4},
                                      {WidgetKind::List, 3},
                                      {WidgetKind::Tab, 3},
                                      {WidgetKind::Drawn, 3},
                                      {WidgetKind::Text, 2},
                                      {WidgetKind::Scale, 1},
                                      {WidgetKind::Scrollbar, 1}});
    if (!w) return;
    switch (w->kind) {
    case WidgetKind::Entry:
    case WidgetKind::Text: {
        Record r = PointerRecord("type", *w, Uniform(), 0.5);
        r.Set("text", RandomText()).Set("select", "1");
        if (Uniform() < 0.3) r.Set("then", "Tab");
        Act(r);
        break;
    }
    case WidgetKind::Drawn: {
        const double q = Uniform();
        Record r = PointerRecord(q < 0.4 ? "type" : "click", *w, Uniform(), Uniform());
        // Of the steps on a drawn widget 40 in 100 type a text, 20 double-click, 15 use the right
        // button and 25 are a plain click.
        if (q < 0.4)
            r.Set("text", RandomText()).Set("then", "Return");
        else if (q < 0.6)
            r.Set("count", 2L);
        else if (q < 0.75)
            r.Set("button", 3L);
        Act(r);
        break;
    }
    case WidgetKind::List: {
        Record r = PointerRecord("click", *w, Uniform(), Uniform());
        if (Uniform() < 0.3) r.Set("count", 2L);
        Act(r);
        break;
    }
    case WidgetKind::Scale:
    case WidgetKind::Scrollbar: {
        Record r = PointerRecord("wheel", *w, 0.5, 0.5);
        r.Set("button", static_cast<long>(4 + Below(2))).Set("count", static_cast<long>(1 + Below(4)));
        // Half the time the wheel step is replaced by a click at a random point of the widget.
        if (Uniform() < 0.5) {
            r = PointerRecord("click", *w, Uniform(), Uniform());
        }
        Act(r);
        break;
    }
    default:
        Act(PointerRecord("click", *w, Uniform(), Uniform()));
        break;
    }
    m_wait = 1;
}

// Works in stages by the count of steps in this window: the first step cancels or types a name,
// the next six accept it, and from the eighth on it cancels, so a chooser that refuses the name
// does not hold the run up. Without a Cancel button the late steps type a new name instead.
void Driver::ChooseInFileChooser(const Window& chooser) {
    GtkFileChooser* files = GTK_FILE_CHOOSER(chooser.window);
    const GtkFileChooserAction action = gtk_file_chooser_get_action(files);
    std::vector<const Widget*> buttons;
    const Widget* cancel = nullptr;
    const Widget* accept = nullptr;
    for (const Widget& w : chooser.widgets)
        if (w.kind == WidgetKind::Button) {
            if (w.label == "Cancel" || w.label == "_Cancel") cancel = &w;
            if (w.label == "Save" || w.label == "Open" || w.label == "Select" || w.label == "OK") accept = &w;
        }
    const double p = Uniform();
    if (m_focusSteps == 0 || m_focusSteps > 6) {
        if ((p < 0.2 || m_focusSteps > 6) && cancel) {
            Record r = PointerRecord("click", *cancel, 0.5, 0.5);
            r.Set("what", "the file chooser's Cancel");
            Act(r);
            m_wait = 3;
            return;
        }
        // A name in the documents folder: the filter's extension, in either
        // case, another one or none; for an open, mostly a file that is there.
        std::string extension;
        if (GtkFileFilter* filter = gtk_file_chooser_get_filter(files))
            if (const char* name = gtk_file_filter_get_name(filter)) {
                const std::string text = name;
                const size_t star = text.find("*.");
                // The extension is read from the filter's name, with its dot: "Lists (*.lst)"
                // gives ".lst". Reading stops at the first character that is no letter or digit,
                // so just the first pattern counts.
                if (star != std::string::npos) {
                    size_t end = star + 2;
                    while (end < text.size() && std::isalnum(static_cast<unsigned char>(text[end])))
                        ++end;
                    extension = text.substr(star + 1, end - star - 1);
                }
            }
        std::string name;
        if (action == GTK_FILE_CHOOSER_ACTION_OPEN) {
            std::map<std::string, FileState> there;
            ListFiles(m_documents, "", &there);
            std::vector<std::string> matching, all;
            for (const auto& [file, state] : there) {
                // Files in subfolders are left out, so the name typed is one directly in the
                // documents folder.
                if (file.find('/') != std::string::npos) continue;
                all.push_back(file);
                std::string lower = file, ext = extension;
                std::transform(lower.begin(), lower.end(), lower.begin(), ::tolower);
                std::transform(ext.begin(), ext.end(), ext.begin(), ::tolower);
                if (!ext.empty() && lower.size() > ext.size() &&
                    lower.compare(lower.size() - ext.size(), ext.size(), ext) == 0)
                    matching.push_back(file);
            }
            const double q = Uniform();
            // Seven in ten are meant to fit the filter and two more may be any file. When no file
            // fits, those seven go to any file as well, and a name that is not there is used when
            // the folder is empty or in the last tenth.
            if (q < 0.7 && !matching.empty())
                name = OneOf(matching);
            else if (q < 0.9 && !all.empty())
                name = OneOf(all);
            else
                name = "missing" + extension;
        } else if (action == GTK_FILE_CHOOSER_ACTION_SELECT_FOLDER ||
                   action == GTK_FILE_CHOOSER_ACTION_CREATE_FOLDER) {
            // For a folder the typed path ends at the documents folder itself.
            name = "";
        } else {
            static const std::vector<std::string> bases = {
                "explore", "Explore Two", "a'b",          "list,1",
                "UPPER",   "with space",  "dots.in.name", std::string(60, 'n')};
            name = OneOf(bases);
            const double q = Uniform();
            std::string ext = extension;
            // Of the names to save, 15 in 100 get the extension in upper case, 15 get none, 8 get
            // ".txt" and the rest get the filter's own.
            if (q < 0.15)
                std::transform(ext.begin(), ext.end(), ext.begin(), ::toupper);
            else if (q < 0.3)
                ext = "";
            else if (q < 0.38)
                ext = ".txt";
            name += ext;
        }
        Record r = PointerRecordAt("type", chooser.box.x + chooser.box.width / 2, chooser.box.y + 12);
        // The folder is logged as a mark that Perform fills in, so a replay types the path of its
        // own documents folder and not that of the first run.
        r.Set("kind", "type").Set("text", "{documents}/" + name).Set("location", "1");
        r.Set("what", std::string("a name for the file chooser (") +
                          (action == GTK_FILE_CHOOSER_ACTION_OPEN   ? "open"
                           : action == GTK_FILE_CHOOSER_ACTION_SAVE ? "save"
                                                                    : "folder") +
                          ")");
        Act(r);
        m_wait = 3;
        return;
    }
    // The buttons are found by label, so without a known one the Return key is always used.
    if (p < 0.7 || !accept) {
        Record r;
        r.Set("kind", "key").Set("key", "Return").Set("what", "accepts the file chooser");
        Act(r);
    } else {
        Record r = PointerRecord("click", *accept, 0.5, 0.5);
        r.Set("what", "the file chooser's " + accept->label);
        Act(r);
    }
    m_wait = 3;
}

// Titles are looked for in the main window, items only in the menu that is in front. An item whose
// menu is not up yet gives null, which makes Tick wait for it.
const Widget* Driver::FindMenuWidget(WidgetKind kind, const std::string& label) const {
    if (kind == WidgetKind::MenuTitle) {
        if (const Window* frame = m_scene.MainFrame())
            for (const Widget& w : frame->widgets)
                if (w.kind == kind && w.label == label) return &w;
        return nullptr;
    }
    if (const Window* menu = m_scene.Focus(); menu && menu->kind == WindowKind::Menu)
        for (const Widget& w : menu->widgets)
            if (w.kind == kind && w.label == label) return &w;
    return nullptr;
}

// Finds the point of a step on the display as it is now. Menu steps go by label, steps with a path
// by window and widget, and the rest keep their logged point. False means the target is not there,
// and x and y are then not to be relied on unless the record has its own.
bool Driver::Resolve(const Record& record, int* x, int* y) {
    const std::string kind = record.Get("kind");
    if (kind == "title" || kind == "item") {
        const Widget* w = FindMenuWidget(kind == "title" ? WidgetKind::MenuTitle : WidgetKind::MenuItem,
                                         record.Get("label"));
        if (!w) return false;
        *x = w->box.x + w->box.width / 2;
        *y = w->box.y + w->box.height / 2;
        return true;
    }
    if (!record.Has("path")) {
        *x = static_cast<int>(record.GetLong("x"));
        *y = static_cast<int>(record.GetLong("y"));
        return record.Has("x");
    }
    const std::string title = record.Get("win"), type = record.Get("wtype");
    const Window* window = nullptr;
    // The type must match and the title should: the first window of the type is taken for want of
    // a better one and gives way to a later one with the same title. A title that changes with its
    // document thus does not lose the window.
    for (const Window& w : m_scene.windows)
        if (w.type == type && (w.title == title || !window)) window = &w;
    if (!window) return false;
    GtkWidget* widget = WidgetAtPath(window->window, record.Get("path"));
    const Box box = ScreenBox(widget);
    if (box.Empty()) return false;
    *x = box.x + std::clamp(static_cast<int>(record.GetDouble("rx", 0.5) * box.width), 0, box.width - 1);
    *y = box.y + std::clamp(static_cast<int>(record.GetDouble("ry", 0.5) * box.height), 0, box.height - 1);
    return true;
}

// Turns a record into real input. It reads nothing but the record, the scene and the documents
// folder, so what the log holds is enough to do the step again.
Driver::Done Driver::Perform(const Record& r, bool resolve) {
    const std::string kind = r.Get("kind");
    const unsigned mods = ModifiersOf(r.Get("mods"));
    if (kind == "key") {
        // The keyboard goes to the window under the pointer (no window
        // manager gives a dialog the focus): a key meant for a window has
        // its point.
        if (r.Has("x")) m_input.Move(static_cast<int>(r.GetLong("x")), static_cast<int>(r.GetLong("y")));
        return m_input.Key(r.Get("key"), mods) ? Done::Yes : Done::Failed;
    }
    int x = static_cast<int>(r.GetLong("x")), y = static_cast<int>(r.GetLong("y"));
    // A target that cannot be found is no failure as long as the record has a point, for x and y
    // then still hold the logged one.
    if (resolve && !Resolve(r, &x, &y) && !r.Has("x")) return Done::Failed;
    if (kind == "type") {
        const std::string text = Replace(r.Get("text"), "{documents}", m_documents);
        if (r.Get("location") == "1") {
            // the file chooser's location field: Ctrl+L shows and selects it
            m_input.Move(x, y);
            m_input.Key("l", kControl);
            m_input.Key("a", kControl);
        } else {
            m_input.Click(x, y, 1);
            if (r.Get("select") == "1") m_input.Key("a", kControl);
        }
        // Typing nothing would leave the selected content in place, so an empty text has to be put
        // in by deleting it.
        if (text.empty() && r.Get("select") == "1") m_input.Key("Delete");
        m_input.Type(text);
        if (r.Has("then")) m_input.Key(r.Get("then"));
        return Done::Yes;
    }
    const int button = static_cast<int>(r.GetLong("button", 1));
    const int count = static_cast<int>(r.GetLong("count", 1));
    if (kind == "click" || kind == "title" || kind == "item") {
        m_input.Click(x, y, button, count, mods);
    } else if (kind == "hover" || kind == "move") {
        m_input.Move(x, y);
    } else if (kind == "press") {
        m_input.Move(x, y);
        m_input.Press(button);
    } else if (kind == "release") {
        m_input.Move(x, y);
        m_input.Release(button);
    } else if (kind == "wheel") {
        m_input.Move(x, y);
        // The modifiers are held around all turns of the wheel and let go after them; left down
        // they would change the steps that follow.
        m_input.Modifiers(mods, true);
        for (int i = 0; i < count; ++i) {
            m_input.Press(button);
            m_input.Release(button);
        }
        m_input.Modifiers(mods, false);
    } else {
        return Done::Failed;
    }
    return Done::Yes;
}

// Null before the driver is made and after it is deleted. The timers are never taken off, so their
// callbacks test it.
Driver* g_driver = nullptr;

gboolean OnTick(gpointer) {
    if (g_driver) g_driver->TimedTick();
    return G_SOURCE_CONTINUE;
}

// The beat comes from the program's own loop, so it stops when the loop is blocked, and that is
// what the watchdog can see.
gboolean OnBeat(gpointer) {
    if (g_driver) g_driver->Beat();
    return G_SOURCE_CONTINUE;
}

// The screen as the program leaves it when it dies: a sanitizer's report
// (the sanitizers' death callback) or an abort.
// (Plain bytes: the library's constructor below may run before the
// constructors of its objects.)
char g_deathShot[4096];

void SaveDeathScreen() {
    static bool saved = false;
    if (saved || !g_deathShot[0]) return;
    // Set before the picture is taken, so a sanitizer report followed by an abort, or a failure
    // while saving, does not start a second one.
    saved = true;
    SaveScreen(g_deathShot);
}

// Once the program has begun to exit its windows are gone, and a report then
// (the leak check among the exit handlers) has nothing to show: opening the
// display from inside the exit handlers crashed the program's exit.
void ForgetDeathScreen() {
    g_deathShot[0] = '\0';
}

// After the picture the default action is put back and the signal raised again, so the process
// still ends by the abort and whoever started it sees that.
void OnAbort(int signal) {
    SaveDeathScreen();
    ::signal(signal, SIG_DFL);
    raise(signal);
}

__attribute__((constructor)) void StartExplorer() {
    if (Env("PV_EXPLORE_LOG").empty()) return;
    // What the program starts (a browser, the feed client) runs without the driver.
    unsetenv("LD_PRELOAD");
    if (!Env("PV_EXPLORE_RUN").empty()) {
        std::snprintf(g_deathShot, sizeof g_deathShot, "%s/finding-%s-end.png", Env("PV_EXPLORE_RUN").c_str(),
                      Env("PV_EXPLORE_SESSION", "0").c_str());
        // The symbol is declared weak, so its address is null in a program built without a
        // sanitizer, and the call must be left out there.
        if (__sanitizer_set_death_callback) __sanitizer_set_death_callback(SaveDeathScreen);
        ::signal(SIGABRT, OnAbort);
        // Registered after the sanitizer's own exit handler (its leak check),
        // so it runs before it.
        std::atexit(ForgetDeathScreen);
    }
    // Made after the death picture is set up, so a failure within the constructor is already
    // covered.
    g_driver = new Driver;
    // Neither timer runs before the program enters its main loop. The beat below has a high
    // priority, so that it is not held back by drawing and other ordinary work in the loop.
    g_timeout_add(static_cast<guint>(EnvLong("PV_EXPLORE_TICK_MS", 100)), OnTick, nullptr);
    g_timeout_add_full(G_PRIORITY_HIGH, 50, OnBeat, nullptr, nullptr);
}

// Deleting the driver writes the list of documents and the closing record; the pointer is cleared
// so that a late timer callback does nothing.
__attribute__((destructor)) void EndExplorer() {
    delete g_driver;
    g_driver = nullptr;
}

} // namespace

} // namespace explore
