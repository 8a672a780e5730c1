/*
 * Checks how the program's working folder is chosen, probed and filled. chooseProgramFolder turns
 * a FolderFacts record and a writability callback into a folder and a source to copy from. Here
 * the callback answers from a list, so no real folder is touched. makeWritableFolder and
 * seedProgramFolder run in temporary directories. The seeding tests run the copy twice over the
 * same folders: a second run must keep the user's data, and a run broken by a file size limit must
 * be completed by the next one.
 */
#include "FileSizeLimit.h"
#include "ProgramFolder.h"

#include <QDir>
#include <QFile>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Folders expected back from the choice end in a slash, and the writability callback in choice()
// looks folders up in that form. kHome is the data home without one, and the per-user folder is
// kHome plus tradetrainer/.
const QString kExe = QStringLiteral("/opt/tt/bin/");
const QString kInstalled = QStringLiteral("/opt/tt/share/tradetrainer/");
const QString kHome = QStringLiteral("/home/ann/.local/share");
const QString kPerUser = QStringLiteral("/home/ann/.local/share/tradetrainer/");

// An absent or unreadable file reads as the marker <missing>, so comparing a missing file with an
// empty one fails instead of passing.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// Creates the parent folders first and succeeds only when the file opened and every byte was
// written.
bool writeAll(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

// Every file below dir, hidden ones included, as paths relative to it.
QStringList filesBelow(const QString& dir) {
    QStringList out;
    const QDir root(dir);
    // Files come first, then each subfolder's files under its name, both sorted by name. Two trees
    // therefore compare equal as lists exactly when they hold the same relative file paths.
    // Folders without files leave no trace.
    const QStringList names = root.entryList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& n : names)
        out << n;
    const QStringList subs = root.entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
    for (const QString& s : subs)
        for (const QString& n : filesBelow(root.filePath(s)))
            out << s + u'/' + n;
    return out;
}

// A program folder as the build lays it out.
void layOutProgramFolder(const QString& dir) {
    // The seeding tests treat the quote files and the code list as user data, and help.chm as a
    // document that follows the install. The full-disk test checks for datalist.txt.
    writeAll(dir + "/Stock/600000.TXT", "20240102,1,2,0.5,1.5,100,150\r\n");
    writeAll(dir + "/Stock/000001.TXT", "20240102,3,4,2.5,3.5,200,700\r\n");
    writeAll(dir + "/datalist.txt", "600000\r\n000001\r\n");
    writeAll(dir + "/help.chm", "manual");
    writeAll(dir + "/about.html", "<p>about</p>");
}

} // namespace

class TestProgramFolder final : public QObject {
    Q_OBJECT
private slots:
    void choice_data();
    void choice();
    void probe_data();
    void probe();
    void seedsOnceAndKeepsTheUsersFiles();
    void seedOnAFullDiskIsCompletedByTheNextStart();
};

