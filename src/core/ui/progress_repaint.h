#pragma once
// A window kept painted while a long job runs on the program's thread: each call lets the
// pending paints and timers run, at most once every interval (always when asked), while typed
// keys and clicks wait for the job's end, so that no command starts in the middle of it.

#include <QElapsedTimer>

class RidisegnoAvanzamento
{
  public:
    explicit RidisegnoAvanzamento(int intervalloMs = 100) : m_intervallo(intervalloMs) {}
    void operator()(bool subito = false);

  private:
    QElapsedTimer m_ultimo;
    int m_intervallo;
};
