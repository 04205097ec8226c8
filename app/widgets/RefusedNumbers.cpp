// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/widgets/RefusedNumbers.h"

#include "app/seams/UiSeams.h"
#include "app/widgets/NumberBox.h"

#include <QLabel>

// Checks the boxes in the order given and stops at the first refused one, so one call shows at
// most one message.
bool numbersRefused(UiSeams& seams, QWidget* window, std::initializer_list<NumberBox*> boxes) {
    for (NumberBox* box : boxes) {
        if (!box->isRefused()) continue;
        // The object name stands in when no label has this box as its buddy.
        QString field = box->objectName();
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->buddy() == box) {
                field = label->text().trimmed();
                // A label "X:" is quoted in the message as «X».
                if (field.endsWith(u':')) field.chop(1);
            }
        const QString typed = box->text().trimmed();
        // One arg call fills all the places together, so a "%2" inside a label or typed text is
        // not itself replaced.
        seams.showMessage(
            window, typed.isEmpty()
                      ? QStringLiteral("Поле «%1» пусто: допустимо %2.").arg(field, box->allowedText())
                      : QStringLiteral("В поле «%1» введено «%2»: допустимо %3.")
                            .arg(field, typed, box->allowedText()));
        return true;
    }
    return false;
}
