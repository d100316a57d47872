#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// One running program per user: a second start asks the first to come forward and ends.
class SingleInstance : public QObject
{
    Q_OBJECT
public:
    explicit SingleInstance(const QString &key = QStringLiteral("BZ-2010"), QObject *parent = nullptr);
    ~SingleInstance() override;

    // True when this process is the only instance (it then listens for later starts); false when
    // another instance answered and has been asked to come forward.
    bool claim();

Q_SIGNALS:
    void activationRequested();

private:
    QString m_name;
    QLocalServer *m_server = nullptr;
};
