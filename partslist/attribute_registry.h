// The part attribute registry: part attributes reachable by their
// parts-list data code. An accessor reads the attribute of part n of the
// open Document (theDocument) as text and writes it back from text; the
// registry maps each data code to an attribute record holding the
// attribute's type, caption and accessor. Start-up registers fourteen
// accessors. Misuse of the registry throws; exceptions never leave the
// parts lists (the start-up registration answers 0 instead). Prefix pl_.
#pragma once

#include <memory>
#include <string>

namespace PartAttributes {

class Attribute;

// Reports misuse of the registry.
class Exception {
public:
    virtual ~Exception() = default;
};
// An empty data code, or one that is already registered.
class InvalidCodeException : public Exception {};

// The base of every accessor. A constructed accessor is live until it is
// destroyed; only live accessors can be registered.
class DataAccessor {
public:
    DataAccessor();
    virtual ~DataAccessor();
    DataAccessor(const DataAccessor&) = delete;
    DataAccessor& operator=(const DataAccessor&) = delete;

    // The attribute of part n as text.
    virtual std::string get_text(int part) const = 0;
    // Stores the text as part n's attribute; false when it cannot.
    virtual bool set_from_text(int part, const char* text) = 0;
    // Whether the text is a valid value; when not, *message says why.
    virtual bool validate(const char* text, std::string* message) const = 0;

    // The attribute that holds the accessor (null until registered) and the
    // number of attributes holding it.
    Attribute* attribute() const { return attribute_; }
    int use_count() const { return use_count_; }

private:
    friend class Attribute;
    Attribute* attribute_ = nullptr;
    int use_count_ = 0;
};

// Attribute types.
inline constexpr int kAttributeText = 1;
inline constexpr int kAttributeNumber = 2;

// A registered attribute. Destroying it deletes its accessor when it was
// the last attribute holding it.
class Attribute {
public:
    Attribute(int type, int id, std::shared_ptr<const std::string> caption, DataAccessor* accessor);
    virtual ~Attribute();
    Attribute(const Attribute&) = delete;
    Attribute& operator=(const Attribute&) = delete;

    int type() const { return type_; }
    int id() const { return id_; }
    const std::string& caption() const { return *caption_; }
    DataAccessor* accessor() const { return accessor_; }

private:
    int type_;
    int id_;
    std::shared_ptr<const std::string> caption_;
    DataAccessor* accessor_;
};

}  // namespace PartAttributes

namespace DataAccessors {

// Validation shared by all accessors: text attributes take any text, number
// attributes a text that parses whole as a number.
class General : public PartAttributes::DataAccessor {
public:
    bool validate(const char* text, std::string* message) const override;
};

// Text attributes: set_from_text passes the text through a buffer of the
// column's width, cut at a whole character (cAtrNr passes it as it is).
#define KV_TEXT_ACCESSOR(name)                                   \
    class name : public General {                                \
    public:                                                      \
        std::string get_text(int part) const override;           \
        bool set_from_text(int part, const char* text) override; \
    };
KV_TEXT_ACCESSOR(cAtrNr)
KV_TEXT_ACCESSOR(cSinglePrice)
KV_TEXT_ACCESSOR(cBezeichnung)
KV_TEXT_ACCESSOR(cKonstruktionstyp)
KV_TEXT_ACCESSOR(cPositionsnummer)
KV_TEXT_ACCESSOR(cAbmessung)
KV_TEXT_ACCESSOR(cBauteil_eigen1)
KV_TEXT_ACCESSOR(cBauteil_eigen2)
KV_TEXT_ACCESSOR(cBauteil_eigen3)
KV_TEXT_ACCESSOR(cBauteil_eigen4)
KV_TEXT_ACCESSOR(cBauteil_eigen5)
KV_TEXT_ACCESSOR(cBauteil_eigen6)
// Number attributes: get_text formats "%1.2f"; set_from_text refuses a
// text that does not parse whole as a number.
KV_TEXT_ACCESSOR(cglaettungs_grenzwinkel)
KV_TEXT_ACCESSOR(cGewicht_numerisch)
#undef KV_TEXT_ACCESSOR

}  // namespace DataAccessors

// Registers an attribute under a data code with the next id (0, 1, ...);
// the accessor is held by the new attribute. Throws
// PartAttributes::InvalidCodeException for an empty or registered code,
// PartAttributes::Exception when the id is taken or the accessor is not
// live. Only the start-up registration and tests call it.
PartAttributes::Attribute* pl_register_attribute(const char* code, int type, const char* caption,
                                                 PartAttributes::DataAccessor* accessor);
// Fills the data-code caption buffers in the UI language, then registers
// the fourteen accessors with their codes, types and captions: 1, or 0 when
// the registry refused one (those registered before stay). Called once at
// start-up.
int pl_register_attribute_accessors();
// The id of a registered data code; -1 when none.
int pl_find_attribute_code(const char* code);
// The attribute registered under a data code; null when none.
PartAttributes::Attribute* pl_find_attribute(const char* code);
// The attribute's type (its record's second field).
int pl_record_second_field(const PartAttributes::Attribute* record);
// Frees the registry with its attributes and their accessors. The module
// clean-up calls it at exit.
void pl_attribute_registry_free();
