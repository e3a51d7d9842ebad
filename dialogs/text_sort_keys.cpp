// Collation keys of item texts (see text_sort_keys.h).
#include "dialogs/text_sort_keys.h"

#include <QByteArray>
#include <QLocale>

#include <algorithm>
#include <cstring>

namespace {

bool is_ascii(const QString& text) {
    for (const QChar c : text)
        if (c.unicode() >= 0x80) return false;
    return true;
}

char16_t ascii_folded(char16_t u) {
    return u >= u'A' && u <= u'Z' ? static_cast<char16_t>(u - u'A' + u'a') : u;
}

}  // namespace

QString text_case_folded(const QString& text) {
    // Plain ASCII folds here: the general folding looks every character up
    // in Unicode's tables, and in ASCII folding only lowers A to Z.
    if (!is_ascii(text)) return text.toCaseFolded();
    qsizetype first = 0;
    while (first < text.size() && ascii_folded(text[first].unicode()) == text[first].unicode())
        ++first;
    if (first == text.size()) return text;
    QString out = text;
    QChar* p = out.data();
    for (qsizetype k = first; k < out.size(); ++k) p[k] = QChar(ascii_folded(p[k].unicode()));
    return out;
}

TextSortKeys::TextSortKeys(const QCollator& collator)
    : collator_(&collator), bytewise_(collator.locale().language() == QLocale::C) {}

void TextSortKeys::reserve(std::size_t count) {
    if (bytewise_) {
        ends_.reserve(count);
        heads_.reserve(count);
        pool_.reserve(count * 16);
    } else {
        keys_.reserve(count);
    }
}

void TextSortKeys::add(const QString& text) {
    if (!bytewise_) {
        keys_.push_back(collator_->sortKey(text_case_folded(text)));
        return;
    }
    // Such keys compare as C strings: a key ends at its first zero byte.
    if (is_ascii(text)) {
        for (const QChar c : text) {
            if (c.unicode() == 0) break;
            pool_.push_back(static_cast<char>(ascii_folded(c.unicode())));
        }
    } else {
        const QByteArray utf8 = text.toCaseFolded().toUtf8();
        pool_.append(utf8.constData(), std::strlen(utf8.constData()));
    }
    add_head();
}

void TextSortKeys::add_head() {
    const std::size_t begin = ends_.empty() ? 0 : ends_.back();
    ends_.push_back(pool_.size());
    // A key holds no zero byte, so the zero padding orders a shorter key
    // first, as comparing the bytes does.
    std::array<std::uint64_t, 2> head{};
    const std::size_t length = std::min<std::size_t>(pool_.size() - begin, 16);
    for (std::size_t k = 0; k < length; ++k)
        head[k / 8] |= std::uint64_t{static_cast<unsigned char>(pool_[begin + k])}
                       << (56 - 8 * (k % 8));
    heads_.push_back(head);
}

void TextSortKeys::add_utf8(std::string_view text) {
    if (bytewise_ && std::all_of(text.begin(), text.end(),
                                 [](char c) { return static_cast<unsigned char>(c) < 0x80; })) {
        // The same bytes add() keeps for the string these make.
        for (const char c : text) {
            if (c == '\0') break;
            pool_.push_back(static_cast<char>(ascii_folded(static_cast<char16_t>(c))));
        }
        add_head();
        return;
    }
    add(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())));
}

std::string_view TextSortKeys::bytes(std::size_t k) const {
    const std::size_t begin = k == 0 ? 0 : ends_[k - 1];
    return std::string_view(pool_).substr(begin, ends_[k] - begin);
}

int TextSortKeys::compare(std::size_t a, std::size_t b) const {
    if (!bytewise_) return keys_[a].compare(keys_[b]);
    const auto& x = heads_[a];
    const auto& y = heads_[b];
    if (x[0] != y[0]) return x[0] < y[0] ? -1 : 1;
    if (x[1] != y[1]) return x[1] < y[1] ? -1 : 1;
    return bytes(a).compare(bytes(b));
}
