/*
 * Checks the platform helpers the rest of the program builds on: number parsing and formatting,
 * GBK conversion and line splitting, the INI reader and writer, atomic file replacement, short
 * GUIDs and the application-folder override. Data-driven tests pair a _data function with the test
 * of the same name, one row per case. The write tests check the folder around the target too,
 * using entries to show no temporary file is left, and they repeat failing saves to show each
 * attempt reports its reason. Disk-full cases cap file size with a scoped FileSizeLimit, and one
 * test mounts a tiny tmpfs when run as root.
 */
#include "AppDir.h"
#include "CodePage.h"
#include "FileSizeLimit.h"
#include "FileWrite.h"
#include "IniFile.h"
#include "NumberText.h"
#include "ShortGuid.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// A missing or unreadable file yields a marker, so it never equals expected content, even an empty
// one.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

bool writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    // Fails on a short write as well as on an open or flush failure; the file closes when f leaves
    // scope.
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size() && f.flush();
}

// Every entry of a folder, hidden ones included: a temporary file left behind shows here.
QStringList entries(const QString& dir) {
    // Sorted by name, so comparisons against fixed lists do not depend on the folder's own order.
    return QDir(dir).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                               QDir::Name);
}

} // namespace

class TestPlatform final : public QObject {
    Q_OBJECT
private slots:
    void readDouble_data();
    void readDouble();
    void readIntFallback();
    void formats_data();
    void formats();
    void gbkRoundTrip();
    void lineBreaks();
    void iniDefaultsAndCase();
    void iniTypes();
    void iniWriteKeepsOtherContent();
    void iniSaveFailureKeepsOldFile();
    void atomicWriteOnAFullDisk_data();
    void atomicWriteOnAFullDisk();
    void atomicWriteReplacesTheFileItNames();
    void iniSaveOnAFullFileSystem();
    void shortGuid();
    void appDirOverride();
};

void TestPlatform::readDouble_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("expected");
    QTest::newRow("plain") << "10.5" << 10.5;
    // Blanks around the number are accepted; only an inner blank rejects it.
    QTest::newRow("blanks around") << "  11 " << 11.0;
    QTest::newRow("sign") << "-3.25" << -3.25;
    QTest::newRow("plus") << "+2" << 2.0;
    QTest::newRow("exponent") << "1.5e3" << 1500.0;
    QTest::newRow("leading point") << ".5" << 0.5;
    // Rows expecting -1 expect rejection, because -1 is the default passed in. Text that is not
    // wholly a finite number in plain ASCII falls back to it: a thousands separator, an inner
    // blank, infinity, NaN, an overflowing exponent or a full-width digit.
    QTest::newRow("thousands separator") << "1,000" << -1.0;
    QTest::newRow("letters") << "abc" << -1.0;
    QTest::newRow("empty") << "" << -1.0;
    QTest::newRow("inner blank") << "1 0" << -1.0;
    QTest::newRow("inf") << "inf" << -1.0;
    QTest::newRow("nan") << "nan" << -1.0;
    QTest::newRow("double sign") << "--1" << -1.0;
    QTest::newRow("overflow") << "1e999" << -1.0;
    QTest::newRow("full-width digit") << "１" << -1.0;
}

void TestPlatform::readDouble() {
    QFETCH(QString, text);
    QFETCH(double, expected);
    QCOMPARE(::readDouble(QStringView(text), -1.0), expected);
}

void TestPlatform::readIntFallback() {
    // Text and bytes read alike.
    const std::pair<const char*, int> cases[] = {{"42", 42}, {" -7 ", -7},       {"+5", 5},  {"4x", 3},
                                                 {"", 3},    {"99999999999", 3}, {"2.5", 3}, {"0007", 7}};
    // 3 is the default. Trailing letters, an empty string, a value past the int range and a
    // fraction all fall back to it, while leading zeros still read as decimal 7.
    for (const auto& [text, expected] : cases) {
        // The QString and string_view overloads must give the same result for every case.
        QCOMPARE(readInt(QString::fromLatin1(text), 3), expected);
        QCOMPARE(readInt(std::string_view(text), 3), expected);
    }
}

