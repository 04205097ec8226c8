#include "app/Unit_Glavn.h"

#include "app/Unit_o_prilojenii.h"
#include "app/Unit_versii.h"

#include <QAction>
#include <QTimer>

namespace {
void startSlide(const UiSeams& seams, InfoWindow* window, QTimer* timer) {
    // Framed by now (the main window is): it may need to be smaller than it was made.
    window->fitToScreen();
    // Placed before it appears, so it never flashes where it last stood.
    window->move(seams.screenWidth(window) - 10, window->y());
    window->show();
    window->raise();
    timer->start();
}

void slideStep(const UiSeams& seams, QWidget* window, QTimer* timer) {
    window->move(window->x() - 10, window->y());
    const double centred = seams.screenWidth(window) / 2.0 - window->width() / 2.0;
    if (window->x() <= centred) timer->stop();
}
} // namespace

void TForm_Glavn::connectInfoHandlers() {
    // Children of the main window, so closing the main window still ends the program.
    Form_o_prilojenii = new TForm_o_prilojenii(this);
    Form_Versii = new TForm_Versii(this);

    bind(MenuItem_o_prilojenii, &QAction::triggered, &TForm_Glavn::MenuItem_o_prilojeniiClick);
    bind(MenuItem_versii, &QAction::triggered, &TForm_Glavn::MenuItem_versiiClick);
    connect(Timer2, &QTimer::timeout, this, [this] { guarded([this] { Timer2Timer(); }); });
    connect(Timer3, &QTimer::timeout, this, [this] { guarded([this] { Timer3Timer(); }); });
}

void TForm_Glavn::MenuItem_o_prilojeniiClick() {
    startSlide(seams(), Form_o_prilojenii, Timer2);
}

void TForm_Glavn::MenuItem_versiiClick() {
    startSlide(seams(), Form_Versii, Timer3);
}

void TForm_Glavn::Timer2Timer() {
    slideStep(seams(), Form_o_prilojenii, Timer2);
}

void TForm_Glavn::Timer3Timer() {
    slideStep(seams(), Form_Versii, Timer3);
}
