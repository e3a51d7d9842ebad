// Collation keys of item texts with case ignored, as the project tree sorts
// them: the key QCollator gives the case-folded text (the collator alone,
// case ignored, still orders "a" before "A"). Made for a whole
// level of items at once and compared by number.
#pragma once

#include <QCollator>
#include <QCollatorSortKey>
#include <QString>

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// The text case-folded, as QString::toCaseFolded gives it.
QString text_case_folded(const QString& text);

class TextSortKeys {
public:
    // The collator must outlive the keys.
    explicit TextSortKeys(const QCollator& collator);
    void reserve(std::size_t count);
    // Adds the key of a text; keys are numbered from 0 in the order added.
    void add(const QString& text);
    // Adds the key of the text these UTF-8 bytes make (as QString::fromUtf8
    // reads them); plain ASCII is keyed without making the string.
    void add_utf8(std::string_view text);
    std::size_t size() const { return bytewise_ ? ends_.size() : keys_.size(); }
    // Below, equal to or above 0 as key a orders before, with or after key b.
    int compare(std::size_t a, std::size_t b) const;

private:
    std::string_view bytes(std::size_t k) const;
    void add_head();

    const QCollator* collator_;
    // The C locale's collator orders by the UTF-8 bytes of the texts: those
    // keys are made here, packed into one pool, without two blocks each.
    bool bytewise_;
    std::string pool_;
    std::vector<std::size_t> ends_;
    // Each key's first 16 bytes as two big-endian words, zero-padded: most
    // pairs differ there and compare without reading the pool.
    std::vector<std::array<std::uint64_t, 2>> heads_;
    std::vector<QCollatorSortKey> keys_;
};
