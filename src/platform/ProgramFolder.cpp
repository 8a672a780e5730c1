#include "ProgramFolder.h"

#include "FileWrite.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>

#include <cerrno>
#include <cstdlib>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QString kOption = QStringLiteral("--program-folder");

QString withSlash(const QString& dir) {
    QString d = QDir::cleanPath(dir);
    if (!d.endsWith(u'/'))
        d += u'/';
    return d;
}

// A folder as the user reads it in a message: no trailing '/'.
QString shown(const QString& dir) {
    return QDir::toNativeSeparators(QDir::cleanPath(dir));
}

struct FolderOption {
    bool given = false;
    QString value; // empty when the option has no folder after it
};

// "--program-folder DIR" or "--program-folder=DIR"; the last one counts. A word starting with "--"
// right after it is the next option, not a folder.
FolderOption folderOption(const QStringList& args) {
    FolderOption o;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (a == kOption) {
            o.given = true;
            const bool hasValue = i + 1 < args.size() && !args[i + 1].startsWith(QStringLiteral("--"));
            o.value = hasValue ? args[++i] : QString();
        } else if (a.startsWith(kOption + u'=')) {
            o.given = true;
            o.value = a.mid(kOption.size() + 1);
        }
    }
    return o;
}

bool sameFolder(const QString& a, const QString& b) {
    const QString ca = QFileInfo(a).canonicalFilePath();
    return !ca.isEmpty() ? ca == QFileInfo(b).canonicalFilePath() : withSlash(a) == withSlash(b);
}

bool sameBytes(const QString& a, const QString& b) {
    QFile fa(a), fb(b);
    if (fa.size() != fb.size() || !fa.open(QIODevice::ReadOnly) || !fb.open(QIODevice::ReadOnly))
        return false;
    return fa.readAll() == fb.readAll();
}

// Files that belong to the program rather than to the user: kept equal to the source's.
const char* const kDocuments[] = {"help.chm", "about.html", "SOURCES.md", "LICENSE-quotes"};

// The per-user folder's name inside the user's data directory: the package's name.
QString perUserFolderName() {
    return QStringLiteral(TRAINER_INSTALL_NAME);
}

} // namespace

FolderChoice chooseProgramFolder(const FolderFacts& facts, const FolderProbe& probe) {
    FolderChoice c;
    const QString exeDir = withSlash(facts.executableDir);
    // Sample files come from the installed data folder, else from the executable's own folder.
    const QString source = facts.installedDataDir.isEmpty() ? exeDir : withSlash(facts.installedDataDir);
    const FolderOption option = folderOption(facts.arguments);
    QString reason;
    if (option.given) {
        if (option.value.isEmpty()) {
            c.error = QStringLiteral("The option %1 needs a folder after it: %1 DIR.").arg(kOption);
            return c;
        }
        const QString dir = withSlash(QDir(facts.workingDir).absoluteFilePath(option.value));
        if (!probe(dir, &reason)) {
            c.error = QStringLiteral("Cannot keep the trainer's files in the folder %1: %2.")
                          .arg(shown(dir), reason);
            return c;
        }
        c.folder = dir;
    } else if (facts.installedDataDir.isEmpty() && probe(exeDir, &reason)) {
        c.folder = exeDir;
    } else {
        if (facts.dataHome.isEmpty() || QDir::isRelativePath(facts.dataHome)) {
            c.error =
                QStringLiteral("Cannot find your data folder: neither XDG_DATA_HOME nor HOME names one. "
                               "Set one of them, or start the trainer with %1 DIR.")
                    .arg(kOption);
            return c;
        }
        const QString dir = withSlash(facts.dataHome + u'/' + perUserFolderName());
        if (!probe(dir, &reason)) {
            c.error =
                QStringLiteral("Cannot create or write the folder %1 for your trainer files: %2. Make it "
                               "writable, or start the trainer with %3 DIR to use another folder.")
                    .arg(shown(dir), reason, kOption);
            return c;
        }
        c.folder = dir;
    }
    if (c.folder != source)
        c.seedFrom = source;
    return c;
}

