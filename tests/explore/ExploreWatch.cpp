/*
 * A second thread polls the window thread about every 50 ms and turns long silence or memory
 * growth into findings, which are de-duplicated, given a screenshot and appended to a log. The
 * window thread feeds it through atomics (beats, busy and armed flags, the memory baseline) and a
 * mutex-guarded text of the last action. The watchdog has to be constructed on the window thread,
 * because its constructor records the calling thread as the one to measure and signal. The stall
 * check needs Arm, and the memory check also needs TakeBaseline. Standard error is read
 * separately, whenever the scanner is called.
 */
#include "ExploreWatch.h"

#include <cairo.h>
#include <dirent.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <execinfo.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cctype>
#include <cstring>

// Weak, so its address is null unless a sanitizer runtime is linked in; the signal handler tests
// it before calling.
extern "C" void __sanitizer_print_stack_trace() __attribute__((weak));

namespace explore {

namespace {

// Set by the Watchdog constructor before its thread starts, then used by Run as the target of
// pthread_kill.
pthread_t g_windowThread;

// The window thread's stack, on a stop: written to standard error, where
// the scanner and the script find it.
void PrintWindowStack(int) {
    // This runs inside a signal handler that may have interrupted the program anywhere, so it uses
    // write rather than stdio, whose lock the interrupted code may hold. The "- 1" leaves out the
    // terminating zero.
    static const char header[] = "explore: the window thread's stack while it did not answer:\n";
    if (write(2, header, sizeof header - 1) < 0) return;
    if (__sanitizer_print_stack_trace) {
        __sanitizer_print_stack_trace();
        return;
    }
    // Without a sanitizer, up to 64 frames are written straight to descriptor 2; the _fd variant
    // does not allocate a string array.
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), 2);
}

} // namespace

// The steady clock does not jump when the system time is set, so differences between two values
// are reliable; a single value has no calendar meaning.
long long NowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// O_APPEND keeps what the log already holds and puts each write at the current end. If the open
// fails, m_fd stays negative, Ok() is false and Write does nothing.
LogFile::LogFile(const std::string& path) {
    m_fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
}

LogFile::~LogFile() {
    if (m_fd >= 0) ::close(m_fd);
}

void LogFile::Write(const Record& record) {
    // Formatted before taking the lock, so that other threads wait just for the write itself.
    const std::string line = FormatRecord(record);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_fd >= 0 && ::write(m_fd, line.data(), line.size()) < 0) return;
}

Findings::Findings(LogFile& log, std::string folder, int session)
    : m_log(log), m_folder(std::move(folder)), m_session(session) {}

// The last action is not part of the duplicate check: the same kind and text after another action
// is dropped. The number is taken under the lock, so two threads cannot get the same picture name,
// while the slow screen capture happens after the lock is released. Session 2's third finding is
// saved as finding-2-3.png.
void Findings::Report(const std::string& kind, const std::string& text, const std::string& lastAction) {
    int number = 0;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        const std::string key = kind + "\n" + text;
        if (std::find(m_seen.begin(), m_seen.end(), key) != m_seen.end()) return;
        m_seen.push_back(key);
        number = ++m_count;
    }
    std::string shot;
    if (!m_folder.empty()) {
        shot = m_folder + "/finding-" + std::to_string(m_session) + "-" + std::to_string(number) + ".png";
        // A failed capture clears the name, so the record does not point to a picture that was not
        // written.
        if (!SaveScreen(shot)) shot.clear();
    }
    Record r('F');
    r.Set("session", static_cast<long>(m_session))
        .Set("kind", kind)
        .Set("text", text)
        .Set("after", lastAction);
    if (!shot.empty()) r.Set("screenshot", shot);
    m_log.Write(r);
}

