// The straight strokes of exported sheets, read back from their files: the
// "M x y L x y" pieces of an SVG's paths (y turned back up) and the pen-down
// moves of an HPGL file.
#pragma once

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

namespace kvtest {

struct SheetStroke {
    double x0, y0, x1, y1;
};

// The strokes of every path, or only of the paths stroked in `colour`.
inline std::vector<SheetStroke> svg_sheet_strokes(const std::string& svg,
                                                  const std::string& colour = {}) {
    std::vector<SheetStroke> out;
    for (std::size_t at = svg.find("<path"); at != std::string::npos;
         at = svg.find("<path", at + 1)) {
        const std::size_t end = svg.find("/>", at);
        const std::string path = svg.substr(at, end - at);
        if (!colour.empty() && path.find("stroke='" + colour + "'") == std::string::npos) continue;
        const std::size_t d = path.find("\td='");  // the device writes it on a line of its own
        if (d == std::string::npos) continue;
        std::istringstream in(path.substr(d + 4, path.find('\'', d + 4) - d - 4));
        std::string op;
        double x = 0, y = 0, a = 0, b = 0;
        while (in >> op) {
            if (op == "M" && in >> x >> y) {
                y = -y;
            } else if (op == "L" && in >> a >> b) {
                out.push_back({x, y, a, -b});
                x = a;
                y = -b;
            }
        }
    }
    return out;
}

// The pen-down moves of every pen, or only those after "SP<pen>" until the
// next pen change (pen > 0).
inline std::vector<SheetStroke> hpgl_sheet_strokes(const std::string& hpgl, int pen = 0) {
    std::vector<SheetStroke> out;
    int current = 0;
    double x = 0, y = 0;
    std::istringstream in(hpgl);
    std::string cmd;
    while (std::getline(in, cmd, ';')) {
        while (!cmd.empty() && (cmd[0] == '\n' || cmd[0] == '\r')) cmd.erase(0, 1);
        double a = 0, b = 0;
        if (std::sscanf(cmd.c_str(), "SP%d", &current) == 1) continue;
        if (std::sscanf(cmd.c_str(), "PU%lf,%lf", &a, &b) == 2) {
            x = a;
            y = b;
        } else if (std::sscanf(cmd.c_str(), "PD%lf,%lf", &a, &b) == 2) {
            if (pen <= 0 || current == pen) out.push_back({x, y, a, b});
            x = a;
            y = b;
        }
    }
    return out;
}

}  // namespace kvtest