void TestPlatform::formats_data() {
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("general");
    QTest::addColumn<QString>("money");
    // general drops trailing zeros, and money has two decimals in every row.
    QTest::newRow("integer") << 1000.0 << "1000"
                             << "1000.00";
    QTest::newRow("fraction") << 10.5 << "10.5"
                              << "10.50";
    // 0.1 + 0.2 is stored as 0.30000000000000004, yet the general text shows 0.3.
    QTest::newRow("binary fraction noise") << 0.1 + 0.2 << "0.3"
                                           << "0.30";
    QTest::newRow("zero") << 0.0 << "0"
                          << "0.00";
    // -2.125 is exact in binary and rounds away from zero to -2.13.
    QTest::newRow("negative") << -2.125 << "-2.125"
                              << "-2.13";
    // A negative value that rounds to zero prints without a minus sign.
    QTest::newRow("tiny negative") << -0.001 << "-0.001"
                                   << "0.00";
    QTest::newRow("large") << 1e20 << "1E+20"
                           << "100000000000000000000.00";
    // 10.05 * 3 carries binary noise beyond the cents; both formats hide it.
    QTest::newRow("fee noise") << 10.05 * 3 << "30.15"
                               << "30.15";
    // The stored double lies just below 9.995, yet the expected money text is 10.00, carrying into
    // the units digit.
    QTest::newRow("carry") << 9.995 << "9.995"
                           << "10.00";
    QTest::newRow("below a cent") << 0.004 << "0.004"
                                  << "0.00";
    QTest::newRow("half a cent") << 0.005 << "0.005"
                                 << "0.01";
}

void TestPlatform::formats() {
    QFETCH(double, value);
    QFETCH(QString, general);
    QFETCH(QString, money);
    QCOMPARE(formatGeneral(value), general);
    QCOMPARE(formatMoney(value), money);
}

void TestPlatform::gbkRoundTrip() {
    const QString text = QStringLiteral("系统设置 账户一 ab");
    const QByteArray bytes = toGbk(text);
    // Seven Chinese characters at two bytes each, plus two blanks and two letters at one byte
    // each: 14 + 4 = 18.
    QCOMPARE(bytes.size(), 2 * 7 + 4); // two bytes per Chinese character
    QCOMPARE(fromGbk(bytes), text);
    QCOMPARE(fromGbk(QByteArray("\xCF\xB5", 2)), QStringLiteral("系"));
}

void TestPlatform::lineBreaks() {
    // CR LF, LF and a lone CR each end a line; a final break adds no empty line.
    QCOMPARE(splitLines(QStringLiteral("a\r\nb\nc\rd\r\n")), (QStringList{"a", "b", "c", "d"}));
    // An empty line between two breaks is kept as an empty string.
    QCOMPARE(splitLines(QStringLiteral("a\r\n\r\nb")), (QStringList{"a", "", "b"}));
    QCOMPARE(splitLines(QString()), QStringList());
}

void TestPlatform::iniDefaultsAndCase() {
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    // There is no file at the path, so every read returns its default.
    IniFile missing(path);
    QCOMPARE(missing.readString("系统设置", "日期格式", "yyyymmdd"), QString("yyyymmdd"));
    QCOMPARE(missing.readInteger("admin", "交易日", 7), 7);

    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Written as GBK with mixed-case names, blanks around a value, a leading blank on a key and a
    // quoted value.
    f.write(toGbk(QStringLiteral("[Admin]\r\nMA1 = 7 \r\n  key=\"quoted\"\r\n[系统设置]\r\n名称=张三\r\n")));
    f.close();
    IniFile ini(path);
    // Section and key match regardless of case, and the value comes back trimmed.
    QCOMPARE(ini.readString("admin", "ma1", "5"), QString("7"));
    // Surrounding quotes are stripped from the value.
    QCOMPARE(ini.readString("ADMIN", "KEY", ""), QString("quoted"));
    QCOMPARE(ini.readString("系统设置", "名称", ""), QStringLiteral("张三"));
    // A key found only in another section is not used, so the default comes back.
    QCOMPARE(ini.readString("other", "MA1", "5"), QString("5"));
}

