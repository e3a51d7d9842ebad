// The main frame's drop target: one project file (".kvo", in any letter
// case) dragged from the file manager is accepted with the copy effect and,
// when dropped, opened through the deferred command 43438, whose argument
// block carries the whole path. Several files, another extension or a file
// that is not local are refused. The target keeps the application alive
// (one application lock) as long as it exists. Prefix Kv / kv_.
#pragma once

#include <QPointer>
#include <QWidget>

#include <atomic>
#include <string>

class QMimeData;

// The acceptance test: true with `path` (may be null) set when the data hold
// exactly one local file whose extension is ".kvo" without regard to case.
bool kv_drop_project_path(const QMimeData* data, std::string* path);

class KvDropTarget {
public:
    // Made with the frame window: count 1, one application lock.
    explicit KvDropTarget(QWidget* frame);
    KvDropTarget(const KvDropTarget&) = delete;
    KvDropTarget& operator=(const KvDropTarget&) = delete;

    long AddRef();
    // Deletes the target when the count reaches 0; answers the new count.
    long Release();

    // The drag's four steps; each answers the effect to show (copy or none).
    Qt::DropAction DragEnter(const QMimeData* data);
    Qt::DropAction DragOver();
    void DragLeave();
    Qt::DropAction Drop(const QMimeData* data);
    // 1 while the running drag holds an acceptable project file.
    int state() const { return state_; }

private:
    ~KvDropTarget();
    // Check only: 1 acceptable, 0 not. Otherwise also stores the deferred
    // open command: 1, or -1 when its block cannot be made.
    int accept_test(const QMimeData* data, bool check_only);

    std::atomic<long> refs_{1};
    QPointer<QWidget> frame_;
    int state_ = 0;
};
