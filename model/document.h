// The Document: the whole open project in one flat record of fixed fields and
// table heads. Every model function takes a Document first and works on the
// tables inside it; `theDocument` is the application's one open document,
// scratch Documents (project reader, dialogs) are plain value-initialised
// records. Owns the record layout and its life cycle; prefix doc_.
//
// Conventions of every table here: 1-based (slot 0 exists and is never an
// element), a count and a capacity, arrays allocated with malloc/realloc and
// released with free. A value-initialised Document (`Document{}`) is the valid
// empty document: every head is count 0, capacity 0 and null arrays, and
// every accessor treats a null array as empty. The record holds std::string
// members: clear it with `*doc = Document{}` (doc_clear), never with memset.
// No Qt types and no view pointers live here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "foundation/return_codes.h"
#include "foundation/vec_matrix.h"
#include "model/settings_records.h"

// ---- records completed by the modules that own them --------------------------
// The Document only holds pointers to these; their modules define them.
struct PartEntry;              // part table entry (part table module)
struct PlTreeNode;             // node of the parts lists' tree index (parts lists)
struct BoxCacheEntry;          // per-part box cache entry
struct TriangleCache;          // per-part triangle cache (renderer)
struct PartNormalCache;        // per-part normals
struct FaceCentreCache;        // per-part face centres
struct EdgeLengthCache;        // per-part edge-length chains
struct EdgeAdjacencyTable;     // per-part edge adjacency
struct PartGpuCache;           // per-part GPU cache (renderer)
struct ModelBvh;               // whole-model bounding-volume hierarchy
struct PartBvh;                // per-part bounding-volume hierarchy
struct PartThicknessCache;     // per-part face areas and thickness
struct GroupRecord;            // one object group
struct GpuVertexBuffer;        // per-group display cache (renderer)
struct HatchStyle;             // hatch style (2D drawing)
struct Drawing2D;              // hatch pattern / 2D drawing (2D drawing)
struct DimensionDisplayCache;  // display cache of a dimension (dimensions)
struct TextObject;             // 2D text (2D drawing)
struct TextPoint;              // leader of a 2D text (2D drawing)
struct TextColumns;            // texts as the project reader holds them (2D drawing)
struct LeaderColumns;          // leaders as the project reader holds them (2D drawing)
struct PLList;                 // parts-list definition (parts list)
struct PlotSheet;              // plot sheet (plot layout)
struct Section;                // associative section (2D drawing)
struct CabinetConfig;          // cabinet configuration
struct FblRecord;              // router table entry
struct FoopRecord;             // part relation record
struct LightSource;            // light
struct SymbolObject;           // symbol object (2D drawing)
struct ImageRecord;            // background image
struct AuxLine;                // auxiliary line (input)
struct AuxCircle;              // auxiliary circle (input)

// ---- project files: preview images and the undo ring ------------------------

// One preview image slot of the project (projectfile/thumbnails.h): a square
// PNG of the model, present only while a save-as writes it.
struct ProjectThumbnail {
    int32_t width;  // pixels
    int32_t height;
    int32_t reserved[2];  // written as 0
    uint8_t* png;         // the PNG bytes (std::malloc), null when the slot is empty
    int32_t png_bytes;    // 0 when the slot is empty
};

// The ring of numbered undo snapshots in the work folder
// (projectfile/undo.h). Start-up sets `first` to 1; the rest start at 0 and
// live for the run.
struct UndoRing {
    int first;       // the number the ring wraps to
    int highest;     // the highest snapshot number written so far (at most Undo_tiefe)
    int step;        // checkpoints taken, following `stored` while that is below the maximum
    int stored;      // snapshots available (at most Undo_tiefe)
    int current;     // number of the latest snapshot
    char path[260];  // full path of the latest snapshot
};

// ---- small shared records ---------------------------------------------------

// Per-element association record: the persistent id of the model point or
// edge an element was generated from, and how (1 or 2; 0 for none).
struct AssocRecord {
    uint32_t key;
    int32_t type;
};

// Per-edge attributes: edge banding and router path, in stored order.
// The empty record (doc_edge_attributes_empty) is all zero except
// router_int2, which is -1.
struct EdgeAttributes {
    int32_t banding_present;  // 1 when the edge has edge banding
    double banding_value;     // length shown in the edge label
    int32_t banding_count;    // count shown in square brackets when above 0
    int32_t extra_int;
    char banding_text[256];  // label text
    double router_value;     // the milling value
    int32_t router_int1;
    int32_t router_kind;  // 0 none; above 0 routed; above 1 in the router table
    int32_t code;         // a stored -5 is read as 10
    int32_t router_int2;  // -1 in the empty record
    char router_text[128];
    double extra_length;
    int32_t router_entry;  // router table entry, 0 for none
};

