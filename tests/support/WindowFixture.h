// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once

#include "app/window/Unit_Glavn.h"
#include "support/ScriptedSeams.h"
#include "support/WindowDriver.h"

#include <QList>
#include <QTemporaryDir>

#include <memory>

// A main window with scripted seams, created in a fresh temporary working directory.
struct WindowFixture {
    explicit WindowFixture(bool show = false);
    ~WindowFixture();

    // Shows the control panel and the chart, as connecting the database does.
    void revealPanel();

    QTemporaryDir dir;
    QString previousDir;
    std::shared_ptr<ScriptedSeams> seams = std::make_shared<ScriptedSeams>();
    std::unique_ptr<TForm_Glavn> form;
};

// The X values of a list, in list order.
QList<double> listXs(const PointList& list);
// Checks that each series shows exactly its list (a failed check fails the calling test).
void verifySeriesMatchLists(const TForm_Glavn& form);
