/*
 * Tests the users core against fixed expectations. It covers an MD5 routine with configurable
 * starting words, checked against QCryptographicHash and stored digests, and reversible hex
 * scrambling of text under a key read from settings. It also covers inserting a user and matching
 * credentials, the delete right tied to the current user name, and the user-name rule with
 * per-user sections of config.ini. Each test runs in its own TemporaryAppDir made in init and
 * dropped in cleanup. Tests that write config.ini through writeSystemSettings expect the next
 * PasswordDigest, ScrambleText or UserSecrets::load call to see what was written.
 */
#include "CodePage.h"
#include "CurrentUser.h"
#include "Database.h"
#include "IniFile.h"
#include "OtherProgram.h"
#include "PasswordDigest.h"
#include "Scramble.h"
#include "Settings.h"
#include "TemporaryAppDir.h"
#include "UserName.h"
#include "UserRecord.h"

#include <QCryptographicHash>
#include <QRegularExpression>
#include <QtTest>

namespace {

// Renders a 16-byte digest as 32 lower-case hex digits, the same form QCryptographicHash::toHex
// gives, so digests compare as plain strings.
QString hex(const std::array<quint8, 16>& d) {
    return QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(d.data()), 16).toHex());
}

// Writes each pair into the 系统设置 section of config.ini under dir. A failed save fails the current
// test, but QVERIFY only returns from this helper, so the calling test keeps running after it.
void writeSystemSettings(const QString& dir, const QList<QPair<QString, QString>>& values) {
    IniFile ini(dir + QStringLiteral("/config.ini"));
    for (const auto& [key, value] : values)
        ini.writeString(QStringLiteral("系统设置"), key, value);
    QVERIFY(ini.save());
}

} // namespace

// QtTest runs each private slot as a test, with init before and cleanup after every one. Each slot
// ending in _data supplies the rows for the test of the same name, and that test runs once per
// row.
class TestUsersCore : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void rfc1321Suite_data();
    void rfc1321Suite();
    void paddingAtEveryBlockBoundary();
    void systemWords_data();
    void systemWords();
    void digestProperties();
    void wordsFromSettings();

    void scrambleRoundTrip_data();
    void scrambleRoundTrip();
    void scrambleKeepsAByteEqualToTheKeysHighByte();
    void everyTwoByteTextRoundTrips();
    void unscrambleReadsOnlyWholePairs_data();
    void unscrambleReadsOnlyWholePairs();
    void scrambleKeyFromSettings();

    void insertUser_data();
    void insertUser();
    void deleteRight_data();
    void deleteRight();

    void userNameRule_data();
    void userNameRule();

private:
    // Owned for one test only: made in init, released in cleanup. Its path is the directory whose
    // config.ini the settings tests write.
    std::unique_ptr<TemporaryAppDir> m_dir;
};

void TestUsersCore::init() {
    m_dir = std::make_unique<TemporaryAppDir>();
    // A directory that could not be made fails here, before any test body reads or writes settings
    // in it.
    QVERIFY(m_dir->isValid());
}

void TestUsersCore::cleanup() {
    // Closes the shared Database instance before the directory is released, so no test leaves it
    // open for the next one.
    Database::instance().close();
    m_dir.reset();
}

// Each row pairs a message with its expected digest under kMd5InitialWords. The last row is 80
// bytes, longer than one 64-byte block, so it also crosses a block boundary.
void TestUsersCore::rfc1321Suite_data() {
    QTest::addColumn<QByteArray>("message");
    QTest::addColumn<QString>("digest");
    QTest::newRow("empty") << QByteArray("") << "d41d8cd98f00b204e9800998ecf8427e";
    QTest::newRow("a") << QByteArray("a") << "0cc175b9c0f1b6a831c399e269772661";
    QTest::newRow("abc") << QByteArray("abc") << "9098b617171e5464c43a69093fed6963";
    QTest::newRow("message digest") << QByteArray("message digest") << "f96b697d7cb7938d525a2f31aaf161d0";
    QTest::newRow("alphabet") << QByteArray("abcdefghijklmnopqrstuvwxyz")
                              << "c3fcd3d76192e4007dfb496cca67e13b";
    QTest::newRow("alphanumeric") << QByteArray(
                                         "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789")
                                  << "d174ab98d277d9f5a5611c2c9f419d9f";
    QTest::newRow("eighty digits") << QByteArray("1234567890").repeated(8)
                                   << "57edf4a22be3c955ac49da2e2107b67a";
}

