#include "FileWrite.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <cstdio> // rename
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens a new file of a name nobody uses, "." + name + ".new-" + random letters and digits, in
// the folder of target. The name never ends in an extension the program lists (".txt"), so a file
// left by a crash is not taken for a quote file.
int createBeside(const QFileInfo& target, QByteArray* tempPath) {
    for (int attempt = 0; attempt < 64; ++attempt) {
        const QString suffix =
            QString::number(QRandomGenerator::global()->generate64() & 0xFFFFFFFFFFFull, 36);
        *tempPath = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                      QStringLiteral(".new-") + suffix);
        int fd;
        do
            fd = ::open(tempPath->constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        while (fd < 0 && errno == EINTR);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    errno = EEXIST;
    return -1;
}

bool writeAll(int fd, QByteArrayView bytes) {
    const char* p = bytes.data();
    qsizetype left = bytes.size();
    while (left > 0) {
        // A write may take only part of the bytes (a file size limit, a signal): the rest is written
        // again, and the next write reports why it cannot go on.
        const ssize_t n = ::write(fd, p, static_cast<size_t>(std::min<qsizetype>(left, qsizetype(1) << 30)));
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (n == 0) { // no progress and no reason: never for a file, but never a loop either
            errno = EIO;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

} // namespace

bool writeFileAtomically(const QString& path, QByteArrayView bytes, QString* error) {
    if (path.isEmpty()) {
        if (error)
            *error = qt_error_string(ENOENT);
        return false;
    }
    QFileInfo target(path);
    for (int depth = 0; depth < 40 && target.isSymLink(); ++depth)
        target = QFileInfo(target.symLinkTarget());
    const QByteArray finalPath = QFile::encodeName(target.absoluteFilePath());

    QByteArray tempPath;
    int fd = createBeside(target, &tempPath);
    auto fail = [&](int code) {
        if (fd >= 0)
            ::close(fd);
        if (!tempPath.isEmpty())
            ::unlink(tempPath.constData());
        if (error)
            *error = qt_error_string(code);
        return false;
    };
    if (fd < 0) {
        tempPath.clear(); // not made: nothing to remove
        return fail(errno);
    }
    struct stat old;
    if (::stat(finalPath.constData(), &old) == 0 && S_ISREG(old.st_mode) &&
        ::fchmod(fd, old.st_mode & 07777) != 0)
        return fail(errno);
    if (!writeAll(fd, bytes))
        return fail(errno);
    // A file system that allocates late (a full disk, a quota, NFS) may report only here.
    int synced;
    do
        synced = ::fsync(fd);
    while (synced != 0 && errno == EINTR);
    if (synced != 0)
        return fail(errno);
    const int closed = ::close(fd);
    fd = -1;
    if (closed != 0 && errno != EINTR) // after EINTR the file is closed, and already synced
        return fail(errno);
    if (::rename(tempPath.constData(), finalPath.constData()) != 0)
        return fail(errno);
    // The rename lasts a crash once the folder is synced. The new file is in place by now, so a
    // folder that cannot be synced changes nothing that could be reported as a failed write.
    const int dir =
        ::open(QFile::encodeName(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}