// Each row gives the command line after the program path, whether an installed data folder exists,
// the data home, the folders the callback calls writable, and the expected folder and copy source.
// An empty folder together with error names marks a failed choice; an empty seedFrom means nothing
// is copied.
void TestProgramFolder::choice_data() {
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("installed");
    QTest::addColumn<QString>("dataHome");
    QTest::addColumn<QStringList>("writable");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<QString>("seedFrom");
    QTest::addColumn<QStringList>("errorNames"); // each must appear in the message

    // Every folder any row could pick, so the rows using this list can differ only by rule, never
    // by permission.
    const QStringList all{kExe, kInstalled, kPerUser, "/srv/tt/", "/home/ann/work/mine/"};
    QTest::newRow("writable program folder: as today")
        << QStringList() << false << kHome << all << kExe << QString() << QStringList();
    // Without an installed data folder, a read-only program folder is replaced by the per-user
    // folder, seeded from the executable's folder.
    QTest::newRow("read-only program folder: per-user copy of it")
        << QStringList() << false << kHome << QStringList{kPerUser} << kPerUser << kExe << QStringList();
    QTest::newRow("installed: per user even where the prefix is writable")
        << QStringList() << true << kHome << all << kPerUser << kInstalled << QStringList();
    QTest::newRow("data home with a trailing slash")
        << QStringList() << true << kHome + "/" << all << kPerUser << kInstalled << QStringList();
    QTest::newRow("explicit folder wins over a writable program folder")
        << QStringList{"--program-folder", "/srv/tt"} << false << kHome << all << "/srv/tt/" << kExe
        << QStringList();
    // A relative folder is taken from the working directory /home/ann/work, in the = form too, and
    // with another option before it.
    QTest::newRow("explicit relative folder, = form")
        << QStringList{"--exit-after-show", "--program-folder=mine"} << true << kHome << all
        << "/home/ann/work/mine/" << kInstalled << QStringList();
    // The option's folder is normalised before it is compared, so /opt/tt/bin/../bin is the
    // executable's folder and nothing is seeded.
    QTest::newRow("explicit folder that is the program folder: nothing to copy")
        << QStringList{"--program-folder", "/opt/tt/bin/../bin"} << false << kHome << all << kExe << QString()
        << QStringList();
    // An explicit folder that fails the probe ends the choice. The error names the folder, without
    // its trailing slash, and gives the callback's reason.
    QTest::newRow("explicit folder not writable: no other folder instead")
        << QStringList{"--program-folder", "/srv/ro"} << false << kHome << all << QString() << QString()
        << QStringList{"folder /srv/ro: Permission denied"};
    QTest::newRow("option without a folder") << QStringList{"--program-folder"} << false << kHome << all
                                             << QString() << QString() << QStringList{"--program-folder DIR"};
    // An option that follows --program-folder is not taken as its folder, and the error shows the
    // usage.
    QTest::newRow("option followed by another option")
        << QStringList{"--program-folder", "--exit-after-show"} << false << kHome << all << QString()
        << QString() << QStringList{"--program-folder DIR"};
    // The error names the per-user folder without its trailing slash. When the program is
    // installed, the usage hint is expected too; the next row, not installed, only requires the
    // folder and the reason.
    QTest::newRow("unwritable data directory")
        << QStringList() << true << kHome << QStringList{kExe, kInstalled} << QString() << QString()
        << QStringList{"folder /home/ann/.local/share/tradetrainer for", "Permission denied",
                       "--program-folder DIR"};
    QTest::newRow("read-only program folder and unwritable data directory")
        << QStringList() << false << kHome << QStringList() << QString() << QString()
        << QStringList{"folder /home/ann/.local/share/tradetrainer for", "Permission denied"};
    // An empty or relative data home is refused, and the error names both environment variables.
    QTest::newRow("no data directory") << QStringList() << true << QString() << all << QString() << QString()
                                       << QStringList{"XDG_DATA_HOME", "HOME"};
    QTest::newRow("relative data directory") << QStringList() << true << "share" << all << QString()
                                             << QString() << QStringList{"XDG_DATA_HOME", "HOME"};
}

void TestProgramFolder::choice() {
    QFETCH(QStringList, args);
    QFETCH(bool, installed);
    QFETCH(QString, dataHome);
    QFETCH(QStringList, writable);
    QFETCH(QString, folder);
    QFETCH(QString, seedFrom);
    QFETCH(QStringList, errorNames);

    FolderFacts facts;
    // The first argument is the program path, as in argv, so each row's options start at the
    // second.
    facts.arguments = QStringList{"/opt/tt/bin/tradetrainer"} + args;
    facts.workingDir = "/home/ann/work";
    facts.executableDir = "/opt/tt/bin";
    facts.installedDataDir = installed ? "/opt/tt/share/tradetrainer" : QString();
    facts.dataHome = dataHome;
    const QSet<QString> canWrite(writable.cbegin(), writable.cend());
    // Any folder not in the writable set fails with Permission denied, which is the reason the
    // error rows look for in the message.
    const FolderChoice c = chooseProgramFolder(facts, [&](const QString& dir, QString* reason) {
        if (canWrite.contains(dir))
            return true;
        *reason = "Permission denied";
        return false;
    });

    QCOMPARE(c.folder, folder);
    QCOMPARE(c.seedFrom, seedFrom);
    // A choice is ok exactly when the row expects no error names.
    QCOMPARE(c.ok(), errorNames.isEmpty());
    for (const QString& name : errorNames)
        QVERIFY2(c.error.contains(name), qPrintable(c.error));
}

void TestProgramFolder::probe_data() {
    QTest::addColumn<QString>("relative");
    QTest::addColumn<bool>("readOnlyParent");
    QTest::addColumn<QString>("reason");
    // An empty relative path probes the temporary folder itself. file/sub runs into a regular
    // file, and ro/sub into a folder made read-only below.
    QTest::newRow("existing folder") << "" << false << "";
    QTest::newRow("new nested folder") << "a/b/c" << false << "";
    QTest::newRow("a file in the way") << "file/sub" << false << "Not a directory";
    QTest::newRow("folder the user may not write") << "ro/sub" << true << "Permission denied";
}

