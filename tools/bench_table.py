#!/usr/bin/env python3
"""The closing table of `./kv bench`: each benchmark's ratio, its target and
whether it was met, read from the JSON files the benchmark programs wrote
(one <program>.json each in the folder given).

A ratio is either a counter that a benchmark reports itself (measured in the
same run), or the time of one benchmark over the time of its baseline in the
same program: processor time, or wall time where the work runs on other
threads too (the GL benchmarks, whose software renderer draws on threads of
its own). A target is met when the ratio is at most it (`<=`) or at least it
(`>=`). Benchmarks whose comment states no target are listed without one.
"""

import json
import os
import sys

# program: [(what, kind, spec, op, target)]
#   kind "counter": spec = (benchmark, counter)
#   kind "cpu" / "wall": spec = (benchmark, baseline); ratio of their times
#   kind "ms": spec = benchmark; its processor time in milliseconds
RULES = {
    "bvh_bench": [
        ("rays/s vs Embree, 1 thread", "counter", ("BM_ModelOverEmbree", "model_over_embree"), ">=", 0.3),
        ("query vs 1,000-triangle loop", "cpu", ("BM_ClosestHitWholeModel", "BM_BruteForce1000Triangles"), "<=", 1.0),
    ],
    "compaction_bench": [("compact vs memcpy", "counter", ("BM_Compact", "compact_vs_memcpy"), "<=", 20)],
    "dimension_display_bench": [
        ("caches vs geometry + layout", "cpu", ("BM_BuildLinearCaches", "BM_GeometryAndTextLayout"), "<=", 1.5)],
    "dimension_drawing_bench": [
        ("valid vs invalid caches", "cpu", ("BM_DrawValidCaches", "BM_DrawInvalidCaches"), "<=", 0.1)],
    "dimension_stretch_bench": [
        ("stretch vs moves", "cpu", ("BM_DividedStretch", "BM_MoveEveryPointOnce"), "<=", 3)],
    "draw_sink_bench": [("sink vs direct", "counter", ("BM_PlotSinkSegments", "sink_vs_direct"), "<=", 1.3)],
    "first_frame_bench": [
        ("1,000 boards vs F3D", "counter", ("BM_FirstFrame/1000", "vs_f3d"), "<=", 1.2),
        ("10,000 boards vs F3D", "counter", ("BM_FirstFrame/10000", "vs_f3d"), "<=", 1.2),
        ("100,000 boards vs F3D", "counter", ("BM_FirstFrame/100000", "vs_f3d"), "<=", 1.2),
        ("100,000 boards memory vs F3D", "counter", ("BM_FirstFrame/100000", "memory_vs_f3d"), "<=", 2.5),
        ("100,000 boards exit (s)", "counter", ("BM_FirstFrame/100000", "exit_s"), "<=", 0.5),
        ("outside 1,000 boards vs F3D", "counter", ("BM_OutsideBoards/1000", "vs_f3d"), "<=", 1.5),
        ("outside 10,000 boards vs F3D", "counter", ("BM_OutsideBoards/10000", "vs_f3d"), "<=", 1.5),
        ("outside 100,000 boards vs F3D", "counter", ("BM_OutsideBoards/100000", "vs_f3d"), "<=", 1.5),
        ("outside 1,000 boards memory", "counter", ("BM_OutsideBoards/1000", "memory_vs_f3d"), "<=", 2.5),
        ("outside 10,000 boards memory", "counter", ("BM_OutsideBoards/10000", "memory_vs_f3d"), "<=", 2.5),
        ("outside 100,000 boards memory", "counter", ("BM_OutsideBoards/100000", "memory_vs_f3d"), "<=", 2.5),
        ("outside 100,000 boards exit (s)", "counter", ("BM_OutsideBoards/100000", "exit_s"), "<=", 0.5),
    ],
    "frame_bench": [("shaded frame vs one draw", "wall", ("BM_ShadedFrame", "BM_OneDrawOfTheSameTriangles"), "<=", 2)],
    "geometry_bench": [
        ("tree vs std::set", "cpu", ("BM_TreeInsertRemove", "BM_StdSetInsertErase"), None, None),
        ("ray-triangle vs Moller-Trumbore", "cpu", ("BM_RayHitsTriangle", "BM_PlainMollerTrumbore"), None, None),
        ("triangle cache vs quad splits", "cpu", ("BM_PartTrianglesEnsure", "BM_QuadSplitsIntoVector"), None, None),
    ],
    "geometry_tables_bench": [
        ("adding points", "cpu", ("BM_DocAddPoint", "BM_VectorPoint3PushBack"), "<=", 2),
        ("adding faces", "cpu", ("BM_DocAddFace", "BM_VectorIntFaceAppend"), "<=", 3),
    ],
    "geometry_upload_bench": [
        ("buffers vs one upload", "wall", ("BM_BuildFaceAndEdgeBuffers/batch:1", "BM_OneUploadOfTheSameBytes"), "<=", 5),
        ("buffers vs one upload, a mapping a part", "wall", ("BM_BuildFaceAndEdgeBuffers/batch:0", "BM_OneUploadOfTheSameBytes"), None, None),
    ],
    "grow_array_bench": [
        ("IntList vs vector", "counter", ("BM_Ratios", "list_over_vector"), "<=", 2),
        ("IntList vs vector, timed apart", "cpu", ("BM_ArrayIntAppend", "BM_VectorIntPushBack"), None, None),
    ],
    "hatch_lookup_bench": [
        ("warm vs cleared", "cpu", ("BM_FaceStyleAndPatternWarm", "BM_FaceStyleAndPatternCleared"), "<=", 0.2)],
    "hidden_lines_bench": [
        ("extraction vs casts", "cpu", ("BM_HiddenVisibleEdges", "BM_CastToEveryEdgeMiddle"), "<=", 4)],
    "image_bench": [
        ("PNG vs libpng", "cpu", ("BM_ReadPng_ImageLayer", "BM_ReadPng_Libpng"), "<=", 1.5),
        ("JPEG vs libjpeg", "cpu", ("BM_ReadJpeg_ImageLayer", "BM_ReadJpeg_Libjpeg"), "<=", 1.5),
    ],
    "layers_bench": [("visibility vs plain read", "cpu", ("BM_PartIsVisible", "BM_ReadColumnsDirectly"), "<=", 2)],
    "line_batch_bench": [
        ("batch vs one draw", "wall", ("BM_SegmentsThroughTheBatch", "BM_OneDrawOfTheSameVertices"), "<=", 2)],
    "list_window_bench": [("model vs direct", "counter", ("BM_ModelOverDirect", "model_over_direct"), "<=", 2)],
    "materials_bench": [
        ("library vs defaults", "counter", ("BM_AssignMaterials", "library_vs_defaults"), "<=", 2)],
    "merge_bench": [("merge vs load", "counter", ("BM_MergeProject", "merge_vs_load"), "<=", 2.5)],
    "number_text_bench": [
        ("format vs snprintf", "cpu", ("BM_FormatLength", "BM_SnprintfTwoPlaces"), "<=", 3),
        ("parse vs strtod", "cpu", ("BM_ParseLengthText", "BM_Strtod"), "<=", 5),
    ],
    "part_copies_bench": [("copies vs adding", "counter", ("BM_LineCopies", "copies_vs_adding"), "<=", 3)],
    "orbit_bench": [
        # One board: what every step costs before the model's size counts.
        ("orbit step 1 board, ms", "counter", ("BM_OrbitOwnBoards/1", "step_ms"), None, None),
        ("one draw of 1,000 boards, ms", "counter", ("BM_OrbitOwnBoards/1000", "one_draw_ms"), None, None),
        ("orbit step 1,000 boards vs one draw", "counter", ("BM_OrbitOwnBoards/1000", "vs_one_draw"), "<=", 2),
        ("orbit step 10,000 boards vs one draw", "counter", ("BM_OrbitOwnBoards/10000", "vs_one_draw"), "<=", 2),
        ("orbit step 100,000 boards vs one draw", "counter", ("BM_OrbitOwnBoards/100000", "vs_one_draw"), "<=", 2),
        ("orbit step 100,000 boards vs F3D", "counter", ("BM_OrbitOwnBoards/100000", "vs_f3d"), "<=", 1.0),
        ("orbit step outside 1,000 boards vs one draw", "counter", ("BM_OrbitOutsideBoards/1000", "vs_one_draw"), "<=", 2),
        ("orbit step outside 10,000 boards vs one draw", "counter", ("BM_OrbitOutsideBoards/10000", "vs_one_draw"), "<=", 2),
        ("orbit step outside 100,000 boards vs one draw", "counter", ("BM_OrbitOutsideBoards/100000", "vs_one_draw"), "<=", 2),
        ("orbit step outside 1,000 boards vs F3D", "counter", ("BM_OrbitOutsideBoards/1000", "vs_f3d"), None, None),
        ("orbit step outside 10,000 boards vs F3D", "counter", ("BM_OrbitOutsideBoards/10000", "vs_f3d"), None, None),
        ("orbit step outside 100,000 boards vs F3D", "counter", ("BM_OrbitOutsideBoards/100000", "vs_f3d"), "<=", 1.0),
    ],
    "orbit_drag_bench": [
        ("drag of 10 moves, 10,000 boards: new pictures", "counter", ("BM_OrbitDrag/10000", "new_pictures"), ">=", 7),
        ("drag of 10 moves, 100,000 boards: new pictures", "counter", ("BM_OrbitDrag/100000", "new_pictures"), ">=", 7),
        ("drag, 100,000 boards: peak memory vs first picture's", "counter", ("BM_OrbitDrag/100000", "drag_peak_vs_first"), None, None),
    ],
    "part_frame_bench": [("disc of 500 points (ms)", "ms", "BM_LocalAxesDisc500", "<=", 20)],
    "part_table_bench": [
        ("owner lookup vs plain read", "cpu", ("BM_PartOfFaceAscending", "BM_ReadRunsFromEntries"), "<=", 3)],
    "parts_list_bench": [
        ("full evaluation vs SQLite", "counter", ("BM_Ratios", "full_over_sqlite"), "<=", 0.5),
        ("full evaluation vs update", "counter", ("BM_Ratios", "full_over_update"), ">=", 100),
    ],
    "plot_dash_bench": [("dashed vs solid", "cpu", ("BM_DashedSegments", "BM_SolidSegments"), "<=", 4)],
    "plot_extents_bench": [
        ("extents vs min/max loop", "cpu", ("BM_DrawingExtents3d", "BM_PlainMinMaxOfVisiblePoints"), "<=", 3)],
    "plot_import_bench": [("import vs read", "counter", ("BM_ImportViewAgainstRead", "import_vs_read"), "<=", 1.5)],
    "plot_vector_bench": [("SVG vs loop", "counter", ("BM_SvgSheetVsLoop", "svg_vs_loop"), "<=", 2)],
    "plot_viewports_bench": [
        ("sheet vs frames", "counter", ("BM_SheetWithFourViewportsVsTheirFrames", "sheet_vs_frames"), "<=", 1.3)],
    "proj_display_bench": [
        ("nothing pending vs all panes", "counter", ("BM_RepaintNothingPendingVsAllPanes", "nothing_vs_all"), "<=", 0.3)],
    "project_file_bench": [
        ("read vs fread", "counter", ("BM_ProjectWriteRead", "read_vs_fread"), "<=", 3),
        ("write vs fread, processor", "counter", ("BM_ProjectWriteRead", "write_vs_fread"), "<=", 4),
        ("write vs fread, wall (waits for the disk)", "counter", ("BM_ProjectWriteRead", "write_vs_fread_wall"), None, None),
    ],
    "project_load_bench": [
        ("load vs read, cold", "counter", ("BM_ProjectLoad/cold:1", "load_vs_read"), "<=", 2),
        ("load vs fread, processor", "counter", ("BM_ProjectLoad/cold:1", "load_vs_fread_cpu"), "<=", 1.25),
        ("load vs fread, wall", "counter", ("BM_ProjectLoad/cold:1", "load_vs_fread"), "<=", 1.25),
    ],
    "project_tree_bench": [
        ("rebuild vs items", "counter", ("BM_Ratios", "rebuild_over_items"), "<=", 2),
        ("selection vs rebuild", "counter", ("BM_Ratios", "selection_over_rebuild"), "<=", 0.2),
    ],
    "renumber_bench": [("renumber vs sort", "cpu", ("BM_RenumberPartIds", "BM_SortIds"), "<=", 30)],
    "rt_progressive_bench": [("first pass vs POV-Ray", "counter", ("BM_FirstPassVsPovray", "vs_povray"), "<=", 1)],
    "rt_traversal_bench": [
        ("rays/s vs Embree, 1 thread", "counter", ("BM_Ratios", "rays_vs_embree_1_thread"), ">=", 1.0),
        ("rays/s vs Embree, all threads", "counter", ("BM_Ratios", "rays_vs_embree_all_threads"), ">=", 1.0),
        # The hierarchy builds on every core: like with like is Embree's commit on every core.
        ("build vs Embree, all cores", "counter", ("BM_Ratios", "build_vs_embree_all_cores"), "<=", 1.3),
        ("rays/s vs Embree, 1 thread, timed apart", "wall", ("BM_EmbreeClosest/1", "BM_RtClosest/1"), None, None),
        ("rays/s vs Embree, all threads, timed apart", "wall", ("BM_EmbreeClosest/0", "BM_RtClosest/0"), None, None),
        ("build vs Embree, 1 thread", "wall", ("BM_RtHierarchyBuild", "BM_EmbreeCommit"), None, None),
        ("build vs Embree, all cores, timed apart", "wall", ("BM_RtHierarchyBuild", "BM_EmbreeCommitAllCores"), None, None),
    ],
    "section_container_bench": [],
    "section_regeneration_bench": [
        ("regeneration vs hidden lines", "cpu", ("BM_RegenerateOneSection", "BM_HiddenLinesOfTheBoards"), "<=", 3)],
    "selection_set_bench": [
        ("add vs sort", "cpu", ("BM_SelectListIntoLargeSet", "BM_StdSortOfAllNumbers"), "<=", 2)],
    "snap_engine_bench": [
        ("snap vs projecting the model", "cpu", ("BM_SnapFindDistance", "BM_ProjectEveryPoint"), "<=", 0.2)],
    "snap_model_bench": [
        ("snaps vs projecting the model", "cpu", ("BM_SnapPointsEdgesFace", "BM_ProjectEveryPoint"), "<=", 0.2)],
    "text_measure_bench": [
        ("measure vs QFontMetricsF", "cpu", ("BM_Text2dMeasure", "BM_QFontMetricsBoundingRect"), None, None)],
    "ui_texts_bench": [
        ("string table vs unordered_map", "cpu", ("BM_StringLoadResource", "BM_UnorderedMapLookupAndCopy"), None, None)],
    "undo_snapshot_bench": [
        ("checkpoint vs write", "counter", ("BM_UndoCheckpoint", "checkpoint_vs_write"), "<=", 1.3)],
    "view_navigation_bench": [
        ("pivot vs projecting", "cpu", ("BM_OrbitPivot", "BM_ProjectPointsOnly"), None, None)],
}