void TestPlatform::iniTypes() {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("config.ini"));
    ini.writeString("u", "text", "abc");
    ini.writeInteger("u", "n", -12);
    ini.writeBool("u", "b", true);
    ini.writeString("u", "two", "2");
    // Saved and reopened, so the reads below go through the file rather than the in-memory copy.
    QVERIFY(ini.save());
    IniFile back(dir.filePath("config.ini"));
    QCOMPARE(back.readInteger("u", "n", 3), -12);
    QCOMPARE(back.readInteger("u", "text", 3), 3); // not a number: the default
    QCOMPARE(back.readBool("u", "b", false), true);
    // readBool reads an integer; non-numeric text gives the default, as the next two lines show.
    QCOMPARE(back.readBool("u", "two", false), true); // any non-zero integer is true
    QCOMPARE(back.readBool("u", "text", true), true);
    QCOMPARE(back.readBool("u", "text", false), false);
    // Keys keep their write order, true is stored as 1, and each line ends in CR LF.
    QCOMPARE(back.serialize(), QByteArray("[u]\r\ntext=abc\r\nn=-12\r\nb=1\r\ntwo=2\r\n"));
}

void TestPlatform::iniWriteKeepsOtherContent() {
    // An empty path: the content comes only from parse and is never saved here.
    IniFile ini(QString{});
    ini.parse("; note\r\n[a]\r\nx=1\r\n\r\n[b]\r\ny=2\r\n");
    ini.writeString("A", "X", "5"); // existing key, other case: replaced in place
    ini.writeString("a", "z", "6"); // new key: after the last key of its section
    ini.writeString("c", "w", "7"); // new section at the end
    // The comment, the blank line and section b survive; the appended section is preceded by a
    // blank line.
    QCOMPARE(ini.serialize(),
             QByteArray("; note\r\n[a]\r\nx=5\r\nz=6\r\n\r\n[b]\r\ny=2\r\n\r\n[c]\r\nw=7\r\n"));
    ini.writeString("c", "w", "line\r\nbreak");
    // The CR and the LF in the written value each become a blank, so a value never spans lines.
    QCOMPARE(ini.readString("c", "w", ""), QString("line  break"));
}

void TestPlatform::iniSaveFailureKeepsOldFile() {
    QTemporaryDir dir;
    // A path below a file cannot be written: save() says why and writes nothing.
    QFile blocker(dir.filePath("file"));
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    // config.ini would sit under a regular file, so no folder can be made for it.
    IniFile ini(dir.filePath("file/config.ini"));
    ini.writeString("s", "k", "v");
    QString error;
    QVERIFY(!ini.save(&error));
    QVERIFY(!error.isEmpty());

    // A successful save leaves no temporary file behind.
    IniFile good(dir.filePath("config.ini"));
    good.writeString("s", "k", "v");
    QVERIFY(good.save());
    // Only the two named entries appear: no temporary file remains after a successful save.
    QCOMPARE(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), (QStringList{"config.ini", "file"}));

    // On a full disk config.ini is kept whole, never emptied, and each save says why.
    const QByteArray old = readAll(dir.filePath("config.ini"));
    // The new content exceeds the old size by more than 4096 bytes, while the limit below allows
    // just one byte more than the old file.
    good.writeString("s", "long", QString(4096, u'x'));
    for (int attempt = 0; attempt < 2; ++attempt) {
        bool saved;
        {
            // The limit is lifted when this block ends, before the checks run.
            FileSizeLimit limit(old.size() + 1);
            QVERIFY(limit.active());
            saved = good.save(&error);
        }
        QVERIFY(!saved);
        // Each attempt, not only the first, reports the limit's reason; the old file stays byte
        // for byte and no temporary file is left.
        QCOMPARE(error, FileSizeLimit::reason());
        QCOMPARE(readAll(dir.filePath("config.ini")), old);
        QCOMPARE(entries(dir.path()), (QStringList{"config.ini", "file"}));
    }
}

