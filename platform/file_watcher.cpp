// File watches over one shared QFileSystemWatcher of the UI thread. Folders
// and files are reference-counted, since several watches may share them;
// the watcher object lives only while some watch runs.
#include "platform/file_watcher.h"

#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QObject>
#include <QString>

#include <map>
#include <memory>
#include <vector>

namespace {

struct Watch {
    QString file;    // absolute path of the watched file
    QString folder;  // absolute path of its folder
    PlatformFileWatchFn fn;
    void* context;
};

struct WatchHub {
    QFileSystemWatcher watcher;
    std::map<int, Watch> watches;
    std::map<QString, int> folder_refs;
    std::map<QString, int> file_refs;
    int next_id = 1;

    WatchHub() {
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher,
                         [this](const QString& folder) { changed(folder, true); });
        QObject::connect(&watcher, &QFileSystemWatcher::fileChanged, &watcher,
                         [this](const QString& file) { changed(file, false); });
    }

    // A file comes under the watcher again whenever it (re)appears: the
    // watcher drops a file that is deleted or replaced.
    void watch_file_if_there(const QString& file) {
        if (QFileInfo::exists(file) && !watcher.files().contains(file)) watcher.addPath(file);
    }

    void changed(const QString& path, bool is_folder) {
        std::vector<int> hit;
        for (const auto& [id, w] : watches)
            if ((is_folder ? w.folder : w.file) == path) hit.push_back(id);
        for (int id : hit) {
            auto it = watches.find(id);
            if (it == watches.end()) continue;  // ended by an earlier callback
            watch_file_if_there(it->second.file);
            it->second.fn(it->second.context);
        }
    }
};

std::unique_ptr<WatchHub> g_hub;

}  // namespace

int platform_file_watch_start(const char* path, PlatformFileWatchFn fn, void* context) {
    if (path == nullptr || path[0] == '\0' || fn == nullptr) return 0;
    const QFileInfo info(QString::fromLocal8Bit(path));
    const QString file = info.absoluteFilePath();
    const QString folder = info.absolutePath();
    if (!QFileInfo(folder).isDir()) return 0;
    const bool fresh_hub = !g_hub;
    if (fresh_hub) g_hub = std::make_unique<WatchHub>();
    WatchHub& hub = *g_hub;
    if (hub.folder_refs[folder]++ == 0 && !hub.watcher.addPath(folder)) {
        hub.folder_refs.erase(folder);
        if (fresh_hub) g_hub.reset();
        return 0;
    }
    ++hub.file_refs[file];
    hub.watch_file_if_there(file);
    const int id = hub.next_id++;
    hub.watches.emplace(id, Watch{file, folder, fn, context});
    return id;
}

void platform_file_watch_stop(int id) {
    if (!g_hub) return;
    WatchHub& hub = *g_hub;
    auto it = hub.watches.find(id);
    if (it == hub.watches.end()) return;
    const Watch w = it->second;
    hub.watches.erase(it);
    if (--hub.folder_refs[w.folder] == 0) {
        hub.folder_refs.erase(w.folder);
        hub.watcher.removePath(w.folder);
    }
    if (--hub.file_refs[w.file] == 0) {
        hub.file_refs.erase(w.file);
        if (hub.watcher.files().contains(w.file)) hub.watcher.removePath(w.file);
    }
    if (hub.watches.empty()) g_hub.reset();
}

int platform_file_watch_count() {
    return g_hub ? static_cast<int>(g_hub->watches.size()) : 0;
}
