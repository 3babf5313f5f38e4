#pragma once

#include <QApplication>
#include <QProgressDialog>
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

// Presses Cancel on the window's progress dialog as soon as it shows; `shown` then holds the
// value its bar had reached (it stays -1 while the dialog never showed).
inline void CancelProgressWhenShown(QWidget* window, int& shown) {
    auto* timer = new QTimer;
    timer->setInterval(0);
    QObject::connect(timer, &QTimer::timeout, [window, timer, &shown] {
        auto* dialog = window->findChild<QProgressDialog*>("progressDialog");
        if (dialog == nullptr || !dialog->isVisible()) return;
        shown = dialog->value();
        timer->stop();
        timer->deleteLater();
        dialog->cancel();
    });
    timer->start();
}

}  // namespace corvane::test
