// The drag-and-drop libraries (see libraries.h).
#include "dialogs/libraries.h"

#include <QCollator>
#include <QDialog>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSaveFile>
#include <QSet>
#include <QUrl>
#include <QVBoxLayout>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "foundation/paths.h"
#include "foundation/string_utils.h"
#include "foundation/ui_texts.h"
#include "platform/message_box.h"
#include "platform/regular_file.h"

namespace {

// The namespace every element of a written library file is put in. Reading checks only local
// names, so files in other namespaces are still read.
constexpr const char* kNamespace = "http://schemas.microsoft.com/windows/2009/library";
// The folder type of documents libraries.
constexpr const char* kDocumentsFolderType = "{7D49D726-3C21-4F05-99AA-FDC2C9474656}";
// A library file is a few hundred bytes a folder; anything far larger is no
// library of ours and is not parsed.
constexpr qint64 kMaxLibraryBytes = 4 * 1024 * 1024;
// Longest resolved folder path, counted in QString characters, that library_members still lists;
// longer folders are skipped.
constexpr int kMaxFolderPath = 257;
// Byte limit for a library file name with its extension. The extension ".library-ms" takes 11
// bytes, so a name may have at most 244 bytes.
constexpr size_t kMaxFileName = 255;

QString text(int id) {
    return QString::fromUtf8(string_load_resource(id, nullptr, 0));
}

QString qs(const std::string& s) {
    return QString::fromStdString(s);
}

bool is_dir(const std::string& path) {
    return QFileInfo(qs(path)).isDir();
}

// The library folder's path without creating anything; "" when refused.
std::string folder_path(const char* folder) {
    // The folder name must pass the same test as a library name, so "", "..", or a name containing
    // '/' gives "" and nothing outside the roaming data folder is named.
    if (!library_name_valid(folder)) return {};
    const char* home = path_home_folder(KnownFolder::RoamingData, false);
    if (!home) return {};
    std::string path = home;
    path_add_backslash(path);
    return path + folder;
}

// Joins with '/' and appends the extension, so dir "/x/libs" and name "Work" give
// "/x/libs/Work.library-ms". The name is not checked here; callers validate it first.
std::string library_file(const std::string& dir, const char* name) {
    return dir + "/" + name + kLibraryExtension;
}

// The path of an existing library; "" when the name is refused or the file missing.
std::string existing_library(const char* folder, const char* name) {
    if (!library_name_valid(name)) return {};
    const std::string dir = library_folder_path(folder);
    if (dir.empty()) return {};
    const std::string path = library_file(dir, name);
    // A directory that carries a library's name counts as missing.
    return QFileInfo(qs(path)).isFile() ? path : std::string();
}

bool make_folder(const std::string& dir) {
    // mkpath also makes missing parents and succeeds when the folder already exists. An empty dir,
    // from a refused folder name, fails without touching the disk.
    return !dir.empty() && QDir().mkpath(qs(dir));
}

// A stored folder as a folder of this machine: a file URL becomes its path;
// a Windows path loses its drive letter and takes '/' for '\'; a component
// that is missing is matched without regard to case. "" when none exists.
std::string resolve_folder(const std::string& stored) {
    QString p = qs(stored).trimmed();
    if (p.startsWith("file:", Qt::CaseInsensitive)) p = QUrl(p).toLocalFile();
    p.replace('\\', '/');
    // "C:\Users\x" becomes "/Users/x" after the slash swap and this removal.
    if (p.size() >= 2 && p[0].isLetter() && p[1] == ':') p.remove(0, 2);
    // Only absolute folders: a relative one would depend on where the program runs.
    if (!p.startsWith('/')) return {};
    // An exact match skips the per-component walk below.
    if (QFileInfo(p).isDir()) return p.toStdString();
    QString current = "/";
    // Each component is taken as it stands when it exists; otherwise the first entry of the
    // current directory equal to it ignoring case is used. For "/home/ann/Projects" with only
    // "projects" on disk, "home" and "ann" exist and "Projects" becomes "projects".
    for (const QString& comp : p.split('/', Qt::SkipEmptyParts)) {
        QString next = current + comp;
        if (!QFileInfo::exists(next)) {
            const QStringList entries =
                QDir(current).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
            const auto hit = std::find_if(entries.begin(), entries.end(), [&](const QString& e) {
                return e.compare(comp, Qt::CaseInsensitive) == 0;
            });
            if (hit == entries.end()) return {};
            next = current + *hit;
        }
        current = next + "/";
    }
    // Drops the '/' the loop appends after the last component but keeps a bare "/". The final
    // isDir refuses a path whose last match is a file.
    if (current.size() > 1 && current.endsWith('/')) current.chop(1);
    return QFileInfo(current).isDir() ? current.toStdString() : std::string();
}

// The manager: the library's folders with Add and Remove.
class CLibraryManageDialog : public QDialog {
public:
    // All edits happen in the list widget; the caller reads them back with folders() after exec
    // returns Accepted.
    CLibraryManageDialog(const QString& name, const std::vector<std::string>& folders,
                         QWidget* owner)
        : QDialog(owner) {
        setObjectName("CLibraryManageDialog");
        setWindowTitle(name);
        auto* column = new QVBoxLayout(this);
        list_ = new QListWidget(this);
        list_->setObjectName("folders");
        for (const std::string& f : folders) list_->addItem(qs(f));
        auto* row = new QHBoxLayout;
        auto* add = new QPushButton(tr("Add..."), this);
        add->setObjectName("add");
        auto* remove = new QPushButton(text(24998), this);
        remove->setObjectName("remove");
        row->addWidget(add);
        row->addWidget(remove);
        row->addStretch(1);
        auto* buttons = new QDialogButtonBox(this);
        buttons->addButton(text(40601), QDialogButtonBox::AcceptRole)->setObjectName("ok");
        buttons->addButton(text(40602), QDialogButtonBox::RejectRole)->setObjectName("cancel");
        column->addWidget(list_, 1);
        column->addLayout(row);
        column->addWidget(buttons);
        connect(add, &QPushButton::clicked, this, [this] {
            const QString dir =
                QFileDialog::getExistingDirectory(this, QString(), QDir::homePath());
            // An empty result means the folder dialog was cancelled. Only exact text duplicates
            // are refused, so two spellings of one folder can both be added.
            if (!dir.isEmpty() && list_->findItems(dir, Qt::MatchExactly).isEmpty())
                list_->addItem(dir);
        });
        // Deleting the item takes it out of the list. With no current item, the pointer is null
        // and deleting it does nothing.
        connect(remove, &QPushButton::clicked, this, [this] { delete list_->currentItem(); });
        connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
        connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
        resize(480, 300);
    }
    // Texts in list order. library_write_folders keeps this order and marks the first folder as
    // the default save location.
    std::vector<std::string> folders() const {
        std::vector<std::string> out;
        for (int k = 0; k < list_->count(); ++k)
            out.push_back(list_->item(k)->text().toStdString());
        return out;
    }

private:
    QListWidget* list_ = nullptr;
};

}  // namespace

