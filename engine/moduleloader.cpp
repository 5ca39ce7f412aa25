/*
 * Opens shared modules by name and caches one outcome per name in a process-wide map guarded by a
 * mutex, so each module is searched for, loaded and asked for its entry at most once. openModule
 * tries the folders from moduleFolders in order, loads the first file that exists, resolves the
 * entry and calls it; that first existing file decides the outcome even when it fails.
 * OpenModuleEntry hands back the cached result and error, and ModuleIsOpen reports whether a
 * name's entry returned non-null.
 */
#include "engine/moduleloader.h"

#include <QDir>
#include <QFileInfo>
#include <QLibrary>

#include <map>
#include <mutex>

namespace utamark {

namespace {

// library is set once loading succeeds, even if the entry then proves missing; entryResult stays
// null on every failure, with error saying why.
struct OpenedModule {
    QLibrary* library = nullptr; // kept, never unloaded
    void* entryResult = nullptr;
    QString error;
};

std::mutex& modulesMutex() {
    static std::mutex m;
    return m;
}

std::map<QString, OpenedModule>& openedModules() {
    static std::map<QString, OpenedModule> modules;
    return modules;
}

// The folders to look in, first match wins. The build-tree folder only serves programs that lie
// in the build tree themselves: an installed program must find its own copy or none.
QStringList moduleFolders() {
    // /proc/self/exe names the running program on Linux; its canonical path lets the build-tree
    // check below compare resolved paths.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalFilePath();
    const QString exeDir = QFileInfo(exe).absolutePath();
    QStringList folders{QDir::cleanPath(exeDir + u'/' + QStringLiteral(UTAMARK_MODULE_RELDIR))};
    const QString buildRoot = QFileInfo(QStringLiteral(UTAMARK_BUILD_ROOT)).canonicalFilePath();
    // The trailing slash keeps a sibling folder whose name merely begins with the build root from
    // matching.
    if (!buildRoot.isEmpty() && exe.startsWith(buildRoot + u'/'))
        folders << QStringLiteral(UTAMARK_BUILD_MODULE_DIR);
    return folders;
}

OpenedModule openModule(const QString& name, const char* entry) {
    OpenedModule result;
    const QString file = QStringLiteral("lib") + name + QStringLiteral(".so");
    QStringList tried;
    for (const QString& folder : moduleFolders()) {
        const QString path = folder + u'/' + file;
        tried << path;
        // A missing file moves on to the next folder; a file that exists but will not load ends
        // the search.
        if (!QFileInfo::exists(path))
            continue;
        // Never unloaded: objects the module made may live until the program ends.
        auto* library = new QLibrary(path);
        library->setLoadHints(QLibrary::PreventUnloadHint);
        if (!library->load()) {
            result.error = QStringLiteral("部品 %1 を読み込めません（%2）。")
                               .arg(path, library->errorString());
            delete library;
            return result;
        }
        result.library = library;
        using Entry = void* (*)();
        const auto function = reinterpret_cast<Entry>(library->resolve(entry));
        if (!function) {
            result.error = QStringLiteral("部品 %1 に %2 がありません。")
                               .arg(path, QString::fromLatin1(entry));
            return result;
        }
        result.entryResult = function();
        if (!result.entryResult)
            result.error = QStringLiteral("部品 %1 の %2 が何も返しませんでした。")
                               .arg(path, QString::fromLatin1(entry));
        return result;
    }
    result.error = QStringLiteral("部品 %1 が見つかりません（探した場所: %2）。")
                       .arg(file, tried.join(QStringLiteral("、")));
    return result;
}

} // namespace

// Failures are cached too: later calls with the same name return the same error without trying
// again, and once a name is in the map the `entry` of later calls is not used.
void* OpenModuleEntry(const QString& name, const char* entry, QString* error) {
    const std::lock_guard lock(modulesMutex());
    auto& modules = openedModules();
    auto it = modules.find(name);
    if (it == modules.end())
        it = modules.emplace(name, openModule(name, entry)).first;
    if (error)
        *error = it->second.error;
    return it->second.entryResult;
}

bool ModuleIsOpen(const QString& name) {
    const std::lock_guard lock(modulesMutex());
    const auto it = openedModules().find(name);
    return it != openedModules().end() && it->second.entryResult;
}

} // namespace utamark