void TestPlatform::atomicWriteOnAFullDisk_data() {
    QTest::addColumn<QByteArray>("old"); // empty: no old file
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<qint64>("room"); // bytes a file may have
    const QByteArray old = "[s]\r\nk=v\r\n";
    QTest::newRow("longer than the room: a short write, then none")
        << old << QByteArray(64 * 1024, 'x') << qint64(old.size() + 1);
    // The bytes exceed the room by exactly one.
    QTest::newRow("one byte past the room")
        << old << QByteArray(old.size() + 2, 'y') << qint64(old.size() + 1);
    // With room 0 even one byte fails, and since no old file existed, none may appear.
    QTest::newRow("no room, no old file") << QByteArray() << QByteArray("a") << qint64(0);
}

void TestPlatform::atomicWriteOnAFullDisk() {
    QFETCH(QByteArray, old);
    QFETCH(QByteArray, bytes);
    QFETCH(qint64, room);
    QTemporaryDir dir;
    const QString path = dir.filePath("config.ini");
    if (!old.isEmpty())
        QVERIFY(writeAll(path, old));
    // Captured so each attempt can be shown to leave the folder as it found it.
    const QStringList before = entries(dir.path());

    // Each attempt fails with the system's reason, not only the first.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        bool written;
        {
            FileSizeLimit limit(room);
            QVERIFY(limit.active());
            written = writeFileAtomically(path, bytes, &error);
        }
        QVERIFY(!written);
        QCOMPARE(error, FileSizeLimit::reason());
        QCOMPARE(entries(dir.path()), before);
        if (!old.isEmpty())
            QCOMPARE(readAll(path), old);
    }

    // With room again the same write goes through.
    QString error;
    // Without the limit the same call succeeds, and afterwards the folder holds only the target.
    QVERIFY2(writeFileAtomically(path, bytes, &error), qPrintable(error));
    QCOMPARE(readAll(path), bytes);
    QCOMPARE(entries(dir.path()), QStringList{"config.ini"});
}

void TestPlatform::atomicWriteReplacesTheFileItNames() {
    QTemporaryDir dir;
    // The new file keeps the old one's permissions (a temporary file is made private).
    const QString path = dir.filePath("datalist.txt");
    QVERIFY(writeAll(path, "old\r\n"));
    QVERIFY(::chmod(QFile::encodeName(path).constData(), 0640) == 0);
    QVERIFY(writeFileAtomically(path, "new\r\n"));
    QCOMPARE(readAll(path), QByteArray("new\r\n"));
    struct stat st;
    QVERIFY(::stat(QFile::encodeName(path).constData(), &st) == 0);
    // Only the permission bits are compared.
    QCOMPARE(st.st_mode & 07777, 0640u);

    // A link stays a link; the file it names gets the bytes.
    QVERIFY(QDir(dir.path()).mkdir("real"));
    QVERIFY(writeAll(dir.filePath("real/config.ini"), "[a]\r\n"));
    // config.ini in the temporary folder becomes a symbolic link to real/config.ini.
    QVERIFY(QFile::link(dir.filePath("real/config.ini"), dir.filePath("config.ini")));
    QVERIFY(writeFileAtomically(dir.filePath("config.ini"), "[b]\r\n"));
    // The link itself is not replaced by a regular file.
    QVERIFY(QFileInfo(dir.filePath("config.ini")).isSymLink());
    QCOMPARE(readAll(dir.filePath("real/config.ini")), QByteArray("[b]\r\n"));

    // No bytes: an empty file. A folder in the way: its reason, and nothing left beside it.
    QVERIFY(writeFileAtomically(path, QByteArrayView()));
    QCOMPARE(readAll(path), QByteArray());
    QVERIFY(QDir(dir.path()).mkdir("taken.txt"));
    QString error;
    QVERIFY(!writeFileAtomically(dir.filePath("taken.txt"), "x", &error));
    // The error text is the system's message for a path that is a directory.
    QCOMPARE(error, qt_error_string(EISDIR));
    // The sorted entries show nothing left beside the folder in the way.
    QCOMPARE(entries(dir.path()), (QStringList{"config.ini", "datalist.txt", "real", "taken.txt"}));
}

