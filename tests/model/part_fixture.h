// Helpers of the part tests: parts made through the public API, lists read
// back as vectors, an observer that records what it is told, and a guard
// that leaves theDocument and the observer list empty.
#pragma once

#include <cstdint>
#include <vector>

#include "foundation/grow_array.h"
#include "model/change_notify.h"
#include "model/document.h"
#include "model/part_table.h"

namespace kvtest {

// Appends a part with the given type and runs; answers its number.
inline int add_part(Document* doc, int type, int first_point, int last_point, int first_face,
                    int last_face, int first_edge, int last_edge) {
    const int count = doc_add_part_with_entry(doc, 0, type, first_point, last_point, first_face,
                                              last_face, first_edge, last_edge);
    return count;
}

inline std::vector<int> list_values(const IntList& list) {
    if (list.items == nullptr) return {};
    return std::vector<int>(list.items + 1, list.items + 1 + list.count);
}

// An observer callback that records every call.
struct ObserverLog {
    struct Call {
        std::vector<int> elements;
        uint32_t masks[5];
        const IntList* list;
    };
    std::vector<Call> calls;

    static void record(const IntList* elements, uint32_t m1, uint32_t m2, uint32_t m3, uint32_t m4,
                       uint32_t m5, void* user) {
        auto* log = static_cast<ObserverLog*>(user);
        log->calls.push_back(Call{elements ? list_values(*elements) : std::vector<int>{},
                                  {m1, m2, m3, m4, m5},
                                  elements});
    }
};

// theDocument and the observer list are module-wide: start and end empty.
struct TheDocumentGuard {
    TheDocumentGuard() {
        doc_observers_free();
        doc_clear(&theDocument);
    }
    ~TheDocumentGuard() {
        doc_observers_free();
        doc_clear(&theDocument);
    }
    TheDocumentGuard(const TheDocumentGuard&) = delete;
    TheDocumentGuard& operator=(const TheDocumentGuard&) = delete;
};

}  // namespace kvtest
