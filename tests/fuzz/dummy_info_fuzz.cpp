// Fuzz target of the placeholder-replacement text file ("<name>.dma"): the
// first byte is the entry the user picks in the choice dialog (the
// scripted answer), the rest is the file. The reader must take any bytes
// without reading or writing outside its buffers, hand back a path that
// fits its room and a mode of 0..5, and leave nothing allocated.
#include <sys/stat.h>
#include <unistd.h>

#include <QCoreApplication>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/file_dialog.h"
#include "platform/message_box.h"
#include "projectfile/dummy_parts.h"

namespace {

// A folder of this process for the ".dma" file.
const std::string& work_folder() {
    static const std::string folder = [] {
        std::string f = "/tmp/kv_dummy_info_fuzz_" + std::to_string(getpid());
        mkdir(f.c_str(), 0700);
        return f;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool ready = [] {
        // The pause before the choice waits on a timer of the event loop.
        static int argc = 1;
        static char name[] = "dummy_info_fuzz";
        static char* argv[] = {name, nullptr};
        // Kept for the whole run (never destroyed among the statics at exit).
        static QCoreApplication* app = new QCoreApplication(argc, argv);
        (void)app;
        platform_message_box_set_scripted(true);
        platform_file_dialog_set_scripted(true);
        projfile_dummy_pause_seconds(0.001);
        return true;
    }();
    (void)ready;
    if (size < 1) return 0;
    // 0..39 picks an entry (beyond the list: the dialog refuses it), 255 cancels.
    const int answer = data[0] == 255 ? -1 : data[0] % 40;
    const std::string file = work_folder() + "/part.dma";
    if (FILE* f = std::fopen(file.c_str(), "wb")) {
        std::fwrite(data + 1, 1, size - 1, f);
        std::fclose(f);
    }
    platform_message_box_queue_answer(answer);
    char path[kDummyPathBytes + 16];
    std::memset(path, 0x5A, sizeof path);
    int mode = -7;
    const int rc = projfile_read_dummy_replacement_info("part", path, &mode, work_folder().c_str());
    // The path stays within its room, whatever the file holds.
    if (std::memchr(path, '\0', kDummyPathBytes) == nullptr) std::abort();
    for (size_t k = kDummyPathBytes; k < sizeof path; ++k)
        if (path[k] != 0x5A) std::abort();
    if (rc == 0 && (mode < 0 || mode > 5)) std::abort();
    if (rc != 0 && mode != -7) std::abort();
    // An answer the reader did not take goes: the next input starts afresh.
    int left = 0;
    while (platform_scripted_answer_take(&left)) {
    }
    platform_message_box_clear_shown();
    std::remove(file.c_str());
    return 0;
}
