#include "ReplaySession.h"
#include "TemporaryAppDir.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>
#include <QTest>

// The replay without widgets: a seeded random start, the steps' reports, jumps and regrouping.
class TestReplaySession final : public QObject {
    Q_OBJECT
private slots:
    void init();
    void randomStartIsExactWithASeed();
    void randomStartReports_data();
    void randomStartReports();
    void stepsReportWhatChanged();
    void jumpsAndDates();
    void restoreAndGroups();
    void stepsBack();
    void loadsHandBackTheirReports_data();
    void loadsHandBackTheirReports();
    void positionNeverShownIsNotSaved_data();
    void positionNeverShownIsNotSaved();

private:
    // Lines of 20000101 + i, closes 10 + i / 100 and volumes 1000 + i.
    void writeQuotes(const QString& code, int rows);
    std::unique_ptr<TemporaryAppDir> m_dir;
};

void TestReplaySession::positionNeverShownIsNotSaved_data() {
    QTest::addColumn<QString>("code");
    QTest::addColumn<bool>("folderGone");
    QTest::addColumn<QString>("error"); // the start of the report
    QTest::newRow("quote file missing") << "A" << false << "Cannot read the quote file \"";
    QTest::newRow("quote folder gone") << "A" << true << "Cannot read the quote file \"";
    QTest::newRow("code leaving the folder")
        << "../A" << false << "Cannot read the quote file of the stock code \"../A\": ";
}

void TestReplaySession::positionNeverShownIsNotSaved() {
    QFETCH(QString, code);
    QFETCH(bool, folderGone);
    QFETCH(QString, error);
    if (folderGone)
        QVERIFY(QDir(m_dir->path() + QStringLiteral("/Stock")).removeRecursively());
    QRandomGenerator random(1);
    ReplaySession s(random);
    s.open();
    s.setCode(code);
    s.setStretch(900, 1000); // as the settings keep them
    const ReplaySession::Restored restored = s.restore();
    QVERIFY(!restored.rows);
    QVERIFY2(restored.load.error.startsWith(error), qPrintable(restored.load.error));
    QCOMPARE(s.next().kind, ReplaySession::StepKind::Reloaded); // Next finds nothing either
    // What a close saves is the position the settings held.
    QCOMPARE(s.startRow(), 900);
    QCOMPARE(s.savedEndRow(), 1000);
}

void TestReplaySession::init() {
    m_dir.reset(); // the last test's folder goes first, and AppDir() with it
    m_dir = std::make_unique<TemporaryAppDir>();
    QVERIFY(m_dir->isValid());
    QDir(m_dir->path()).mkpath(QStringLiteral("Stock"));
}

void TestReplaySession::writeQuotes(const QString& code, int rows) {
    QFile f(m_dir->filePath(QStringLiteral("Stock/%1.TXT").arg(code)));
    QVERIFY(f.open(QIODevice::WriteOnly));
    for (int i = 0; i < rows; ++i)
        f.write(QStringLiteral("%1,10,11,9,%2,%3,1.00\r\n")
                    .arg(20000101 + i)
                    .arg(10 + i / 100.0)
                    .arg(1000 + i)
                    .toLatin1());
}

void TestReplaySession::randomStartIsExactWithASeed() {
    writeQuotes(QStringLiteral("A"), 200);
    QRandomGenerator random(20041122);
    ReplaySession s(random);
    s.open();
    s.setCode(QStringLiteral("A"));
    const ReplaySession::RandomStart r = s.randomStart();
    QCOMPARE(r.result, ReplaySession::StartResult::Started);
    // The generator's first draw from 60..199 is 75: rows 15..74 are shown, 75 comes next.
    QCOMPARE(r.rows.first, 15);
    QCOMPARE(r.rows.last, 74);
    QCOMPARE(s.startRow(), 15);
    QCOMPARE(s.endRow(), 74);
    QCOMPARE(s.currentRow(), 75);
    QCOMPARE(s.savedEndRow(), 74);
    // The next draw of the same generator goes on from there.
    QCOMPARE(s.randomStart().rows.last, 190);
}

void TestReplaySession::randomStartReports_data() {
    QTest::addColumn<int>("rows");    // -1: the file is a folder, so it exists but cannot be read
    QTest::addColumn<int>("result");  // StartResult
    QTest::addColumn<int>("cursor");  // currentRow afterwards (was 42)
    QTest::addColumn<bool>("failed"); // the report holds the file's error
    QTest::newRow("61 rows: the start is row 60")
        << 61 << int(ReplaySession::StartResult::Started) << 60 << false;
    QTest::newRow("60 rows are too short") << 60 << int(ReplaySession::StartResult::TooShort) << 1 << false;
    QTest::newRow("unreadable: the file error alone")
        << -1 << int(ReplaySession::StartResult::FileError) << 42 << true;
}

