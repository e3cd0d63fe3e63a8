#pragma once
// Annotations, trendlines, stop-loss lines and commentaries kept on the
// server: saving, deleting and loading them through the server session.
#include "store/Annotation.h"
#include "store/Trendline.h"

#include <map>
#include <string>

class CKestroServer;

// Longest text the server keeps; a longer text is cut to 254 characters.
constexpr std::size_t kAnnotationTextMax = 254;

// Saves an annotation (and a floating copy on each linked symbol) through the
// update form. Returns 0 when the server took it (the new id is stored in
// m_serverId and the owner becomes the session's user), -1 when the session
// is not logged on, or the server's negative answer when it refused.
int SaveAnnotation(CKestroServer& server, CAnnotation* annotation);
bool DeleteAnnotation(CKestroServer& server, long serverId);
bool CanEditAnnotation(const CKestroServer& server, const CAnnotation* annotation);

// Saves a trendline or stop-loss line: 0 on success (a positive answer
// becomes m_serverId). A refusal holding "Duplicate entry" is returned at
// once; any other failure is sent once more after 2 ms.
int SaveTrendline(CKestroServer& server, CTrendline* line, bool stopLoss);
// Saves a commentary (markup): 0 on success, the negative answer otherwise.
int SaveCommentary(CKestroServer& server, CTrendline* commentary);
bool DeleteTrendline(CKestroServer& server, const CTrendline* line);

// Appends the symbol's trendlines (or commentaries) to `lines`. Returns -1.
int LoadTrendlines(CKestroServer& server, const std::string& symbol, CTrendlineList* lines, int securityId,
                   bool commentaries);
// The texts of the attachments one load has fetched, by attachment id.
using AttachmentTexts = std::map<int, std::string>;
// Loads every drawing of the symbol, each kind into its list (null lists are
// skipped). With serverKind 21 the filings server is asked by CIK and only
// annotations are taken, without duplicates. An annotation kept as an
// attachment takes the text from `fetched` when it holds that attachment
// (the loads of one chart share it: both servers list the same note), else
// fetches it and adds it there. Returns -1.
int LoadAnnotations(CKestroServer& server, const std::string& symbol, const std::string& cik,
                    CAnnotationList* annotations, CTrendlineList* trendlines, CTrendlineList* commentaries,
                    CTrendlineList* stopLosses, int serverKind, int securityId,
                    AttachmentTexts* fetched = nullptr);

// The interval mask sent for a drawing's interval kind and time frame.
int IntervalMask(int intervalKind, int timeFrame);
// Reads a "chart_interval" text into the interval kind and time frame.
void ReadChartInterval(const std::string& text, int16_t* intervalKind, int* timeFrame);
