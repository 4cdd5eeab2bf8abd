#pragma once
// The lock that keeps the cash desk to one program per data folder.
#include <QString>

// The cash desk's write lock on the file "kasa.lock" beside the data file:
// an open-file-description lock the kernel drops however the program ends.
// Held from opening the window until it closes.
class CashDeskLock
{
public:
    enum class Result { Acquired, Busy, Failed };

    CashDeskLock() = default;
    ~CashDeskLock();
    CashDeskLock(const CashDeskLock&) = delete;
    CashDeskLock& operator=(const CashDeskLock&) = delete;
    // Busy when another program holds it; Failed when the lock file cannot
    // be made or locked (failureMessage() says why, naming the file).
    Result acquire(const QString& folder);
    void release();
    bool held() const { return m_fd >= 0; }
    QString failureMessage() const { return m_failure; }
    static QString fileName(const QString& folder);

private:
    int m_fd = -1;
    QString m_failure;
};
