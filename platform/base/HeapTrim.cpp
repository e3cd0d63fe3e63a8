/*
 * Asks glibc to release free heap pages, with no padding kept.
 */
#include "platform/base/HeapTrim.h"

#include <malloc.h>

namespace pv {

void ReturnFreedMemory() {
    malloc_trim(0);
}

} // namespace pv
