#pragma once

#include <QApplication>
#include <QTimer>
#include <functional>

namespace corvane::test {

// Runs `act` on the next modal window the program opens, once it is open.
template <typename Window>
void WhenModal(std::function<void(Window*)> act) {
    auto* timer = new QTimer;
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, [timer, act] {
        if (auto* w = qobject_cast<Window*>(QApplication::activeModalWidget()); w != nullptr && w->isVisible()) {
            timer->stop();
            timer->deleteLater();
            act(w);
        }
    });
    timer->start();
}

}  // namespace corvane::test
