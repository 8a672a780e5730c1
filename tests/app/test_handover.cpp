#include <QDir>
#include <QFile>
#include <QLocalSocket>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

// Two real copies of the program: the second hands over to the first and ends without a window.
// The guard's own cases (the first copy raised, a dead copy's leftovers) are in the settings test.
class TestHandOver final : public QObject {
    Q_OBJECT
private slots:
    void initTestCase();
    void secondCopyEnds();
    void cleanup();

private:
    void start(QProcess& p);
    bool listening() const;

    QTemporaryDir m_dir;
    QString m_user;
    QProcess m_first;
};

void TestHandOver::initTestCase() {
    // A program folder of its own, so the copies do not touch the build's config.ini or log.mdb.
    QVERIFY(QFile::copy(QStringLiteral(TRAINER_BINARY), m_dir.filePath("trainer")));
    QFile::setPermissions(m_dir.filePath("trainer"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    m_user = QStringLiteral("handover-test-%1").arg(QCoreApplication::applicationPid());
}

void TestHandOver::start(QProcess& p) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("USER", m_user); // the guard is per desktop user
    p.setProcessEnvironment(env);
    p.setWorkingDirectory(QDir::tempPath()); // started from elsewhere: files still go to its folder
    p.start(m_dir.filePath("trainer"), {});
}

bool TestHandOver::listening() const {
    QString name = QStringLiteral("{2BE6D96E-827F-4BF9-B33E-8740412CDE96}-") + m_user;
    for (QChar& c : name)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            c = u'_';
    QLocalSocket s;
    s.connectToServer(name);
    return s.waitForConnected(200);
}

void TestHandOver::secondCopyEnds() {
    start(m_first);
    QVERIFY(m_first.waitForStarted());
    QTRY_VERIFY_WITH_TIMEOUT(listening(), 15000);

    QProcess second;
    start(second);
    QVERIFY(second.waitForFinished(15000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QCOMPARE(second.exitCode(), 0);
    QCOMPARE(m_first.state(), QProcess::Running);
    // The database and the folders were made beside the program, not in the working folder.
    QTRY_VERIFY(QFile::exists(m_dir.filePath("log.mdb")));
    QVERIFY(!QFile::exists(QDir::temp().filePath("log.mdb")));
}

void TestHandOver::cleanup() {
    if (m_first.state() != QProcess::NotRunning) {
        m_first.kill();
        m_first.waitForFinished();
    }
}

QTEST_GUILESS_MAIN(TestHandOver)
#include "test_handover.moc"