UNIT_SECONDS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}


def entries(path):
    """Benchmark name -> its run: the median of repetitions where there
    are aggregates, else the last run of that name."""
    with open(path, encoding="utf-8") as f:
        data = json.load(f)
    runs, medians = {}, {}
    for b in data.get("benchmarks", []):
        name = b.get("run_name") or b.get("name", "")
        if b.get("run_type") == "aggregate":
            if b.get("aggregate_name") == "median":
                medians[name] = b
        else:
            runs[name] = b
    runs.update(medians)
    return runs


def find(runs, name):
    """The run named `name`, or one whose name continues it with a slash
    (arguments, /real_time)."""
    if name in runs:
        return runs[name]
    for key, run in runs.items():
        if key.startswith(name + "/"):
            return run
    return None


def seconds(run, clock):
    t = run.get("cpu_time" if clock == "cpu" else "real_time")
    return None if t is None else t * UNIT_SECONDS.get(run.get("time_unit", "ns"), 1e-9)


def ratio_of(runs, kind, spec):
    if kind == "counter":
        run = find(runs, spec[0])
        if run is None or run.get("error_occurred"):
            return None, (run or {}).get("error_message", "not run")
        value = run.get(spec[1])
        return (None, "no " + spec[1]) if value is None else (float(value), "")
    if kind == "ms":
        run = find(runs, spec)
        if run is None or run.get("error_occurred"):
            return None, (run or {}).get("error_message", "not run")
        return seconds(run, "cpu") * 1000.0, ""
    a, b = find(runs, spec[0]), find(runs, spec[1])
    for run in (a, b):
        if run is None or run.get("error_occurred"):
            return None, (run or {}).get("error_message", "not run")
    ta, tb = seconds(a, kind), seconds(b, kind)
    if not ta or not tb:
        return None, "no time"
    return ta / tb, ""


