// The process's heap (see process_heap.h).
#include "platform/process_heap.h"

#if KV_MIMALLOC
#include <mimalloc.h>
#endif

void block_heap_setup() {
#if KV_MIMALLOC
    mi_option_enable(mi_option_large_os_pages);
#endif
}
