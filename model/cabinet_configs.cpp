// Cabinet configurations.
#include "model/cabinet_configs.h"

#include <cstdlib>

void doc_cabinet_configs_free(Document* doc) {
    std::free(doc->cabinet_configs);
    doc->cabinet_configs = nullptr;
    doc->cabinet_config_count = 0;
}

int doc_write_cabinet_configs(Document* /*doc*/, FILE* /*stream*/) { return 0; }
