// The part attribute registry. See attribute_registry.h.
#include "partslist/attribute_registry.h"

#include <algorithm>
#include <cstdio>
#include <map>
#include <vector>

#include "foundation/number_text.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "model/attribute_columns.h"
#include "model/document.h"
#include "model/part_info_columns.h"
#include "partslist/column_types.h"

namespace {

// Every accessor from its construction to its destruction.
std::vector<PartAttributes::DataAccessor*>& live_accessors() {
    // The vector is built on first use by either the constructor or is_live.
    static std::vector<PartAttributes::DataAccessor*> live;
    return live;
}

// This is a linear search over every live accessor.
bool is_live(const PartAttributes::DataAccessor* accessor) {
    const auto& live = live_accessors();
    return std::find(live.begin(), live.end(), accessor) != live.end();
}

// The registry: codes and attributes by id, made on first use.
struct Registry {
    // Codes keyed by id; pl_find_attribute_code looks up a code by scanning these in id order.
    std::map<int, std::string> codes;
    // The registry owns the attributes, and destroying one may delete its accessor.
    std::map<int, std::unique_ptr<PartAttributes::Attribute>> attributes;
    // Ids are never reused while the registry lives.
    int next_id = 0;
};

// Null until the first registration, and null again after pl_attribute_registry_free.
std::unique_ptr<Registry>& registry() {
    static std::unique_ptr<Registry> r;
    return r;
}

// "%s" of string 89 replaced by the text.
std::string invalid_number_message(const char* text) {
    // Only the first "%s" is replaced; a null text is inserted as empty.
    std::string message = string_load_resource(89, nullptr, 0);
    const std::size_t at = message.find("%s");
    if (at != std::string::npos) message.replace(at, 2, text ? text : "");
    return message;
}

bool parses_as_number(const char* text, double* value) {
    // 0.0 is passed as the default value.
    return parse_double_or_default(text, value, 0.0);
}

std::string format_number(double value) {
    char buffer[64];
    // Two decimals, so 12.5 gives "12.50".
    std::snprintf(buffer, sizeof buffer, "%1.2f", value);
    return buffer;
}

// Sets a text attribute through a buffer of the column's width.
template <int Width>
bool set_bounded(int (*setter)(Document*, int, const char*), int part, const char* text) {
    char buffer[Width];
    // Ensures the buffer holds an empty string even if the copy writes nothing.
    buffer[0] = '\0';
    string_copy_bounded(buffer, text ? text : "", Width);
    // The setter's result is ignored, so this always reports success.
    setter(&theDocument, part, buffer);
    return true;
}

}  // namespace

// =============================================================================
// Accessors and attributes
// =============================================================================

namespace PartAttributes {

DataAccessor::DataAccessor() {
    // Adds the accessor only once, even though each constructor passes through here.
    if (!is_live(this)) live_accessors().push_back(this);
}

DataAccessor::~DataAccessor() {
    auto& live = live_accessors();
    // Removes every occurrence, so a destroyed accessor can no longer pass is_live and be
    // registered.
    live.erase(std::remove(live.begin(), live.end(), this), live.end());
}

Attribute::Attribute(int type, int id, std::shared_ptr<const std::string> caption,
                     DataAccessor* accessor)
    : type_(type), id_(id), caption_(std::move(caption)), accessor_(accessor) {
    // A null accessor is accepted here. attribute_ points at the latest attribute to take the
    // accessor, and use_count_ counts all of them.
    if (accessor_) {
        accessor_->attribute_ = this;
        ++accessor_->use_count_;
    }
}

Attribute::~Attribute() {
    if (accessor_) {
        // The back-pointer is cleared only if it still names this attribute, since a later
        // attribute may have taken it over.
        if (accessor_->attribute_ == this) accessor_->attribute_ = nullptr;
        // Post-decrement compares the old count: with 1 this was the last holder and deletes it;
        // with 2 the count drops to 1 and the accessor stays.
        if (accessor_->use_count_-- == 1) delete accessor_;
    }
}

}  // namespace PartAttributes

namespace DataAccessors {

bool General::validate(const char* text, std::string* message) const {
    const PartAttributes::Attribute* a = attribute();
    // An accessor not yet registered has no attribute, so nothing validates.
    if (!a) return false;
    if (a->type() == PartAttributes::kAttributeText) return true;
    // Types other than text and number never validate.
    if (a->type() != PartAttributes::kAttributeNumber) return false;
    double value = 0.0;
    if (parses_as_number(text, &value)) return true;
    // message is written only on failure, and only when one was asked for.
    if (message) *message = invalid_number_message(text);
    return false;
}

// Width is the byte size of the buffer handed to the setter; get_text returns the document's text
// as is.
#define KV_TEXT_ACCESSOR_BODY(name, field, width)                    \
    std::string name::get_text(int part) const {                     \
        return doc_part_##field(theDocument, part);                  \
    }                                                                \
    bool name::set_from_text(int part, const char* text) {           \
        return set_bounded<width>(doc_part_set_##field, part, text); \
    }

// For example, cBezeichnung goes through a 100-byte buffer and cSinglePrice through a 40-byte one.
KV_TEXT_ACCESSOR_BODY(cSinglePrice, price_text, 40)
KV_TEXT_ACCESSOR_BODY(cBezeichnung, designation, 100)
KV_TEXT_ACCESSOR_BODY(cKonstruktionstyp, construction_type, 100)
KV_TEXT_ACCESSOR_BODY(cPositionsnummer, position_number, 100)
KV_TEXT_ACCESSOR_BODY(cAbmessung, dimension_text, 60)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen1, custom_text1, 40)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen2, custom_text2, 64)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen3, custom_text3, 64)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen4, custom_text4, 64)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen5, custom_text5, 64)
KV_TEXT_ACCESSOR_BODY(cBauteil_eigen6, custom_text6, 64)
#undef KV_TEXT_ACCESSOR_BODY

