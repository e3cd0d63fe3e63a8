#pragma once
// The numbers of the session's work-list instances. Every handle in the
// process (the lists, the quote hub's server quote list, reports...) takes its
// number here, so that no two handles ever share an instance.
class CResultSet;

namespace worklist {

// The lowest number the next allocation may return (2 at start).
extern int g_nextInstanceId;

// Picks the next free number from the session's instance table (the reply of
// "work_list_clear(0)", rows by ascending number; null when the call failed):
// the counter, raised past every number the table lists from there on. The
// counter then moves past the number returned.
int AllocateInstanceId(const CResultSet* instanceTable);

}  // namespace worklist
