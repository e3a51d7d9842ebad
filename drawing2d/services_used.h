// What the 2D drawing uses from the subsystems above it: the 3D view's
// objects switch. Each function is defined by the subsystem that owns it;
// the 2D drawing only calls it, so the compiler checks every call against
// the owner's signature and no include points up.
#pragma once

// ---- the program's shell (shell/) -------------------------------------------------------
// The objects display bit of the 3D view: -1 reads, another value sets it.
int ui2_view_objects(int value, int redraw);
