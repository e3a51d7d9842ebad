// The command ids of the viewer: every id that a menu, a toolbar, a bar
// button, an accelerator, a view or a panel hands to the command path, and
// every id that the central dispatcher or a command's own code tells apart.
// One id, one name; a folder never names an id of its own. Ids that the
// program hands on without a handler of its own are here too, so that the
// sender and a reader of the executor's history speak of the same command.
// Ranges keep their first and last id. Prefix kCmd. No functions.
#pragma once

// ---- the 3D view: view types, display switches and navigation -------------------------------

inline constexpr int kCmdTopView = 1011;    // "Top view", one pane of type 1
inline constexpr int kCmdFrontView = 1012;  // "Front view", type 2
inline constexpr int kCmdSideView = 1013;   // "Side view", type 3
inline constexpr int kCmdFourPanes = 1014;  // "4view mode"
inline constexpr int kCmdAxonometry = 1015;
inline constexpr int kCmdPerspective = 1016;
// The opposite sides of top, front and side view (types -1, -2, -3).
inline constexpr int kCmdOppositeTopView = 43155;
inline constexpr int kCmdOppositeFrontView = 43156;
inline constexpr int kCmdOppositeSideView = 43157;

inline constexpr int kCmdShadowPlane = 1018;
inline constexpr int kCmdZoomRectangle = 1019;
inline constexpr int kCmdGrid = 1023;
inline constexpr int kCmdUpdateAndRedraw = 1025;
inline constexpr int kCmdPoints = 1026;
inline constexpr int kCmdReferencePoints = 1027;
inline constexpr int kCmdEdges = 1028;
inline constexpr int kCmdShaded = 1029;
inline constexpr int kCmdSolid = 1030;
inline constexpr int kCmdReferencePointsCheck = 40584;  // the menu's check item of 1027
inline constexpr int kCmdObjects = 40412;
inline constexpr int kCmdHiddenEdges = 40465;
inline constexpr int kCmdHatching = 40467;
inline constexpr int kCmdMaterials = 40476;
inline constexpr int kCmdAllAxes = 40512;
inline constexpr int kCmdHatchingIslands = 40559;
inline constexpr int kCmdAntialiasing = 40565;
inline constexpr int kCmdSmallAxes = 40580;

inline constexpr int kCmdPreviousView = 41916;
inline constexpr int kCmdNextView = 41917;
inline constexpr int kCmdRotateAxonometry = 42169;
inline constexpr int kCmdResetView = 43117;
inline constexpr int kCmdDefaultCamera = 40256;
inline constexpr int kCmdToggleGrid = 41908;  // the G accelerator of point input

// Numbers and names shown until the next general command.
inline constexpr int kCmdShowPointNumbers = 40370;
inline constexpr int kCmdShowEdgeNumbers = 40371;
inline constexpr int kCmdShowFaceNumbers = 40372;
inline constexpr int kCmdShowPartNumbers = 40373;
inline constexpr int kCmdShowGroupNumbers = 40374;
inline constexpr int kCmdShowPartNames = 40375;
inline constexpr int kCmdShowCurvePointNumbers = 40385;
inline constexpr int kCmdShowPositionNumbers = 43866;
inline constexpr int kCmdShowGroupBoxes = 43916;

