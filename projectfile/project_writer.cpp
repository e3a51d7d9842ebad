// Project file writer: the whole Document in the fixed order of its
// sections, written to a new file beside the target that takes its place
// only when complete.
#include "projectfile/project_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "model/drawing_units.h"
#include "foundation/return_codes.h"
#include "foundation/string_utils.h"
#include "model/cabinet_configs.h"
#include "model/edge_attributes.h"
#include "model/geometry_tables.h"
#include "model/groups.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "model/scales_images.h"
#include "platform/file_replace.h"
#include "projectfile/assoc_section_sections.h"
#include "projectfile/geometry_sections.h"
#include "projectfile/group_sections.h"
#include "projectfile/local_coordinates_images.h"
#include "projectfile/ngo_sections.h"
#include "projectfile/part_pair_sections.h"
#include "projectfile/part_relation_sections.h"
#include "projectfile/project_reader.h"
#include "projectfile/project_sections.h"
#include "projectfile/section_catalogue.h"
#include "projectfile/section_container.h"
#include "projectfile/services_used.h"
#include "projectfile/thumbnails.h"

namespace {

constexpr int kRowWidth = 256;
constexpr int kLayerCount = 256;

ProjfileStreamWrap stream_wrap = nullptr;

// Mode of the new file: the old project's, else what a plain create gives.
mode_t new_file_mode(const char* path) {
    struct stat st;
    if (stat(path, &st) == 0 && S_ISREG(st.st_mode)) return st.st_mode & 07777;
    const mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// The sections after the core tables (steps 4 to 7 of the body). 0, or -1
// when any step or section writer failed.
int write_remaining(FILE* f, Document* doc, int64_t generated_total) {
    // INFO4: word 7 the number of plot sheets (low 16 bits).
    int16_t info4[PROJFILE_BLOCK_WORDS] = {};
    info4[7] = static_cast<int16_t>(plot_sheet_count(doc, -1) & 0xFFFF);
    if (projfile_write_section(f, info4, PROJFILE_BLOCK_WORDS, PROJFILE_INT16, kTagInfo4) != 0)
        return KV_FAIL;

    int32_t intinfos[PROJFILE_BLOCK_WORDS] = {};
    intinfos[1] = 4;
    intinfos[2] = 4;
    intinfos[4] = ui2_view_grid(-1, 0);
    intinfos[5] = doc_current_layer(*doc);
    intinfos[6] = doc_current_linetype(*doc);
    intinfos[7] = doc_current_pen(*doc);
    int camera = 0, four = 0;
    ui2_view_camera_type(&camera, &four);
    intinfos[8] = four ? 5 : camera;
    intinfos[12] = doc->view_state + 1;
    if (projfile_write_section(f, intinfos, PROJFILE_BLOCK_WORDS, PROJFILE_INT32, kTagIntinfos) !=
        0)
        return KV_FAIL;

    double doubinfos[PROJFILE_BLOCK_WORDS] = {};
    for (int k = 0; k < 3; ++k) doubinfos[k + 1] = doc->grid_spacing[k];
    doc_axo_angles(*doc, &doubinfos[4], &doubinfos[5]);
    if (projfile_write_section(f, doubinfos, PROJFILE_BLOCK_WORDS, PROJFILE_DOUBLE,
                               kTagDoubinfos) != 0)
        return KV_FAIL;

    const int D = dim_count(doc, -1);
    if (D > 0) {
        // The compatibility pairs: the point numbers of every slot's direction
        // references, which older readers take as the pair of an old record.
        std::vector<int32_t> words;
        try {
            words.assign(2 * static_cast<size_t>(D), 0);
        } catch (const std::bad_alloc&) {
            return KV_FAIL;
        }
        for (int i = 1; i <= D; ++i) {
            DimensionRef third{}, fourth{};
            dim_get_ref3(doc, i, &third, &fourth, 0);
            words[static_cast<size_t>(i - 1)] = third.point;
            words[static_cast<size_t>(D + i - 1)] = fourth.point;
        }
        if (projfile_write_section(f, words.data(), D, PROJFILE_INT32, kTagNeumass1) != 0 ||
            projfile_write_elements(f, words.data() + D, D, PROJFILE_INT32, kTagNeumass1) != 0)
            return KV_FAIL;
        // A project saved without its dimensions would lose them silently.
        if (dim_write_sections(doc, f) != 0) return KV_FAIL;
    }

    if (plot_write_album(doc, f) != 0 || hatch_write_styles(doc, f) != 0 ||
        hatch_write_patterns(doc, f) != 0 || projfile_write_symbols(doc, f) != 0)
        return KV_FAIL;

    // A section that failed makes the file incomplete: the writing goes on so
    // that the stream's state says where it stopped, but the file is no
    // project to put in place of the old one. Each result is checked on its
    // own, as a sum of codes can come out as 0.
    bool failed = false;
    const auto check = [&failed](int rc) {
        if (rc != 0) failed = true;
    };
    check(projfile_write_part_pairs(doc, f));
    check(projfile_write_bezier(doc, f));
    check(projfile_write_sections_assoc(doc, f, generated_total));
    check(projfile_write_foop_data(f, doc->foop_count, doc->foop_records));
    check(projfile_write_project_header(doc, f));
    check(text2d_write_sections(doc, f));
    check(projfile_write_plotter_pens(doc, f));
    check(projfile_write_program_version(f));
    check(projfile_write_thumbnails(doc, f));
    if (projfile_write_command_history(f) != 0) return KV_FAIL;
    check(projfile_write_local_coordinates(doc, f));
    check(projfile_write_background_images(doc, f));
    check(doc_write_cabinet_configs(doc, f));
    return failed ? KV_FAIL : KV_OK;
}

}  // namespace

void projfile_set_write_stream_wrap(ProjfileStreamWrap wrap) {
    stream_wrap = wrap;
}

int projfile_write_info(FILE* stream, Document* doc, double metres_per_unit) {
    const int32_t info[PROJFILE_INFO_WORDS] = {
        PROJFILE_INFO_WORDS,
        doc_point_count(doc, -1),
        doc_edge_count(doc, -1),
        doc_face_count(doc, -1),
        doc_face_index_used(doc, -1),
        doc_part_count(doc, -1),
        4,
        dim_count(doc, -1),
        0,
        doc_group_count(doc, -1),
        annot_symbol_count(doc, -1),
        0,
        0,
        20,
        10,
        81,
        60,
        25,
        256,
    };
    if (projfile_write_section(stream, info, PROJFILE_INFO_WORDS, PROJFILE_INT32, kTagInfo) != 0)
        return KV_FAIL;
    if (projfile_begin_section(stream, 2, PROJFILE_DOUBLE, kTagPlotdata) != 0) return KV_FAIL;
    const double plotdata[2] = {metres_per_unit, doc_drawing_scale(*doc)};
    return projfile_write_elements(stream, plotdata, 2, PROJFILE_DOUBLE, kTagPlotdata) == 0
               ? KV_OK
               : KV_FAIL;
}

int projfile_write_object_file(FILE* stream, Document* doc, int edge_attributes,
                               double metres_per_unit, int64_t utf16_total, int64_t generated_total,
                               const int column_flags[38]) {
    if (projfile_write_file_header(stream, 1, "KAVRO_OB") != 0) return -1;
    const int64_t RP = doc_ref_point_total(*doc);
    const int64_t GP = doc_group_ref_point_total(*doc);
    if (projfile_declare_all_sections(doc, stream, kRowWidth, RP, GP, edge_attributes, column_flags,
                                      kLayerCount, utf16_total, generated_total) != 0)
        return -2;
    if (projfile_write_header_sections(stream, "OBJEKT") != 0) return -3;
    if (projfile_write_info(stream, doc, metres_per_unit) != 0) return -4;

    // The unit name: one row of six characters, NUL padded.
    char unit[6] = {};
    const char* name = string_passthrough(doc->unit_name);
    std::memcpy(unit, name, strnlen(name, sizeof unit));
    if (projfile_write_bytes_section(stream, unit, 1, 6, PROJFILE_CHAR, kTagBemassung4) != 0)
        return -5;

    if (projfile_write_points(stream, doc) != 0) return -6;
    int rc = projfile_write_edges(stream, doc, edge_attributes);
    if (rc == 0) rc = projfile_write_faces(stream, doc);
    if (rc == 0) rc = projfile_write_macros_refpoints(stream, doc, column_flags);
    if (rc == 0) rc = projfile_write_groups(stream, doc);
    if (rc != 0) return rc;

    // A table that could not be written leaves a file that would open
    // without it: no saved project.
    if (projfile_write_ngo(stream, doc) != 0) return -1;
    LayerTable layers = doc->layers;
    if (projfile_write_layers(stream, &layers, kLayerCount) != 0) return -1;
    if (projfile_write_layer_sets(stream, &doc->layer_sets) != 0 ||
        projfile_write_camera(stream, doc) != 0 || projfile_write_lights(stream, doc) != 0 ||
        pl_write_lists(stream, doc) != 0)
        return -1;
    return KV_OK;
}

namespace {

// The file a save of `given_path` replaces: a link at the path's end is
// followed to the file it names, also when that file does not exist yet
// (the link then comes to name the saved project), so that the link stays.
// false when the links lead in a circle (or further than the system
// follows).
bool save_target(const char* given_path, std::string* target) {
    std::string at = given_path;
    for (int hop = 0; hop < 40; ++hop) {
        struct stat st;
        if (lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) {
            *target = at;
            return true;
        }
        std::string to(PATH_MAX, '\0');
        const ssize_t n = readlink(at.c_str(), to.data(), to.size());
        if (n <= 0 || static_cast<size_t>(n) >= to.size()) {
            *target = at;
            return true;
        }
        to.resize(static_cast<size_t>(n));
        if (to[0] != '/') {
            const size_t slash = at.rfind('/');
            if (slash != std::string::npos) to = at.substr(0, slash + 1) + to;
        }
        at = std::move(to);
    }
    return false;
}

ProjfileSaveFault target_fault(const std::string& target) {
    struct stat st;
    if (stat(target.c_str(), &st) != 0) return ProjfileSaveFault::none;  // a new file
    // The rename would put a regular file in the place of a device, a pipe
    // or a folder.
    if (!S_ISREG(st.st_mode)) return ProjfileSaveFault::not_regular;
    // The rename needs only the folder's permission: the file's own is
    // asked here, with the identity that file access uses.
    if (faccessat(AT_FDCWD, target.c_str(), W_OK, AT_EACCESS) != 0 &&
        (errno == EACCES || errno == EPERM || errno == EROFS))
        return ProjfileSaveFault::write_protected;
    return ProjfileSaveFault::none;
}

}  // namespace

ProjfileSaveFault projfile_save_target_fault(const char* path) {
    if (!path || !*path) return ProjfileSaveFault::none;
    std::string target;
    if (!save_target(path, &target)) return ProjfileSaveFault::link_loop;
    return target_fault(target);
}

int projfile_write_project_body(Document* doc, const char* given_path) {
    if (!doc || !given_path || !*given_path) return KV_FAIL;
    std::string target;
    if (!save_target(given_path, &target)) {
        errno = ELOOP;
        return KV_FAIL;
    }
    switch (target_fault(target)) {
        case ProjfileSaveFault::none:
            break;
        case ProjfileSaveFault::link_loop:
            errno = ELOOP;
            return KV_FAIL;
        case ProjfileSaveFault::not_regular:
            errno = EINVAL;
            return KV_FAIL;
        case ProjfileSaveFault::write_protected:
            errno = EACCES;
            return KV_FAIL;
    }
    const char* path = target.c_str();
    const mode_t mode = new_file_mode(path);
    // The new file has no name until it is complete (where the file system
    // allows): a process that dies while saving leaves nothing behind.
    std::string temp;
    const int fd = platform_replace_create(path, &temp);
    if (fd < 0) return KV_FAIL;
    const auto discard = [&temp] {
        if (!temp.empty()) unlink(temp.c_str());
    };
    FILE* file = fdopen(fd, "wb");
    if (!file) {
        close(fd);
        discard();
        return KV_FAIL;
    }
    FILE* out = stream_wrap ? stream_wrap(file) : file;
    if (!out) {
        std::fclose(file);
        discard();
        return KV_FAIL;
    }

    // Totals the declarations are made of.
    int64_t utf16_total = 0;
    for (int i = 1; i <= text2d_count(doc, -1); ++i) utf16_total += text2d_wide_text(doc, i);
    int64_t generated_total = 0;
    for (int i = 1; i <= section_count(doc, -1); ++i) {
        const int n = section_input_count(*doc, i);
        if (n > 0) generated_total += n;
    }
    int column_flags[kPartColumnFlagCount];
    doc_part_columns_used(column_flags, doc_part_count(doc, -1), &doc->part_info,
                          &doc->part_attributes);
    const int edge_attributes = doc_edge_attributes_display(doc, -1);

    int result = projfile_write_object_file(out, doc, edge_attributes, unit_metres_per_unit(*doc),
                                            utf16_total, generated_total, column_flags);
    bool ok = result == 0;
    if (ok) {
        result = write_remaining(out, doc, generated_total);
        ok = result == KV_OK;
    }
    // A write, seek or patch of the container that failed anywhere, also
    // in a writer that does not pass the failure on, leaves an incomplete
    // file: the container's record of the last failure says so.
    if (ok && projfile_last_error(nullptr).what != ProjfileFailure::none) {
        ok = false;
        result = KV_FAIL;
    }
    // A stream that failed anywhere, or a file that cannot be flushed to the
    // disc, is no project: the old file must stay.
    if (ok && (std::fflush(out) != 0 || std::ferror(out))) ok = false;
    if (ok && out == file && fsync(fd) != 0) ok = false;
    // The file is named (when it has no name yet) while it is still open.
    if (ok && (fchmod(fd, mode) != 0 || !platform_replace_name(fd, path, &temp))) ok = false;
    if (std::fclose(out) != 0) ok = false;
    if (ok && std::rename(temp.c_str(), path) == 0) return result;
    discard();
    return result != 0 ? result : KV_FAIL;
}
