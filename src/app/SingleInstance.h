#pragma once

#include <QLockFile>
#include <QObject>
#include <QString>

#include <memory>

class QLocalServer;

// Keeps one running copy per desktop user. The first copy holds a lock file and listens on a
// local socket named after the instance name and the user; a second copy connects, asks the
// running copy to restore and raise its window ("2"), waits for the answer ("1") and ends without
// showing a window. The lock file is taken over when the copy that held it has died, and a socket
// left behind by a crashed copy is removed before listening.
class SingleInstance final : public QObject {
    Q_OBJECT
    Q_DISABLE_COPY_MOVE(SingleInstance)
public:
    static const QString kInstanceName; // "{2BE6D96E-827F-4BF9-B33E-8740412CDE96}"

    // key distinguishes installations in tests; empty means the instance name and the user.
    explicit SingleInstance(const QString& key = QString(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when this copy is the running one (it now listens); false when another copy runs and
    // has been asked to come forward (or did not answer within timeoutMs).
    bool claim(int timeoutMs = 5000);

    QString serverName() const { return m_name; }

signals:
    // A second copy asked this one to restore and raise its window.
    void activationRequested();

private:
    QString m_name;
    std::unique_ptr<QLockFile> m_lock;
    QLocalServer* m_server = nullptr;
};
