#include "app/Unit_Glavn.h"

#include <QLineEdit>

void TForm_Glavn::НазвГраф1Change() {}
void TForm_Glavn::EditНазГрафФорChange() {}
void TForm_Glavn::ПояснениеГраф1Change() {}
void TForm_Glavn::ПояснКГрафФорChange() {}
void TForm_Glavn::ОсьХChange() {}
void TForm_Glavn::ОсьYChange() {}

void TForm_Glavn::setEditText(QLineEdit* edit, const QString& text)
{
    edit->setText(text);
}

void TForm_Glavn::connectCaptionHandlers() {}
