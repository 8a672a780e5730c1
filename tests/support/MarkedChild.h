#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QCoreApplication>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QThread>

#include <cerrno>
#include <csignal>
#include <sys/types.h>
#include <sys/wait.h>

// A second copy of the test program that works in units and marks each on its standard output: a
// letter before the unit (which kind of unit) and ']' after it, each flushed at once. The tests kill
// it inside a unit, and only there: killInside() stops the child (SIGSTOP), waits until the system
// reports it stopped, reads every mark it wrote, and kills it only when the last mark opens a unit of
// the wanted kind; otherwise it lets the child go on and tries at a later unit. Whether a kill landed
// inside a unit is therefore known, not guessed from timing, and a test asks for a fixed number of
// such kills: a loaded machine changes how long that takes, never the outcome. Waits are bounded by
// the child's progress (some mark within kQuietMs), the units waited for one of the wanted kind by
// kUnitsPerTry and the tries by kAttempts, each failing with a message that says which.
class MarkedChild {
public:
    static constexpr int kQuietMs = 60000;
    static constexpr int kAttempts = 1000;
    static constexpr int kUnitsPerTry = 1000;

    MarkedChild() { m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel); }
    ~MarkedChild() {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }
    MarkedChild(const MarkedChild&) = delete;
    MarkedChild& operator=(const MarkedChild&) = delete;

    // Starts this test program with `arguments` (its child mode) and waits until it has finished
    // `units` units.
    bool start(const QStringList& arguments, int units) {
        m_process.start(QCoreApplication::applicationFilePath(), arguments);
        if (!m_process.waitForStarted())
            return fail(QStringLiteral("the child did not start: ") + m_process.errorString());
        while (m_marks.count(']') < units)
            if (!readMore())
                return false;
        return true;
    }

    // Kills the child inside a unit whose opening mark is one of `kinds`. Each try waits until the
    // child has opened such a unit, lets it work `delayUs` microseconds (halved after every miss, so
    // the stop moves through the unit), stops it and looks.
    bool killInside(QByteArrayView kinds, int delayUs) {
        for (int attempt = 0; attempt < kAttempts; ++attempt, delayUs /= 2) {
            const qsizetype ended = m_marks.count(']');
            while (!inside(kinds)) {
                if (!readMore())
                    return false;
                if (m_marks.count(']') - ended > kUnitsPerTry)
                    return fail(QStringLiteral("no unit of \"%1\" began in %2 units")
                                    .arg(kindText(kinds))
                                    .arg(kUnitsPerTry));
            }
            if (delayUs > 0)
                QThread::usleep(static_cast<unsigned long>(delayUs));
            if (!stop())
                return false;
            do
                m_marks += m_process.readAllStandardOutput();
            while (m_process.waitForReadyRead(0));
            if (inside(kinds)) {
                m_process.kill();
                m_process.waitForFinished();
                return true;
            }
            ::kill(pid(), SIGCONT);
        }
        return fail(QStringLiteral("no stop in %1 landed inside a unit of \"%2\"")
                        .arg(kAttempts)
                        .arg(kindText(kinds)));
    }

    // Every mark the child wrote; after a kill its last one opens the unit it was killed in.
    const QByteArray& marks() const { return m_marks; }
    QString error() const { return m_error; }

private:
    qint64 pid() const { return m_process.processId(); }
    static QString kindText(QByteArrayView kinds) { return QString::fromLatin1(kinds.data(), kinds.size()); }
    bool inside(QByteArrayView kinds) const { return !m_marks.isEmpty() && kinds.contains(m_marks.back()); }

    bool fail(const QString& why) {
        m_error = why + QStringLiteral(" (marks so far: ") + QString::fromLatin1(m_marks.right(40)) + u')';
        return false;
    }

    bool readMore() {
        if (m_process.waitForReadyRead(kQuietMs)) {
            m_marks += m_process.readAllStandardOutput();
            return true;
        }
        if (m_process.state() == QProcess::NotRunning)
            return fail(QStringLiteral("the child ended with code %1").arg(m_process.exitCode()));
        return fail(QStringLiteral("the child wrote no mark for %1 s").arg(kQuietMs / 1000));
    }

    // SIGSTOP, then waits until every thread of the child has stopped; WNOWAIT leaves an ending to
    // QProcess.
    bool stop() {
        if (::kill(pid(), SIGSTOP) != 0)
            return fail(QStringLiteral("the child could not be stopped"));
        siginfo_t info{};
        int r;
        do
            r = ::waitid(P_PID, static_cast<id_t>(pid()), &info, WSTOPPED | WEXITED | WNOWAIT);
        while (r != 0 && errno == EINTR);
        if (r != 0 || info.si_code != CLD_STOPPED)
            return fail(QStringLiteral("the child ended instead of stopping"));
        return true;
    }

    QProcess m_process;
    QByteArray m_marks;
    QString m_error;
};