void TestReplaySession::randomStartReports() {
    QFETCH(int, rows);
    if (rows < 0)
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Stock/A.TXT")));
    else
        writeQuotes(QStringLiteral("A"), rows);
    QRandomGenerator random(1);
    ReplaySession s(random);
    s.open();
    s.setCode(QStringLiteral("A"));
    s.setCurrentRow(42);
    const ReplaySession::RandomStart start = s.randomStart();
    QTEST(int(start.result), "result");
    QTEST(s.currentRow(), "cursor");
    QTEST(start.load.failed(), "failed");
    QCOMPARE(start.load.badLines, 0);
}

void TestReplaySession::stepsReportWhatChanged() {
    writeQuotes(QStringLiteral("A"), 5);
    QRandomGenerator random(1);
    ReplaySession s(random);
    using K = ReplaySession::StepKind;
    QCOMPARE(s.next().kind, K::Nothing); // before the settings load there is no series
    s.open();
    s.setCode(QStringLiteral("A"));
    const ReplaySession::Step first = s.next(); // a fresh series reloads and shows row 0
    QCOMPARE(first.kind, K::Reloaded);
    QCOMPARE(first.row, 0);
    QCOMPARE(s.currentRow(), 1);
    for (int row = 1; row <= 3; ++row) {
        const ReplaySession::Step step = s.next();
        QCOMPARE(step.kind, K::BarAppended);
        QCOMPARE(step.row, row);
        QCOMPARE(s.endRow(), row);
    }
    // The last row is never appended: the cursor stands on it and the end is reported.
    const ReplaySession::Step end = s.next();
    QCOMPARE(end.kind, K::EndReached);
    QCOMPARE(end.row, 4);
    QCOMPARE(s.currentRow(), 4);

    s.setCurrentRow(-3);
    QCOMPARE(s.next().kind, K::Reloaded);
    QCOMPARE(s.currentRow(), 1);
}

void TestReplaySession::jumpsAndDates() {
    writeQuotes(QStringLiteral("A"), 100);
    QRandomGenerator random(1);
    ReplaySession s(random);
    s.open();
    s.setCode(QStringLiteral("A"));
    s.setStretch(0, 9);
    QVERIFY(s.restore().rows);

    QVERIFY(!s.jumpTo(100)); // the start line equal to the row count is too big
    QCOMPARE(s.currentRow(), 10);
    QVERIFY(s.jumpTo(0));
    QCOMPARE(s.currentRow(), 0);
    QVERIFY(s.jumpTo(99));
    QCOMPARE(s.startRow(), 99);
    QCOMPARE(s.endRow(), 99);

    QVERIFY(!s.findDate(19990101));
    QCOMPARE(s.currentRow(), 99);
    QVERIFY(s.findDate(20000101 + 40)); // the 41st row
    QCOMPARE(s.currentRow(), 41);
    QCOMPARE(s.startRow(), 20);
    QCOMPARE(s.endRow(), 41);
}

void TestReplaySession::restoreAndGroups() {
    writeQuotes(QStringLiteral("A"), 50);
    QRandomGenerator random(1);
    ReplaySession s(random);
    QVERIFY(!s.grouped(7)); // nothing loaded yet
    s.open();
    s.setCode(QStringLiteral("A"));
    s.setStretch(30, 80); // the file was replaced by a shorter one
    const ReplaySession::Restored restored = s.restore();
    QVERIFY(restored.load.isClean());
    const std::optional<ReplaySession::Rows>& rows = restored.rows;
    QVERIFY(rows);
    QCOMPARE(rows->first, 30);
    QCOMPARE(rows->last, 49);
    QCOMPARE(s.currentRow(), 50);

    s.setStretch(0, 20);
    const std::optional<QuoteSeries> weeks = s.grouped(7);
    QVERIFY(weeks);
    QCOMPARE(weeks->count, 3); // lines 0..20 in weeks of seven
    QVERIFY(weeks->lastLoad.isClean());
    QCOMPARE(s.groupSize(), 7);
    QCOMPARE(weeks->rows[2].volume, 1014.0 + 1015 + 1016 + 1017 + 1018 + 1019 + 1020);

    s.close();
    QVERIFY(!s.isOpen());
    QVERIFY(!s.restore().rows);
}