void TestUsersCore::rfc1321Suite() {
    QFETCH(QByteArray, message);
    QFETCH(QString, digest);
    // With kMd5InitialWords passed explicitly, Md5Digest must match these digests exactly.
    QCOMPARE(hex(Md5Digest(message, kMd5InitialWords)), digest);
}

void TestUsersCore::paddingAtEveryBlockBoundary() {
    // Lengths around 56 and 64 bytes decide whether the length fits in the last block.
    QByteArray message;
    // Checks each length from 0 to 200 bytes before appending the next byte, so every point where
    // padding spills into an extra block is covered, with Qt's MD5 as the reference. The byte for
    // step n is n*37+11 cut to a char. For example, n=7 gives 270, stored as 14.
    for (int n = 0; n <= 200; ++n) {
        QCOMPARE(hex(Md5Digest(message, kMd5InitialWords)),
                 QString::fromLatin1(QCryptographicHash::hash(message, QCryptographicHash::Md5).toHex()));
        message.append(char(n * 37 + 11));
    }
}

void TestUsersCore::systemWords_data() {
    // Computed by an independent MD5 written apart from this code, with our starting words.
    // These values must never change: every stored password digest depends on them.
    QTest::addColumn<QString>("password");
    QTest::addColumn<QString>("digest");
    // The null QString row digests zero bytes. The last row is 100 bytes, which with padding fills
    // two 64-byte blocks.
    QTest::newRow("empty") << QString() << "9743b15bf574957c92cfc140667aeba2";
    QTest::newRow("admin") << "admin"
                           << "780539430878d07b8c457c38d57cfead";
    QTest::newRow("Admin") << "Admin"
                           << "0db5cde7859b3a24140c184e6d51d316";
    QTest::newRow("chinese, two bytes a character") << "密码"
                                                    << "095a732e40a4a4b1cc34b3ab6450aadc";
    QTest::newRow("two blocks") << QString(100, u'x') << "10dbae7eefa56f2630c337c1438a9d39";
}

void TestUsersCore::systemWords() {
    QFETCH(QString, password);
    QFETCH(QString, digest);
    // The one-argument PasswordDigest takes its words from settings. In a fresh directory with
    // nothing written, these rows fix what that default must produce.
    QCOMPARE(PasswordDigest(password), digest);
}

void TestUsersCore::digestProperties() {
    const QRegularExpression shape(QStringLiteral("^[0-9a-f]{32}$"));
    // For each password, the digest must be 32 lower-case hex digits, the same on a second call,
    // and different from standard MD5 of the same GBK bytes. That last check shows the default
    // words differ from kMd5InitialWords.
    for (const QString& pw : {QString(), QStringLiteral("a"), QStringLiteral("交易员 1号")}) {
        const QString d = PasswordDigest(pw);
        QVERIFY2(shape.match(d).hasMatch(), qPrintable(d));
        QCOMPARE(PasswordDigest(pw), d);
        QVERIFY(d !=
                QString::fromLatin1(QCryptographicHash::hash(toGbk(pw), QCryptographicHash::Md5).toHex()));
    }
    // The code page 936 bytes are what is digested.
    QCOMPARE(PasswordDigest(QStringLiteral("密码"), kMd5InitialWords),
             QString::fromLatin1(
                 QCryptographicHash::hash(QByteArray("\xC3\xDC\xC2\xEB"), QCryptographicHash::Md5).toHex()));
}

// The first block writes words chosen so that the digest of "abc" equals the rfc1321Suite row for
// "abc". This holds only if 0x, 0X and decimal forms all parse.
void TestUsersCore::wordsFromSettings() {
    // An installation may choose its own words; hex with 0x and decimal both read.
    writeSystemSettings(m_dir->path(), {{QStringLiteral("摘要初值A"), QStringLiteral("0x67452301")},
                                        {QStringLiteral("摘要初值B"), QStringLiteral("4023233417")},
                                        {QStringLiteral("摘要初值C"), QStringLiteral("0X98BADCFE")},
                                        {QStringLiteral("摘要初值D"), QStringLiteral("271733878")}});
    QCOMPARE(PasswordDigest(QStringLiteral("abc")), QStringLiteral("9098b617171e5464c43a69093fed6963"));

    // A value that is no number, or too big for 32 bits, reads as the built-in word.
    writeSystemSettings(m_dir->path(), {{QStringLiteral("摘要初值A"), QStringLiteral("7B3D19E4")},
                                        {QStringLiteral("摘要初值B"), QStringLiteral("0x1C2A85F61")},
                                        {QStringLiteral("摘要初值C"), QStringLiteral("")},
                                        {QStringLiteral("摘要初值D"), QStringLiteral("-1")}});
    // Each bad value falls back on its own word. "7B3D19E4" has letters but no 0x prefix,
    // "0x1C2A85F61" has nine hex digits and so exceeds 32 bits, the empty string is no number, and
    // "-1" is negative. All four fall back, so the whole chain equals the built-in one.
    QCOMPARE(UserSecrets::load().chain, UserSecrets::builtIn().chain);
    QCOMPARE(PasswordDigest(QStringLiteral("admin")), QStringLiteral("780539430878d07b8c457c38d57cfead"));
}