void TestProgramFolder::probe() {
    QFETCH(QString, relative);
    QFETCH(bool, readOnlyParent);
    QFETCH(QString, reason);
    // chmod does not stop root, so the read-only case cannot fail when run as root.
    if (readOnlyParent && ::geteuid() == 0)
        QSKIP("root writes into any folder");
    QTemporaryDir tmp;
    QVERIFY(writeAll(tmp.filePath("file"), "x"));
    QVERIFY(QDir(tmp.path()).mkdir("ro"));
    ::chmod(QFile::encodeName(tmp.filePath("ro")).constData(), 0555);

    QString why;
    // The read-only mode is undone on the next line, before any check can return, so the temporary
    // folder stays removable.
    const bool ok = makeWritableFolder(tmp.filePath(relative), &why);
    ::chmod(QFile::encodeName(tmp.filePath("ro")).constData(), 0755);
    // why must be empty on success and exactly the expected reason text otherwise.
    QCOMPARE(ok, reason.isEmpty());
    QCOMPARE(why, reason);
    // filesBelow lists files only, so folders the probe creates may stay, but no file it writes
    // may remain beside the one made above.
    if (ok)
        QVERIFY(QFileInfo(tmp.filePath(relative)).isDir());
    // The probe leaves nothing behind.
    QCOMPARE(filesBelow(tmp.path()), QStringList{"file"});
}

void TestProgramFolder::seedsOnceAndKeepsTheUsersFiles() {
    QTemporaryDir from, to;
    layOutProgramFolder(from.path());
    const QString user = to.filePath("share/tradetrainer");

    // The first seeding, into a folder that does not exist yet, copies the whole tree byte for
    // byte and reports the samples as copied.
    SeedResult r = seedProgramFolder(from.path(), user);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY(r.samplesCopied);
    QCOMPARE(filesBelow(user), filesBelow(from.path()));
    for (const QString& f : filesBelow(from.path()))
        QCOMPARE(readAll(user + "/" + f), readAll(from.filePath(f)));

    // The user's own code list and quote files stay; the program's documents follow the install.
    writeAll(user + "/datalist.txt", "600000\r\n");
    QFile::remove(user + "/Stock/000001.TXT");
    writeAll(user + "/Stock/600000.TXT", "mine");
    // The install's manual changes, while the user has edited the code list, deleted one quote
    // file and rewritten another.
    writeAll(from.filePath("help.chm"), "newer manual");
    // The second run copies no samples and leaves all three user changes alone, yet replaces
    // help.chm with the newer one.
    r = seedProgramFolder(from.path(), user);
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY(!r.samplesCopied);
    QCOMPARE(readAll(user + "/datalist.txt"), QByteArray("600000\r\n"));
    QVERIFY(!QFile::exists(user + "/Stock/000001.TXT"));
    QCOMPARE(readAll(user + "/Stock/600000.TXT"), QByteArray("mine"));
    QCOMPARE(readAll(user + "/help.chm"), QByteArray("newer manual"));

    // A program folder is never its own source.
    r = seedProgramFolder(from.path(), from.path() + "/");
    // A destination equal to the source, even spelled with a trailing slash, and an empty source
    // both do nothing and report no error.
    QVERIFY(r.error.isEmpty() && !r.samplesCopied);
    r = seedProgramFolder(QString(), user);
    QVERIFY(r.error.isEmpty() && !r.samplesCopied);
}

void TestProgramFolder::seedOnAFullDiskIsCompletedByTheNextStart() {
    QTemporaryDir from, to;
    layOutProgramFolder(from.path());
    // A 64 KiB quote file is four times the 16 KiB limit set below, so its copy fails.
    writeAll(from.filePath("Stock/big.TXT"), QByteArray(64 * 1024, '1'));
    SeedResult r;
    {
        // The limit lives only in this block, so the second seeding below runs without it.
        const FileSizeLimit full(16 * 1024);
        r = seedProgramFolder(from.path(), to.path());
    }
    QVERIFY(!r.samplesCopied);
    // The error names the destination file that could not be written and gives the system's
    // reason.
    QVERIFY2(r.error.contains(to.filePath("Stock/big.TXT")), qPrintable(r.error));
    QVERIFY2(r.error.contains("File too large"), qPrintable(r.error));
    // Whole files only, and no code list: the folder does not pass for a seeded one.
    QVERIFY(!QFile::exists(to.filePath("datalist.txt")));
    // Whatever was copied is whole: each file present in the destination matches its source
    // exactly.
    for (const QString& f : filesBelow(to.path()))
        QCOMPARE(readAll(to.filePath(f)), readAll(from.filePath(f)));

    // The next run, without the limit, reports the samples copied and ends with the complete tree.
    r = seedProgramFolder(from.path(), to.path());
    QVERIFY2(r.error.isEmpty(), qPrintable(r.error));
    QVERIFY(r.samplesCopied);
    QCOMPARE(filesBelow(to.path()), filesBelow(from.path()));
}

QTEST_GUILESS_MAIN(TestProgramFolder)
#include "test_programfolder.moc"