// Per-face hatch entry (owned by the 2D drawing): keys of the face's hatch
// and coating styles and three lookup hints.
struct FaceHatchEntry {
    int32_t hatchKey;     // 0 = not hatched
    int32_t coveringId;   // key of the coating style, 0 none
    int32_t styleSlot;    // cached style index, 0 = not looked up
    int32_t patternSlot;  // cached pattern index, 0 = not looked up
    int32_t edgeSlot;     // cached longest edge, 0 = not looked up
};

// Per-face point-index run in the shared index array.
struct FaceRecord {
    int32_t count;  // number of entries
    int32_t start;  // first position (positions count from 1)
};

// ---- geometry tables --------------------------------------------------------

// Points. Point n's x, y, z are coords[3n+1 .. 3n+3] (world coordinates).
struct PointTable {
    int count;           // number of points
    int capacity;        // highest number every present column has room for
    int max_id;          // highest persistent point id
    double* coords;      // 3 * (capacity + 1) + 1 doubles (see above)
    int* ids;            // optional: persistent ids, capacity + 1
    AssocRecord* assoc;  // optional: association records, capacity + 1
};

// Edges. Start and end are absolute point numbers whose sign carries the
// drawing flags; faces are absolute face numbers, 0 for none.
struct EdgeTable {
    int count;
    int capacity;
    int max_id;                  // highest persistent edge id
    int* start;                  // positive: hard edge, always drawn
    int* end;                    // positive: drawn as a contour
    int* face1;                  // first face
    int* face2;                  // second face (non-zero only with a first face)
    int* pen;                    // 1..10, any other value reads as 1
    int* linetype;               // 1..20, any other value reads as 1
    int* ids;                    // optional: persistent ids
    EdgeAttributes* attributes;  // optional: per-edge attributes
    AssocRecord* assoc;          // optional: association records
};

// Faces. Each face owns a contiguous run of the shared point-index array;
// entries are absolute point numbers, a negative entry closes a loop.
struct FaceTable {
    int count;              // number of faces
    int index_used;         // entries used in the point-index array
    int capacity;           // highest face number with room in every column
    int index_capacity;     // room of the point-index array
    int max_id;             // highest persistent face id
    int* indices;           // shared point-index array, index_capacity + 1
    FaceRecord* records;    // per face: entry count and start position
    int* ids;               // optional: persistent ids
    FaceHatchEntry* hatch;  // optional: per face hatch entries (2D drawing), capacity + 2
    AssocRecord* assoc;     // optional: association records
};

// ---- parts and per-part columns ---------------------------------------------

struct PartTreeIndex {  // balanced-tree index used by the parts lists
    PlTreeNode* root;
    int count;
};

struct PartTable {
    int count;
    int capacity;
    PartEntry* entries;  // room for capacity + 4 entries
    PartTreeIndex tree_index;
};

// The highest persistent number (unsigned) over parts 1..parts as last
// counted, so that handing out a number per new part does not count all
// parts again. Writes through the part info setters and the row copy keep it
// up to date; model/part_info_columns.cpp owns it.
struct PersistentNumberTally {
    int32_t parts;  // 0: nothing counted yet
    uint32_t highest;
    // The counted part that last held the highest number and was given a
    // lower one (0 none): the next query checks there first whether the
    // highest is still held (a copy overwrites a new part's number for a
    // moment and then gives it back) before it counts all parts again.
    int32_t lowered;
};

// Per-part info columns: the per-part values that are not parts-list
// attributes. 22 column pointers indexed by part number, each null until
// first needed; texts are NUL-terminated UTF-8 of the given byte width.
struct PartInfoColumns {
    char (*material)[512];  // material path
    char (*core_material)[256];
    int32_t* core_hatch;      // hatch key, 0 none
    double* smoothing_angle;  // degrees
    int16_t* layer;
    double* coating_extra_length;
    double* extra_length;
    double* gamma;
    int32_t* persistent_number;  // persistent parts-list number, compared unsigned
    int32_t* hidden;             // 0 or 1
    int32_t* cabinet_number;
    int32_t* new_material_id;
    int32_t* fb1_id;
    int32_t* fb2_id;
    char (*history)[128];
    char (*attr2i3)[128];     // attribute text 3
    char (*attr2i4)[70];      // attribute text 4
    int32_t* workshop_flags;  // flag word
    int32_t* linked_id;       // persistent id of a linked part, 0 none
    int32_t* persistent_id2;
    double* cam_depth;
    int32_t* link_slot;
    // Not a column: kept beside the numbers it counts and reset with them.
    mutable PersistentNumberTally number_tally;
};

// A further block of items made all at once, beside a table's first pool.
struct RefPointPool {
    unsigned char* block;
    std::size_t bytes;
    RefPointPool* next;
};

// Per-item reference points (parts, groups).
struct RefPointTable {
    int* counts;      // per item: number of reference points
    double** coords;  // per item: 1-based points, three doubles each
    int** types;      // per item: point types
    int** ids;        // per item: persistent ids
    // The block that holds the items a reader made all at once (null when
    // none): an item whose arrays lie in it is never freed on its own, and
    // moves into blocks of its own when it grows. Freed with the table.
    unsigned char* pool;
    std::size_t pool_bytes;
    // Pools made later beside it (items merged in all at once), held as the
    // first is; null when none, always null without a first pool.
    RefPointPool* more_pools;
};

