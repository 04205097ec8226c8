// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

class QCoreApplication;

// Makes Qt's own texts Russian (standard buttons, file dialogs, the edit menus) by installing
// Qt's translation qtbase_ru from Qt's translations folder; false when it is not there, and Qt
// then speaks English.
bool installQtTranslation(QCoreApplication& app);
