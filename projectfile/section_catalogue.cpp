// Section catalogue: names of the project and material library sections,
// and the declaration of all project sections (types and directory counts).
#include "projectfile/section_catalogue.h"

#include <algorithm>

#include "foundation/return_codes.h"
#include "model/curves.h"
#include "model/document.h"
#include "model/geometry_tables.h"
#include "projectfile/services_used.h"

namespace {

// Tag 123 carries a trailing TAB: files store the name that way and the
// reader finds the section only with it.
constexpr ProjfileName kProjectNames[PROJFILE_PROJECT_NAMES + 1] = {
    "",
    "DATATYPES",             // 1
    "FILETYPE",              // 2
    "OTHERINFO",             // 3
    "INFO",                  // 4
    "PLOTDATA",              // 5
    "KANTEN1",               // 6
    "KANTEN2",               // 7
    "FLAECHEN",              // 8
    "PUNKTE",                // 9
    "MAKROS",                // 10
    "REF_PUNKTE1",           // 11
    "REF_PUNKTE2",           // 12
    "MAKATTR",               // 13
    "ETIKETT",               // 14
    "SCHRAFFUR",             // 15
    "BEMASSUNG1",            // 16
    "BEMASSUNG2",            // 17
    "BEMASSUNG3",            // 18
    "TEXTE1",                // 19
    "TEXTE2",                // 20
    "GRUPPEN1",              // 21
    "GRUPPEN2",              // 22
    "SYMBOLE1",              // 23
    "SYMBOLE2",              // 24
    "SYMBOLE3",              // 25
    "BEMASSUNG4",            // 26
    "BEMASSUNG5",            // 27
    "SYMBOLE4",              // 28
    "ART_NR",                // 29
    "PREIS",                 // 30
    "MAT_PFAD",              // 31
    "BEZEICHNUNG",           // 32
    "ABMESSUNG",             // 33
    "KGRENZWINKEL",          // 34
    "G_PREIS",               // 35
    "G_BEZEICHNUNG",         // 36
    "G_ART_NR",              // 37
    "G_ABMESSUNG",           // 38
    "BEMASSUNG6",            // 39
    "GEWICHT",               // 40
    "STUCKKOPF",             // 41
    "SPLUS",                 // 42
    "SFELD1",                // 43
    "SFELD2",                // 44
    "SFELD3",                // 45
    "SFELD4",                // 46
    "SFELD5",                // 47
    "SFELD6",                // 48
    "SFELD7",                // 49
    "FORMUS",                // 50
    "LAYER",                 // 51
    "LAYER1",                // 52
    "LAYER2",                // 53
    "INFO2",                 // 54
    "ZEICHNG1",              // 55
    "ZEICHNG2",              // 56
    "INFO3",                 // 57
    "INFO4",                 // 58
    "INFO5",                 // 59
    "LAYNAME",               // 60
    "INTINFOS",              // 61
    "DOUBINFOS",             // 62
    "SFELD8",                // 63
    "SFELD9",                // 64
    "SFELD10",               // 65
    "LOGFONTS",              // 66
    "WINTEXT",               // 67
    "ZEICHNG3",              // 68
    "ZEICHNG4",              // 69
    "NEUMASS1",              // 70
    "PLOT_LAYERS",           // 71
    "LEADERS",               // 72
    "SF_LOGFONTS",           // 73
    "SF_TEXTS",              // 74
    "NEU_LOGFONTS",          // 75
    "NEU_TEXTS",             // 76
    "NEU_LEADERS",           // 77
    "PART_ATTRI2",           // 78
    "ALBUM_TCHAR",           // 79
    "ALBUM_INT",             // 80
    "ALBUM_DOUBLE",          // 81
    "ALBUM_BYTE",            // 82
    "ALB_ZEICHNG_INT",       // 83
    "ALB_ZEICHNG_DOUBLE",    // 84
    "ALB_ZEICHNG_TCHAR",     // 85
    "ALB_Z_SFELD_DOUB",      // 86
    "ALB_Z_SFELD_INT",       // 87
    "ALB_Z_SF_DOUB",         // 88
    "ALB_Z_SF_SHORT",        // 89
    "ALB_Z_SF_TCHAR",        // 90
    "ALB_Z_SF_DOU2",         // 91
    "ALB_SF_LOGFO",          // 92
    "ALB_SF_TEXTS",          // 93
    "LAYER3",                // 94
    "PLOTTERDATEN1",         // 95
    "NEUMASS2",              // 96
    "NEUMASS3",              // 97
    "NEUMASS4",              // 98
    "SCHRAFFUR_INT",         // 99
    "SCHRAFFUR_DOUBLE",      // 100
    "SYMBOL_KEY",            // 101
    "SYMBOL_INT",            // 102
    "SYMBOL_DOUBLE",         // 103
    "SYMBOL_CHAR",           // 104
    "SYMBOL_COLORREF",       // 105
    "LAYER4",                // 106
    "ALB_ANZTEXTLINES",      // 107
    "ALB_TEXTFONT",          // 108
    "ALB_TEXTS",             // 109
    "TAG_ALB_ZEICHNG_INT2",  // 110
    "TAG_ALB_ZEICHNG_DOU2",  // 111
    "PART_ATTR2I3",          // 112
    "NURSS_ANZ",             // 113
    "NURSS_MAKRO",           // 114
    "NURSS_KT",              // 115
    "NURSS_PT",              // 116
    "ASS_SCHNITT_ANZ",       // 117
    "ASS_SCHNITT_INT",       // 118
    "ASS_SCHNITT_DOUB",      // 119
    "ASS_SCHNITT_TCHAR",     // 120
    "PERSISTENTE_ID",        // 121
    "FOOP_DATEN_ANZ",        // 122
    "FOOP_DATEN_INT\t",      // 123
    "FOOP_DATEN_DOUB",       // 124
    "FOOP_DATEN_TCHAR",      // 125
    "PART_ATTR2I4",          // 126
    "KT_ATTRI1",             // 127
    "KT_ATTRI2",             // 128
    "KT_ATTRI3",             // 129
    "KT_ATTRI4",             // 130
    "KT_ATTRI5",             // 131
    "FOOP_DATEN_INT_1",      // 132
    "FOOP_DATEN_DOUB_1",     // 133
    "PK_STRINGS",            // 134
    "PK_INTS",               // 135
    "PK_BEZ_STRINGS",        // 136
    "KT_ATTRI6",             // 137
    "FOOP_DATEN_TCHAR1",     // 138
    "KT_ATTRI7",             // 139
    "GR_NEUATTRIS",          // 140
    "GEWICHT_NUMERISCH",     // 141
    "FLACHDATEN",            // 142
    "PERSISTENTE_ID_2",      // 143
    "TAG_ALB_SF_FONTS",      // 144
    "TEXT_ANZAHL",           // 145
    "TEXT_INT",              // 146
    "TEXT_DOUBLE",           // 147
    "TEXT_TCHAR",            // 148
    "TEXT_UNICODE",          // 149
    "LEADERS_1_INT",         // 150
    "LEADERS_INT",           // 151
    "LEADERS_DOUBLE",        // 152
    "OBJECT_UNIT_INT",       // 153
    "TEXT_INT2",             // 154
    "TEXT_INT3",             // 155
    "KT_ATTRI8",             // 156
    "FOOP_DATEN_TCHAR2",     // 157
    "THUMBNAILS_INFO",       // 158
    "THUMBNAILS",            // 159
    "ALBUM_VERSION",         // 160
    "TEXT_VERSION",          // 161
    "ASS_SCHNITT_INT1",      // 162
    "KOMPILIERDATUM",        // 163
    "ASS_SCHNITT_DOUBLE1",   // 164
    "ASS_SCHNITT_TCHAR1",    // 165
    "NEUMASS_INT1",          // 166
    "ALBUM_MULTI2DTEXT",     // 167
    "ALBUM_SYMBOL",          // 168
    "ALBUM_AUSSCHNITT",      // 169
    "ALBUM_DEVMODE",         // 170
    "NEUMASS_INT2",          // 171
    "NEUMASS_DOUBLE1",       // 172
    "SCHRANK_ANZAHL_INT",    // 173
    "SCHRANK_STRINGS",       // 174
    "FSCHRAFFUR_INTS",       // 175
    "SCHRAFFUR_DEF_INTS0",   // 176
    "SCHRAFFUR_DEF_INTS1",   // 177
    "SCHRAFFUR_DEF_DOUBS1",  // 178
    "SYMBOL_SCHRA_INTS0",    // 179
    "SYMBOL_SCHRA_INTS1",    // 180
    "SYMBOL_SCHRA_DOUBS1",   // 181
    "SYMBOL_SCHRA_TCHAR",    // 182
    "SYMBOL_SCHRA_INTS2",    // 183
    "SYMBOL_SCHRA_DOUBS2",   // 184
    "GRUPPEN_WINKEL",        // 185
    "STIFTZAHL_PLOTTER",     // 186
    "PLOT_STIFTWEITEN",      // 187
    "PLOT_STIFTFARBEN",      // 188
    "DOVUD_VERSION",         // 189
    "GR_NEUATTRIS_1",        // 190
    "TIEFE_F_CAM",           // 191
    "ASS_SCHNITT_INT2",      // 192
    "KT_ATTRI9",             // 193
    "SL_PERSISTENTE_ID",     // 194
    "KT_ATTRI10",            // 195
    "ALBUM_INT1",            // 196
    "NEUES_MATERIAL",        // 197
    "KERNMATERIAL",          // 198
    "PROJ_THUMB_REF",        // 199
    "PROJ_THUMB_DATA",       // 200
    "KT_ATTRI11",            // 201
    "FBL_INT",               // 202
    "FBL_DOUBLE",            // 203
    "FBL_CHAR",              // 204
    "PLOTMASS_INT",          // 205
    "PLOT_MASS_DOUBLE",      // 206
    "PLOT_MASS_CHAR",        // 207
    "FOOP_DATEN_INT_2",      // 208
    "FOOP_DATEN_TCHAR3",     // 209
    "FOOP_DATEN_DOUB_2",     // 210
    "FOOP_DATEN_INT_3",      // 211
    "KONSTRUKTIONSTYP",      // 212
    "G_KONSTRUKTIONSTYP",    // 213
    "PART_ATTR_HISTORY",     // 214
    "PART_WERKSTATT_FLAGS",  // 215
    "TAG_KANTEN2_NEU",       // 216
    "POSITIONS_NUMMER",      // 217
    "ACTION_STRING",         // 218
    "PART_TRIANG_INT_1",     // 219
    "PART_TRIANG_INT_2",     // 220
    "PART_TRIANG_INT_3",     // 221
    "PART_TRIANG_INT_4",     // 222
    "PART_NORMAL_INT_1",     // 223
    "PART_NORMAL_INT_2",     // 224
    "PART_NORMAL_INT_3",     // 225
    "PART_NORMAL_DOUB_1",    // 226
    "PART_NORMAL_DOUB_2",    // 227
    "PART_NORMAL_DOUB_3",    // 228
    "PART_PG_PID",           // 229
    "GRUP_PG_PID",           // 230
    "GRUP_OWN_PID",          // 231
    "GRUPPEN_NAME_NEU",      // 232
    "PART_REFPUNKTE_KOOS",   // 233
    "PART_REFPUNKTE_TYP",    // 234
    "PART_REFPUNKTE_PID",    // 235
    "GRUP_REFPUNKTE_ANZ",    // 236
    "GRUP_REFPUNKTE_KOOS",   // 237
    "GRUP_REFPUNKTE_TYP",    // 238
    "GRUP_REFPUNKTE_PID",    // 239
    "BEFEHLSGESCHICHTE",     // 240
    "LICHTQUELLEN_INT",      // 241
    "LICHTQUELLEN_DOUBLE",   // 242
    "KAMERA_INT",            // 243
    "KAMERA_DOUBLE",         // 244
    "PARTATTR_INVIS",        // 245
    "PARTATTR_FB1ID",        // 246
    "PARTATTR_FB2ID",        // 247
    "PARTATTR_ZUSCHLAG",     // 248
    "PARTATTR_AUFSCHLAG",    // 249
    "PARTATTR_GAMMA",        // 250
    "POINT_PID",             // 251
    "POINT_ASS_PID_UINT",    // 252
    "POINT_ASS_PID_INT",     // 253
    "EDGE_PID",              // 254
    "EDGE_ASS_PID_UINT",     // 255
    "EDGE_ASS_PID_INT",      // 256
    "FACE_PID",              // 257
    "FACE_ASS_PID_UINT",     // 258
    "FACE_ASS_PID_INT",      // 259
    "BG_DATA_INT",           // 260
    "BG_DATA_DOUB",          // 261
    "BG_DATA_CHAR",          // 262
    "SCHNITT_MASS_INT",      // 263
    "SCHNITT_MASS_UINT",     // 264
    "SCHNITT_MASS_INT2",     // 265
    "NGO_INT",               // 266
    "NGO_OBJEKTNAME",        // 267
    "NGO_ART_NR",            // 268
    "NGO_BEZEICHNUNG",       // 269
    "NGO_PREIS",             // 270
    "NGO_ABMESSUNG",         // 271
    "NGO_ATTRI1",            // 272
    "NGO_ATTRI2",            // 273
    "NGO_ATTRI3",            // 274
    "NGO_ATTRI4",            // 275
    "NGO_ATTRI5",            // 276
    "NGO_ATTRI6",            // 277
    "NGO_POSITIONSNUMMER",   // 278
    "NGO_KONSTRUTYP",        // 279
    "NGO_ACTION_STRING",     // 280
    "NGO_ANY_TAGS",          // 281
    "ASS_SCHNITT_INT3",      // 282
    "ASS_SCHNITT_DOUBLE2",   // 283
    "DUM_LAYER_SETS_CHAR",   // 284
    "DUM_LAYER_SETS_INT",    // 285
    "LAYER_SETS_CHAR1",      // 286
    "LAYER_SETS_INT1",       // 287
    "FOOP_DATEN_INT_4",      // 288
    "FOOP_DATEN_DOUB_3",     // 289
    "QRCODE_CHAR",           // 290
    "QRCODE_INT",            // 291
    "PARTATTR_CAB_NR",       // 292
    "GRUPPEN_BB_ORI",        // 293
    "GRUPPEN_BB_ZOOM",       // 294
    "LOC_COO_INT1",          // 295
    "LOC_COO_INT2",          // 296
    "LOC_COO_DOUB",          // 297
    "LOC_COO_TCHAR",         // 298
    "FBELAGID_INTS",         // 299
    "NEUE_MATERIAL_ID",      // 300
    "BEZIER_ANZ",            // 301
    "BEZIER_PAARE",          // 302
    "PART_MULTIPLIER",       // 303
    "GROUP_MULTIPLIER",      // 304
    "NGO_MULTIPLIER",        // 305
    "PROJ_MULTIPLIER",       // 306
    "GROUP_GEW_NUMERISCH",   // 307
    "NGO_GEW_NUMERISCH",     // 308
    "PROJ_GEW_NUMERISCH",    // 309
    "G_POSITIONSNUMMER",     // 310
    "PROJ_INT",              // 311
    "PROJ_OBJEKTNAME",       // 312
    "PROJ_ART_NR",           // 313
    "PROJ_BEZEICHNUNG",      // 314
    "PROJ_PREIS",            // 315
    "PROJ_ABMESSUNG",        // 316
    "PROJ_ATTRI1",           // 317
    "PROJ_ATTRI2",           // 318
    "PROJ_ATTRI3",           // 319
    "PROJ_ATTRI4",           // 320
    "PROJ_ATTRI5",           // 321
    "PROJ_ATTRI6",           // 322
    "PROJ_POSITIONSNUMMER",  // 323
    "PROJ_KONSTRUTYP",       // 324
    "PROJ_ACTION_STRING",    // 325
    "PROJ_ANY_TAGS",         // 326
    "GRUPPEN_FLAGS",         // 327
    "NGO_INT_ATTRIS",        // 328
    "GRUPPEN_ORI_KVO",       // 329
    "GRUPPEN_OFT",           // 330
    "GRUPPEN_LFT",           // 331
    "PART_OWN_COOS",         // 332
    "GROUP_OWN_COOS",        // 333
    "SL_ANZAHL_INT",         // 334
    "SL_LISTE_PID",          // 335
    "SL_LISTE_NAME_LANG",    // 336
    "SL_LISTE_NAME",         // 337
    "SL_LISTE_FLAGS",        // 338
    "SL_LISTE_SPALTENZAHL",  // 339
    "SL_LISTE_TEXTLANG",     // 340
    "SL_LISTE_TEXT",         // 341
    "SL_LISTE_TEXTFLAGS",    // 342
    "SL_LISTE_STIFTE",       // 343
    "SL_LISTE_FONT_LANG",    // 344
    "SL_LISTE_FONT",         // 345
    "SL_LISTE_FONT_ASCENT",  // 346
    "SL_LISTE_CELL_PAD",     // 347
    "SL_LISTE_LAY_EXISTS",   // 348
    "SL_LISTE_LAYER",        // 349
    "SL_SPALTE_PID",         // 350
    "SL_SPALTE_FLAGS",       // 351
    "SL_SPALTE_ATTR_ID",     // 352
    "SL_SPALTE_TYP",         // 353
    "SL_SPALTE_SORT_ORDER",  // 354
    "SL_SPALTE_FIL_FLAG",    // 355
    "SL_SPALTE_FIL_LIM",     // 356
    "SL_SPALTE_FIL_TLANG",   // 357
    "SL_SPALTE_FIL_TTEXT",   // 358
    "SL_SPALTE_TITEL_LANG",  // 359
    "SL_SPALTE_TITEL",       // 360
    "SL_SPALTE_TFLAGS",      // 361
    "SL_SPALTE_BREITE",      // 362
    "ASL_LISTE_PID",         // 363
    "ASL_MAX_HOEHE",         // 364
    "ASL_POS_ALIGN",         // 365
    "ASL_TEXTSTIFT",         // 366
    "ASL_FONTH",             // 367
    "ASL_FONT_FLANG",        // 368
    "ASL_FONT_FAMILY",       // 369
    "NGO_ANZAHL",            // 370
    "NGO_OWGN_PG_PIDS",      // 371
};

// The material library's section names, laid out like the project table: entry 0 is empty so tag t
// sits at index t, and tags 1 to 3 carry the same three names as the project table.
// projfile_material_section_names hands this table out together with PROJFILE_MATERIAL_NAMES, the
// highest material tag.
constexpr ProjfileName kMaterialNames[PROJFILE_MATERIAL_NAMES + 1] = {
    "",
    "DATATYPES",     // 1
    "FILETYPE",      // 2
    "OTHERINFO",     // 3
    "NMAT",          // 4
    "MATNAMES",      // 5
    "KOEFF",         // 6
    "TEXART",        // 7
    "TEXNAMES",      // 8
    "TEXPARS",       // 9
    "EXTPARS",       // 10
    "MINIMAT_SIZE",  // 11
    "MINIMAT_DATA",  // 12
    "TEXMAT1",       // 13
    "MATLONGNAMES",  // 14
};

// How the project writer declares a section: its element type and the
// directory count as a sum of up to two table sizes of the Document times a
// factor, plus a constant; the gate says when the count is 0 instead.
enum class Sym : uint8_t {
    // value_of answers counts.points, the Document's point count; PUNKTE declares three elements
    // per point and NURSS_PT one.
    P,
    // counts.edges, the Document's edge count; KANTEN1 takes four per edge, KANTEN2 and
    // TAG_KANTEN2_NEU two, and the KT_ATTRI sections from 1 to 256 per edge while edge attributes
    // are on.
    E,
    // counts.faces; only FLAECHEN uses it, two elements per face added to the face index term.
    F,
    // counts.face_indices, taken from doc_face_index_used; one element per used index, summed with
    // the faces term in FLAECHEN.
    FI,
    // counts.parts, the Document's parts.count; most per-part columns multiply it by their row
    // size, for example 100 per part for ART_NR.
    M,
    // counts.groups, the Document's groups.count; the group columns use it the same way, for
    // example 256 per group for GRUPPEN_NAME_NEU.
    G,
    // counts.dimensions, from dim_count.
    D,
    // counts.texts, from text2d_count.
    T,
    // counts.leaders, from text2d_leader_count.
    L,
    // counts.sheets, from plot_sheet_count; only ALBUM_INT1 uses it.
    S,
    // counts.part_pairs, the Document's part_pair_counter; the same value also opens the
    // kIfPartPairs gate when it is above 0.
    PP,
    // counts.sections, from section_count.
    X,
    // counts.coatings, the Document's fbl_count.
    FB,
    // counts.foop_records, the Document's foop_count.
    FO,
    // counts.ngos, the Document's ngos.count.
    NG,
    // counts.local_systems, the Document's ucs.stored_count.
    LC,
    // counts.background_images, the Document's images.count.
    BG,
    // counts.curve_pairs, the Document's Bezier pair count floored at 0.
    BZ,
    // counts.part_ref_points, which the caller passes in rather than having it read from the
    // Document.
    RP,
    // counts.group_ref_points, also passed in by the caller.
    GP,
    // counts.utf16_total, passed in by the caller; TEXT_UNICODE declares exactly this many
    // elements.
    U,
    // counts.generated_total, passed in by the caller; only ASS_SCHNITT_INT1 adds it, once, on top
    // of 17 per section.
    XE
};
// Gate decides whether projfile_declared_count keeps the computed count or answers 0 for it.
// kSymbols and kNotDeclared instead make that function fail, and declare_sections_for_counts skips
// both before it ever asks.
enum class Gate : uint8_t {
    kAlways,
    kIfUsed,            // a part column: 0 unless its column flag is set
    kIfEdgeAttributes,  // 0 unless edge attributes are shown (EA)
    kIfPartPairs,       // 0 unless the Document has part pairs
    kSymbols,           // declared by the symbol objects' own declaration
    kNotDeclared,       // no directory entry at all
};
// One summand of a directory count: the value of `sym` times `factor`. A slot written as {} has
// factor 0 and is skipped, so an entry without terms declares only its constant.
struct Term {
    // Which count value_of reads from ProjfileSectionCounts.
    Sym sym;
    // Elements per counted item; 0 marks an empty slot. Tag 13 ignores this value and multiplies
    // by the caller's row width instead.
    int32_t factor;
};
// One row of kDeclarations. The declared count is constant plus the sum of the two terms, or 0
// when the gate is closed.
struct Declaration {
    // The tag this row declares. Rows stand in tag order, so tag t is found at kDeclarations[t -
    // 1] without a search.
    int16_t tag;
    // Element type handed to projfile_declare_section; the table uses 0 to 5, 7, 8 and 10, with 0
    // only on kNotDeclared rows. projfile_section_type answers 0 for anything outside 1 to 8, so
    // rows of type 10 such as LOGFONTS read as 0 there while projfile_declared_count still returns
    // 10 for them.
    int8_t type;
    Gate gate;
    int8_t flag;  // column flag (1..38) of kIfUsed
    // Up to two terms; only FLAECHEN and ASS_SCHNITT_INT1 fill both slots.
    Term terms[2];
    int32_t constant;
};

// The declaration of every project section, one row per tag from 1 to PROJFILE_PROJECT_NAMES and,
// unlike the name tables, without an empty entry 0. Examples: 100 edges make KANTEN1 declare 400
// elements; 50 used face indices and 10 faces make FLAECHEN 50 + 20 = 70; 3 local systems make
// LOC_COO_DOUB 3 × 21 + 21 = 84; 2 coatings make FBL_INT 2 × 12 + 1 = 25.
constexpr Declaration kDeclarations[PROJFILE_PROJECT_NAMES] = {
    {1, 3, Gate::kAlways, 0, {}, 8},                              // DATATYPES
    {2, 1, Gate::kAlways, 0, {}, 20},                             // FILETYPE
    {3, 1, Gate::kAlways, 0, {}, 0},                              // OTHERINFO
    {4, 4, Gate::kAlways, 0, {}, 19},                             // INFO
    {5, 7, Gate::kAlways, 0, {}, 2},                              // PLOTDATA
    {6, 4, Gate::kAlways, 0, {{Sym::E, 4}}, 0},                   // KANTEN1
    {7, 1, Gate::kAlways, 0, {{Sym::E, 2}}, 0},                   // KANTEN2
    {8, 4, Gate::kAlways, 0, {{Sym::FI, 1}, {Sym::F, 2}}, 0},     // FLAECHEN
    {9, 7, Gate::kAlways, 0, {{Sym::P, 3}}, 0},                   // PUNKTE
    {10, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                  // MAKROS
    {11, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                  // REF_PUNKTE1
    {12, 7, Gate::kAlways, 0, {{Sym::M, 12}}, 0},                 // REF_PUNKTE2
    {13, 1, Gate::kIfUsed, 1, {{Sym::M, 256}}, 0},                // MAKATTR
    {14, 4, Gate::kAlways, 0, {}, 0},                             // ETIKETT
    {15, 7, Gate::kAlways, 0, {}, 0},                             // SCHRAFFUR
    {16, 7, Gate::kAlways, 0, {}, 0},                             // BEMASSUNG1
    {17, 4, Gate::kAlways, 0, {}, 0},                             // BEMASSUNG2
    {18, 7, Gate::kAlways, 0, {}, 0},                             // BEMASSUNG3
    {19, 1, Gate::kAlways, 0, {}, 0},                             // TEXTE1
    {20, 1, Gate::kAlways, 0, {}, 0},                             // TEXTE2
    {21, 4, Gate::kAlways, 0, {{Sym::G, 21}}, 0},                 // GRUPPEN1
    {22, 1, Gate::kAlways, 0, {{Sym::G, 60}}, 0},                 // GRUPPEN2
    {23, 4, Gate::kAlways, 0, {}, 0},                             // SYMBOLE1
    {24, 7, Gate::kAlways, 0, {}, 0},                             // SYMBOLE2
    {25, 1, Gate::kAlways, 0, {}, 0},                             // SYMBOLE3
    {26, 1, Gate::kAlways, 0, {}, 6},                             // BEMASSUNG4
    {27, 1, Gate::kAlways, 0, {}, 0},                             // BEMASSUNG5
    {28, 7, Gate::kAlways, 0, {}, 0},                             // SYMBOLE4
    {29, 1, Gate::kIfUsed, 2, {{Sym::M, 100}}, 0},                // ART_NR
    {30, 1, Gate::kIfUsed, 3, {{Sym::M, 40}}, 0},                 // PREIS
    {31, 1, Gate::kIfUsed, 4, {{Sym::M, 512}}, 0},                // MAT_PFAD
    {32, 1, Gate::kIfUsed, 5, {{Sym::M, 100}}, 0},                // BEZEICHNUNG
    {33, 1, Gate::kIfUsed, 6, {{Sym::M, 60}}, 0},                 // ABMESSUNG
    {34, 7, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                  // KGRENZWINKEL
    {35, 1, Gate::kAlways, 0, {{Sym::G, 40}}, 0},                 // G_PREIS
    {36, 1, Gate::kAlways, 0, {{Sym::G, 100}}, 0},                // G_BEZEICHNUNG
    {37, 1, Gate::kAlways, 0, {{Sym::G, 100}}, 0},                // G_ART_NR
    {38, 1, Gate::kAlways, 0, {{Sym::G, 60}}, 0},                 // G_ABMESSUNG
    {39, 4, Gate::kAlways, 0, {}, 0},                             // BEMASSUNG6
    {40, 1, Gate::kIfUsed, 7, {{Sym::M, 40}}, 0},                 // GEWICHT
    {41, 1, Gate::kAlways, 0, {}, 0},                             // STUCKKOPF
    {42, 1, Gate::kAlways, 0, {}, 0},                             // SPLUS
    {43, 4, Gate::kAlways, 0, {}, 0},                             // SFELD1
    {44, 7, Gate::kAlways, 0, {}, 0},                             // SFELD2
    {45, 4, Gate::kAlways, 0, {}, 0},                             // SFELD3
    {46, 1, Gate::kAlways, 0, {}, 0},                             // SFELD4
    {47, 3, Gate::kAlways, 0, {}, 0},                             // SFELD5
    {48, 7, Gate::kAlways, 0, {}, 0},                             // SFELD6
    {49, 1, Gate::kAlways, 0, {}, 0},                             // SFELD7
    {50, 1, Gate::kAlways, 0, {}, 0},                             // FORMUS
    {51, 3, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                  // LAYER
    {52, 1, Gate::kAlways, 0, {}, 512},                           // LAYER1
    {53, 4, Gate::kAlways, 0, {}, 1},                             // LAYER2
    {54, 4, Gate::kAlways, 0, {}, 0},                             // INFO2
    {55, 4, Gate::kAlways, 0, {}, 0},                             // ZEICHNG1
    {56, 7, Gate::kAlways, 0, {}, 0},                             // ZEICHNG2
    {57, 7, Gate::kAlways, 0, {}, 0},                             // INFO3
    {58, 3, Gate::kAlways, 0, {}, 20},                            // INFO4
    {59, 1, Gate::kAlways, 0, {}, 0},                             // INFO5
    {60, 1, Gate::kAlways, 0, {}, 16384},                         // LAYNAME
    {61, 4, Gate::kAlways, 0, {}, 20},                            // INTINFOS
    {62, 7, Gate::kAlways, 0, {}, 20},                            // DOUBINFOS
    {63, 4, Gate::kAlways, 0, {}, 0},                             // SFELD8
    {64, 1, Gate::kAlways, 0, {}, 0},                             // SFELD9
    {65, 7, Gate::kAlways, 0, {}, 0},                             // SFELD10
    {66, 10, Gate::kAlways, 0, {}, 0},                            // LOGFONTS
    {67, 10, Gate::kAlways, 0, {}, 0},                            // WINTEXT
    {68, 1, Gate::kAlways, 0, {}, 0},                             // ZEICHNG3
    {69, 4, Gate::kAlways, 0, {}, 0},                             // ZEICHNG4
    {70, 4, Gate::kAlways, 0, {{Sym::D, 2}}, 0},                  // NEUMASS1
    {71, 1, Gate::kAlways, 0, {}, 0},                             // PLOT_LAYERS
    {72, 10, Gate::kAlways, 0, {}, 0},                            // LEADERS
    {73, 10, Gate::kAlways, 0, {}, 0},                            // SF_LOGFONTS
    {74, 10, Gate::kAlways, 0, {}, 0},                            // SF_TEXTS
    {75, 10, Gate::kAlways, 0, {}, 0},                            // NEU_LOGFONTS
    {76, 10, Gate::kAlways, 0, {}, 0},                            // NEU_TEXTS
    {77, 10, Gate::kAlways, 0, {}, 0},                            // NEU_LEADERS
    {78, 1, Gate::kIfUsed, 13, {{Sym::M, 320}}, 0},               // PART_ATTRI2
    {79, 1, Gate::kAlways, 0, {}, 0},                             // ALBUM_TCHAR
    {80, 4, Gate::kAlways, 0, {}, 0},                             // ALBUM_INT
    {81, 7, Gate::kAlways, 0, {}, 0},                             // ALBUM_DOUBLE
    {82, 2, Gate::kAlways, 0, {}, 0},                             // ALBUM_BYTE
    {83, 4, Gate::kAlways, 0, {}, 0},                             // ALB_ZEICHNG_INT
    {84, 7, Gate::kAlways, 0, {}, 0},                             // ALB_ZEICHNG_DOUBLE
    {85, 1, Gate::kAlways, 0, {}, 0},                             // ALB_ZEICHNG_TCHAR
    {86, 7, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SFELD_DOUB
    {87, 4, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SFELD_INT
    {88, 7, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SF_DOUB
    {89, 3, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SF_SHORT
    {90, 1, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SF_TCHAR
    {91, 7, Gate::kAlways, 0, {}, 0},                             // ALB_Z_SF_DOU2
    {92, 10, Gate::kAlways, 0, {}, 0},                            // ALB_SF_LOGFO
    {93, 10, Gate::kAlways, 0, {}, 0},                            // ALB_SF_TEXTS
    {94, 1, Gate::kAlways, 0, {}, 256},                           // LAYER3
    {95, 4, Gate::kAlways, 0, {{Sym::D, 44}}, 0},                 // PLOTTERDATEN1
    {96, 7, Gate::kAlways, 0, {{Sym::D, 14}}, 0},                 // NEUMASS2
    {97, 1, Gate::kAlways, 0, {{Sym::D, 682}}, 0},                // NEUMASS3
    {98, 10, Gate::kAlways, 0, {}, 0},                            // NEUMASS4
    {99, 4, Gate::kAlways, 0, {}, 0},                             // SCHRAFFUR_INT
    {100, 7, Gate::kAlways, 0, {}, 0},                            // SCHRAFFUR_DOUBLE
    {101, 4, Gate::kSymbols, 0, {}, 0},                           // SYMBOL_KEY
    {102, 4, Gate::kSymbols, 0, {}, 0},                           // SYMBOL_INT
    {103, 7, Gate::kSymbols, 0, {}, 0},                           // SYMBOL_DOUBLE
    {104, 1, Gate::kSymbols, 0, {}, 0},                           // SYMBOL_CHAR
    {105, 5, Gate::kSymbols, 0, {}, 0},                           // SYMBOL_COLORREF
    {106, 4, Gate::kAlways, 0, {}, 512},                          // LAYER4
    {107, 4, Gate::kAlways, 0, {}, 0},                            // ALB_ANZTEXTLINES
    {108, 10, Gate::kAlways, 0, {}, 0},                           // ALB_TEXTFONT
    {109, 10, Gate::kAlways, 0, {}, 0},                           // ALB_TEXTS
    {110, 4, Gate::kAlways, 0, {}, 0},                            // TAG_ALB_ZEICHNG_INT2
    {111, 7, Gate::kAlways, 0, {}, 0},                            // TAG_ALB_ZEICHNG_DOU2
    {112, 1, Gate::kIfUsed, 18, {{Sym::M, 128}}, 0},              // PART_ATTR2I3
    {113, 4, Gate::kAlways, 0, {{Sym::PP, 1}}, 0},                // NURSS_ANZ
    {114, 4, Gate::kIfPartPairs, 0, {{Sym::M, 4}}, 0},            // NURSS_MAKRO
    {115, 7, Gate::kIfPartPairs, 0, {{Sym::E, 1}}, 0},            // NURSS_KT
    {116, 7, Gate::kIfPartPairs, 0, {{Sym::P, 1}}, 0},            // NURSS_PT
    {117, 4, Gate::kAlways, 0, {{Sym::X, 1}}, 0},                 // ASS_SCHNITT_ANZ
    {118, 4, Gate::kAlways, 0, {{Sym::X, 17}}, 0},                // ASS_SCHNITT_INT
    {119, 7, Gate::kAlways, 0, {{Sym::X, 23}}, 0},                // ASS_SCHNITT_DOUB
    {120, 1, Gate::kAlways, 0, {{Sym::X, 80}}, 0},                // ASS_SCHNITT_TCHAR
    {121, 4, Gate::kIfUsed, 22, {{Sym::M, 2}}, 0},                // PERSISTENTE_ID
    {122, 4, Gate::kAlways, 0, {{Sym::FO, 1}}, 0},                // FOOP_DATEN_ANZ
    {123, 4, Gate::kAlways, 0, {{Sym::FO, 58}}, 0},               // FOOP_DATEN_INT
    {124, 7, Gate::kAlways, 0, {{Sym::FO, 63}}, 0},               // FOOP_DATEN_DOUB
    {125, 1, Gate::kAlways, 0, {{Sym::FO, 512}}, 0},              // FOOP_DATEN_TCHAR
    {126, 1, Gate::kIfUsed, 19, {{Sym::M, 70}}, 0},               // PART_ATTR2I4
    {127, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 2}}, 0},       // KT_ATTRI1
    {128, 7, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI2
    {129, 1, Gate::kIfEdgeAttributes, 0, {{Sym::E, 256}}, 0},     // KT_ATTRI3
    {130, 7, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI4
    {131, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 2}}, 0},       // KT_ATTRI5
    {132, 4, Gate::kAlways, 0, {{Sym::FO, 20}}, 0},               // FOOP_DATEN_INT_1
    {133, 7, Gate::kAlways, 0, {{Sym::FO, 30}}, 0},               // FOOP_DATEN_DOUB_1
    {134, 1, Gate::kAlways, 0, {}, 768},                          // PK_STRINGS
    {135, 4, Gate::kAlways, 0, {}, 36},                           // PK_INTS
    {136, 1, Gate::kAlways, 0, {}, 384},                          // PK_BEZ_STRINGS
    {137, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI6
    {138, 1, Gate::kAlways, 0, {{Sym::FO, 128}}, 0},              // FOOP_DATEN_TCHAR1
    {139, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI7
    {140, 1, Gate::kAlways, 0, {{Sym::G, 320}}, 0},               // GR_NEUATTRIS
    {141, 7, Gate::kIfUsed, 16, {{Sym::M, 1}}, 0},                // GEWICHT_NUMERISCH
    {142, 4, Gate::kIfUsed, 34, {{Sym::M, 4}}, 0},                // FLACHDATEN
    {143, 4, Gate::kIfUsed, 23, {{Sym::M, 1}}, 0},                // PERSISTENTE_ID_2
    {144, 0, Gate::kNotDeclared, 0, {}, 0},                       // TAG_ALB_SF_FONTS
    {145, 4, Gate::kAlways, 0, {}, 1},                            // TEXT_ANZAHL
    {146, 4, Gate::kAlways, 0, {{Sym::T, 11}}, 0},                // TEXT_INT
    {147, 7, Gate::kAlways, 0, {{Sym::T, 6}}, 0},                 // TEXT_DOUBLE
    {148, 1, Gate::kAlways, 0, {{Sym::T, 32}}, 0},                // TEXT_TCHAR
    {149, 8, Gate::kAlways, 0, {{Sym::U, 1}}, 0},                 // TEXT_UNICODE
    {150, 4, Gate::kAlways, 0, {}, 1},                            // LEADERS_1_INT
    {151, 4, Gate::kAlways, 0, {{Sym::L, 6}}, 0},                 // LEADERS_INT
    {152, 7, Gate::kAlways, 0, {{Sym::L, 4}}, 0},                 // LEADERS_DOUBLE
    {153, 0, Gate::kNotDeclared, 0, {}, 0},                       // OBJECT_UNIT_INT
    {154, 0, Gate::kNotDeclared, 0, {}, 0},                       // TEXT_INT2
    {155, 0, Gate::kNotDeclared, 0, {}, 0},                       // TEXT_INT3
    {156, 1, Gate::kIfEdgeAttributes, 0, {{Sym::E, 128}}, 0},     // KT_ATTRI8
    {157, 1, Gate::kAlways, 0, {{Sym::FO, 128}}, 0},              // FOOP_DATEN_TCHAR2
    {158, 0, Gate::kNotDeclared, 0, {}, 0},                       // THUMBNAILS_INFO
    {159, 0, Gate::kNotDeclared, 0, {}, 0},                       // THUMBNAILS
    {160, 4, Gate::kAlways, 0, {}, 1},                            // ALBUM_VERSION
    {161, 4, Gate::kAlways, 0, {}, 2},                            // TEXT_VERSION
    {162, 4, Gate::kAlways, 0, {{Sym::X, 17}, {Sym::XE, 1}}, 0},  // ASS_SCHNITT_INT1
    {163, 0, Gate::kNotDeclared, 0, {}, 0},                       // KOMPILIERDATUM
    {164, 7, Gate::kAlways, 0, {{Sym::X, 6}}, 0},                 // ASS_SCHNITT_DOUBLE1
    {165, 1, Gate::kAlways, 0, {{Sym::X, 32}}, 0},                // ASS_SCHNITT_TCHAR1
    {166, 4, Gate::kAlways, 0, {{Sym::D, 2}}, 0},                 // NEUMASS_INT1
    {167, 4, Gate::kAlways, 0, {}, 1},                            // ALBUM_MULTI2DTEXT
    {168, 4, Gate::kAlways, 0, {}, 1},                            // ALBUM_SYMBOL
    {169, 4, Gate::kAlways, 0, {}, 1},                            // ALBUM_AUSSCHNITT
    {170, 1, Gate::kAlways, 0, {}, 1},                            // ALBUM_DEVMODE
    {171, 4, Gate::kAlways, 0, {{Sym::D, 1}}, 0},                 // NEUMASS_INT2
    {172, 7, Gate::kAlways, 0, {{Sym::D, 10}}, 0},                // NEUMASS_DOUBLE1
    {173, 4, Gate::kAlways, 0, {}, 0},                            // SCHRANK_ANZAHL_INT
    {174, 1, Gate::kAlways, 0, {}, 0},                            // SCHRANK_STRINGS
    {175, 4, Gate::kAlways, 0, {}, 0},                            // FSCHRAFFUR_INTS
    {176, 4, Gate::kAlways, 0, {}, 1},                            // SCHRAFFUR_DEF_INTS0
    {177, 4, Gate::kAlways, 0, {}, 0},                            // SCHRAFFUR_DEF_INTS1
    {178, 7, Gate::kAlways, 0, {}, 0},                            // SCHRAFFUR_DEF_DOUBS1
    {179, 4, Gate::kAlways, 0, {}, 1},                            // SYMBOL_SCHRA_INTS0
    {180, 4, Gate::kAlways, 0, {}, 0},                            // SYMBOL_SCHRA_INTS1
    {181, 7, Gate::kAlways, 0, {}, 0},                            // SYMBOL_SCHRA_DOUBS1
    {182, 1, Gate::kAlways, 0, {}, 0},                            // SYMBOL_SCHRA_TCHAR
    {183, 4, Gate::kAlways, 0, {}, 0},                            // SYMBOL_SCHRA_INTS2
    {184, 7, Gate::kAlways, 0, {}, 0},                            // SYMBOL_SCHRA_DOUBS2
    {185, 7, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUPPEN_WINKEL
    {186, 4, Gate::kAlways, 0, {}, 2},                            // STIFTZAHL_PLOTTER
    {187, 7, Gate::kAlways, 0, {}, 20},                           // PLOT_STIFTWEITEN
    {188, 7, Gate::kAlways, 0, {}, 177},                          // PLOT_STIFTFARBEN
    {189, 2, Gate::kAlways, 0, {}, 0},                            // DOVUD_VERSION
    {190, 1, Gate::kAlways, 0, {{Sym::G, 64}}, 0},                // GR_NEUATTRIS_1
    {191, 7, Gate::kIfUsed, 24, {{Sym::M, 1}}, 0},                // TIEFE_F_CAM
    {192, 4, Gate::kAlways, 0, {{Sym::X, 1}}, 0},                 // ASS_SCHNITT_INT2
    {193, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI9
    {194, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // SL_PERSISTENTE_ID
    {195, 7, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI10
    {196, 4, Gate::kAlways, 0, {{Sym::S, 1}}, 0},                 // ALBUM_INT1
    {197, 1, Gate::kAlways, 0, {}, 0},                            // NEUES_MATERIAL
    {198, 1, Gate::kIfUsed, 36, {{Sym::M, 256}}, 0},              // KERNMATERIAL
    {199, 4, Gate::kAlways, 0, {}, 0},                            // PROJ_THUMB_REF
    {200, 2, Gate::kAlways, 0, {}, 0},                            // PROJ_THUMB_DATA
    {201, 4, Gate::kIfEdgeAttributes, 0, {{Sym::E, 1}}, 0},       // KT_ATTRI11
    {202, 4, Gate::kAlways, 0, {{Sym::FB, 12}}, 1},               // FBL_INT
    {203, 7, Gate::kAlways, 0, {{Sym::FB, 10}}, 0},               // FBL_DOUBLE
    {204, 1, Gate::kAlways, 0, {{Sym::FB, 640}}, 0},              // FBL_CHAR
    {205, 4, Gate::kAlways, 0, {}, 0},                            // PLOTMASS_INT
    {206, 7, Gate::kAlways, 0, {}, 0},                            // PLOT_MASS_DOUBLE
    {207, 1, Gate::kAlways, 0, {}, 0},                            // PLOT_MASS_CHAR
    {208, 4, Gate::kAlways, 0, {{Sym::FO, 4}}, 0},                // FOOP_DATEN_INT_2
    {209, 1, Gate::kAlways, 0, {{Sym::FO, 256}}, 0},              // FOOP_DATEN_TCHAR3
    {210, 7, Gate::kAlways, 0, {{Sym::FO, 30}}, 0},               // FOOP_DATEN_DOUB_2
    {211, 4, Gate::kAlways, 0, {{Sym::FO, 1}}, 0},                // FOOP_DATEN_INT_3
    {212, 1, Gate::kIfUsed, 14, {{Sym::M, 100}}, 0},              // KONSTRUKTIONSTYP
    {213, 1, Gate::kAlways, 0, {{Sym::G, 100}}, 0},               // G_KONSTRUKTIONSTYP
    {214, 1, Gate::kIfUsed, 17, {{Sym::M, 128}}, 0},              // PART_ATTR_HISTORY
    {215, 4, Gate::kIfUsed, 20, {{Sym::M, 1}}, 0},                // PART_WERKSTATT_FLAGS
    {216, 4, Gate::kAlways, 0, {{Sym::E, 2}}, 0},                 // TAG_KANTEN2_NEU
    {217, 1, Gate::kIfUsed, 37, {{Sym::M, 256}}, 0},              // POSITIONS_NUMMER
    {218, 1, Gate::kIfUsed, 38, {{Sym::M, 256}}, 0},              // ACTION_STRING
    {219, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_TRIANG_INT_1
    {220, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_TRIANG_INT_2
    {221, 4, Gate::kAlways, 0, {}, 0},                            // PART_TRIANG_INT_3
    {222, 4, Gate::kAlways, 0, {}, 0},                            // PART_TRIANG_INT_4
    {223, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_NORMAL_INT_1
    {224, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_NORMAL_INT_2
    {225, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_NORMAL_INT_3
    {226, 7, Gate::kAlways, 0, {{Sym::M, 9}}, 0},                 // PART_NORMAL_DOUB_1
    {227, 7, Gate::kAlways, 0, {}, 0},                            // PART_NORMAL_DOUB_2
    {228, 7, Gate::kAlways, 0, {}, 0},                            // PART_NORMAL_DOUB_3
    {229, 4, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_PG_PID
    {230, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUP_PG_PID
    {231, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUP_OWN_PID
    {232, 1, Gate::kAlways, 0, {{Sym::G, 256}}, 0},               // GRUPPEN_NAME_NEU
    {233, 7, Gate::kAlways, 0, {{Sym::RP, 3}}, 0},                // PART_REFPUNKTE_KOOS
    {234, 4, Gate::kAlways, 0, {{Sym::RP, 1}}, 0},                // PART_REFPUNKTE_TYP
    {235, 4, Gate::kAlways, 0, {{Sym::RP, 1}}, 0},                // PART_REFPUNKTE_PID
    {236, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUP_REFPUNKTE_ANZ
    {237, 7, Gate::kAlways, 0, {{Sym::GP, 3}}, 0},                // GRUP_REFPUNKTE_KOOS
    {238, 4, Gate::kAlways, 0, {{Sym::GP, 1}}, 0},                // GRUP_REFPUNKTE_TYP
    {239, 4, Gate::kAlways, 0, {{Sym::GP, 1}}, 0},                // GRUP_REFPUNKTE_PID
    {240, 4, Gate::kAlways, 0, {}, 32770},                        // BEFEHLSGESCHICHTE
    {241, 4, Gate::kAlways, 0, {}, 2},                            // LICHTQUELLEN_INT
    {242, 7, Gate::kAlways, 0, {}, 0},                            // LICHTQUELLEN_DOUBLE
    {243, 4, Gate::kAlways, 0, {}, 3},                            // KAMERA_INT
    {244, 7, Gate::kAlways, 0, {}, 23},                           // KAMERA_DOUBLE
    {245, 4, Gate::kIfUsed, 27, {{Sym::M, 1}}, 0},                // PARTATTR_INVIS
    {246, 4, Gate::kIfUsed, 29, {{Sym::M, 1}}, 0},                // PARTATTR_FB1ID
    {247, 4, Gate::kIfUsed, 30, {{Sym::M, 1}}, 0},                // PARTATTR_FB2ID
    {248, 7, Gate::kIfUsed, 31, {{Sym::M, 1}}, 0},                // PARTATTR_ZUSCHLAG
    {249, 7, Gate::kIfUsed, 32, {{Sym::M, 1}}, 0},                // PARTATTR_AUFSCHLAG
    {250, 7, Gate::kIfUsed, 33, {{Sym::M, 1}}, 0},                // PARTATTR_GAMMA
    {251, 4, Gate::kAlways, 0, {}, 0},                            // POINT_PID
    {252, 4, Gate::kAlways, 0, {}, 0},                            // POINT_ASS_PID_UINT
    {253, 4, Gate::kAlways, 0, {}, 0},                            // POINT_ASS_PID_INT
    {254, 4, Gate::kAlways, 0, {}, 0},                            // EDGE_PID
    {255, 4, Gate::kAlways, 0, {}, 0},                            // EDGE_ASS_PID_UINT
    {256, 4, Gate::kAlways, 0, {}, 0},                            // EDGE_ASS_PID_INT
    {257, 4, Gate::kAlways, 0, {}, 0},                            // FACE_PID
    {258, 4, Gate::kAlways, 0, {}, 0},                            // FACE_ASS_PID_UINT
    {259, 4, Gate::kAlways, 0, {}, 0},                            // FACE_ASS_PID_INT
    {260, 4, Gate::kAlways, 0, {{Sym::BG, 1}}, 5},                // BG_DATA_INT
    {261, 7, Gate::kAlways, 0, {{Sym::BG, 14}}, 1},               // BG_DATA_DOUB
    {262, 1, Gate::kAlways, 0, {{Sym::BG, 260}}, 0},              // BG_DATA_CHAR
    {263, 4, Gate::kAlways, 0, {}, 0},                            // SCHNITT_MASS_INT
    {264, 4, Gate::kAlways, 0, {}, 0},                            // SCHNITT_MASS_UINT
    {265, 4, Gate::kAlways, 0, {}, 0},                            // SCHNITT_MASS_INT2
    {266, 4, Gate::kAlways, 0, {}, 0},                            // NGO_INT
    {267, 1, Gate::kAlways, 0, {}, 0},                            // NGO_OBJEKTNAME
    {268, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ART_NR
    {269, 1, Gate::kAlways, 0, {}, 0},                            // NGO_BEZEICHNUNG
    {270, 1, Gate::kAlways, 0, {}, 0},                            // NGO_PREIS
    {271, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ABMESSUNG
    {272, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI1
    {273, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI2
    {274, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI3
    {275, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI4
    {276, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI5
    {277, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ATTRI6
    {278, 1, Gate::kAlways, 0, {}, 0},                            // NGO_POSITIONSNUMMER
    {279, 1, Gate::kAlways, 0, {}, 0},                            // NGO_KONSTRUTYP
    {280, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ACTION_STRING
    {281, 1, Gate::kAlways, 0, {}, 0},                            // NGO_ANY_TAGS
    {282, 4, Gate::kAlways, 0, {{Sym::X, 1}}, 0},                 // ASS_SCHNITT_INT3
    {283, 7, Gate::kAlways, 0, {{Sym::X, 19}}, 0},                // ASS_SCHNITT_DOUBLE2
    {284, 0, Gate::kNotDeclared, 0, {}, 0},                       // DUM_LAYER_SETS_CHAR
    {285, 0, Gate::kNotDeclared, 0, {}, 0},                       // DUM_LAYER_SETS_INT
    {286, 1, Gate::kAlways, 0, {}, 0},                            // LAYER_SETS_CHAR1
    {287, 4, Gate::kAlways, 0, {}, 0},                            // LAYER_SETS_INT1
    {288, 4, Gate::kAlways, 0, {{Sym::FO, 1}}, 0},                // FOOP_DATEN_INT_4
    {289, 7, Gate::kAlways, 0, {{Sym::FO, 1}}, 0},                // FOOP_DATEN_DOUB_3
    {290, 1, Gate::kAlways, 0, {}, 0},                            // QRCODE_CHAR
    {291, 4, Gate::kAlways, 0, {}, 3},                            // QRCODE_INT
    {292, 4, Gate::kIfUsed, 28, {{Sym::M, 1}}, 0},                // PARTATTR_CAB_NR
    {293, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUPPEN_BB_ORI
    {294, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUPPEN_BB_ZOOM
    {295, 4, Gate::kAlways, 0, {}, 3},                            // LOC_COO_INT1
    {296, 4, Gate::kAlways, 0, {{Sym::LC, 1}}, 0},                // LOC_COO_INT2
    {297, 7, Gate::kAlways, 0, {{Sym::LC, 21}}, 21},              // LOC_COO_DOUB
    {298, 1, Gate::kAlways, 0, {{Sym::LC, 256}}, 0},              // LOC_COO_TCHAR
    {299, 4, Gate::kAlways, 0, {}, 0},                            // FBELAGID_INTS
    {300, 4, Gate::kAlways, 0, {}, 0},                            // NEUE_MATERIAL_ID
    {301, 4, Gate::kAlways, 0, {}, 1},                            // BEZIER_ANZ
    {302, 4, Gate::kAlways, 0, {{Sym::BZ, 2}}, 0},                // BEZIER_PAARE
    {303, 7, Gate::kAlways, 0, {{Sym::M, 1}}, 0},                 // PART_MULTIPLIER
    {304, 7, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GROUP_MULTIPLIER
    {305, 7, Gate::kAlways, 0, {{Sym::NG, 1}}, 0},                // NGO_MULTIPLIER
    {306, 7, Gate::kAlways, 0, {}, 0},                            // PROJ_MULTIPLIER
    {307, 7, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GROUP_GEW_NUMERISCH
    {308, 7, Gate::kAlways, 0, {{Sym::NG, 1}}, 0},                // NGO_GEW_NUMERISCH
    {309, 7, Gate::kAlways, 0, {}, 0},                            // PROJ_GEW_NUMERISCH
    {310, 1, Gate::kAlways, 0, {{Sym::G, 256}}, 0},               // G_POSITIONSNUMMER
    {311, 4, Gate::kAlways, 0, {}, 0},                            // PROJ_INT
    {312, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_OBJEKTNAME
    {313, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ART_NR
    {314, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_BEZEICHNUNG
    {315, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_PREIS
    {316, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ABMESSUNG
    {317, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI1
    {318, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI2
    {319, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI3
    {320, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI4
    {321, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI5
    {322, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ATTRI6
    {323, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_POSITIONSNUMMER
    {324, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_KONSTRUTYP
    {325, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ACTION_STRING
    {326, 1, Gate::kAlways, 0, {}, 0},                            // PROJ_ANY_TAGS
    {327, 4, Gate::kAlways, 0, {{Sym::G, 1}}, 0},                 // GRUPPEN_FLAGS
    {328, 4, Gate::kAlways, 0, {}, 0},                            // NGO_INT_ATTRIS
    {329, 1, Gate::kAlways, 0, {}, 0},                            // GRUPPEN_ORI_KVO
    {330, 1, Gate::kAlways, 0, {}, 0},                            // GRUPPEN_OFT
    {331, 1, Gate::kAlways, 0, {}, 0},                            // GRUPPEN_LFT
    {332, 7, Gate::kAlways, 0, {{Sym::M, 6}}, 0},                 // PART_OWN_COOS
    {333, 7, Gate::kAlways, 0, {{Sym::G, 6}}, 0},                 // GROUP_OWN_COOS
    {334, 4, Gate::kAlways, 0, {}, 1},                            // SL_ANZAHL_INT
    {335, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_PID
    {336, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_NAME_LANG
    {337, 8, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_NAME
    {338, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_FLAGS
    {339, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_SPALTENZAHL
    {340, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_TEXTLANG
    {341, 8, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_TEXT
    {342, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_TEXTFLAGS
    {343, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_STIFTE
    {344, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_FONT_LANG
    {345, 8, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_FONT
    {346, 7, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_FONT_ASCENT
    {347, 7, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_CELL_PAD
    {348, 4, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_LAY_EXISTS
    {349, 1, Gate::kAlways, 0, {}, 0},                            // SL_LISTE_LAYER
    {350, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_PID
    {351, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_FLAGS
    {352, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_ATTR_ID
    {353, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_TYP
    {354, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_SORT_ORDER
    {355, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_FIL_FLAG
    {356, 7, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_FIL_LIM
    {357, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_FIL_TLANG
    {358, 8, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_FIL_TTEXT
    {359, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_TITEL_LANG
    {360, 8, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_TITEL
    {361, 4, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_TFLAGS
    {362, 7, Gate::kAlways, 0, {}, 0},                            // SL_SPALTE_BREITE
    {363, 4, Gate::kAlways, 0, {}, 0},                            // ASL_LISTE_PID
    {364, 7, Gate::kAlways, 0, {}, 0},                            // ASL_MAX_HOEHE
    {365, 4, Gate::kAlways, 0, {}, 0},                            // ASL_POS_ALIGN
    {366, 4, Gate::kAlways, 0, {}, 0},                            // ASL_TEXTSTIFT
    {367, 7, Gate::kAlways, 0, {}, 0},                            // ASL_FONTH
    {368, 4, Gate::kAlways, 0, {}, 0},                            // ASL_FONT_FLANG
    {369, 8, Gate::kAlways, 0, {}, 0},                            // ASL_FONT_FAMILY
    {370, 4, Gate::kAlways, 0, {}, 1},                            // NGO_ANZAHL
    {371, 4, Gate::kAlways, 0, {}, 0},                            // NGO_OWGN_PG_PIDS
};

// The declare loop skips this tag at its own place and declares it right after tag 36 instead, so
// the directory holds it between G_ART_NR and G_ABMESSUNG rather than in numeric order.
constexpr int kBeforeOwnPlace = 213;  // G_KONSTRUKTIONSTYP: declared right after tag 36
// The symbol rows 101 to 105 are declared together by annot_declare_symbol_sections, once, when
// the loop reaches this tag; rows 102 to 105 are then passed over.
constexpr int kSymbolFirst = 101;

// Reads the count that a Sym stands for from the gathered counts; the switch covers every
// enumerator, so each term maps to exactly one field.
int64_t value_of(const ProjfileSectionCounts& c, Sym s) {
    switch (s) {
        case Sym::P:
            return c.points;
        case Sym::E:
            return c.edges;
        case Sym::F:
            return c.faces;
        case Sym::FI:
            return c.face_indices;
        case Sym::M:
            return c.parts;
        case Sym::G:
            return c.groups;
        case Sym::D:
            return c.dimensions;
        case Sym::T:
            return c.texts;
        case Sym::L:
            return c.leaders;
        case Sym::S:
            return c.sheets;
        case Sym::PP:
            return c.part_pairs;
        case Sym::X:
            return c.sections;
        case Sym::FB:
            return c.coatings;
        case Sym::FO:
            return c.foop_records;
        case Sym::NG:
            return c.ngos;
        case Sym::LC:
            return c.local_systems;
        case Sym::BG:
            return c.background_images;
        case Sym::BZ:
            return c.curve_pairs;
        case Sym::RP:
            return c.part_ref_points;
        case Sym::GP:
            return c.group_ref_points;
        case Sym::U:
            return c.utf16_total;
        case Sym::XE:
            return c.generated_total;
    }
    // Reached only for a value outside the enumerators, which then adds nothing to the count.
    return 0;
}

}  // namespace

// Element type of a project section tag, or 0 when the tag is out of range, never declared, or of
// a type outside 1 to 8. For example tag 9 (PUNKTE) answers 7, tag 144 answers 0, and tag 66
// (LOGFONTS, type 10) answers 0 as well.
int projfile_section_type(int tag) {
    // The range check comes first because the row is found by plain indexing.
    if (tag < 1 || tag > PROJFILE_PROJECT_NAMES) return 0;
    const Declaration& d = kDeclarations[tag - 1];
    // Both conditions end in the same answer, so a caller cannot tell an undeclared tag from one
    // with a type outside 1 to 8.
    if (d.gate == Gate::kNotDeclared || d.type < 1 || d.type > 8) return 0;
    return d.type;
}

// Computes the directory count of one tag from the gathered counts and answers the tag's element
// type, or KV_FAIL. `count_out` is written only on success, and the count is 0 while the gate is
// closed. The sum is built and checked for overflow whether the gate is open or not, so a count
// that overflows fails the tag either way.
int projfile_declared_count(int tag, const ProjfileSectionCounts& counts,
                            const int column_flags[38], int64_t* count_out) {
    // An out-of-range tag fails before any row is read, leaving `count_out` untouched.
    if (tag < 1 || tag > PROJFILE_PROJECT_NAMES) return KV_FAIL;
    const Declaration& d = kDeclarations[tag - 1];
    // These rows have no count of their own here: the symbol rows are declared by their own writer
    // and the kNotDeclared rows get no directory entry at all.
    if (d.gate == Gate::kNotDeclared || d.gate == Gate::kSymbols) return KV_FAIL;
    bool on = true;
    switch (d.gate) {
        case Gate::kIfUsed:
            // A null flag array closes every kIfUsed gate. Flags are numbered from 1, so ART_NR
            // with flag 2 reads column_flags[1] and KERNMATERIAL with flag 36 reads
            // column_flags[35].
            on = column_flags && column_flags[d.flag - 1] != 0;
            break;
        case Gate::kIfEdgeAttributes:
            // Any nonzero edge_attributes value opens the gate.
            on = counts.edge_attributes != 0;
            break;
        // A counter of 0 or below counts as no part pairs, so NURSS_MAKRO, NURSS_KT and NURSS_PT
        // declare 0.
        case Gate::kIfPartPairs:
            on = counts.part_pairs > 0;
            break;
        // kAlways leaves the gate open.
        default:
            break;
    }
    // The constant is the base of the sum; after the special cases below the terms are added to
    // it.
    int64_t n = d.constant;
    // The caller's row width and layer count stand where the table has 256.
    if (tag == 13) n = 0;
    // LAYNAME reserves 64 per layer in place of its constant; widening to 64 bits before the
    // product keeps a large layer count from overflowing int. For example 100 layers give 6400.
    if (tag == 60) n = int64_t{counts.layers} * 64;
    // LAYER3 declares one element per layer in place of its constant.
    if (tag == 94) n = counts.layers;
    // Both slots are visited; empty ones drop out on their zero factor.
    for (const Term& t : d.terms) {
        // An empty slot would otherwise multiply and add nothing, and its Sym (the first
        // enumerator) would be read for no reason.
        if (t.factor == 0) continue;
        // MAKATTR takes the caller's row width as its factor. For example 40 parts with a row
        // width of 300 declare 12000 elements, on a base of 0.
        const int64_t factor = tag == 13 ? counts.row_width : t.factor;
        // A term that would overflow 64 bits fails the whole tag rather than declaring a wrapped
        // count.
        int64_t part = 0;
        // Multiply first, then add to the running sum; either overflow returns KV_FAIL with
        // `count_out` left as it was.
        if (__builtin_mul_overflow(factor, value_of(counts, t.sym), &part) ||
            __builtin_add_overflow(n, part, &n))
            return KV_FAIL;
    }
    *count_out = on ? n : 0;
    // The type is answered even when the gate is closed, so the caller still declares the section,
    // with a count of 0.
    return d.type;
}

namespace {

// Writes the directory entries for tags 4 up to PROJFILE_PROJECT_NAMES in tag order, with tag 213
// moved to follow tag 36 and the symbol rows handed to their own writer at tag 101. Tags 1 to 3
// are not declared here. A failing tag does not stop the loop: every remaining section is still
// declared and the run answers KV_FAIL at the end.
int declare_sections_for_counts(FILE* stream, const ProjfileSectionCounts& counts,
                                const int column_flags[38], Document* doc) {
    // Stays KV_OK unless some declaration fails; once set to KV_FAIL it is never reset.
    int result = KV_OK;
    // Declares one tag. A negative answer from projfile_declared_count skips the write for that
    // tag and marks the run failed; a nonzero answer from projfile_declare_section marks it failed
    // too.
    auto declare = [&](int tag) {
        // Starts at 0; it is only read after projfile_declared_count succeeded and set it.
        int64_t n = 0;
        const int type = projfile_declared_count(tag, counts, column_flags, &n);
        if (type < 0 || projfile_declare_section(stream, n, type, tag) != 0) result = KV_FAIL;
    };
    // Starting at 4 leaves DATATYPES, FILETYPE and OTHERINFO out of this run.
    for (int tag = 4; tag <= PROJFILE_PROJECT_NAMES; ++tag) {
        const Declaration& d = kDeclarations[tag - 1];
        // kNotDeclared rows are passed over, as is tag 213 at its numeric place, which is declared
        // after tag 36 instead.
        if (d.gate == Gate::kNotDeclared || tag == kBeforeOwnPlace) continue;
        // The five symbol rows share one declaration by the symbol objects, written when the loop
        // reaches the first of them.
        if (d.gate == Gate::kSymbols) {
            // A failure of the symbol declaration marks the whole run failed but does not stop the
            // loop.
            if (tag == kSymbolFirst && annot_declare_symbol_sections(stream, doc) != 0)
                result = KV_FAIL;
            // Rows 102 to 105 fall through here without any write of their own.
            continue;
        }
        // All remaining rows, kIfUsed, kIfEdgeAttributes and kIfPartPairs included, are declared,
        // closed ones with a count of 0.
        declare(tag);
        // Tag 213 goes directly behind tag 36, using the same gathered counts.
        if (tag == 36) declare(kBeforeOwnPlace);
    }
    // KV_OK only when every tag and the symbol declaration succeeded.
    return result;
}

}  // namespace

// Gathers the counts that the declarations multiply from the Document and from the caller's own
// totals, then declares every project section in directory order. The reference point counts, the
// UTF-16 and generated totals, the edge attribute switch, the MAKATTR row width and the layer
// count come from the caller; everything else is read from the Document here.
int projfile_declare_all_sections(Document* doc, FILE* stream, int row_width,
                                  int64_t part_ref_points, int64_t group_ref_points,
                                  int edge_attributes, const int column_flags[38], int layers,
                                  int64_t utf16_total, int64_t generated_total) {
    // Null Document or stream fails before anything is read or written.
    if (!doc || !stream) return KV_FAIL;
    // Value-initialised, so any count not set below stays 0.
    ProjfileSectionCounts c{};
    c.points = doc_point_count(doc, -1);
    c.edges = doc_edge_count(doc, -1);
    c.faces = doc_face_count(doc, -1);
    // FLAECHEN counts used face indices, not faces, for its first term.
    c.face_indices = doc_face_index_used(doc, -1);
    c.parts = doc->parts.count;
    c.groups = doc->groups.count;
    c.dimensions = dim_count(doc, -1);
    c.texts = text2d_count(doc, -1);
    c.leaders = text2d_leader_count(doc, -1);
    c.sheets = plot_sheet_count(doc, -1);
    // The raw counter: a value of 0 or below also keeps the kIfPartPairs gate closed.
    c.part_pairs = doc->part_pair_counter;
    c.sections = section_count(doc, -1);
    c.coatings = doc->fbl_count;
    c.foop_records = doc->foop_count;
    c.ngos = doc->ngos.count;
    c.local_systems = doc->ucs.stored_count;
    c.background_images = doc->images.count;
    // A negative pair count is treated as none, so BEZIER_PAARE never gets a negative term.
    c.curve_pairs = std::max(doc_bezier_pair_count(*doc), 0);
    c.part_ref_points = part_ref_points;
    c.group_ref_points = group_ref_points;
    c.utf16_total = utf16_total;
    c.generated_total = generated_total;
    c.edge_attributes = edge_attributes;
    c.row_width = row_width;
    c.layers = layers;
    // The flag array is passed on as given; a null array closes every kIfUsed gate.
    return declare_sections_for_counts(stream, c, column_flags, doc);
}

// Answers the highest project tag and, when `table` is not null, the name table; callers may pass
// null just to learn the count. The table holds one entry more than that count, with an empty
// entry 0, so a tag indexes it directly.
int projfile_section_name_table(const ProjfileName** table) {
    if (table) *table = kProjectNames;
    return PROJFILE_PROJECT_NAMES;
}

// Same for the material library names: the highest material tag, and the table through `table`
// when it is not null.
int projfile_material_section_names(const ProjfileName** table) {
    if (table) *table = kMaterialNames;
    return PROJFILE_MATERIAL_NAMES;
}