// The attribute table shape used for parts, groups, non-geometric objects
// and the project: 19 column pointers indexed by item, each allocated on
// first need; an absent column reads as its empty value.
struct AttributeColumns {
    int* ids;
    int* group_keys;
    double* multiplier;
    double* weight;
    char (*name)[256];
    char (*article_number)[100];
    char (*designation)[100];
    char (*price_text)[40];
    char (*dimension_text)[60];
    char (*custom_text1)[64];
    char (*custom_text2)[64];
    char (*custom_text3)[64];
    char (*custom_text4)[64];
    char (*custom_text5)[64];
    char (*custom_text6)[64];
    char (*position_number)[256];
    char (*construction_type)[100];
    char (*action_string)[256];
    char (*tags)[256];
};

// ---- groups and non-geometric objects ----------------------------------------

struct GroupTable {
    int count;
    int capacity;
    int key_counter;  // the highest group key handed out
    int number_counter;
    GroupRecord* groups;  // angle and the three int settings per group
    RefPointTable refpts;
    double* own_coos;             // six doubles per group
    AttributeColumns attributes;  // ids = the group's key, group keys = the parent's
    GpuVertexBuffer* gpu_caches;  // one per group slot
    char (*origin_file)[260];     // null until first set
    char (*oft_text)[32];         // null until first set
    char (*lft_text)[32];         // null until first set
    int refpoint_id_max;          // highest id of a group reference point
};

struct NgoTable {
    int count;
    int capacity;
    int max_id;      // highest persistent id
    int* layers;     // optional: layer per object
    int* int_attrs;  // optional: second int per object
    void* extra;     // a further per-object array
    AttributeColumns attributes;
};

// ---- layers -----------------------------------------------------------------

// The three switches of all layers: position n of each string belongs to
// layer n and holds '1' (on) or '0'; any other character counts as off.
struct LayerFlags {
    char* visible;     // '1': layer n visible
    char* selectable;  // '1': parts on layer n may be picked
    char* changeable;  // '1': parts on layer n may be changed
};

struct LayerTable {
    int state;          // -1 not allocated, 0 allocated, 1 filled
    LayerFlags flags;   // 258 bytes each
    char (*names)[64];  // name of layer n
    int* pens;          // pen of layer n
    int* linetypes;     // line type of layer n
};

struct LayerSet {
    int status;  // 0 editable, 1 protected, -1 neither written nor matched
    char name[64];
    LayerFlags flags;  // the switches of all layers in this set
};

struct LayerSetList {
    int current;  // current set number (read as at least 1)
    int count;
    LayerSet* sets;  // slot 0 allocated and zeroed, no set
};

// ---- dimensions -------------------------------------------------------------

// A reference of a dimension to a measured element.
struct DimensionRef {
    int kind;       // 0 none, 1 a point, 2 a reference point of a part, 3 the
                    // circle centre of another (radial) dimension
    int point;      // point number (kind 1)
    int part;       // part number (kind 2)
    int ref_point;  // reference point within that part (kind 2)
    int dimension;  // dimension number (kind 3)
};

// One dimension: a slot of the Document's table, or the record a plot
// viewport owns. The first 27 fields are the style head that new dimensions
// are seeded with. Texts hold their terminating NUL within the size.
struct Dimension {
    int32_t decimals;
    int32_t text_pen;  // pens 1..20
    int32_t line_pen;
    int32_t extension_pen;
    int32_t terminator_pen;
    int32_t terminator_kind;
    int32_t extension_linetype;
    int32_t layer;                  // 1..256
    int32_t text_position;          // 1 above the line, 2 centred on it, 3 below
    int32_t architectural;          // value in feet, inches and fractions
    int32_t in_object_units;        // sizes are model lengths, not paper mm
    int32_t extension_length_kind;  // 3: model lengths never scaled
    int32_t diameter_prefix;
    double text_height;
    double text_width_ratio;  // 0: the font's own
    double text_offset;       // of the text from the dimension line
    double terminator_size;
    double extension_length;  // style blocks only
    double architectural_factor;
    double tolerance_factor1;
    double tolerance_factor2;
    char font_name[32];
    double tolerance_plus;   // never negative
    double tolerance_minus;  // never negative
    char text_before[128];
    char text_after[128];
    char text_below[128];
    char name[60];                // may hold a parametric expression
    int32_t type;                 // 0..18, -1 a free slot
    int32_t plane;                // view type: +-1 xy, +-2 xz, +-3 yz
    double text_ratio;            // text position along the line (0.5 the middle)
    DimensionRef ref1;            // first measured element
    DimensionRef ref2;            // second measured element
    DimensionRef ref3;            // direction elements of the aligned and
    DimensionRef ref4;            // true-distance types (2, 5, 12-14, 18)
    int32_t direction_points[2];  // types 5, 15-17; read as absolute values
    double line_distance;         // of the dimension line from the first point
    double extension_length1;
    double extension_length2;
    double arc_radius;              // angular
    int32_t angle_edges[2];         // angular
    int32_t angle_variant;          // 1 below 180 degrees, 2 above, 10 special
    int32_t arc_end_mode;           // radial: 2 at the centre, 3 through it
    double arc_factor;              // radial
    int32_t arc_variant;            // radial: 0 radius, 1 centre mark, 2 arc length
    int32_t arc_points[3];          // radial: start, middle, end
    double leader_angle;            // radial, degrees
    int32_t referenced;             // a kind-3 reference of another names it
    int32_t section_owner_key;      // 0: no section
    double section_offsets[4][2];   // (u, v) of measured points of a section dimension
    double section_offsets2[2][2];  // (u, v) of its direction points
    int32_t cut_ref_count;
    int32_t cut_refs[4];
    int32_t cut_ref_kinds[4];
    int32_t cut_refs2[2];
    int32_t cut_ref_kinds2[2];
    int32_t highlight;  // 1 while selected or picked
};

