// Drives a modal window from inside its own event loop: the step runs as soon
// as the window is up (polling every 10 ms until one is).
#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace vandrel::test {

inline void whenModal(std::function<void(QWidget *)> step)
{
    QTimer::singleShot(10, [step] {
        if (QWidget *window = QApplication::activeModalWidget())
            step(window);
        else
            whenModal(step);
    });
}

} // namespace vandrel::test
