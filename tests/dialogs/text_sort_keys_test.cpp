// The project tree's text keys against what they stand for: QCollator's
// key of the case-folded text. The keys are made without the collator for
// the C locale and fold plain ASCII by themselves; over a table of texts
// that differ by case, punctuation, digits, accents, ligatures, special
// foldings and characters beyond the Basic Multilingual Plane, every pair
// must order as the collator orders it, in the C locale and in locales
// whose rules differ from code point order.
#include "dialogs/text_sort_keys.h"

#include <gtest/gtest.h>

#include <QLocale>

#include <string>
#include <vector>

namespace KV_FILE_ID {

// Built once on the first call and shared by the three tests. A key table numbers texts in the
// order they were added, so every loop here walks this vector from the front, and index a names
// the same text in the keys and in the reference.
const std::vector<QString>& tricky_texts() {
    // A function-local static initialised by a lambda runs only once, and C++ makes that first
    // initialisation thread-safe.
    static const std::vector<QString> texts = [] {
        std::vector<QString> t;
        // Every literal is UTF-8. Where letters follow a hex escape, the literal is split in two,
        // because a hex escape would otherwise swallow any following letters that are hex digits,
        // such as f or e.
        for (const char* s : {"",
                              " ",
                              "a",
                              "A",
                              "a ",
                              "ab",
                              "aB",
                              "Ab",
                              "AB",
                              "a-b",
                              "a_b",
                              "a b",
                              "a.b",
                              "a~",
                              "a{",
                              "a[",
                              "a`",
                              "a@",
                              "Z",
                              "z",
                              "zz",
                              "[",
                              "_",
                              "-",
                              "0",
                              "9",
                              "10",
                              "2",
                              "02",
                              "Board 01234",
                              "board 1234",
                              "BOARD 1234",
                              "Board 1234 ",
                              "Cabinet 0042",
                              "cabinet 42",
                              "Door (left)",
                              "0123456789abcdef",
                              "0123456789ABCDEF0",
                              "0123456789abcde",
                              "0123456789abcdeg",
                              "Drawer front left, upper",
                              "drawer front left, Lower",
                              "Drawer front left",
                              "drawer front l\xC3\xA9"
                              "ft",
                              "door(left)",
                              "A\x7f",
                              "a\tb",
                              "a\nb",
                              "NOFLAT",
                              "noflat",
                              "\xC3\x9F",
                              "SS",
                              "ss",
                              "Stra\xC3\x9F"
                              "e",
                              "STRASSE",
                              "strasse",
                              "\xC3\xA9",
                              "E",
                              "e",
                              "\xC3\x89",
                              "e\xCC\x81",
                              "\xEF\xAC\x81",
                              "fi",
                              "FI",
                              "\xC3\x84",
                              "\xC3\xA4",
                              "a\xCC\x88",
                              "ae",
                              "\xC3\x85",
                              "aa",
                              "\xC3\x98",
                              "o",
                              "\xC4\xB0",
                              "i",
                              "I",
                              "\xC4\xB1",
                              "\xCE\xA3",
                              "\xCF\x83",
                              "\xCF\x82",
                              "\xC7\x85",
                              "dz",
                              "DZ",
                              "ch",
                              "CH",
                              "cz",
                              "h",
                              "\xF0\x9F\x98\x80",
                              "\xEF\xBF\xBD",
                              "\xEE\x80\x80",
                              "\xE6\x97\xA5\xE6\x9C\xAC",
                              "\xD0\x96",
                              "\xD0\xB6",
                              "Schrank",
                              "schr\xC3\xA4nk"})
            t.push_back(QString::fromUtf8(s));
        // QString::fromUtf8 given a plain char pointer stops at the first zero byte, so a text
        // that starts with a zero character is built from QChar(0) rather than from a literal.
        t.push_back(QString(QChar(0)) + QStringLiteral("a"));
        t.push_back(QString(QChar(0xD800)));  // an unpaired surrogate
        // A lone low surrogate after a letter. Like the lone high one above, it has no UTF-8
        // spelling, so it is built from QChar.
        t.push_back(QStringLiteral("x") + QString(QChar(0xDC00)));
        return t;
    }();
    return texts;
}

// The two compares are matched by sign only, so their magnitudes may differ. (v > 0) - (v < 0)
// maps -7 to 0 - 1 = -1, 0 to 0 and 42 to 1.
int sign(int v) {
    return (v > 0) - (v < 0);
}

TEST(TextSortKeys, CaseFoldingMatchesQtForEveryText) {
    // The streamed text names the failing entry in the report.
    for (const QString& t : tricky_texts())
        EXPECT_EQ(text_case_folded(t), t.toCaseFolded()) << t.toStdString();
}

TEST(TextSortKeys, EveryPairOrdersAsTheCollatorOrdersTheFoldedTexts) {
    const std::vector<QLocale> locales = {QLocale::c(),
                                          QLocale(QLocale::English, QLocale::UnitedStates),
                                          QLocale(QLocale::German, QLocale::Germany),
                                          QLocale(QLocale::Danish, QLocale::Denmark),
                                          QLocale(QLocale::Czech, QLocale::CzechRepublic),
                                          QLocale(QLocale::Turkish, QLocale::Turkey)};
    const std::vector<QString>& texts = tricky_texts();
    // Each locale gets a fresh collator, key table and reference, so nothing carries over between
    // locales. Keys and reference are filled in the same order.
    for (const QLocale& locale : locales) {
        QCollator collator(locale);
        // The collator is case-insensitive, yet the reference still folds each text first, so it
        // stands for the collator's order of the folded texts.
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        TextSortKeys keys(collator);
        std::vector<QCollatorSortKey> reference;
        for (const QString& t : texts) {
            keys.add(t);
            reference.push_back(collator.sortKey(t.toCaseFolded()));
        }
        // ASSERT rather than EXPECT: with a wrong size, the pair loop would index past the end of
        // one of the tables.
        ASSERT_EQ(keys.size(), texts.size());
        // Every ordered pair is checked, each text against itself included. This covers equal keys
        // and both directions of every pair; ASSERT stops the locale at the first mismatch.
        for (size_t a = 0; a < texts.size(); ++a)
            for (size_t b = 0; b < texts.size(); ++b)
                ASSERT_EQ(sign(keys.compare(a, b)), sign(reference[a].compare(reference[b])))
                    << locale.name().toStdString() << ": \"" << texts[a].toStdString()
                    << "\" against \"" << texts[b].toStdString() << "\"";
    }
}

TEST(TextSortKeys, KeysOfUtf8BytesAreTheKeysOfTheTextsTheyMake) {
    // Bytes as a name holds them, invalid UTF-8 and a zero byte included.
    std::vector<std::string> bytes;
    // Each text as UTF-8 bytes. Whatever toUtf8 makes of the unpaired surrogates is fed to both
    // tables alike.
    for (const QString& t : tricky_texts()) bytes.push_back(t.toUtf8().toStdString());
    // Byte sequences that are not valid UTF-8. add_utf8 must order them as the QString that
    // fromUtf8 makes of them would order.
    for (const char* s : {"\xFF", "a\xC3", "\xC3(", "\xED\xA0\x80", "Z\xFF"}) bytes.push_back(s);
    // The length argument keeps the zero byte inside the string; constructing from the literal
    // alone would stop at it and leave only the first letter.
    bytes.push_back(std::string("b\0a", 3));
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::German, QLocale::Germany)}) {
        QCollator collator(locale);
        collator.setCaseSensitivity(Qt::CaseInsensitive);
        TextSortKeys from_bytes(collator);
        // Two tables on one collator, filled in step, so that index a names the same bytes in
        // both.
        TextSortKeys from_texts(collator);
        for (const std::string& b : bytes) {
            from_bytes.add_utf8(b);
            // The explicit size carries the zero byte, and everything after it, into the QString;
            // the pointer-only overload would stop at the zero byte.
            from_texts.add(QString::fromUtf8(b.data(), static_cast<qsizetype>(b.size())));
        }
        // Only the signs are compared, for every ordered pair, just as in the test against the
        // collator.
        for (size_t a = 0; a < bytes.size(); ++a)
            for (size_t b = 0; b < bytes.size(); ++b)
                ASSERT_EQ(sign(from_bytes.compare(a, b)), sign(from_texts.compare(a, b)))
                    << locale.name().toStdString() << ": \"" << bytes[a] << "\" against \""
                    << bytes[b] << "\"";
    }
}

}  // namespace KV_FILE_ID