// The Document's display switches.
inline constexpr int kCmdAxesRgb = 40842;
inline constexpr int kCmdExtendedAxisLabels = 40851;
inline constexpr int kCmdSectionSymbols = 40462;
inline constexpr int kCmdDimensions = 40466;
inline constexpr int kCmdSymbols = 40468;
inline constexpr int kCmdEdgeBanding = 40537;
inline constexpr int kCmdTextBelowFlat = 40538;
inline constexpr int kCmdTextOnFlat = 41567;
inline constexpr int kCmdRouterPath = 41790;
inline constexpr int kCmdAuxiliaryLines = 40406;
inline constexpr int kCmdCurve = 40407;
inline constexpr int kCmdPositionNumbers = 40458;
inline constexpr int kCmdLightSources = 40460;
inline constexpr int kCmdPointNumbers = 40461;
inline constexpr int kCmdTexts = 40463;
inline constexpr int kCmdCamera = 40484;
inline constexpr int kCmdImagePaneBorder = 40520;
inline constexpr int kCmdShowSun = 40274;
inline constexpr int kCmdAxoDimensions3d = 41468;
inline constexpr int kCmdTouchingFacesToDxf = 40669;
inline constexpr int kCmdBoldVerticalMenu = 41765;
inline constexpr int kCmdSmallDialogs = 41822;
inline constexpr int kCmdBackgroundImage = 43130;
inline constexpr int kCmdGizmo = 40585;
inline constexpr int kCmdPermaMode = 40543;
inline constexpr int kCmdUserCoordinates = 40614;
inline constexpr int kCmdFooterInput = 41015;
// The footer's counts of parts, faces, edges, points and groups.
inline constexpr int kCmdPartCount = 41870;
inline constexpr int kCmdFaceCount = 41871;
inline constexpr int kCmdEdgeCount = 41872;
inline constexpr int kCmdPointCount = 41873;
inline constexpr int kCmdGroupCount = 41874;
inline constexpr int kCmdAlwaysDisabled = 41979;

// The 3D view's context menu: the pane's own view type, layout, camera,
// display switches and ray trace.
inline constexpr int kCmdPaneTopView = 41807;
inline constexpr int kCmdPaneFrontView = 41808;
inline constexpr int kCmdPaneSideView = 41809;
inline constexpr int kCmdPaneAxonometry = 41810;
inline constexpr int kCmdPanePerspective = 41811;
inline constexpr int kCmdPaneEdges = 41812;
inline constexpr int kCmdPaneSolid = 41813;
inline constexpr int kCmdPaneShaded = 41814;
inline constexpr int kCmdPaneShadowPlane = 41821;
inline constexpr int kCmdPaneAlone = 41956;           // one pane with this pane's camera
inline constexpr int kCmdPaneFourViews = 41816;       // four panes, the fourth axonometric
inline constexpr int kCmdPaneFourViewsPersp = 41823;  // four panes, the fourth in perspective
inline constexpr int kCmdPaneReset = 41985;
inline constexpr int kCmdPaneToCameraBlock = 42077;
inline constexpr int kCmdSaveView = 421;
inline constexpr int kCmdRayTrace = 43443;     // progressive ray trace in the pane
inline constexpr int kCmdTraceWindow = 43455;  // ray trace in a window of its own

// ---- the program: files, menus, panels ------------------------------------------------------

inline constexpr int kCmdFileOpen = 57601;
inline constexpr int kCmdRecentFileFirst = 57616;  // the 16 recent files, 57616 + k
inline constexpr int kCmdRecentFileLast = 57631;
inline constexpr int kCmdExit = 57665;
inline constexpr int kCmdOpenGivenProject = 43595;  // the path in the args
inline constexpr int kCmdDroppedProject = 43438;    // the path in the args
inline constexpr int kCmdProjectDoubleClick = 43597;
inline constexpr int kCmdAbout = 40000;
inline constexpr int kCmdViewerManual = 47282;
inline constexpr int kCmdModellerManual = 40049;
inline constexpr int kCmdResetDialogs = 40398;
inline constexpr int kCmdHideAllToolbars = 40608;
inline constexpr int kCmdResetToolbars = 40651;
inline constexpr int kCmdMainMenu = 40733;
inline constexpr int kCmdModelView = 47284;
inline constexpr int kCmdNumpad = 43731;
inline constexpr int kCmdProjectHeader = 41607;
inline constexpr int kCmdQuickLayers = 40728;
inline constexpr int kCmdLayerProperties = 40378;
inline constexpr int kCmdPendingLinetype = 40810;
inline constexpr int kCmdPendingPen = 40811;
inline constexpr int kCmdPlotLinetype = 42808;
inline constexpr int kCmdNewScale = 41986;
inline constexpr int kCmdCleanScales = 41987;
inline constexpr int kCmdLibraryRemove = 43433;
inline constexpr int kCmdLibraryRename = 43434;
inline constexpr int kCmdLibraryChangeContent = 43435;
// The project tree's commands (no handler of this program runs them).
inline constexpr int kCmdTreeBeginLabelEdit = 43465;
inline constexpr int kCmdTreeBeginDrag = 43466;
inline constexpr int kCmdOpenPart = 43467;  // a part double-clicked, in the tree or a view
// Commands whose icons the project tree shows for parts and groups.
inline constexpr int kCmdPartIcon = 40051;
inline constexpr int kCmdGroupIcon = 40088;

