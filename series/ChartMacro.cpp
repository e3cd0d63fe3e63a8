/*
 * Keeps a macro's arrays and views per time frame, moves them to and from a binary stream, and
 * answers lookups on them. Loading reads the file into memory, lets Serialize decode it into a
 * temporary macro, and takes the content over once the reader has stayed good to the end. Saving
 * checks the counts, builds the whole stream with Write and only then touches the file. Write and
 * the reading Serialize mirror each other field by field, so a layout change needs both and a new
 * version number. The lookups rest on the two count methods for their range checks.
 */
#include "series/ChartMacro.h"

#include "platform/base/Archive.h"
#include "platform/base/FileIO.h"
#include "platform/base/FileNames.h"
#include "platform/base/Prompt.h"

#include <algorithm>

CChartMacro g_chartMacro;

namespace {

// Smallest file sizes of the records a count stands for: an old array record
// (empty name, kind, two periods, three inputs, value) and an old view record
// (empty name, type, pane count, five colour words).
constexpr std::size_t kArrayMinFileSize = 1 + 2 + 4 + 6 + 4;
constexpr std::size_t kViewMinFileSize = 1 + 2 + 2 + 20;

// Macro files are small; anything larger is not one.
constexpr std::size_t kMaxMacroFileSize = 16u << 20;

// Replaces `out` with the counted records that follow in the stream. The count must come back
// non-negative, since resize would turn a negative int into a huge size.
template <class T>
bool ReadRecords(pv::ArchiveReader& ar, std::vector<T>& out, std::size_t minSize) {
    const int n = ReadMacroRecordCount(ar, minSize);
    out.clear();
    out.resize(n);
    for (T& rec : out) {
        rec.Serialize(ar);
        if (ar.Failed())
            return false;
    }
    // With a count of zero the loop does not run, so this check is what reports a count that could
    // not be read.
    return ar.Ok();
}

// Write narrows counts to 16 bits without checking, so SaveFile asks here first: 32767 passes,
// while 32768 would be stored as -32768. The items and marks inside each pane are held to the same
// limit.
bool CountsFit(const CChartMacro& m) {
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        if (m.m_arrays[tf].size() > kMacroMaxCount || m.m_views[tf].size() > kMacroMaxCount)
            return false;
        for (const CMacroSpec& v : m.m_views[tf]) {
            if (v.m_panes.size() > kMacroMaxCount)
                return false;
            for (const CPlotSpec& p : v.m_panes)
                if (p.m_items.size() > kMacroMaxCount || p.m_marks.size() > kMacroMaxCount)
                    return false;
        }
    }
    return true;
}

} // namespace

CChartMacro::CChartMacro() {
    BuildDefault();
    m_path.clear();
    m_title = kDefaultTitle;
}

void CChartMacro::FreeContent() {
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        m_arrays[tf].clear();
        m_views[tf].clear();
    }
}

void CChartMacro::ResetContents() {
    // BuildDefault appends its views, so without this step a reset would turn the eight daily
    // views into sixteen.
    FreeContent();
    BuildDefault();
    m_path.clear();
    m_title = kDefaultTitle;
    m_modified = false;
    m_serverFlag = 1;
    m_attachmentId = 0;
    m_attachmentName.clear();
    m_serverFileName.clear();
    m_sharingRights = 0;
    // A newly constructed macro has owner flag 1 from its initialiser, so a reset macro differs
    // from a new one in this field.
    m_ownerFlag = 0;
    std::fill(std::begin(m_reservedWords), std::end(m_reservedWords), 0);
    m_applyColorsToAll = 0;
    std::fill(std::begin(m_reservedValues), std::end(m_reservedValues), 0);
}

// The arrays of all frames come first, then the views of all frames; the reader depends on that
// order. Counts are cast as they are, so the caller must have kept them in range.
void CChartMacro::Write(pv::ArchiveWriter& ar) const {
    ar.WriteU16(kFileVersion);
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        ar.WriteI16(static_cast<int16_t>(m_arrays[tf].size()));
        for (const CArraySpec& a : m_arrays[tf])
            a.Serialize(ar);
    }
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        ar.WriteI16(static_cast<int16_t>(m_views[tf].size()));
        for (const CMacroSpec& v : m_views[tf])
            v.Serialize(ar);
    }
    // The tail has a fixed size: eight words, the flag and seven values, 16 + 4 + 28 = 48 bytes.
    for (int16_t w : m_reservedWords)
        ar.WriteI16(w);
    ar.WriteI32(m_applyColorsToAll);
    for (int32_t v : m_reservedValues)
        ar.WriteI32(v);
}

void CChartMacro::Serialize(pv::ArchiveWriter& ar) { Write(ar); }

