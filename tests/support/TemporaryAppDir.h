#pragma once

#include "AppDir.h"

#include <QString>
#include <QTemporaryDir>

// A temporary program folder: AppDir() while the object lives, removed with it, and the folder that
// was AppDir() before put back first. path() and filePath() as QTemporaryDir's; QVERIFY isValid().
class TemporaryAppDir {
public:
    TemporaryAppDir() : m_previous(AppDir()) {
        if (m_dir.isValid())
            setAppDir(m_dir.path());
    }
    // Leaves AppDir() alone when another folder has taken over meanwhile (a fixture that makes the
    // next folder before dropping this one).
    ~TemporaryAppDir() {
        if (m_dir.isValid() && AppDir() == m_dir.path() + u'/')
            setAppDir(m_previous);
    }
    TemporaryAppDir(const TemporaryAppDir&) = delete;
    TemporaryAppDir& operator=(const TemporaryAppDir&) = delete;

    bool isValid() const { return m_dir.isValid(); }
    QString path() const { return m_dir.path(); }
    QString filePath(const QString& name) const { return m_dir.filePath(name); }

private:
    QString m_previous;
    QTemporaryDir m_dir;
};
