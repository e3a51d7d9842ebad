// Locale services on QLocale and uname.
#include "platform/locale.h"

#include <QCollator>
#include <QDate>
#include <QLocale>
#include <QString>

#include <cstdio>
#include <optional>
#include <sys/utsname.h>

namespace {

// When set by platform_set_system_locale_for_test, it replaces QLocale::system() for every caller
// of system_locale, the collation below included.
std::optional<QLocale> g_test_system;

QLocale system_locale() {
    return g_test_system ? *g_test_system : QLocale::system();
}

// Primary language numbers of the Windows language identifiers.
struct LanguageEntry {
    QLocale::Language language;
    int primary;
};
// Each language appears once; its primary number fills the low 10 bits of an identifier.
const LanguageEntry kLanguages[] = {
    {QLocale::Arabic, 1},      {QLocale::Bulgarian, 2},
    {QLocale::Catalan, 3},     {QLocale::Chinese, 4},
    {QLocale::Czech, 5},       {QLocale::Danish, 6},
    {QLocale::German, 7},      {QLocale::Greek, 8},
    {QLocale::English, 9},     {QLocale::Spanish, 10},
    {QLocale::Finnish, 11},    {QLocale::French, 12},
    {QLocale::Hebrew, 13},     {QLocale::Hungarian, 14},
    {QLocale::Icelandic, 15},  {QLocale::Italian, 16},
    {QLocale::Japanese, 17},   {QLocale::Korean, 18},
    {QLocale::Dutch, 19},      {QLocale::NorwegianBokmal, 20},
    {QLocale::Polish, 21},     {QLocale::Portuguese, 22},
    {QLocale::Romanian, 24},   {QLocale::Russian, 25},
    {QLocale::Croatian, 26},   {QLocale::Slovak, 27},
    {QLocale::Albanian, 28},   {QLocale::Swedish, 29},
    {QLocale::Thai, 30},       {QLocale::Turkish, 31},
    {QLocale::Urdu, 32},       {QLocale::Indonesian, 33},
    {QLocale::Ukrainian, 34},  {QLocale::Belarusian, 35},
    {QLocale::Slovenian, 36},  {QLocale::Estonian, 37},
    {QLocale::Latvian, 38},    {QLocale::Lithuanian, 39},
    {QLocale::Vietnamese, 42},
};

// Sub-languages other than 1 (the language's main country).
struct SubEntry {
    QLocale::Language language;
    QLocale::Territory territory;
    int sub;
};
// A language and territory not listed here get sub-language 1; Chinese and Arabic list a sub 1
// country so that locale_of_id can give them a territory.
const SubEntry kSubs[] = {
    {QLocale::German, QLocale::Switzerland, 2}, {QLocale::German, QLocale::Austria, 3},
    {QLocale::German, QLocale::Luxembourg, 4},  {QLocale::English, QLocale::UnitedKingdom, 2},
    {QLocale::English, QLocale::Australia, 3},  {QLocale::English, QLocale::Canada, 4},
    {QLocale::English, QLocale::NewZealand, 5}, {QLocale::English, QLocale::Ireland, 6},
    {QLocale::Spanish, QLocale::Mexico, 2},     {QLocale::Spanish, QLocale::Spain, 3},
    {QLocale::French, QLocale::Belgium, 2},     {QLocale::French, QLocale::Canada, 3},
    {QLocale::French, QLocale::Switzerland, 4}, {QLocale::Italian, QLocale::Switzerland, 2},
    {QLocale::Dutch, QLocale::Belgium, 2},      {QLocale::Portuguese, QLocale::Portugal, 2},
    {QLocale::Swedish, QLocale::Finland, 2},    {QLocale::Chinese, QLocale::Taiwan, 1},
    {QLocale::Chinese, QLocale::China, 2},      {QLocale::Arabic, QLocale::SaudiArabia, 1},
};

// Example: German in Switzerland finds primary 7 and sub 2, giving 7 | (2 << 10) = 2055; German in
// Germany finds no sub entry and gives 7 | 1024 = 1031. An unlisted language answers 1033.
int language_id_of(const QLocale& loc) {
    int primary = 0;
    for (const LanguageEntry& e : kLanguages)
        if (e.language == loc.language()) primary = e.primary;
    if (primary == 0) return 1033;
    int sub = 1;
    for (const SubEntry& s : kSubs)
        if (s.language == loc.language() && s.territory == loc.territory()) sub = s.sub;
    return primary | (sub << 10);
}

// The inverse: 2070 splits into primary 22 and sub 2, Portuguese in Portugal. A sub with no entry,
// as German's 1, gives the language with Qt's default territory; an unlisted primary gives
// nullopt.
std::optional<QLocale> locale_of_id(int lang_id) {
    const int primary = lang_id & 0x3FF;
    const int sub = (lang_id >> 10) & 0x3F;
    for (const LanguageEntry& e : kLanguages) {
        if (e.primary != primary) continue;
        for (const SubEntry& s : kSubs)
            if (s.language == e.language && s.sub == sub) return QLocale(e.language, s.territory);
        return QLocale(e.language);
    }
    return std::nullopt;
}

}  // namespace