void CChartMacro::Serialize(pv::ArchiveReader& ar) {
    // Read into a macro of its own; this one changes only when the whole
    // stream was sound.
    CChartMacro in;
    // The constructor has filled `in` with the default macro. Frames that an older layout lacks
    // must start empty, or default arrays and views would mix with the file's.
    in.FreeContent();
    // Older layouts store fewer of these values, and the ones not read keep what this macro holds
    // now: all seven for version 1000, the last one for 1001.
    std::copy(std::begin(m_reservedValues), std::end(m_reservedValues), in.m_reservedValues);

    const uint16_t v = ar.U16();
    if (ar.Failed())
        return;
    // Unlike the other layouts, this one also resets path, title and server fields. The reader has
    // not failed, so LoadFile counts it as a success and sets the path afterwards.
    if (v < 1000) {
        // Before versioned macros: the built-in default.
        ResetContents();
        return;
    }
    if (v == 1000) {
        for (int tf = 0; tf < 3; ++tf)
            if (!ReadRecords(ar, in.m_arrays[tf], kArrayMinFileSize))
                return;
        // Version 1000 has one view list for all frames, and each view names its own. Views marked
        // 0, 2, 0 give two daily and one monthly view in file order; a frame outside 0 to 2 drops
        // the view.
        std::vector<CMacroSpec> views;
        if (!ReadRecords(ar, views, kViewMinFileSize))
            return;
        for (CMacroSpec& view : views)
            if (view.m_legacyTimeFrame >= 0 && view.m_legacyTimeFrame <= 2)
                in.m_views[view.m_legacyTimeFrame].push_back(std::move(view));
    } else {
        // Version 1001 has no frame 6. Every later version, even one above kFileVersion, is read
        // with seven frames.
        const int frames = v == 1001 ? 6 : 7;
        for (int tf = 0; tf < frames; ++tf)
            if (!ReadRecords(ar, in.m_arrays[tf], kArrayMinFileSize))
                return;
        for (int tf = 0; tf < frames; ++tf)
            if (!ReadRecords(ar, in.m_views[tf], kViewMinFileSize))
                return;
    }
    for (int16_t& w : in.m_reservedWords)
        w = ar.I16();
    // The flag takes up four bytes in every layout, so it is read even where its value is then
    // discarded; skipping the read would shift the values that follow.
    in.m_applyColorsToAll = ar.I32();
    if (v < 1003)
        in.m_applyColorsToAll = 0;
    const int values = v == 1000 ? 0 : v == 1001 ? 6 : 7;
    for (int tf = 0; tf < values; ++tf)
        in.m_reservedValues[tf] = ar.I32();
    // One check covers all the fixed-size reads above, which relies on the reader staying failed
    // after its first bad read.
    if (ar.Failed())
        return;
    // Starts at 1, so a daily frame without views stays empty and GetView(0, 0) can return null
    // after a load.
    for (int tf = 1; tf < kMacroTimeFrames; ++tf)
        if (in.m_views[tf].empty())
            in.m_views[tf].push_back(MakeFallbackView());

    // Nothing from here on can reject the stream. Members are taken one by one because assigning
    // `in` as a whole would also overwrite the path, title and server fields.
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        m_arrays[tf] = std::move(in.m_arrays[tf]);
        m_views[tf] = std::move(in.m_views[tf]);
    }
    std::copy(std::begin(in.m_reservedWords), std::end(in.m_reservedWords), m_reservedWords);
    m_applyColorsToAll = in.m_applyColorsToAll;
    std::copy(std::begin(in.m_reservedValues), std::end(in.m_reservedValues), m_reservedValues);
}

bool CChartMacro::LoadFile(const std::string& asked) {
    const std::string path = pv::FindFileAnyCase(asked);
    std::string data;
    std::string error;
    if (!pv::ReadFileBounded(path, data, kMaxMacroFileSize, &error)) {
        m_lastError = error.empty() ? "The macro file cannot be read" : error;
        return false;
    }
    pv::ArchiveReader ar(data);
    Serialize(ar);
    // Serialize returns nothing, so the reader's state is the only sign of a damaged stream.
    if (ar.Failed()) {
        m_lastError = "The macro file is damaged: " + path;
        return false;
    }
    m_lastError.clear();
    // Must follow Serialize, which clears the path when it falls back to the default. The name
    // found on disk is kept, not the one asked for.
    m_path = path;
    m_modified = false;
    return true;
}

bool CChartMacro::SaveFile(const std::string& path) {
    // A count over the limit ends in the same message box as a failed write, and the file is not
    // touched.
    bool ok = CountsFit(*this);
    if (ok) {
        pv::ArchiveWriter ar;
        Write(ar);
        ok = pv::SaveFileAtomic(path, ar.Data());
    }
    if (!ok) {
        pv::MessageBox("Unable to create the macro file", pv::MB_OK | pv::MB_ICONERROR);
        return false;
    }
    m_path = path;
    m_modified = false;
    return true;
}

