// Display materials (see materials.h).
#include "platform/gl_headers.h"

#include "ogl2/materials.h"

#include "foundation/renderer_records.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "model/part_table.h"
#include "model/pens.h"
#include "ogl2/glsl_programs.h"
#include "ogl2/gpu_cache.h"
#include "ogl2/shell_services.h"

namespace {

constexpr int kPenSlots = 40;  // pens 0..39

struct DefaultMaterials {
    DisplayMaterial entries[kPenSlots];
    bool filled = false;
};
DefaultMaterials g_defaults;

void fill_defaults(Document* doc) {
    g_defaults.entries[0] = DisplayMaterial{{1, 1, 1, 1}, 0};
    for (int pen = 1; pen < kPenSlots; ++pen) {
        double r = 1, g = 1, b = 1;
        doc_pen_colour(*doc, pen, 1, &r, &g, &b);
        g_defaults.entries[pen] = DisplayMaterial{{float(r), float(g), float(b), 1}, pen};
    }
    g_defaults.filled = true;
}

}  // namespace

void ogl2_refresh_default_materials(Document* doc) {
    fill_defaults(doc);
}

void ogl2_init_default_materials(Document* doc) {
    ogl2_refresh_default_materials(doc);
}

int ogl2_part_dominant_pen(Document* doc, int part) {
    if (doc_part_has_no_edges(*doc, part)) return 0;
    int counters[kPenSlots] = {};
    const int last = doc_part_last_edge(*doc, part);
    for (int edge = doc_part_first_edge(*doc, part); edge <= last; ++edge) {
        if (doc_edge_draw_class(*doc, 0, edge) <= 0) continue;
        int linetype = 0, pen = 0;
        doc_edge_pen_linetype(*doc, 0, edge, &linetype, &pen);
        if (pen > 0 && pen < kPenSlots) ++counters[pen];
    }
    int best = 0;
    for (int pen = 1; pen < kPenSlots; ++pen)
        if (counters[pen] > counters[best]) best = pen;
    return best;
}

int ogl2_assign_materials(Document* doc) {
    if (!doc->gpu_caches) return -1;
    if (!g_defaults.filled) fill_defaults(doc);
    const int n = doc_part_count(*doc);
    for (int p = 1; p <= n; ++p) {
        PartGpuCache& cache = doc->gpu_caches[p];
        if (cache.material) continue;
        cache.material = &g_defaults.entries[ogl2_part_dominant_pen(doc, p)];
    }
    return 0;
}

// Default materials carry no texture, so every mapping kind is 0: a buffer
// built for a textured mapping is dropped.
void ogl2_face_buffers_check_mapping(Document* doc) {
    if (!doc->gpu_caches) return;
    const int n = doc_part_count(*doc);
    for (int p = 1; p <= n; ++p) {
        FaceVertexBuffer& fb = doc->gpu_caches[p].faces;
        if (doc->gpu_caches[p].material && fb.valid && fb.mapping_kind != 0)
            ogl2_face_buffer_free(&fb);
    }
}

void ogl2_clear_element_materials(Document* doc) {
    if (!doc || !doc->gpu_caches) return;
    for (int p = doc_part_count(*doc); p >= 1; --p) doc->gpu_caches[p].material = nullptr;
}

DisplayMaterial* ogl2_element_material(Document* doc, int part) {
    if (!doc->gpu_caches || part < 1 || part > doc_part_count(*doc)) return nullptr;
    return doc->gpu_caches[part].material;
}

void ogl2_material_texture_begin(const RenderPassArgs*, const GlslProgram* program) {
    if (program && program->handle != 0) {
        if (program->uni_mat_texture > 0) glUniform1iARB(program->uni_mat_texture, 0);
        return;
    }
    glMatrixMode(GL_TEXTURE);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
}

void ogl2_set_gl_material(const GlslProgram* program, const float rgba[4], float specular,
                          float shininess) {
    if (program && program->handle != 0) {
        if (program->uni_mat_color >= 0) glUniform4fvARB(program->uni_mat_color, 1, rgba);
        if (program->uni_mat_gloss_param >= 0)
            glUniform2fARB(program->uni_mat_gloss_param, specular, shininess);
        return;
    }
    const float spec[4] = {specular, specular, specular, rgba[3]};
    glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    glMaterialfv(GL_FRONT_AND_BACK, GL_SPECULAR, spec);
    glMaterialf(GL_FRONT_AND_BACK, GL_SHININESS, shininess);
}

void ogl2_apply_part_material(Document* doc, const RenderPassArgs*, const GlslProgram* program,
                              int part, double alpha) {
    const DisplayMaterial* m = ogl2_element_material(doc, part);
    float rgba[4] = {1, 1, 1, float(alpha)};
    if (m && m->pen != 0) {
        rgba[0] = m->colour[0];
        rgba[1] = m->colour[1];
        rgba[2] = m->colour[2];
        ogl2_set_gl_material(program, rgba, 1.4f, 90.0f);
    } else if (program && program->handle != 0) {
        if (program->uni_mat_color >= 0) glUniform4fvARB(program->uni_mat_color, 1, rgba);
    } else {
        glMaterialfv(GL_FRONT_AND_BACK, GL_AMBIENT, rgba);
        glMaterialfv(GL_FRONT_AND_BACK, GL_DIFFUSE, rgba);
    }
    if (program && program->handle != 0) {
        if (program->uni_mat_texture > 0 && program->uni_mat_texture_flag >= 0)
            glUniform1iARB(program->uni_mat_texture_flag, 0);
    } else {
        glDisable(GL_TEXTURE_2D);
    }
}

void ogl2_material_texture_end(const GlslProgram* program) {
    if (!program || program->handle == 0) {
        glDisable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, 0);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
}
