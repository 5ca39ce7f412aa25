#pragma once
// Where the program may write a file. Every command and every save of the editor asks here
// first, so that one rule holds everywhere:
// - a target that exists and is not a regular file (a folder, a device, a FIFO, a socket) is
//   refused: replacing /dev/null or a pipe with a file is never what the user meant;
// - a symbolic link is followed: the file it points at is replaced, the link stays a link;
// - a target that is the same file as one of the command's inputs (the same device and inode,
//   so hard links and other spellings count) is refused before anything is written;
// - a target this process may not write, or whose folder it may not write in, is refused.
// Messages are the user's (Japanese) and do not repeat the path.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace utamark {

struct WriteTarget {
    QString path; // the file that gets replaced: the target with its links followed
    bool exists = false;
    unsigned mode = 0; // the existing file's permission bits (st_mode & 07777)
    unsigned owner = 0, group = 0;
    QString refusal; // why it may not be written; "" when it may
    bool ok() const { return refusal.isEmpty(); }
};

WriteTarget CheckWriteTarget(const QString& path, const QStringList& inputs = {});

// Whether two names lead to one file (both exist, same device and inode).
bool SameFile(const QString& a, const QString& b);

// The system's reason for `error` (an errno) in the user's words, with the system's own text in
// brackets: "フォルダーがありません（No such file or directory）".
QString SystemReason(int error);

// Why `path`, given as a file to read (a song, an image), is none: "" for a regular file, else
// what it is ("ファイルがありません。", "フォルダーです。…", "通常のファイルではありません…").
QString NotAFileReason(const QString& path);

// Makes `folder` (and its parents) and leaves it readable by its owner alone (0700); an existing
// one is made private too. For what tells which songs the user works on.
bool MakePrivateFolder(const QString& folder);

// Writes `bytes` atomically into `path` with mode 0600, in a private folder (made when missing).
// Returns "" or the reason.
QString WritePrivateFile(const QString& path, const QByteArray& bytes);

// A file being written for a long time (a video): nameless while it grows, so that a process
// killed midway leaves nothing, and put in place over the target only by commit(). Each one is
// its own, so two writers to one target do not mix their bytes: the last commit wins. Where the
// folder's file system cannot make nameless files, a name unique to this process is used and
// those left by processes that died are removed.
class PendingFile {
public:
    enum class Kind { Nameless, Named };
    // `target` has passed CheckWriteTarget; its folder takes the file. Named is what a file
    // system without nameless files gets.
    explicit PendingFile(const WriteTarget& target, Kind prefer = Kind::Nameless);
    ~PendingFile(); // removes what was not committed
    PendingFile(const PendingFile&) = delete;
    PendingFile& operator=(const PendingFile&) = delete;

    // A name that opens the file for writing; "" when it could not be made (see error()).
    QString writePath() const { return writePath_; }
    QString error() const { return error_; }
    // Gives the file the replaced one's mode (and, where this process may, owner and group),
    // flushes it to the disk and puts it in place of the target. Returns "" or the reason.
    QString commit();

private:
    WriteTarget target_;
    int fd_ = -1;
    bool nameless_ = false;
    QString writePath_;
    QString error_;
};

} // namespace utamark