int platform_system_language_id() {
    const QLocale loc = system_locale();
    // The "C" locale has no language of its own, so it answers English, United States.
    if (loc.language() == QLocale::C) return 1033;
    return language_id_of(loc);
}

void platform_set_system_locale_for_test(std::string_view name) {
    if (name.empty()) {
        g_test_system.reset();
        return;
    }
    // A name Qt does not recognise gives the "C" locale, which then answers 1033.
    g_test_system = QLocale(QString::fromUtf8(name.data(), static_cast<qsizetype>(name.size())));
}

bool platform_set_ui_locale(int lang_id) {
    std::optional<QLocale> loc = locale_of_id(lang_id);
    if (!loc) return false;
    // This reaches default-constructed QLocale objects made afterwards, not system_locale, which
    // the dates and collation here use.
    QLocale::setDefault(*loc);
    return true;
}

std::string platform_format_date_short(int year, int month, int day) {
    const QLocale loc = system_locale();
    QString format = loc.dateFormat(QLocale::ShortFormat);
    // Dates are written with the full year, as the desktop systems whose
    // files we read do; widen a lone "yy" to "yyyy".
    if (!format.contains("yyyy")) format.replace("yy", "yyyy");
    return loc.toString(QDate(year, month, day), format).toStdString();
}

bool platform_kernel_version(int* major, int* minor) {
    struct utsname u {};
    if (::uname(&u) != 0) return false;
    int a = 0, b = 0;
    // A release such as "6.5.0-generic" gives 6 and 5; one without a dot answers false. Either
    // output pointer may be null.
    if (std::sscanf(u.release, "%d.%d", &a, &b) != 2) return false;
    if (major) *major = a;
    if (minor) *minor = b;
    return true;
}

// =============================================================================
// Text collation
// =============================================================================

namespace {

// Qt's comparisons may answer any negative or positive number; this reduces them to -1, 0 or +1.
int sign_of(int v) {
    return v < 0 ? -1 : v > 0 ? 1 : 0;
}

// The collator of the user's locale, made again when the locale changes.
// Qt's collator of the "C" locale compares without regard to case but its
// sort keys keep the case: there, the key is the case-folded text.
struct Collation {
    QString locale_name;
    bool plain = true;
    std::optional<QCollator> collator;
};

// Kept in a function-local static and rebuilt whenever the system locale's name changes, for
// instance after platform_set_system_locale_for_test; the collator always ignores case.
Collation& collation() {
    static Collation c;
    const QLocale locale = system_locale();
    if (!c.collator || c.locale_name != locale.name()) {
        c.locale_name = locale.name();
        c.plain = locale.language() == QLocale::C;
        c.collator.emplace(locale);
        c.collator->setCaseSensitivity(Qt::CaseInsensitive);
    }
    return c;
}

// Only one member is filled, chosen by the collation in force when the key is made.
struct SortKey {
    QString folded;                       // the "C" locale
    std::optional<QCollatorSortKey> key;  // every other locale
};

}  // namespace

// A null text compares as the empty text. The "C" locale uses a plain case-insensitive comparison,
// in step with the folded keys of platform_text_sort_key.
int platform_compare_text_locale(const char* a, const char* b) {
    const QString qa = QString::fromUtf8(a ? a : "");
    const QString qb = QString::fromUtf8(b ? b : "");
    Collation& c = collation();
    if (c.plain) return sign_of(qa.compare(qb, Qt::CaseInsensitive));
    return sign_of(c.collator->compare(qa, qb));
}

// The key is allocated here and belongs to the caller until platform_free_sort_key.
void* platform_text_sort_key(const char* text) {
    if (!text) return nullptr;
    const QString q = QString::fromUtf8(text);
    Collation& c = collation();
    auto* key = new SortKey;
    if (c.plain)
        key->folded = q.toCaseFolded();
    else
        key->key.emplace(c.collator->sortKey(q));
    return key;
}

int platform_compare_sort_keys(const void* a, const void* b) {
    const auto* ka = static_cast<const SortKey*>(a);
    const auto* kb = static_cast<const SortKey*>(b);
    // Two keys made under a non-"C" locale compare by collator keys; otherwise the folded texts
    // decide, as for keys made under the "C" locale.
    if (ka->key && kb->key) return sign_of(ka->key->compare(*kb->key));
    return sign_of(ka->folded.compare(kb->folded));
}

void platform_free_sort_key(void* key) {
    // Deleting a null key does nothing.
    delete static_cast<SortKey*>(key);
}
