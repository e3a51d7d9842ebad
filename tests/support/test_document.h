// Documents owned by a test: on the heap (the record is large), cleared and
// freed when the test's scope ends.
#pragma once

#include "app/app_settings.h"
#include "model/document.h"

namespace kvtest {

struct TestDocument {
    Document* d = new Document{};
    TestDocument() = default;
    ~TestDocument() {
        doc_clear(d);
        delete d;
    }
    TestDocument(const TestDocument&) = delete;
    TestDocument& operator=(const TestDocument&) = delete;
    Document* operator->() { return d; }
    Document& operator*() { return *d; }
};

// A Document as a started program holds it: defaults, settings read, reset.
struct StartedDocument : TestDocument {
    StartedDocument() {
        doc_set_defaults(d);
        ui2_read_settings(nullptr, d);
        doc_reset(d);
    }
};

}  // namespace kvtest
