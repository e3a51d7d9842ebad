// A plot device for tests that fills every slot and writes one text line
// per call ("pen 3", "raw_line 100.000 200.000"): the oracle of the plot
// output. The line, clip and viewport slots also run the base table's
// operation after recording, so base clipping and dashing and the shared
// viewport operations reach the raw slots. Tests switch slots off by
// clearing them in `ops` and set what capability answers.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plot/plot_device.h"

namespace kvtest {

struct RecordingDevice {
    PlotDevice base;  // first: the device's slots receive &base
    PlotDeviceOps ops;
    int capability_value = 0;
    bool delegate = true;  // run the base operation after recording
    std::vector<std::string>* calls;

    explicit RecordingDevice(Document* doc);
    ~RecordingDevice();
    RecordingDevice(const RecordingDevice&) = delete;
    RecordingDevice& operator=(const RecordingDevice&) = delete;

    PlotDevice* dev() { return &base; }
    // The calls so far, cleared.
    std::vector<std::string> take();
    // The calls so far whose line starts with the prefix (kept).
    std::vector<std::string> matching(std::string_view prefix) const;
};

}  // namespace kvtest
