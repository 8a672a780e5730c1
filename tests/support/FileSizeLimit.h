#pragma once

#include <QString>
#include <QtGlobal>

#include <cerrno>
#include <csignal>
#include <sys/resource.h>

// A full disk for the tests, without a disk: while an object lives, no file of this process can
// grow beyond `bytes`, and a write past that fails with EFBIG ("File too large") instead of raising
// SIGXFSZ. The limit and the signal's action are put back when it goes. Make it just around the
// write under test: the test's own files are limited as well.
class FileSizeLimit {
public:
    explicit FileSizeLimit(qint64 bytes) {
        m_oldAction = std::signal(SIGXFSZ, SIG_IGN);
        if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0)
            return;
        rlimit lower = m_old;
        lower.rlim_cur = static_cast<rlim_t>(bytes);
        if (m_old.rlim_max != RLIM_INFINITY && lower.rlim_cur > m_old.rlim_max)
            lower.rlim_cur = m_old.rlim_max;
        m_active = ::setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit() {
        if (m_active)
            ::setrlimit(RLIMIT_FSIZE, &m_old);
        std::signal(SIGXFSZ, m_oldAction);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

    // Whether the limit was set (QVERIFY it before trusting a failure).
    bool active() const { return m_active; }

    // The operating system's text for the failure the limit causes.
    static QString reason() { return qt_error_string(EFBIG); }

private:
    rlimit m_old{};
    void (*m_oldAction)(int) = SIG_DFL;
    bool m_active = false;
};