// Copies the root window pixel by pixel into a cairo surface and writes that as PNG. Returns false
// when the display cannot be opened, the image cannot be fetched or the file cannot be written.
bool SaveScreen(const std::string& path) {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    const ::Window root = DefaultRootWindow(display);
    XWindowAttributes attributes;
    XGetWindowAttributes(display, root, &attributes);
    XImage* image = XGetImage(display, root, 0, 0, static_cast<unsigned>(attributes.width),
                              static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
    bool saved = false;
    if (image) {
        cairo_surface_t* surface =
            cairo_image_surface_create(CAIRO_FORMAT_RGB24, attributes.width, attributes.height);
        unsigned char* data = cairo_image_surface_get_data(surface);
        const int stride = cairo_image_surface_get_stride(surface);
        // a channel's place in a pixel: the lowest bit of its mask
        const auto low = [](unsigned long mask) { return mask ? __builtin_ctzl(mask) : 0; };
        // The shifts come from the server's masks: a green mask of 0xff00 has eight zero bits
        // below it, so gs is 8. An empty mask gives 0, because __builtin_ctzl is undefined for
        // zero.
        const int rs = low(image->red_mask), gs = low(image->green_mask), bs = low(image->blue_mask);
        for (int y = 0; y < attributes.height; ++y) {
            // The stride is in bytes and chosen by cairo, so the row is found by byte offset
            // before the cast to 32-bit pixels.
            auto* row = reinterpret_cast<uint32_t*>(data + static_cast<size_t>(y) * stride);
            for (int x = 0; x < attributes.width; ++x) {
                const unsigned long p = XGetPixel(image, x, y);
                const uint32_t r = (p & image->red_mask) >> rs, g = (p & image->green_mask) >> gs,
                               b = (p & image->blue_mask) >> bs;
                // CAIRO_FORMAT_RGB24 wants red in bits 16 to 23, green in 8 to 15 and blue in 0 to
                // 7 of a native 32-bit word.
                row[x] = (r << 16) | (g << 8) | b;
            }
        }
        // The pixels were written behind cairo's back, so it must be told before it reads the
        // surface again.
        cairo_surface_mark_dirty(surface);
        saved = cairo_surface_write_to_png(surface, path.c_str()) == CAIRO_STATUS_SUCCESS;
        cairo_surface_destroy(surface);
        XDestroyImage(image);
    }
    XCloseDisplay(display);
    return saved;
}

ErrorScanner::ErrorScanner() {
    struct stat st;
    // A terminal or pipe cannot be read back, so m_fd stays negative for them. Opening through
    // /proc makes a new file description with its own offset; a dup would share the offset, and
    // reading would move the position the program writes at.
    if (fstat(2, &st) == 0 && S_ISREG(st.st_mode)) m_fd = ::open("/proc/self/fd/2", O_RDONLY | O_CLOEXEC);
    // Starts at the end, so text written before the scanner existed is not reported.
    if (m_fd >= 0) ::lseek(m_fd, 0, SEEK_END);
}

ErrorScanner::~ErrorScanner() {
    if (m_fd >= 0) ::close(m_fd);
}

// Reads up to the present end of the file and examines complete lines. An unfinished last line
// stays in m_partial: after "abc\nde" the line "abc" is examined, and "de" waits until a later
// "f\n" makes it "def".
std::vector<std::pair<std::string, std::string>> ErrorScanner::Scan() {
    std::vector<std::pair<std::string, std::string>> found;
    if (m_fd < 0) return found;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
        if (n <= 0) break;
        m_partial.append(buffer, static_cast<size_t>(n));
    }
    size_t start = 0;
    for (size_t end; (end = m_partial.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = m_partial.substr(start, end - start);
        const std::string kind = FindingKindOf(line);
        if (!kind.empty()) found.emplace_back(kind, WithoutPidAndTime(line));
    }
    m_partial.erase(0, start);
    return found;
}

// m_self is the constructing thread's id, so this too has to be built on the window thread, as it
// is when the Watchdog constructor runs there.
PeerWaits::PeerWaits(std::vector<int> peers)
    : m_peers(std::move(peers)), m_self(static_cast<long>(gettid())) {}

double PeerWaits::Sample() {
    std::vector<std::pair<long, long long>> now;
    const long watcher = static_cast<long>(gettid()); // the sampling thread waits on nothing of the program's
    const auto read = [&](const std::string& tasks, bool self) {
        DIR* dir = opendir(tasks.c_str());
        if (!dir) return;
        while (const dirent* entry = readdir(dir)) {
            const long tid = std::strtol(entry->d_name, nullptr, 10);
            // The entries "." and ".." convert to 0 and are skipped here.
            if (tid <= 0 || (self && (tid == m_self || tid == watcher))) continue;
            long long cpu = 0, wait = 0;
            // A thread may end between the directory read and this open; it is then left out of
            // the sample. The second number in schedstat is the time spent waiting on a run queue,
            // in nanoseconds.
            if (FILE* f = std::fopen((tasks + "/" + entry->d_name + "/schedstat").c_str(), "r")) {
                if (std::fscanf(f, "%lld %lld", &cpu, &wait) == 2) now.emplace_back(tid, wait);
                std::fclose(f);
            }
        }
        closedir(dir);
    };
    read("/proc/self/task", true);
    for (int pid : m_peers)
        read("/proc/" + std::to_string(pid) + "/task", false);
    // Sorted by thread id because this list becomes m_last, which the next call searches with
    // lower_bound.
    std::sort(now.begin(), now.end());
    long long longest = 0;
    if (!m_last.empty()) {
        // A thread that began since the last sample waited all of its wait since.
        for (const auto& [tid, wait] : now) {
            // Waits are not negative, so searching for (tid, 0) lands on that thread's entry if
            // there is one. A wait of 5,000,000 ns before and 45,000,000 ns now gives 40 ms.
            const auto it = std::lower_bound(m_last.begin(), m_last.end(), std::make_pair(tid, 0LL));
            const long long before = it != m_last.end() && it->first == tid ? it->second : 0;
            longest = std::max(longest, wait - before);
        }
    }
    m_last = std::move(now);
    return static_cast<double>(longest) / 1e6;
}

Watchdog::Watchdog(Findings& findings, int stallMs, long memoryMb, std::vector<int> peers)
    : m_findings(findings), m_peerWaits(std::move(peers)), m_stallMs(stallMs), m_memoryMb(memoryMb) {
    g_windowThread = pthread_self();
    const std::string task = "/proc/self/task/" + std::to_string(static_cast<long>(gettid()));
    m_schedstat = task + "/schedstat";
    m_stat = task + "/stat";
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = PrintWindowStack;
    sigaction(SIGUSR2, &action, nullptr);
    // Set before the thread starts, so Run's first round already has a real beat to compare with.
    m_lastBeat = NowMs();
    // The watchdog's thread takes none of the program's signals: SIGINT and
    // SIGTERM are for the program's own watcher (made later, in main), the
    // stack's signal for the window thread. It is made before main, so it
    // would otherwise take a stop signal with the default action.
    sigset_t signals, old;
    sigemptyset(&signals);
    sigaddset(&signals, SIGUSR2);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &signals, &old);
    // Started last, when the paths, the signal handler and the first beat that Run depends on are
    // in place; the new thread inherits the blocked signals.
    m_thread = std::thread([this] { Run(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
}

Watchdog::~Watchdog() {
    // Run tests the flag once a round, so the join can last for the 50 ms sleep plus whatever that
    // round is still doing, such as saving a screen.
    m_stop = true;
    if (m_thread.joinable()) m_thread.join();
}

void Watchdog::Beat() {
    m_lastBeat = NowMs();
}

void Watchdog::Busy(bool busy) {
    // The beat is renewed before m_busy is cleared, so once Run sees the work finished it also
    // sees a fresh beat. m_lastTick moves just when work begins, which lets Run notice that the
    // explorer's timer has stopped while beats go on.
    m_lastBeat = NowMs();
    if (busy) m_lastTick = m_lastBeat.load();
    m_busy = busy;
}

void Watchdog::Arm(bool armed) {
    // Silence is added up even while disarmed; the new beat, stored first, makes Run start again
    // from zero.
    m_lastBeat = NowMs();
    m_armed = armed;
}

void Watchdog::ExpectEnd() {
    // Zero means that no end is expected, so the time itself serves as the flag.
    m_endExpected = NowMs();
}

void Watchdog::TakeBaseline() {
    // A baseline of 0 keeps the memory check off, so growth is not judged until this has been
    // called.
    m_baselineMb = ResidentMb();
}

void Watchdog::SetLastAction(const std::string& text) {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_lastAction = text;
}

long Watchdog::ResidentMb() const {
    long pages = 0, resident = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld %ld", &pages, &resident) != 2) resident = 0;
        std::fclose(f);
    }
    // The second number in statm is resident pages. With 4096-byte pages, 51200 pages are 51200 *
    // 4 / 1024 = 200 MB. A failed read gives 0.
    return resident * (sysconf(_SC_PAGESIZE) / 1024) / 1024;
}

// The window thread's state ('R' running or ready, 'S' sleeping, 'D'
// waiting on a device) and the time it has been on a processor.
bool Watchdog::SampleWindowThread(char* state, long long* cpuNs) const {
    *state = '?';
    *cpuNs = 0;
    if (FILE* f = std::fopen(m_schedstat.c_str(), "r")) {
        if (std::fscanf(f, "%lld", cpuNs) != 1) *cpuNs = 0;
        std::fclose(f);
    }
    char text[1024] = {};
    if (FILE* f = std::fopen(m_stat.c_str(), "r")) {
        const size_t n = std::fread(text, 1, sizeof text - 1, f);
        text[n] = 0;
        std::fclose(f);
    }
    // "pid (name) S ...": the name may hold blanks and parentheses
    const char* close = std::strrchr(text, ')');
    // For "42 (a) b) S 1" the last parenthesis is the one before " S", so close[2] is the state.
    // An unread file leaves the text empty and returns false with the state '?'.
    if (!close || close[1] != ' ') return false;
    *state = close[2];
    return true;
}

void Watchdog::Run() {
    bool stalled = false, grown = false, starved = false;
    long long lastMemory = 0, stallStart = 0, nextStack = 0, seenBeat = 0, lastLoop = NowMs(), lastCpu = 0;
    double silentMs = 0;
    int stacks = 0;
    bool endStack = false;
    while (!m_stop) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        const long long now = NowMs();
        if (const long long end = m_endExpected; end && !endStack && now - end > 30000) {
            endStack = true;
            pthread_kill(g_windowThread, SIGUSR2);
            Record n('N');
            n.Set("text", "the program has not ended 30 s after its main window closed; the window thread's "
                          "stack is in its standard error");
            m_findings.Log().Write(n);
        }
        std::string last;
        {
            // Copied once a round, so a finding uses one consistent text and the lock is not held
            // while it is reported.
            std::lock_guard<std::mutex> lock(m_mutex);
            last = m_lastAction;
        }
        // The window thread's own time since its last beat: what it spent on
        // a processor, and all of the time it slept or waited on something
        // (a socket, a lock). Its wait for a processor on a busy machine is
        // not the program's, nor, while it sleeps, the time a thread or a
        // process it may wait on waited for one (PeerWaits). Over `m_stallMs` of it is a stop: the finding
        // (with the screen as it is) and the thread's stack, twice more
        // while it lasts, and its length once the thread answers again.
        char state = '?';
        long long cpu = 0;
        SampleWindowThread(&state, &cpu);
        const long long beat = m_lastBeat;
        const long long interval = now - lastLoop;
        lastLoop = now;
        if (beat != seenBeat || m_busy) {
            seenBeat = beat;
            silentMs = 0;
            // After this the next Sample returns 0 and just sets its baseline. Sample sits in the
            // initialiser of the following condition, so it runs in each silent round, whichever
            // branch is then taken.
            m_peerWaits.Forget();
        } else if (const double held = m_peerWaits.Sample(); state == 'S' || state == 'D') {
            // Asleep: the round counts, less the longest wait of a peer. A 50 ms round with a peer
            // held for 30 ms adds 20; one held for 80 ms adds 0, not a negative amount.
            silentMs += static_cast<double>(interval) - std::min(static_cast<double>(interval), held);
        } else {
            // Running or ready: just processor time counts, so 12,000,000 ns used in a 50 ms round
            // adds 12.
            silentMs += std::min(static_cast<double>(interval), (cpu - lastCpu) / 1e6);
        }
        lastCpu = cpu;
        if (m_armed && !m_busy && !stalled && silentMs > m_stallMs) {
            stalled = true;
            stallStart = beat;
            nextStack = now + m_stallMs;
            stacks = 1;
            pthread_kill(g_windowThread, SIGUSR2);
            std::string what = "a step";
            const size_t at = last.find("\twhat=");
            // Takes the value up to the next tab: in "a\twhat=click\tx=1" the key is at 1 and the
            // tab at 12, so 12 - 1 - 6 = 5 characters, "click". With no later tab the count is
            // huge and substr takes the rest.
            if (at != std::string::npos) what = last.substr(at + 6, last.find('\t', at + 1) - at - 6);
            m_findings.Report("not-answering",
                              "the window thread did not answer for " + std::to_string(m_stallMs) +
                                  " ms after " + what,
                              last);
        } else if (stalled && beat > stallStart) {
            // A beat newer than the one before the stall ends it. The length runs from that old
            // beat in clock time: 10000 to 17400 gives 7.4 s, including waits that silentMs left
            // out.
            stalled = false;
            char text[160];
            std::snprintf(text, sizeof text, "the window thread answered again after %.1f s",
                          (beat - stallStart) / 1000.0);
            Record n('N');
            n.Set("text", text);
            m_findings.Log().Write(n);
        } else if (stalled && now >= nextStack && stacks < 3) {
            // The finding itself counted as the first stack, so the limit of 3 allows two more,
            // m_stallMs apart.
            ++stacks;
            nextStack = now + m_stallMs;
            pthread_kill(g_windowThread, SIGUSR2);
        }
        // The explorer's own timer starved while the thread answers (a loop
        // that runs only some of the sources): noted once, with the stack.
        if (m_armed && !m_busy && !starved && now - m_lastTick > 15000) {
            starved = true;
            Record n('N');
            n.Set(
                "text",
                "the explorer's timer has not run for 15 s (the window thread's stack is on standard error)");
            m_findings.Log().Write(n);
            pthread_kill(g_windowThread, SIGUSR2);
        } else if (starved && now - m_lastTick < 1000) {
            // A tick less than a second old allows the note to be made again for a later
            // starvation.
            starved = false;
        }
        if (m_armed && !grown && m_baselineMb > 0 && now - lastMemory >= 500) {
            lastMemory = now;
            const long resident = ResidentMb();
            if (resident - m_baselineMb > m_memoryMb) {
                // Reported once in the watchdog's life, since grown is not reset. With a baseline
                // of 200 and a bound of 500, 700 MB passes and 701 MB is reported.
                grown = true;
                m_findings.Report("memory",
                                  "resident memory grew from " + std::to_string(m_baselineMb) + " MB to " +
                                      std::to_string(resident) + " MB (bound " + std::to_string(m_memoryMb) +
                                      " MB)",
                                  last);
            }
        }
    }
}

} // namespace explore
