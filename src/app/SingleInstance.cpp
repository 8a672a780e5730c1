#include "SingleInstance.h"

#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

const QString SingleInstance::kInstanceName = QStringLiteral("{2BE6D96E-827F-4BF9-B33E-8740412CDE96}");

namespace {
QString currentUser() {
    QString u = qEnvironmentVariable("USER");
    if (u.isEmpty())
        u = qEnvironmentVariable("LOGNAME");
    return u.isEmpty() ? QStringLiteral("user") : u;
}
} // namespace

SingleInstance::SingleInstance(const QString& key, QObject* parent) : QObject(parent) {
    QString base = key.isEmpty() ? kInstanceName + u'-' + currentUser() : key;
    // Socket and lock names must be plain file names.
    for (QChar& c : base)
        if (!(c.isLetterOrNumber() || c == u'-' || c == u'_'))
            c = u'_';
    m_name = base;
}

SingleInstance::~SingleInstance() {
    if (m_server)
        m_server->close();
}

bool SingleInstance::claim(int timeoutMs) {
    const QString lockPath = QDir(QDir::tempPath()).filePath(m_name + QStringLiteral(".lock"));
    m_lock = std::make_unique<QLockFile>(lockPath);
    m_lock->setStaleLockTime(0); // only a dead owner makes the lock stale, never its age
    if (!m_lock->tryLock(0)) {
        // Another copy runs: ask it to come forward and wait for its answer.
        QLocalSocket socket;
        socket.connectToServer(m_name);
        if (socket.waitForConnected(timeoutMs)) {
            socket.write("2\n");
            socket.flush();
            socket.waitForBytesWritten(timeoutMs);
            socket.waitForReadyRead(timeoutMs);
        }
        m_lock.reset();
        return false;
    }
    // A socket file left by a crashed copy would make listen() fail.
    QLocalServer::removeServer(m_name);
    m_server = new QLocalServer(this);
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    if (!m_server->listen(m_name))
        qWarning("single instance: cannot listen on %s: %s", qPrintable(m_name),
                 qPrintable(m_server->errorString()));
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        while (QLocalSocket* s = m_server->nextPendingConnection()) {
            connect(s, &QLocalSocket::disconnected, s, &QObject::deleteLater);
            connect(s, &QLocalSocket::readyRead, this, [this, s] {
                const QByteArray msg = s->readAll();
                if (msg.startsWith('2')) {
                    s->write("1\n");
                    s->flush();
                    emit activationRequested();
                }
            });
        }
    });
    return true;
}
