#pragma once
// Another program holding the cash desk's lock on a data folder: a child
// process takes it and keeps it until it is killed.
#include "payments/cashdesk/CashDesk.h"

#include <QString>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

class OtherProgramLock
{
public:
    explicit OtherProgramLock(const QString& folder)
    {
        if (pipe(m_ready) != 0)
            return;
        m_child = fork();
        if (m_child == 0) {
            CashDeskLock lock;
            const char ok = lock.acquire(folder) == CashDeskLock::Result::Acquired ? '1' : '0';
            (void)!write(m_ready[1], &ok, 1);
            for (;;)
                pause();
        }
        char ok = 0;
        m_acquired = m_child > 0 && read(m_ready[0], &ok, 1) == 1 && ok == '1';
    }
    ~OtherProgramLock()
    {
        kill();
        for (const int fd : m_ready)
            if (fd >= 0)
                close(fd);
    }
    OtherProgramLock(const OtherProgramLock&) = delete;
    OtherProgramLock& operator=(const OtherProgramLock&) = delete;

    // The child took the lock and is waiting.
    bool acquired() const { return m_acquired; }

    // The program ends without releasing the lock, as a killed one would.
    void kill()
    {
        if (m_child > 0) {
            ::kill(m_child, SIGKILL);
            waitpid(m_child, nullptr, 0);
            m_child = -1;
        }
    }

private:
    int m_ready[2] = {-1, -1};
    pid_t m_child = -1;
    bool m_acquired = false;
};