// ---- parts: measuring, visibility, selection ------------------------------------------------

inline constexpr int kCmdMeasureDistance = 40329;
inline constexpr int kCmdAngleBetweenEdges = 40336;
inline constexpr int kCmdAngleEdgeFace = 40337;
inline constexpr int kCmdAngleBetweenFaces = 40338;
inline constexpr int kCmdAngleBetweenPlanes = 40339;
inline constexpr int kCmdAngleEdgeAxis = 40340;
inline constexpr int kCmdEdgePlaneIntersection = 40341;
inline constexpr int kCmdMeasurePoint = 40342;  // radius and centre, coordinates

inline constexpr int kCmdAllVisible = 45039;
inline constexpr int kCmdOnlyThisVisible = 45040;
inline constexpr int kCmdThisInvisible = 45041;
inline constexpr int kCmdSelectedVisible = 45069;  // runs the part tool
inline constexpr int kCmdGroupLevelUp = 43912;
inline constexpr int kCmdGroupLevelDown = 43913;

// The pick loops' commands.
inline constexpr int kCmdFacesAsPicked = 17;
inline constexpr int kCmdSingleFaceAsked = 40030;
inline constexpr int kCmdVisibleEdges = 40181;
inline constexpr int kCmdInvisibleEdges = 40182;
inline constexpr int kCmdNoFaceSet = 40369;
inline constexpr int kCmdFacesNotShown = 40940;
inline constexpr int kCmdOrderedElements = 41525;

// ---- plot sheets ---------------------------------------------------------------------------

inline constexpr int kCmdSheets = 40025;
inline constexpr int kCmdPlotMode = 40415;  // a project of plot sheets only shows them
inline constexpr int kCmdPlotView = 47283;
inline constexpr int kCmdPlotZoomRectangle = 40718;
inline constexpr int kCmdFitViewports = 40720;
inline constexpr int kCmdRefreshActiveSheet = 40724;
inline constexpr int kCmdRefreshCurrentSheet = 40725;
inline constexpr int kCmdNoMoreSheets = 40734;
inline constexpr int kCmdViewportProperties = 41799;  // the viewport number in the args
inline constexpr int kCmdPlotFit = 42146;             // the zoom factor in the args
inline constexpr int kCmdPreviousPlotView = 42122;
inline constexpr int kCmdNextPlotView = 42123;
inline constexpr int kCmdPrintSheet = 44701;
inline constexpr int kCmdExportSheetSvg = 44702;
inline constexpr int kCmdExportSheetHpgl = 44703;

// ---- parts lists ---------------------------------------------------------------------------

inline constexpr int kCmdPartsList = 40417;
inline constexpr int kCmdNewList = 43476;
inline constexpr int kCmdShowList = 44043;  // the list in the args
inline constexpr int kCmdCellDoubleClick = 43472;
inline constexpr int kCmdGlyphClick = 43473;
inline constexpr int kCmdInsertColumn = 43479;
inline constexpr int kCmdDeleteColumn = 43480;
inline constexpr int kCmdEditColumn = 43483;
inline constexpr int kCmdInsertItem = 43484;
inline constexpr int kCmdSortColumn = 43485;