def main(folder):
    rows = []
    missed = 0
    for program in sorted(RULES):
        path = os.path.join(folder, program + ".json")
        runs = entries(path) if os.path.exists(path) else None
        for what, kind, spec, op, target in RULES[program]:
            if runs is None:
                ratio, note = None, "no results"
            else:
                ratio, note = ratio_of(runs, kind, spec)
            if ratio is None:
                verdict = "-"
            elif target is None:
                verdict = "no target"
            elif (ratio <= target) if op == "<=" else (ratio >= target):
                verdict = "met"
            else:
                verdict = "missed"
                missed += 1
            rows.append((program, what, "-" if ratio is None else "%.3g" % ratio,
                         "-" if target is None else "%s %g" % (op, target),
                         verdict + ("" if not note else " (" + note[:40] + ")")))
    head = ("benchmark", "ratio of", "ratio", "target", "")
    widths = [max(len(r[i]) for r in rows + [head]) for i in range(5)]
    line = lambda r: "  ".join(c.ljust(w) for c, w in zip(r, widths)).rstrip()
    print(line(head))
    print(line(tuple("-" * w for w in widths)))
    for r in rows:
        print(line(r))
    print("%d of %d targets missed" % (missed, sum(1 for r in rows if r[4].startswith(("met", "missed")))))


if __name__ == "__main__":
    main(sys.argv[1] if len(sys.argv) > 1 else ".")
