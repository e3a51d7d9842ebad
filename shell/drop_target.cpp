// The frame's drop target (see drop_target.h).
#include "shell/drop_target.h"

#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include <algorithm>
#include <vector>

#include "app/command_exec.h"
#include "foundation/command_ids.h"
#include "shell/dovud_app.h"

// Answers false, leaving `path` untouched, when there is no data or the data carry no URLs.
bool kv_drop_project_path(const QMimeData* data, std::string* path) {
    if (!data || !data->hasUrls()) return false;
    const QList<QUrl> urls = data->urls();
    // Exactly one URL is allowed, so dragging two project files at once is refused as a whole, and
    // so is a single remote URL.
    if (urls.size() != 1 || !urls.front().isLocalFile()) return false;
    const QString file = urls.front().toLocalFile();
    // The extension: from the last '.' of the file's name on.
    const QString name = QFileInfo(file).fileName();
    const qsizetype dot = name.lastIndexOf('.');
    // mid(dot) keeps the dot, so "Plan.KVO" matches while a name with no dot, or one ending in
    // "kvo" without a dot, does not.
    if (dot < 0 || name.mid(dot).compare(".kvo", Qt::CaseInsensitive) != 0) return false;
    if (path) *path = file.toStdString();
    return true;
}

KvDropTarget::KvDropTarget(QWidget* frame) : frame_(frame) {
    ui2_app_lock();
}

KvDropTarget::~KvDropTarget() {
    ui2_app_unlock();
}

long KvDropTarget::AddRef() {
    return ++refs_;
}

long KvDropTarget::Release() {
    const long left = --refs_;
    // The target must live on the heap; deleting it runs the destructor, whose unlock may bring
    // the application's lock count to 0.
    if (left == 0) delete this;
    return left;
}

int KvDropTarget::accept_test(const QMimeData* data, bool check_only) {
    std::string path;
    if (!kv_drop_project_path(data, &path)) return 0;
    if (check_only) return 1;
    // The whole path travels, in a block of at least 260 bytes.
    std::vector<char> bytes(std::max<size_t>(path.size() + 1, 260), '\0');
    std::copy(path.begin(), path.end(), bytes.begin());
    CommandArgs* args = ui2_new_shared_blob(bytes.size(), bytes.data());
    if (!args) return -1;
    // The store takes the block's reference over.
    ui2_set_deferred_command(kCmdDroppedProject, args, 1);
    return 1;
}

Qt::DropAction KvDropTarget::DragEnter(const QMimeData* data) {
    // The verdict is kept in state_ so that DragOver answers without testing the data again.
    state_ = accept_test(data, true) == 1 ? 1 : 0;
    return state_ ? Qt::CopyAction : Qt::IgnoreAction;
}

Qt::DropAction KvDropTarget::DragOver() {
    return state_ == 1 ? Qt::CopyAction : Qt::IgnoreAction;
}

void KvDropTarget::DragLeave() {
    state_ = 0;
}

Qt::DropAction KvDropTarget::Drop(const QMimeData* data) {
    state_ = 0;
    // The data are tested again here, and this time the open command is stored; both 1 and -1 go
    // on to activate the frame and answer copy.
    if (accept_test(data, false) == 0) return Qt::IgnoreAction;
    if (frame_) frame_->activateWindow();
    return Qt::CopyAction;
}
