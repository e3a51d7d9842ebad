// Shared fixture of the model tests: a Document owned by the test, freed on
// scope exit, and module statics reset before each test.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "platform/message_box.h"

namespace kvtest {

// A heap Document (the record is large), cleared on destruction.
struct OwnedDocument {
    Document* doc = new Document{};
    OwnedDocument() = default;
    ~OwnedDocument() {
        doc_clear(doc);
        delete doc;
    }
    OwnedDocument(const OwnedDocument&) = delete;
    OwnedDocument& operator=(const OwnedDocument&) = delete;
    Document& operator*() { return *doc; }
    Document* operator->() { return doc; }
};

// A user coordinate system turned 90 degrees about z and moved to (10, 20, 30).
inline void set_ucs_quarter_turn(Document* doc) {
    doc->ucs.origin[0] = 10;
    doc->ucs.origin[1] = 20;
    doc->ucs.origin[2] = 30;
    const double rot[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};  // user to world
    const double inv[9] = {0, 1, 0, -1, 0, 0, 0, 0, 1};  // world to user
    std::memcpy(doc->ucs.rotation, rot, sizeof rot);
    std::memcpy(doc->ucs.inverse, inv, sizeof inv);
    input_ucs_enabled(doc, 1);
}

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        section_model_changed(0);
        projfile_fresh_document_flag(0);
        platform_message_box_set_scripted(true);
    }
    OwnedDocument d;
};

}  // namespace kvtest