struct DimensionTable {
    int count;
    int capacity;
    int current_format;              // read in the current format
    Dimension* records;              // 1-based
    DimensionDisplayCache* display;  // display caches
    // Set when a display cache of the table was built; while 0 none is
    // valid, and invalidating them needs no pass over their large records.
    int display_built;
};

// ---- curves, lights, images, scales -----------------------------------------

struct HermiteCurve {
    int32_t point_count;  // n points, n - 1 segments
    int32_t reserved;
    int32_t flags;
    Point3* start_points;  // 1-based
    Point3* end_points;
    Point3* start_tangents;
    Point3* end_tangents;
};

struct CurveTable {
    int count;
    int rows_allocated;
    int current;         // 0 means the last curve
    HermiteCurve* rows;  // slot 0 holds no curve
};

struct LightTable {
    int count;
    int capacity;
    LightSource* lights;
};

struct ImageTable {
    int count;
    int current;
    int value_a;  // the current image is placed unscaled at the origin
    int value_b;  // scale mode: 1 takes the scale from the ratio values
    double scale;
    int shown;  // the background image is shown
    ImageRecord* images;
};

struct ScaleList {
    int count;
    double* values;      // ascending
    int64_t* use_order;  // time of last use, -1 for built-in scales
};

// ---- user coordinate system -------------------------------------------------

struct UcsEntry {
    char name[256];
    int value;
    double origin[3];
    double rotation[9];  // row-major
    double inverse[9];
};

struct UcsState {
    int stored_count;
    uint8_t on;  // 1 while the user coordinate system is active
    int list_flag;
    UcsEntry* list;      // 1-based, max(2, stored_count + 1) entries
    double origin[3];    // origin, rotation and inverse: one run of 21 doubles
    double rotation[9];  // user to world, row-major
    double inverse[9];   // world to user, row-major
};

// ---- hint tables (auxiliary geometry) ---------------------------------------

// Fixed room of the auxiliary points and of the int list beside them.
inline constexpr int kAuxPointCapacity = 3000;
inline constexpr int kAuxIntListCapacity = 32000;

struct AuxPoint {
    double x, y;
};

struct AuxHintTables {
    int line_count;
    int line_capacity;
    AuxLine* lines;  // 1-based
    int circle_count;
    int circle_capacity;  // kept over a reset: the room a reset gives the circles
    AuxCircle* circles;   // 1-based
    int point_count;      // auxiliary points, at most kAuxPointCapacity
    AuxPoint points[kAuxPointCapacity + 1];     // 1-based
    int point_pairs[kAuxPointCapacity + 1][2];  // one opaque pair per point, written only
    int int_list_count;                         // at most kAuxIntListCapacity
    int int_list[kAuxIntListCapacity + 1];      // 1-based, opaque, written only
};

// ---- workshop: CAM system selection ----------------------------------------

// The selected CAM system and the capability flags derived from it
// (doc_cam_system_flags_update); number -1 for none, else 0..10.
struct CamSystem {
    int number;
    int flag_a;  // 0, 1, 2, 6, 7, 8, 9
    int flag_b;  // 4
    int flag_c;  // 3, 4, 6, 8
    int flag_d;  // 8
    int flag_e;  // every number but -1, 0, 1, 2, 7, 9, 10
};

// ---- project header, camera, pens, settings ---------------------------------

struct ProjectHeaderLine {
    char text[72];
    int flags[3];
    char label[32];
};

struct ProjectHeader {
    ProjectHeaderLine lines[12];
    int shown;
};

