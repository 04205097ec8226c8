// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/points/PointStamp.h"

#include "app/window/FormWidgets.h"
#include "app/window/SlotControls.h"
#include "model/RussianLocale.h"

#include <QDateTime>
#include <QLineEdit>
#include <QLocale>
#include <QPlainTextEdit>

QString nowText() {
    const QLocale locale = russianLocale();
    const QDateTime now = QDateTime::currentDateTime();
    // The long time format of some locales ends in a time zone, which a point's date never carried.
    QString timeFormat = locale.timeFormat(QLocale::LongFormat);
    timeFormat.remove(QLatin1Char('t'));
    return locale.toString(now.date(), QLocale::ShortFormat) + u' ' +
           locale.toString(now.time(), timeFormat.trimmed());
}

PointTexts arbitraryPointTexts(const FormWidgets& w, GraphSlot slot) {
    const SlotControls c = slotControls(w, slot);
    PointTexts texts;
    texts.Dat = nowText();
    texts.Name_Grafika = c.name->text();
    texts.Opisanie = c.description->toPlainText();
    texts.X = w.ОсьХ->text();
    texts.Y = w.ОсьY->text();
    return texts;
}