bool makeWritableFolder(const QString& dir, QString* reason) {
    const QString clean = QDir::cleanPath(QDir(dir).absolutePath());
    auto fail = [reason](int code) {
        if (reason)
            *reason = qt_error_string(code);
        return false;
    };
    // Each missing level is made in turn, so the reason names what stopped it (a file in the way,
    // a folder the user may not write). New folders are the user's alone, as the data directory's are.
    qsizetype from = 1;
    while (from <= clean.size()) {
        qsizetype end = clean.indexOf(u'/', from);
        if (end < 0)
            end = clean.size();
        const QByteArray level = QFile::encodeName(clean.left(end));
        if (::mkdir(level.constData(), 0700) != 0 && errno != EEXIST)
            return fail(errno);
        from = end + 1;
    }
    struct stat st;
    if (::stat(QFile::encodeName(clean).constData(), &st) != 0)
        return fail(errno);
    if (!S_ISDIR(st.st_mode))
        return fail(ENOTDIR);
    QByteArray probe = QFile::encodeName(clean + QStringLiteral("/.write-test-XXXXXX"));
    const int fd = ::mkstemp(probe.data());
    if (fd < 0)
        return fail(errno);
    ::close(fd);
    ::unlink(probe.constData());
    return true;
}

FolderFacts currentFolderFacts() {
    FolderFacts f;
    f.arguments = QCoreApplication::arguments();
    f.workingDir = QDir::currentPath();
    f.executableDir = QCoreApplication::applicationDirPath();
    // An installed executable finds its sample files in the data folder beside its own folder.
    const QString installed = QDir::cleanPath(f.executableDir + QStringLiteral("/" TRAINER_DATA_FROM_BIN));
    if (!sameFolder(installed, f.executableDir) &&
        QFileInfo::exists(installed + QStringLiteral("/datalist.txt")))
        f.installedDataDir = installed;
    f.dataHome = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    return f;
}

SeedResult seedProgramFolder(const QString& from, const QString& to) {
    SeedResult r;
    if (from.isEmpty() || sameFolder(from, to))
        return r;
    const QDir src(from);
    const QDir dst(to);
    if (!dst.mkpath(QStringLiteral("."))) {
        r.error = QStringLiteral("Cannot create the folder %1.").arg(to);
        return r;
    }
    auto copy = [&](const QString& name) {
        QFile in(src.filePath(name));
        const bool opened = in.open(QIODevice::ReadOnly);
        const QByteArray bytes = opened ? in.readAll() : QByteArray();
        if (!opened || in.error() != QFileDevice::NoError) {
            r.error = QStringLiteral("Cannot read %1: %2.").arg(in.fileName(), in.errorString());
            return false;
        }
        QString why;
        if (!writeFileAtomically(dst.filePath(name), bytes, &why)) {
            r.error = QStringLiteral("Cannot write %1: %2.").arg(dst.filePath(name), why);
            return false;
        }
        return true;
    };

    for (const char* doc : kDocuments) {
        const QString name = QString::fromLatin1(doc);
        if (src.exists(name) && !sameBytes(src.filePath(name), dst.filePath(name)) && !copy(name))
            return r;
    }

    // The code list marks a folder that has had its samples: a user's own list is never replaced.
    const QString list = QStringLiteral("datalist.txt");
    if (dst.exists(list) || !src.exists(list))
        return r;
    const QString stock = QStringLiteral("Stock");
    if (!dst.mkpath(stock)) {
        r.error = QStringLiteral("Cannot create the folder %1.").arg(dst.filePath(stock));
        return r;
    }
    const QStringList quotes = QDir(src.filePath(stock)).entryList(QDir::Files, QDir::Name);
    for (const QString& q : quotes) {
        const QString name = stock + u'/' + q;
        if (!dst.exists(name) && !copy(name))
            return r;
    }
    if (!copy(list))
        return r;
    r.samplesCopied = true;
    return r;
}
