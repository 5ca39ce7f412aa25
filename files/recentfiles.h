#pragma once
// The lyrics files opened or saved lately, newest first, at most eight. The list lives in a small
// file of its own in the user's state folder (one absolute path a line, UTF-8), never in
// utamark.ini. Every change reads the file first, so two editors running at once add to one list
// instead of overwriting each other's entries.

#include <QString>
#include <QStringList>

namespace utamark {

class RecentFiles {
public:
    static constexpr int kMaxEntries = 8;

    explicit RecentFiles(QString storePath);

    // Reads the list again from its file; a missing or unreadable file gives an empty list.
    void load();
    // The same, unless this run could not store the list: then the file is older than the list.
    void refresh();
    const QStringList& paths() const { return paths_; }
    const QString& storePath() const { return storePath_; }

    // Puts a file at the top (moving it there when listed already) and stores the list.
    // False when the list could not be stored; it still holds the file for this run.
    bool add(const QString& path);
    // Takes a file off the list and stores it.
    bool remove(const QString& path);
    bool clear();

private:
    bool store();

    QString storePath_;
    QStringList paths_;
    bool stored_ = true;
};

// The list's file in the user's state folder.
QString RecentFilesPath();

} // namespace utamark