void TestUsersCore::scrambleRoundTrip_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("empty") << QString();
    QTest::newRow("ascii") << "Secret pass 123!";
    QTest::newRow("chinese") << "我的密码abc";
    QTest::newRow("long") << QString(300, u'z');
}

// Scrambled text holds two upper-case hex digits per GBK byte, so "ab" gives four digits. For
// non-empty text, the plain hex of those bytes must not appear. Unscrambling must give back the
// text, with a null input coming back as an empty string.
void TestUsersCore::scrambleRoundTrip() {
    QFETCH(QString, text);
    const QString scrambled = ScrambleText(text);
    QCOMPARE(scrambled.size(), toGbk(text).size() * 2);
    QVERIFY(QRegularExpression(QStringLiteral("^[0-9A-F]*$")).match(scrambled).hasMatch());
    if (!text.isEmpty())
        QVERIFY(!scrambled.contains(QString::fromLatin1(toGbk(text).toHex().toUpper())));
    QCOMPARE(UnscrambleText(scrambled), text.isNull() ? QStringLiteral("") : text);
}

void TestUsersCore::scrambleKeepsAByteEqualToTheKeysHighByte() {
    // The first byte meets the initial key: one equal to its high byte is stored as it is.
    const ScrambleKey key = UserSecrets::builtIn().scramble;
    // Shifting right by 8 takes the high byte of the initial key. For example, 0x4100 gives 0x41.
    const char high = char(key.initial >> 8);
    const QString text = QString(QLatin1Char(high)) + QStringLiteral("ab") + QLatin1Char(high);
    // The text begins and ends with that byte around "ab". Only the first byte is checked as
    // unchanged, since it alone meets the initial key.
    const QString scrambled = ScrambleText(text, key);
    QCOMPARE(scrambled.left(2), QString::asprintf("%02X", quint8(high)));
    QCOMPARE(UnscrambleText(scrambled, key), text);
}

void TestUsersCore::everyTwoByteTextRoundTrips() {
    // Every printable pair, under a key chosen so that many second bytes meet the key's high
    // byte after the first step.
    const ScrambleKey key{0x4100, 1, 0};
    int unchanged = 0;
    // Covers all 95×95 = 9025 pairs of printable ASCII characters. Every pair must round-trip, and
    // unchanged counts pairs whose second byte came out as its own hex.
    for (char a = 32; a < 127; ++a) {
        for (char b = 32; b < 127; ++b) {
            const QString text = QString(QLatin1Char(a)) + QLatin1Char(b);
            const QString s = ScrambleText(text, key);
            if (s.mid(2, 2) == QString::asprintf("%02X", quint8(b)))
                ++unchanged;
            QCOMPARE(UnscrambleText(s, key), text);
        }
    }
    // Proves that the equal-byte case was hit at least once, so round-tripping was checked through
    // it.
    QVERIFY(unchanged > 0);
}

void TestUsersCore::unscrambleReadsOnlyWholePairs_data() {
    // Each tail is appended after a valid scramble of "ab" and must be ignored, leaving "ab".
    QTest::addColumn<QString>("tail");
    QTest::addColumn<QString>("expected");
    QTest::newRow("odd last digit") << "F"
                                    << "ab";
    QTest::newRow("pair that is no hex") << "G1"
                                         << "ab";
    QTest::newRow("half a pair of junk") << "Zx9"
                                         << "ab";
}

void TestUsersCore::unscrambleReadsOnlyWholePairs() {
    QFETCH(QString, tail);
    QFETCH(QString, expected);
    QCOMPARE(UnscrambleText(ScrambleText(QStringLiteral("ab")) + tail), expected);
    // A single digit and a null string both unscramble to an empty string.
    QCOMPARE(UnscrambleText(QStringLiteral("A")), QStringLiteral(""));
    QCOMPARE(UnscrambleText(QString()), QStringLiteral(""));
    // Lower-case digits, as a hand-edited file may hold them, read the same.
    QCOMPARE(UnscrambleText(ScrambleText(QStringLiteral("ab")).toLower()), QStringLiteral("ab"));
}