// The camera block: the project's perspective camera and the image
// rectangle its symbol shows (views/view_params.h). The nine doubles from
// eye to aspect are one run, copied as the perspective block of a camera.
struct ViewParams {
    double eye[3];
    double target[3];
    double aperture;     // view angle in degrees (stored positive)
    double distance;     // image-plane distance
    double b_zu_h;       // aspect ratio, width to height
    double image_width;  // image size at the image-plane distance
    double image_height;
    double corners[4][3];         // lower left, lower right, upper right, upper left
    int32_t muster;               // the value carried with the project file
    int32_t typ_von_abstand;      // focus mode: how setting eye or target moves the image plane
    int32_t use_switch_inverted;  // the fit switch, stored inverted (view_camera_block_flag)
    // beside the block
    double eye_distance;  // setting EyeDistance
    int saved;            // the project holds a saved camera
};

struct PenTable {
    double screen[40][3];        // entries 0..39
    double print_edited[21][3];  // pens 1..20
    double print[21][3];         // pens 1..20, in use
    double widths[21];           // pens 1..20, millimetres
};

// The switches of the numbers and names shown in the views (1 shown). The
// show commands only set them; the reset before each general command clears them.
struct ShownNumbers {
    int point;
    int edge;
    int face;
    int part;
    int group;
    int part_name;
    int curve_point;
    int position;
    int group_box;
};

// A dimension settings block (dimensions complete it).
struct DimensionSettings {
    int mass_in_ou;  // only in the block, never in its stored copy
    int decimals;
    int text_pen;
    int line_pen;
    int extension_pen;
    int terminator_pen;
    double text_height;
    double text_bzuh;  // text width-to-height
    double text_distance;
    int extension_kind;
    int terminator_kind;
    double terminator_size;
    char font_name[256];
    int position;
    int architectural;
    double length_offset;  // stored positive
    int length_offset_kind;
    int layer;
    double archi_decimal_factor;
    double tolerance_factor1;
    double tolerance_factor2;
};

// Application settings kept in the document, named after their keys.
struct AppSettings {
    double AxoAlpha;  // default axonometry angles
    double AxoBeta;
    double DF_RundungsWinkel;  // rounding angle
    int imperial_style;
    int imperial_potenz;
    int Zeige_fraesattribute;   // show router paths with a display pen
    int Zeige_kantenattribute;  // show edge banding with a display pen
    int AssoLiveUpdate;
    int Gizmo;
    int PermaMode;
    int FussEingabe;  // footer-bar input state
    // "globale_zeichendicken.objektkante": above 0 the pixel width of pen 1
    // on screen (the others scale with their widths); else -value pixels for
    // every pen. Default -1.
    int globale_zeichendicken_objektkante;
    int globale_zeichendicken_achsenkreuz;  // axis cross width in pixels (0 counts as 1)
    int globale_zeichendicken_trennkreuz;   // gap between the four panes in pixels
    int AchsenFarbig;                       // axes drawn in their own colours
    char Screen_cs_Font[32];                // screen font face name
    char Default_name[256];                 // default project name
    DimensionSettings dim_model_stored;     // stored copies of the blocks
    DimensionSettings dim_plot_stored;
    double background[12];               // four corners, RGB each
    int PruefeKvoGueltigkeit;            // 1: the geometry tables are checked on read and write
    int Layer_Vorgabedatei_immer_laden;  // 1: the default layer file is loaded
    int Layer_Import_Startindex;         // first layer that imported layers take
    void* settings_buffer;               // freed with the contents
    int parts_list_remembered_id;        // id of the parts list shown last