std::string cAtrNr::get_text(int part) const {
    return doc_part_article_number(theDocument, part);
}

bool cAtrNr::set_from_text(int part, const char* text) {
    // No bounding buffer here; a null text is stored as "".
    doc_part_set_article_number(&theDocument, part, text ? text : "");
    return true;
}

std::string cglaettungs_grenzwinkel::get_text(int part) const {
    return format_number(doc_part_smoothing_angle(theDocument, part));
}

bool cglaettungs_grenzwinkel::set_from_text(int part, const char* text) {
    double value = 0.0;
    // Unparsable text leaves the stored angle unchanged.
    if (!parses_as_number(text, &value)) return false;
    doc_part_set_smoothing_angle(&theDocument, part, value);
    return true;
}

std::string cGewicht_numerisch::get_text(int part) const {
    return format_number(doc_part_weight(theDocument, part));
}

bool cGewicht_numerisch::set_from_text(int part, const char* text) {
    double value = 0.0;
    // Unparsable text leaves the weight unchanged.
    if (!parses_as_number(text, &value)) return false;
    doc_part_set_weight(&theDocument, part, value);
    return true;
}

}  // namespace DataAccessors

// =============================================================================
// The registry
// =============================================================================

int pl_find_attribute_code(const char* code) {
    const auto& r = registry();
    // Before any registration or after the free, every lookup answers -1.
    if (!r || !code) return -1;
    for (const auto& [id, registered] : r->codes) {
        // Ids are scanned in ascending order, so the lowest id with this code wins.
        if (registered == code) return id;
    }
    return -1;
}

PartAttributes::Attribute* pl_register_attribute(const char* code, int type, const char* caption,
                                                 PartAttributes::DataAccessor* accessor) {
    auto& r = registry();
    // Created lazily, so registering after a free starts again at id 0.
    if (!r) r = std::make_unique<Registry>();
    if (!code || !*code || pl_find_attribute_code(code) >= 0) {
        // InvalidCodeException derives from Exception, so a caller catching Exception handles
        // both.
        throw PartAttributes::InvalidCodeException();
    }
    const int id = r->next_id++;
    r->codes[id] = code;
    // A null accessor is never in the live list, so it throws here as well.
    if (r->attributes.count(id) != 0 || !is_live(accessor)) throw PartAttributes::Exception();
    auto attribute = std::make_unique<PartAttributes::Attribute>(
        type, id, std::make_shared<const std::string>(caption ? caption : ""), accessor);
    // The pointer stays valid until the registry is freed.
    PartAttributes::Attribute* result = attribute.get();
    r->attributes[id] = std::move(attribute);
    return result;
}

int pl_register_attribute_accessors() {
    using namespace DataAccessors;
    using PartAttributes::kAttributeNumber;
    using PartAttributes::kAttributeText;
    struct Entry {
        const char* code;
        int type;
        PartAttributes::DataAccessor* (*make)();
    };
    // On the first call, table order gives the ids: SL002 gets 0 and SL029 gets 13.
    static const Entry kEntries[] = {
        {"SL002", kAttributeText, []() -> PartAttributes::DataAccessor* { return new cAtrNr; }},
        {"SL011", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cSinglePrice; }},
        {"SL004", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBezeichnung; }},
        {"SL045", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cKonstruktionstyp; }},
        {"SL046", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cPositionsnummer; }},
        {"SL005", kAttributeText, []() -> PartAttributes::DataAccessor* { return new cAbmessung; }},
        {"SL013", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen1; }},
        {"SL010", kAttributeNumber,
         []() -> PartAttributes::DataAccessor* { return new cglaettungs_grenzwinkel; }},
        {"SL035", kAttributeNumber,
         []() -> PartAttributes::DataAccessor* { return new cGewicht_numerisch; }},
        {"SL025", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen2; }},
        {"SL026", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen3; }},
        {"SL027", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen4; }},
        {"SL028", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen5; }},
        {"SL029", kAttributeText,
         []() -> PartAttributes::DataAccessor* { return new cBauteil_eigen6; }},
    };
    // Must run before the loop reads pl_data_code_caption_text.
    pl_load_data_code_captions();
    for (const Entry& e : kEntries) {
        // A fresh accessor for each entry; once registered, its attribute owns it.
        PartAttributes::DataAccessor* accessor = e.make();
        try {
            pl_register_attribute(e.code, e.type, pl_data_code_caption_text(e.code), accessor);
        } catch (const PartAttributes::Exception&) {
            // An accessor no attribute took would be lost.
            if (accessor->use_count() == 0) delete accessor;
            // This stops at the first refusal. A second call fails at SL002 because the code is
            // already registered, deletes that entry's accessor and returns 0.
            return 0;
        }
    }
    return 1;
}

PartAttributes::Attribute* pl_find_attribute(const char* code) {
    const int id = pl_find_attribute_code(code);
    if (id < 0) return nullptr;
    // Dereferencing is sound here, since a non-negative id implies the registry exists.
    const auto& attributes = registry()->attributes;
    const auto it = attributes.find(id);
    return it != attributes.end() ? it->second.get() : nullptr;
}

int pl_record_second_field(const PartAttributes::Attribute* record) {
    // A null record gives 0.
    return record ? record->type() : 0;
}

void pl_attribute_registry_free() {
    // Destroying the maps destroys each attribute, which deletes its accessor when it is the last
    // holder.
    registry().reset();
}