// The checks run in this order: null or empty, the two dot names, '/', then length. A 244-byte
// name is accepted and a 245-byte one refused; backslashes and other characters are not refused.
bool library_name_valid(const char* name) {
    if (!name || !*name) return false;
    if (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0) return false;
    if (std::strchr(name, '/')) return false;
    return std::strlen(name) + std::strlen(kLibraryExtension) <= kMaxFileName;
}

std::string library_folder_path(const char* folder) {
    return folder_path(folder);
}

// The migration runs whenever the folder is missing, and before the name is checked. A call with
// "" therefore only makes and fills the folder, then returns 0.
int library_exists(const char* folder, const char* name) {
    const std::string dir = library_folder_path(folder);
    if (dir.empty()) return 0;
    if (!is_dir(dir)) {
        // First start of this version: the libraries of the previous one come along.
        std::string source;
        if (const char* docs = path_home_folder(KnownFolder::Documents, true); docs && is_dir(docs))
            source = docs;
        else if (const char* roaming = path_home_folder(KnownFolder::RoamingData, true))
            source = roaming;
        if (!source.empty()) {
            path_add_backslash(source);
            source += folder;
            // The copy's result is not checked, so a failed copy still leaves the new, possibly
            // empty, folder in place.
            if (is_dir(source) && make_folder(dir)) file_copy_folder(source, dir, true);
        }
    }
    if (!library_name_valid(name)) return 0;
    return QFileInfo(qs(library_file(dir, name))).isFile() ? 1 : 0;
}

