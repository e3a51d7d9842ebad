// Parametric dimension values. Dimensions cannot move the model yet: a
// value that is given is taken as set, one that would be asked comes from
// a queue of scripted answers (none queued: the user cancels).
#include <deque>
#include <vector>

#include "model/document.h"
#include "model/variable_services.h"

namespace {
std::deque<double> g_answers;
std::vector<double> g_calls;
}  // namespace

int dim_set_value(Document*, int, int, int, double value, int value_given, double* used) {
    if (!value_given) {
        if (g_answers.empty()) return -2;
        value = g_answers.front();
        g_answers.pop_front();
    }
    g_calls.push_back(value);
    if (used) *used = value;
    return 0;
}

void dim_set_value_queue_answer(double value) {
    g_answers.push_back(value);
}

const double* dim_set_value_calls(int* count) {
    *count = static_cast<int>(g_calls.size());
    return g_calls.data();
}

void dim_set_value_queue_clear() {
    g_answers.clear();
    g_calls.clear();
}
