#pragma once
// The process keeps freed blocks of up to a few tens of megabytes for reuse
// (KeepReplyMemory, server/ResultSet.h), so a server reply costs no fresh
// page faults. Memory freed in the middle of the heap then stays resident:
// a closed chart window's buffers and series would be held for the
// program's life. This hands every wholly free page back to the system.
namespace pv {

// Gives the free pages of the heap back (the blocks stay free for reuse;
// their next use faults fresh pages in). Cheap enough for each closed
// window, not for each reply.
void ReturnFreedMemory();

} // namespace pv