int library_create(const char* folder, const char* base_name, char* name_out, int size) {
    // Cleared first, so every -1 path leaves name_out empty.
    if (name_out && size > 0) name_out[0] = '\0';
    if (!library_name_valid(base_name)) return -1;
    const std::string dir = library_folder_path(folder);
    if (!make_folder(dir)) return -1;
    // Tries "base", then "base (2)" up to "base (9999)", then gives up. A suffix that pushes the
    // name past the length limit ends the search with -1.
    for (int n = 1; n < 10000; ++n) {
        const std::string name = n == 1 ? std::string(base_name)
                                        : std::string(base_name) + " (" + std::to_string(n) + ")";
        if (!library_name_valid(name.c_str())) return -1;
        const std::string path = library_file(dir, name.c_str());
        QFile probe(qs(path));
        if (probe.exists()) continue;
        // Claimed at once, so two makers never end on one name.
        if (!probe.open(QIODevice::WriteOnly | QIODevice::NewOnly)) continue;
        probe.close();
        // The claimed empty file is rewritten as a library with no folders; if that fails it is
        // removed so no unreadable library is left.
        if (!library_write_folders(path, {})) {
            QFile::remove(qs(path));
            return -1;
        }
        if (name_out && size > 0) string_copy_bounded(name_out, name.c_str(), size);
        // The name must fit together with its terminator. With size 8, "Library" (7 bytes) fits,
        // but "Library (2)" (11 bytes) is refused and its file removed.
        if (name_out && static_cast<int>(name.size()) >= size) {
            // A name that does not fit the caller's room is no name at all.
            QFile::remove(qs(path));
            name_out[0] = '\0';
            return -1;
        }
        return 0;
    }
    return -1;
}

int library_delete(const char* folder, const char* name) {
    const std::string path = existing_library(folder, name);
    if (path.empty()) return -1;
    return QFile::remove(qs(path)) ? 0 : -1;
}

int library_rename(const char* folder, const char* old_name, const char* new_name) {
    const std::string from = existing_library(folder, old_name);
    if (from.empty() || !library_name_valid(new_name)) return -1;
    // The folder path cannot be empty here, because existing_library already found the old file in
    // it.
    const std::string to = library_file(library_folder_path(folder), new_name);
    // The same name returns 0 without touching the disk.
    if (from == to) return 0;
    // QFile::rename never replaces an existing file.
    return QFile::rename(qs(from), qs(to)) ? 0 : -1;
}

int library_list(const char* folder, LibraryNameCallback callback, void* user) {
    const std::string dir = library_folder_path(folder);
    if (dir.empty() || !callback) return 0;
    const QString ext = QString::fromLatin1(kLibraryExtension);
    const QFileInfoList entries =
        QDir(qs(dir)).entryInfoList({"*" + ext}, QDir::Files | QDir::Hidden, QDir::Name);
    QStringList names;
    for (const QFileInfo& e : entries) {
        QString name = e.fileName();
        name.chop(ext.size());
        // A file named only ".library-ms" leaves an empty name and is skipped.
        if (!name.isEmpty()) names.push_back(name);
    }
    // By name as the user reads it (not by file name, whose extension
    // would sort "Name (2)" before "Name").
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    // stable_sort keeps the file-name order for names the collator ranks equal.
    std::stable_sort(names.begin(), names.end(), [&collator](const QString& a, const QString& b) {
        return collator.compare(a, b) < 0;
    });
    // The name on which the callback returns 0 is counted too, so stopping at the third name
    // returns 3.
    int handed = 0;
    for (const QString& name : names) {
        ++handed;
        if (callback(name.toUtf8().constData(), user) == 0) break;
    }
    return handed;
}

int library_members(const char* folder, const char* name, const char* pattern,
                    LibraryNameCallback callback, void* user) {
    const std::string path = existing_library(folder, name);
    std::vector<std::string> folders;
    // -1 only when the library is missing or unreadable; a library with no folders returns 0 and
    // calls nothing.
    if (path.empty() || !library_read_folders(path, &folders)) return -1;
    QSet<QString> visited;
    for (const std::string& stored : folders) {
        const std::string resolved = resolve_folder(stored);
        if (resolved.empty() || qs(resolved).size() > kMaxFolderPath) continue;
        // The canonical path resolves links and dot parts, so two stored spellings of one folder
        // are listed only once.
        const QString key = QFileInfo(qs(resolved)).canonicalFilePath();
        if (visited.contains(key)) continue;
        visited.insert(key);
        const QFileInfoList files = QDir(qs(resolved))
                                        .entryInfoList({QString::fromUtf8(pattern ? pattern : "*")},
                                                       QDir::Files, QDir::Name);
        for (const QFileInfo& f : files)
            if (callback && callback(f.absoluteFilePath().toUtf8().constData(), user) == 0)
                return 0;
    }
    return 0;
}

