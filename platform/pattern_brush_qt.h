// The Qt side of a pattern brush, for the widgets that paint with it.
#pragma once

#include "platform/pattern_brush.h"

#include <QBrush>

struct PatternBrush {
    QBrush brush;
};
