/*
 * Chooses where a save goes and replaces a file there without ever leaving it half written.
 * CheckWriteTarget follows symbolic links to the real target, refuses folders, devices, pipes,
 * unwritable files, missing folders and any file that is also one of the inputs, and records the
 * target's mode, owner and group. PendingFile then opens a new file in the same folder: a nameless
 * O_TMPFILE reached through /proc, or a hidden name carrying the process ID. commit gives it the
 * old file's owner and mode, syncs it and renames it over the target. Pending files left by a
 * process that died are removed before each new one is opened.
 */
#include "lyrics/writetarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

namespace utamark {

namespace {

QByteArray Native(const QString& path) {
    return QFile::encodeName(path);
}

QString FolderOf(const QString& path) {
    // Each path FolderOf gets here is absolute after FollowLinks, so "/song.txt" gives "/" rather
    // than "".
    const qsizetype slash = path.lastIndexOf(u'/');
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

QString NameOf(const QString& path) {
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// The target with every symbolic link on its last part followed; "" after a loop.
QString FollowLinks(const QString& path, int& error) {
    QString p = QDir::cleanPath(QFileInfo(path).absoluteFilePath());
    for (int depth = 0; depth < 40; ++depth) {
        struct stat st {};
        if (::lstat(Native(p).constData(), &st) != 0) {
            // A target that does not exist yet is a new file to create, not a failure.
            error = errno == ENOENT ? 0 : errno;
            return p;
        }
        if (!S_ISLNK(st.st_mode)) {
            error = 0;
            return p;
        }
        QByteArray link(4096, '\0');
        const ssize_t n = ::readlink(Native(p).constData(), link.data(), link.size());
        if (n < 0) {
            error = errno;
            return p;
        }
        link.truncate(n);
        const QString to = QFile::decodeName(link);
        p = QDir::cleanPath(QDir::isAbsolutePath(to) ? to : FolderOf(p) + u'/' + to);
    }
    error = ELOOP;
    return QString();
}

// Shared by every PendingName call in the process. Together with the process ID it keeps pending
// names distinct between threads and between saves of one target.
std::atomic<int> pendingCount{0};

// ".NAME.<pid>.<n>.part": hidden, as a file being written is nothing to open yet.
QString PendingName(const QString& target) {
    // For example, target "/d/a.txt" in process 123 gives "/d/.a.txt.123.1.part" on the first
    // call.
    return FolderOf(target) + QStringLiteral("/.%1.%2.%3.part")
                                  .arg(NameOf(target))
                                  .arg(qint64(::getpid()))
                                  .arg(++pendingCount);
}

// Removes the pending files of `target` whose process has died (killed while writing).
void RemoveStale(const QString& target) {
    const QDir folder(FolderOf(target));
    const QRegularExpression pattern(QStringLiteral("^\\.%1\\.(\\d+)\\.\\d+\\.part$")
                                         .arg(QRegularExpression::escape(NameOf(target))));
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        const QRegularExpressionMatch m = pattern.match(name);
        if (!m.hasMatch())
            continue;
        const pid_t pid = pid_t(m.captured(1).toLongLong());
        // ESRCH means no such process. EPERM means the process lives under another user, so its
        // file is kept; a pid of 0 is never checked.
        if (pid > 0 && ::kill(pid, 0) != 0 && errno == ESRCH)
            QFile::remove(folder.filePath(name));
    }
}

} // namespace

// A short phrase for the common errno values, a general one for the rest, followed by the system's
// own text in full-width parentheses.
QString SystemReason(int error) {
    QString words;
    switch (error) {
    case EACCES:
    case EPERM:
        words = QStringLiteral("権限がありません");
        break;
    case EROFS:
        words = QStringLiteral("読み取り専用のファイルシステムです");
        break;
    case ENOENT:
        words = QStringLiteral("ファイルまたはフォルダーがありません");
        break;
    case ENOTDIR:
        words = QStringLiteral("途中の名前がフォルダーではありません");
        break;
    case EISDIR:
        words = QStringLiteral("フォルダーです");
        break;
    case ENOSPC:
        words = QStringLiteral("ディスクに空きがありません");
        break;
    case EDQUOT:
        words = QStringLiteral("ディスクの使用量の上限を超えています");
        break;
    case ENAMETOOLONG:
        words = QStringLiteral("名前が長すぎます");
        break;
    case ELOOP:
        words = QStringLiteral("シンボリックリンクが循環しています");
        break;
    case EIO:
        words = QStringLiteral("入出力エラーが起きました");
        break;
    default:
        words = QStringLiteral("書き込めません");
        break;
    }
    return words + QStringLiteral("（") + QString::fromLocal8Bit(std::strerror(error)) +
           QStringLiteral("）");
}

// Returns "" only for a regular file; stat follows links, so a link to a regular file passes.
QString NotAFileReason(const QString& path) {
    struct stat st {};
    if (path.isEmpty() || ::stat(Native(path).constData(), &st) != 0)
        return QStringLiteral("ファイルがありません。");
    if (S_ISDIR(st.st_mode))
        return QStringLiteral("フォルダーです。ファイルを指定してください。");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("通常のファイルではありません（パイプやデバイスは開けません）。");
    return QString();
}

// Device and inode are compared, so two names or links for one file count as the same. An empty
// path, or one that cannot be stat'ed, is never the same.
bool SameFile(const QString& a, const QString& b) {
    struct stat sa {};
    struct stat sb {};
    return !a.isEmpty() && !b.isEmpty() && ::stat(Native(a).constData(), &sa) == 0 &&
           ::stat(Native(b).constData(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
}

// An empty refusal means the target may be written. mode, owner and group are only filled in when
// the target exists.
WriteTarget CheckWriteTarget(const QString& path, const QStringList& inputs) {
    WriteTarget t;
    if (path.isEmpty()) {
        t.refusal = QStringLiteral("書き出し先のファイル名がありません。");
        return t;
    }
    int error = 0;
    t.path = FollowLinks(path, error);
    if (error != 0) {
        t.refusal = SystemReason(error);
        return t;
    }
    struct stat st {};
    t.exists = ::stat(Native(t.path).constData(), &st) == 0;
    if (t.exists) {
        if (S_ISDIR(st.st_mode)) {
            t.refusal =
                QStringLiteral("フォルダーです。書き出し先にはファイル名を指定してください。");
            return t;
        }
        if (!S_ISREG(st.st_mode)) {
            t.refusal = QStringLiteral(
                "通常のファイルではありません（デバイスやパイプには書き出せません）。");
            return t;
        }
        t.mode = st.st_mode & 07777;
        t.owner = st.st_uid;
        t.group = st.st_gid;
        // Writing over an input would destroy what is being read, so this is refused before the
        // write check.
        for (const QString& input : inputs) {
            if (SameFile(t.path, input)) {
                t.refusal = QStringLiteral("読み込むファイル（%1）と同じファイルです。"
                                           "別のファイル名を指定してください。")
                                .arg(input);
                return t;
            }
        }
        if (::access(Native(t.path).constData(), W_OK) != 0) {
            t.refusal = QStringLiteral("このファイルには書き込めません：") + SystemReason(errno);
            return t;
        }
    }
    // The new file is made in the folder and renamed over the target.
    const QString folder = FolderOf(t.path);
    struct stat fs {};
    if (::stat(Native(folder).constData(), &fs) != 0 || !S_ISDIR(fs.st_mode)) {
        t.refusal = QStringLiteral("フォルダー %1 がありません。").arg(folder);
        return t;
    }
    // Search permission is needed along with write permission to create the pending file and
    // rename it in the folder.
    if (::access(Native(folder).constData(), W_OK | X_OK) != 0) {
        t.refusal =
            QStringLiteral("フォルダー %1 に書き込めません：").arg(folder) + SystemReason(errno);
        return t;
    }
    return t;
}

// chmod runs even when the folder already existed, so an older folder is narrowed to owner-only
// access as well.
bool MakePrivateFolder(const QString& folder) {
    const QFileInfo info(folder);
    if (!info.isDir() &&
        !(QDir().mkpath(info.absolutePath()) && ::mkdir(Native(folder).constData(), 0700) == 0))
        return false;
    return ::chmod(Native(folder).constData(), 0700) == 0;
}

QString WritePrivateFile(const QString& path, const QByteArray& bytes) {
    const QString folder = QFileInfo(path).absolutePath();
    if (!MakePrivateFolder(folder))
        return QStringLiteral("フォルダー %1 を作れません。").arg(folder);
    // Every step is checked: a full disk must not leave a truncated file in place of a good one.
    QSaveFile f(path);
    // The chain stops at the first failure; without commit, QSaveFile discards its temporary file
    // and leaves the old one.
    const bool ok = f.open(QIODevice::WriteOnly) &&
                    f.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner) &&
                    f.write(bytes) == bytes.size() && f.flush() &&
                    f.error() == QFileDevice::NoError && f.commit();
    return ok ? QString() : f.errorString();
}

PendingFile::PendingFile(const WriteTarget& target, Kind prefer) : target_(target) {
    // Done first, so files left by dead writers do not pile up with each save.
    RemoveStale(target_.path);
    const QByteArray folder = Native(FolderOf(target_.path));
    if (prefer == Kind::Nameless)
        fd_ = ::open(folder.constData(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ >= 0) {
        // Writers open it again by this name; without /proc the name cannot be linked in either.
        const QString proc = QStringLiteral("/proc/self/fd/%1").arg(fd_);
        // A nameless file is only usable when its /proc path can be opened for writing. Otherwise
        // the descriptor is closed and the named route is taken.
        if (::access(Native(proc).constData(), W_OK) == 0) {
            nameless_ = true;
            writePath_ = proc;
            return;
        }
        ::close(fd_);
    }
    // Some file systems cannot make nameless files: a name of this process's own.
    const QString named = PendingName(target_.path);
    // O_EXCL ensures the name is new. Mode 0666 is narrowed by the umask; commit later sets the
    // old file's mode.
    fd_ = ::open(Native(named).constData(), O_CREAT | O_EXCL | O_WRONLY | O_CLOEXEC, 0666);
    if (fd_ < 0) {
        error_ = SystemReason(errno);
        return;
    }
    writePath_ = named;
}

// A nameless file disappears when its descriptor closes. A named one is removed unless commit
// cleared writePath_ after the rename.
PendingFile::~PendingFile() {
    if (fd_ >= 0)
        ::close(fd_);
    if (!nameless_ && !writePath_.isEmpty())
        ::unlink(Native(writePath_).constData());
}

QString PendingFile::commit() {
    if (fd_ < 0)
        return error_;
    // The file replaced now, which another writer may have put there since the check.
    struct stat old {};
    // Checked again at commit time: the target may have changed since CheckWriteTarget looked at
    // it.
    if (::stat(Native(target_.path).constData(), &old) == 0) {
        if (!S_ISREG(old.st_mode))
            return QStringLiteral(
                "通常のファイルではありません（デバイスやパイプには書き出せません）。");
        // Owner and group are tried first, then the group alone. A refusal is ignored.
        if (::fchown(fd_, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd_, uid_t(-1), old.st_gid) != 0) {
            // Not this process's to give away: the file stays its own, as any file it creates.
        }
        // The mode comes after the owner change, because a change of owner may clear the
        // set-user-ID and set-group-ID bits.
        if (::fchmod(fd_, old.st_mode & 07777) != 0)
            return SystemReason(errno);
    }
    // The data reaches the disk before the name points at it, so a crash leaves the old file or
    // the full new one.
    if (::fsync(fd_) != 0)
        return SystemReason(errno);
    QString from = writePath_;
    if (nameless_) {
        // A name is needed to rename over the target (linkat cannot replace a file); the moment
        // it has one is short, and RemoveStale takes it should the process die within it.
        from = PendingName(target_.path);
        if (::linkat(AT_FDCWD, Native(writePath_).constData(), AT_FDCWD, Native(from).constData(),
                     AT_SYMLINK_FOLLOW) != 0)
            return SystemReason(errno);
    }
    if (::rename(Native(from).constData(), Native(target_.path).constData()) != 0) {
        // errno is saved before unlink, which may overwrite it.
        const int error = errno;
        ::unlink(Native(from).constData());
        return SystemReason(error);
    }
    ::close(fd_);
    // With fd_ at -1 and writePath_ empty, the destructor has nothing left to close or remove.
    fd_ = -1;
    writePath_.clear();
    return QString();
}

} // namespace utamark