void TestPlatform::iniSaveOnAFullFileSystem() {
    // A real file system of 64 KiB, filled to its last byte: writes fail with ENOSPC.
    if (::geteuid() != 0)
        QSKIP("mounting a small file system needs root");
    QTemporaryDir dir;
    const QByteArray mountPoint = QFile::encodeName(dir.path());
    // A 64 KiB tmpfs is mounted over the temporary folder; a failed mount skips the test with the
    // system's reason.
    if (::mount("tmpfs", mountPoint.constData(), "tmpfs", 0, "size=64k") != 0)
        QSKIP(qPrintable(QStringLiteral("cannot mount a tmpfs: ") + qt_error_string(errno)));
    // Detaches the mount when the test function returns, including early returns from a failed
    // check, and before dir removes the folder.
    struct Unmount {
        QByteArray at;
        ~Unmount() { ::umount2(at.constData(), MNT_DETACH); }
    } unmount{mountPoint};

    const QString path = dir.filePath("config.ini");
    IniFile ini(path);
    ini.writeString("系统设置", "日期格式", "yyyymmdd");
    // Saved before the disk fills, so there is an old file to protect.
    QVERIFY(ini.save());
    const QByteArray old = readAll(path);

    const int fill = ::open(QFile::encodeName(dir.filePath("fill")).constData(), O_WRONLY | O_CREAT, 0644);
    QVERIFY(fill >= 0);
    const QByteArray block(4096, 'f');
    // Whole blocks first, then single bytes, until the file system has no byte left.
    while (::write(fill, block.constData(), block.size()) > 0) {
    }
    while (::write(fill, "f", 1) == 1) {
    }
    // The last single-byte write must fail because the disk is full, not for another reason.
    QCOMPARE(errno, ENOSPC);
    ::close(fill);

    ini.writeString("admin", "ma1", "5");
    // Both attempts fail with the no-space message, leave the old file intact and leave no
    // temporary file.
    for (int attempt = 0; attempt < 2; ++attempt) {
        QString error;
        QVERIFY(!ini.save(&error));
        QCOMPARE(error, qt_error_string(ENOSPC));
        QCOMPARE(readAll(path), old);
        QCOMPARE(entries(dir.path()), (QStringList{"config.ini", "fill"}));
    }
}

void TestPlatform::shortGuid() {
    const QString a = ShortGuid();
    // Eight, four, four, four and seven upper-case hex digits plus four hyphens make 31
    // characters.
    QCOMPARE(a.size(), 31);
    QVERIFY(QRegularExpression("^[0-9A-F]{8}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{4}-[0-9A-F]{7}$")
                .match(a)
                .hasMatch());
    // Two calls in a row give different values.
    QVERIFY(a != ShortGuid());
}

void TestPlatform::appDirOverride() {
    setAppDir("/tmp/x");
    // A trailing slash is added to the override.
    QCOMPARE(AppDir(), QString("/tmp/x/"));
    // An empty override still yields a path ending in a slash, as the next check shows.
    setAppDir(QString());
    QVERIFY(AppDir().endsWith('/'));
}

QTEST_GUILESS_MAIN(TestPlatform)
#include "test_platform.moc"
