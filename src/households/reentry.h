#pragma once

// A handler of the register window that lets the interface repaint can be entered again before
// it ends. The first call does the work; calls arriving meanwhile are only counted; when the
// work ends and any arrived, it runs once more for all of them.
class CountedEntry
{
public:
    template <typename Work> void run(Work &&work)
    {
        if (++m_calls > 1)
            return;
        for (;;) {
            try {
                work();
            } catch (...) {
                m_calls = 0; // a failed run must not block every later one
                throw;
            }
            const bool again = m_calls > 1;
            m_calls = again ? 1 : 0;
            if (!again)
                return;
        }
    }
    bool running() const { return m_calls > 0; }
    void reset() { m_calls = 0; }

private:
    int m_calls = 0;
};
