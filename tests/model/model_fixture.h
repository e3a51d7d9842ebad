// Shared fixture of the model tests: a Document owned by the test, freed on
// scope exit, and module statics reset before each test.
#pragma once

#include <gtest/gtest.h>

#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/services_used.h"
#include "platform/message_box.h"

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

class ModelTest : public ::testing::Test {
protected:
    void SetUp() override {
        doc_geometry_cleanup();
        doc_document_cleanup();
        section_generation_mark(0);
        projfile_fresh_document_flag(0);
        platform_message_box_set_scripted(true);
    }
    OwnedDocument d;
};