    // ---- the rest of the start-up settings, in reading order -----------------
    int ui2_left, ui2_right, ui2_bottom, ui2_top;  // main-frame rectangle
    int achslabel_continuous;
    int globale_zeichendicken_cursor;
    int globale_zeichendicken_hilfslinien;
    int globale_zeichendicken_gizmo_dicke;
    int globale_zeichendicken_lineal;
    int globale_zeichendicken_kamera_line_width;
    int globale_zeichendicken_curve;
    double GizmoRasterSteps;
    int lupen_einsteller_lupe_smooth;   // zooms are animated
    int lupen_einsteller_lupe_zehntel;  // animation length in tenths of a second
    int ArtikelFragen;
    int FussPunkt;
    int Zeige_bildplattenrand;
    int scroll_richtung;  // mouse-wheel direction
    int RefpEingabe;
    int hide_invisible_masse;
    int bogenmass_nach_din;
    int check_collision;
    double displace;
    int ansicht_text_unten_zeichnen;
    int text_zu_label_zeichnen;
    int axo_masstext_3d;
    int dont_show_message;
    int vmenu_fett;
    int kleine_dialoge;  // small dialogs and command icons
    int parametrik_links_rechts;
    int FoopsLiveUpdate;
    int ZeigeAssLinien;
    int automatik_mass_einzeln;
    double auto_mass_distance;
    double GenauRadius;  // pick aperture: the pick tolerance as a share of the view's width
    double achsmarken_abstand;
    int Undo_flag;
    int Undo_tiefe;
    double Kamera_Abstand;
    double Kamera_Phix;
    double Kamera_Phiz;
    int add_touching_faces;
    int Ray_Bildbreite;
    int Ray_Bildhoehe;
    int Ray_Tiefe;
    int Ray_Schatten;
    int Ray_AA_Farbwechsel;
    int Ray_AA_Objektwechsel;
    int Ray_AA_Texturwechsel;
    double Ray_AspectRatio;
    double Ray_AmbientLicht[3];
    int KurvenPkte;
    int KurveStetig;
    double KurveWinkel;
    int UkpenSolid;                // pen of hidden edges
    int UkLtSolid;                 // line type of hidden edges
    double grid_spacing_saved[3];  // saved copy of the grid spacing
    double dnd_winkel;
    int dd_winkel_conti;
    int HilfslinienStetig;
    int rota_winkel_conti;
    double rota_winkel_raster;
    double LinealWinkelFein;
    double LinealWinkelGrob;
    int schraffur_linientyp;
    int Schraffur_stift;
    double SchraffAbst;
    double SchraffWink;
    int default_2dtext_stift;
    int PlotBlattStift;
    int line_program;  // 2 while the pen-line program is in use
    FlatTextStyle flat_text;
    WorkshopSwitches workshop_layflat;
    DxfExportRecord dxf_export;
    WorkshopSwitches workshop_dxf;
    LabelSettings labels;
    int konform_modus;
    int kopieren_keepset_mode;
    int bewegen_keepset_mode;
    int footprint_merk_index;
    int cam_system_global;   // globales_cam_system, -1 none
    int cam_system_current;  // the CAM settings record's copy
    int format_4_gehrungs_tool;
    int bohrbild_dialog_dauermodus;
    double TrueTypeFontHoehe;
    double PlotBlattFontHoehe;
    double PlotBlattFontBzuh;
    int PlotBlattBold;
    int PlotBlattItalic;
    int default_2dtext_in_ou;
    int text_box_fitten;
    int snap_punkt;
    int snap_referenzpunkt;
    int snap_kante;
    int snap_kantenmitte;
    int snap_raster;
    int snap_axtic;
    int snap_hilfspunkt;
    int snap_mass_auf_mass;
    int snap_koordinaten_anzeigen;
    char Schrift_2D[256];         // "2D-Schrift"
    char PlotBlatt_Schrift[256];  // "PlotBlatt-Schrift"
    char Undo_pfad_20[259];       // undo work folder, ends with '/' when set
    char kv_excel_pfad[260];
    char kv_excel_bitmap_pfad[260];
    double Stereo;
    char current_dragdrop_library[260];
    // import settings
    int KreisSegmente;
    int settings_import_kreis_segmente;
    int import_kreis_segmente_set;
    double AnalyseDistanz;
    int picke_beim_import;
    int Masse_defekt;      // drop dimensions and texts of loaded files
    int Zeichnung_defekt;  // drop plot sheets of loaded files
    RaytraceBackground raytrace_background;
};

// The defaults of the Document's overlay pens, in the order of their words
// (slot 0 unused).
inline constexpr int kOverlayPenDefaults[16] = {0,  21, 22, 23, 24, 25, 26, 27,
                                                28, 29, 30, 33, 35, 37, 38, 39};

// ---- the record ---------------------------------------------------------------

struct Document {
    // geometry
    PointTable points;
    EdgeTable edges;
    FaceTable faces;

    // parts
    PartTable parts;
    PartInfoColumns part_info;
    RefPointTable part_refpts;
    double* own_coos;  // six doubles per part
    AttributeColumns part_attributes;

    // box caches
    BoxCacheEntry* box_cache;    // per part: box of the points and reference points
    BoxCacheEntry* box_cache_2;  // per part: box of the points only
    double model_extents[6];
    int model_extents_valid;

    // per-part derived caches
    TriangleCache* triangles;
    PartNormalCache* normals;
    FaceCentreCache* face_centres;
    EdgeLengthCache* edge_lengths;
    EdgeAdjacencyTable* adjacency;
    PartGpuCache* gpu_caches;
    ModelBvh* model_bvh;
    PartBvh* part_bvhs;
    // 0 while no part hierarchy was built into part_bvhs since the array was
    // made zero-filled: every entry is then empty, and dropping one need not
    // read it (a large untouched array stays unread).
    int part_bvhs_built;
    PartThicknessCache* thickness;

    // persistent-id maxima
    int part_id_max;
    int refpoint_id_max;

    GroupTable groups;
    NgoTable ngos;
    LayerTable layers;
    LayerSetList layer_sets;

    // hatch styles and patterns
    int hatch_style_count;
    HatchStyle* hatch_styles;
    int hatch_pattern_count;
    Drawing2D* hatch_patterns;
    // The last index the key lookups found in each table (a hint, checked
    // before use): per Document, so scratch Documents keep their own.
    mutable int hatch_style_hit;
    mutable int hatch_pattern_hit;

    DimensionTable dims;

