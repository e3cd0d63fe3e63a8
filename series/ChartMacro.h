#pragma once
// The chart macro: per time frame the computed arrays (studies) and the chart
// views, stored in a ".chm" file. `g_chartMacro` is the program's current
// macro; every chart window and the study computation read it.
#include "platform/base/KestroDoc.h"
#include "series/ArraySpec.h"
#include "series/MacroSpec.h"

#include <cstdint>
#include <string>
#include <vector>

// Time frames: 0 Daily, 1 Weekly, 2 Monthly, 3 1 Min, 4 5 Min, 5 15 Min,
// 6 Hourly.
inline constexpr int kMacroTimeFrames = 7;
// Counts and indexes are 16-bit in the model and the file.
inline constexpr int kMacroMaxCount = 32767;

class CChartMacro : public CKestroDoc {
public:
    // Holds the built-in default "Kestro Default".
    CChartMacro();
    // Whole copies (path, title and server fields too); CopyFrom copies the
    // content only.
    CChartMacro(const CChartMacro&) = default;
    CChartMacro& operator=(const CChartMacro&) = default;
    ~CChartMacro() override = default;

    // Reads a ".chm" file. The file is read into a separate macro and taken
    // over only when it was read completely and holds no negative or
    // impossible count; otherwise this macro stays as it was, false is
    // returned and GetLastError() says why. On success the path is set and
    // the modified flag cleared.
    bool LoadFile(const std::string& path) override;
    // Writes the macro (atomically) to `path`; on success the path is set and
    // the modified flag cleared. When the file cannot be written the user is
    // shown "Unable to create the macro file", false is returned and the macro
    // and its path are unchanged.
    bool SaveFile(const std::string& path) override;
    // Back to the built-in default (reserved words and values and the
    // apply-colours flag 0): path empty, title "Kestro Default", not
    // modified, server fields cleared (server flag 1, owner flag 0).
    void ResetContents() override;

    // The ".chm" stream (version 1003).
    void Serialize(pv::ArchiveWriter& ar) override;
    void Write(pv::ArchiveWriter& ar) const;
    // Reads any layout from 1000 on (below 1000: the built-in default). The
    // content is replaced only when the whole stream was read soundly; a
    // damaged stream leaves the macro unchanged and the reader failed.
    void Serialize(pv::ArchiveReader& ar) override;

    // Deep copy of the content (arrays, views, reserved words and values, the
    // apply-colours flag). Path, title, modified flag and server fields stay.
    void CopyFrom(const CChartMacro& other);

    // Fills an empty macro with the built-in default (series/DefaultMacro.cpp).
    void BuildDefault();

    int GetArrayCount(int tf) const;
    int GetViewCount(int tf) const;
    CArraySpec* GetArray(int tf, int j);
    const CArraySpec* GetArray(int tf, int j) const;
    CMacroSpec* GetView(int tf, int i);
    const CMacroSpec* GetView(int tf, int i) const;
    // out = the view's name; out unchanged when the view does not exist.
    void GetViewName(int tf, int i, std::string& out) const;
    // In each pane of view i the first item whose source 1 is `key` sets
    // `color` (the last such pane decides). False (colour unchanged) when no
    // pane had one or the view does not exist.
    bool GetSourceColor(int tf, int i, int key, uint32_t& color) const;
    // True when view i of frame tf uses `key` directly or through the inputs
    // of the arrays it uses.
    bool ViewDependsOn(int tf, int i, int key) const;

    // Equal content (what CopyFrom copies).
    bool SameContent(const CChartMacro& other) const;

    // Why the last LoadFile failed (empty after a success).
    const std::string& GetLastError() const { return m_lastError; }

    // Server document fields (set by the server document loader).
    int32_t m_serverFlag = 1;
    int32_t m_attachmentId = 0;
    std::string m_attachmentName;
    std::string m_serverFileName;
    int32_t m_sharingRights = 0; // 1 shared, 2 read_only, 3 public, 4 shared d&e
    int32_t m_ownerFlag = 1;

    // Content.
    std::vector<CArraySpec> m_arrays[kMacroTimeFrames];
    std::vector<CMacroSpec> m_views[kMacroTimeFrames];
    int16_t m_reservedWords[8] = {};
    int32_t m_applyColorsToAll = 0; // editor: a colour goes into every view
    int32_t m_reservedValues[kMacroTimeFrames] = {};

    static constexpr uint16_t kFileVersion = 1003;
    static constexpr const char* kDefaultTitle = "Kestro Default";

    // The view a frame without views gets when a file is read: "Price &
    // Volume" with a price pane (0-750) and a volume pane (750-1000).
    static CMacroSpec MakeFallbackView();

private:
    void FreeContent();
    std::string m_lastError;
};

// The program's current chart macro.
extern CChartMacro g_chartMacro;
