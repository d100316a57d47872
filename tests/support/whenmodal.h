#pragma once

#include <QTimer>
#include <functional>
#include <memory>

class QWidget;

// Acts on the next modal window once it shows: exec() returns only when that window closes.
// The poll gives up after a few seconds, so a window that never opens fails the test instead of
// hanging it; it stops when the returned guard goes.
std::unique_ptr<QTimer> WhenModal(std::function<void(QWidget *)> act);