int library_manage(const char* folder, const char* name, QWidget* owner) {
    const std::string path = existing_library(folder, name);
    std::vector<std::string> folders;
    if (path.empty() || !library_read_folders(path, &folders)) return -1;
    if (platform_message_box_scripted()) {
        // Starts as 2 so that an empty answer queue cancels. Saving rewrites the file in the
        // written form, even though the folder list itself is unchanged.
        int answer = 2;
        if (!platform_scripted_answer_take(&answer) || answer != 1) return 1;
        return library_write_folders(path, folders) ? 0 : -1;
    }
    CLibraryManageDialog dialog(QString::fromUtf8(name), folders, owner);
    // Cancel or closing the window returns 1 and leaves the file untouched.
    if (dialog.exec() != QDialog::Accepted) return 1;
    return library_write_folders(path, dialog.folders()) ? 0 : -1;
}

int library_support_check() {
    return 1;
}

bool library_read_folders(const std::string& path, std::vector<std::string>* folders) {
    FILE* handle = platform_open_regular(path);
    if (!handle) return false;
    QFile file;
    // From a successful open on, QFile owns the handle and closes it; only a failed open closes it
    // here.
    if (!file.open(handle, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        std::fclose(handle);
        return false;
    }
    // Checked before any parsing; the QFile destructor closes the file on this return.
    if (file.size() > kMaxLibraryBytes) return false;
    std::vector<std::string> out;
    QXmlStreamReader xml(&file);
    bool root = false;
    // Counts open simpleLocation elements, so a url is taken only inside one; a url elsewhere is
    // ignored.
    int in_location = 0;
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
            case QXmlStreamReader::DTD:
            case QXmlStreamReader::EntityReference:
                // A library declares nothing: no document type, no entities.
                return false;
            case QXmlStreamReader::StartElement: {
                const QStringView tag = xml.name();
                if (!root) {
                    // Only the local name of the first element is checked, not its namespace.
                    if (tag != u"libraryDescription") return false;
                    root = true;
                } else if (tag == u"simpleLocation") {
                    ++in_location;
                } else if (tag == u"url" && in_location > 0) {
                    // readElementText consumes the url's end element, so the loop never sees it.
                    // Child markup is dropped and its text kept.
                    const QString url = xml.readElementText(QXmlStreamReader::SkipChildElements);
                    if (xml.hasError()) return false;
                    out.push_back(url.trimmed().toStdString());
                }
                break;
            }
            case QXmlStreamReader::EndElement:
                if (xml.name() == u"simpleLocation" && in_location > 0) --in_location;
                break;
            default:
                break;
        }
    }
    // Malformed or truncated XML, or a file with no element at all, fails. A null folders pointer
    // lets a caller only validate the file.
    if (xml.hasError() || !root) return false;
    if (folders) *folders = std::move(out);
    return true;
}

bool library_write_folders(const std::string& path, const std::vector<std::string>& folders) {
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write keeps the old library.
    QSaveFile file(qs(path));
    if (!file.open(QIODevice::WriteOnly)) return false;
    QXmlStreamWriter xml(&file);
    xml.setAutoFormatting(true);
    xml.writeStartDocument();
    xml.writeDefaultNamespace(kNamespace);
    xml.writeStartElement(kNamespace, "libraryDescription");
    // These three header values are written the same way every time; only the folder list varies.
    xml.writeTextElement(kNamespace, "isLibraryPinned", "false");
    xml.writeTextElement(kNamespace, "version", "6");
    xml.writeTextElement(kNamespace, "folderType", kDocumentsFolderType);
    xml.writeStartElement(kNamespace, "searchConnectorDescriptionList");
    bool first = true;
    for (const std::string& f : folders) {
        xml.writeStartElement(kNamespace, "searchConnectorDescription");
        xml.writeTextElement(kNamespace, "isDefaultSaveLocation", first ? "true" : "false");
        xml.writeTextElement(kNamespace, "isSupported", "false");
        xml.writeStartElement(kNamespace, "simpleLocation");
        xml.writeTextElement(kNamespace, "url", qs(f));
        xml.writeEndElement();
        xml.writeEndElement();
        first = false;
    }
    // Closes the connector list and then the root element, matching the two outer
    // writeStartElement calls.
    xml.writeEndElement();
    xml.writeEndElement();
    xml.writeEndDocument();
    if (xml.hasError()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}
