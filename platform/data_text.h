// Texts that are data (the names of libraries, sheets, lists, layers, parts
// and files) shown in controls that read '&' as the mark of a mnemonic:
// buttons, check boxes, menu items and tab titles. Every '&' is doubled, so
// the control shows the text as it stands and underlines nothing. Labels,
// edit fields, lists and combo boxes show texts as they stand already and
// take them unchanged. Prefix platform_data_text.
#pragma once

#include <QString>

#include <string>
#include <string_view>

inline QString platform_data_text(const QString& text) {
    QString shown = text;
    return shown.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

inline QString platform_data_text(std::string_view utf8) {
    return platform_data_text(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

// The same for a UTF-8 text handed on as such (a popup menu's items).
inline std::string platform_data_text_utf8(std::string_view utf8) {
    std::string shown;
    shown.reserve(utf8.size());
    for (char c : utf8) {
        shown += c;
        if (c == '&') shown += '&';
    }
    return shown;
}