void CChartMacro::CopyFrom(const CChartMacro& other) {
    if (&other == this)
        return;
    for (int tf = 0; tf < kMacroTimeFrames; ++tf) {
        m_arrays[tf] = other.m_arrays[tf];
        // Views keep their point & figure chart index (never copied).
        m_views[tf].resize(other.m_views[tf].size());
        // The resize kept the views already present, so each CopyFrom can leave alone what belongs
        // to the target view. Assigning the vector would replace that as well.
        for (std::size_t i = 0; i < m_views[tf].size(); ++i)
            m_views[tf][i].CopyFrom(other.m_views[tf][i]);
    }
    std::copy(std::begin(other.m_reservedWords), std::end(other.m_reservedWords), m_reservedWords);
    m_applyColorsToAll = other.m_applyColorsToAll;
    std::copy(std::begin(other.m_reservedValues), std::end(other.m_reservedValues),
              m_reservedValues);
}

// Compares element by element, so the same arrays or views in a different order count as different
// content.
bool CChartMacro::SameContent(const CChartMacro& o) const {
    for (int tf = 0; tf < kMacroTimeFrames; ++tf)
        if (m_arrays[tf] != o.m_arrays[tf] || m_views[tf] != o.m_views[tf])
            return false;
    return std::equal(std::begin(m_reservedWords), std::end(m_reservedWords),
                      std::begin(o.m_reservedWords)) &&
           m_applyColorsToAll == o.m_applyColorsToAll &&
           std::equal(std::begin(m_reservedValues), std::end(m_reservedValues),
                      std::begin(o.m_reservedValues));
}

// Returning 0 for a bad frame is what protects GetArray and GetView: no index is below 0, so they
// return null before touching the vectors.
int CChartMacro::GetArrayCount(int tf) const {
    return tf >= 0 && tf < kMacroTimeFrames ? static_cast<int>(m_arrays[tf].size()) : 0;
}

int CChartMacro::GetViewCount(int tf) const {
    return tf >= 0 && tf < kMacroTimeFrames ? static_cast<int>(m_views[tf].size()) : 0;
}

// The pointer goes into the vector, so adding or removing arrays, loading or CopyFrom can leave it
// dangling.
CArraySpec* CChartMacro::GetArray(int tf, int j) {
    return j >= 0 && j < GetArrayCount(tf) ? &m_arrays[tf][j] : nullptr;
}

const CArraySpec* CChartMacro::GetArray(int tf, int j) const {
    return j >= 0 && j < GetArrayCount(tf) ? &m_arrays[tf][j] : nullptr;
}

CMacroSpec* CChartMacro::GetView(int tf, int i) {
    return i >= 0 && i < GetViewCount(tf) ? &m_views[tf][i] : nullptr;
}

const CMacroSpec* CChartMacro::GetView(int tf, int i) const {
    return i >= 0 && i < GetViewCount(tf) ? &m_views[tf][i] : nullptr;
}

void CChartMacro::GetViewName(int tf, int i, std::string& out) const {
    if (const CMacroSpec* view = GetView(tf, i))
        out = view->m_name;
}

bool CChartMacro::GetSourceColor(int tf, int i, int key, uint32_t& color) const {
    const CMacroSpec* view = GetView(tf, i);
    if (!view)
        return false;
    bool found = false;
    for (const CPlotSpec& pane : view->m_panes) {
        for (const PLOT_ITEM& item : pane.m_items) {
            if (item.source1 == key) {
                color = item.color;
                found = true;
                // Leaves only this pane; a match in a later pane still overwrites the colour.
                break;
            }
        }
    }
    return found;
}

// Searches level by level from the view's items through array inputs. In the default daily view 0,
// key 505 is no item's source, but item 506 leads to array 6, whose first input is 505, so the
// answer is true.
bool CChartMacro::ViewDependsOn(int tf, int i, int key) const {
    const CMacroSpec* view = GetView(tf, i);
    if (!view)
        return false;
    const std::vector<CArraySpec>& arrays = m_arrays[tf];
    const int count = static_cast<int>(arrays.size());
    // Marks arrays already expanded, so arrays that feed each other in a circle are not followed
    // again.
    std::vector<char> visited(count, 0);
    std::vector<int> pending;
    for (const CPlotSpec& pane : view->m_panes) {
        for (const PLOT_ITEM& item : pane.m_items) {
            const int sources[3] = {item.source1, item.source2, item.source3};
            for (int s : sources)
                if (s == key)
                    return true;
            for (int s : sources)
                if (s >= kArrayKeyBase)
                    pending.push_back(s - kArrayKeyBase);
        }
    }
    // Each pass goes one input level deeper; arrays beyond 100 levels are not examined.
    for (int pass = 0; pass < 100 && !pending.empty(); ++pass) {
        std::vector<int> next;
        for (int j : pending) {
            // `pending` may hold duplicates and keys of arrays that do not exist, as the items'
            // sources were queued unchecked.
            if (j < 0 || j >= count || visited[j])
                continue;
            visited[j] = 1;
            const CArraySpec& a = arrays[j];
            const int inputs[3] = {a.m_input1, a.m_input2, a.m_input3};
            for (int s : inputs)
                if (s == key)
                    return true;
            for (int s : inputs) {
                const int k = s - kArrayKeyBase;
                if (s >= kArrayKeyBase && k < count && !visited[k])
                    next.push_back(k);
            }
        }
        pending.swap(next);
    }
    return false;
}