void TestUsersCore::scrambleKeyFromSettings() {
    // Taken before settings are written, so it reflects the built-in key.
    const QString builtIn = ScrambleText(QStringLiteral("pass"));
    // The initial key is written in hex, the multiplier and addend in decimal. 70000 exceeds
    // 65535, so the addend falls back alone while the other two take effect.
    writeSystemSettings(m_dir->path(), {{QStringLiteral("密码初始密钥"), QStringLiteral("0x1234")},
                                        {QStringLiteral("密码乘数"), QStringLiteral("31")},
                                        {QStringLiteral("密码加数"), QStringLiteral("70000")}});
    const UserSecrets s = UserSecrets::load();
    QCOMPARE(s.scramble.initial, quint16(0x1234));
    QCOMPARE(s.scramble.multiplier, quint16(31));
    QCOMPARE(s.scramble.addend, UserSecrets::builtIn().scramble.addend); // 70000 > 16 bits
    // A changed key must change the output, yet still round-trip under the key now loaded.
    QVERIFY(ScrambleText(QStringLiteral("pass")) != builtIn);
    QCOMPARE(UnscrambleText(ScrambleText(QStringLiteral("pass"))), QStringLiteral("pass"));
}

void TestUsersCore::insertUser_data() {
    // An empty breakWith means inserts are not refused. Otherwise error is the fixed prefix
    // followed by the refusal text.
    QTest::addColumn<QString>("breakWith"); // the message another program's refusal gives
    QTest::addColumn<QString>("error");
    QTest::newRow("stored") << QString() << QString();
    QTest::newRow("refused by the table") << "disk is full"
                                          << "向表TUser新增数据时出错: disk is full";
}

void TestUsersCore::insertUser() {
    QFETCH(QString, breakWith);
    QFETCH(QString, error);
    const DbStatus opened = Database::instance().open();
    QVERIFY2(opened.ok(), qPrintable(opened.error()));
    // Makes inserts into TUser fail with the row's message before the insert is tried.
    if (!breakWith.isEmpty()) {
        QVERIFY(OtherProgram().refuseInserts(QStringLiteral("TUser"), breakWith));
    }
    UserRecord user(Database::instance());
    // The quotes in the name must survive both storage and lookup.
    user.userName = QStringLiteral("Bob \"the\" trader");
    user.password = PasswordDigest(QStringLiteral("pw"));
    user.guid = QStringLiteral("GUID");
    user.zzc = QStringLiteral("10000");

    // The failure comes back with its whole text for the window to show.
    const DbStatus inserted = user.InsertUser();
    QCOMPARE(inserted.ok(), error.isEmpty());
    QCOMPARE(inserted.error(), error);

    // The lookup uses different letter case from the stored name, so a match requires
    // case-insensitive name comparison. The query itself must succeed either way, and it yields
    // true only when the insert succeeded.
    const DbResult<bool> stored = Database::instance().credentialsMatch(QStringLiteral("bob \"THE\" trader"),
                                                                        PasswordDigest(QStringLiteral("pw")));
    QVERIFY2(stored.ok(), qPrintable(stored.error()));
    QCOMPARE(*stored, error.isEmpty());
}

void TestUsersCore::deleteRight_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("right");
    // Only the exact lower-case "admin" holds the right. Case differences, trailing blanks and an
    // empty name do not.
    QTest::newRow("nobody logged in") << QString() << false;
    QTest::newRow("admin") << "admin" << true;
    QTest::newRow("other case") << "Admin" << false;
    QTest::newRow("trailing blank") << "admin " << false;
}

void TestUsersCore::deleteRight() {
    QFETCH(QString, name);
    QFETCH(bool, right);
    // UserName must return exactly what was set, blanks included.
    setUserName(name);
    QCOMPARE(UserName(), name);
    QCOMPARE(HoldsDeleteRight(), right);
    // Clears the current user so later tests start with nobody logged in.
    setUserName(QString());
}