    // 2D texts and their leaders (1-based). A scratch Document of the
    // project reader holds its texts in the two column blocks instead, with
    // text_count and text_point_count giving their sizes, until the load
    // appends them.
    int text_count;
    int text_capacity;
    int text_serial_max;  // highest serial issued so far
    TextObject* texts;
    int text_point_count;
    int text_point_capacity;
    TextPoint* text_points;
    TextColumns* text_columns;
    LeaderColumns* leader_columns;
    LeaderSettings leader_settings;  // pen, line type and lengths of new leaders

    // parts lists (1-based; the parts lists own the records)
    PLList* parts_lists;
    int parts_list_count;
    int parts_list_capacity;           // allocated slots less one
    int parts_list_id_counter;         // the last list id handed out
    int parts_list_column_id_counter;  // the last column id handed out, over all lists

    // plot sheets: the album (plot/plot_sheets.h owns these fields)
    int plot_sheet_count;
    PlotSheet* plot_sheets;     // 1-based; slot 0 exists with the array
    int plot_viewport_id_max;   // highest viewport id handed out, over all sheets
    int plot_sheet_id_max;      // highest sheet id handed out
    int plot_current_sheet_id;  // the sheet the plot view shows by default
    int plot_clicked_viewport;  // viewport last picked by a click in the plot view

    // part pairs
    int part_pair_counter;
    int* part_pair_links;        // per part slot
    int64_t* edge_pair_values;   // per edge, two words
    int64_t* point_pair_values;  // per point, two words
    int edge_pair_slots;         // entries of edge_pair_values (0..slots-1)
    int point_pair_slots;        // entries of point_pair_values

    int section_count;
    Section* sections;

    int cabinet_config_count;
    CabinetConfig* cabinet_configs;

    // router table and edge attribute switches
    int fbl_count;
    FblRecord* fbl_records;
    int edge_banding_switch;
    int edge_router_switch;
    int edge_attributes_display;

    int foop_count;            // relation records 1..count
    FoopRecord* foop_records;  // slot 0 holds no record

    // workshop: the CAM system selection (the separator between a part's
    // name and the number behind it is settings.flat_text.werkstatt_trennzeichen)
    CamSystem cam_system;

    // header block
    char unit_name[16];           // drawing unit; written by unit_set_drawing_unit
    double drawing_scale;         // current drawing scale (1:50 is 50)
    double drawing_scale_stored;  // its stored copy
    char settings_unit_name[16];  // the unit as the settings gave it
    int unit_decimals;            // decimals lengths of the unit are shown with
    int inch_mode;                // 1: lengths are inches (units "inch" and "ft")

    ProjectHeader project_header;
    AttributeColumns project_attributes;  // item 1: the project itself

    // file name and full path, held whole (no length limit)
    std::string file_name;
    std::string file_path;

    ViewParams camera;
    LightTable lights;

    int symbol_count;
    SymbolObject** symbols;  // 2D drawing: entries 0..count, null after the last

    UcsState ucs;

    ProjectThumbnail thumbnails[5];  // preview images, empty but during a save-as

    // current settings
    // The overlay pens (slot 0 unused), by default 21 to 30, 33, 35, 37, 38
    // and 39; the overlays ask for them by that default (doc_overlay_pen).
    int display_pen[16];
    double axo_alpha;  // both within geom_tolerance of 0: none set
    double axo_beta;
    int current_layer;
    int pending_layer;
    int current_linetype;
    int current_pen;
    double grid_spacing[3];
    int grid_display;  // the grid is shown (stored with the project)
    int temp_objects_shown;
    // Numbers and names the views show until the next general command.
    ShownNumbers shown_numbers;
    int thickness_face_part;  // the part whose two thickness faces are numbered, 0 none
    int point_input_state;    // 0 idle, 1 picking, 2 picking with a line
    int abort_flag;
    int cursor_feedback;
    int plot_view_centre_valid;
    double plot_view_centre[2];
    int text2d_switch;     // 2D texts take part in 2D collections
    int dimension_switch;  // dimensions take part in 2D collections

    PenTable pens;

    DimensionSettings dim_model;
    DimensionSettings dim_plot;

    AppSettings settings;
    UndoRing undo_ring;  // the snapshots the checkpoints wrote (Undo_* settings above)

    ScaleList scales;
    int view_state;  // written with the project
    CurveTable curves;
    int curves_shown;  // the curve display switch
    // Display switches of annotations the views draw (0 off, 1 on); the
    // dimensions, 2D texts, curve and edge attributes keep theirs above.
    struct DisplaySwitches {
        int point_numbers;
        int position_numbers;
        int symbols;
        int section_symbols;
        int auxiliary_lines;
        int light_sources;
        int camera;
        int show_sun;
    } display;
    int bezier_pair[3];  // count, first and second point number
    AuxHintTables hints;
    ImageTable images;
};

// The application's one open document; exists for the whole run.
extern Document theDocument;

// ---- life cycle ----------------------------------------------------------------

