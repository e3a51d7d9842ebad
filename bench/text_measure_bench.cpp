// Measuring 2D texts: text2d_measure of 1000 different short texts with the
// font-metrics cache warm, beside QFontMetricsF::boundingRect of the same
// texts in the same face at the same em size, on the offscreen platform.
#include <QFont>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QString>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "drawing2d/text_fonts.h"
#include "drawing2d/text_measure.h"
#include "drawing2d/text_services.h"
#include "platform/process_heap.h"

namespace {

constexpr const char* kFace = "Liberation Sans";
constexpr double kHeight = 3.5;  // text height in drawing units

// Labels as a drawing carries them: words, numbers and sizes.
const std::vector<std::string>& texts() {
    static const std::vector<std::string> all = [] {
        const char* words[] = {"Door",   "Shelf",   "Base unit", "Wall",       "Drawer",
                               "Plinth", "Worktop", "Side",      "Back panel", "Hob"};
        std::vector<std::string> out;
        for (int i = 0; i < 1000; ++i)
            out.push_back(std::string(words[i % 10]) + " " + std::to_string(300 + i * 7) + " x " +
                          std::to_string(i % 97 + 16));
        return out;
    }();
    return all;
}

void BM_Text2dMeasure(benchmark::State& state) {
    DrawTextSpec spec{};
    spec.alignment = 1;
    spec.pen = 1;
    spec.font = kFace;
    spec.height = kHeight;
    TextExtent e{};
    for (const std::string& t : texts()) {  // warm: metrics read, face resolved
        spec.text = t.c_str();
        text2d_measure(&spec, &e);
    }
    for (auto _ : state) {
        for (const std::string& t : texts()) {
            spec.text = t.c_str();
            text2d_measure(&spec, &e);
            benchmark::DoNotOptimize(e);
        }
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts().size()));
}
BENCHMARK(BM_Text2dMeasure)->Unit(benchmark::kMicrosecond);

void BM_QFontMetricsBoundingRect(benchmark::State& state) {
    // The em size the engine lays the texts out at.
    const FontMetrics* m = text2d_font_lookup(kFace, 0, 0);
    QFont font{QString::fromUtf8(kFace)};
    font.setPixelSize(static_cast<int>(kHeight / m->ascent * 1024.0 + 0.5));
    const QFontMetricsF fm(font);
    for (const std::string& t : texts())
        benchmark::DoNotOptimize(fm.boundingRect(QString::fromUtf8(t)));
    for (auto _ : state) {
        for (const std::string& t : texts())
            benchmark::DoNotOptimize(fm.boundingRect(QString::fromUtf8(t.c_str())));
    }
    state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(texts().size()));
}
BENCHMARK(BM_QFontMetricsBoundingRect)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    block_heap_setup();
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QGuiApplication app(argc, argv);
    startup_text_bounding_box_calculation();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    text2d_gdiplus_surface_free();
    text2d_font_cache_free();
    return 0;
}