void TestUsersCore::userNameRule_data() {
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("problem"); // empty: accepted
    // Each rejected row expects one exact message. Where a name breaks several rules, the expected
    // message shows which rule is reported.
    const QString bracket = QStringLiteral("A user name may not contain \"]\".");
    const QString control =
        QStringLiteral("A user name may not contain line breaks, tabs or other control characters.");
    const QString blank = QStringLiteral("A user name may not begin or end with a blank.");
    const QString tooLong = QStringLiteral("A user name may not be longer than 32 characters.");
    const auto notGbk = [](const char* what) {
        return QStringLiteral(
                   "A user name may hold only characters of code page 936 (GBK): %1 is not one of them.")
            .arg(QString::fromUtf8(what));
    };

    QTest::newRow("latin") << "Bob" << QString();
    QTest::newRow("chinese") << "交易员" << QString();
    // The U+3000 blank is accepted inside a name but rejected at the end, as the ideographic-blank
    // row below shows.
    QTest::newRow("blanks inside") << "张 三　trader" << QString();
    QTest::newRow("[ = ; # and quotes, which the file reads back") << "[vip;a=b#\"q\"" << QString();
    QTest::newRow("; at the start") << ";x" << QString();
    QTest::newRow("fullwidth letters") << "ＡＢｃ" << QString();
    // Length counts characters, not bytes: 32 of a two-byte character are accepted, while 33 'a'
    // are rejected.
    QTest::newRow("32 characters") << QString(32, u'交') << QString();

    QTest::newRow("empty") << ""
                           << "A user name may not be empty.";
    QTest::newRow("] inside") << "a]b" << bracket;
    QTest::newRow("in brackets") << "[vip]" << bracket;
    QTest::newRow("line feed") << "a\nb" << control;
    QTest::newRow("carriage return at the end") << "ab\r" << control;
    QTest::newRow("tab") << "a\tb" << control;
    QTest::newRow("NUL") << QStringLiteral("a") + QChar(0) + u'b' << control;
    QTest::newRow("DEL") << "a\x7F" << control;
    QTest::newRow("next line U+0085") << QStringLiteral("a\u0085b") << control;
    QTest::newRow("blank at the start") << " bob" << blank;
    QTest::newRow("blank at the end") << "bob " << blank;
    QTest::newRow("ideographic blank at the end") << QStringLiteral("交易\u3000") << blank;
    QTest::newRow("euro: GB18030 two bytes, GBK another code") << "a€" << notGbk("\"€\" (U+20AC)");
    QTest::newRow("han character GBK lacks") << "刘䶮" << notGbk("\"䶮\" (U+4DAE)");
    QTest::newRow("han character of extension B") << "𠀾" << notGbk("\"𠀾\" (U+2003E)");
    QTest::newRow("emoji") << "bob😀" << notGbk("\"😀\" (U+1F600)");
    // A lone high surrogate is reported by code point alone, without a quoted character.
    QTest::newRow("half a surrogate pair") << QStringLiteral("a") + QChar(0xD83D) << notGbk("U+D83D");
    QTest::newRow("33 characters") << QString(33, u'a') << tooLong;
}

void TestUsersCore::userNameRule() {
    QFETCH(QString, name);
    QFETCH(QString, problem);
    // Rejected names stop here. Only accepted names go on to the file round trip.
    QCOMPARE(userNameProblem(name), problem);
    if (!problem.isEmpty())
        return;

    // An accepted name is its own section of config.ini: what is saved for it reads back, beside
    // the shared section and another user's.
    UserSettings mine;
    mine.cash = QStringLiteral("12345.67");
    mine.position = QStringLiteral("300");
    mine.costPrice = QStringLiteral("9.87");
    mine.stockCode = QStringLiteral("600000");
    mine.winCount = 4;
    UserSettings other;
    other.cash = QStringLiteral("500");
    other.stockCode = QStringLiteral("000001");
    SettingsFile file;
    QString error;
    // Writes the shared section, then this name's section, then another user's, each through
    // SettingsFile. Any failure message is passed to QVERIFY2 for display.
    QVERIFY2(
        file.saveSystem([](IniFile& ini) { writeSystemText(ini, SystemKey::LoginName, QStringLiteral("x")); },
                        &error),
        qPrintable(error));
    QVERIFY2(file.saveUser(name, mine, &error), qPrintable(error));
    QVERIFY2(file.saveUser(QStringLiteral("other"), other, &error), qPrintable(error));

    // Reads the saved file back from settingsPath. Both users' values and the shared login name
    // must come back unchanged, so no section may overwrite another.
    const IniFile ini(settingsPath());
    const UserSettings read = readUserSettings(ini, name, [] { return QStringLiteral("drawn"); });
    QCOMPARE(read.cash, mine.cash);
    QCOMPARE(read.position, mine.position);
    QCOMPARE(read.costPrice, mine.costPrice);
    QCOMPARE(read.stockCode, mine.stockCode);
    QCOMPARE(read.winCount, mine.winCount);
    const UserSettings readOther = readUserSettings(ini, QStringLiteral("other"), {});
    QCOMPARE(readOther.cash, other.cash);
    QCOMPARE(readOther.stockCode, other.stockCode);
    QCOMPARE(readSystemText(ini, SystemKey::LoginName), QStringLiteral("x"));
}

QTEST_GUILESS_MAIN(TestUsersCore)
#include "test_users_core.moc"
