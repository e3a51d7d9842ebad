// The associative section record of the 2D drawing. It is defined down here
// because the Document holds the table and the project file stores every
// field; the 2D drawing (drawing2d/sections.h) owns its operations. The
// table is 1-based (record 0 unused): count and array in the Document.
// Prefix doc_.
#pragma once

#include <cstdint>

#include "foundation/vec_matrix.h"
#include "model/document.h"

struct Section {
    char name[16];             // designation, at most 15 characters ("A" for "A-A")
    int32_t projectionPlane;   // plane of the drawing: 1 xy, 2 xz, 3 yz, 0 the cut's own
    int32_t type;              // kind of cut 1..7 (7: rotated)
    double cutPosition;        // coordinate of the cut plane on its normal axis
    int32_t quarterTurns;      // extra turn of the drawing in steps of 90 degrees
    double rotationAngle;      // type 7: degrees the model is turned before the cut
    double rotationCentre[3];  // type 7: point on the rotation axis
    double rotationAxis[3];    // type 7: its direction
    int32_t markerLineType;    // marker line and label
    int32_t markerPen;
    double reserveValue;   // carried, never read
    int32_t markerStyle;   // 1 triangles, else arrows
    double overhangStart;  // marker line beyond the cut parts
    double overhangEnd;
    double strokeLength;  // end pieces of an interrupted marker line
    int32_t interrupted;
    int32_t showHiddenEdges;
    int32_t hiddenLineType;
    int32_t hiddenPen;
    int32_t layer;  // layer of the section part
    double labelHeight;
    double labelWidthRatio;
    int32_t labelBold;
    int32_t labelItalic;
    char labelFont[32];
    double placementOffset[3];  // final move of the drawing
    int32_t hatchType;          // of the cut faces; 10 automatic
    double hatchAngle;
    double hatchSpacing;
    int32_t hatchLineType;
    int32_t hatchPen;
    double labelOffsetX;
    double labelOffsetY;
    char title[32];           // put before the designation in the label
    int32_t legacyPartIndex;  // only while an old project file is read
    int32_t partId;           // persistent id of the section part, 0 none
    int32_t autoDimension;
    int32_t frozen;       // odd: frozen
    int32_t withView;     // 1: the view beyond the cut as well
    int32_t objectUnits;  // lengths in model units (else paper units)
    int32_t ownLayer;
    int32_t number;                      // unique; dimensions and viewports refer to it
    int32_t placementFixed;              // the placement below is reused
    double placementTranslation[4];      // 1..3: x, y, z
    TransformRecord placementTransform;  // its 3 x 3 rotation is used
    DimensionSettings dimensionStyle;    // style of the automatic dimensions
    int inputCount;                      // entries of inputIds; -1: all parts, no list
    int* inputIds;                       // persistent part ids, 1-based (malloc block)
};

// The table for the stored section count: count + 2 zeroed records in
// place of the old table (whose lists are freed). 0, or -1 when memory is
// short (then no table and the count 0).
int doc_alloc_sections(Document* doc);