int doc_set_defaults(Document* doc);
// Frees all contents and the scale list, then value-initialises the record.
void doc_clear(Document* doc);
// Frees every table and zeroes its head; the settings stay.
void doc_free_contents(Document* doc);
// Makes the document a new empty project.
void doc_reset(Document* doc);
void pl_free_document_scale_list(Document* doc);
int doc_reset_layer_table(LayerTable* table);

// ---- file name -----------------------------------------------------------------

// Stores the full path and the file name (given, or the part of the path after
// its last '/' or '\\'), then announces document change bit 1.
void doc_set_file_name(Document* doc, const char* path, const char* name);
// Copy name or path with its terminator; 0, or -1 when the buffer is too small.
int doc_file_name(const Document& doc, char* buffer, int length);
int doc_file_path(const Document& doc, char* buffer, int length);
// The file name without its extension, in a static buffer overwritten by the
// next call.
const char* doc_file_title(const Document& doc);

// ---- emptiness -------------------------------------------------------------------

int doc_is_empty(const Document& doc);
int doc_has_only_plot_sheets(const Document& doc);

// ---- document-level accessors (value -1 only reads) -----------------------------

int doc_current_layer(const Document& doc);
void doc_set_current_layer_number(Document* doc, int layer);
// Makes a layer current and visible; its line type and pen become the
// current ones. The current layer again: only made visible. Layer 0 and
// numbers beyond the layers change nothing. (Defined with the layers.)
void doc_set_current_layer(Document* doc, int layer);
void doc_set_pending_layer(Document* doc, int layer);
void doc_axo_angles(const Document& doc, double* alpha, double* beta);
void doc_set_axo_angles(Document* doc, double alpha, double beta);
int doc_abort_flag(Document* doc, int value);
int doc_cursor_feedback(Document* doc, int value);
int doc_temp_objects_shown(Document* doc, int value);
int doc_point_input_state(Document* doc, int value);
int doc_plot_view_centre_valid(Document* doc, int value);
// Mode 1 stores x and y; any other mode reads them.
void doc_plot_view_centre(Document* doc, int mode, double* x, double* y);
int doc_asso_live_update(Document* doc, int value);
int doc_gizmo_enabled(Document* doc, int value);
int doc_perma_mode(Document* doc, int value);
int doc_footer_input_mode(Document* doc, int value);
int doc_footer_input_active(const Document& doc);
int doc_footer_input_settle(Document* doc);
const char* doc_screen_font_name(const Document& doc);
// Copies the name (cut at a whole character to fit); returns the position just
// after the terminator in the given text.
const char* doc_set_screen_font_name(Document* doc, const char* name);
int doc_set_persistent_counter(Document* doc, int value);
int doc_set_persistent_increment(Document* doc, int value);
// The module-wide parts-list numbering values.
int doc_persistent_counter();
int doc_persistent_increment();

// ---- reader support --------------------------------------------------------------

// Offsets added to the references of copied dimensions.
struct DimensionMergeOffsets {
    int point_offset;
    int part_offset;
    int edge_offset;
    int face_offset;
    int dimension_offset;  // kind-3 references (the merge adds its base to it)
    int key_offset1;       // cut references of association type 1
    int key_offset2;       // cut references of any other association type
    int section_offset;    // section owner keys
};
struct IntList;
// How the point, edge and part numbers of a copied dimension are renumbered:
// mode -1 keeps them; mode 0 replaces a number by its position in the
// ranges of the listed parts of the source part table, taken in list order
// (0 outside them); any other mode keeps a number inside a listed part's
// range, or any number when the list is empty, and makes the others 0.
// The offsets are added afterwards. No remap record: mode 1, no list.
struct DimensionRemap {
    const IntList* parts;
    const PartTable* source_parts;
    int mode;
};
int doc_merge_dimensions(Document* target, const Document& source, int base,
                         const DimensionMergeOffsets* offsets, const DimensionRemap* remap);
int doc_alloc_dimensions(Document* doc);
// The 38 column-usage flags the project writer stores (flags[0] is flag 1):
// each set when a part 1..part_count has a value in the column it names; all
// 0 for a part count below 1. (Defined with the part info columns.)
inline constexpr int kPartColumnFlagCount = 38;
void doc_part_columns_used(int flags[kPartColumnFlagCount], int part_count,
                           const PartInfoColumns* info, const AttributeColumns* attributes);
// Sets all 38 flags to one value.
void doc_column_flags_init(int flags[kPartColumnFlagCount], int value);
int doc_alloc_ucs_records(Document* doc);
// Zeroed part-pair tables for a stored pair count: links for the part
// capacity + 4 slots, two-word values for the edge capacity + 4 and the point
// capacity + 4 slots (the old ones are freed). 0, or -1 with none of them.
int doc_alloc_part_pair_tables(Document* doc);
// n + 4 zeroed doubles into a column that is still null; 0 when already set.
int doc_alloc_value_array(double** column, int n);

// ---- module clean-up --------------------------------------------------------------

// Resets the module statics of the document life cycle (tests call it).
void doc_document_cleanup();
