// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/info/InfoSlides.h"

#include "app/info/Unit_o_prilojenii.h"
#include "app/info/Unit_versii.h"
#include "app/seams/UiSeams.h"
#include "app/window/FormWidgets.h"

#include <QAction>
#include <QTimer>

namespace {
void startSlide(const UiSeams& seams, InfoWindow* window, QTimer* timer) {
    // Framed at this point (the main window is): it may need to be smaller than it is made.
    window->fitToScreen();
    // Placed ahead of its appearing, so it never flashes where it last stood.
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

InfoSlides::InfoSlides(House& house) : Room(house) {
    // Children of the main window, so closing the main window still ends the program.
    w.Form_o_prilojenii = new TForm_o_prilojenii(window());
    w.Form_Versii = new TForm_Versii(window());
}

void InfoSlides::showAbout() {
    startSlide(seams(), w.Form_o_prilojenii, w.Timer2);
}

void InfoSlides::showVersions() {
    startSlide(seams(), w.Form_Versii, w.Timer3);
}

void InfoSlides::stepAbout() {
    slideStep(seams(), w.Form_o_prilojenii, w.Timer2);
}

void InfoSlides::stepVersions() {
    slideStep(seams(), w.Form_Versii, w.Timer3);
}