void TestReplaySession::stepsBack() {
    writeQuotes(QStringLiteral("A"), 100);
    QRandomGenerator random(1);
    ReplaySession s(random);
    using K = ReplaySession::BackKind;
    QCOMPARE(s.back().kind, K::Nothing);
    s.open();
    s.setCode(QStringLiteral("A"));
    s.setStretch(5, 9);
    QVERIFY(s.restore().rows); // rows 5..9 shown, the cursor at 10
    QCOMPARE(s.next().row, 10);
    QVERIFY(!s.isBehind());

    ReplaySession::Back back = s.back();
    QCOMPARE(back.kind, K::SteppedBack);
    QCOMPARE(back.row, 9);
    QCOMPARE(s.currentRow(), 10);
    QCOMPARE(s.endRow(), 9);
    QVERIFY(s.isBehind());
    QCOMPARE(s.savedEndRow(), 10); // the newest row shown so far is what the settings keep
    for (int row = 8; row >= 5; --row)
        QCOMPARE(s.back().row, row);
    QCOMPARE(s.back().kind, K::AtFirstBar); // row 5 stays
    QCOMPARE(s.currentRow(), 6);
    for (int row = 6; row <= 10; ++row)
        QCOMPARE(s.next().row, row);
    QVERIFY(!s.isBehind());
    QCOMPARE(s.savedEndRow(), 10);

    // In a grouped view the stretch ends at the cursor; a step back shortens it by one line.
    QVERIFY(s.grouped(7));
    QCOMPARE(s.next().kind, ReplaySession::StepKind::Regrouped); // cursor and end 12
    back = s.back();
    QCOMPARE(back.kind, K::Regrouped);
    QCOMPARE(back.row, 11);
    QCOMPARE(s.endRow(), 11);
    QVERIFY(s.isBehind());
}

enum class Load { Restore, RandomStart, FreshStep, Grouped };

void TestReplaySession::loadsHandBackTheirReports_data() {
    QTest::addColumn<int>("load");
    QTest::addColumn<bool>("unreadable"); // the file is a folder
    QTest::addColumn<int>("badLines");
    QTest::addColumn<int>("firstBadLine");
    // Lines 3, 41 and 42 of the file are bad; the grouped stretch is lines 31..50.
    QTest::newRow("restore") << int(Load::Restore) << false << 3 << 3;
    QTest::newRow("random start") << int(Load::RandomStart) << false << 3 << 3;
    QTest::newRow("fresh step") << int(Load::FreshStep) << false << 3 << 3;
    QTest::newRow("grouped stretch: its own lines") << int(Load::Grouped) << false << 2 << 41;
    QTest::newRow("restore, unreadable") << int(Load::Restore) << true << 0 << 0;
    QTest::newRow("fresh step, unreadable") << int(Load::FreshStep) << true << 0 << 0;
}

void TestReplaySession::loadsHandBackTheirReports() {
    QFETCH(int, load);
    QFETCH(bool, unreadable);
    writeQuotes(QStringLiteral("A"), 100);
    QFile f(m_dir->filePath(QStringLiteral("Stock/A.TXT")));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QList<QByteArray> lines = f.readAll().split('\n');
    f.close();
    lines[2] = "header\r";
    lines[40] = "\r";
    lines[41] = "1 2 3 4 5 6 7\r";
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(lines.join('\n'));
    f.close();

    QRandomGenerator random(1);
    ReplaySession s(random);
    s.open();
    s.setCode(QStringLiteral("A"));
    s.setStretch(30, 49);
    if (load == int(Load::Grouped))
        QVERIFY(s.restore().rows);
    if (unreadable) {
        QVERIFY(f.remove());
        QVERIFY(QDir(m_dir->path()).mkpath(QStringLiteral("Stock/A.TXT")));
    }
    LoadReport report;
    switch (Load(load)) {
    case Load::Restore:
        report = s.restore().load;
        break;
    case Load::RandomStart:
        report = s.randomStart().load;
        break;
    case Load::FreshStep: {
        const ReplaySession::Step step = s.next();
        QCOMPARE(step.kind, ReplaySession::StepKind::Reloaded);
        report = step.load;
        // A step that does not read the file says nothing.
        if (!unreadable)
            QVERIFY(s.next().load.isClean());
        break;
    }
    case Load::Grouped: {
        const std::optional<QuoteSeries> weeks = s.grouped(7);
        QVERIFY(weeks);
        report = weeks->lastLoad;
        break;
    }
    }
    QCOMPARE(report.failed(), unreadable);
    if (unreadable)
        QVERIFY2(report.error.startsWith(QStringLiteral("Cannot read the quote file \"")),
                 qPrintable(report.error));
    QTEST(report.badLines, "badLines");
    QTEST(report.firstBadLine, "firstBadLine");
}

QTEST_MAIN(TestReplaySession)
#include "test_replaysession.moc"
