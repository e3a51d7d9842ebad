// Helpers of the relation tests: parts with persistent ids, kinds, flags and
// names, and relation records built field by field.
#pragma once

#include <vector>

#include "foundation/grow_array.h"
#include "model/attribute_columns.h"
#include "model/part_info_columns.h"
#include "model/part_table.h"
#include "model/relations.h"

namespace kvtest {

// Appends a part of the given kind (a negative kind gives a negative type
// word) with persistent id `id`; answers its number.
inline int add_kind_part(Document* doc, int kind, int id) {
    const int part = doc_add_part_with_entry(doc, 0, kind, 1, 0, 1, 0, 0, 0);
    doc_part_set_id(doc, part, id);
    return part;
}

// A live relation record of the given type tying first/second to owner.
inline FoopRecord foop(int type, int first, int second, int owner, int kind = 0) {
    FoopRecord r{};
    r.type = type;
    r.kind = kind;
    r.first_part = first;
    r.second_part = second;
    r.owner_part = owner;
    r.slot1_flag = 1;
    return r;
}

inline int add_foop(Document* doc, const FoopRecord& r) {
    return doc_foop_append(doc, &r);
}

// An IntList filled from values; free with array_free.
inline IntList int_list(const std::vector<int>& values) {
    IntList list{};
    for (int v : values) array_int_append(v, &list);
    return list;
}

inline std::vector<int> block_records(const FoopSetBlock& b) {
    return std::vector<int>(b.v + kFoopBlockRecords,
                            b.v + kFoopBlockRecords + b.v[kFoopBlockRecordCount]);
}

inline std::vector<int> block_part_ids(const FoopSetBlock& b) {
    return std::vector<int>(b.v + kFoopBlockPartIds,
                            b.v + kFoopBlockPartIds + b.v[kFoopBlockPartCount]);
}

}  // namespace kvtest
