// Number and length texts.
#include "foundation/number_text.h"

double parse_decimal(const char* text) {
    if (!text) return 0.0;
    const char* p = text;
    while (*p == ' ') ++p;
    double sign = 1.0;
    if (*p == '+' || *p == '-') {
        if (*p == '-') sign = -1.0;
        ++p;
    }
    while (*p == ' ') ++p;
    double value = 0.0;
    while (*p >= '0' && *p <= '9') value = value * 10.0 + (*p++ - '0');
    if (*p == '.' || *p == ',') {
        ++p;
        double weight = 0.1;
        while (*p >= '0' && *p <= '9') {
            value += (*p++ - '0') * weight;
            weight *= 0.1;
        }
    }
    return sign * value;
}
